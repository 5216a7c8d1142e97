#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/settings.h"
#include "platform/ini_file.h"

namespace {

using namespace telvarin;

// A store that keeps values in memory and records the order of writes.
class MapStore : public platform::ValueStore {
public:
    std::optional<QString> read(const QString& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void write(const QString& key, const QString& value) override {
        values[key] = value;
        order << key;
    }
    std::map<QString, QString> values;
    QStringList order;
};

SettingsContext context() {
    SettingsContext c;
    c.primaryScreen = QSize(1920, 1080);
    c.programPath = QStringLiteral("/opt/telvarin/telvarin");
    c.homeFolder = QStringLiteral("/home/ana/");
    c.programVersion = QStringLiteral("3.9.0.13");
    return c;
}

TEST(LoadSettings, EmptyStoreGivesTheDefaults) {
    MapStore store;
    ViewerState st;
    st.shell.monitorCount = 1;
    const LoadedSettings s = LoadSettings(store, st, context());
    EXPECT_EQ(s.placement.top, 247);
    EXPECT_EQ(s.placement.left, 422);
    EXPECT_EQ(s.placement.height, 416);
    EXPECT_EQ(s.placement.width, 802);
    EXPECT_EQ(s.placement.splitterWidth, 150);
    EXPECT_EQ(st.files.folderDefault, "/home/ana/");
    EXPECT_EQ(st.browser.bookMarksList, "");
    EXPECT_FALSE(st.shell.autoHide);
    EXPECT_TRUE(st.view.autoAjustar);
    EXPECT_TRUE(st.browser.continueNextFolder);
    EXPECT_FALSE(st.browser.smartOrder);
    EXPECT_TRUE(st.files.copyMode);
    EXPECT_EQ(st.browser.ignoredExtensions, QStringList({".MP3", ".DAT"}));
    EXPECT_TRUE(s.modeVexingCursor);
    EXPECT_TRUE(s.exifInPicture);
    EXPECT_EQ(st.files.shrinkToMySize, 640);
    EXPECT_TRUE(st.shell.askInstall);
    EXPECT_TRUE(st.shell.askUpgrade);
    EXPECT_EQ(st.browser.joinFolder1, "");
    EXPECT_EQ(st.browser.joinFolder2, "");
    EXPECT_TRUE(st.view.orientByExif);
    EXPECT_TRUE(st.view.colourManagement);
    EXPECT_EQ(s.startTarget, "/opt/telvarin/telvarin");
    EXPECT_EQ(CopyButtonHint(st.files.copyMode, st.files.folderDefault), "Copiar a /home/ana/");
    EXPECT_TRUE(store.order.isEmpty()) << "loading writes nothing";
}

struct IntCase {
    const char* name;
    const char* text;
    std::optional<int> value;
};

TEST(LoadSettings, StoredIntegers) {
    const IntCase cases[] = {
        {"plain", "640", 640},
        {"leading blanks", "  12", 12},
        {"negative", "-5", -5},
        {"plus sign", "+7", 7},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", -2147483647 - 1},
        {"too large", "2147483648", std::nullopt},
        {"too small", "-2147483649", std::nullopt},
        {"far too large", "99999999999999999999999", std::nullopt},
        {"trailing blank", "12 ", std::nullopt},
        {"letters", "abc", std::nullopt},
        {"digits then letters", "12px", std::nullopt},
        {"empty", "", std::nullopt},
        {"sign alone", "-", std::nullopt},
        {"hexadecimal", "0x10", std::nullopt},
        {"fraction", "1.5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseStoredInteger(QString::fromLatin1(c.text)), c.value) << c.name;
}

TEST(LoadSettings, BadValuesGiveTheirDefaults) {
    MapStore store;
    store.values = {
        {"Top.1", "arriba"}, {"Width.1", ""}, {"ShrinkToMySize", "640px"}, {"AutoAjustar", "sí"},
        {"AutoHide", "2"}, {"CopyMode", "0"}, {"SmartOrder", " 1"}, {"ASK_INSTALL", "-1"},
        {"OrientarSegunEXIF", "no"}, {"GestionDeColor", "0"},
    };
    ViewerState st;
    st.shell.monitorCount = 1;
    const LoadedSettings s = LoadSettings(store, st, context());
    EXPECT_EQ(s.placement.top, 247);
    EXPECT_EQ(s.placement.width, 802);
    EXPECT_EQ(st.files.shrinkToMySize, 640);
    EXPECT_TRUE(st.view.autoAjustar) << "not an integer: default on";
    EXPECT_TRUE(st.shell.autoHide) << "any integer but 0 is on";
    EXPECT_FALSE(st.files.copyMode);
    EXPECT_TRUE(st.browser.smartOrder);
    EXPECT_TRUE(st.shell.askInstall);
    EXPECT_TRUE(st.view.orientByExif) << "not an integer: default on";
    EXPECT_FALSE(st.view.colourManagement);
    EXPECT_EQ(CopyButtonHint(st.files.copyMode, st.files.folderDefault), "Mover a /home/ana/");
}

struct ReachCase {
    const char* name;
    int top, left;
    int expectTop, expectLeft;
};

TEST(LoadSettings, KeepsTheWindowReachable) {
    const ReachCase cases[] = {
        {"far below the screen", 5000, 300, 100, 300},
        {"far right of the screen", 300, 3000, 300, 100},
        {"exactly 20 from the bottom stays", 1060, 0, 1060, 0},
        {"one more moves", 1061, 1901, 100, 100},
        {"negative is left alone", -50, -50, -50, -50},
    };
    for (const auto& c : cases) {
        MapStore store;
        store.values = {{"Top.1", QString::number(c.top)}, {"Left.1", QString::number(c.left)}};
        ViewerState st;
        st.shell.monitorCount = 1;
        const auto s = LoadSettings(store, st, context());
        EXPECT_EQ(s.placement.top, c.expectTop) << c.name;
        EXPECT_EQ(s.placement.left, c.expectLeft) << c.name;
    }
}

struct BoundsCase {
    const char* name;
    WindowPlacement stored;
    WindowPlacement expected;
};

// A hand-edited or damaged settings file must not give a window larger than
// the screen or one nobody can reach; the extremes of int must not overflow.
TEST(Settings, PlacementIsBoundedByTheScreens) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // A 1920x1050 primary area (a panel below) and a second screen to its right.
    const QList<QRect> areas = {QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
    const BoundsCase cases[] = {
        {"a window that fits stays", {247, 422, 416, 802, 150}, {247, 422, 416, 802, 150}},
        {"far too wide", {0, 0, 416, 100000, 150}, {0, 0, 416, 1920, 150}},
        {"far above the screen", {-100000, 10, 416, 802, 150}, {0, 10, 416, 802, 150}},
        {"hanging off the right edge moves in", {100, 1700, 416, 802, 150}, {100, 1118, 416, 802, 150}},
        {"on the second screen, bounded by it", {10, 2000, 2000, 2000, 150}, {0, 1920, 1024, 1280, 150}},
        {"smallest int everywhere", {kMin, kMin, kMin, kMin, kMin}, {0, 0, 100, 200, 0}},
        {"largest int everywhere", {kMax, kMax, kMax, kMax, kMax}, {0, 0, 1050, 1920, 1919}},
        {"list side wider than the window", {0, 0, 416, 802, 5000}, {0, 0, 416, 802, 801}},
    };
    for (const auto& c : cases) {
        const WindowPlacement p = BoundedPlacement(c.stored, areas);
        EXPECT_EQ(p.top, c.expected.top) << c.name;
        EXPECT_EQ(p.left, c.expected.left) << c.name;
        EXPECT_EQ(p.height, c.expected.height) << c.name;
        EXPECT_EQ(p.width, c.expected.width) << c.name;
        EXPECT_EQ(p.splitterWidth, c.expected.splitterWidth) << c.name;
    }
}

// A trailing comma is an empty entry, which hides every name without an
// extension; it survives loading and saving.
TEST(Settings, TrailingCommaOfTheExtensionListIsKept) {
    MapStore store;
    store.values = {{"IgnorateFileEXT", ".MP3, .DAT,"}};
    ViewerState st;
    LoadSettings(store, st, context());
    EXPECT_EQ(st.browser.ignoredExtensions, QStringList({".MP3", ".DAT", ""}));
    SaveSettings(store, st, WindowSnapshot{}, QString());
    EXPECT_EQ(store.values["IgnorateFileEXT"], ".MP3,.DAT,");
}

TEST(Settings, PlacementKeysArePerMonitorCount) {
    MapStore store;
    store.values = {{"Top.1", "10"}, {"Left.1", "20"}, {"Height.1", "300"}, {"Width.1", "400"},
                    {"SplitterWidth.1", "222"}, {"Maximized.1", "1"}};
    ViewerState st;
    st.shell.monitorCount = 2;
    const auto two = LoadSettings(store, st, context());
    EXPECT_EQ(two.placement.top, 247) << "a new monitor count starts at the designed placement";
    EXPECT_EQ(two.placement.splitterWidth, 150);
    EXPECT_FALSE(two.placement.maximized);

    WindowSnapshot w;
    w.placement = {30, 40, 500, 600, 180, false};
    SaveSettings(store, st, w, "3.9.0.13");
    EXPECT_EQ(store.values["Top.2"], "30");
    EXPECT_EQ(store.values["Left.2"], "40");
    EXPECT_EQ(store.values["Height.2"], "500");
    EXPECT_EQ(store.values["Width.2"], "600");
    EXPECT_EQ(store.values["SplitterWidth.2"], "180");
    EXPECT_EQ(store.values["Maximized.2"], "0");
    EXPECT_EQ(store.values["Top.1"], "10") << "the other desk's placement is kept";

    st.shell.monitorCount = 1;
    const auto one = LoadSettings(store, st, context());
    EXPECT_EQ(one.placement.top, 10);
    EXPECT_EQ(one.placement.splitterWidth, 222);
    EXPECT_TRUE(one.placement.maximized) << "the maximised state is remembered with the placement";
}

struct FileCase {
    const char* name;
    bool visiting;
    std::optional<QString> selected;
    QString returnPath;
    QString expected;  // the stored "File" after saving
};

TEST(SaveSettings, FileIsWrittenOnlyInItsTwoCases) {
    const QString before = QStringLiteral("/fotos/antes.jpg");
    const FileCase cases[] = {
        {"at home with a selection", false, QStringLiteral("b.jpg"), QString(), "/fotos/2024/b.jpg"},
        {"at home, selection wins over a return path", false, QStringLiteral("b.jpg"), "/x/y.jpg",
         "/fotos/2024/b.jpg"},
        {"at home, nothing selected", false, std::nullopt, QString(), before},
        {"at home, nothing selected, return path", false, std::nullopt, "/x/y.jpg", "/x/y.jpg"},
        {"visiting from a hand-over", true, QStringLiteral("b.jpg"), "/fotos/vieja.jpg", "/fotos/vieja.jpg"},
        {"visiting from the command line", true, QStringLiteral("b.jpg"), QString(), before},
        {"visiting, nothing selected", true, std::nullopt, QString(), before},
    };
    for (const auto& c : cases) {
        MapStore store;
        store.values["File"] = before;
        ViewerState st;
        st.browser.currentFolder = QStringLiteral("/fotos/2024/");
        st.shell.visiting = c.visiting;
        st.shell.returnPath = c.returnPath;
        WindowSnapshot w;
        w.selectedName = c.selected;
        SaveSettings(store, st, w, QString());
        EXPECT_EQ(store.values["File"], c.expected) << c.name;
        EXPECT_EQ(store.values["Path"], "/fotos/2024/") << c.name;
    }
}

TEST(SaveSettings, WritesEveryKeyInOrder) {
    MapStore store;
    ViewerState st;
    st.browser.currentFolder = QStringLiteral("/f/");
    st.browser.ignoredExtensions = {".MP3", ".DAT", "a b"};
    st.browser.joinFolder1 = QStringLiteral("/j1/");
    WindowSnapshot w;
    w.selectedName = QStringLiteral("x.jpg");
    w.exifInPicture = false;
    SaveSettings(store, st, w, QStringLiteral("3.9.0.13"));
    const QStringList expected = {"Top.1", "Left.1", "Height.1", "Width.1", "SplitterWidth.1", "Maximized.1", "Path",
                                  "AutoHide", "AutoAjustar", "ContinueNextFolder", "SmartOrder",
                                  "FolderDefault", "BookMarksList", "File", "CopyMode", "ModeVexingCursor",
                                  "EXIFinPicture", "ShrinkToMySize", "IgnorateFileEXT", "ASK_INSTALL",
                                  "ASK_UPGRADE3.9.0.13", "JoinFolder1", "JoinFolder2", "Idioma",
                                  "MantenerZoom", "BorrarAPapelera", "SlideShowSegundos", "OrdenPorFecha",
                                  "Miniaturas", "OrientarSegunEXIF", "GestionDeColor"};
    EXPECT_EQ(store.order, expected);
    EXPECT_EQ(store.values["IgnorateFileEXT"], ".MP3,.DAT,\"a b\"");
    EXPECT_EQ(store.values["EXIFinPicture"], "0");
    EXPECT_EQ(store.values["AutoAjustar"], "1");
    EXPECT_EQ(store.values["OrientarSegunEXIF"], "1");
}

// "Idioma": 0 the desktop's language, 1 Spanish, 2 English; anything else
// counts as the desktop's.
TEST(Settings, LanguageSettingKeepsItsNumber) {
    const struct {
        const char* stored;  // nullptr: no key
        int expected;
    } cases[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", 0}, {"-1", 0}, {"inglés", 0}};
    for (const auto& c : cases) {
        MapStore store;
        if (c.stored) store.values = {{"Idioma", QString::fromUtf8(c.stored)}};
        ViewerState st;
        LoadSettings(store, st, context());
        EXPECT_EQ(st.shell.languageSetting, c.expected) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(static_cast<int>(StoredLanguageSetting(store)), c.expected);
        SaveSettings(store, st, WindowSnapshot{}, QString());
        EXPECT_EQ(store.values["Idioma"], QString::number(c.expected));
    }
}

TEST(Settings, UpgradeQuestionIsPerVersion) {
    MapStore store;
    store.values = {{"ASK_UPGRADE3.9.0.13", "0"}};
    ViewerState st;
    auto ctx = context();
    LoadSettings(store, st, ctx);
    EXPECT_FALSE(st.shell.askUpgrade);
    ctx.programVersion = QStringLiteral("4.0.0.0");
    LoadSettings(store, st, ctx);
    EXPECT_TRUE(st.shell.askUpgrade) << "a new version asks again";
    ctx.programVersion.clear();
    EXPECT_EQ(askUpgradeKey(ctx.programVersion), "ASK_UPGRADE");
}

TEST(Settings, JoinFoldersGetATrailingSeparator) {
    EXPECT_EQ(WithTrailingBackslash(""), "");
    EXPECT_EQ(WithTrailingBackslash("/a"), "/a/");
    EXPECT_EQ(WithTrailingBackslash("/a/"), "/a/");
    MapStore store;
    store.values = {{"JoinFolder1", "/fotos/uno"}, {"JoinFolder2", "/fotos/dos/"}};
    ViewerState st;
    LoadSettings(store, st, context());
    EXPECT_EQ(st.browser.joinFolder1, "/fotos/uno/");
    EXPECT_EQ(st.browser.joinFolder2, "/fotos/dos/");
}

// The whole cycle through the settings file on disk.
TEST(Settings, RoundTripThroughTheIniFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cfg/Telvarin.ini");
    ViewerState st;
    st.browser.currentFolder = QStringLiteral("/fotos/ñandú/");
    st.browser.bookMarksList = QStringLiteral("/fotos/a.jpg\r\n/fotos/b.jpg\r\n");
    st.files.folderDefault = QStringLiteral("/home/ana/copias\\raras/");
    st.browser.ignoredExtensions = {".MP3", ".DAT"};
    st.shell.autoHide = true;
    WindowSnapshot w;
    w.selectedName = QStringLiteral("c = d.jpg");
    {
        platform::IniFile ini(path, kSettingsSection);
        ASSERT_TRUE(ini.load());
        SaveSettings(ini, st, w, QString());
        QString error;
        ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[QWXSettings]\n"));
    EXPECT_TRUE(text.contains("\nIgnorateFileEXT=.MP3,.DAT\n")) << "no blanks, no quoting added";
    EXPECT_TRUE(text.contains("\nFile=/fotos/ñandú/c = d.jpg\n"));
    EXPECT_TRUE(text.contains("\nBookMarksList=/fotos/a.jpg\\r\\n/fotos/b.jpg\\r\\n\n"));
    struct stat sb {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u) << "a new settings file is private";

    platform::IniFile again(path, kSettingsSection);
    ASSERT_TRUE(again.load());
    ViewerState back;
    const auto loaded = LoadSettings(again, back, context());
    EXPECT_EQ(back.browser.bookMarksList, st.browser.bookMarksList);
    EXPECT_EQ(back.files.folderDefault, st.files.folderDefault);
    EXPECT_EQ(back.browser.ignoredExtensions, st.browser.ignoredExtensions);
    EXPECT_TRUE(back.shell.autoHide);
    EXPECT_EQ(loaded.startTarget, "/fotos/ñandú/c = d.jpg");
}

} // namespace
