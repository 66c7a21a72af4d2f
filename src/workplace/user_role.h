#pragma once

#include <QString>

// A person's role in one company. Reading it from the backend is SupabaseRowMappers::parseRole.
enum class UserRole { driver, office };

// "driver" or "office".
QString userRoleWireValue(UserRole role);
