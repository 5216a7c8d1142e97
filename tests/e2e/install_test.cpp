// A first start on a fresh home, on a real display (the suite's Xvfb): the
// offer to install appears, accepting it registers the program with the
// desktop, the next start does not ask again, and F1 opens the settings
// dialog on its help page. Skipped without a display or xdotool.

#include "e2e_support.h"

#include <QStandardPaths>

namespace telvarin::e2e {
namespace {

class FreshHome : public TwoInstances {
protected:
    void SetUp() override {
        TwoInstances::SetUp();
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no display";
        xdotool_ = QStandardPaths::findExecutable("xdotool");
        if (xdotool_.isEmpty()) GTEST_SKIP() << "xdotool not installed";
        env_.insert("QT_QPA_PLATFORM", "xcb");
        // Nothing installed anywhere: no system-wide entry either.
        QDir(root_ + "system").removeRecursively();
        QDir().mkpath(root_ + "system");
        env_.insert("HOME", root_ + "home");
    }

    QString xdotool(const QStringList& args) {
        QProcess p;
        p.start(xdotool_, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The window of that exact title, or empty after `ms`.
    QString window(const QString& title, int ms = 10000) {
        QString id;
        waitFor([&] {
            id = xdotool({"search", "--name", "^" + QRegularExpression::escape(title) + "$"}).split('\n').first();
            return !id.isEmpty();
        }, ms);
        return id;
    }

    void press(const QString& id, const QString& key) {
        xdotool({"windowfocus", "--sync", id});
        xdotool({"key", key});
    }

    QString xdotool_;
};

TEST_F(FreshHome, OfferInstallsOnceAndF1OpensTheSettings) {
    startFirst({root_ + "fotos/a.jpg"});
    const QString offer = window("Información");
    ASSERT_FALSE(offer.isEmpty()) << "the offer to install";
    press(offer, "Return");  // "&Sí" is the default button
    const QString done = window("Telvarin Graphic Viewer");
    ASSERT_FALSE(done.isEmpty()) << "the box saying it is installed";
    press(done, "Return");

    const QString entry = root_ + "share/applications/telvarin.desktop";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(entry); }, 10000));
    EXPECT_TRUE(readAll(entry).contains("Exec=" + kExe + " %f"));
    EXPECT_TRUE(readAll(root_ + "cfg/mimeapps.list").contains("application/x-telvarin-encrypted-image=telvarin.desktop"));
    EXPECT_TRUE(QFile::exists(root_ + "share/mime/packages/telvarin.xml"));
    endFirst();

    // Installed: the next start asks nothing; F1 opens the settings.
    startFirst({root_ + "fotos/b.jpg"});
    const QString main = window("Telvarin© Graphic Viewer (" + root_ + "fotos/b.jpg)");
    ASSERT_FALSE(main.isEmpty());
    EXPECT_TRUE(window("Información", 1500).isEmpty()) << "no second offer";
    press(main, "F1");
    const QString settings = window("Configuraciones");
    EXPECT_FALSE(settings.isEmpty()) << "F1 opens the settings dialog";
    if (!settings.isEmpty()) press(settings, "Escape");
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
