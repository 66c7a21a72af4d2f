/*
 * Starts the demo backend in temporary directories on fixed dates and checks what it lays there
 * and what a second start finds again. Requests are built by hand and given straight to the
 * backend's handler, while seeded data is read from its tables as rows. Where a test restarts the
 * demo, the first instance usually lives in an inner block, so it is destroyed before the next
 * start opens the same directory, and what the two share has come through the files left there.
 * The date passed to start plays the part of today, which makes the weekday, the rota week and the
 * day's shifts predictable.
 */
#include "localbackend/demo_backend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

#include "platform/json/json.h"

using Demo = localbackend::DemoBackend;

namespace {

// Asserts nothing itself and returns the bare status, so a test can expect a refusal as well as a
// success: 200 for the right password, 400 for the office's password on the driver's email. That
// also lets a test try one password on several accounts.
int passwordSignInStatus(localbackend::LocalBackend &backend, const QString &email,
                         const QString &password)
{
    localbackend::HttpRequest request;
    request.method = "POST";
    request.path = "/auth/v1/token";
    request.query = "grant_type=password";
    // The key is read from the backend under test on each call, so after a restart the request
    // carries the new instance's key without the caller passing it on.
    request.headers
        = {{"apikey", backend.anonKey().toLatin1()}, {"Content-Type", "application/json"}};
    request.body = platform::json::dump(Json{{"email", email}, {"password", password}});
    return backend.handle(request).status;
}

// Matches the column's text exactly, so ids, statuses and dates are compared as strings, for
// example "2026-12-14" for a week's start. The whole table is scanned, with no regard to company
// or user.
qsizetype rowsNamed(localbackend::LocalBackend &backend, const QString &table, const char *column,
                    const QString &value)
{
    qsizetype count = 0;
    // The comparison binds tighter than the conditional, and that is worked out before the
    // addition, so a row adds 1 or 0 to the count.
    for (const Json &row : backend.rows(table))
        count += platform::json::stringAt(row, column) == value ? 1 : 0;
    return count;
}

// The session of a password sign-in: its access token and refresh token.
std::pair<QByteArray, QByteArray> demoSessionOf(localbackend::LocalBackend &backend,
                                                const QString &email, const QString &password)
{
    localbackend::HttpRequest request;
    request.method = "POST";
    request.path = "/auth/v1/token";
    request.query = "grant_type=password";
    request.headers
        = {{"apikey", backend.anonKey().toLatin1()}, {"Content-Type", "application/json"}};
    request.body = platform::json::dump(Json{{"email", email}, {"password", password}});
    // The response status is not looked at, so a caller has to check that the access token is not
    // empty before it draws anything from the pair.
    const Json session = platform::json::parse(backend.handle(request).body);
    return {platform::json::stringAt(session, "access_token").toLatin1(),
            platform::json::stringAt(session, "refresh_token").toLatin1()};
}

// The token may come from another instance than the backend asked. Since the apikey is the asked
// backend's own, a status of 200 says that this backend accepts the token, whoever issued it.
int demoUserStatus(localbackend::LocalBackend &backend, const QByteArray &accessToken)
{
    localbackend::HttpRequest request;
    request.method = "GET";
    request.path = "/auth/v1/user";
    request.headers
        = {{"apikey", backend.anonKey().toLatin1()}, {"Authorization", "Bearer " + accessToken}};
    return backend.handle(request).status;
}

// Uses the same path as the password sign-in; the grant type in the query is what selects the
// refresh. The new session in the response is dropped, as callers need just the status.
int demoRefreshStatus(localbackend::LocalBackend &backend, const QByteArray &refreshToken)
{
    localbackend::HttpRequest request;
    request.method = "POST";
    request.path = "/auth/v1/token";
    request.query = "grant_type=refresh_token";
    request.headers
        = {{"apikey", backend.anonKey().toLatin1()}, {"Content-Type", "application/json"}};
    request.body = platform::json::dump(Json{{"refresh_token", refreshToken.toStdString()}});
    return backend.handle(request).status;
}

// The cases check what a start seeds and keeps, not what the passwords cost to hash, which at
// full cost is most of a start's time: they hash cheaply.
class DemoBackend : public testing::Test
{
protected:
    // Has to be in place before a start, since seeding is when the passwords are hashed. The
    // setting belongs to the class and not to one demo, so it holds for each start within the
    // test.
    void SetUp() override { Demo::setPasswordHashIterations(1000); }
    // An empty optional lifts the override again, so that tests run later in the same process do
    // not inherit the cheap setting.
    void TearDown() override { Demo::setPasswordHashIterations(std::nullopt); }
};

} // namespace

