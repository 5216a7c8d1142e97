// The file commands on a real folder, with the window and list scripted.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include "files/file_commands.h"
#include "files/file_transfer.h"
#include "files/progress_meter.h"
#include "files_test_support.h"
#include "state/browser_state.h"
#include "state/files_state.h"

namespace telvarin::files::test {
namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        s_.folder("fotos");
        s_.folder("def");
        s_.folder("home");
        s_.folder("desk");
        ports_.home = s_.path("home/");
        ports_.desktop = s_.path("desk");
        files_.folderDefault = s_.path("def/");
        browser_.currentFolder = s_.path("fotos/");
    }
    // Lists the folder and selects `name` (nothing when empty).
    void list(const QString& name = QString()) {
        ports_.listFolder(browser_.currentFolder);
        ports_.selected = name.isEmpty() ? -1 : ports_.rowOf(name);
    }

    Scratch s_;
    FakePorts ports_;
    FilesState files_;
    BrowserState browser_;
    FileCommands commands_{files_, browser_, ports_, TrashOwner{s_.path("data"), ::getuid()}};
};

// ---- copy or move to the default folder -----------------------------------

TEST_F(Commands, CopyButtonTellsWhatHappened) {
    s_.make("fotos/foto.jpg", "p");
    list();
    commands_.sbCopyFileClick();
    EXPECT_EQ(ports_.warnings, QStringList{text(kNothingSelected)});

    list("foto.jpg");
    for (const char* n : {"foto.jpg", "xfoto.jpg", "yfoto.jpg", "zfoto.jpg"}) s_.make(QString("def/") + n, "old");
    commands_.sbCopyFileClick();
    EXPECT_EQ(ports_.informations, QStringList{text(kCopiedToHome) + s_.path("home/")});
    EXPECT_EQ(s_.read("home/foto.jpg"), "p");
    commands_.sbCopyFileClick();
    EXPECT_EQ(ports_.errors, QStringList{text(kCopyFailed)}) << "home has it now too";
}

TEST_F(Commands, MoveModeMovesOrSaysItCouldNot) {
    s_.make("fotos/a.jpg", "a");
    s_.make("fotos/b.jpg", "b");
    s_.make("def/b.jpg", "older b");
    files_.copyMode = false;
    list("a.jpg");
    commands_.sbCopyFileClick();
    EXPECT_EQ(s_.read("def/a.jpg"), "a");
    EXPECT_FALSE(s_.exists("fotos/a.jpg"));
    EXPECT_EQ(ports_.captions(), QStringList({"a.jpg", "b.jpg"})) << "the watcher, not the command, updates the list";

    ports_.selected = ports_.rowOf("b.jpg");
    commands_.sbCopyFileClick();
    EXPECT_EQ(ports_.errors, QStringList{text(kMoveFailed)});
    EXPECT_EQ(s_.read("fotos/b.jpg"), "b");
    EXPECT_EQ(s_.read("def/b.jpg"), "older b");
}

TEST_F(Commands, DefaultFolderAndModeShowOnTheButton) {
    commands_.mnuCopyModeClick(false);
    EXPECT_FALSE(files_.copyMode);
    EXPECT_EQ(ports_.shownMode, false);
    commands_.mnuSetearcomoCarpetaDefaultClick();
    EXPECT_EQ(files_.folderDefault, s_.path("fotos/"));
    EXPECT_EQ(ports_.shownFolder, s_.path("fotos/"));
    EXPECT_EQ(ports_.shownMode, false);
}

