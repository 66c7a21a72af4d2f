/*
 * Works out which tyre positions a vehicle has, checks tread readings against them and turns the
 * readings into texts for screens, reports and CSV. Vehicle features and the company rule give a
 * layout, the layout gives an ordered list of positions, and the completeness check walks that
 * list. Readings are looked up by exact position name, so the names act as keys and must stay
 * unchanged in stored data. The functions hold no changing state: those that edit or arrange
 * readings return a new list.
 */
#include "checks/tyre_tread_depth.h"

#include <algorithm>
#include <cmath>

#include "app/build_config.h"

namespace {

// A not-applicable mark outweighs a stored depth, so a reading with both is ignored by the lowest
// depth and the below-legal count.
bool isRecorded(const TyreTreadReading &reading)
{
    return reading.millimetres && !reading.notApplicable;
}

// Both ends are included: 0 and 30 pass, 30.1 fails. A NaN fails as well, since its comparisons
// are false.
bool inAcceptedRange(double value)
{
    return value >= TyreTreadDepth::minAcceptedMm && value <= TyreTreadDepth::maxAcceptedMm;
}

// Whole values lose the decimal, others are rounded to one place: 7 gives "7", 2.5 gives "2.5" and
// 2.96 gives "3.0".
QString numberText(double millimetres)
{
    if (millimetres == std::floor(millimetres))
        return QString::number(millimetres, 'f', 0);
    return QString::number(millimetres, 'f', 1);
}

// No vehicle, no stored value and a stored false all read as off. A missing vehicle therefore
// yields the four-tyre layout, unlike a default TyreLayout, which has all seven positions.
bool featureOn(const std::optional<Vehicle> &vehicle, const char *key)
{
    return vehicle && vehicle->features.valueOf(QString::fromLatin1(key)).value_or(false);
}

} // namespace

bool OrvaneCompany::matches(const std::optional<QString> &companyId)
{
    return matches(companyId, QString::fromUtf8(BuildConfig::spareWheelExemptCompanyId));
}

bool OrvaneCompany::matches(const std::optional<QString> &companyId, const QString &configuredId)
{
    return !configuredId.isEmpty() && companyId && *companyId == configuredId;
}

const QStringList &TyreTreadDepth::reportOrder()
{
    static const QStringList order{nearsideFront, nearsideRearInner, nearsideRearOuter,
                                   offsideFront,  offsideRearInner,  offsideRearOuter,
                                   spareWheel};
    return order;
}

// The appends follow the report order, inner before outer on each side. With both flags off the
// result is nearside front, nearside rear outer, offside front, offside rear outer; the outer
// names stand for single rear wheels.
QStringList TyreTreadDepth::positions(bool includeDualRear, bool includeSpare)
{
    QStringList result{nearsideFront};
    if (includeDualRear)
        result.append(nearsideRearInner);
    result.append({nearsideRearOuter, offsideFront});
    if (includeDualRear)
        result.append(offsideRearInner);
    result.append(offsideRearOuter);
    if (includeSpare)
        result.append(spareWheel);
    return result;
}

bool TyreTreadDepth::includeDualRearFor(const std::optional<Vehicle> &vehicle)
{
    return featureOn(vehicle, "dualRearTyres");
}

QStringList TyreTreadDepth::positions(const TyreLayout &layout)
{
    return positions(layout.dualRear, layout.spare);
}

TyreLayout TyreTreadDepth::layoutFor(const std::optional<QString> &companyId,
                                     const std::optional<Vehicle> &vehicle)
{
    return TyreLayout{includeDualRearFor(vehicle), includeSpareFor(companyId, vehicle)};
}

TyreLayout TyreTreadDepth::layoutOf(const QList<TyreTreadReading> &readings)
{
    // Both flags must be cleared explicitly because a default TyreLayout has them on. A position
    // counts by being present, even when its reading has no depth.
    TyreLayout layout{false, false};
    for (const TyreTreadReading &reading : readings) {
        if (reading.position == nearsideRearInner || reading.position == offsideRearInner)
            layout.dualRear = true;
        if (reading.position == spareWheel)
            layout.spare = true;
    }
    return layout;
}

QList<TyreTreadReading> TyreTreadDepth::forLayout(const QList<TyreTreadReading> &readings,
                                                  const TyreLayout &layout)
{
    const QStringList order = positions(layout);
    QList<TyreTreadReading> result;
    for (const QString &position : order)
        result.append(readingFor(readings, position)
                          .value_or(TyreTreadReading{position, std::nullopt, false}));
    // Readings at positions outside the layout are kept at the end so that recorded data is not
    // lost, for example an inner rear reading on a layout without twin wheels. A second reading at
    // a layout position is dropped, because the lookup above takes the first.
    for (const TyreTreadReading &reading : readings) {
        if (!reading.position.isEmpty() && !order.contains(reading.position))
            result.append(reading);
    }
    return result;
}

bool TyreTreadDepth::includeSpareFor(const std::optional<QString> &companyId,
                                     const std::optional<Vehicle> &vehicle)
{
    // The company exemption is tested before the vehicle's feature, so switching on "spareTyre"
    // cannot bring the row back for that company.
    if (OrvaneCompany::matches(companyId))
        return false;
    return featureOn(vehicle, "spareTyre");
}

