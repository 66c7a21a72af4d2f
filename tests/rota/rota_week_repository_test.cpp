/*
 * Runs the rota week and shift template repositories against a local backend as a signed-in user,
 * and checks the returned objects together with the stored rows or logged requests behind them. A
 * week is addressed by an instant inside it, so the tests pass a DateTime and expect the
 * repository to settle on the Monday of that week in London time. The race tests hook the
 * backend's requestHandled signal to change the table between two requests of a single call. The
 * republish tests either set the function's answer beforehand or let the backend count seeded
 * shifts.
 */
#include "rota/supabase_rota_week_repository.h"
#include "rota/supabase_shift_template_repository.h"

#include <QObject>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"
#include "time/company_clock.h"

namespace rota_week_repository_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::stateFailureOf;

// Compared as exact text below, so rewording the message in the repository code breaks the
// template test.
const QString kGenericSave = QStringLiteral("Unable to save. Check the details and try again.");
const QString kRotaWeekTaken = QStringLiteral(
    "This rota week was just set up by someone else. Reload the rota and try again.");

// The repository is fixed to London because the expected week boundaries depend on when British
// summer time applies. The tests reach the table in two ways: through the repository under test,
// and directly through backend() for checks and staged changes.
class RotaWeekRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    QList<Json> weekRows() { return backend().rows(QStringLiteral("rota_weeks")); }

    // Collects the bodies of the POST requests to the table whatever status they got, so an insert
    // that the backend refused is counted too. Rows placed with insertRows are not requests and do
    // not show up here.
    QList<Json> loggedWeekInserts()
    {
        QList<Json> inserts;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.method == "POST" && request.path == QStringLiteral("/rest/v1/rota_weeks"))
                inserts.append(platform::json::parse(QString::fromUtf8(request.body)));
        }
        return inserts;
    }

    SupabaseRotaWeekRepository repository{
        CompanyClock::forTimezone(QStringLiteral("Europe/London")), CompanyScope()};
};

TEST_F(RotaWeekRepositoryTest, EveryInstantOfTheCompanyWeekAddressesTheSameWeek)
{
    // British summer time: the week runs from Sunday 23:00 UTC to the next Sunday 22:59:59 UTC.
    const RotaWeek created
        = awaitTask(repository.getOrCreateRotaWeek(DateTime::utc(2025, 6, 2, 9)));
    EXPECT_FALSE(created.published);
    EXPECT_EQ(weekRows().size(), 1);
    EXPECT_EQ(platform::json::stringAt(weekRows().front(), "week_start_date"),
              QStringLiteral("2025-06-02"));
    // These are the first and last seconds of the week that begins on Monday 2 June: 1 June 23:00
    // UTC is midnight in London, and 8 June 22:59:59 UTC is 23:59:59 there on Sunday.
    for (const DateTime &instant :
         {DateTime::utc(2025, 6, 1, 23, 0), DateTime::utc(2025, 6, 8, 22, 59, 59)}) {
        SCOPED_TRACE(instant.toIso8601String().toStdString());
        const std::optional<RotaWeek> week = awaitTask(repository.getRotaWeek(instant));
        ASSERT_TRUE(week.has_value());
        EXPECT_EQ(week->id, created.id);
    }
    // One second after the last instant above it is Monday 9 June in London. The plain read finds
    // no week there and, as the row count below shows, creates none.
    EXPECT_FALSE(awaitTask(repository.getRotaWeek(DateTime::utc(2025, 6, 8, 23, 0))).has_value());
    EXPECT_EQ(awaitTask(repository.getOrCreateRotaWeek(DateTime::utc(2025, 6, 4))).id, created.id);
    EXPECT_EQ(weekRows().size(), 1);
}

