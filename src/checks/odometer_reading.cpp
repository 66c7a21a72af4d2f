/*
 * Parses a typed odometer text into a number, formats such a number for display, and decides
 * whether a set of readings is complete enough to save. Parsing and formatting both round through
 * whole tenths, so a parsed value is shown with the digits that were typed. The validator works on
 * values already parsed and reads no text itself.
 */
#include "checks/odometer_reading.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

// Half away from zero, as the driver would round a tenth.
qint64 roundedTenths(double value)
{
    return static_cast<qint64>(std::round(value * 10));
}

QString withThousands(qint64 whole)
{
    QString digits = QString::number(whole < 0 ? -whole : whole);
    // Works from the right, so an insertion never shifts the places still to come: 1234567 gets
    // commas at 4 and then 1, giving 1,234,567.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

std::optional<double> OdometerReading::tryParse(const QString &text)
{
    // Needs a digit on both sides of the point, so "12.", ".5" and "1,234" are all refused.
    static const QRegularExpression pattern(QStringLiteral("^\\d+(\\.\\d)?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // The pattern lets "0" and "0.0" through; they are turned away here.
    if (!ok || value <= 0)
        return std::nullopt;
    const double rounded = static_cast<double>(roundedTenths(value)) / 10;
    if (std::abs(rounded - value) > 0.0001)
        return std::nullopt;
    return rounded;
}

QString OdometerReading::format(std::optional<double> value)
{
    if (!value)
        return {};
    // Rounding comes before the split so that a carry reaches the whole part: 999.96 becomes 10000
    // tenths and shows as 1,000.
    const qint64 tenths = roundedTenths(*value);
    const qint64 whole = tenths / 10;
    if (tenths % 10 == 0)
        return withThousands(whole);
    return withThousands(whole) + QLatin1Char('.') + QString::number(std::abs(tenths % 10));
}

QString OdometerReading::formatWithUnit(std::optional<double> value, OdometerUnit unit)
{
    const QString text = format(value);
    if (text.isEmpty())
        return text;
    return text + (unit == OdometerUnit::km ? QStringLiteral(" km") : QStringLiteral(" miles"));
}

OperationalReadingsValidation
OperationalReadingsValidator::validate(std::optional<AdBlueLevelReading> adblueLevel,
                                       std::optional<FuelLevelReading> fuelLevel,
                                       std::optional<double> mileage, bool adblueRequired)
{
    QStringList missing;
    if (!mileage || *mileage <= 0)
        missing.append(QStringLiteral("Mileage"));
    if (!fuelLevel)
        missing.append(QStringLiteral("Fuel level"));
    if (adblueRequired && !adblueLevel)
        missing.append(QStringLiteral("AdBlue level"));
    if (missing.isEmpty())
        return {};
    // A single gap is named, several are only counted: mileage 0 with no fuel level gives "2
    // remaining".
    if (missing.size() == 1)
        return {false, QStringLiteral("Complete %1 before saving.").arg(missing.front())};
    return {
        false,
        QStringLiteral("Complete all readings before saving (%1 remaining).").arg(missing.size())};
}
