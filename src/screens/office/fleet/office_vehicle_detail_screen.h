#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

#include "screens/office/fleet/office_vehicle_detail_data.h"
#include "widgets/office_scroll_place.h"
#include "widgets/page_load.h"

struct OfficeVehicleDetailServices;
class QPushButton;

namespace platform::ui {
class Dialogs;
}

// "/office/vehicle/:vehicleId": one vehicle over a week, a month or a custom range, with its
// maintenance block; changes its operational status and checklist template and signs off the
// use in progress.
class OfficeVehicleDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleDetailScreen)

public:
    struct Options
    {
        // None: the real dialogs over this page.
        platform::ui::Dialogs *dialogs = nullptr;
        // None: the system clock.
        std::function<platform::DateTime()> now;
    };

    explicit OfficeVehicleDetailScreen(QString vehicleId, QWidget *parent = nullptr);
    OfficeVehicleDetailScreen(QString vehicleId, Options options, QWidget *parent);
    ~OfficeVehicleDetailScreen() override;

    void refresh();
    VehicleDetailRange range() const { return m_range; }
    VehicleDetailSection section() const { return m_section; }
    bool isBusy() const { return m_busy; }
    // The last load's result; none while loading or after a failure.
    const std::optional<VehicleDetailData> &data() const { return m_load.data(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void stateShown();

private:
    QCoro::Task<> load();
    QCoro::Task<VehicleDetailData> readAll(VehicleDetailRange range,
                                           std::optional<std::pair<QDate, QDate>> custom);
    QCoro::Task<> setRange(VehicleDetailRange range);
    QCoro::Task<> changeOperationalStatus(Vehicle vehicle);
    QCoro::Task<> signOff(ShiftVehicleUsage usage);
    QCoro::Task<> changeChecklistTemplate(Vehicle vehicle);
    void setBusy(bool busy);
    void render();
    QWidget *buildLoaded();
    // The phone's drill-down: the vehicle with its records, or the one section opened.
    QWidget *buildCompact();
    // The parts both arrangements show.
    QPushButton *buildOpenDriverButton(const ShiftVehicleUsage &usage);
    QPushButton *buildSignOffButton(const ShiftVehicleUsage &usage);
    QWidget *buildMaintenance(const Vehicle &vehicle);
    bool compact() const;
    void openSection(std::optional<VehicleDetailSection> section);
    QWidget *buildSection();
    void selectSection(VehicleDetailSection section);
    void keepSectionRoom();
    void noteChipsPlace();
    void keepChipsInPlace();
    platform::DateTime now() const;
    std::shared_ptr<OfficeVehicleDetailServices> services();

    QString m_vehicleId;
    Options m_options;
    // Holds the page's dialogs: the given ones, else the real ones over the page.
    PageAction m_action;
    // Made on first use, then shared with each read and action in flight.
    std::shared_ptr<OfficeVehicleDetailServices> m_services;
    // Loaded without a vehicle: the id matched none of the workplace.
    PageLoad<VehicleDetailData> m_load;
    // A reload of the shown record keeps the page where the user had scrolled it.
    OfficeScrollPlace m_scrollPlace;
    VehicleDetailRange m_range = VehicleDetailRange::week;
    VehicleDetailSection m_section = VehicleDetailSection::overview;
    std::optional<std::pair<QDate, QDate>> m_custom;
    bool m_busy = false;
    // The phone's section drilled into; none: the vehicle itself.
    std::optional<VehicleDetailSection> m_openSection;
    bool m_shownCompact = false;
    QWidget *m_body = nullptr;
    QWidget *m_content = nullptr;
    QPointer<QWidget> m_sectionHolder;
    // The chips and the maintenance block above them, which loads on its own and changes height
    // when it lands: while the view is scrolled past the block's top, the chips keep their place
    // in the view (their distance from its top) through such a change.
    QPointer<QWidget> m_sectionBar;
    QPointer<QWidget> m_maintenanceBlock;
    std::optional<int> m_chipsInView;
    bool m_keepingChips = false;
    QList<QPointer<QPushButton>> m_busyControls;
};