// The sign-in and the company count are checked exactly, but most of the tables by a lower bound,
// so the demo data can grow without this test changing.
TEST_F(DemoBackend, FirstStartSeedsAWorkplaceTheOfficeCanSignInTo)
{
    // Declared before the demo so that it outlives it: locals are destroyed in reverse order, and
    // the directory is deleted after the backend that keeps its files there has gone.
    QTemporaryDir dir;
    // Fatal, unlike the checks further down, because without a directory nothing after it means
    // anything.
    ASSERT_TRUE(dir.isValid());
    const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
    EXPECT_TRUE(demo->seeded());
    EXPECT_EQ(demo->backend().baseUrl().host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(passwordSignInStatus(demo->backend(), demo->signIn().email, demo->signIn().password),
              200);
    EXPECT_GE(demo->signIn().password.size(), 12);

    localbackend::LocalBackend &backend = demo->backend();
    EXPECT_EQ(backend.rows(QStringLiteral("companies")).size(), 2)
        << "the workplace and its sister";
    EXPECT_GE(backend.rows(QStringLiteral("depots")).size(), 2);
    EXPECT_GE(backend.rows(QStringLiteral("vehicles")).size(), 5);
    EXPECT_GE(
        rowsNamed(backend, QStringLiteral("company_memberships"), "role", QStringLiteral("driver")),
        4);
    // 16 December 2026 is a Wednesday, so the rota week around it starts on Monday the 14th, and
    // there must be exactly one such week.
    EXPECT_EQ(rowsNamed(backend, QStringLiteral("rota_weeks"), "week_start_date",
                        QStringLiteral("2026-12-14")),
              1);
    EXPECT_GE(backend.rows(QStringLiteral("shifts")).size(), 20);
    EXPECT_GE(backend.rows(QStringLiteral("walkaround_checks")).size(), 3);
    EXPECT_GE(backend.rows(QStringLiteral("defects")).size(), 1);

    // The sign-ins and the data file's password hashes are the user's alone.
    for (const QString &name : {Demo::signInFileName, Demo::snapshotFileName}) {
        // Names the file in a failure message, as both passes of the loop run the same checks.
        SCOPED_TRACE(name.toStdString());
        const QFile file(dir.filePath(name));
        ASSERT_TRUE(file.exists());
        // The mask leaves just the read and write bits of group and others. Owner-only permissions
        // such as 0600 give 0, while 0644 would leave the two read bits set and fail.
        EXPECT_EQ(file.permissions()
                      & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                         | QFileDevice::WriteOther),
                  0);
    }
}

// The two starts are a week apart, so the kept data must survive a change of date and not just a
// restart on the same day.
TEST_F(DemoBackend, ALaterStartKeepsTheChangesAndTheSignIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString email;
    QString password;
    {
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
        email = demo->signIn().email;
        password = demo->signIn().password;
        // A depot row needs the id of a company that exists. Either of the two seeded companies
        // would serve, as the check afterwards goes by the depot's name alone.
        const QString companyId = platform::json::stringAt(
            demo->backend().rows(QStringLiteral("companies")).at(0), "id");
        // No save is asked for here, so the row has to reach the data file by the demo's own
        // doing, at the latest when it is destroyed at the end of this block.
        demo->backend().insertRows(QStringLiteral("depots"),
                                   Json{{"company_id", companyId}, {"name", "Dover Annexe"}});
    }
    // Seven days later, in the following rota week. That seeded() is false shows that a new date
    // alone does not replace the data.
    const auto again = Demo::start(dir.path(), QDate(2026, 12, 23));
    EXPECT_FALSE(again->seeded());
    EXPECT_EQ(again->signIn().email, email);
    EXPECT_EQ(again->signIn().password, password);
    EXPECT_EQ(rowsNamed(again->backend(), QStringLiteral("depots"), "name",
                        QStringLiteral("Dover Annexe")),
              1);
    // A second seeding laid over the kept data would show up here as more than two companies.
    EXPECT_EQ(again->backend().rows(QStringLiteral("companies")).size(), 2);
    // Equal strings from the sign-in file do not prove that the account still works; this checks
    // them against the password hash kept in the data file.
    EXPECT_EQ(passwordSignInStatus(again->backend(), email, password), 200);
}

// A restarted demo is the same backend to the program: the session it kept stays good.
TEST_F(DemoBackend, ALaterStartAcceptsTheSessionAnEarlierStartIssued)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The key and the session are copied out of the block because the demo that issued them is
    // gone by the time they are compared.
    QString anonKey;
    std::pair<QByteArray, QByteArray> session;
    {
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
        anonKey = demo->backend().anonKey();
        session = demoSessionOf(demo->backend(), demo->signIn().email, demo->signIn().password);
        // Fatal, because with an empty token the checks after the restart would say nothing about
        // a kept session.
        ASSERT_FALSE(session.first.isEmpty());
        ASSERT_EQ(demoUserStatus(demo->backend(), session.first), 200);
    }
    const auto again = Demo::start(dir.path(), QDate(2026, 12, 16));
    // Checked apart from the tokens, because the helpers send the new backend's own key and would
    // not notice that it had changed. Standard strings are printed readably when the check fails.
    EXPECT_EQ(again->backend().anonKey().toStdString(), anonKey.toStdString());
    // The access token was issued by an instance that no longer exists, so it passes only if what
    // it is checked against was kept in the directory.
    EXPECT_EQ(demoUserStatus(again->backend(), session.first), 200);
    // The refresh token is tried as well, since a program that returns after its access token has
    // expired depends on this one.
    EXPECT_EQ(demoRefreshStatus(again->backend(), session.second), 200);
}

