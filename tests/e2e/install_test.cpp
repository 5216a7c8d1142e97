// A first start on a fresh home, on a real display (the suite's Xvfb): the
// offer to install appears, accepting it registers the program with the
// desktop, the next start does not ask again, and F1 opens the settings
// dialog on its help page. Skipped without a display or xdotool.

#include "e2e_support.h"

namespace telvarin::e2e {
namespace {

class FreshHome : public OnDisplay {
protected:
    void SetUp() override {
        OnDisplay::SetUp();
        // Nothing installed anywhere: no system-wide entry either.
        QDir(root_ + "system").removeRecursively();
        QDir().mkpath(root_ + "system");
        env_.insert("HOME", root_ + "home");
    }
};

TEST_F(FreshHome, OfferInstallsOnceAndF1OpensTheSettings) {
    startFirst({root_ + "fotos/a.jpg"});
    const QString offer = findWindow("Información");
    ASSERT_FALSE(offer.isEmpty()) << "the offer to install";
    press(offer, "Return");  // "&Sí" is the default button
    const QString done = findWindow("Telvarin Graphic Viewer");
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
    const QString main = findWindow(caption(root_ + "fotos/b.jpg"));
    ASSERT_FALSE(main.isEmpty());
    EXPECT_TRUE(findWindow("Información", 1500).isEmpty()) << "no second offer";
    press(main, "F1");
    const QString settings = findWindow("Configuraciones");
    EXPECT_FALSE(settings.isEmpty()) << "F1 opens the settings dialog";
    if (!settings.isEmpty()) press(settings, "Escape");
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
