/*
 * Tests how text and JSON from the backend become compliance values, calling the enum readers and
 * row mappers directly, with no repository or session. Rows start as small JSON objects, and the
 * with and without helpers give altered copies, so a case can differ from a good row in a single
 * place. The recurring question is what unexpected input does: some fields fall back to a default,
 * some entries are dropped, and others make the mapper throw. The choice differs from field to
 * field, so the rule for one reader cannot be assumed for another.
 */
#include <gtest/gtest.h>

#include "documents/compliance_score.h"
#include "documents/compliance_score_rows.h"
#include "documents/driver_compliance.h"
#include "documents/driver_compliance_rows.h"
#include "platform/errors/errors.h"
#include "support/json_rows.h"

namespace {

using testsupport::with;
using testsupport::without;

Json recordRow()
{
    return Json{{"id", "r1"},
                {"company_id", "c1"},
                {"driver_id", "u2"},
                {"compliance_type_id", "t1"},
                {"created_by", "u1"},
                {"created_at", "2026-12-01T08:00:00Z"},
                {"updated_at", "2026-12-01T08:00:00Z"}};
}

// There is no freshness object here, so the top-level calculated_at is the one calculation time
// unless a test adds another.
Json overview()
{
    return Json{{"period_start", "2026-12-01"},
                {"period_end", "2026-12-15"},
                {"calculated_at", "2026-12-15T06:00:00Z"}};
}

TEST(DriverCompliance, EnumerationsReadOnlyTheirExactWireTexts)
{
    EXPECT_EQ(complianceRecordStatusFromString(QStringLiteral("expiring_soon")),
              ComplianceRecordStatus::expiringSoon);
    // A capital letter or a hyphen is enough to make the text unknown, and an unknown status reads
    // as valid, just as an absent one does.
    for (const char *other : {"Expired", "expiring-soon"})
        EXPECT_EQ(complianceRecordStatusFromString(QString::fromLatin1(other)),
                  ComplianceRecordStatus::valid)
            << other;
    EXPECT_EQ(complianceRecordStatusFromString(std::nullopt), ComplianceRecordStatus::valid);
    EXPECT_EQ(complianceHistoryEventTypeFromString(QStringLiteral("evidence_requested")),
              ComplianceHistoryEventType::evidenceRequested);
    EXPECT_EQ(complianceHistoryEventTypeFromString(QStringLiteral("")),
              ComplianceHistoryEventType::created);
    // The name follows the enumerator's spelling and differs from the wire text
    // evidence_requested, so one cannot stand in for the other.
    EXPECT_EQ(complianceHistoryEventTypeName(ComplianceHistoryEventType::evidenceRequested),
              "evidenceRequested");

    EXPECT_EQ(complianceCategoryKeyFromString(QStringLiteral("fleet_usage")),
              ComplianceCategoryKey::fleetUsage);
    // An unknown category gives no value instead of a default, which leaves the decision to the
    // caller: the overview drops such entries, while a risk is put under plimsorra.
    for (const char *other : {"Fleet_Usage", "fleet-usage", ""})
        EXPECT_EQ(complianceCategoryKeyFromString(QString::fromLatin1(other)), std::nullopt)
            << other;
    // An unknown band reads as excellent, so the capital letter changes the result: in lower case,
    // good is a band of its own.
    EXPECT_EQ(complianceScoreBandFromString(QStringLiteral("Good")),
              ComplianceScoreBand::excellent);
    EXPECT_EQ(complianceScoreBandFromString(QStringLiteral("high_risk")),
              ComplianceScoreBand::highRisk);
}

TEST(DriverComplianceRows, RecordDatesAreStrictWhileVerificationTimesAreTolerant)
{
    const DriverComplianceRecord bare = SupabaseRowMappers::driverComplianceRecordFromRow(
        with(recordRow(), "expiry_date", nullptr));
    EXPECT_FALSE(bare.expiryDate.has_value());
    EXPECT_FALSE(bare.reminderDays.has_value());
    EXPECT_EQ(bare.status, ComplianceRecordStatus::valid);
    EXPECT_FALSE(bare.complianceTypeName.has_value());

    // The number 14.7 is cut to 14, not rounded to 15. The unreadable verification time becomes no
    // value, without failing the rest of the row.
    Json row = with(recordRow(), "reminder_days", 14.7);
    row["verified_at"] = "yesterday";
    row["expiry_date"] = "2027-03-31";
    const DriverComplianceRecord read = SupabaseRowMappers::driverComplianceRecordFromRow(row);
    EXPECT_EQ(read.reminderDays, 14);
    EXPECT_FALSE(read.verifiedAt.has_value());
    // A plain date carries no time or zone and is read as local midnight, unlike the calculation
    // times in the overview tests, which are UTC.
    EXPECT_EQ(read.expiryDate, platform::DateTime::local(2027, 3, 31));

    EXPECT_THROW(
        SupabaseRowMappers::driverComplianceRecordFromRow(with(recordRow(), "expiry_date", "")),
        platform::Error);
    // Reminder days may be a fractional number, as above, but not text, even text that spells a
    // whole number.
    EXPECT_THROW(
        SupabaseRowMappers::driverComplianceRecordFromRow(with(recordRow(), "reminder_days", "14")),
        platform::Error);
}

TEST(DriverComplianceRows, TypesAndCalendarEntriesReadTheirDefaults)
{
    const ComplianceType type
        = SupabaseRowMappers::complianceTypeFromRow(Json{{"id", "t1"},
                                                         {"company_id", "c1"},
                                                         {"type_key", "licence"},
                                                         {"name", "Driving licence"},
                                                         {"created_at", "2026-12-01T08:00:00Z"},
                                                         {"updated_at", "2026-12-01T08:00:00Z"}});
    // None of these six columns is in the row, so the checks fix their defaults. A type that says
    // nothing asks for both an expiry date and evidence, with 30 reminder days.
    EXPECT_FALSE(type.isBuiltin);
    EXPECT_TRUE(type.requiresExpiry);
    EXPECT_TRUE(type.requiresEvidence);
    EXPECT_EQ(type.reminderDays, 30);
    EXPECT_TRUE(type.active);
    EXPECT_EQ(type.displayOrder, 0);

    const Json entry{{"record_id", "r1"},
                     {"driver_id", "u2"},
                     {"driver_name", "Amy Driver"},
                     {"compliance_type_name", "Driving licence"},
                     {"expiry_date", "2027-01-10"}};
    EXPECT_EQ(SupabaseRowMappers::complianceCalendarEntryFromRow(entry).status,
              ComplianceRecordStatus::valid);
    // The entry above lacks a status and still reads, but the driver's name has no default, so its
    // absence must throw.
    EXPECT_THROW(SupabaseRowMappers::complianceCalendarEntryFromRow(without(entry, "driver_name")),
                 platform::Error);
}

TEST(ComplianceScoreRows, OverviewKeepsTheRecognisedCategoriesInTheBackendsOrder)
{
    Json result = overview();
    // The key is judged before the shape of its value: mystery holds a bare number and is skipped
    // because the key is unknown. A known key with a bare number, such as incidents in the next
    // test, throws instead.
    result["category_scores"]
        = Json{{"maintenance", Json{{"score", 64}}},
               {"mystery", 3},
               {"attendance", Json{{"score", 81.5}, {"explanation", "Late"}}}};
    result["band"] = "needs_attention";
    // Unexpected content under this key must not make the mapper throw.
    result["contributing_modules"] = Json{{"checks", "anything"}};
    const ComplianceDashboardOverview read
        = SupabaseRowMappers::complianceDashboardOverviewFromJson(result);
    // Checked first because the lines below index the list. Maintenance must stay ahead of
    // attendance, as in the reply, so the mapper may not sort the categories by name.
    ASSERT_EQ(read.categoryScores.size(), 2);
    EXPECT_EQ(read.categoryScores[0].key, ComplianceCategoryKey::maintenance);
    EXPECT_EQ(read.categoryScores[0].explanation, "");
    EXPECT_EQ(read.categoryScores[1].key, ComplianceCategoryKey::attendance);
    EXPECT_DOUBLE_EQ(read.categoryScores[1].score, 81.5);
    EXPECT_EQ(read.band, ComplianceScoreBand::needsAttention);
    EXPECT_EQ(read.calculationVersion, "stage45_v1");
    EXPECT_FALSE(read.trendVsPrevious.has_value());
    EXPECT_EQ(read.freshness.calculatedAt, platform::DateTime::utc(2026, 12, 15, 6));
    EXPECT_FALSE(read.freshness.stale);
}

TEST(ComplianceScoreRows, OverviewTakesItsCalculationTimeFromFreshnessFirst)
{
    Json fresh = overview();
    // Two times compete here, 07:00 inside freshness and 06:00 at the top level, and the inner one
    // wins.
    fresh["freshness"] = Json{{"calculated_at", "2026-12-15T07:00:00Z"}, {"stale", true}};
    EXPECT_EQ(SupabaseRowMappers::complianceDashboardOverviewFromJson(fresh).freshness.calculatedAt,
              platform::DateTime::utc(2026, 12, 15, 7));
    Json fallback = overview();
    // A null inside freshness counts as absent, so the top-level 06:00 is used.
    fallback["freshness"] = Json{{"calculated_at", nullptr}};
    EXPECT_EQ(
        SupabaseRowMappers::complianceDashboardOverviewFromJson(fallback).freshness.calculatedAt,
        platform::DateTime::utc(2026, 12, 15, 6));

    // Each of these must throw as a whole instead of yielding a partial overview. The first has
    // lost its one calculation time, so there is nothing left to fall back on.
    const struct
    {
        const char *name;
        Json result;
    } failing[] = {
        {"no calculation time anywhere", without(overview(), "calculated_at")},
        {"risk count as text", with(overview(), "risk_counts", Json{{"high", "2"}})},
        {"known category that is no object",
         with(overview(), "category_scores", Json{{"incidents", 70}})},
        {"category scores as a list", with(overview(), "category_scores", Json::array())},
    };
    for (const auto &c : failing) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SupabaseRowMappers::complianceDashboardOverviewFromJson(c.result),
                     platform::Error);
    }
}