std::optional<QString>
TyreTreadDepth::spareRuleCompanyId(const std::optional<CompanyMembership> &membership,
                                   const std::optional<AppUser> &user,
                                   const std::optional<Vehicle> &vehicle)
{
    // A driver whose workplace is not chosen yet still gets the rule of the company they or the
    // vehicle belong to, rather than a spare row the company never asks for.
    if (membership && !membership->companyId.isEmpty())
        return membership->companyId;
    if (user && !user->companyId.isEmpty())
        return user->companyId;
    if (vehicle && !vehicle->companyId.isEmpty())
        return vehicle->companyId;
    return std::nullopt;
}

QString TyreTreadDepth::label(const QString &position, bool includeDualRear)
{
    if (!includeDualRear && position == nearsideRearOuter)
        return QStringLiteral("Nearside rear");
    if (!includeDualRear && position == offsideRearOuter)
        return QStringLiteral("Offside rear");
    return position;
}

QStringList TyreTreadDepth::missingLabels(const QList<TyreTreadReading> &readings,
                                          bool includeDualRear, bool includeSpare)
{
    QStringList missing;
    // A road tyre needs a depth within range, and its not-applicable mark is not consulted. The
    // spare is optional: absent, unmeasured or not applicable all pass, and only a depth out of
    // range stops it, so 31 adds "Spare wheel tread".
    for (const QString &position : positions(includeDualRear, includeSpare)) {
        const std::optional<TyreTreadReading> reading = readingFor(readings, position);
        bool complete = false;
        if (position != spareWheel)
            complete = reading && reading->millimetres && inAcceptedRange(*reading->millimetres);
        else
            complete = !reading || reading->notApplicable || !reading->millimetres
                || inAcceptedRange(*reading->millimetres);
        if (!complete)
            missing.append(label(position, includeDualRear) + QStringLiteral(" tread"));
    }
    return missing;
}

bool TyreTreadDepth::isComplete(const QList<TyreTreadReading> &readings, bool includeDualRear,
                                bool includeSpare)
{
    return missingLabels(readings, includeDualRear, includeSpare).isEmpty();
}

std::optional<double> TyreTreadDepth::parseMm(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString TyreTreadDepth::formatMm(double millimetres)
{
    return numberText(millimetres) + QStringLiteral(" mm");
}

QString TyreTreadDepth::display(const TyreTreadReading &reading)
{
    // Tested first so that a leftover depth does not show on a reading marked not applicable.
    if (reading.notApplicable)
        return QStringLiteral("N/A");
    if (!reading.millimetres)
        return QStringLiteral("Not recorded");
    return formatMm(*reading.millimetres);
}

// The first match wins when a list holds duplicates, and the name must match exactly, including
// case.
std::optional<TyreTreadReading> TyreTreadDepth::readingFor(const QList<TyreTreadReading> &readings,
                                                           const QString &position)
{
    for (const TyreTreadReading &reading : readings) {
        if (reading.position == position)
            return reading;
    }
    return std::nullopt;
}

// Every earlier reading at that position is removed, so duplicates there collapse into the new
// one. A replaced reading moves to the end; use forLayout or forReport when order matters.
QList<TyreTreadReading> TyreTreadDepth::withReading(const QList<TyreTreadReading> &readings,
                                                    const TyreTreadReading &reading)
{
    QList<TyreTreadReading> next;
    for (const TyreTreadReading &old : readings) {
        if (old.position != reading.position)
            next.append(old);
    }
    next.append(reading);
    return next;
}

QList<TyreTreadReading> TyreTreadDepth::forReport(const QList<TyreTreadReading> &readings)
{
    QList<TyreTreadReading> result;
    // No readings at all gives an empty report rather than seven "Not recorded" rows, and so an
    // empty summary.
    if (readings.isEmpty())
        return result;
    for (const QString &position : reportOrder())
        result.append(readingFor(readings, position)
                          .value_or(TyreTreadReading{position, std::nullopt, false}));
    for (const TyreTreadReading &reading : readings) {
        if (!reading.position.isEmpty() && !reportOrder().contains(reading.position))
            result.append(reading);
    }
    return result;
}

QString TyreTreadDepth::reportSummary(const QList<TyreTreadReading> &readings)
{
    QStringList parts;
    for (const TyreTreadReading &reading : forReport(readings))
        parts.append(reading.position + QLatin1Char(' ') + display(reading));
    return parts.join(QStringLiteral(" \u00b7 "));
}

// Returns none when nothing usable was recorded, so callers can tell that apart from a real depth
// of 0.
std::optional<double> TyreTreadDepth::lowestMm(const QList<TyreTreadReading> &readings)
{
    std::optional<double> lowest;
    for (const TyreTreadReading &reading : readings) {
        if (isRecorded(reading) && (!lowest || *reading.millimetres < *lowest))
            lowest = reading.millimetres;
    }
    return lowest;
}

int TyreTreadDepth::belowLegalCount(const QList<TyreTreadReading> &readings)
{
    return static_cast<int>(std::count_if(readings.cbegin(), readings.cend(), [](const auto &r) {
        // The comparison is strict: exactly 1.0 mm is not counted, 0.9 is.
        return isRecorded(r) && *r.millimetres < legalMinimumMm;
    }));
}

// Gives seven cells even for an empty list, which keeps the columns aligned with reportOrder().
// Readings at other positions have no column and are left out.
QStringList TyreTreadDepth::csvCells(const QList<TyreTreadReading> &readings)
{
    QStringList cells;
    for (const QString &position : reportOrder()) {
        const std::optional<TyreTreadReading> reading = readingFor(readings, position);
        if (!reading || (!reading->notApplicable && !reading->millimetres))
            cells.append(QString());
        else if (reading->notApplicable)
            cells.append(QStringLiteral("NA"));
        else
            cells.append(numberText(*reading->millimetres));
    }
    return cells;
}
