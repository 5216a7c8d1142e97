// main() of the test programs that need Qt: one QApplication for the whole run
// (widgets may be created), on the offscreen platform unless the caller chose
// one (scripts/test.sh runs the suite under Xvfb for tests that need a real one).
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