TEST_F(Commands, NewDesktopFolderTakesTheFirstFreeNumber) {
    struct Case {
        const char* condition;
        QStringList existing;  // on the desktop; a name ending in "." is a file
        const char* made;      // empty: none
    };
    const Case cases[] = {
        {"no desktop folder yet", {}, "Telvarin"},
        {"Telvarin and Telvarin1 exist", {"Telvarin", "Telvarin1"}, "Telvarin2"},
        {"a file has the first name", {"Telvarin."}, "Telvarin1"},
        {"all four exist", {"Telvarin", "Telvarin1", "Telvarin2", "Telvarin3"}, ""},
    };
    for (const Case& c : cases) {
        Scratch desk;
        ports_.desktop = desk.path("Escritorio");
        for (const QString& n : c.existing) {
            if (n.endsWith('.')) desk.make("Escritorio/" + n.chopped(1));
            else desk.folder("Escritorio/" + n);
        }
        files_.folderDefault = s_.path("def/");
        files_.copyMode = false;
        ports_.errors.clear();
        ports_.shownMode.reset();
        commands_.mnuDefaultNuevaCarpetaClick();
        if (*c.made) {
            const QString made = ports_.desktop + '/' + c.made + '/';
            EXPECT_EQ(files_.folderDefault, made) << c.condition;
            EXPECT_TRUE(files_.copyMode) << c.condition;
            EXPECT_EQ(ports_.shownMode, true) << c.condition;
            EXPECT_EQ(ports_.shownFolder, made) << c.condition;
            EXPECT_TRUE(QFileInfo(made).isDir()) << c.condition;
        } else {
            EXPECT_EQ(ports_.errors, QStringList{text(kNewFolderFailed) + ports_.desktop + "/TelvarinX"})
                << c.condition;
            EXPECT_EQ(files_.folderDefault, s_.path("def/")) << c.condition;
            EXPECT_FALSE(files_.copyMode) << c.condition;
        }
    }
}

TEST_F(Commands, DragOffersTheSelectedPathOnly) {
    s_.make("fotos/a.jpg");
    list();
    EXPECT_TRUE(commands_.DragPaths().isEmpty()) << "nothing selected: no drag";
    list("a.jpg");
    EXPECT_EQ(commands_.DragPaths(), QStringList{s_.path("fotos/a.jpg")});
}

// ---- read-only marks ------------------------------------------------------

TEST_F(Commands, MarkTogglesTheWriteBitsAndKeepsTheRest) {
    struct Case {
        mode_t start, marked, cleared;
    };
    // Marking clears every write bit; clearing gives back the owner's only.
    const Case cases[] = {{0644, 0444, 0644}, {0664, 0444, 0644}, {0755, 0555, 0755}, {04750, 04550, 04750}};
    s_.make("fotos/a.jpg");
    s_.folder("fotos/sub");
    s_.chmod("fotos/sub", 0755);
    for (const Case& c : cases) {
        s_.chmod("fotos/a.jpg", c.start);
        list("a.jpg");
        commands_.mnuTrogleMarkClick();
        EXPECT_EQ(s_.mode("fotos/a.jpg"), c.marked) << std::oct << c.start;
        EXPECT_TRUE(ports_.calls.contains("repaint"));
        commands_.mnuTrogleMarkClick();
        EXPECT_EQ(s_.mode("fotos/a.jpg"), c.cleared) << std::oct << c.start;
    }
    list("sub");
    commands_.mnuTrogleMarkClick();
    EXPECT_EQ(s_.mode("fotos/sub"), 0755u) << "a folder entry is left alone";
}

TEST_F(Commands, WholeFolderMarksFilesAndFolders) {
    s_.make("fotos/a.jpg");
    s_.make("fotos/b.jpg");
    s_.folder("fotos/sub");
    s_.chmod("fotos/b.jpg", 0640);
    s_.chmod("fotos/sub", 0750);
    list();
    commands_.SetReadOnlyForAll(true);
    EXPECT_EQ(s_.mode("fotos/a.jpg"), 0444u);
    EXPECT_EQ(s_.mode("fotos/b.jpg"), 0440u);
    EXPECT_EQ(s_.mode("fotos/sub"), 0550u);
    EXPECT_EQ(ports_.calls, QStringList({"walk begins", "walk ends"}));
    EXPECT_FALSE(browser_.selectionLocked);
    commands_.SetReadOnlyForAll(false);
    EXPECT_EQ(s_.mode("fotos/a.jpg"), 0644u);
    EXPECT_EQ(s_.mode("fotos/b.jpg"), 0640u);
    EXPECT_EQ(s_.mode("fotos/sub"), 0750u);
}

