/*
 * Sends one piece of presence evidence to the backend and answers with the row found for it
 * afterwards. The record method refuses evidence from a depot device, then fixes the company and
 * the event id, submits, and looks the row up by that same pair. A found row goes through the
 * shared row mapper; otherwise the answer is built from the input. A failure between these steps
 * leaves through _mapError as a StateError.
 */
#include "attendance/supabase_presence_evidence_repository.h"

#include "attendance/attendance_rows.h"
#include "backend/strict_columns.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_row_mappers.h"
#include "backend/supabase_write_error_mapper.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

using platform::supabase::PostgrestQuery;

// An id that is present but empty counts as missing. Depot "d1" with a detection at 1700000000000
// ms then gives "d1_1700000000000".
QString eventIdOf(const PresenceEvidence &evidence)
{
    if (evidence.sourceEventId && !evidence.sourceEventId->isEmpty())
        return *evidence.sourceEventId;
    return evidence.depotId + QLatin1Char('_')
        + QString::number(evidence.detectedAt.millisecondsSinceEpoch());
}

Json submitParams(const PresenceEvidence &evidence, const QString &eventId)
{
    // The evidence's own id, driver and shift are not sent: the backend knows the caller and
    // matches the shift itself.
    Json params = Json::object();
    params["p_depot_id"] = evidence.depotId;
    params["p_method"] = presenceMethodName(evidence.method);
    params["p_detected_at"] = SupabaseRowMappers::instantText(evidence.detectedAt);
    params["p_latitude"] = orNull(evidence.latitude);
    params["p_longitude"] = orNull(evidence.longitude);
    params["p_accuracy_metres"] = orNull(evidence.accuracyMetres);
    params["p_platform"] = orNull(evidence.devicePlatform);
    params["p_confidence"] = presenceConfidenceName(evidence.confidence);
    params["p_source_event_id"] = eventId;
    return params;
}

// Builds the answer for a submission whose row was not found on read-back. The creation time comes
// from the local clock only if the evidence had none; fields not set here keep the caller's
// values.
PresenceEvidence asSubmitted(const PresenceEvidence &evidence, const QString &companyId,
                             const QString &eventId)
{
    PresenceEvidence submitted = evidence;
    submitted.companyId = companyId;
    submitted.sourceEventId = eventId;
    submitted.processed = false;
    if (!submitted.createdAt)
        submitted.createdAt = platform::Clock::nowUtc();
    return submitted;
}

} // namespace

SupabasePresenceEvidenceRepository::SupabasePresenceEvidenceRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

void SupabasePresenceEvidenceRepository::_mapError(std::exception_ptr failure)
{
    throw platform::StateError(SupabaseWriteErrorMapper::map(failure));
}

QCoro::Task<PresenceEvidence> SupabasePresenceEvidenceRepository::record(PresenceEvidence evidence)
{
    // Thrown outside the try block below, so this sentence reaches the caller as it stands,
    // without passing through the mapper.
    if (evidence.method == PresenceMethod::depotDevice)
        throw platform::StateError(
            QStringLiteral("Depot-device presence evidence cannot be forged by the client."));
    // Carries the caught exception out of the handler. The try block either returns or throws, so
    // the call to _mapError is reached only with this set.
    std::exception_ptr failure;
    try {
        // Asked for before the submission, so that evidence is never sent for a read-back that
        // cannot happen.
        const QString companyId = m_scope.requiredCompanyId();
        // Worked out once, because the read-back finds the row only by the very text that was
        // submitted.
        const QString eventId = eventIdOf(evidence);
        Json params = submitParams(evidence, eventId);
        co_await SupabaseClientProvider::client().rpc(QStringLiteral("submit_presence_evidence"),
                                                      std::move(params));
        const PostgrestQuery readBack = SupabaseClientProvider::client()
                                            .from(QStringLiteral("presence_evidence"))
                                            .select()
                                            .eq(QStringLiteral("company_id"), companyId)
                                            .eq(QStringLiteral("source_event_id"), eventId);
        const std::optional<Json> stored = co_await readBack.maybeSingle();
        if (stored)
            co_return SupabaseRowMappers::presenceEvidenceFromRow(*stored);
        co_return asSubmitted(evidence, companyId, eventId);
    } catch (...) {
        failure = std::current_exception();
    }
    _mapError(failure);
}
