// The desktop registration: the offer's decisions, and a real installation
// into a temporary home checked by the desktop's own validators.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/file_version.h"
#include "app/install.h"
#include "platform/ini_file.h"
#include "state/shell_state.h"

namespace {

using namespace telvarin;

class ScriptedPorts final : public InstallPorts {
public:
    bool askOnceDialog(const QString& message, bool& dontAsk) override {
        asked << message;
        dontAsk = tick;
        return yes;
    }
    void showInformation(const QString& t) override { infos << t; }
    void showError(const QString& t) override { errors << t; }
    bool yes = false, tick = false;
    QStringList asked, infos, errors;
};

struct OfferCase {
    const char* name;
    const char* installed;
    const char* running;
    bool systemWide;
    InstallOffer offer;
};

TEST(Install, OfferDecisions) {
    const OfferCase cases[] = {
        {"not installed", "", "1.0.0.0", false, InstallOffer::Install},
        {"not installed, but a system package is", "", "1.0.0.0", true, InstallOffer::None},
        {"older installed", "1.0.0.0", "1.0.0.1", false, InstallOffer::Upgrade},
        {"newer installed", "2.0.0.0", "1.9.0.0", false, InstallOffer::None},
        {"same version", "1.0.0.0", "1.0.0.0", false, InstallOffer::None},
        {"compared as text: 3.9.0.13 is newer than 3.10.0.1", "3.10.0.1", "3.9.0.13", false, InstallOffer::Upgrade},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideInstallOffer(QString::fromLatin1(c.installed), QString::fromLatin1(c.running), c.systemWide),
                  c.offer)
            << c.name;
}

struct AskCase {
    const char* name;
    bool flag, yes, tick;
    bool answer, flagAfter, shown;
};

TEST(Install, AskOnce) {
    const AskCase cases[] = {
        {"flag off: No without asking", false, true, false, false, false, false},
        {"Yes", true, true, false, true, true, true},
        {"No", true, false, false, false, true, true},
        {"No and never again", true, false, true, false, false, true},
        {"Yes and never again", true, true, true, true, false, true},
    };
    for (const auto& c : cases) {
        ScriptedPorts p;
        p.yes = c.yes;
        p.tick = c.tick;
        bool flag = c.flag;
        EXPECT_EQ(AskOnce("?", flag, p), c.answer) << c.name;
        EXPECT_EQ(flag, c.flagAfter) << c.name;
        EXPECT_EQ(p.asked.size(), c.shown ? 1 : 0) << c.name;
    }
}

QString validator(const char* tool) {
    return QStandardPaths::findExecutable(QLatin1String(tool));
}

class Installing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        root_ = home_.path();
        // A program file with a version record, as the build embeds one.
        program_ = root_ + "/fixed/telvarin";
        QDir().mkpath(root_ + "/fixed");
        QFile f(program_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x7f" "ELF...." + versionRecordBytes({{"FileVersion", "1.2.3.4"}}));
        f.close();
        request_.runningProgram = program_;
        request_.folders = {root_ + "/share", root_ + "/config", root_ + "/bin", {root_ + "/system"}};
        request_.isRemovable = [this](const QString&) { return removable_; };
        request_.icon = [](const QString& name) {
            return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><desc>") +
                   name.toUtf8() + "</desc></svg>";
        };
    }

    QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir home_;
    QString root_, program_;
    bool removable_ = false;
    InstallRequest request_;
    ScriptedPorts ports_;
};

TEST_F(Installing, FullInstallationFromAFixedDisk) {
    ASSERT_TRUE(InstallProgram(request_, ports_));
    EXPECT_EQ(ports_.infos, QStringList({"Telvarin© Graphic Viewer ha sido instalado exitosamente"}));
    const QString entry = root_ + "/share/applications/telvarin.desktop";
    EXPECT_TRUE(read(entry).contains("Exec=" + program_ + " %f\n")) << "registered where it is";
    EXPECT_FALSE(QFile::exists(root_ + "/bin/telvarin")) << "nothing copied";
    EXPECT_EQ(RegisteredProgram(request_.folders), program_);
    EXPECT_EQ(FileVersionString(RegisteredProgram(request_.folders), "fileversion"), "1.2.3.4");

    const QString apps = read(root_ + "/config/mimeapps.list");
    for (const char* type : {"image/jpeg=telvarin.desktop", "image/gif=telvarin.desktop",
                             "application/x-telvarin-encrypted-image=telvarin.desktop",
                             "application/x-telvarin-encrypted-video=telvarin.desktop"})
        EXPECT_TRUE(apps.contains(QLatin1String(type))) << type;
    EXPECT_TRUE(QFile::exists(root_ + "/share/icons/hicolor/scalable/apps/telvarin.svg"));
    EXPECT_TRUE(
        QFile::exists(root_ + "/share/icons/hicolor/scalable/mimetypes/application-x-telvarin-encrypted-video.svg"));

    if (const QString v = validator("desktop-file-validate"); !v.isEmpty()) {
        QProcess p;
        p.start(v, {entry});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().trimmed().isEmpty()) << "no warning either";
    }
    if (!validator("update-mime-database").isEmpty()) {
        // The database was built from our definitions: the globs are in it.
        const QString globs = read(root_ + "/share/mime/globs2");
        EXPECT_TRUE(globs.contains("application/x-telvarin-encrypted-image:*.jpg_"));
        EXPECT_TRUE(globs.contains("application/x-telvarin-encrypted-image:*.heic_")) << "today's formats too";
    }
    EXPECT_TRUE(apps.contains("image/webp=telvarin.desktop"));
    EXPECT_TRUE(apps.contains("image/x-adobe-dng=telvarin.desktop"));
}

