#include <gtest/gtest.h>

#include <csignal>

#include <QSignalSpy>

#include "platform/termination_signals.h"

namespace {

using telvarin::platform::TerminationSignals;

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
