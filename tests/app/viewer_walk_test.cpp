// Folder-wide commands on a folder that changes under them. The real progress
// box lets the event loop run at every step; here each step does what can
// happen there: a new file appears and the folder watcher's message arrives.
// The command must still go through every entry listed when it started, leave
// the newcomers alone, and end on the entry selected before.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include "app/viewer_messages.h"
#include "browser/slideshow.h"
#include "browser/listing.h"
#include "crypto/container.h"
#include "platform/native_path.h"
#include "viewer_test_support.h"

namespace {

using namespace telvarin;
using namespace telvarin::test;
using browser::Command;

const char kClave[] = "clave";
constexpr int kFiles = 24;
constexpr int kShrinkTo = 100;

enum class Effect { Encrypted, Decrypted, Shrunk };

struct WalkCase {
    const char* name;
    Command command;
    bool encryptedFirst;    // the files are encrypted before the command
    bool filterOn;          // the encrypted-files filter hides encrypted files
    const char* selected;   // selected before ("" for nothing)
    const char* expected;   // selected once the walk and what it held back are over
    Effect effect;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

QString fileName(int i) {
    return QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
}

class WalkFolder : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        folder_ = root_ + "walk/";
        QDir().mkpath(folder_ + "sub");
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        for (int i = 1; i <= kFiles; ++i) ASSERT_TRUE(img.save(folder_ + fileName(i), "JPEG"));
    }

    void encryptAll() {
        for (int i = 1; i <= kFiles; ++i) {
            const auto r = crypto::CryptFile(platform::encodePath(folder_ + fileName(i)).toStdString(),
                                             crypto::Password::FromCp1252(kClave), crypto::Direction::Encrypt, false);
            ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);
        }
    }

    bool done(int i, Effect effect) const {
        const QString plain = folder_ + fileName(i);
        switch (effect) {
        case Effect::Encrypted: return QFile::exists(plain + '_') && !QFile::exists(plain);
        case Effect::Decrypted: return QFile::exists(plain) && !QFile::exists(plain + '_');
        case Effect::Shrunk: return QImageReader(plain).size().width() == kShrinkTo;
        }
        return false;
    }

    QString folder_;
};

class FolderWalks : public WalkFolder, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(FolderWalks, EveryEntryListedAtTheStartAndTheSelectionByName) {
    const WalkCase& c = GetParam();
    if (c.encryptedFirst) encryptAll();
    start_.args = {folder_};
    auto v = started();
    auto& b = v->folderBrowser();
    v->state().crypto.folderPassword = crypto::Password::FromCp1252(kClave);
    v->state().files.shrinkToMySize = kShrinkTo;
    v->state().browser.showEncrypted = !c.filterOn;
    b.RelistKeepingSelection();
    if (*c.selected) b.OpenPath(folder_ + c.selected);
    else b.clearSelection();
    settle();

    int newcomers = 0;
    window_.progressStep = [&](int) {
        // Sorted before the files still to come: every row below moves down.
        const QString name = QStringLiteral("a%1.jpg").arg(newcomers++, 2, 10, QLatin1Char('0'));
        touch(folder_ + name);
        postViewerMessage(v.get(), WM_FOLDER_CHANGED);
        QCoreApplication::processEvents();
    };
    v->execute(c.command);
    window_.progressStep = nullptr;
    settle();

    for (int i = 1; i <= kFiles; ++i) EXPECT_TRUE(done(i, c.effect)) << fileName(i).toStdString();
    for (int k = 0; k < newcomers; ++k)
        EXPECT_TRUE(QFile::exists(folder_ + QStringLiteral("a%1.jpg").arg(k, 2, 10, QLatin1Char('0'))))
            << "a file that came later is left as it is";
    EXPECT_GT(newcomers, 0);
    EXPECT_EQ(b.selectedCaption(), QString::fromUtf8(c.expected));
    EXPECT_TRUE(b.model()->count() > kFiles || c.filterOn) << "the re-listing held back ran after the walk";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FolderWalks,
    ::testing::Values(
        WalkCase{"EncryptFolderFilterOn", Command::EncryptFolder, false, true, "sub", "sub", Effect::Encrypted},
        WalkCase{"EncryptFolderFilterOff", Command::EncryptFolder, false, false, "f10.jpg", "f10.jpg_",
                 Effect::Encrypted},
        WalkCase{"DecryptFolder", Command::DecryptFolder, true, false, "f10.jpg_", "f10.jpg", Effect::Decrypted},
        WalkCase{"ShrinkFolder", Command::ShrinkFolderToMySize, false, false, "f10.jpg", "f10.jpg", Effect::Shrunk},
        WalkCase{"ShrinkFolderNothingSelected", Command::ShrinkFolderToMySize, false, false, "", "",
                 Effect::Shrunk}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// A slideshow would move the selection under the walk, and list the next
// folder at the end of this one: a folder-wide command ends it.
TEST_F(WalkFolder, ASlideshowEndsWhenAFolderCommandStarts) {
    start_.args = {folder_ + fileName(3)};
    auto v = started();
    v->state().crypto.folderPassword = crypto::Password::FromCp1252(kClave);
    v->StartSlideshow();
    ASSERT_TRUE(v->slideshow().running());
    v->execute(Command::EncryptFolder);
    EXPECT_FALSE(v->slideshow().running());
    for (int i = 1; i <= kFiles; ++i) EXPECT_TRUE(done(i, Effect::Encrypted)) << fileName(i).toStdString();
    EXPECT_EQ(v->folderBrowser().selectedCaption(), fileName(3) + '_');
}

// With no password remembered the first file's prompt comes first; the
// progress box is begun only once a password is given, and never when the
// prompt is cancelled.
TEST_F(ViewerTest, FolderProgressOnlyOnceThePasswordIsGiven) {
    const QString folder = root_ + "fotos/";
    start_.args = {folder + "f01.jpg"};
    auto v = started();

    window_.encryptAnswer = {};  // cancelled: asked again for every file
    v->execute(Command::EncryptFolder);
    EXPECT_EQ(window_.calls.count("encrypt prompt"), 40);
    EXPECT_EQ(window_.calls.filter("progress:").size(), 0) << "no box without a password";

    window_.calls.clear();
    window_.encryptAnswer.accepted = true;
    window_.encryptAnswer.password = kClave;
    v->execute(Command::EncryptFolder);
    ASSERT_EQ(window_.calls.count("encrypt prompt"), 1);
    const qsizetype prompt = window_.calls.indexOf("encrypt prompt");
    const qsizetype box = window_.calls.indexOf("progress: Encriptar toda la Carpeta");
    ASSERT_GE(box, 0);
    EXPECT_LT(prompt, box) << "the box comes after the prompt is answered";
    EXPECT_TRUE(QFile::exists(folder + "f40.jpg_"));
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f01.jpg_");
}

} // namespace
