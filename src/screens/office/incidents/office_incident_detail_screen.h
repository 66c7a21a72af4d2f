#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "incidents/incident.h"
#include "incidents/incident_attachment.h"
#include "incidents/incident_history_entry.h"
#include "incidents/incident_note.h"
#include "incidents/incident_third_party.h"
#include "incidents/incident_witness.h"
#include "platform/async/generation.h"
#include "platform/ui/dialogs.h"

class IncidentService;
class QVBoxLayout;

// What one load of an incident's page read.
struct OfficeIncidentDetailData
{
    Incident incident;
    QList<IncidentAttachment> attachments;
    QList<IncidentWitness> witnesses;
    QList<IncidentThirdParty> thirdParties;
    QList<IncidentNote> notes;
    QList<IncidentHistoryEntry> history;
};

// The office page of one incident ("/office/incident/<id>"): its status, description, evidence,
// witnesses, third parties, notes and timeline, with the investigation's status changes,
// archiving and an investigation note. A status change or a note reloads the page; archiving
// does not. A failed action is told as a message and leaves the page as it was.
class OfficeIncidentDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeIncidentDetailScreen)

public:
    struct Options
    {
        // None: the real dialogs over this page. Tests answer from a script.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeIncidentDetailScreen(QString incidentId, QWidget *parent = nullptr);
    OfficeIncidentDetailScreen(QString incidentId, Options options, QWidget *parent);
    ~OfficeIncidentDetailScreen() override;

    // The data on screen; none while loading or after a failed load.
    const std::optional<OfficeIncidentDetailData> &shownData() const { return m_data; }

    // The status buttons offered for an incident in the status, in their order.
    static QList<IncidentStatus> statusActionsFor(IncidentStatus current);

Q_SIGNALS:
    // The page has laid out a new state (loading, failed or loaded).
    void stateShown();
    // An action has ended, whatever its outcome.
    void actionFinished();

private:
    void reload();
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<OfficeIncidentDetailData> readAll();
    QCoro::Task<> changeStatus(IncidentStatus status);
    QCoro::Task<> archive();
    QCoro::Task<> addNote();
    // Runs an action; its failure is shown as its sentence, the page left as it was.
    void startAction(std::function<QCoro::Task<>()> action, const char *name);
    void render();
    QWidget *buildLoaded(const OfficeIncidentDetailData &data);
    QList<QWidget *> buildActions(const OfficeIncidentDetailData &data);
    IncidentService &service();
    platform::ui::Dialogs &dialogs();

    QString m_incidentId;
    platform::ui::Dialogs *m_givenDialogs = nullptr;
    std::unique_ptr<platform::ui::WidgetDialogs> m_ownDialogs;
    std::unique_ptr<IncidentService> m_service;
    platform::Generation m_loads;
    bool m_loading = true;
    QString m_failure;
    std::optional<OfficeIncidentDetailData> m_data;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
};