TEST_F(Commands, MarkedEntriesMoveTogetherExceptOntoTakenNames) {
    s_.make("fotos/a.jpg", "a");
    s_.make("fotos/b.jpg", "b");
    s_.make("fotos/c.jpg", "c");
    s_.make("def/b.jpg", "older b");
    for (const char* n : {"fotos/a.jpg", "fotos/b.jpg"}) s_.chmod(n, 0444);
    list("c.jpg");
    commands_.mnuMoveAllReadOnlyClick();
    EXPECT_EQ(s_.names("fotos"), QStringList({"b.jpg", "c.jpg"}));
    EXPECT_EQ(s_.names("def"), QStringList({"a.jpg", "b.jpg"}));
    EXPECT_EQ(s_.read("def/a.jpg"), "a");
    EXPECT_EQ(s_.mode("def/a.jpg"), 0444u) << "still marked where it landed";
    EXPECT_EQ(s_.read("def/b.jpg"), "older b");
    EXPECT_EQ(ports_.captions(), QStringList({"b.jpg", "c.jpg"})) << "re-listed";
    EXPECT_EQ(ports_.selected, 1);
    EXPECT_TRUE(ports_.errors.isEmpty()) << "no message";
    EXPECT_FALSE(browser_.selectionLocked);
}

// A long copy's percentage takes the status line while it runs; afterwards
// the line says again what it said before.
TEST(CopyProgress, RestoresTheStatusLine) {
    FakePorts ports;
    ports.status = "Imagen (640x480) 120k";
    {
        ProgressMeter meter(ports, 0, 0);
        const Progress progress = meter.callback();
        progress(10, 100);
        EXPECT_EQ(ports.status, "10%");
        progress(100, 100);
        EXPECT_EQ(ports.status, "100%");
    }
    EXPECT_EQ(ports.status, "Imagen (640x480) 120k");
    {
        ProgressMeter quick(ports);  // a picture copies before anything is drawn
        quick.callback()(100, 100);
    }
    EXPECT_EQ(ports.status, "Imagen (640x480) 120k") << "nothing shown, nothing to restore";
}

// ---- rename ---------------------------------------------------------------

TEST_F(Commands, RenamingByTheCaption) {
    struct Case {
        const char* condition;
        const char* edited;
        bool renamed;
    };
    const Case cases[] = {
        {"a free name", "nuevo.jpg", true},
        {"an existing name", "b.jpg", false},
        {"a name with a folder in it", "../fuera.jpg", false},
        {"an empty name", "", false},
    };
    for (const Case& c : cases) {
        Scratch s;
        browser_.currentFolder = s.root();
        s.make("a.jpg", "a");
        s.make("b.jpg", "b");
        list("a.jpg");
        ports_.errors.clear();
        ASSERT_TRUE(commands_.lvArchivosEditing()) << c.condition;
        commands_.lvArchivosEdited(0, "a.jpg", text(c.edited));
        if (c.renamed) {
            EXPECT_EQ(s.names(), QStringList({"b.jpg", text(c.edited)})) << c.condition;
            EXPECT_EQ(ports_.captions().first(), text(c.edited)) << c.condition;
            EXPECT_TRUE(ports_.errors.isEmpty()) << c.condition;
        } else {
            EXPECT_EQ(ports_.errors, QStringList{text(kRenameFailed)}) << c.condition;
            EXPECT_EQ(ports_.captions().first(), "a.jpg") << c.condition << ": the old caption stays";
            EXPECT_EQ(s.read("a.jpg"), "a") << c.condition;
            EXPECT_EQ(s.read("b.jpg"), "b") << c.condition;
        }
    }
}

