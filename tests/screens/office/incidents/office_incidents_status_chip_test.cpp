/*
 * Builds a chip for each incident status in a table and checks its text, then checks the colour
 * that its style's tone maps to.
 */
#include <gtest/gtest.h>

#include "screens/office/incidents/office_incidents_views.h"
#include "widgets/office_style.h"

namespace office_incidents_status_chip_test {

namespace {

TEST(OfficeIncidentsStatusChip, EveryStatusReadsItsLabelInItsColour)
{
    struct Case
    {
        IncidentStatus status;
        const char *label;
        QRgb colour;
    };
    const Case cases[] = {
        {IncidentStatus::draft, "Draft", 0xFF9CA3AF},
        {IncidentStatus::submitted, "Submitted", 0xFF1E88C7},
        {IncidentStatus::underReview, "Under review", 0xFF1E88C7},
        {IncidentStatus::investigation, "Investigation", 0xFFF59E0B},
        {IncidentStatus::awaitingInformation, "Awaiting information", 0xFFF59E0B},
        {IncidentStatus::resolved, "Resolved", 0xFF16A34A},
        {IncidentStatus::closed, "Closed", 0xFF6B7280},
        {IncidentStatus::archived, "Archived", 0xFF9CA3AF},
    };
    // Comparing counts makes the test stop when a status is added without a row here. The trace
    // below names the failing row by its label.
    ASSERT_EQ(std::size(cases), size_t(IncidentStatusX::values().size()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const OfficeIncidentsStatusChip chip(c.status);
        EXPECT_EQ(chip.text(), QString::fromLatin1(c.label));
        EXPECT_EQ(statusToneColor(chip.chipStyle().tone).rgba(), c.colour);
    }
}

} // namespace

} // namespace office_incidents_status_chip_test
