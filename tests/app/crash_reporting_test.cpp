/*
 * Follows crash reports, user details and tags from the static CrashReporting functions or a
 * SentryCrashReporter into an ErrorTracking service, replaced here by one that keeps what it
 * receives. Further tests cover the scrubbing of user data and the start-up with no DSN, with a
 * working service and with one that fails to build. The installed reporter is shared by the whole
 * process, so the fixture resets it after each test.
 */
#include "app/crash_reporting.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "support/await_task.h"

namespace {

// Records what reaches the service instead of sending it.
class RecordingTracking final : public platform::crash::ErrorTracking
{
public:
    QCoro::Task<> capture(platform::crash::ErrorEvent event) override
    {
        events.append(event);
        co_return;
    }
    void setUserId(const QString &id) override { userId = id; }
    void clearUser() override { userId.reset(); }
    void setTag(const QString &name, const QString &value) override { tags.insert(name, value); }
    void removeTag(const QString &name) override { tags.remove(name); }

    QList<platform::crash::ErrorEvent> events;
    std::optional<QString> userId;
    // Inserting replaces the value of a tag that is already set, and a removed tag leaves no
    // entry, so an empty map proves that nothing was left behind.
    QMap<QString, QString> tags;
};

class CrashReportingTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a reporter from one test does not reach the next.
    void TearDown() override
    {
        CrashReporting::resetForTests();
        platform::PlatformServices::setErrorTracking(nullptr);
    }
};

// Makes the pointer without a throw. The reported text gains a prefix: boom arrives as "Bad state:
// boom".
std::exception_ptr stateError(const char *message)
{
    return std::make_exception_ptr(platform::StateError(QString::fromUtf8(message)));
}

} // namespace

TEST_F(CrashReportingTest, ContextAndExtrasBecomeTagsAndAnEmptyContextSetsNone)
{
    auto tracking = std::make_shared<RecordingTracking>();
    CrashReporting::install(std::make_shared<SentryCrashReporter>(tracking));
    testsupport::awaitTask(CrashReporting::captureException(
        stateError("boom"), QString(), {},
        {{QStringLiteral("service"), QStringLiteral("push_notifications")}}));
    testsupport::awaitTask(
        CrashReporting::captureException(stateError("again"), QStringLiteral("startup")));
    ASSERT_EQ(tracking->events.size(), 2);
    // Compares the whole map, so a context tag with an empty value would fail here.
    EXPECT_EQ(tracking->events[0].tags,
              (QMap<QString, QString>{
                  {QStringLiteral("service"), QStringLiteral("push_notifications")}}));
    EXPECT_EQ(tracking->events[0].message, QStringLiteral("Bad state: boom"));
    EXPECT_EQ(tracking->events[1].tags.value(QStringLiteral("context")), QStringLiteral("startup"));
}

TEST_F(CrashReportingTest, SetUserOnlySetsPresentTagsAndClearUserRemovesThem)
{
    auto tracking = std::make_shared<RecordingTracking>();
    SentryCrashReporter reporter(tracking);
    testsupport::awaitTask(
        reporter.setUser(QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("office")));
    // Absent values leave the earlier tags alone: the id becomes u2, while office and c1 stay from
    // the first call until clearUser takes them away.
    testsupport::awaitTask(reporter.setUser(std::nullopt, QStringLiteral("u2"), std::nullopt));
    EXPECT_EQ(tracking->userId, QStringLiteral("u2"));
    EXPECT_EQ(tracking->tags.value(QStringLiteral("role")), QStringLiteral("office"));
    EXPECT_EQ(tracking->tags.value(QStringLiteral("company_id")), QStringLiteral("c1"));
    testsupport::awaitTask(reporter.clearUser());
    EXPECT_FALSE(tracking->userId.has_value());
    EXPECT_TRUE(tracking->tags.isEmpty());
}

