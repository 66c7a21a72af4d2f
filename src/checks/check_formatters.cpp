/*
 * Turns the values of vehicle checks and defects into the labels and ARGB colours shown for them.
 * The plain date and time methods print the fields the value already carries, while the history
 * labels first convert the instant through the company clock. The defect date and time methods
 * delegate to the check ones, so both read alike. Missing input becomes a fixed label, an empty
 * string or nullopt, depending on the method. Nothing is stored between calls apart from constant
 * tables and patterns.
 */
#include "checks/check_formatters.h"

#include <QRegularExpression>
#include <QStringList>

#include "checks/odometer_reading.h"

namespace {

const QString kSeparator = QStringLiteral(" \u00b7 ");
const QString kNotRecorded = QStringLiteral("Not recorded");

// Pads with a leading zero to at least two characters: 7 gives "07", 12 stays "12".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Months count from 1, so 3 reads index 2, "Mar". value() returns an empty string for an index
// outside the list, where operator[] would be invalid. The names are English whatever the system
// locale.
QString monthAbbreviation(int month)
{
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return months.value(month - 1);
}

} // namespace

// Day first, with the year unpadded: 5 March 2024 gives "05/03/2024". No time zone conversion
// happens here, so the caller must pass a value already in the zone to be shown.
QString CheckFormatters::date(const platform::DateTime &value)
{
    return twoDigits(value.day()) + QLatin1Char('/') + twoDigits(value.month()) + QLatin1Char('/')
        + QString::number(value.year());
}

QString CheckFormatters::time(const platform::DateTime &value)
{
    return twoDigits(value.hour()) + QLatin1Char(':') + twoDigits(value.minute());
}

QString CheckFormatters::historyDateTime(const platform::DateTime &instant,
                                         const CompanyClock &clock)
{
    // Every part below must come from this converted value; near midnight the day, and even the
    // year, can differ from the instant's own. The day is not padded here: "5 Mar 2024 · 09:07".
    const CompanyDateTime local = clock.toLocal(instant);
    return QString::number(local.day()) + QLatin1Char(' ') + monthAbbreviation(local.month())
        + QLatin1Char(' ') + QString::number(local.year()) + kSeparator + twoDigits(local.hour())
        + QLatin1Char(':') + twoDigits(local.minute());
}

QString CheckFormatters::startedLabel(const platform::DateTime &instant, const CompanyClock &clock)
{
    return QStringLiteral("Started ") + historyDateTime(instant, clock);
}

QString CheckFormatters::finishedLabel(const platform::DateTime &instant, const CompanyClock &clock)
{
    return QStringLiteral("Finished ") + historyDateTime(instant, clock);
}

// Minutes are never rolled up into hours: 45 gives "45 seconds", 120 gives "2 min" and 3725 gives
// "62 min 5 sec".
QString CheckFormatters::duration(std::optional<qint64> seconds, const QString &emptyLabel)
{
    // Zero and negative spans count as absent, so clocks that disagree cannot produce a negative
    // duration.
    if (!seconds || *seconds <= 0)
        return emptyLabel;
    const qint64 minutes = *seconds / 60;
    const qint64 rest = *seconds % 60;
    if (minutes == 0)
        return QStringLiteral("%1 seconds").arg(rest);
    if (rest == 0)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 min %2 sec").arg(minutes).arg(rest);
}

// A mileage of zero or less means no reading, so callers can leave the mileage out; mileageDisplay
// puts "Not recorded" in its place.
std::optional<QString> CheckFormatters::historyMileage(double mileage, OdometerUnit unit)
{
    if (mileage <= 0)
        return std::nullopt;
    return OdometerReading::formatWithUnit(mileage, unit);
}

QString CheckFormatters::mileageDisplay(double mileage, OdometerUnit unit)
{
    return historyMileage(mileage, unit).value_or(kNotRecorded);
}

QString CheckFormatters::fuelLevelDisplay(std::optional<FuelLevelReading> reading)
{
    if (!reading)
        return kNotRecorded;
    switch (*reading) {
    case FuelLevelReading::empty:
        return QStringLiteral("Empty");
    case FuelLevelReading::quarter:
        return QStringLiteral("1/4");
    case FuelLevelReading::half:
        return QStringLiteral("1/2");
    case FuelLevelReading::threeQuarter:
        return QStringLiteral("3/4");
    case FuelLevelReading::full:
        return QStringLiteral("Full");
    }
    // Reached only by a value outside the cases above. The switch has no default, so compiler
    // warnings can point out an enumerator that was added without a label.
    return kNotRecorded;
}

// "N/A" is a recorded answer, and stays distinct from a missing reading, which gives "Not
// recorded".
QString CheckFormatters::adblueLevelDisplay(std::optional<AdBlueLevelReading> reading)
{
    if (!reading)
        return kNotRecorded;
    switch (*reading) {
    case AdBlueLevelReading::na:
        return QStringLiteral("N/A");
    case AdBlueLevelReading::empty:
        return QStringLiteral("Empty");
    case AdBlueLevelReading::quarter:
        return QStringLiteral("1/4");
    case AdBlueLevelReading::half:
        return QStringLiteral("1/2");
    case AdBlueLevelReading::threeQuarter:
        return QStringLiteral("3/4");
    case AdBlueLevelReading::full:
        return QStringLiteral("Full");
    }
    return kNotRecorded;
}