// The service-role key a start prints is what a tool of the developer's then uses.
TEST_F(DemoBackend, EveryStartsServiceRoleKeyReadsTheData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first pass seeds the directory and the second finds it seeded. The demo is local to the
    // loop body, so it is destroyed before the next start.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
        localbackend::LocalBackend &backend = demo->backend();
        // Read anew on each pass: what is checked is that a start's own key works, not that the
        // key is the same from one start to the next.
        const QByteArray key = backend.serviceRoleKey().toLatin1();
        localbackend::HttpRequest request;
        request.method = "GET";
        request.path = "/rest/v1/companies";
        request.query = "select=id";
        // No user is signed in, so the service-role key stands both as the apikey and as the
        // bearer token.
        request.headers = {{"apikey", key}, {"Authorization", "Bearer " + key}};
        const localbackend::HttpResponse response = backend.handle(request);
        EXPECT_EQ(response.status, 200) << response.body.toStdString();
        // Both companies must come back, which shows that the key is not held to one workplace.
        // The count is unsigned to match the type of the JSON size.
        EXPECT_EQ(platform::json::parse(response.body).size(), 2u);
    }
}

TEST_F(DemoBackend, AnUnreadableDataFileIsKeptAsideAndTheWorkplaceSeededAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The returned demo is not kept, so it is destroyed at the end of this statement. Its files
    // are then at rest and can be overwritten without the backend writing over them again.
    Demo::start(dir.path(), QDate(2026, 12, 16));
    QFile data(dir.filePath(Demo::snapshotFileName));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
    data.write("{ not json");
    // Closing flushes the buffered text to disk, which must have happened before the next start
    // reads the file.
    data.close();

    // The sign-in file of the first start is still intact here, so the broken data file alone has
    // to be enough for a new seeding.
    const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
    EXPECT_TRUE(demo->seeded());
    EXPECT_EQ(demo->backend().rows(QStringLiteral("companies")).size(), 2);
    // The listing is taken after the second start, and the filter matches the suffix anywhere in a
    // name. Exactly one file may carry it, and the message lists the directory if that fails.
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(entries.filter(QStringLiteral(".unreadable")).size(), 1)
        << entries.join(QLatin1Char(' ')).toStdString();
}

TEST_F(DemoBackend, OneDriverSignsInWithAPasswordOfItsOwnThatLaterStartsKeep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Held outside the block so that the sign-in of the first start can be compared with the one a
    // later start reports.
    localbackend::DemoSignIn driver;
    {
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
        driver = demo->driverSignIn();
        EXPECT_TRUE(driver.email.endsWith(QStringLiteral("@drivers.solent-freight.demo")));
        EXPECT_GE(driver.password.size(), 12);
        EXPECT_NE(driver.password, demo->signIn().password);
        EXPECT_EQ(passwordSignInStatus(demo->backend(), driver.email, driver.password), 200);
        // The office's password must fail on the driver's email. Together with the differing
        // passwords above, this shows two separate accounts and not one secret that opens both.
        EXPECT_EQ(passwordSignInStatus(demo->backend(), driver.email, demo->signIn().password),
                  400);

        // The account is the seeded driver's: a driver of the workplace, on its rota.
        localbackend::LocalBackend &backend = demo->backend();
        // Stays empty if no profile has the driver's email, and the assertion after the loop then
        // stops the test before an empty id is looked up.
        QString driverId;
        for (const Json &row : backend.rows(QStringLiteral("profiles"))) {
            if (platform::json::stringAt(row, "email") == driver.email)
                driverId = platform::json::stringAt(row, "id");
        }
        ASSERT_FALSE(driverId.isEmpty());
        // The same id must lead to the sign-in account, the profile, one membership and the
        // shifts; an account made beside the seeded driver would fail one of these.
        EXPECT_TRUE(backend.user(driverId).has_value());
        EXPECT_EQ(rowsNamed(backend, QStringLiteral("company_memberships"), "user_id", driverId),
                  1);
        EXPECT_GE(rowsNamed(backend, QStringLiteral("shifts"), "driver_id", driverId), 5);
    }
    // A week later, so the driver's password has to come from the kept files, just as the office's
    // does.
    const auto again = Demo::start(dir.path(), QDate(2026, 12, 23));
    EXPECT_FALSE(again->seeded());
    EXPECT_EQ(again->driverSignIn().email, driver.email);
    EXPECT_EQ(again->driverSignIn().password, driver.password);
    EXPECT_EQ(passwordSignInStatus(again->backend(), driver.email, driver.password), 200);
}

