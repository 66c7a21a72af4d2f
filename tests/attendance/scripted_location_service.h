#pragma once

#include <QList>
#include <QObject>
#include <memory>
#include <optional>

#include "attendance/location_service.h"

namespace attendancetest {

// Signals when a test lets a held fix go.
class FixGate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FixGate)

public:
    FixGate() = default;
    void release();
    bool released = false;

signals:
    void opened();
};

// What every location service made for one test shares: the answers still to give, in order
// (once they run out, every request fails with a time-out), and the bounds asked for.
struct ScriptedLocations
{
    QList<LocationResult> answers;
    QList<std::optional<double>> requestedBounds;
    // Set: every request waits until the gate opens (a slow fix).
    std::shared_ptr<FixGate> gate;

    static LocationResult fixAt(double latitude, double longitude, double accuracy);
};

class ScriptedLocationService final : public LocationService
{
public:
    explicit ScriptedLocationService(std::shared_ptr<ScriptedLocations> script);

    QCoro::Task<LocationResult> getCurrentLocation(std::optional<double> maxAccuracyMetres,
                                                   std::chrono::milliseconds) override;

private:
    std::shared_ptr<ScriptedLocations> m_script;
};

} // namespace attendancetest
