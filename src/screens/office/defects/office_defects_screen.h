#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"
#include "checks/office_defect_rules.h"
#include "fleet/vehicle.h"
#include "widgets/office_list_page.h"
#include "widgets/page_load.h"

class DefectService;
class OfficeDefectsTableModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class VehicleService;

// What one load of the register read: every defect, newest reported first, and every vehicle.
struct OfficeDefectsPageData
{
    QList<Defect> defects;
    QList<Vehicle> vehicles;
};

// The office defect register ("/office/defects"): five counts over every defect, filters by
// status, severity and vehicle and a search, and the matching defects as a table (rows where the
// room is narrow) whose rows open the defect page. It changes nothing itself.
class OfficeDefectsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDefectsScreen)

public:
    struct Options
    {
        // None: the facades' reads. Tests and the benchmark hand in their own.
        std::function<QCoro::Task<OfficeDefectsPageData>()> load;
        // None: the system clock, for "Resolved recently".
        std::function<platform::DateTime()> now;
    };

    explicit OfficeDefectsScreen(QWidget *parent = nullptr);
    OfficeDefectsScreen(Options options, QWidget *parent);
    ~OfficeDefectsScreen() override;

    void refresh();
    const DefectRegisterFilter &filter() const { return m_filter; }
    OfficeDefectsTableModel *model() const { return m_model; }
    QTableView *table() const;
    // The list under the counts and filters: a table wide, rows narrow and compact.
    OfficeListPage *list() const { return m_list; }
    // Re-applies the filters to the loaded defects; nothing is fetched.
    void applyFilters();

Q_SIGNALS:
    void stateShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<OfficeDefectsPageData> readAll();
    void render();
    QWidget *buildLoaded();
    QWidget *buildTable();
    QWidget *buildDefectRow(int row);
    void fitColumns();

    Options m_options;
    std::unique_ptr<DefectService> m_defectService;
    std::unique_ptr<VehicleService> m_vehicleService;
    PageLoad<OfficeDefectsPageData> m_load;
    DefectRegisterFilter m_filter;
    OfficeListPage *m_list = nullptr;
    // The form the counts and filters were laid out for.
    OfficeListPage::Form m_headerForm = OfficeListPage::Form::wide;
    QLineEdit *m_search = nullptr;
    OfficeDefectsTableModel *m_model = nullptr;
    QPointer<QTableView> m_table;
};
