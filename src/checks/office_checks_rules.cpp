/*
 * Picks submitted checks by kind, derives the one reading shown for each, and builds the labels
 * and PDF file names that go with them. readingValue finds the reading and readingSuffix wraps it
 * for compact rows, while checkFileName combines the cleaned registration with the date from
 * shownTime. An absent kind stands for the mixed list. Everything is computed from the arguments,
 * so calls may come in any order.
 */
#include "checks/office_checks_rules.h"

#include <QRegularExpression>
#include <algorithm>

#include "checks/check_formatters.h"
#include "checks/tyre_tread_depth.h"

QList<WalkaroundCheck> OfficeChecksRules::ofKind(const QList<WalkaroundCheck> &checks,
                                                 std::optional<SubmittedCheckKind> kind)
{
    if (!kind)
        return checks;
    QList<WalkaroundCheck> kept;
    for (const WalkaroundCheck &check : checks) {
        if (SubmittedCheckKindX::of(check) == *kind)
            kept.append(check);
    }
    return kept;
}

platform::DateTime OfficeChecksRules::shownTime(const WalkaroundCheck &check)
{
    return check.submittedAt.value_or(check.startedAt);
}

QString OfficeChecksRules::readingValue(const WalkaroundCheck &check, SubmittedCheckKind kind)
{
    const QString none = QStringLiteral("—");
    if (kind == SubmittedCheckKind::tread) {
        std::optional<double> lowest;
        for (const TyreTreadReading &reading : check.tyreTreadDepths) {
            if (reading.notApplicable || !reading.millimetres)
                continue;
            // The first measured tyre sets the value and later ones can only lower it: 4.0, not
            // applicable, 2.5 gives 2.5. A tyre marked not applicable is passed over even if it
            // carries a figure.
            lowest = lowest ? std::min(*lowest, *reading.millimetres) : *reading.millimetres;
        }
        return lowest ? TyreTreadDepth::formatMm(*lowest) : none;
    }
    // Both other kinds show the fuel level. The tread branch has already returned, so a tread
    // check without measurements shows the dash and not its fuel.
    return check.fuelLevel ? CheckFormatters::fuelLevelDisplay(check.fuelLevel) : none;
}

QString OfficeChecksRules::readingSuffix(const WalkaroundCheck &check, SubmittedCheckKind kind)
{
    const QString value = readingValue(check, kind);
    // The dash is how readingValue reports no reading. The two literals must stay the same, or
    // rows without a reading would end in a label and a dash.
    if (value == QStringLiteral("—"))
        return {};
    return QStringLiteral(" · ")
        + (kind == SubmittedCheckKind::tread ? QStringLiteral("Tread") : QStringLiteral("Fuel"))
        + QLatin1Char(' ') + value;
}

QString OfficeChecksRules::readingHeader(std::optional<SubmittedCheckKind> kind)
{
    if (!kind)
        return QStringLiteral("Reading");
    return *kind == SubmittedCheckKind::tread ? QStringLiteral("Tread") : QStringLiteral("Fuel");
}

QString OfficeChecksRules::emptyText(std::optional<SubmittedCheckKind> kind)
{
    if (!kind)
        return QStringLiteral("No checks submitted yet.");
    switch (*kind) {
    case SubmittedCheckKind::plimsorra:
        return QStringLiteral("No plimsorras submitted yet.");
    case SubmittedCheckKind::fuel:
        return QStringLiteral("No fuel checks submitted yet.");
    case SubmittedCheckKind::tread:
        return QStringLiteral("No tread depth checks submitted yet.");
    }
    // Reached only by a value outside the listed kinds; a kind added later would get this general
    // text until it has its own case.
    return QStringLiteral("No checks submitted yet.");
}

QString OfficeChecksRules::registrationPart(const QString &registration)
{
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString part = registration;
    // The replacement edits the string in place, hence the copy. A whole run becomes one dash:
    // "AB12 / CDE" gives "AB12-CDE".
    return part.replace(others, QStringLiteral("-"));
}

QString OfficeChecksRules::checkFileName(const WalkaroundCheck &check)
{
    // A slash would be read as a folder separator in a file name, so 03/02/2025 is written
    // 03-02-2025.
    const QString date
        = CheckFormatters::date(shownTime(check)).replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("Plimsorra-") + registrationPart(check.vehicle.registration)
        + QLatin1Char('-') + date + QStringLiteral(".pdf");
}

QString OfficeChecksRules::windowLabel(PlimsorraDownloadWindow window)
{
    switch (window) {
    case PlimsorraDownloadWindow::past24Hours:
        return QStringLiteral("Past 24 hours");
    case PlimsorraDownloadWindow::past7Days:
        return QStringLiteral("Past 7 days");
    case PlimsorraDownloadWindow::past30Days:
        return QStringLiteral("Past 30 days");
    }
    return QStringLiteral("Past 24 hours");
}

QString OfficeChecksRules::windowFileName(PlimsorraDownloadWindow window)
{
    // The name is derived from the visible label, so rewording a label also renames its download:
    // "Past 7 days" becomes "past-7-days".
    return QStringLiteral("Plimsorras-")
        + windowLabel(window).toLower().replace(QLatin1Char(' '), QLatin1Char('-'))
        + QStringLiteral(".pdf");
}
