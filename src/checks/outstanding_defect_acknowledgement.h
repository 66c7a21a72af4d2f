#pragma once

#include <QSet>
#include <QString>

// The vehicles whose open defects the driver has been shown and acknowledged since signing in to
// the current workplace. Memory only: a new sign-in, or another workplace, shows them again.
// UI thread only.
class OutstandingDefectAcknowledgement
{
public:
    static OutstandingDefectAcknowledgement &instance();

    // An empty id is ignored.
    void acknowledge(const QString &vehicleId);
    bool isAcknowledged(const QString &vehicleId) const;
    void clear();

private:
    OutstandingDefectAcknowledgement() = default;

    QSet<QString> m_vehicleIds;
};