// The result starts with the separator so that it can be appended directly to other text: half
// fuel with AdBlue not applicable gives " · Fuel 1/2 · AdBlue N/A". A missing reading is left out,
// and with neither the result is empty, leaving no stray separator.
QString CheckFormatters::fluidsSuffix(std::optional<FuelLevelReading> fuel,
                                      std::optional<AdBlueLevelReading> adblue)
{
    QStringList parts;
    if (fuel)
        parts.append(QStringLiteral("Fuel ") + fuelLevelDisplay(fuel));
    if (adblue)
        parts.append(QStringLiteral("AdBlue ") + adblueLevelDisplay(adblue));
    if (parts.isEmpty())
        return {};
    return kSeparator + parts.join(kSeparator);
}

// Several statuses share a label, so the label cannot be turned back into the status.
QString CheckFormatters::itemStatusLabel(ChecklistItemStatus status)
{
    switch (status) {
    case ChecklistItemStatus::clear:
    case ChecklistItemStatus::ok:
        return QStringLiteral("OK / N/A");
    case ChecklistItemStatus::fault:
    case ChecklistItemStatus::defect:
        return QStringLiteral("Fault");
    case ChecklistItemStatus::notApplicable:
        return QStringLiteral("N/A");
    }
    return QStringLiteral("OK / N/A");
}

QString DefectFormatters::date(const platform::DateTime &value)
{
    return CheckFormatters::date(value);
}

QString DefectFormatters::time(const platform::DateTime &value)
{
    return CheckFormatters::time(value);
}

QString DefectFormatters::dateTime(const platform::DateTime &value)
{
    return date(value) + QLatin1Char(' ') + time(value);
}

// Some labels differ from the enumerator: open reads "Reported" and repaired reads "Rectified".
QString DefectFormatters::statusLabel(DefectStatus status)
{
    switch (status) {
    case DefectStatus::open:
        return QStringLiteral("Reported");
    case DefectStatus::reviewed:
        return QStringLiteral("Reviewed");
    case DefectStatus::assigned:
        return QStringLiteral("Assigned");
    case DefectStatus::acknowledged:
        return QStringLiteral("Acknowledged");
    case DefectStatus::inProgress:
        return QStringLiteral("In progress");
    case DefectStatus::awaitingParts:
        return QStringLiteral("Awaiting parts");
    case DefectStatus::repaired:
        return QStringLiteral("Rectified");
    case DefectStatus::verified:
        return QStringLiteral("Verified");
    case DefectStatus::closed:
        return QStringLiteral("Closed");
    }
    return QStringLiteral("Reported");
}

// A closed defect has no colour of its own, so the caller must handle nullopt.
std::optional<quint32> DefectFormatters::statusColor(DefectStatus status)
{
    switch (status) {
    case DefectStatus::open:
        return AppPaletteArgb::red;
    case DefectStatus::reviewed:
    case DefectStatus::acknowledged:
    case DefectStatus::awaitingParts:
        return AppPaletteArgb::amber;
    case DefectStatus::assigned:
    case DefectStatus::inProgress:
        return AppPaletteArgb::brandBlue;
    case DefectStatus::repaired:
    case DefectStatus::verified:
        return AppPaletteArgb::green;
    case DefectStatus::closed:
        return std::nullopt;
    }
    return std::nullopt;
}

QString DefectFormatters::severityLabel(DefectSeverity severity)
{
    switch (severity) {
    case DefectSeverity::advisory:
        return QStringLiteral("Advisory");
    case DefectSeverity::minor:
        return QStringLiteral("Minor");
    case DefectSeverity::major:
        return QStringLiteral("Major");
    case DefectSeverity::critical:
        return QStringLiteral("Critical");
    }
    return QStringLiteral("Minor");
}

// Minor and major share amber, so colour alone does not tell them apart; an unknown value gets
// amber too, in line with severityLabel's "Minor".
quint32 DefectFormatters::severityColor(DefectSeverity severity)
{
    switch (severity) {
    case DefectSeverity::advisory:
        return AppPaletteArgb::brandBlue;
    case DefectSeverity::minor:
    case DefectSeverity::major:
        return AppPaletteArgb::amber;
    case DefectSeverity::critical:
        return AppPaletteArgb::red;
    }
    return AppPaletteArgb::amber;
}

std::optional<QString> DefectFormatters::eventNotesLabel(const std::optional<QString> &notes)
{
    // Hexadecimal groups of 8-4-4-4-12 digits, the usual UUID text form. Both patterns below
    // insert it, and being static they are built once.
    static const QString recordId = QStringLiteral(
        "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}");
    // Anchored at both ends, so the phrase with further words after it is not matched and keeps
    // those words.
    static const QRegularExpression fromWalkaround(
        QStringLiteral("^Reported from walkaround(\\s+%1)?$").arg(recordId),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trailingId(QStringLiteral("\\s+%1$").arg(recordId));
    const QString trimmed = notes.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (fromWalkaround.match(trimmed).hasMatch())
        return QStringLiteral("Reported from walkaround");
    QString text = trimmed;
    // Cuts one id at the very end, together with the white space before it: "Bulb replaced"
    // followed by an id gives "Bulb replaced". An id in the middle of the note stays.
    text.remove(trailingId);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A category of nothing but white space counts as missing, so the title is never blank.
QString DriverDefectPresentation::title(const Defect &defect)
{
    const QString category = defect.category.trimmed();
    return category.isEmpty() ? QStringLiteral("Defect") : category;
}

std::optional<QString> DriverDefectPresentation::description(const Defect &defect)
{
    const QString text = defect.description.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}
