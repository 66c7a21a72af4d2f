/*
 * Takes the regions of one background wake-up through a fixed sequence: prepare the backend, queue
 * the raw event, resolve it against the stored monitor snapshot, hand it to the attendance
 * handler, drain the outbox when online, and publish the event. Failures of the handler's two
 * calls are logged and contained, so the later steps still run; a failure elsewhere leaves the
 * sequence and ends the batch.
 */
#include "attendance/geofence_background_processor.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "attendance/geofence_event_bridge.h"
#include "backend/connectivity_status_service.h"
#include "backend/supabase_config_service.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "sites/monitored_geofence_region.h"

namespace {

Q_LOGGING_CATEGORY(lcGeofenceBackground, "plimsorra.attendance.background")

} // namespace

QCoro::Task<> GeofenceBackgroundBootstrap::prepare()
{
    // Platform services need the application object; the platform side creates it before
    // waking us, so its absence is a broken wake-up, not something to paper over here.
    if (!QCoreApplication::instance())
        throw platform::StateError(
            QStringLiteral("The background context has no application object."));
    // Later regions of the same wake-up find the service initialized and skip this.
    if (!SupabaseConfigService::isInitialized())
        co_await SupabaseConfigService::initialize();
}

GeofenceBackgroundProcessor::GeofenceBackgroundProcessor()
    : GeofenceBackgroundProcessor(GeofenceAttendanceHandler::Options{})
{ }

GeofenceBackgroundProcessor::GeofenceBackgroundProcessor(GeofenceAttendanceHandler::Options options)
    : m_handler(std::move(options))
{ }

QCoro::Task<> GeofenceBackgroundProcessor::process(GeofenceEvent event, QString regionId)
{
    co_await GeofenceBackgroundBootstrap::prepare();
    // Queued before any attendance work, so the event is already held if a later step fails. It is
    // the raw event, not the one resolved from the snapshot.
    co_await m_guard.enqueuePendingEvent(event);

    if (const std::optional<GeofenceMonitorSnapshot> snapshot = co_await m_snapshots.load()) {
        // Without a snapshot, or for a region the snapshot cannot resolve, nothing is handled or
        // drained here; the event is still published below.
        if (const std::optional<ResolvedGeofenceEvent> resolved
            = snapshot->resolveEvent(event, regionId)) {
            // A copy of its own, because the outcome of this event is added to it before the
            // second check.
            QHash<QString, AttendanceRecord> attendance = snapshot->attendance;
            bool handled = false;
            try {
                // No job types here: background exits ignore job-type clock-out areas.
                const std::optional<AutomaticAttendanceOutcome> outcome
                    = co_await m_handler.handleEvent(
                        attendance, snapshot->shiftsForDepot(resolved->depot.id), snapshot->company,
                        resolved->depot, snapshot->driverId, resolved->event,
                        resolved->verificationZones);
                // The check below must not verify again the arrival just confirmed.
                if (outcome && outcome->record)
                    attendance.insert(outcome->record->shiftId, *outcome->record);
                handled = true;
            } catch (...) {
                qCDebug(lcGeofenceBackground) << "Region event not handled:"
                                              << platform::logSummaryOf(std::current_exception());
            }
            // Only an enter that went through without throwing leads on to the other plans; after
            // an exit the driver is leaving, and after a failure the attendance copy may be out of
            // date.
            if (handled && resolved->event.transition == GeofenceTransition::enter) {
                try {
                    // Passes the event's detection time, so arrivals found by this check carry the
                    // time of the crossing instead of the default, the moment the check runs.
                    co_await m_handler.reconcileAlreadyInsideAttendance(
                        attendance, snapshot->company, snapshot->driverId, snapshot->plans,
                        resolved->event.detectedAt);
                } catch (...) {
                    qCDebug(lcGeofenceBackground)
                        << "Already-inside check failed:"
                        << platform::logSummaryOf(std::current_exception());
                }
            }
            // Runs even when the handler failed, since arrivals held from earlier events can still
            // be sent.
            if (ConnectivityStatusService::instance().isOnline())
                co_await drainOutbox();
        }
    }
    GeofenceEventBridge::instance().publish(event);
}

QCoro::Task<int> GeofenceBackgroundProcessor::drainOutbox()
{
    const int confirmed
        = co_await GeofenceAttendanceOutbox::drain(AttendanceService(CompanyScope()), m_guard);
    co_return confirmed;
}

QCoro::Task<> plimsorraGeofenceTriggered(GeofenceCallbackInput input)
{
    // A dwell has no counterpart among the event transitions and counts as an enter.
    const GeofenceTransition transition = input.transition == GeofenceCallbackTransition::exit
        ? GeofenceTransition::exit
        : GeofenceTransition::enter;
    GeofenceBackgroundProcessor processor;
    for (const QString &regionId : input.regionIds) {
        GeofenceEvent event;
        // Holds the full region id for now; the handler is given the depot and event that the
        // snapshot resolves from it.
        event.depotId = regionId;
        event.verificationZoneId = MonitoredGeofenceRegion::parseZoneId(regionId);
        event.transition = transition;
        event.detectedAt = platform::Clock::nowUtc();
        event.latitude = input.latitude;
        event.longitude = input.longitude;
        co_await processor.process(std::move(event), regionId);
    }
}
