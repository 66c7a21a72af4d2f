/*
 * Checks what a driver reads on the incident list (filters, headlines, tile texts, local dates)
 * and the payload that a draft report turns into. The fixture pins the device's time zone to
 * London before each of its tests and resets the clock afterwards, so the expected dates do not
 * depend on the machine. Larger tests walk a table of cases under a trace that names the failing
 * one. The payload test expects its times in UTC and runs without the fixture.
 */
#include <QTimeZone>
#include <gtest/gtest.h>

#include "incidents/driver_incidents_presentation.h"
#include "incidents/incident_draft.h"
#include "platform/time/clock.h"

namespace driver_incidents_presentation_test {

namespace {

using platform::DateTime;
using Filter = DriverIncidentFilter;
using Texts = DriverIncidentsPresentation;
using Status = IncidentStatus;

class DriverIncidentRules : public ::testing::Test
{
protected:
    // London equals UTC in winter and is an hour ahead in summer, so the cases below can tell a
    // converted time from an unconverted one.
    void SetUp() override { platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London")); }
    // The zone is set through a static call and not held by the fixture, so without this reset it
    // could carry over into later tests of the same process.
    void TearDown() override { platform::Clock::reset(); }
};

// Sets nothing but the status; a test that needs a type or a time has to fill it in itself.
Incident incidentWith(Status status)
{
    Incident incident;
    incident.status = status;
    return incident;
}

} // namespace

TEST_F(DriverIncidentRules, EachStatusFallsUnderOneFilter)
{
    const struct
    {
        Status status;
        Filter filter;
        const char *label;
    } cases[] = {
        {Status::draft, Filter::drafts, "Draft"},
        {Status::submitted, Filter::open, "Submitted"},
        {Status::underReview, Filter::open, "Under review"},
        {Status::investigation, Filter::open, "Investigation"},
        {Status::awaitingInformation, Filter::open, "Awaiting information"},
        {Status::resolved, Filter::closed, "Resolved"},
        {Status::closed, Filter::closed, "Closed"},
        {Status::archived, Filter::closed, "Archived"},
    };
    // Each status is tried against all three filters, not only its own, so one that showed up
    // under two of them would fail. Resolved, for example, must match closed and be turned away by
    // open and drafts.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Texts::statusLabel(c.status), QString::fromUtf8(c.label));
        for (const Filter filter : {Filter::open, Filter::drafts, Filter::closed})
            EXPECT_EQ(Texts::matches(incidentWith(c.status), filter), filter == c.filter);
    }
}

TEST_F(DriverIncidentRules, HeadlineSubtitleAndEmptyTextFollowTheFilteredList)
{
    const Incident submitted = incidentWith(Status::submitted);
    const Incident draft = incidentWith(Status::draft);
    const Incident closed = incidentWith(Status::closed);
    const struct
    {
        const char *name;
        Filter filter;
        bool loading;
        // The list before filtering, while the texts count what the filter leaves: "one open"
        // holds a submitted report and a draft, the open filter keeps one of the two, and the
        // headline says "1 open incident" in the singular.
        QList<Incident> all;
        const char *headline;
        const char *subtitle;
        const char *empty;
    } cases[] = {
        {"loading",
         Filter::open,
         true,
         {},
         "My incidents",
         "Loading incidents…",
         "You have not reported any incidents yet."},
        {"only drafts on open",
         Filter::open,
         false,
         {draft},
         "You're all caught up.",
         "Incidents still with the office will appear here.",
         "No open incidents."},
        {"nothing at all on drafts",
         Filter::drafts,
         false,
         {},
         "No drafts",
         "Unfinished reports you can still edit.",
         "No draft incidents."},
        {"one open",
         Filter::open,
         false,
         {submitted, draft},
         "1 open incident",
         "These reports are still being handled.",
         "No open incidents."},
        {"three open",
         Filter::open,
         false,
         {submitted, submitted, submitted},
         "3 open incidents",
         "These reports are still being handled.",
         "No open incidents."},
        {"one draft",
         Filter::drafts,
         false,
         {draft, closed},
         "1 draft",
         "Tap a draft to finish and submit it.",
         "No draft incidents."},
        {"two drafts",
         Filter::drafts,
         false,
         {draft, draft},
         "2 drafts",
         "Tap a draft to finish and submit it.",
         "No draft incidents."},
        {"one closed",
         Filter::closed,
         false,
         {closed},
         "1 closed incident",
         "Resolved, closed or archived incidents.",
         "No closed incidents."},
        {"none closed",
         Filter::closed,
         false,
         {draft},
         "No closed incidents",
         "Resolved and closed incidents will appear here.",
         "No closed incidents."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // While loading, the texts get an empty list, so "Loading incidents…" has to come from the
        // flag; the same empty list with the flag off reads "You're all caught up." on the open
        // filter.
        const QList<Incident> shown
            = c.loading ? QList<Incident>() : Texts::filtered(c.all, c.filter);
        EXPECT_EQ(Texts::overviewHeadline(c.filter, c.loading, shown),
                  QString::fromUtf8(c.headline));
        EXPECT_EQ(Texts::overviewSubtitle(c.filter, c.loading, shown),
                  QString::fromUtf8(c.subtitle));
        // The second argument tells whether the driver has any incident at all, not whether the
        // filter left one. A lone draft on the open filter therefore gives "No open incidents.",
        // and an empty list there gives "You have not reported any incidents yet."; on drafts,
        // even an empty list keeps the filter's own sentence.
        EXPECT_EQ(Texts::emptyText(c.filter, !c.all.isEmpty()), QString::fromUtf8(c.empty));
    }
}

TEST_F(DriverIncidentRules, TilesNameTheTypeAndTheLocalDate)
{
    Incident incident = incidentWith(Status::submitted);
    incident.incidentTypeId = QStringLiteral("t2");
    incident.occurredAt = DateTime::utc(2025, 3, 14, 8, 30);
    EXPECT_EQ(Texts::incidentMeta(incident), QStringLiteral("Submitted · 14/03/2025"));
    // 23:30 UTC on 10 June is 00:30 on 11 June in London, so the tile must show the 11th; a date
    // taken straight from UTC would show the 10th.
    incident.occurredAt = DateTime::utc(2025, 6, 10, 23, 30);
    EXPECT_EQ(Texts::incidentMeta(incident), QStringLiteral("Submitted · 11/06/2025"));

    IncidentType first;
    first.id = QStringLiteral("t1");
    first.name = QStringLiteral("Collision");
    IncidentType second;
    second.id = QStringLiteral("t2");
    second.name = QStringLiteral("Near miss");
    // The type is found by its id and not by its place in the list: t2 comes second here. When the
    // list lacks it, as in the next check, the title falls back to "Incident" and does not borrow
    // another type's name.
    EXPECT_EQ(Texts::incidentTitle(incident, {first, second}), QStringLiteral("Near miss"));
    EXPECT_EQ(Texts::incidentTitle(incident, {first}), QStringLiteral("Incident"));
}

TEST_F(DriverIncidentRules, WhenItHappenedReadsAsTheDeviceZonesDateAndTime)
{
    const struct
    {
        const char *name;
        DateTime occurredAt;
        const char *shown;
    } cases[] = {
        {"winter", DateTime::utc(2026, 12, 17, 3, 31, 23, 871), "17/12/2026 03:31"},
        {"summer", DateTime::utc(2026, 7, 10, 7, 30), "10/07/2026 08:30"},
        {"the next day in London", DateTime::utc(2025, 6, 10, 23, 30), "11/06/2025 00:30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts::occurredAtText(c.occurredAt), QString::fromLatin1(c.shown));
    }
}

TEST(IncidentDraftPayload, TheFormGivesElevenKeysInOrderWithEmptyTextsAndExactFractions)
{
    const struct
    {
        const char *name;
        DateTime occurredAt;
        const char *iso;
    } cases[] = {
        {"whole seconds", DateTime::utc(2025, 3, 14, 8, 30), "2025-03-14T08:30:00.000Z"},
        {"milliseconds", DateTime::utc(2025, 3, 14, 8, 30, 5, 120), "2025-03-14T08:30:05.120Z"},
        {"microseconds", DateTime::utc(2025, 3, 14, 8, 30, 5, 120, 7),
         "2025-03-14T08:30:05.120007Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IncidentDraft draft;
        draft.incidentTypeId = QStringLiteral("t1");
        draft.occurredAt = c.occurredAt;
        // Outer spaces are trimmed from the texts, so a description made of spaces alone ends up
        // empty, the same as the null strings below.
        draft.locationDescription = QStringLiteral("  A1 northbound ");
        draft.description = QStringLiteral("   ");
        draft.weather = QString();
        draft.roadConditions = QString();
        draft.injuriesDescription = QString();
        draft.immediateActions = QString();
        draft.emergencyServicesAttended = false;
        draft.passengersInvolved = true;
        const Json payload = draft.toPayload();
        QStringList keys;
        // Keys are read in the payload's own order and compared as a list, so a missing, extra or
        // moved key fails. The order is not alphabetical (occurredAt comes before description), so
        // a Json type that sorted its keys would fail too.
        for (auto it = payload.begin(); it != payload.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        EXPECT_EQ(
            keys,
            (QStringList{"id", "incidentTypeId", "occurredAt", "locationDescription", "description",
                         "weather", "roadConditions", "injuriesDescription", "immediateActions",
                         "emergencyServicesAttended", "passengersInvolved"}));
        // The draft was given no id, and that is sent as null, whereas a text without content is
        // sent as "".
        EXPECT_TRUE(payload["id"].is_null());
        EXPECT_EQ(payload["occurredAt"], c.iso);
        EXPECT_EQ(payload["locationDescription"], "A1 northbound");
        for (const char *text : {"description", "weather", "roadConditions", "injuriesDescription",
                                 "immediateActions"})
            EXPECT_EQ(payload[text], "") << text;
        EXPECT_EQ(payload["emergencyServicesAttended"], false);
        EXPECT_EQ(payload["passengersInvolved"], true);
    }
}

} // namespace driver_incidents_presentation_test
