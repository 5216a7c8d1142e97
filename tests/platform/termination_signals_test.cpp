#include <gtest/gtest.h>

#include <csignal>

#include <QSignalSpy>

#include "platform/termination_signals.h"

namespace {

using telvarin::platform::TerminationSignals;

// A signal that comes before the application can take it (the window still
// being built) is kept and delivered once the loop runs.
TEST(TerminationSignals, EarlySignalIsKept) {
    ASSERT_TRUE(telvarin::platform::installTerminationHandlers());
    ::raise(SIGTERM);
    EXPECT_TRUE(telvarin::platform::terminationPending());
    TerminationSignals sig;
    QSignalSpy spy(&sig, &TerminationSignals::terminationRequested);
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
    EXPECT_FALSE(telvarin::platform::terminationPending());
}

TEST(TerminationSignals, ArriveAsEventsOnTheLoop) {
    TerminationSignals sig;
    ASSERT_TRUE(sig.installed());
    QSignalSpy spy(&sig, &TerminationSignals::terminationRequested);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        ::raise(s);
        ASSERT_TRUE(spy.count() > 0 || spy.wait(2000)) << s;
        EXPECT_EQ(spy.takeFirst().at(0).toInt(), s);
    }
}

} // namespace