TEST_F(DemoBackend, DataSeededBeforeTheDriverHadAnAccountIsKeptAsideAndSeededAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Demo::start(dir.path(), QDate(2026, 12, 16));
    // The sign-in file as it was written when only the office could sign in.
    QFile signIn(dir.filePath(Demo::signInFileName));
    // Truncating replaces the whole file, so no part of the driver's sign-in from the first start
    // is left behind. The data file is not touched, and the sign-in file alone must cause the new
    // seeding.
    ASSERT_TRUE(signIn.open(QIODevice::WriteOnly | QIODevice::Truncate));
    signIn.write(R"({"email":"office@solent-freight.demo","password":"old-password-1"})");
    signIn.close();

    const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
    EXPECT_TRUE(demo->seeded());
    EXPECT_FALSE(demo->driverSignIn().password.isEmpty());
    // Signing in shows that the driver's password belongs to the data now in use, not merely that
    // the sign-in file has a driver entry again.
    EXPECT_EQ(passwordSignInStatus(demo->backend(), demo->driverSignIn().email,
                                   demo->driverSignIn().password),
              200);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".unreadable")).size(),
              1);
}

TEST_F(DemoBackend, TheDemoOffersAnInviteASetupCodeAndASecondDriverAccount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString setupCode;
    {
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
        EXPECT_TRUE(demo->inviteCode().startsWith(QStringLiteral("QV-")));
        // The code on offer must be the one stored with an invite, exactly once, so that a driver
        // who enters it finds a single invite.
        EXPECT_EQ(rowsNamed(demo->backend(), QStringLiteral("driver_invites"), "code",
                            demo->inviteCode()),
                  1);
        // Kept as a string, so a code that begins with zero still has six characters.
        setupCode = demo->setupCode();
        EXPECT_EQ(setupCode.size(), 6);
        // The digit check is also true for an empty string, so it is the size check before it that
        // rules out a missing code.
        EXPECT_TRUE(
            std::all_of(setupCode.cbegin(), setupCode.cend(), [](QChar c) { return c.isDigit(); }));

        // Two drivers sign in with the one driver password the banner shows.
        int driversWithAccounts = 0;
        // Tries the shared driver password on the drivers' profiles. The email is tested first, so
        // the office's profile is never tried, and a driver without an account does not answer 200
        // and is not counted.
        for (const Json &row : demo->backend().rows(QStringLiteral("profiles"))) {
            const QString email = platform::json::stringAt(row, "email");
            if (email.endsWith(QStringLiteral("@drivers.solent-freight.demo"))
                && passwordSignInStatus(demo->backend(), email, demo->driverSignIn().password)
                    == 200)
                ++driversWithAccounts;
        }
        EXPECT_EQ(driversWithAccounts, 2);
    }
    // A later start offers the same code while it is open.
    const auto again = Demo::start(dir.path(), QDate(2026, 12, 23));
    EXPECT_EQ(again->setupCode(), setupCode);
}

TEST_F(DemoBackend, TheDashboardDayIsLaidOncePerDayAndTheMaintenancePlanOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Pairs something laid anew for each demo day, the not-arrived alert, with something laid once
    // for the workplace, the maintenance items. Comparing both at once shows that neither follows
    // the other's rhythm.
    const auto counts = [](localbackend::LocalBackend &backend) {
        return std::pair{rowsNamed(backend, QStringLiteral("alerts"), "type",
                                   QStringLiteral("driverNotArrived")),
                         backend.rows(QStringLiteral("vehicle_maintenance_items")).size()};
    };
    // Days that are not the machine's, so each demo day runs at 09:00 London time: the board's
    // cases find their drivers at work whatever the hour the test runs.
    {
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 9));
        localbackend::LocalBackend &backend = demo->backend();
        // Two schedules come due with the dashboard's day, two more with the maintenance plan.
        EXPECT_EQ(counts(backend), std::pair(qsizetype(1), qsizetype(4)));
        for (const char *severity : {"critical", "warning", "info"})
            EXPECT_GE(rowsNamed(backend, QStringLiteral("alerts"), "severity",
                                QString::fromLatin1(severity)),
                      1)
                << severity;
        // The late driver clocked in 12 minutes past the depot's grace, with a reason.
        int late = 0;
        // The last row with a reason decides the value. If there is none, it stays 0 and the
        // comparison below fails.
        for (const Json &row : backend.rows(QStringLiteral("attendance"))) {
            if (platform::json::stringAt(row, "manual_start_reason").isEmpty())
                continue;
            const auto start = platform::DateTime::parseIso8601(
                platform::json::stringAt(row, "scheduled_start"));
            const auto actual
                = platform::DateTime::parseIso8601(platform::json::stringAt(row, "actual_start"));
            // Both parses give an optional, so they are checked before being dereferenced.
            ASSERT_TRUE(start && actual);
            // Whole minutes, with any seconds over cut off: 1320 seconds between the scheduled and
            // the actual start give 22.
            late = int(actual->secondsSince(*start) / 60);
        }
        // Lateness counts from the end of the grace, but the rows hold the scheduled start. For a
        // shift due at 06:00 the grace ends at 06:10, and 12 minutes more make it 06:22.
        EXPECT_EQ(late, 10 + 12) << "the demo depots' grace is 10 minutes";
    }
    {
        // A restart on the same day must find that day already laid and add neither alerts nor
        // maintenance items.
        const auto again = Demo::start(dir.path(), QDate(2026, 12, 9));
        EXPECT_EQ(counts(again->backend()), std::pair(qsizetype(1), qsizetype(4)));
    }
    // The next day brings its own not-arrived alert, so that count goes from 1 to 2, while the
    // maintenance items stay at 4.
    const auto later = Demo::start(dir.path(), QDate(2026, 12, 10));
    EXPECT_EQ(counts(later->backend()), std::pair(qsizetype(2), qsizetype(4)));
}

