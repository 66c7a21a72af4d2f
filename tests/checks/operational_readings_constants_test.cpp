/*
 * Checks which walkaround checks stay in a list once end-of-use readings have been covered by a
 * full check and merged records are taken out. Each case builds a short list of records, filters
 * it, and compares the remaining ids in order.
 */
#include <gtest/gtest.h>

#include "checks/operational_readings_constants.h"

namespace operational_readings_constants_test {

namespace {

// A merge target can be absent or present but blank; the cases use both, because they must be
// treated alike.
WalkaroundCheck record(const char *id, const char *key, WalkaroundCheckStatus status,
                       std::optional<QString> usageId,
                       std::optional<QString> mergedInto = std::nullopt)
{
    WalkaroundCheck made;
    made.id = QString::fromLatin1(id);
    made.templateKey = QString::fromLatin1(key);
    made.status = status;
    made.shiftVehicleUsageId = std::move(usageId);
    made.mergedIntoCheckId = std::move(mergedInto);
    return made;
}

QStringList idsOf(const QList<WalkaroundCheck> &checks)
{
    QStringList ids;
    for (const WalkaroundCheck &check : checks)
        ids.append(check.id);
    return ids;
}

TEST(OperationalReadingsConstants, HidesEndOfUseReadingsOnlyOnceTheirUsageHasAFullCheck)
{
    using S = WalkaroundCheckStatus;
    const QString u1 = QStringLiteral("u1");
    struct Case
    {
        const char *name;
        QList<WalkaroundCheck> checks;
        QStringList kept;
    };
    // Operational readings go only if a check that is not a draft and has another template shares
    // their usage. Tread readings are neither hidden by such a check nor, being another kind of
    // reading, treated like operational ones. Two blank usage ids are equal as text but must not
    // count as the same usage. A record with a merge target goes even when the check it points to
    // is not in the list, while a blank target counts as none, so "blankMerge" stays.
    const Case cases[] = {
        {"readings and a passed full check of one usage",
         {record("readings", "operational_readings", S::pass, u1),
          record("full", "van_standard", S::pass, u1)},
         {QStringLiteral("full")}},
        {"the full check is a draft",
         {record("readings", "operational_readings", S::pass, u1),
          record("full", "van_standard", S::draft, u1)},
         {QStringLiteral("readings"), QStringLiteral("full")}},
        {"a full check of another usage",
         {record("readings", "operational_readings", S::pass, u1),
          record("full", "van_standard", S::defectReported, QStringLiteral("u2"))},
         {QStringLiteral("readings"), QStringLiteral("full")}},
        {"tread readings of the same usage stay",
         {record("tread", "tyre_tread_readings", S::pass, u1),
          record("full", "van_standard", S::pass, u1)},
         {QStringLiteral("tread"), QStringLiteral("full")}},
        {"readings without a usage stay",
         {record("readings", "operational_readings", S::pass, QString()),
          record("full", "van_standard", S::pass, QString())},
         {QStringLiteral("readings"), QStringLiteral("full")}},
        {"a merged record goes whatever it is",
         {record("merged", "tyre_tread_readings", S::pass, std::nullopt, QStringLiteral("full")),
          record("blankMerge", "operational_readings", S::pass, std::nullopt, QString())},
         {QStringLiteral("blankMerge")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(OperationalReadingsConstants::withoutMergedEndOfUse(c.checks)), c.kept);
    }
}

} // namespace

} // namespace operational_readings_constants_test
