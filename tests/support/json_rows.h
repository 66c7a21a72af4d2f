#pragma once

#include <utility>

#include "platform/json/json.h"

namespace testsupport {

// A copy of the row with one column set (null included) or taken out, for tables of row cases.
inline Json with(Json row, const char *column, Json value)
{
    row[column] = std::move(value);
    return row;
}

inline Json without(Json row, const char *column)
{
    row.erase(column);
    return row;
}

} // namespace testsupport
