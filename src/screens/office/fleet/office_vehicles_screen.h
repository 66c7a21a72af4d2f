#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "screens/office/fleet/office_vehicle_editor.h"
#include "screens/office/fleet/office_vehicles_rules.h"
#include "widgets/page_load.h"

class CheckService;
class DefectService;
class OfficeListPage;
class OfficeVehiclesTableModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ShiftVehicleUsageService;
class QVBoxLayout;
class VehicleService;

// The workplace's vehicles ("/office/vehicles", and inside the fleet hub's overview): a search,
// the status filter and a table whose rows open the vehicle page, switch a vehicle active and open
// the editor; in a narrow window and on a phone, cards that open the vehicle page when tapped and
// a sheet of the editor and the active switch when held. A handheld tablet's compact frame keeps
// the six filter chips and lays the cards two abreast, each on its own surface.
class OfficeVehiclesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehiclesScreen)

public:
    struct Options
    {
        // Inside another page: no frame and no title of its own.
        bool embedded = false;
        // None: the facades' reads. The benchmark hands in its own.
        std::function<QCoro::Task<VehiclesBoardData>()> load;
        // None: the editor dialog. Tests may answer for it.
        std::function<QCoro::Task<bool>(QPointer<QWidget>, std::shared_ptr<VehicleService>,
                                        VehicleEditorRequest)>
            openEditor;
    };

    explicit OfficeVehiclesScreen(QWidget *parent = nullptr);
    OfficeVehiclesScreen(Options options, QWidget *parent);
    ~OfficeVehiclesScreen() override;

    void refresh();
    VehicleListFilter filter() const { return m_filter; }
    OfficeVehiclesTableModel *model() const { return m_model; }
    QTableView *table() const;
    OfficeListPage *list() const { return m_list; }
    // Re-applies search and filter to the loaded vehicles; nothing is fetched.
    void applyFilters();

Q_SIGNALS:
    // After each change of what the body shows: loading, failed, or the list.
    void stateShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The desktop frame's toolbar; the compact frame's with the "Show" list (a phone) or with the
    // chips (a handheld tablet).
    enum class ToolbarForm { wide, phone, tablet };

    QCoro::Task<VehiclesBoardData> readAll();
    QCoro::Task<> setActive(QString vehicleId, bool active);
    QCoro::Task<> openEditor(std::optional<Vehicle> vehicle);
    void render();
    void selectFilter(VehicleListFilter filter);
    void fitColumns();
    bool compact() const;
    ToolbarForm toolbarForm() const;
    void buildToolbar(ToolbarForm form);
    void showToolbarForState();
    QWidget *buildTable();
    QWidget *buildCard(int row);
    QWidget *buildEmptyState();
    void openActionsSheet(int row);
    void clearFilters();
    void applyCountLine();

    Options m_options;
    std::shared_ptr<VehicleService> m_vehicleService;
    std::shared_ptr<ShiftVehicleUsageService> m_usageService;
    std::shared_ptr<DefectService> m_defectService;
    std::shared_ptr<CheckService> m_checkService;
    PageLoad<VehiclesBoardData> m_load;
    VehicleListFilter m_filter = VehicleListFilter::all;
    // The toolbar takes the compact arrangement (a round add button, the "Show" list or the chips,
    // and the count) in the compact frame, where it shows only once the list has loaded.
    QVBoxLayout *m_toolbarSlot = nullptr;
    QPointer<QWidget> m_toolbar;
    std::optional<ToolbarForm> m_toolbarForm;
    QPointer<QLineEdit> m_search;
    QPointer<QComboBox> m_show;
    QPointer<QLabel> m_countLine;
    QList<QPair<VehicleListFilter, QPointer<QPushButton>>> m_chips;
    QPushButton *m_retry = nullptr;
    OfficeListPage *m_list = nullptr;
    OfficeVehiclesTableModel *m_model = nullptr;
    QPointer<QTableView> m_table;
};
