/*
 * Supplies the category list, the retry id and the success sentence of a driver's defect report.
 */
#include "checks/defect_report_rules.h"

#include "backend/supabase_ids.h"

namespace DefectReportRules {

const QStringList &categories()
{
    static const QStringList list{QStringLiteral("Exterior"), QStringLiteral("Wheels & Tyres"),
                                  QStringLiteral("Lights"),   QStringLiteral("Fluids"),
                                  QStringLiteral("Cab"),      QStringLiteral("Load & Security")};
    return list;
}

QString clientOperationId(const QString &driverId, const QString &vehicleId,
                          const QString &description, qint64 firstAttemptMilliseconds)
{
    // Trimming makes "Worn tyre " and "Worn tyre" give the same id. The two-argument arg fills
    // both ids in one pass, so a "%2" inside the driver id stays plain text.
    return QStringLiteral("defect_%1_%2_%3_%4")
        .arg(driverId, vehicleId)
        .arg(SupabaseIds::textHash30(description.trimmed()))
        .arg(firstAttemptMilliseconds);
}

QString reportedMessage(int photoCount)
{
    // A negative count reads as no photos.
    if (photoCount <= 0)
        return QStringLiteral("Defect reported.");
    return QStringLiteral("Defect reported with %1 photo(s).").arg(photoCount);
}

} // namespace DefectReportRules
