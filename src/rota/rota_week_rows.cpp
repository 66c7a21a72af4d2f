#include "rota/rota_week_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/time/date_time.h"

namespace SupabaseRowMappers {

namespace {

// A row without a readable start date reads as the week of now rather than fail the list.
platform::DateTime weekStartOrNow(const Json &row)
{
    return StrictColumns::tolerantDate(row, "week_start_date")
        .value_or(platform::DateTime::nowUtc());
}

} // namespace

RotaWeek rotaWeekFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("RotaWeek"), {"id", "company_id"});
    RotaWeek week;
    week.id = idText(column(row, "id"));
    week.companyId = idText(column(row, "company_id"));
    week.weekStartDate = weekStartOrNow(row);
    week.published = StrictColumns::tolerantBool(row, "published", false);
    week.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    return week;
}

} // namespace SupabaseRowMappers