TEST_F(DemoBackend, TheIncidentsAreLaidOnceWithTheNearMissesRecords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto counts = [](localbackend::LocalBackend &backend) {
        QList<qsizetype> sizes;
        // The sizes follow the order of these names, so {4, 1, 1, 1, 1, 3} reads as four
        // incidents, one witness, one third party, one attachment, one note and three history
        // rows.
        for (const char *table : {"incidents", "incident_witnesses", "incident_third_parties",
                                  "incident_attachments", "incident_notes", "incident_history"})
            sizes.append(backend.rows(QString::fromLatin1(table)).size());
        return sizes;
    };
    // Kept beyond the first demo so that the later start is measured against what was really laid.
    QList<qsizetype> laid;
    {
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
        localbackend::LocalBackend &backend = demo->backend();
        laid = counts(backend);
        // The workplace's near miss with its records, two more incidents, and the demo
        // driver's draft report.
        EXPECT_EQ(laid, (QList<qsizetype>{4, 1, 1, 1, 1, 3}));
        for (const char *status : {"investigation", "archived"})
            EXPECT_EQ(rowsNamed(backend, QStringLiteral("incidents"), "status",
                                QString::fromLatin1(status)),
                      1)
                << status;
        EXPECT_EQ(rowsNamed(backend, QStringLiteral("incident_types"), "type_key",
                            QStringLiteral("near_miss")),
                  1);
    }
    // A new day, not just a restart: unlike the dashboard's alerts, the incidents must not grow
    // with the date.
    const auto later = Demo::start(dir.path(), QDate(2026, 12, 17));
    EXPECT_EQ(counts(later->backend()), laid);
}

TEST_F(DemoBackend, TheDashboardDayClocksInTodaysBegunRotaShiftsAndLeavesACoverForLater)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Not the machine's date, so the demo's day runs at 09:00 London time.
    const QDate today(2026, 12, 10);
    const QTimeZone london("Europe/London");
    // The moment the demo day is taken to run at. It splits the day's shifts into those already
    // begun and those still to come.
    const QDateTime nine(today, QTime(9, 0), london);
    const auto demo = Demo::start(dir.path(), today);
    localbackend::LocalBackend &backend = demo->backend();
    // Keyed by shift so that each shift can look up its own record. If a shift had two records,
    // the one read last would replace the other.
    QHash<QString, Json> attendanceByShift;
    for (const Json &row : backend.rows(QStringLiteral("attendance")))
        attendanceByShift.insert(platform::json::stringAt(row, "shift_id"), row);

    // Gives a point in time, so comparisons hold whatever zone the text was written in; a zone
    // matters just where a calendar date is taken from it.
    const auto at = [](const Json &row, const char *column) {
        return QDateTime::fromString(platform::json::stringAt(row, column), Qt::ISODate);
    };
    int begun = 0;
    int toCome = 0;
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        const QDateTime start = at(shift, "scheduled_start");
        // The date is taken in London time, the workplace's own, so a shift near midnight falls on
        // the day its drivers would say.
        if (start.toTimeZone(london).date() != today)
            continue;
        const QString id = platform::json::stringAt(shift, "id");
        SCOPED_TRACE(platform::json::stringAt(shift, "driver_name_snapshot").toStdString() + " at "
                     + start.toTimeZone(london).toString(u"HH:mm").toStdString());
        // A shift with a rota week came from the rota; one without, such as a cover, was laid
        // apart from it and is held to fewer of these checks.
        const bool rota = !platform::json::stringAt(shift, "rota_week_id").isEmpty();
        if (rota) {
            EXPECT_LT(at(shift, "created_at"), start) << "the rota was made before the day";
        }
        // A shift that starts at nine exactly counts as begun, since the comparison is strict.
        if (start > nine) {
            ++toCome;
            EXPECT_FALSE(attendanceByShift.contains(id)) << "nobody clocks in before the start";
        } else if (rota) {
            // Counted before the exceptions below, so the total covers begun rota shifts whose
            // driver is late, missing or yet to start as well.
            ++begun;
            // The board's late and not-arrived cases lie on begun rota shifts too; the rest
            // clocked in on time.
            if (rowsNamed(backend, QStringLiteral("alerts"), "shift_id", id) > 0)
                continue;
            // The driver who signs in starts their own shift in the driver app.
            if (platform::json::stringAt(shift, "driver_name_snapshot")
                == QLatin1String("Gareth Hughes")) {
                // No record may exist for this driver, because a seeded one would leave nothing to
                // start in the app.
                EXPECT_FALSE(attendanceByShift.contains(id));
                continue;
            }
            // Fatal, because looking up a missing shift would yield an empty record and the checks
            // below would then fail for the wrong reason.
            ASSERT_TRUE(attendanceByShift.contains(id));
            const Json &record = attendanceByShift.value(id);
            // A reason marks the late clock-in. Such a record must both lie after the start and
            // carry the late status, so that time and status cannot disagree.
            if (!platform::json::stringAt(record, "manual_start_reason").isEmpty()) {
                EXPECT_GT(at(record, "actual_start"), start) << "late";
                EXPECT_EQ(platform::json::stringAt(record, "status"), QStringLiteral("late"));
                continue;
            }
            // Clocking in at the very start still counts as on time, hence less than or equal.
            EXPECT_LE(at(record, "actual_start"), start) << "on time";
            EXPECT_EQ(platform::json::stringAt(record, "status"), QStringLiteral("onShift"));
        }
    }
    // Guards the loop: had no shift fallen on this day, the checks inside would never have run and
    // the test would pass without having looked at anything.
    EXPECT_GE(begun, 1) << "the early shifts have begun by nine";
    EXPECT_GE(toCome, 2) << "the late shifts and the later cover are still to come";
    // Iterating over the hash yields its values, the attendance rows, and one with a reason is
    // enough. It need not belong to a rota shift, which the loop above requires.
    EXPECT_TRUE(
        std::any_of(attendanceByShift.cbegin(), attendanceByShift.cend(),
                    [](const Json &r) {
                        return !platform::json::stringAt(r, "manual_start_reason").isEmpty();
                    }))
        << "the late cover keeps its reason";
}