// F2 preselects the name without its extension, so that typing a new name
// keeps it; the rest of the caption stays editable.
TEST(Preselection, NameWithoutItsExtension) {
    struct Case {
        const char* caption;
        bool folder;
        int length;
    } cases[] = {
        {"foto.jpg", false, 4},        {"foto.jpg_", false, 4},     {"viaje.2019.mp4", false, 10},
        {"LEEME", false, 5},           {"fotos.2019", true, 10},    {"a.", false, 1},
        {".oculto", false, 7},         {"", false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreselectedLength(QString::fromUtf8(c.caption), c.folder), c.length) << c.caption;
}

TEST_F(Commands, AMarkedFileIsNotRenamedUntilTheMarkIsCleared) {
    s_.make("fotos/a.jpg");
    list("a.jpg");
    commands_.mnuTrogleMarkClick();
    commands_.RenameSelected();
    EXPECT_EQ(ports_.status, text(kRenameRefusedMarked));
    EXPECT_FALSE(ports_.calls.contains("edit caption"));
    commands_.mnuTrogleMarkClick();
    commands_.RenameSelected();
    EXPECT_TRUE(ports_.calls.contains("edit caption"));
    list();
    EXPECT_FALSE(commands_.lvArchivosEditing()) << "nothing selected";
}

TEST_F(Commands, AnUnchangedNameThatIsNotUtf8KeepsItsBytes) {
    const QString name = platform::decodePath("caf\xE9.jpg");
    Scratch::writeFile(browser_.currentFolder + name, "c");
    ports_.list = {{name, false}};
    ports_.selected = 0;
    commands_.lvArchivosEdited(0, name, platform::displayText(name));
    EXPECT_EQ(Scratch::readFile(browser_.currentFolder + name), "c");
    EXPECT_EQ(ports_.list[0].caption, name);
    ::unlink(Scratch::bytes(browser_.currentFolder + name).constData());  // QDir cannot name it
}

// ---- renumber -------------------------------------------------------------

TEST_F(Commands, RenumberingAsksForTheFirstNumber) {
    struct Case {
        const char* condition;
        std::optional<QString> answer;
        QStringList after;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, {"a.jpg", "b2.jpg", "c33.jpg", "d4"}},
        {"negative", QString("-1"), {"a.jpg", "b2.jpg", "c33.jpg", "d4"}},
        {"letters", QString("abc"), {"a.jpg", "b2.jpg", "c33.jpg", "d4"}},
        {"five", QString("5"), {"a5.jpg", "b6.jpg", "c07.jpg", "d4"}},
    };
    for (const Case& c : cases) {
        Scratch s;
        browser_.currentFolder = s.root();
        for (const char* n : {"a.jpg", "b2.jpg", "c33.jpg"}) s.make(n);
        s.folder("d4");
        s.make("d4/e1.jpg");
        list();
        ports_.answer = c.answer;
        ports_.asked.clear();
        commands_.mnuRenombrarBulkClick();
        EXPECT_EQ(ports_.asked, QStringList{text(kRenumberCaption) + '|' + text(kRenumberPrompt) + "|1"});
        EXPECT_EQ(s.names(), c.after) << c.condition << ": folders and their contents untouched";
        EXPECT_EQ(s.names("d4"), QStringList{"e1.jpg"});
    }
}

TEST_F(Commands, RenumberingCollisionShowsTheSystemError) {
    s_.make("fotos/img1");
    s_.make("fotos/img2");
    list();
    ports_.answer = "1";
    commands_.mnuRenombrarBulkClick();
    EXPECT_EQ(ports_.errors, QStringList{"img: " + SystemMessage(EEXIST)});
    EXPECT_EQ(s_.names("fotos"), QStringList({"img1", "img2"}));
    EXPECT_FALSE(ports_.calls.contains("relist"));
    EXPECT_FALSE(browser_.selectionLocked);
}

// ---- delete ---------------------------------------------------------------

TEST_F(Commands, DeleteAsksNamingTheFileAndSelectsTheNeighbour) {
    struct Case {
        const char* condition;
        QStringList files;
        const char* selected;
        bool answer;
        mode_t mode;
        QStringList after;
        int selectedAfter;  // row; -1: none
    };
    const Case cases[] = {
        {"middle", {"a", "b", "c"}, "b", true, 0644, {"a", "c"}, 1},
        {"last", {"a", "b", "c"}, "c", true, 0644, {"a", "b"}, 1},
        {"first", {"a", "b", "c"}, "a", true, 0644, {"b", "c"}, 0},
        {"only", {"a"}, "a", true, 0644, {}, -1},
        {"answered No", {"a", "b"}, "a", false, 0644, {"a", "b"}, 0},
        {"marked", {"a", "b"}, "a", true, 0444, {"a", "b"}, 0},
        {"a folder", {"a/", "b"}, "a", true, 0755, {"a", "b"}, 0},
    };
    for (const Case& c : cases) {
        Scratch s;
        browser_.currentFolder = s.root();
        for (const QString& n : c.files) {
            if (n.endsWith('/')) s.folder(n);
            else s.make(n);
        }
        s.chmod(c.selected, c.mode);
        list(c.selected);
        ports_.confirmAnswer = c.answer;
        ports_.confirmations.clear();
        const bool removed = commands_.DeleteSelected();
        EXPECT_EQ(ports_.confirmations, QStringList{text(kConfirmDelete) + "\n\n" + c.selected}) << c.condition;
        EXPECT_EQ(removed, c.after.size() < c.files.size()) << c.condition;
        EXPECT_EQ(s.names(), c.after) << c.condition;
        EXPECT_EQ(ports_.captions(), c.after) << c.condition;
        EXPECT_EQ(ports_.selected, c.selectedAfter) << c.condition;
    }
}

