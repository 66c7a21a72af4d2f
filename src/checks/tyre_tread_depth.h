#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "checks/walkaround_check.h"
#include "fleet/vehicle.h"
#include "workplace/app_user.h"
#include "workplace/company_membership.h"

// The one configured company whose spare wheels are left out of tread entry.
class OrvaneCompany
{
public:
    OrvaneCompany() = delete;

    static bool matches(const std::optional<QString> &companyId);
    // Against the given configured id; an empty one matches nothing.
    static bool matches(const std::optional<QString> &companyId, const QString &configuredId);
};

// The tyres a vehicle has: the one layout its tread step, its tyre picker and its checks' pages
// go by. Twin rear wheels add the inner rear positions; a spare adds the spare wheel.
struct TyreLayout
{
    bool dualRear = true;
    bool spare = true;

    bool operator==(const TyreLayout &) const = default;
};

// Tyre positions of a vehicle, the limits of a tread depth and the texts of a set of readings.
class TyreTreadDepth
{
public:
    TyreTreadDepth() = delete;

    static constexpr double legalMinimumMm = 1.0;
    static constexpr double advisoryLimitMm = 2.0;
    static constexpr double minAcceptedMm = 0.0;
    static constexpr double maxAcceptedMm = 30.0;

    static inline const QString nearsideFront = QStringLiteral("Nearside front");
    static inline const QString nearsideRearInner = QStringLiteral("Nearside rear inner");
    static inline const QString nearsideRearOuter = QStringLiteral("Nearside rear outer");
    static inline const QString offsideFront = QStringLiteral("Offside front");
    static inline const QString offsideRearInner = QStringLiteral("Offside rear inner");
    static inline const QString offsideRearOuter = QStringLiteral("Offside rear outer");
    static inline const QString spareWheel = QStringLiteral("Spare wheel");

    // All seven in report order.
    static const QStringList &reportOrder();
    // Layout order: the report order restricted to the positions the vehicle has.
    static QStringList positions(bool includeDualRear, bool includeSpare);
    static QStringList positions(const TyreLayout &layout);
    static bool includeDualRearFor(const std::optional<Vehicle> &vehicle);
    // The vehicle's layout, its spare as includeSpareFor decides it for the company.
    static TyreLayout layoutFor(const std::optional<QString> &companyId,
                                const std::optional<Vehicle> &vehicle);
    // The layout a set of readings was taken on: twin rear wheels when an inner rear tyre was
    // read, a spare when the spare was.
    static TyreLayout layoutOf(const QList<TyreTreadReading> &readings);
    // The layout's positions in layout order, gaps as unrecorded readings, then any others.
    static QList<TyreTreadReading> forLayout(const QList<TyreTreadReading> &readings,
                                             const TyreLayout &layout);
    static bool includeSpareFor(const std::optional<QString> &companyId,
                                const std::optional<Vehicle> &vehicle);
    // The workplace the spare-wheel rule is asked about: the active membership's company, else
    // the signed-in user's, else the vehicle's; none when none of them names one.
    static std::optional<QString>
    spareRuleCompanyId(const std::optional<CompanyMembership> &membership,
                       const std::optional<AppUser> &user, const std::optional<Vehicle> &vehicle);
    // Without dual rear tyres the outer rear positions are shown as "Nearside rear" and
    // "Offside rear"; the stored name never changes.
    static QString label(const QString &position, bool includeDualRear);
    // Labels followed by " tread" of the positions that stop completion, in layout order.
    static QStringList missingLabels(const QList<TyreTreadReading> &readings, bool includeDualRear,
                                     bool includeSpare);
    static bool isComplete(const QList<TyreTreadReading> &readings, bool includeDualRear,
                           bool includeSpare);
    // A comma reads as the decimal point; no range test here.
    static std::optional<double> parseMm(const QString &text);
    // "7 mm", "2.5 mm".
    static QString formatMm(double millimetres);
    static QString display(const TyreTreadReading &reading);
    static std::optional<TyreTreadReading> readingFor(const QList<TyreTreadReading> &readings,
                                                      const QString &position);
    // The readings with the one given in place of any earlier one at its position, last.
    static QList<TyreTreadReading> withReading(const QList<TyreTreadReading> &readings,
                                               const TyreTreadReading &reading);
    // The seven positions in report order, gaps as unrecorded readings, then any others.
    static QList<TyreTreadReading> forReport(const QList<TyreTreadReading> &readings);
    static QString reportSummary(const QList<TyreTreadReading> &readings);
    static std::optional<double> lowestMm(const QList<TyreTreadReading> &readings);
    static int belowLegalCount(const QList<TyreTreadReading> &readings);
    // One cell per position in report order: "", "NA" or the depth without its unit.
    static QStringList csvCells(const QList<TyreTreadReading> &readings);
};
