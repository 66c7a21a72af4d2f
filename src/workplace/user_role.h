#pragma once

#include <QString>
#include <optional>

// A person's role in one company. Reading it from the backend is SupabaseRowMappers::parseRole.
enum class UserRole { driver, office };

// "driver" or "office".
QString userRoleWireValue(UserRole role);
// Exact, case-sensitive match of a wire value; none otherwise. Each reader decides what none
// becomes.
std::optional<UserRole> userRoleFromWire(const std::optional<QString> &text);
