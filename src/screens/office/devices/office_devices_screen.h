#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "devices/company_device.h"
#include "devices/office_devices_presentation.h"
#include "platform/async/generation.h"
#include "platform/ui/dialogs.h"

class QLineEdit;
class QPushButton;
class OfficeListPage;
class OfficeWeightedTableRow;

// "/office/devices": the workplace's registered phones and tablets with search and filters;
// makes setup codes for shared devices and renames, disables, re-enables and removes devices.
class OfficeDevicesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDevicesScreen)

public:
    struct Options
    {
        // None: the real dialogs over the page's window. Tests answer from a script.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeDevicesScreen(QWidget *parent = nullptr);
    OfficeDevicesScreen(Options options, QWidget *parent);
    ~OfficeDevicesScreen() override;

    // Starts a new load; the list shows the last load started.
    void _reload();
    bool isLoading() const { return m_loading; }

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<> _refresh();
    QCoro::Task<> _generateSetupCode();
    QCoro::Task<> _showActivity(CompanyDevice device);
    QCoro::Task<> _renameDevice(CompanyDevice device);
    QCoro::Task<> _toggleActive(CompanyDevice device);
    QCoro::Task<> _deleteDevice(CompanyDevice device);
    QPushButton *_setupCodeButton();
    QWidget *_devicesToolbar();
    QWidget *_devicesTable(const QList<CompanyDevice> &devices);
    OfficeWeightedTableRow *_devicesTableRow(const CompanyDevice &device);
    // The narrow and compact forms' row: the mode's icon tile, the name over "<mode> · <status>
    // · Last seen <time>", and the actions menu.
    QWidget *_deviceRow(const CompanyDevice &device);
    QWidget *_deviceActionsMenu(const CompanyDevice &device);
    QWidget *_devicesEmptyState(bool filtered);
    void selectFilter(OfficeDevicesPresentation::DeviceFilter filter);
    void redraw();

    platform::ui::Dialogs *m_dialogs;
    platform::ui::WidgetDialogs m_ownDialogs;
    platform::Generation m_loads;
    bool m_loading = true;
    bool m_failed = false;
    QList<CompanyDevice> m_devices;
    QString m_query;
    OfficeDevicesPresentation::DeviceFilter m_filter = OfficeDevicesPresentation::DeviceFilter::all;
    QLineEdit *m_search = nullptr;
    QList<QPushButton *> m_chips;
    // The devices that pass the search and the filter, as listed.
    QList<CompanyDevice> m_shown;
    OfficeListPage *m_list = nullptr;
};