TEST_F(DemoBackend, TheDemoDriverHasAShiftOnTheDayTheDemoRunsAndTheWorkplaceItsLateReasons)
{
    // A whole week, Sunday included, so that the driver home always has a day to show.
    for (int offset = 0; offset < 7; ++offset) {
        // 14 December 2026 is a Monday, so offsets 0 to 6 run to Sunday the 20th.
        const QDate today = QDate(2026, 12, 14).addDays(offset);
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        // A new directory for each day makes each start a first one. With a shared directory the
        // later days would meet the data kept from Monday.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto demo = Demo::start(dir.path(), today);
        localbackend::LocalBackend &backend = demo->backend();
        QString driverId;
        for (const Json &row : backend.rows(QStringLiteral("profiles"))) {
            if (platform::json::stringAt(row, "email") == demo->driverSignIn().email)
                driverId = platform::json::stringAt(row, "id");
        }
        // Each matching row adds 1, as a true condition converts to one. The date is matched as
        // the opening of the ISO text, for example "2026-12-14", which works because London and
        // UTC dates agree in December.
        qsizetype shiftsToday = 0;
        for (const Json &row : backend.rows(QStringLiteral("shifts"))) {
            // The demo workplace keeps London time: GMT in December.
            shiftsToday += platform::json::stringAt(row, "driver_id") == driverId
                && platform::json::stringAt(row, "scheduled_start")
                       .startsWith(today.toString(Qt::ISODate));
        }
        EXPECT_GE(shiftsToday, 1);
        QStringList reasons;
        for (const Json &row : backend.rows(QStringLiteral("late_clock_out_reasons")))
            reasons.append(platform::json::stringAt(row, "reason_key"));
        // The catch-all reason has to be there along with at least two others; a failure prints
        // the keys that were found.
        EXPECT_TRUE(reasons.contains(QStringLiteral("other")) && reasons.size() >= 3)
            << reasons.join(u',').toStdString();
    }
}

