/*
 * Connects the queues of work done offline to the trigger that sends them. install, run as a
 * start-up step, registers three drains on the process's trigger and then makes it follow the
 * session, so that user and workplace reach it now and on each change. The drains keep a pointer
 * to the session and look up the sender when they run, not when they are registered. The session
 * must therefore outlive the trigger.
 */
#include "app/outbox_drains.h"

#include "app/app_session.h"
#include "app/session_state.h"
#include "backend/company_scope.h"
#include "backend/connectivity_status_service.h"
#include "backend/repository_factory.h"
#include "comms/announcement_service.h"
#include "documents/company_document_service.h"
#include "incidents/incident_service.h"
#include "platform/errors/errors.h"

namespace {

// Unlike the other two drains, this one passes the driver and the workplace to the service
// explicitly.
void addAnnouncementReceiptDrain(OutboxDrainTrigger &trigger, const SessionState &session)
{
    const SessionState *over = &session;
    trigger.addDrain(QStringLiteral("announcement receipts"), [over]() -> QCoro::Task<int> {
        const std::optional<QString> driverId = OutboxDrains::senderOf(*over);
        if (!driverId)
            co_return 0;
        // A local of the coroutine, so it stays alive in the coroutine's frame while the drain is
        // awaited.
        AnnouncementService service;
        co_return co_await service.drainReceiptOutbox(*driverId,
                                                      CompanyScope(*over).requiredCompanyId());
    });
}

// The incident reports and document receipts a driver queued offline; both services read the
// signed-in workplace themselves, so they only run while someone is signed in to one.
void addDriverRecordDrains(OutboxDrainTrigger &trigger, const SessionState &session)
{
    const SessionState *over = &session;
    trigger.addDrain(QStringLiteral("incident reports"), [over]() -> QCoro::Task<int> {
        if (!OutboxDrains::senderOf(*over))
            co_return 0;
        IncidentService service;
        co_return co_await service.drainSubmissionOutbox();
    });
    trigger.addDrain(QStringLiteral("document receipts"), [over]() -> QCoro::Task<int> {
        if (!OutboxDrains::senderOf(*over))
            co_return 0;
        CompanyDocumentService service;
        co_return co_await service.drainReceiptOutbox();
    });
}

} // namespace

ConnectivityOnlineStatus::ConnectivityOnlineStatus(ConnectivityStatusService &connectivity,
                                                   QObject *parent)
    : OnlineStatusSource()
    , m_connectivity(&connectivity)
{
    // The base is constructed without a parent, so ownership is set here.
    setParent(parent);
    connect(&connectivity, &ConnectivityStatusService::onlineChanged, this,
            &OnlineStatusSource::onlineChanged);
}

bool ConnectivityOnlineStatus::isOnline() const
{
    return m_connectivity->isOnline();
}

// Either an active membership or a company on the user counts as a workplace: user "u1" with no
// membership but company "c7" is a sender.
std::optional<QString> OutboxDrains::senderOf(const SessionState &session)
{
    const std::optional<AppUser> user = session.currentUser();
    if (!user || user->id.isEmpty())
        return std::nullopt;
    const bool hasWorkplace = session.activeMembership().has_value() || !user->companyId.isEmpty();
    return hasWorkplace ? std::optional<QString>(user->id) : std::nullopt;
}

std::optional<QString> OutboxDrains::workplaceOf(const SessionState &session)
{
    if (!senderOf(session))
        return std::nullopt;
    // A missing company is reported by an exception, which becomes no workplace here; other
    // exceptions pass through.
    try {
        return CompanyScope(session).requiredCompanyId();
    } catch (const platform::StateError &) {
        return std::nullopt;
    }
}

void OutboxDrains::follow(OutboxDrainTrigger &trigger, AppSession &session)
{
    // The trigger is the connection's context object, so Qt drops the connection when it is
    // destroyed and the captured reference is not used afterwards.
    QObject::connect(&session, &AppSession::changed, &trigger, [&trigger, &session] {
        trigger.setSignedInUser(senderOf(session), workplaceOf(session));
    });
    // The connection reports only later changes, so the current state is handed over once by hand.
    trigger.setSignedInUser(senderOf(session), workplaceOf(session));
}

// Does not follow the session: the caller owns the trigger and has to call follow or
// setSignedInUser itself.
std::unique_ptr<OutboxDrainTrigger> OutboxDrains::makeTrigger(OnlineStatusSource *online,
                                                              const SessionState &session)
{
    auto trigger = std::make_unique<OutboxDrainTrigger>(online);
    addAnnouncementReceiptDrain(*trigger, session);
    return trigger;
}

OutboxDrainTrigger &OutboxDrains::trigger()
{
    // Made once and kept for the life of the process, like the connectivity service it follows.
    static ConnectivityOnlineStatus *const online
        = new ConnectivityOnlineStatus(ConnectivityStatusService::instance());
    static OutboxDrainTrigger *const processTrigger = new OutboxDrainTrigger(online, online);
    return *processTrigger;
}

void OutboxDrains::install(AppSession &session)
{
    static bool installed = false;
    if (installed)
        return;
    // Without this flag a second call would add the drains and connect to the session again.
    installed = true;
    OutboxDrainTrigger &process = trigger();
    addAnnouncementReceiptDrain(process, session);
    addDriverRecordDrains(process, session);
    follow(process, session);
}

AppBootstrap::OptionalStep OutboxDrains::startupStep()
{
    AppBootstrap::OptionalStep step;
    step.service = QStringLiteral("offline_outboxes");
    step.run = []() -> QCoro::Task<> {
        install(AppSession::instance());
        // Makes the lambda a coroutine, which its Task return type needs as nothing is awaited.
        co_return;
    };
    return step;
}