TEST_F(RotaWeekRepositoryTest, LosingTheCreationRaceAnswersTheWinnersWeek)
{
    // Another office creates the week just after our first read missed it.
    QString winner;
    // The slot changes the table after the repository's first read has been answered and before
    // its insert arrives, which is the only gap in which the race can be lost.
    const QMetaObject::Connection race = QObject::connect(
        &backend(), &localbackend::LocalBackend::requestHandled, &backend(),
        [this, &winner](const localbackend::LoggedRequest &request) {
            // The repository reads the table again after its insert fails, and that GET arrives
            // here too. The check on winner keeps the slot from inserting the same week a second
            // time.
            if (!winner.isEmpty() || request.method != "GET"
                || request.path != QStringLiteral("/rest/v1/rota_weeks"))
                return;
            winner = platform::json::stringAt(
                backend()
                    .insertRows(QStringLiteral("rota_weeks"),
                                Json{{"company_id", kCompany}, {"week_start_date", "2025-06-02"}})
                    .front(),
                "id");
        });
    const RotaWeek week = awaitTask(repository.getOrCreateRotaWeek(DateTime::utc(2025, 6, 3)));
    // The slot holds a reference to the local winner while its context object is the backend, so
    // the connection has to end before this function returns.
    QObject::disconnect(race);
    EXPECT_FALSE(winner.isEmpty());
    EXPECT_EQ(week.id, winner);
    // The single logged insert is the repository's own refused attempt. The winner's row went
    // straight into the table, so one request and one row together show that the loser did not try
    // again.
    EXPECT_EQ(loggedWeekInserts().size(), 1);
    EXPECT_EQ(weekRows().size(), 1);
}

TEST_F(RotaWeekRepositoryTest, ARaceAfterWhichTheWeekStaysUnreadableFailsMapped)
{
    // The other office's week exists when we insert and is gone again when we read it back.
    int reads = 0;
    const QMetaObject::Connection race = QObject::connect(
        &backend(), &localbackend::LocalBackend::requestHandled, &backend(),
        [this, &reads](const localbackend::LoggedRequest &request) {
            if (request.method != "GET" || request.path != QStringLiteral("/rest/v1/rota_weeks"))
                return;
            // Only the first read plants the competing week. The second one is just counted,
            // because it has to find the table as the other slot left it.
            if (++reads == 1)
                backend().insertRows(
                    QStringLiteral("rota_weeks"),
                    Json{{"company_id", kCompany}, {"week_start_date", "2025-06-02"}});
        });
    const QMetaObject::Connection vanish
        = QObject::connect(&backend(), &localbackend::LocalBackend::requestHandled, &backend(),
                           [this](const localbackend::LoggedRequest &request) {
                               // 409 is the HTTP conflict status, here the answer to the insert
                               // that met the planted row. Clearing the table at that moment
                               // leaves the follow-up read with nothing to return.
                               if (request.method == "POST" && request.status == 409)
                                   backend().clearTable(QStringLiteral("rota_weeks"));
                           });
    // The winner's week is what the unique violation was about, not a vehicle's registration.
    EXPECT_EQ(stateFailureOf(repository.getOrCreateRotaWeek(DateTime::utc(2025, 6, 3))),
              kRotaWeekTaken);
    QObject::disconnect(race);
    QObject::disconnect(vanish);
    // One read comes before the insert and one after the conflict. A third would mean that the
    // repository keeps retrying instead of giving up.
    EXPECT_EQ(reads, 2);
}

TEST_F(RotaWeekRepositoryTest, PublishingStampsTheTimeAndUnpublishingClearsIt)
{
    // No week exists yet, so setPublished has to create the row before it can publish it. The call
    // below then finds that same row, which is why the two ids must match.
    const RotaWeek published = awaitTask(repository.setPublished(true, DateTime::utc(2025, 6, 3)));
    EXPECT_TRUE(published.published);
    EXPECT_FALSE(weekRows().front()["published_at"].is_null());

    const RotaWeek unpublished
        = awaitTask(repository.setPublished(false, DateTime::utc(2025, 6, 3)));
    EXPECT_EQ(unpublished.id, published.id);
    EXPECT_FALSE(unpublished.published);
    EXPECT_TRUE(weekRows().front()["published_at"].is_null());
    EXPECT_FALSE(weekRows().front()["updated_at"].is_null());
}

