/*
 * Sorts a check by its items first and its template key second; an absent or unknown key falls
 * back to plimsorra.
 */
#include "checks/submitted_check_kind.h"

#include "checks/walkaround_check.h"

SubmittedCheckKind SubmittedCheckKindX::of(const WalkaroundCheck &check)
{
    if (!check.items.isEmpty())
        return SubmittedCheckKind::plimsorra;
    const QString key = check.templateKey.value_or(QString());
    // The two key texts repeat those in OperationalReadingsConstants, so a change to one place
    // needs the other as well.
    if (key == QLatin1String("tyre_tread_readings"))
        return SubmittedCheckKind::tread;
    if (key == QLatin1String("operational_readings"))
        return SubmittedCheckKind::fuel;
    return SubmittedCheckKind::plimsorra;
}

QString SubmittedCheckKindX::label(SubmittedCheckKind kind)
{
    switch (kind) {
    case SubmittedCheckKind::fuel:
        return QStringLiteral("Fuel check");
    case SubmittedCheckKind::tread:
        return QStringLiteral("Tread depth check");
    case SubmittedCheckKind::plimsorra:
        break;
    }
    return QStringLiteral("Plimsorra");
}
