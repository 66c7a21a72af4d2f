#include "workplace/user_role.h"

QString userRoleWireValue(UserRole role)
{
    return role == UserRole::office ? QStringLiteral("office") : QStringLiteral("driver");
}