// An e-mail or a username cuts the user down to id and data; an empty name by itself changes
// nothing. In the third row name, email and ip_address all go and id is left.
TEST_F(CrashReportingTest, ScrubbingKeepsOnlyIdAndDataOfAUserWithPersonalFields)
{
    struct Case
    {
        const char *name;
        Json user;
        Json expected;
    };
    const Case cases[] = {
        {"id and data only", Json{{"id", "u"}, {"data", {{"k", 1}}}},
         Json{{"id", "u"}, {"data", {{"k", 1}}}}},
        {"empty name, no e-mail", Json{{"id", "u"}, {"name", ""}}, Json{{"id", "u"}, {"name", ""}}},
        {"empty name and e-mail",
         Json{{"id", "u"}, {"name", ""}, {"email", "a@b.c"}, {"ip_address", "1.2.3.4"}},
         Json{{"id", "u"}}},
        {"username", Json{{"id", "u"}, {"username", "x"}, {"data", {{"k", 2}}}},
         Json{{"id", "u"}, {"data", {{"k", 2}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto scrubbed = CrashReporting::scrubPii(Json{{"message", "m"}, {"user", c.user}});
        ASSERT_TRUE(scrubbed.has_value());
        EXPECT_EQ((*scrubbed)["user"], c.expected);
        EXPECT_EQ((*scrubbed)["message"], "m");
    }
    // Without a user the event must come back unchanged.
    EXPECT_EQ(CrashReporting::scrubPii(Json{{"message", "m"}}), (Json{{"message", "m"}}));
}

// A DSN of blanks counts as none: the service factory is not called, yet the app body still runs.
TEST_F(CrashReportingTest, WithoutADsnTheNoOpReporterRunsTheApp)
{
    bool ran = false;
    bool made = false;
    testsupport::awaitTask(CrashReporting::initializeAndRun(
        [&ran]() -> QCoro::Task<> {
            ran = true;
            co_return;
        },
        QStringLiteral("  "),
        [&made](platform::crash::ErrorTrackingOptions) {
            made = true;
            return std::shared_ptr<platform::crash::ErrorTracking>();
        }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(made);
    EXPECT_NE(dynamic_cast<NoOpCrashReporter *>(CrashReporting::reporter().get()), nullptr);
}

// The app body reports once while initializeAndRun is still running it, and that report is
// dropped; a like call after it has returned gets through.
TEST_F(CrashReportingTest, ReportsDuringTheFirstRunAreDroppedAndLaterOnesReachTheService)
{
    auto tracking = std::make_shared<RecordingTracking>();
    // Filled inside the factory so that the options can be checked after the run.
    platform::crash::ErrorTrackingOptions seen;
    testsupport::awaitTask(CrashReporting::initializeAndRun(
        []() -> QCoro::Task<> {
            co_await CrashReporting::captureException(stateError("first pass"),
                                                      QStringLiteral("startup"));
        },
        QStringLiteral("https://k@errors.example/1"),
        [&](platform::crash::ErrorTrackingOptions options)
            -> std::shared_ptr<platform::crash::ErrorTracking> {
            seen = options;
            return tracking;
        }));
    EXPECT_TRUE(tracking->events.isEmpty());
    testsupport::awaitTask(
        CrashReporting::captureException(stateError("retry"), QStringLiteral("startup")));
    EXPECT_EQ(tracking->events.size(), 1);
    EXPECT_EQ(seen.environment, QStringLiteral("production"));
    EXPECT_FALSE(seen.sendDefaultPii);
    EXPECT_FALSE(seen.captureFailedRequests);
    EXPECT_EQ(seen.tracesSampleRate, 0.0);
    EXPECT_TRUE(static_cast<bool>(seen.beforeSend));
}

TEST_F(CrashReportingTest, AFailedServiceSetUpRunsTheAppOnceWithoutReporting)
{
    // Counts instead of setting a flag, because running the app body a second time after the
    // failed set-up would also be wrong. The ArgumentError must not leave initializeAndRun either,
    // or the test would end before the checks.
    int runs = 0;
    testsupport::awaitTask(CrashReporting::initializeAndRun(
        [&runs]() -> QCoro::Task<> {
            ++runs;
            co_return;
        },
        QStringLiteral("https://k@errors.example/1"),
        [](platform::crash::ErrorTrackingOptions)
            -> std::shared_ptr<platform::crash::ErrorTracking> {
            throw platform::ArgumentError(QStringLiteral("bad dsn"));
        }));
    EXPECT_EQ(runs, 1);
    EXPECT_NE(dynamic_cast<NoOpCrashReporter *>(CrashReporting::reporter().get()), nullptr);
}
