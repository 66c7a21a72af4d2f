#pragma once

#include <qcoro/qcorotask.h>

#include "attendance/presence_evidence.h"

// Presence evidence handed to the backend, which links it to attendance records.
class PresenceEvidenceRepository
{
public:
    virtual ~PresenceEvidenceRepository() = default;

    // Submits the evidence and answers it as the backend keeps it. Depot-device evidence only
    // ever comes from the depot's own device: it is refused before anything is sent.
    virtual QCoro::Task<PresenceEvidence> record(PresenceEvidence evidence) = 0;
};
