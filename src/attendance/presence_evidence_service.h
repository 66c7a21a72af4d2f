#pragma once

#include <qcoro/qcorotask.h>

#include "attendance/presence_evidence.h"
#include "backend/company_scope.h"

// Stores presence observations for the backend to link to attendance; the repository is built
// on every call.
class PresenceEvidenceService
{
public:
    PresenceEvidenceService() = default;
    explicit PresenceEvidenceService(CompanyScope scope);

    QCoro::Task<PresenceEvidence> record(PresenceEvidence evidence);

private:
    CompanyScope m_scope;
};
