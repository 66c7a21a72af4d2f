#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/driver_availability_summary.h"
#include "comms/announcement.h"
#include "comms/driver_notification.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "pages/driver/driver_home_presentation.h"
#include "rota/shift.h"
#include "time/company_clock.h"
#include "workplace/company.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The driver's unread notifications at the top of the home, one at a time, with dismissal,
// paging and the shown one's action. The home owns the list and carries out every action.
class DriverNotificationBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverNotificationBanner)

public:
    using NotificationAction = std::function<void(const DriverNotification &)>;
    struct Callbacks
    {
        std::function<void()> onDismissAll;
        NotificationAction onDismiss;
        NotificationAction onOpenShift;
        // Given only once the home has loaded its data.
        NotificationAction onConfirmArrival{};
        // The position the driver paged to, for the next banner to start from.
        std::function<void(int)> onPositionChanged{};
        // An arrival confirmation runs: its button waits, disabled, until it ends.
        bool confirmingArrival = false;
    };

    struct TypeLook
    {
        QString heading;
        QColor color;
        QString icon;
        QString status;
    };
    static TypeLook lookFor(DriverNotificationType type);

    // The position that keeps the notification shown before in view when the list changes.
    static int keptPosition(const QList<DriverNotification> &previous, int position,
                            const QList<DriverNotification> &next);

    DriverNotificationBanner(QList<DriverNotification> notifications, int position,
                             Callbacks callbacks, QWidget *parent = nullptr);
    ~DriverNotificationBanner() override;

    int position() const { return m_position; }
    const DriverNotification &shown() const;
    void goNext();
    void goPrevious();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QList<DriverNotification> m_notifications;
    int m_position = 0;
    Callbacks m_callbacks;
    QWidget *m_content = nullptr;
};

// One row of the outstanding actions card.
struct DriverHomeOutstandingItem
{
    QString id;
    QString title;
    QString detail;
    QString route;
    bool urgent = false;
    QString icon;

    bool operator==(const DriverHomeOutstandingItem &) const = default;
};

// What the driver still has to do today: a due Plimsorra check, out-of-service vehicles of
// today's shifts, announcements and a pending availability request; each row opens its screen.
class DriverHomeOutstandingActionsCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeOutstandingActionsCard)

public:
    struct Inputs
    {
        Company company;
        QList<Shift> todayShifts;
        QHash<QString, Vehicle> vehiclesById;
        AttendanceByShiftId attendanceByShiftId;
        std::optional<ShiftVehicleUsage> activeUsage;
        // The home's main button already starts the Plimsorra check.
        bool primaryStartsPlimSorra = false;
    };
    struct Summaries
    {
        DriverAnnouncementSummary announcements;
        DriverAvailabilitySummary availability;
    };

    // Both asked at once; none when either fails.
    static QCoro::Task<std::optional<Summaries>> fetchSummaries();

    static QList<DriverHomeOutstandingItem> syncItems(const Inputs &inputs);
    static QList<DriverHomeOutstandingItem>
    announcementItems(const DriverAnnouncementSummary &summary);
    static QList<DriverHomeOutstandingItem>
    availabilityItems(const DriverAvailabilitySummary &summary);
    // Summary items first, then the derived ones; a repeated id keeps its first row.
    static QList<DriverHomeOutstandingItem> items(const Inputs &inputs,
                                                  const std::optional<Summaries> &summaries);

    DriverHomeOutstandingActionsCard(const Inputs &inputs,
                                     const std::optional<Summaries> &summaries,
                                     std::function<void(const QString &)> onOpen,
                                     QWidget *parent = nullptr);
    ~DriverHomeOutstandingActionsCard() override;

    const QList<DriverHomeOutstandingItem> &shownItems() const { return m_items; }

private:
    QList<DriverHomeOutstandingItem> m_items;
};

// The vehicle the driver is expected to use on the shown shift, inside the today-shift card.
class DriverHomeVehicleSnapshotCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeVehicleSnapshotCard)

public:
    struct Inputs
    {
        std::optional<Shift> shift;
        QHash<QString, Vehicle> vehiclesById;
        std::optional<ShiftVehicleUsage> activeUsage;
        QSet<QString> carriedVehicleIds;
        // Open defects by vehicle id, read after the home is drawn: until they are in (or when
        // their read failed) the vehicle's status alone gives its line.
        QHash<QString, int> openDefectsByVehicleId{};
    };

    static std::optional<Vehicle> assignedVehicle(const Inputs &inputs);
    static bool shouldShow(const Inputs &inputs);
    // Falls back on the registration shown.
    static QString vehicleDisplayName(const Vehicle &vehicle, const QString &registration);
    static std::optional<QString> vehicleSubtitle(const Vehicle &vehicle);

    explicit DriverHomeVehicleSnapshotCard(const Inputs &inputs, QWidget *parent = nullptr);
    ~DriverHomeVehicleSnapshotCard() override;

    QString title() const { return m_title; }
    QString registration() const { return m_registration; }
    bool showsPlate() const { return m_showsPlate; }
    std::optional<QString> subtitle() const { return m_subtitle; }
    std::optional<QString> odometer() const { return m_odometer; }
    // The registrations of the shift's out-of-service vehicles, when any.
    QStringList blockedRegistrations() const { return m_blocked; }

private:
    QString m_title;
    QString m_registration;
    bool m_showsPlate = false;
    std::optional<QString> m_subtitle;
    std::optional<QString> m_odometer;
    QStringList m_blocked;
};

// The home's shortcut cards: log fuel, log tread depth and report a defect. Each is none when it
// does not apply.
namespace DriverHomeShortcutCards {
QWidget *fuelCheck(const Company &company, std::function<void(const QString &)> onOpen);
QWidget *treadCheck(const Company &company, std::function<void(const QString &)> onOpen);
QWidget *reportDefect(const std::optional<ShiftVehicleUsage> &activeUsage,
                      const QHash<QString, Vehicle> &vehiclesById,
                      std::function<void(const QString &)> onOpen);
} // namespace DriverHomeShortcutCards

// Today's attendance and Plimsorra events as a short timeline.
class DriverHomeRecentActivity final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeRecentActivity)

public:
    static constexpr int maxEvents = 5;

    struct Event
    {
        platform::DateTime time;
        QString text;
        bool current = false;

        bool operator==(const Event &) const = default;
    };
    // Earliest first, at most five.
    static QList<Event> events(const QList<Shift> &todayShifts,
                               const AttendanceByShiftId &attendanceByShiftId,
                               const std::optional<ShiftVehicleUsage> &activeUsage);

    DriverHomeRecentActivity(const CompanyClock &clock, const QList<Shift> &todayShifts,
                             const AttendanceByShiftId &attendanceByShiftId,
                             const std::optional<ShiftVehicleUsage> &activeUsage,
                             QWidget *parent = nullptr);
    ~DriverHomeRecentActivity() override;

    const QList<Event> &shownEvents() const { return m_events; }

private:
    QList<Event> m_events;
};
