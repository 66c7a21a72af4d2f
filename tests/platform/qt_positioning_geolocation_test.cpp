/*
 * Runs the Qt-backed geolocation against a scripted position source and checks what its tasks
 * return or throw. A test sets an answer or an error on the source, calls the geolocation and
 * waits for the outcome with awaitTask. The source replies from a timer, so a result can only
 * arrive once the event loop turns. The geolocation obtains its source from a factory function,
 * which is also how one test leaves it without any.
 */
#include <gtest/gtest.h>

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QTimer>

#include "platform/location/qt_positioning_geolocation.h"
#include "support/await_task.h"

namespace {

using platform::DateTime;
using platform::LocationPermission;
using testsupport::awaitTask;
using namespace std::chrono_literals;

// A positioning source that answers a request, on the next turn of the event loop, with the
// position or the error the test set; with neither it never answers.
class ScriptedPositionSource final : public QGeoPositionInfoSource
{
public:
    explicit ScriptedPositionSource(QObject *parent = nullptr)
        : QGeoPositionInfoSource(parent)
    { }

    std::optional<QGeoPositionInfo> answer;
    // Wins over answer when both are set, and is also what error() reports.
    std::optional<Error> failure;
    PositioningMethods methods = AllPositioningMethods;
    // Stays at -1 until a request comes in, so a test can tell that the timeout really reached the
    // source.
    int lastTimeout = -1;

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return methods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return failure.value_or(NoError); }
    void startUpdates() override { }
    void stopUpdates() override { }
    void requestUpdate(int timeout) override
    {
        lastTimeout = timeout;
        // The zero-length timer delays the signal until requestUpdate has returned. Both fields
        // are read when it fires, not when the request is made, and with this as its context the
        // reply is dropped if the source is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (failure)
                emit errorOccurred(*failure);
            else if (answer)
                emit positionUpdated(*answer);
        });
    }
};

QGeoPositionInfo positionAt(double latitude, double longitude, std::optional<double> accuracy,
                            const DateTime &at)
{
    QGeoPositionInfo info(QGeoCoordinate(latitude, longitude), at.toQDateTime());
    // Without an accuracy the attribute is left unset, which Qt keeps apart from an accuracy of
    // zero.
    if (accuracy)
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, *accuracy);
    return info;
}

struct Fixture
{
    // Does not own the source, and turns null if the source is deleted.
    QPointer<ScriptedPositionSource> source;
    std::unique_ptr<platform::QtPositioningGeolocation> geolocation;
};

Fixture withSource()
{
    Fixture fixture;
    auto *made = new ScriptedPositionSource;
    fixture.source = made;
    // The factory hands out the very source the fixture points to, so whatever a test sets there
    // is what the geolocation sees.
    fixture.geolocation
        = std::make_unique<platform::QtPositioningGeolocation>([made] { return made; });
    return fixture;
}

TEST(QtPositioningGeolocation, AFixCarriesPositionAccuracyAndTime)
{
    Fixture fixture = withSource();
    const DateTime at = DateTime::utc(2025, 3, 3, 8, 15, 30);
    fixture.source->answer = positionAt(51.5, -0.12, 12.5, at);
    const platform::GeoPosition fix = awaitTask(fixture.geolocation->currentPosition(4s));
    EXPECT_EQ(fix.latitude, 51.5);
    EXPECT_EQ(fix.longitude, -0.12);
    EXPECT_EQ(fix.accuracyMetres, 12.5);
    EXPECT_EQ(fix.timestamp, at);
    // The 4 s limit is passed on to the source in milliseconds.
    EXPECT_EQ(fixture.source->lastTimeout, 4000);

    // A position with no accuracy attribute still gives a fix, with its accuracy read as 0.
    fixture.source->answer = positionAt(51.5, -0.12, std::nullopt, at);
    EXPECT_EQ(awaitTask(fixture.geolocation->currentPosition(4s)).accuracyMetres, 0);
}

TEST(QtPositioningGeolocation, SourceErrorsBecomeTheDistinctFailures)
{
    struct Case
    {
        const char *name;
        QGeoPositionInfoSource::Error error;
        std::function<void(const std::exception_ptr &)> check;
    };
    // E appears only in the catch clause and cannot be deduced from the argument, so callers name
    // it through operator().
    const auto expectType = []<typename E>(const std::exception_ptr &failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const E &) {
            SUCCEED();
        } catch (...) {
            ADD_FAILURE() << "another failure";
        }
    };
    const Case cases[] = {
        {"access refused", QGeoPositionInfoSource::AccessError,
         [&](auto f) { expectType.operator()<platform::LocationPermissionDeniedError>(f); }},
        {"source closed", QGeoPositionInfoSource::ClosedError,
         [&](auto f) { expectType.operator()<platform::LocationServiceDisabledError>(f); }},
        {"timed out", QGeoPositionInfoSource::UpdateTimeoutError,
         [&](auto f) { expectType.operator()<platform::LocationTimeoutError>(f); }},
        {"anything else", QGeoPositionInfoSource::UnknownSourceError,
         [&](auto f) { expectType.operator()<platform::StateError>(f); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture = withSource();
        fixture.source->failure = c.error;
        std::exception_ptr failure;
        try {
            awaitTask(fixture.geolocation->currentPosition(1s));
        } catch (...) {
            failure = std::current_exception();
        }
        // Stays null if the call returned normally. The assertion has to come before check,
        // because rethrowing a null exception pointer is undefined.
        ASSERT_TRUE(failure);
        c.check(failure);
    }
}

TEST(QtPositioningGeolocation, ARefusedSourceReportsDeniedUntilAskedAgain)
{
    Fixture fixture = withSource();
    EXPECT_EQ(awaitTask(fixture.geolocation->checkPermission()), LocationPermission::always);
    fixture.source->failure = QGeoPositionInfoSource::AccessError;
    EXPECT_THROW(awaitTask(fixture.geolocation->currentPosition(1s)),
                 platform::LocationPermissionDeniedError);
    EXPECT_EQ(awaitTask(fixture.geolocation->checkPermission()), LocationPermission::denied);
    // The source still has AccessError set, yet asking again brings the answer back to always.
    EXPECT_EQ(awaitTask(fixture.geolocation->requestPermission()), LocationPermission::always);
}

TEST(QtPositioningGeolocation, ASourceThatNeverAnswersTimesOut)
{
    // Neither answer nor failure is set, and the source only records its timeout, so the error has
    // to come from the geolocation's own limit.
    Fixture fixture = withSource();
    EXPECT_THROW(awaitTask(fixture.geolocation->currentPosition(30ms)),
                 platform::LocationTimeoutError);
}

TEST(QtPositioningGeolocation, WithoutASourceTheServicesAreOff)
{
    platform::QtPositioningGeolocation geolocation(
        []() -> QGeoPositionInfoSource * { return nullptr; });
    EXPECT_FALSE(awaitTask(geolocation.isLocationServiceEnabled()));
    EXPECT_EQ(awaitTask(geolocation.checkPermission()), LocationPermission::unableToDetermine);
    EXPECT_THROW(awaitTask(geolocation.currentPosition(1s)),
                 platform::LocationServiceDisabledError);

    Fixture fixture = withSource();
    EXPECT_TRUE(awaitTask(fixture.geolocation->isLocationServiceEnabled()));
    // Changing the methods between two calls shows that the state is asked of the source each
    // time, not remembered.
    fixture.source->methods = QGeoPositionInfoSource::NoPositioningMethods;
    EXPECT_FALSE(awaitTask(fixture.geolocation->isLocationServiceEnabled()));
}

} // namespace
