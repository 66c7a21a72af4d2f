/*
 * Checks how incidents and notes get readable names. A lookup built from types and users returns
 * named copies, and static functions then pick the text to show from such a copy, with a fallback
 * where the lookup had no name to give. The table runs one user id through both an incident and a
 * note, because their fallbacks differ.
 */
#include "incidents/incident_display_names.h"

#include <gtest/gtest.h>

namespace incident_display_names_test {

namespace {

IncidentType incidentNamesType(const char *id, const char *name)
{
    IncidentType type;
    type.id = QString::fromLatin1(id);
    type.name = QString::fromLatin1(name);
    return type;
}

AppUser incidentNamesUser(const char *id, const char *name)
{
    AppUser user;
    user.id = QString::fromLatin1(id);
    user.displayName = QString::fromLatin1(name);
    return user;
}

TEST(IncidentDisplayNames, NamesComeFromTheLookupsAndFallBackWhereTheyHaveNone)
{
    // A name of spaces and an empty name both count as having none, so t-blank and u-nameless must
    // end in the same fallbacks as ids that are not in the lookup.
    const IncidentDisplayNames names(
        {incidentNamesType("t-near", "Near miss"), incidentNamesType("t-blank", "  ")},
        {incidentNamesUser("u-amy", "Amy Driver"), incidentNamesUser("u-nameless", "")});
    struct Case
    {
        const char *name;
        const char *typeId;
        const char *userId;
        QString title;
        QString reporter;
        QString author;
    };
    // Reporter and author part ways when the user has no name: for u-gone the reporter is empty,
    // while the note's author falls back to the id "u-gone".
    const Case cases[] = {
        {"both known", "t-near", "u-amy", "Near miss", "Amy Driver", "Amy Driver"},
        {"unknown type", "t-gone", "u-amy", "Incident", "Amy Driver", "Amy Driver"},
        {"type without a name", "t-blank", "u-amy", "Incident", "Amy Driver", "Amy Driver"},
        {"unknown user", "t-near", "u-gone", "Near miss", "", "u-gone"},
        {"user without a name", "t-near", "u-nameless", "Near miss", "", "u-nameless"},
        {"no ids", "", "", "Incident", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Incident incident;
        incident.incidentTypeId = QString::fromLatin1(c.typeId);
        incident.reportedBy = QString::fromLatin1(c.userId);
        const Incident named = names.named(incident);
        EXPECT_EQ(IncidentDisplayNames::titleOf(named), c.title);
        EXPECT_EQ(IncidentDisplayNames::reporterOf(named), c.reporter);
        // Without a name the field stays unset; it is not filled with an empty string.
        EXPECT_EQ(named.reporterName.has_value(), !c.reporter.isEmpty());

        IncidentNote note;
        note.authorId = QString::fromLatin1(c.userId);
        EXPECT_EQ(IncidentDisplayNames::authorOf(names.named(note)), c.author);
    }
}

TEST(IncidentDisplayNames, EmptyLookupsLeaveEveryFallback)
{
    Incident incident;
    incident.incidentTypeId = QStringLiteral("t-near");
    incident.reportedBy = QStringLiteral("u-amy");
    const QList<Incident> named = IncidentDisplayNames().named(QList<Incident>{incident});
    // Stops the test here if the list changed its length, since the next lines index into it.
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(IncidentDisplayNames::titleOf(named[0]), QStringLiteral("Incident"));
    EXPECT_FALSE(named[0].reporterName.has_value());
}

} // namespace

} // namespace incident_display_names_test
