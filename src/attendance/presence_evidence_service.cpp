/*
 * Passes evidence to a repository made for the service's scope.
 */
#include "attendance/presence_evidence_service.h"

#include "attendance/presence_evidence_repository.h"
#include "backend/repository_factory.h"

PresenceEvidenceService::PresenceEvidenceService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<PresenceEvidence> PresenceEvidenceService::record(PresenceEvidence evidence)
{
    // Held in the coroutine's frame, so the repository outlives the suspended call below. The
    // stored evidence is returned, not the submitted one.
    const std::unique_ptr<PresenceEvidenceRepository> repository
        = RepositoryFactory::presenceEvidence(m_scope);
    PresenceEvidence stored = co_await repository->record(std::move(evidence));
    co_return stored;
}
