#pragma once

#include "platform/json/json.h"

namespace testsupport {

// A copy of the row with one column set (null included) or taken out, for tables of row cases.
Json with(Json row, const char *column, Json value);
Json without(Json row, const char *column);

} // namespace testsupport
