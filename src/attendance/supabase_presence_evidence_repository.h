#pragma once

#include <exception>

#include "attendance/presence_evidence_repository.h"
#include "backend/company_scope.h"

// Presence evidence through the backend's submit_presence_evidence, read back by workplace and
// source event id, for the caller's scope.
class SupabasePresenceEvidenceRepository final : public PresenceEvidenceRepository
{
public:
    explicit SupabasePresenceEvidenceRepository(CompanyScope scope);

    // The source event id is the evidence's own, else "<depot id>_<detection time in epoch
    // milliseconds>", so a repeated submission names the same event. Without a stored row the
    // answer is the input as submitted, in the active workplace and unprocessed. Every failure
    // after the depot-device refusal is a StateError with the mapper's sentence.
    QCoro::Task<PresenceEvidence> record(PresenceEvidence evidence) override;

private:
    [[noreturn]] static void _mapError(std::exception_ptr failure);

    CompanyScope m_scope;
};