// The package ships what the install step writes: one list of types and
// names, whichever way the viewer is installed.
TEST(Install, PackageFilesMatchTheInstallStep) {
    const QString packaging = QStringLiteral(TELVARIN_TEST_DATA) + "/../../packaging/";
    QFile mime(packaging + "telvarin-mime.xml");
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    EXPECT_EQ(mime.readAll(), telvarin::MimeDefinitions());
    QFile desktop(packaging + "telvarin.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString expected = "MimeType=application/x-telvarin-encrypted-image;application/x-telvarin-encrypted-video;" +
                             telvarin::PictureMimeTypes().join(u';') + ";\n";
    EXPECT_TRUE(QString::fromUtf8(desktop.readAll()).contains(expected)) << expected.toStdString();
}

TEST_F(Installing, EncryptedTypesOnlyLeaveThePictureTypesAlone) {
    QDir().mkpath(root_ + "/config");
    QFile apps(root_ + "/config/mimeapps.list");
    ASSERT_TRUE(apps.open(QIODevice::WriteOnly));
    apps.write("[Default Applications]\nimage/jpeg=otro.desktop\n\n[Added Associations]\ntext/plain=editor.desktop\n");
    apps.close();
    request_.encryptedOnly = true;
    ASSERT_TRUE(InstallProgram(request_, ports_));
    const QString list = read(root_ + "/config/mimeapps.list");
    EXPECT_TRUE(list.contains("image/jpeg=otro.desktop")) << "the user's picture viewer stays";
    EXPECT_TRUE(list.contains("application/x-telvarin-encrypted-image=telvarin.desktop"));
    EXPECT_TRUE(list.contains("[Added Associations]\ntext/plain=editor.desktop")) << "the rest of the file stays";
    EXPECT_FALSE(read(root_ + "/share/applications/telvarin.desktop").contains("image/jpeg"));
}

TEST_F(Installing, FromRemovableMediaTheProgramIsCopied) {
    removable_ = true;
    ASSERT_TRUE(InstallProgram(request_, ports_));
    EXPECT_TRUE(QFile::exists(root_ + "/bin/telvarin"));
    EXPECT_EQ(RegisteredProgram(request_.folders), root_ + "/bin/telvarin");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(root_ + "/bin/telvarin").constData(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_F(Installing, ErrorsAreSaid) {
    removable_ = true;
    QFile blocker(root_ + "/bin");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder must be
    blocker.close();
    EXPECT_FALSE(InstallProgram(request_, ports_));
    EXPECT_EQ(ports_.errors, QStringList({"Error: No se pudo Instalar Telvarin© Graphic Viewer en \r\n" + root_ +
                                          "/bin/telvarin"}));
    EXPECT_FALSE(QFile::exists(root_ + "/share/applications/telvarin.desktop")) << "nothing registered";

    removable_ = false;
    ports_.errors.clear();
    QFile share(root_ + "/share");
    ASSERT_TRUE(share.open(QIODevice::WriteOnly));
    share.close();
    EXPECT_FALSE(InstallProgram(request_, ports_));
    EXPECT_EQ(ports_.errors, QStringList({"Ocurrió un error al intentar Registrar Telvarin.\r\nPruebe ejecutar "
                                          "Telvarin como Administrador y vuelva a probar."}));
}

TEST_F(Installing, CheckAtStart) {
    ShellState shell;
    ports_.yes = true;
    CheckInstallation(shell, request_, "1.2.3.4", [](const QString& p) { return FileVersionString(p, "fileversion"); },
                      ports_);
    ASSERT_EQ(ports_.asked.size(), 1);
    EXPECT_TRUE(ports_.asked[0].startsWith("Telvarin© Graphic Viewer no está instalado"));
    // Installed now, same version: nothing is offered.
    CheckInstallation(shell, request_, "1.2.3.4", [](const QString& p) { return FileVersionString(p, "fileversion"); },
                      ports_);
    EXPECT_EQ(ports_.asked.size(), 1);
    // A newer build runs: the upgrade is offered; "never again" clears the flag.
    ports_.yes = false;
    ports_.tick = true;
    CheckInstallation(shell, request_, "1.2.3.5", [](const QString& p) { return FileVersionString(p, "fileversion"); },
                      ports_);
    ASSERT_EQ(ports_.asked.size(), 2);
    EXPECT_TRUE(ports_.asked[1].contains("¿Quiere Actualizar"));
    EXPECT_FALSE(shell.askUpgrade);
    EXPECT_TRUE(shell.askInstall);
    // A registered program that lost its version counts as not installed.
    QFile::remove(program_);
    shell.askInstall = false;
    CheckInstallation(shell, request_, "1.2.3.5", [](const QString& p) { return FileVersionString(p, "fileversion"); },
                      ports_);
    EXPECT_EQ(ports_.asked.size(), 2) << "not installed, but asked to never ask";
}

} // namespace
