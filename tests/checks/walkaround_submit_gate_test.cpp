/*
 * Checks the gate that holds back a walkaround until 15 minutes, or 900 seconds, have passed since
 * its start. The tests give canSubmit a submission time or fix the clock to stand in for it, then
 * compare the time remaining and the label naming when sending opens.
 */
#include <gtest/gtest.h>

#include "checks/walkaround_submit_gate.h"
#include "platform/time/clock.h"

namespace {

const platform::DateTime kStart = *platform::DateTime::parseIso8601("2026-12-15T10:00:00Z");

TEST(WalkaroundSubmitGate, AFullCheckNeedsFifteenMinutesFromItsStartAndByItsDuration)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> duration;
        qint64 secondsToSubmission;
        std::optional<QString> templateKey;
        bool allowed;
    };
    // The elapsed time and a stated duration must both reach 900 seconds, so an hour with a stated
    // 600 is refused. The two readings templates skip the wait, while a missing template key does
    // not.
    const Case cases[] = {
        {"899 s", std::nullopt, 899, QStringLiteral("daily_plimsorra"), false},
        {"900 s", std::nullopt, 900, QStringLiteral("daily_plimsorra"), true},
        {"an hour but a stated 600 s", 600, 3600, std::nullopt, false},
        {"an hour and 900 s stated", 900, 3600, std::nullopt, true},
        {"tread readings after 30 s", 30, 30, QStringLiteral("tyre_tread_readings"), true},
        {"operational readings after 1 s", std::nullopt, 1, QStringLiteral("operational_readings"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WalkaroundSubmitGate::canSubmit(
                      c.duration, kStart, kStart.addSeconds(c.secondsToSubmission), c.templateKey),
                  c.allowed);
    }
}

TEST(WalkaroundSubmitGate, WithoutASubmissionTimeTheGateMeasuresToNow)
{
    // One microsecond short of 900 seconds is still refused, so the wait is not rounded to whole
    // seconds.
    platform::Clock::setFixedNow(kStart.addMicroseconds(900'000'000 - 1));
    EXPECT_FALSE(WalkaroundSubmitGate::canSubmit(std::nullopt, kStart, std::nullopt, std::nullopt));
    EXPECT_EQ(WalkaroundSubmitGate::remaining(kStart), std::chrono::microseconds(1));
    platform::Clock::setFixedNow(kStart.addSeconds(900));
    EXPECT_TRUE(WalkaroundSubmitGate::canSubmit(std::nullopt, kStart, std::nullopt, std::nullopt));
    EXPECT_EQ(WalkaroundSubmitGate::remaining(kStart), std::chrono::microseconds(0));
    // The fixed time is shared by the whole process and would leak into later tests. EXPECT
    // failures do not leave the test, so this line is still reached after one.
    platform::Clock::reset();
}

TEST(WalkaroundSubmitGate, TheLabelNamesTheLocalTimeSendingOpens)
{
    // 23:50 plus 15 minutes falls on the next day, and the label shows just the time.
    EXPECT_EQ(WalkaroundSubmitGate::readyAtLabel(platform::DateTime::local(2026, 12, 15, 23, 50)),
              QStringLiteral("Send from 00:05"));
    EXPECT_EQ(WalkaroundSubmitGate::readyAtLabel(platform::DateTime::local(2026, 12, 15, 9, 52)),
              QStringLiteral("Send from 10:07"));
}

} // namespace