// Delete sends the file to the trash ("Sí" answers Enter, as it can be undone);
// Shift+Delete, or Delete with the setting off, deletes it for good ("No"
// answers Enter). The question is the same.
TEST_F(Commands, DeleteGoesToTheTrashOrForGood) {
    const struct {
        const char* condition;
        bool useTrash;
        bool permanently;
        DefaultAnswer defaultAnswer;
        bool inTrash;
    } cases[] = {
        {"Delete", true, false, DefaultAnswer::Yes, true},
        {"Shift+Delete", true, true, DefaultAnswer::No, false},
        {"Delete with the setting off", false, false, DefaultAnswer::No, false},
    };
    for (const auto& c : cases) {
        Scratch s;
        browser_.currentFolder = s.root();
        s.make("foto.jpg", c.condition);
        list("foto.jpg");
        files_.useTrash = c.useTrash;
        ports_.confirmAnswer = true;
        ports_.confirmations.clear();
        ports_.confirmDefaults.clear();
        QFile::remove(s_.path("data/Trash/files/foto.jpg"));
        QFile::remove(s_.path("data/Trash/info/foto.jpg.trashinfo"));
        EXPECT_TRUE(commands_.DeleteSelected(c.permanently)) << c.condition;
        EXPECT_EQ(ports_.confirmations, QStringList{text(kConfirmDelete) + "\n\nfoto.jpg"}) << c.condition;
        EXPECT_EQ(ports_.confirmDefaults, QList<DefaultAnswer>{c.defaultAnswer}) << c.condition;
        EXPECT_FALSE(s.exists("foto.jpg")) << c.condition;
        EXPECT_EQ(s_.read("data/Trash/files/foto.jpg"), c.inTrash ? QByteArray(c.condition) : QByteArray("<missing>"))
            << c.condition;
        EXPECT_EQ(s_.exists("data/Trash/info/foto.jpg.trashinfo"), c.inTrash) << c.condition;
    }
}

// A file on a volume without a usable trash: said, and deleted for good only
// after a second question, whose default is "No".
TEST_F(Commands, NoTrashOnTheVolumeOffersTheDeleteForGood) {
    OtherFileSystem volume;
    if (!volume.mounted()) GTEST_SKIP() << volume.why();
    // Something in the way of the volume's trash folder.
    Scratch::writeFile(volume.folder() + ".Trash-" + QString::number(::getuid()), "not a folder");
    for (const bool secondAnswer : {false, true}) {
        browser_.currentFolder = volume.folder();
        Scratch::writeFile(volume.folder() + "b.jpg", "b");
        list("b.jpg");
        ports_.confirmations.clear();
        ports_.confirmDefaults.clear();
        int asked = 0;
        ports_.confirmScript = [&] { return ++asked == 1 ? true : secondAnswer; };
        EXPECT_EQ(commands_.DeleteSelected(), secondAnswer);
        ASSERT_EQ(ports_.confirmations.size(), 2);
        EXPECT_EQ(ports_.confirmations[1], text(kNoTrashQuestion) + "\n\nb.jpg");
        EXPECT_EQ(ports_.confirmDefaults, (QList<DefaultAnswer>{DefaultAnswer::Yes, DefaultAnswer::No}));
        EXPECT_EQ(Scratch::exists(volume.folder() + "b.jpg", true), !secondAnswer);
    }
    ports_.confirmScript = {};
}

} // namespace
} // namespace telvarin::files::test