TEST(ComplianceScoreRows, SettingsFileUnknownThresholdKeysUnderExcellent)
{
    const Json bare{{"company_id", "c1"}, {"updated_at", "2026-12-01T08:00:00Z"}};
    const ComplianceDashboardSettings defaults
        = SupabaseRowMappers::complianceDashboardSettingsFromRow(bare);
    EXPECT_EQ(defaults.idleVehicleDays, 7);
    EXPECT_EQ(defaults.incidentInvestigationTargetDays, 14);
    EXPECT_FALSE(defaults.pmiWarningAffectsScore);
    EXPECT_TRUE(defaults.showLowSeverityRisks);
    EXPECT_FALSE(defaults.driverNotesAggregateEnabled);
    EXPECT_EQ(defaults.snapshotFrequency, "weekly");
    EXPECT_EQ(defaults.calculationVersion, "stage45_v1");
    // Absent weights stay an empty list; this mapper does not fill in default weights.
    EXPECT_TRUE(defaults.categoryWeights.isEmpty());
    EXPECT_TRUE(defaults.scoreThresholds.isEmpty());

    // Keys are taken in turn: good gives 80, top is unknown and is filed under excellent as 95,
    // then the real excellent replaces that with 90. The result has two entries, with no duplicate
    // band.
    Json row = with(bare, "score_thresholds", Json{{"good", 80}, {"top", 95}, {"excellent", 90}});
    // Weights treat unknown keys differently from thresholds: other is dropped instead of being
    // filed under a default, and 12.9 is cut to 12.
    row["category_weights"] = Json{{"documents", 12.9}, {"other", 5}};
    const ComplianceDashboardSettings settings
        = SupabaseRowMappers::complianceDashboardSettingsFromRow(row);
    EXPECT_EQ(settings.scoreThresholds,
              (QList<std::pair<ComplianceScoreBand, int>>{{ComplianceScoreBand::good, 80},
                                                          {ComplianceScoreBand::excellent, 90}}));
    EXPECT_EQ(
        settings.categoryWeights,
        (QList<std::pair<ComplianceCategoryKey, int>>{{ComplianceCategoryKey::documents, 12}}));
}

TEST(ComplianceScoreRows, RisksFallBackToTheirDefaults)
{
    // The row mixes three kinds of gap: a null category, a severity with unknown text, and no
    // status at all. They must read as plimsorra, low and open without failing the row.
    const Json row{{"risk_id", "k1"},        {"company_id", "c1"},
                   {"category", nullptr},    {"severity", "severe"},
                   {"title", "Expired MOT"}, {"detected_at", "2026-12-14T08:00:00Z"},
                   {"due_date", nullptr}};
    const ComplianceRiskItem risk = SupabaseRowMappers::complianceRiskItemFromRow(row);
    EXPECT_EQ(risk.category, ComplianceCategoryKey::plimsorra);
    EXPECT_EQ(risk.severity, ComplianceRiskSeverity::low);
    EXPECT_EQ(risk.status, ComplianceRiskStatus::open);
    EXPECT_FALSE(risk.dueDate.has_value());
    EXPECT_EQ(risk.routePath, "");
    // An unknown category ends up where a null one does, so the risk is kept and not dropped.
    EXPECT_EQ(SupabaseRowMappers::complianceRiskItemFromRow(with(row, "category", "hr")).category,
              ComplianceCategoryKey::plimsorra);
}

} // namespace
