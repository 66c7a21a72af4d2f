#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/time/date_time.h"

namespace platform {

// A circle the platform watches, reported back by its id only.
struct WatchedRegion
{
    QString id;
    double latitude = 0;
    double longitude = 0;
    double radiusMetres = 0;

    bool operator==(const WatchedRegion &) const = default;
};

enum class RegionCrossing { enter, exit };

// What the platform reports when the device crosses a watched circle.
struct RegionCrossingReport
{
    QString regionId;
    RegionCrossing crossing = RegionCrossing::enter;
    DateTime detectedAt; // UTC
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> accuracyMetres;

    bool operator==(const RegionCrossingReport &) const = default;
};

// The device's region monitoring: a set of circles replaced as a whole, and the crossings of
// them. Crossings go first to the background handler, when one is set (the platform wakes the
// app for it even when it is closed), then to the crossed signal of the running app.
class RegionMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegionMonitor)

public:
    using BackgroundHandler = std::function<void(const RegionCrossingReport &)>;

    explicit RegionMonitor(QObject *parent = nullptr)
        : QObject(parent)
    { }
    ~RegionMonitor() override = default;

    // Replaces every circle watched before. Throws when the platform refuses.
    virtual QCoro::Task<> watchRegions(QList<WatchedRegion> regions) = 0;
    virtual QCoro::Task<> stopWatching() = 0;
    virtual QList<WatchedRegion> watchedRegions() const = 0;

    void setBackgroundHandler(BackgroundHandler handler)
    {
        m_backgroundHandler = std::move(handler);
    }
    bool hasBackgroundHandler() const { return static_cast<bool>(m_backgroundHandler); }

signals:
    void crossed(const RegionCrossingReport &report);

protected:
    void deliver(const RegionCrossingReport &report);

private:
    BackgroundHandler m_backgroundHandler;
};

// Our own region monitoring for the phone build and the tests: it keeps the circles in memory
// and reports a crossing when told one happened (crossRegion) or when a simulated position
// moves in or out of a circle (moveTo).
class SimulatedRegionMonitor final : public RegionMonitor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimulatedRegionMonitor)

public:
    explicit SimulatedRegionMonitor(QObject *parent = nullptr);

    QCoro::Task<> watchRegions(QList<WatchedRegion> regions) override;
    QCoro::Task<> stopWatching() override;
    QList<WatchedRegion> watchedRegions() const override { return m_regions; }

    // Reports the crossing of a watched circle; false (and nothing reported) for an id that is
    // not watched.
    bool crossRegion(const QString &regionId, RegionCrossing crossing,
                     std::optional<DateTime> at = std::nullopt,
                     std::optional<double> latitude = std::nullopt,
                     std::optional<double> longitude = std::nullopt,
                     std::optional<double> accuracyMetres = std::nullopt);
    // Moves the simulated device and reports every circle it entered or left, exits first.
    void moveTo(double latitude, double longitude, double accuracyMetres = 10,
                std::optional<DateTime> at = std::nullopt);
    // The message of the failure the next watch or stop throws; none: they succeed.
    void failNextCallWith(std::optional<QString> message) { m_nextFailure = std::move(message); }

private:
    void throwPendingFailure();
    bool isInside(const WatchedRegion &region) const;

    QList<WatchedRegion> m_regions;
    QStringList m_inside; // ids of the circles the simulated position is in
    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    std::optional<QString> m_nextFailure;
};

} // namespace platform
