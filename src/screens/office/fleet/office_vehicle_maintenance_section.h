#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/odometer_unit.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "platform/async/generation.h"

class MaintenanceService;

namespace platform::ui {
class Dialogs;
}

// The rules of the vehicle page's maintenance block: which item each card shows and what counts.
namespace VehicleMaintenanceBlockRules {
enum class Card { pmi, mot, service };
QString cardTitle(Card card);
// The first unarchived item of the card's kind, in the order given.
std::optional<VehicleMaintenanceItem> itemFor(Card card,
                                              const QList<VehicleMaintenanceItem> &items);
int overdueCount(const QList<VehicleMaintenanceItem> &items);
// "1 overdue maintenance item", "2 overdue maintenance items".
QString overdueText(int count);
// The first unarchived, not completed item: what the block's "Complete" records.
std::optional<VehicleMaintenanceItem> firstToComplete(const QList<VehicleMaintenanceItem> &items);
// "15000 km".
QString mileageText(qint64 mileage, OdometerUnit unit);
} // namespace VehicleMaintenanceBlockRules

// The vehicle's next PMI, MOT and service with a banner of overdue items; schedules, edits and
// completes through the maintenance dialogs and reloads itself after each change.
class OfficeVehicleMaintenanceSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleMaintenanceSection)

public:
    OfficeVehicleMaintenanceSection(QString vehicleId, OdometerUnit unit,
                                    platform::ui::Dialogs &dialogs, QWidget *parent = nullptr);
    ~OfficeVehicleMaintenanceSection() override;

    void refresh();
    bool isLoaded() const { return m_items.has_value(); }

Q_SIGNALS:
    void stateShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<> completeFirstAvailable();
    QCoro::Task<> complete(VehicleMaintenanceItem item);
    QCoro::Task<> edit(VehicleMaintenanceItem item);
    QCoro::Task<> schedule();
    void render(const QString &failure = QString());
    QWidget *card(VehicleMaintenanceBlockRules::Card card, bool compact);

    QString m_vehicleId;
    OdometerUnit m_unit;
    platform::ui::Dialogs &m_dialogs;
    std::shared_ptr<MaintenanceService> m_service;
    platform::Generation m_loads;
    std::optional<QList<VehicleMaintenanceItem>> m_items;
    QWidget *m_content = nullptr;
    // The form of the loaded block shown now.
    bool m_shownCompact = false;
};
