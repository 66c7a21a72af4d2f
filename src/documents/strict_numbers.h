#pragma once

#include <optional>

#include "platform/json/json.h"

// Whole-number columns of the strict document, note and compliance readers, beside
// StrictColumns: a present value must be a number, and reals are cut toward zero. Values past
// the range of int saturate.
namespace SupabaseRowMappers::StrictNumbers {

int saturated(qint64 value);
// The number cut toward zero; TypeError for any other kind.
int wholeNumber(const Json &value);
// Present and a number.
qint64 requiredNumber(const Json &row, const char *column);
std::optional<int> optionalWhole(const Json &row, const char *column);

} // namespace SupabaseRowMappers::StrictNumbers
