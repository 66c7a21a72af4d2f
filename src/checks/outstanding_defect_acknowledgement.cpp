/*
 * Keeps one process-wide set of vehicle ids behind instance(), so an id added by acknowledge is
 * seen by later isAcknowledged calls until clear empties the set.
 */
#include "checks/outstanding_defect_acknowledgement.h"

OutstandingDefectAcknowledgement &OutstandingDefectAcknowledgement::instance()
{
    static OutstandingDefectAcknowledgement acknowledgement;
    return acknowledgement;
}

void OutstandingDefectAcknowledgement::acknowledge(const QString &vehicleId)
{
    if (!vehicleId.isEmpty())
        m_vehicleIds.insert(vehicleId);
}

bool OutstandingDefectAcknowledgement::isAcknowledged(const QString &vehicleId) const
{
    return m_vehicleIds.contains(vehicleId);
}

void OutstandingDefectAcknowledgement::clear()
{
    m_vehicleIds.clear();
}
