/*
 * Translates UserRole to and from its backend text through a single table, so both directions
 * share the same spellings.
 */
#include "workplace/user_role.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<UserRole> kUserRoleWire[] = {
    {UserRole::driver, "driver"},
    {UserRole::office, "office"},
};

} // namespace

QString userRoleWireValue(UserRole role)
{
    return wireTableText(kUserRoleWire, role);
}

std::optional<UserRole> userRoleFromWire(const std::optional<QString> &text)
{
    return wireTableMatch(kUserRoleWire, text);
}
