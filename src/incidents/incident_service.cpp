/*
 * Passes incident calls through to the repository, and keeps reports that could not be sent in an
 * outbox until a drain sends them. Records go in through queue; drainSubmissionOutbox later reads
 * the list once, settles each report's id, saves the form and, for a submission, submits it. The
 * lasting state is in the outbox, not in the loop's copies: createOnce marks a report there before
 * its creating save, adoptSavedId writes the id there afterwards, and findLostCreate looks for
 * marks left by a save whose answer was lost.
 */
#include "incidents/incident_service.h"

#include <QHash>
#include <algorithm>

#include "backend/repository_factory.h"
#include "backend/send_failure.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"

namespace {

// Stands in the incident id of a queued submission whose report was never saved, so savedIdOf has
// to read it as no id.
const QString kNeverSaved = QStringLiteral("pending");
// The incident id of a never-saved report's records while its creating save is out: that save
// may have been applied with its answer lost, so the next pass looks for the report before
// creating it again.
const QString kCreating = QStringLiteral("creating");

// What follows "submit-" or "draft-": the report's id, or the key of a report never saved. The
// draft and the submission of one report share it.
QString reportKeyOf(const QString &clientOperationId)
{
    // Cuts at the first dash only, so an id with dashes of its own stays whole: "submit-a1-b2"
    // gives "a1-b2". Text without a dash is taken as the key itself.
    const qsizetype dash = clientOperationId.indexOf(QLatin1Char('-'));
    return dash < 0 ? clientOperationId : clientOperationId.mid(dash + 1);
}

// The id in the form wins over the one on the record. Null, empty text and the two placeholder
// words count as no id, which sends the drain on to its other sources and, failing those, to
// createOnce.
std::optional<QString> savedIdOf(const PendingIncidentSubmission &record,
                                 const IncidentDraft &draft)
{
    if (draft.id && !draft.id->isEmpty())
        return draft.id;
    if (record.incidentId && !record.incidentId->isEmpty() && *record.incidentId != kNeverSaved
        && *record.incidentId != kCreating)
        return record.incidentId;
    return std::nullopt;
}

// Matches by driver as well as by key, since a key made from a start time could be the same for
// two drivers on one device.
bool isIncidentReportOf(const PendingIncidentSubmission &record, const QString &driverId,
                        const QString &reportKey)
{
    return record.driverId == driverId && reportKeyOf(record.clientOperationId) == reportKey;
}

// Null, empty and blank text all become the empty string, so a field the form left out still
// equals one stored as null or blanks.
QString incidentFormText(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

// Whether the stored incident holds exactly what the form sent; a creating save leaves no other
// trace to know its report by.
bool incidentHoldsForm(const Incident &incident, const IncidentDraft &draft)
{
    // Fields the draft leaves null are compared as the empty id or as false, and the time is
    // compared by its moment.
    return incident.incidentTypeId == draft.incidentTypeId.value_or(QString())
        && incident.occurredAt.isAtSameMomentAs(draft.occurredAt)
        && incidentFormText(incident.locationDescription)
        == incidentFormText(draft.locationDescription)
        && incidentFormText(incident.description) == incidentFormText(draft.description)
        && incidentFormText(incident.weather) == incidentFormText(draft.weather)
        && incidentFormText(incident.roadConditions) == incidentFormText(draft.roadConditions)
        && incidentFormText(incident.injuriesDescription)
        == incidentFormText(draft.injuriesDescription)
        && incidentFormText(incident.immediateActions) == incidentFormText(draft.immediateActions)
        && incident.emergencyServicesAttended == draft.emergencyServicesAttended.value_or(false)
        && incident.passengersInvolved == draft.passengersInvolved.value_or(false);
}

// Turns the StateError that requiredCompanyId may throw into null, so the drain can compare
// workplaces without a handler of its own. Exceptions of other kinds still pass through.
std::optional<QString> activeCompanyId(const CompanyScope &scope)
{
    try {
        return scope.requiredCompanyId();
    } catch (const platform::StateError &) {
        return std::nullopt;
    }
}

} // namespace

IncidentService::IncidentService()
    : IncidentService(RepositoryFactory::incidents(), platform::PlatformServices::preferences())
{ }

IncidentService::IncidentService(std::unique_ptr<IncidentRepository> repository,
                                 std::shared_ptr<platform::PreferencesStore> preferences,
                                 CompanyScope scope)
    : m_repository(std::move(repository))
    , m_outbox(std::move(preferences))
    , m_scope(std::move(scope))
{ }

QCoro::Task<QList<Incident>> IncidentService::listIncidents(std::optional<QString> driverId,
                                                            std::optional<QString> vehicleId,
                                                            std::optional<IncidentStatus> status,
                                                            std::optional<platform::DateTime> from,
                                                            std::optional<platform::DateTime> to,
                                                            bool includeArchived)
{
    IncidentFilter filter;
    filter.driverId = std::move(driverId);
    filter.vehicleId = std::move(vehicleId);
    filter.status = status;
    filter.from = from;
    filter.to = to;
    filter.includeArchived = includeArchived;
    const QList<Incident> incidents = co_await m_repository->listIncidents(std::move(filter));
    co_return incidents;
}

QCoro::Task<QList<Incident>> IncidentService::listMyIncidents()
{
    const QList<Incident> incidents = co_await m_repository->listMyIncidents();
    co_return incidents;
}

QCoro::Task<QList<IncidentType>> IncidentService::listIncidentTypes()
{
    const QList<IncidentType> types = co_await m_repository->listIncidentTypes(false);
    co_return types;
}

QCoro::Task<IncidentDashboardSummary> IncidentService::getDashboardSummary()
{
    const IncidentDashboardSummary summary
        = co_await m_repository->getDashboardSummary(std::nullopt, std::nullopt);
    co_return summary;
}

QCoro::Task<QList<IncidentHistoryEntry>> IncidentService::listHistory(QString incidentId)
{
    const QList<IncidentHistoryEntry> history = co_await m_repository->listHistory(incidentId);
    co_return history;
}

QCoro::Task<QList<IncidentNote>> IncidentService::listNotes(QString incidentId)
{
    const QList<IncidentNote> notes = co_await m_repository->listNotes(incidentId);
    co_return notes;
}

QCoro::Task<QList<IncidentThirdParty>> IncidentService::listThirdParties(QString incidentId)
{
    const QList<IncidentThirdParty> parties = co_await m_repository->listThirdParties(incidentId);
    co_return parties;
}

QCoro::Task<QList<IncidentWitness>> IncidentService::listWitnesses(QString incidentId)
{
    const QList<IncidentWitness> witnesses = co_await m_repository->listWitnesses(incidentId);
    co_return witnesses;
}

QCoro::Task<QList<IncidentAttachment>> IncidentService::listAttachments(QString incidentId)
{
    const QList<IncidentAttachment> attachments
        = co_await m_repository->listAttachments(incidentId);
    co_return attachments;
}

QCoro::Task<IncidentNote> IncidentService::addNote(QString body, QString incidentId)
{
    // The repository takes the incident id before the body, the reverse of this method. Both are
    // QString, so swapping them would still compile.
    const IncidentNote note = co_await m_repository->addNote(incidentId, body, true);
    co_return note;
}

QCoro::Task<Incident> IncidentService::upsertIncident(IncidentDraft draft)
{
    const Incident incident = co_await m_repository->upsertIncident(std::move(draft));
    co_return incident;
}

QCoro::Task<Incident> IncidentService::submitIncident(QString incidentId)
{
    const Incident incident = co_await m_repository->submitIncident(incidentId);
    co_return incident;
}

QCoro::Task<Incident> IncidentService::updateIncidentStatus(QString incidentId,
                                                            IncidentStatus status)
{
    const Incident incident
        = co_await m_repository->updateIncidentStatus(incidentId, std::nullopt, status);
    co_return incident;
}

QCoro::Task<Incident> IncidentService::archiveIncident(QString incidentId)
{
    const Incident incident = co_await m_repository->archiveIncident(incidentId);
    co_return incident;
}

QCoro::Task<> IncidentService::queueSubmit(QString clientOperationId, QString companyId,
                                           QString driverId, QString incidentId, Json payload)
{
    PendingIncidentSubmission submission;
    submission.clientOperationId = std::move(clientOperationId);
    submission.companyId = std::move(companyId);
    submission.driverId = std::move(driverId);
    submission.action = PendingIncidentAction::submit;
    submission.payload = std::move(payload);
    submission.incidentId = std::move(incidentId);
    co_await queue(std::move(submission));
}

QCoro::Task<> IncidentService::queueDraftSubmission(QString clientOperationId, QString companyId,
                                                    QString driverId,
                                                    std::optional<QString> incidentId, Json payload)
{
    PendingIncidentSubmission submission;
    submission.clientOperationId = std::move(clientOperationId);
    submission.companyId = std::move(companyId);
    submission.driverId = std::move(driverId);
    submission.action = PendingIncidentAction::saveDraft;
    submission.payload = std::move(payload);
    submission.incidentId = std::move(incidentId);
    co_await queue(std::move(submission));
}

QCoro::Task<> IncidentService::queue(PendingIncidentSubmission submission)
{
    // Stamped on every queueing, so a form queued again under the same operation id carries its
    // own time. removeSent relies on this to tell the newer record from the one just sent.
    submission.enqueuedAt = platform::DateTime::nowUtc();
    co_await m_outbox.enqueue(std::move(submission));
}

// Takes each record through up to three steps: settle the report's id, save the form, submit it. A
// refusal costs at most the one record, while a rethrown failure leaves the current record and
// those behind it queued, and the caller gets the failure instead of a count.
QCoro::Task<int> IncidentService::drainSubmissionOutbox()
{
    const std::optional<AppUser> user = m_scope.currentProfile();
    const std::optional<QString> companyId = activeCompanyId(m_scope);
    // Without a signed-in driver and a workplace there is no owner to match records against, so
    // the outbox is not even read.
    if (!user || user->id.isEmpty() || !companyId)
        co_return 0;
    const QString driverId = user->id;

    // A snapshot: marks and ids written to the outbox during the pass do not show in these
    // records. The id of a report that createOnce makes reaches later records through created
    // instead.
    const QList<PendingIncidentSubmission> queued = co_await m_outbox.pending();
    // Reports created during this pass, by report key, for the later records of the same report.
    QHash<QString, QString> created;
    int sent = 0;
    for (const PendingIncidentSubmission &record : queued) {
        // Sent only under its owner: a sign-out or a change of workplace during the pass ends it.
        const std::optional<AppUser> nowSignedIn = m_scope.currentProfile();
        // Checked again for each record because the session can change while the loop is
        // suspended. Leaving the loop instead of throwing still answers the number already sent.
        if (!nowSignedIn || nowSignedIn->id != driverId || activeCompanyId(m_scope) != companyId)
            break;
        if (record.driverId != driverId || record.companyId != *companyId)
            continue;
        IncidentDraft draft = IncidentDraft::fromPayload(record.payload);
        const QString reportKey = reportKeyOf(record.clientOperationId);
        std::optional<QString> savedId = savedIdOf(record, draft);
        // A draft and a submission may both be queued for one new report. "draft-1700000000000"
        // and "submit-1700000000000" share the key "1700000000000", so once the first has created
        // the report, the second takes its id from here and saves over it.
        if (!savedId && created.contains(reportKey))
            savedId = created.value(reportKey);
        // Comes after the sources that need no request, and before createOnce, so that a report
        // already made by an unanswered save is looked for first.
        if (!savedId)
            savedId = co_await findLostCreate(driverId, reportKey);
        const bool submitting = record.action == PendingIncidentAction::submit;

        QString incidentId;
        std::exception_ptr failure;
        if (!savedId) {
            const std::optional<Incident> saved = co_await createOnce(driverId, reportKey, draft);
            if (!saved) {
                // The refused form is dropped without being counted as sent.
                co_await m_outbox.removeSent(record);
                continue;
            }
            created.insert(reportKey, saved->id);
            incidentId = saved->id;
        } else {
            // The id may have come from the record, from created or from findLostCreate rather
            // than from the form. Without it here the save would make a new report.
            draft.id = savedId;
            incidentId = *savedId;
            try {
                co_await m_repository->upsertIncident(draft);
            } catch (...) {
                // Kept for use after the handler, because C++ does not allow co_await inside a
                // catch block and isStillDraft has to be awaited.
                failure = std::current_exception();
            }
        }
        if (failure) {
            const bool stillDraft = co_await isStillDraft(failure, incidentId);
            // Past its draft (an earlier pass submitted it, its answer or dequeue lost) or gone:
            // nothing of this record is left to send.
            const bool done = !stillDraft;
            // The incident is still a draft, and a draft save that was not refused for good ends
            // the pass here with its record still queued.
            if (!done && !submitting && SendFailure::kindOf(failure) != SendFailureKind::refused)
                std::rethrow_exception(failure);
            // A draft refused for good is refused on every pass; a submission still goes on to
            // submit the saved draft.
            if (done || !submitting) {
                // Two cases end here uncounted: a record whose incident is past its draft or gone,
                // and a draft save refused for good. A submission whose incident is still a draft
                // falls through to the submit below.
                co_await m_outbox.removeSent(record);
                continue;
            }
        }

        if (submitting) {
            std::exception_ptr submitFailure;
            try {
                co_await m_repository->submitIncident(incidentId);
            } catch (...) {
                submitFailure = std::current_exception();
            }
            // The record stays queued. If the submit was in fact applied and the next pass has its
            // save refused, isStillDraft answers false and the record is dropped without a second
            // submit.
            if (submitFailure && SendFailure::kindOf(submitFailure) != SendFailureKind::refused)
                std::rethrow_exception(submitFailure);
            // Refused for good: submitting again gets the same answer.
            if (submitFailure) {
                co_await m_outbox.removeSent(record);
                continue;
            }
        }
        // Counted only once it is removed, so the total covers finished records: with one saved
        // draft, one refused draft and one record of another driver, the answer is 1.
        co_await m_outbox.removeSent(record);
        ++sent;
    }
    co_return sent;
}

QCoro::Task<std::optional<QString>> IncidentService::findLostCreate(QString driverId,
                                                                    QString reportKey)
{
    // Read afresh, because the drain's own copies do not show marks written since it took them.
    const QList<PendingIncidentSubmission> queued = co_await m_outbox.pending();
    QList<IncidentDraft> forms;
    for (const PendingIncidentSubmission &record : queued) {
        // More than one form can match, since createOnce marks each queued record of the report,
        // and the draft and the submission may hold different text.
        if (isIncidentReportOf(record, driverId, reportKey) && record.incidentId == kCreating)
            forms.append(IncidentDraft::fromPayload(record.payload));
    }
    // Without a marked record there is no form to compare, so the backend is not asked.
    if (forms.isEmpty())
        co_return std::nullopt;

    const QList<Incident> mine = co_await m_repository->listMyIncidents();
    // Points into mine, which has to stay alive and unchanged until the id is copied out below.
    const Incident *newest = nullptr;
    for (const Incident &incident : mine) {
        // Only a drain submits a report it created, and it knows the id by then: the lost one is
        // still a draft.
        if (incident.status != IncidentStatus::draft)
            continue;
        const bool holdsOne = std::any_of(forms.cbegin(), forms.cend(), [&](const auto &form) {
            return incidentHoldsForm(incident, form);
        });
        // Several drafts may hold the same form; the one created last is taken.
        if (holdsOne && (!newest || newest->createdAt.isBefore(incident.createdAt)))
            newest = &incident;
    }
    if (!newest)
        co_return std::nullopt;
    const QString id = newest->id;
    // Writes the id over the marks, so a later pass reads it straight from the records.
    co_await adoptSavedId(driverId, reportKey, id);
    co_return id;
}

QCoro::Task<std::optional<Incident>>
IncidentService::createOnce(QString driverId, QString reportKey, IncidentDraft draft)
{
    // Marked, and on the disk, before the save goes out: if its answer is lost, or the app stops
    // before the id is kept, the next pass looks for the report instead of making a second one.
    const auto markCreating = [&](PendingIncidentSubmission &record) {
        if (!isIncidentReportOf(record, driverId, reportKey))
            return false;
        // Replaces "pending" or null on each queued record with this key, the draft as well as the
        // submission.
        record.incidentId = kCreating;
        return true;
    };
    co_await m_outbox.revise(markCreating);
    // savedIdOf counts an empty id as none, but the form may still carry one. Null makes the save
    // ask for a new report.
    draft.id.reset();
    std::exception_ptr failure;
    try {
        const Incident saved = co_await m_repository->upsertIncident(draft);
        // Until this finishes the records still carry the mark, so a pass that starts over looks
        // for the report through it.
        co_await adoptSavedId(driverId, reportKey, saved.id);
        co_return saved;
    } catch (...) {
        failure = std::current_exception();
    }
    // The mark stays on the records here. If the connection dropped after the backend stored the
    // report, the next pass has findLostCreate match the marked form against the driver's drafts
    // and take that id.
    if (SendFailure::kindOf(failure) != SendFailureKind::refused)
        std::rethrow_exception(failure);
    // Refused for good: nothing was created, and this form never will be.
    co_return std::nullopt;
}

// Settles what a failed save means from the driver's own list: found as a draft gives true, found
// in another status or not listed gives false.
QCoro::Task<bool> IncidentService::isStillDraft(std::exception_ptr saveFailure, QString incidentId)
{
    // Without an answer the save may or may not have been applied, so the list is not consulted
    // and the pass ends.
    if (SendFailure::kindOf(saveFailure) == SendFailureKind::unanswered)
        std::rethrow_exception(saveFailure);
    QList<Incident> mine;
    try {
        mine = co_await m_repository->listMyIncidents();
    } catch (...) {
        // Raises the failure of the save rather than that of the list, so the pass ends with the
        // error that started the check.
        std::rethrow_exception(saveFailure);
    }
    for (const Incident &incident : mine) {
        if (incident.id == incidentId)
            co_return incident.status == IncidentStatus::draft;
    }
    co_return false;
}

// Reaches the draft and the submission alike through their shared key. clientOperationId is left
// as it was, so a report started at 1700000000000 is still matched by "1700000000000" after it has
// an id.
QCoro::Task<> IncidentService::adoptSavedId(QString driverId, QString reportKey, QString incidentId)
{
    const auto giveId = [&](PendingIncidentSubmission &record) {
        if (!isIncidentReportOf(record, driverId, reportKey))
            return false;
        // savedIdOf looks in the form first and on the record second; setting both keeps them in
        // agreement.
        record.payload["id"] = incidentId;
        record.incidentId = incidentId;
        return true;
    };
    co_await m_outbox.revise(giveId);
}
