/*
 * Trims optional text; blank text comes back empty but present.
 */
#include "backend/wire_value_table.h"

std::optional<QString> wireTextTrimmed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->trimmed();
}
