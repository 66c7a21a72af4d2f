/*
 * Both helpers change their own by-value copy, so one base row can serve many cases.
 */
#include "support/json_rows.h"

#include <utility>

namespace testsupport {

Json with(Json row, const char *column, Json value)
{
    row[column] = std::move(value);
    return row;
}

Json without(Json row, const char *column)
{
    row.erase(column);
    return row;
}

} // namespace testsupport
