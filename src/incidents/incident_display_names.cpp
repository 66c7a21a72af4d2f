/*
 * Fills in the display names that incidents and notes lack, using two lookups from id to name.
 * Loading reads the incident types and the users side by side, builds the lookups from whatever
 * arrived, and the named overloads then write the results into copies of the records. The static
 * readers at the end turn a name left unset into the text to show, so they give real names only
 * for records that went through named first.
 */
#include "incidents/incident_display_names.h"

#include <QLoggingCategory>
#include <exception>

#include "incidents/incident_service.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "workplace/user_service.h"

Q_LOGGING_CATEGORY(lcIncidentDisplayNames, "plimsorra.incidents.display_names")

namespace incident_display_names_detail {

// An unknown id gives an empty string from the hash, so a missing name and a blank one both end as
// nullopt. An empty id never matches, even if a record with an empty id was inserted.
std::optional<QString> incidentNameIn(const QHash<QString, QString> &names, const QString &id)
{
    const QString name = names.value(id).trimmed();
    if (id.isEmpty() || name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace incident_display_names_detail

IncidentDisplayNames::IncidentDisplayNames(const QList<IncidentType> &types,
                                           const QList<AppUser> &users)
{
    // Inserting replaces an earlier entry, so of two types with the same id the later name wins.
    for (const IncidentType &type : types)
        m_typeNames.insert(type.id, type.name);
    for (const AppUser &user : users)
        m_userNames.insert(user.id, user.displayName);
}

// Both services are held by reference across the awaits and have to outlive the task.
QCoro::Task<IncidentDisplayNames> IncidentDisplayNames::load(IncidentService &incidents,
                                                             UserService &users)
{
    // The two reads need nothing of each other: both start now.
    QCoro::Task<platform::Settled<QList<IncidentType>>> typesRead
        = platform::settle(incidents.listIncidentTypes());
    QCoro::Task<platform::Settled<QList<AppUser>>> peopleRead = platform::settle(users.getUsers());
    platform::Settled<QList<IncidentType>> typesSettled = co_await std::move(typesRead);
    platform::Settled<QList<AppUser>> peopleSettled = co_await std::move(peopleRead);
    QList<IncidentType> types;
    // The failure is tested first because value is dereferenced only on success; after a failure
    // the list just stays empty.
    if (typesSettled.failure)
        qCInfo(lcIncidentDisplayNames).noquote()
            << "Incident types unavailable:" << platform::logSummaryOf(typesSettled.failure);
    else
        types = std::move(*typesSettled.value);
    QList<AppUser> people;
    if (peopleSettled.failure)
        qCInfo(lcIncidentDisplayNames).noquote()
            << "Users unavailable:" << platform::logSummaryOf(peopleSettled.failure);
    else
        people = std::move(*peopleSettled.value);
    co_return IncidentDisplayNames(types, people);
}

// Both names are overwritten even when the lookup finds nothing, so a name set earlier is cleared
// rather than kept.
Incident IncidentDisplayNames::named(Incident incident) const
{
    incident.displayTitle
        = incident_display_names_detail::incidentNameIn(m_typeNames, incident.incidentTypeId);
    incident.reporterName
        = incident_display_names_detail::incidentNameIn(m_userNames, incident.reportedBy);
    return incident;
}

// The list is taken by value, so replacing its elements leaves the caller's own list as it was.
QList<Incident> IncidentDisplayNames::named(QList<Incident> incidents) const
{
    for (Incident &incident : incidents)
        incident = named(std::move(incident));
    return incidents;
}

IncidentNote IncidentDisplayNames::named(IncidentNote note) const
{
    note.authorDisplayName
        = incident_display_names_detail::incidentNameIn(m_userNames, note.authorId);
    return note;
}

QList<IncidentNote> IncidentDisplayNames::named(QList<IncidentNote> notes) const
{
    for (IncidentNote &note : notes)
        note = named(std::move(note));
    return notes;
}

QString IncidentDisplayNames::titleOf(const Incident &incident)
{
    return incident.displayTitle.value_or(QStringLiteral("Incident"));
}

QString IncidentDisplayNames::reporterOf(const Incident &incident)
{
    return incident.reporterName.value_or(QString());
}

QString IncidentDisplayNames::authorOf(const IncidentNote &note)
{
    return note.authorDisplayName.value_or(note.authorId);
}