TEST_F(DemoBackend, TheReportWeekHoldsTheDaysGoneWithOvertimeWaitingAndOneApproved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Tallies the cases the report week should hold. The defaulted comparison covers each field,
    // so one check compares the whole week.
    struct Overtime
    {
        int pendingWithEnd = 0;
        int pendingWithoutEnd = 0;
        int approved = 0;
        int missed = 0;
        int lateWithReason = 0;
        bool operator==(const Overtime &) const = default;
    };
    // Wednesday 16 December: the rows lie on Monday and Tuesday, London time.
    const QTimeZone london("Europe/London");
    // Runs on both starts, so the day check inside it is repeated after the restart. That check is
    // non-fatal, as the fatal kind cannot be used in a function that returns a value.
    const auto weekRows = [&](localbackend::LocalBackend &backend) {
        Overtime counts;
        for (const Json &row : backend.rows(QStringLiteral("attendance"))) {
            const QString status = platform::json::stringAt(row, "overtime_status");
            const QDate day = QDateTime::fromString(
                                  platform::json::stringAt(row, "scheduled_start"), Qt::ISODate)
                                  .toTimeZone(london)
                                  .date();
            // An overtime request may name the end it asks for or leave it open, and the week must
            // hold one waiting request of each sort.
            const bool requested
                = !platform::json::stringAt(row, "overtime_requested_end").isEmpty();
            if (status == QLatin1String("pending")) {
                EXPECT_TRUE(day == QDate(2026, 12, 14) || day == QDate(2026, 12, 15));
                // The conditional yields the field itself and not a copy, so the increment lands
                // in whichever of the two was chosen.
                ++(requested ? counts.pendingWithEnd : counts.pendingWithoutEnd);
            }
            counts.approved += status == QLatin1String("approved") ? 1 : 0;
            // Missed shifts are counted for Monday alone, so one on another day of the data does
            // not disturb the expected 1.
            if (platform::json::stringAt(row, "status") == QLatin1String("missed")
                && day == QDate(2026, 12, 14))
                ++counts.missed;
            if (platform::json::stringAt(row, "manual_start_reason")
                == QLatin1String("Roadworks on the A31"))
                ++counts.lateWithReason;
        }
        return counts;
    };
    const Overtime expected{.pendingWithEnd = 1,
                            .pendingWithoutEnd = 1,
                            .approved = 1,
                            .missed = 1,
                            .lateWithReason = 1};
    {
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
        EXPECT_EQ(weekRows(demo->backend()), expected);
    }
    // Starting again on the same day must leave the tallies as they were; a week laid twice would
    // give 2 in place of 1.
    const auto again = Demo::start(dir.path(), QDate(2026, 12, 16));
    EXPECT_EQ(weekRows(again->backend()), expected);
}

TEST_F(DemoBackend, TheAnnouncementsAreLaidOnceWithEveryStatusAndAFollowedPublishedOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sorted, so that the comparison does not hang on the order in which the table returns its
    // rows. Duplicates stay, which makes the number of announcements part of the check.
    const auto statuses = [](localbackend::LocalBackend &backend) {
        QStringList found;
        for (const Json &row : backend.rows(QStringLiteral("announcements")))
            found.append(platform::json::stringAt(row, "status"));
        std::sort(found.begin(), found.end());
        return found;
    };
    // Beside one of each status, a critical notice to every driver.
    const QStringList expected{"archived", "draft", "published", "published", "scheduled"};
    {
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
        localbackend::LocalBackend &backend = demo->backend();
        EXPECT_EQ(statuses(backend), expected);
        // Held in a local because the iterator found next points into this list and is used after
        // the search.
        const QList<Json> categories = backend.rows(QStringLiteral("announcement_categories"));
        // A row that lacks the flag is taken as built in, so just a category explicitly marked
        // otherwise can match.
        const auto custom
            = std::find_if(categories.cbegin(), categories.cend(),
                           [](const Json &row) { return !row.value("is_builtin", true); });
        ASSERT_NE(custom, categories.cend());
        EXPECT_TRUE(custom->value("default_requires_acknowledgement", false));
        EXPECT_EQ(rowsNamed(backend, QStringLiteral("announcement_categories"), "category_key",
                            QStringLiteral("general")),
                  1)
            << "the built-in categories are there beside the custom one";

        // The followed one: published, to be acknowledged.
        QString published;
        // Two announcements are published, so the status alone would not settle which one is
        // meant; the required acknowledgement is the second condition.
        for (const Json &row : backend.rows(QStringLiteral("announcements"))) {
            if (platform::json::stringAt(row, "status") == QLatin1String("published")
                && row.value("requires_acknowledgement", false))
                published = platform::json::stringAt(row, "id");
        }
        EXPECT_EQ(rowsNamed(backend, QStringLiteral("announcement_versions"), "announcement_id",
                            published),
                  2);
        const QList<Json> scopes = backend.rows(QStringLiteral("announcement_recipient_scopes"));
        const auto scope = std::find_if(scopes.cbegin(), scopes.cend(), [&](const Json &row) {
            return platform::json::stringAt(row, "announcement_id") == published;
        });
        // The iterator must not be the end of the list when it is dereferenced on the next line.
        ASSERT_NE(scope, scopes.cend());
        EXPECT_EQ((*scope)["driver_ids"].size(), 3u);
        // The receipts are not narrowed to one announcement, and a row adds to exactly one of the
        // two counts. One and one therefore also means two receipts in the whole table, fewer than
        // the three drivers addressed.
        int viewed = 0;
        int acknowledged = 0;
        for (const Json &receipt : backend.rows(QStringLiteral("announcement_receipts"))) {
            viewed += receipt["acknowledged_at"].is_null() ? 1 : 0;
            acknowledged += receipt["acknowledged_at"].is_null() ? 0 : 1;
        }
        EXPECT_EQ(viewed, 1);
        EXPECT_EQ(acknowledged, 1);
    }
    const auto later = Demo::start(dir.path(), QDate(2026, 12, 17));
    EXPECT_EQ(statuses(later->backend()), expected) << "a later start adds none";
}