TEST_F(RotaWeekRepositoryTest, RepublishAnswersTheNotifiedCountReadLeniently)
{
    // Pairs a raw function answer with the count expected from it. Fractions are cut off and not
    // rounded, so 2.7 gives 2, and an answer that holds no number gives 0 instead of an error.
    struct Case
    {
        const char *name;
        Json answer;
        int want;
    } cases[] = {
        {"an integer", 4, 4},   {"numeric text", "3", 3}, {"a whole real", 2.0, 2},
        {"a fraction", 2.7, 2}, {"null", nullptr, 0},     {"other text", "x", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer(QStringLiteral("republish_rota_week"), c.answer);
        EXPECT_EQ(awaitTask(repository.republish(DateTime::utc(2025, 6, 3))), c.want);
    }
    // Holds the calls of the whole loop. They address the same week, so looking at the first is
    // enough to see that the stored row's id was sent and not the date.
    const QList<Json> sent = sentTo(QStringLiteral("republish_rota_week"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(platform::json::stringAt(sent.front(), "p_rota_week_id"),
              platform::json::stringAt(weekRows().front(), "id"));

    // Leniency covers odd answers only: when the function itself fails, the call throws and does
    // not report a count of 0.
    refuse(QStringLiteral("republish_rota_week"), QStringLiteral("boom"), QStringLiteral("XX000"));
    EXPECT_THROW(awaitTask(repository.republish(DateTime::utc(2025, 6, 3))), platform::StateError);
}

TEST_F(RotaWeekRepositoryTest, TheLocalRepublishCountsDriversWithLiveShiftsInTheWeek)
{
    // The week has to exist first because the seeded shifts refer to it by id.
    const RotaWeek week = awaitTask(repository.getOrCreateRotaWeek(DateTime::utc(2025, 6, 3)));
    const auto shift = [&](const QString &driver, const char *status) {
        return Json{{"company_id", kCompany},
                    {"driver_id", driver},
                    {"rota_week_id", week.id},
                    {"status", status},
                    {"scheduled_start", "2025-06-03T06:00:00Z"},
                    {"scheduled_end", "2025-06-03T14:00:00Z"}};
    };
    // No answer is set for the function here, so the result comes from the seeded rows. Amy's two
    // shifts count once, Ben's counts once and Cal's cancelled one is left out, which makes 2.
    seed(QStringLiteral("shifts"),
         Json::array({shift(amy, "scheduled"), shift(amy, "scheduled"), shift(ben, "scheduled"),
                      shift(cal, "cancelled")}));
    EXPECT_EQ(awaitTask(repository.republish(DateTime::utc(2025, 6, 3))), 2);
}

class ShiftTemplateRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    // Leaves the id unset, which makes saveTemplate create a row. The start minute is not set
    // either and shows up as 00 in the 06:00–14:30 label.
    ShiftTemplate named(const char *name)
    {
        ShiftTemplate t;
        t.name = QString::fromLatin1(name);
        t.startHour = 6;
        t.endHour = 14;
        t.endMinute = 30;
        return t;
    }

    // Keeps the order in which the repository answers, so comparing the list also checks the
    // sorting.
    QStringList names(bool activeOnly)
    {
        QStringList result;
        for (const ShiftTemplate &t : awaitTask(repository.getTemplates(activeOnly)))
            result.append(t.name);
        return result;
    }

    SupabaseShiftTemplateRepository repository{CompanyScope()};
};

TEST_F(ShiftTemplateRepositoryTest, SavesListsByNameAndDeactivates)
{
    // Late is saved before Early on purpose: the list below can then come out as Early, Late Run
    // only if it is sorted by name and not by time of creation.
    const ShiftTemplate late = awaitTask(repository.saveTemplate(named("Late")));
    awaitTask(repository.saveTemplate(named("Early")));
    EXPECT_FALSE(late.id.isEmpty());
    EXPECT_EQ(late.companyId, kCompany);
    EXPECT_EQ(late.formatTimeRange(), QStringLiteral("06:00\u201314:30"));

    // The copy carries the id of the saved template, so this save updates that row instead of
    // adding a third name to the list.
    ShiftTemplate renamed = late;
    renamed.name = QStringLiteral("Late Run");
    EXPECT_EQ(awaitTask(repository.saveTemplate(renamed)).id, late.id);

    awaitTask(repository.setTemplateActive(false, late.id));
    EXPECT_EQ(names(false), (QStringList{QStringLiteral("Early"), QStringLiteral("Late Run")}));
    EXPECT_EQ(names(true), QStringList{QStringLiteral("Early")});
    // Another workplace's id changes nothing and is not an error.
    awaitTask(
        repository.setTemplateActive(true, QStringLiteral("00000000-0000-4000-8000-0000000000ff")));
}

TEST_F(ShiftTemplateRepositoryTest, SavingATemplateOfNoRowFailsWithTheSaveSentence)
{
    ShiftTemplate missing = named("Ghost");
    // With an id present the save is an update, and an update that matches no row must fail
    // instead of quietly creating the template.
    missing.id = QStringLiteral("00000000-0000-4000-8000-0000000000ff");
    try {
        awaitTask(repository.saveTemplate(missing));
        // Without this line the test would pass when saveTemplate returns normally, as the check
        // in the handler would simply not run.
        ADD_FAILURE() << "no failure";
    } catch (const platform::StateError &error) {
        EXPECT_EQ(error.message(), kGenericSave);
    }
}

} // namespace

} // namespace rota_week_repository_test
