// The display's profile as a colour manager publishes it: the root window's
// _ICC_PROFILE on an X server of the test's own (a private Xvfb), set and
// read back; no server, no property, or a property too short to be a
// profile give nothing. Skipped without Xvfb.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

#include "platform/display_profile.h"

namespace telvarin::platform {
namespace {

class DisplayProfile : public ::testing::Test {
protected:
    void SetUp() override {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb not installed";
        // The server picks a free display number and writes it to standard output;
        // -noreset keeps the root window's properties when the last client leaves.
        server_.start(xvfb, {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "320x200x24"});
        ASSERT_TRUE(server_.waitForStarted(5000));
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000)) number += server_.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display";
        display_ = ":" + number.trimmed();
    }

    void TearDown() override {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }

    // Sets (or, for an empty value, deletes) the root window's _ICC_PROFILE.
    void setProfile(const QByteArray& bytes) {
        xcb_connection_t* c = xcb_connect(display_.constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_ICC_PROFILE"), nullptr);
        ASSERT_NE(atom, nullptr);
        if (bytes.isEmpty())
            xcb_delete_property(c, root, atom->atom);
        else
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8, uint32_t(bytes.size()),
                                bytes.constData());
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the change has arrived
        std::free(atom);
        xcb_disconnect(c);
    }

    QProcess server_;
    QByteArray display_;
};

TEST_F(DisplayProfile, TheRootWindowsProfileIsRead) {
    EXPECT_TRUE(DisplayIccProfile(display_).isEmpty()) << "no colour manager has set one";

    QByteArray profile(3000, '\0');
    for (int i = 0; i < profile.size(); ++i) profile[i] = char(i * 13 + 1);
    setProfile(profile);
    EXPECT_EQ(DisplayIccProfile(display_), profile);

    setProfile(QByteArray(100, 'x'));
    EXPECT_TRUE(DisplayIccProfile(display_).isEmpty()) << "shorter than a profile's header";

    setProfile({});
    EXPECT_TRUE(DisplayIccProfile(display_).isEmpty()) << "taken away again";
}

TEST(DisplayProfileWithoutServer, NoDisplayGivesNothing) {
    EXPECT_TRUE(DisplayIccProfile(":7319").isEmpty());
}

} // namespace
} // namespace telvarin::platform