TEST_F(DemoBackend, TheDemoDayHasAlertsInEveryStatusTwoGatewaysAndOneVehicleOutOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Gathers three facts to compare in one go: which alert statuses occur, how many depot devices
    // there are and how many vehicle uses are still active.
    const auto laid = [](localbackend::LocalBackend &backend) {
        QStringList statuses;
        for (const Json &row : backend.rows(QStringLiteral("alerts")))
            statuses.append(platform::json::stringAt(row, "status"));
        std::sort(statuses.begin(), statuses.end());
        // What remains is the set of statuses and not the number of alerts: open, open, resolved
        // becomes open, resolved. Sorting first gives a fixed order to compare with.
        statuses.removeDuplicates();
        // The reports' week of vehicle use is all finished; one vehicle is still out today.
        qsizetype open = 0;
        for (const Json &row : backend.rows(QStringLiteral("shift_vehicle_usage")))
            open += platform::json::stringAt(row, "status") == QLatin1String("active") ? 1 : 0;
        return std::tuple{statuses, backend.rows(QStringLiteral("depot_devices")).size(), open};
    };
    const QStringList all{"acknowledged", "open", "resolved"};
    {
        const auto demo = Demo::start(dir.path(), QDate(2026, 12, 16));
        localbackend::LocalBackend &backend = demo->backend();
        EXPECT_EQ(laid(backend), std::tuple(all, qsizetype(2), qsizetype(1)));
        // Of the two devices one has reported and one has not, so the demo can show both states.
        int withHeartbeat = 0;
        for (const Json &row : backend.rows(QStringLiteral("depot_devices")))
            withHeartbeat += platform::json::stringAt(row, "last_heartbeat_at").isEmpty() ? 0 : 1;
        EXPECT_EQ(withHeartbeat, 1);
        for (const Json &row : backend.rows(QStringLiteral("alerts"))) {
            if (platform::json::stringAt(row, "status") == QLatin1String("resolved")) {
                EXPECT_FALSE(platform::json::stringAt(row, "resolution_note").isEmpty());
            }
        }
        // The vehicle in use is the one the rota planned for that shift: a driver drives what
        // the office gave him.
        Json usage;
        // A default JSON value is null, so the null test makes the first active row stick and
        // later ones are passed over.
        for (const Json &row : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
            if (usage.is_null()
                && platform::json::stringAt(row, "status") == QLatin1String("active"))
                usage = row;
        }
        for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
            if (platform::json::stringAt(shift, "id")
                == platform::json::stringAt(usage, "shift_id")) {
                // Compares with the first vehicle on the shift's list, as a shift can have several
                // assigned.
                EXPECT_EQ(shift["assigned_vehicle_ids"].front(), usage["vehicle_id"]);
            }
        }
    }
    // The same day again: a second vehicle out or a third device would mean that the day had been
    // laid twice.
    const auto again = Demo::start(dir.path(), QDate(2026, 12, 16));
    EXPECT_EQ(laid(again->backend()), std::tuple(all, qsizetype(2), qsizetype(1)));
}

// The day's vehicle in use is laid as the day is first seeded; a restart after the drivers have
// ended their uses hands nobody a vehicle they never chose.
TEST_F(DemoBackend, ARestartAfterTheDaysUsesEndedLeavesEveryVehicleFree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both starts use this one date. On another date the demo would have a new day to lay, which
    // is not the case meant here.
    const QDate day(2026, 12, 16);
    // Returns registrations and not a count, so that a failure names the vehicles that are still
    // out.
    const auto activeUses = [](const localbackend::LocalBackend &backend) {
        QStringList registrations;
        for (const Json &row : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
            if (platform::json::stringAt(row, "status") == QLatin1String("active"))
                registrations.append(
                    platform::json::stringAt(row, "vehicle_registration_snapshot"));
        }
        return registrations;
    };
    {
        const auto demo = Demo::start(dir.path(), day);
        localbackend::LocalBackend &backend = demo->backend();
        // Without an active use to begin with, the empty list at the end would prove nothing.
        ASSERT_FALSE(activeUses(backend).isEmpty());
        // Every use open is ended, as the drivers' end of use does.
        Json snapshot = backend.snapshot();
        // Taken once, so the end and the update of a use carry the same instant.
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // The reference is needed for the edits to land in the snapshot, which is itself a
        // separate value: the backend keeps its old rows until the restore below.
        for (Json &row : snapshot["tables"]["shift_vehicle_usage"]) {
            if (platform::json::stringAt(row, "status") == QLatin1String("active")) {
                row["status"] = "completed";
                row["ended_at"] = now;
                row["updated_at"] = now;
            }
        }
        // Restoring changes the running backend, and saving then writes its state to the data
        // file. In the other order the file would still hold the active use for the next start to
        // read.
        backend.restore(snapshot);
        ASSERT_TRUE(backend.saveSnapshot());
    }
    const auto again = Demo::start(dir.path(), day);
    const QStringList open = activeUses(again->backend());
    EXPECT_TRUE(open.isEmpty()) << open.join(u',').toStdString();
}
