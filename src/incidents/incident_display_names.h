#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "incidents/incident.h"
#include "incidents/incident_note.h"
#include "incidents/incident_type.h"
#include "workplace/app_user.h"

class IncidentService;
class UserService;

// The names the office shows for incidents and notes, which their rows do not carry: an
// incident's type name as its title, the reporting driver's and a note author's display names.
// A name the lookups lack stays unset, so pages show their fallbacks ("Incident", no reporter,
// the author's id).
class IncidentDisplayNames
{
public:
    IncidentDisplayNames() = default;
    IncidentDisplayNames(const QList<IncidentType> &types, const QList<AppUser> &users);

    // Reads the workplace's incident types and users. A lookup that fails is logged and left
    // empty, so only its names fall back: a missing name never fails the page that wants it.
    static QCoro::Task<IncidentDisplayNames> load(IncidentService &incidents, UserService &users);

    Incident named(Incident incident) const;
    QList<Incident> named(QList<Incident> incidents) const;
    IncidentNote named(IncidentNote note) const;
    QList<IncidentNote> named(QList<IncidentNote> notes) const;

    // The texts with their fallbacks.
    static QString titleOf(const Incident &incident);
    static QString reporterOf(const Incident &incident);
    static QString authorOf(const IncidentNote &note);

private:
    QHash<QString, QString> m_typeNames;
    QHash<QString, QString> m_userNames;
};
