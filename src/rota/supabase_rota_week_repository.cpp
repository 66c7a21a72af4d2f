/*
 * Reads and writes the rota_weeks rows of one company, each week addressed by company id plus the
 * date key of its Monday. Public methods turn an instant into that key through weekKey, so two
 * instants in the same company week reach the same row. setPublished and republish go through
 * getOrCreateRotaWeek first, so a week need not be stored before it is published or notified.
 * Plain reads let failures through as they come, while the writes and the server call hand theirs
 * to RepositoryCall.
 */
#include "rota/supabase_rota_week_repository.h"

#include <cmath>
#include <exception>
#include <limits>

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_ids.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"
#include "platform/time/clock.h"
#include "rota/rota_week_rows.h"

namespace {

using platform::supabase::PostgrestQuery;

const QString kRotaWeekRepositoryTable = QStringLiteral("rota_weeks");
// The PostgreSQL state that getOrCreateRotaWeek takes to mean the week's row is already there.
const QString kUniqueViolation = QStringLiteral("23505");

PostgrestQuery weeks()
{
    return SupabaseClientProvider::client().from(kRotaWeekRepositoryTable);
}

QString rotaWeekRepositoryNowUtcText()
{
    return platform::Clock::nowUtc().toUtcIsoString();
}

// An exception_ptr cannot be looked into directly, so it is rethrown and sorted by the catch
// clauses; nothing escapes from here. The pointer must hold an exception, since rethrowing a null
// one is undefined.
bool isUniqueViolation(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const platform::RestError &error) {
        return error.code() == kUniqueViolation;
    } catch (...) {
        return false;
    }
}

// Casting a double outside the range of int is undefined, so the value is bounded before the cast.
// The fraction is dropped towards zero: 3.9 gives 3, -3.9 gives -3, 3e9 gives 2147483647, and NaN
// or an infinity gives 0.
int clamped(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (whole <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}

// Integers as they are, other numbers cut to whole, anything else read from its text.
int notifiedCount(const Json &answer)
{
    // Integers go through double as well, so a 64-bit count too large for int is clamped instead
    // of wrapping.
    if (answer.is_number_integer() || answer.is_number_unsigned() || answer.is_number_float())
        return clamped(answer.get<double>());
    bool ok = false;
    // toInt accepts whole numbers only, so text reading 3.5 gives 0 where the JSON number 3.5
    // gives 3.
    const int parsed = platform::json::textForm(answer).trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

// Both strings are taken by value: the coroutine frame then owns them, where references could
// dangle once it suspends.
QCoro::Task<std::optional<RotaWeek>> readWeek(QString companyId, QString key)
{
    const PostgrestQuery query = weeks()
                                     .select()
                                     .eq(QStringLiteral("company_id"), companyId)
                                     .eq(QStringLiteral("week_start_date"), key);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return SupabaseRowMappers::rotaWeekFromRow(*row);
}

} // namespace

SupabaseRotaWeekRepository::SupabaseRotaWeekRepository(CompanyClock clock, CompanyScope scope)
    : m_clock(std::move(clock))
    , m_scope(std::move(scope))
{ }

// Lookups and the insert both use this key; if they differed, a stored week would not be found
// again.
QString SupabaseRotaWeekRepository::weekKey(const platform::DateTime &weekInstant) const
{
    return SupabaseIds::dateKey(m_clock.mondayOfWeek(weekInstant));
}

QCoro::Task<std::optional<RotaWeek>>
SupabaseRotaWeekRepository::getRotaWeek(platform::DateTime weekInstant)
{
    const QString companyId = m_scope.requiredCompanyId();
    const std::optional<RotaWeek> week = co_await readWeek(companyId, weekKey(weekInstant));
    co_return week;
}

// Both ends count, as each instant is first moved to its Monday: two instants in one week ask for
// just that week. No order is requested, so the list comes as the server sends it.
QCoro::Task<QList<RotaWeek>>
SupabaseRotaWeekRepository::getRotaWeeksBetween(platform::DateTime firstWeekInstant,
                                                platform::DateTime lastWeekInstant)
{
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query
        = weeks()
              .select()
              .eq(QStringLiteral("company_id"), companyId)
              .gte(QStringLiteral("week_start_date"), weekKey(firstWeekInstant))
              .lte(QStringLiteral("week_start_date"), weekKey(lastWeekInstant));
    const Json rows = co_await query.execute();
    // Looping over a JSON object would visit its values as if each were a row, so another shape is
    // refused first.
    if (!rows.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list."));
    QList<RotaWeek> stored;
    for (const Json &row : rows)
        stored.append(SupabaseRowMappers::rotaWeekFromRow(row));
    co_return stored;
}

QCoro::Task<RotaWeek>
SupabaseRotaWeekRepository::getOrCreateRotaWeek(platform::DateTime weekInstant)
{
    const QString companyId = m_scope.requiredCompanyId();
    const QString key = weekKey(weekInstant);
    const std::optional<RotaWeek> existing = co_await readWeek(companyId, key);
    if (existing)
        co_return *existing;

    // co_await is not allowed inside a catch handler, so the failure is carried out of it and the
    // second read happens afterwards.
    std::exception_ptr failure;
    try {
        Json row = Json::object();
        row["company_id"] = companyId;
        row["week_start_date"] = key;
        row["published"] = false;
        const PostgrestQuery query = weeks().insert(std::move(row)).select();
        const Json stored = co_await query.single();
        co_return SupabaseRowMappers::rotaWeekFromRow(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    // Another office created the same week between our read and our insert: theirs stands.
    if (isUniqueViolation(failure)) {
        const std::optional<RotaWeek> created = co_await readWeek(companyId, key);
        if (created)
            co_return *created;
    }
    // Reached by failures other than a unique violation, and by a violation whose row the second
    // read did not find; the insert's own failure is the one reported.
    RepositoryCall::throwMapped(failure, SupabaseWriteErrorMapper::UniqueKey::rotaWeek);
}

QCoro::Task<RotaWeek> SupabaseRotaWeekRepository::setPublished(bool published,
                                                               platform::DateTime weekInstant)
{
    const QString companyId = m_scope.requiredCompanyId();
    // The update below goes by row id, so the row must exist first. Unpublishing a week that was
    // never stored therefore creates it too.
    const RotaWeek week = co_await getOrCreateRotaWeek(weekInstant);
    // One clock reading serves both columns, so publishing gives equal published_at and
    // updated_at. Unpublishing clears published_at, and publishing a published week again replaces
    // its time.
    const QString now = rotaWeekRepositoryNowUtcText();
    Json values = Json::object();
    values["published"] = published;
    values["published_at"] = published ? Json(now) : Json(nullptr);
    values["updated_at"] = now;
    const PostgrestQuery update
        = RepositoryCall::companyRow(weeks().update(std::move(values)), week.id, companyId)
              .select();
    const RotaWeek stored
        = co_await RepositoryCall::writeRow(update, &SupabaseRowMappers::rotaWeekFromRow);
    co_return stored;
}

// The answer passes through notifiedCount, so a reply with no readable number returns 0 instead of
// failing.
QCoro::Task<int> SupabaseRotaWeekRepository::republish(platform::DateTime weekInstant)
{
    const RotaWeek week = co_await getOrCreateRotaWeek(weekInstant);
    Json params = Json::object();
    params["p_rota_week_id"] = week.id;
    const int notified = co_await RepositoryCall::mappedCall(QStringLiteral("republish_rota_week"),
                                                             std::move(params), &notifiedCount);
    co_return notified;
}
