#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"
#include "platform/ui/dialogs.h"
#include "rota/shift.h"
#include "widgets/office_scroll_place.h"
#include "widgets/page_load.h"
#include "workplace/company.h"

class CompanyService;
class DefectService;
class ShiftService;

// What one load of the defect page read: no defect when the id matched none of the workplace.
struct OfficeDefectDetailData
{
    std::optional<Defect> defect;
    QList<DefectEvent> events;
    QList<DefectAttachment> attachments;
    std::optional<Company> company;
    std::optional<Shift> shift;
};

// The office page of one defect ("/office/defect/<id>"): its facts, photos and history, and
// the seven office actions, each reloading the page after it succeeds.
class OfficeDefectDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDefectDetailScreen)

public:
    struct Options
    {
        // None: the real dialogs over this page. Tests answer from a script.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeDefectDetailScreen(QString defectId, QWidget *parent = nullptr);
    OfficeDefectDetailScreen(QString defectId, Options options, QWidget *parent);
    ~OfficeDefectDetailScreen() override;

    bool isBusy() const { return m_action.isBusy(); }
    // The data on screen; none while loading or after a failed load.
    const std::optional<OfficeDefectDetailData> &shownData() const { return m_load.data(); }
    void refresh();

    // "14/03/2025 06:00–14:30 · Early run": the shift's stored start date, its times in the
    // company's zone and its notes.
    static QString shiftLabel(const Shift &shift, const Company &company);

Q_SIGNALS:
    // The page has laid out a new state (loading, failed, not found or loaded).
    void stateShown();
    // An action has finished, whatever its outcome.
    void actionFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<OfficeDefectDetailData> readAll();
    QCoro::Task<PageAction::Work> promptRectify();
    QCoro::Task<PageAction::Work> promptStatus();
    QCoro::Task<PageAction::Work> promptSeverity();
    QCoro::Task<PageAction::Work> promptAssign();
    QCoro::Task<PageAction::Work> promptNote();
    QCoro::Task<PageAction::Work> promptVehicleStatus();
    void render();
    QWidget *buildLoaded(const OfficeDefectDetailData &data);
    QWidget *buildActions(const OfficeDefectDetailData &data);
    DefectService &defects();

    QString m_defectId;
    std::unique_ptr<DefectService> m_defectService;
    std::unique_ptr<CompanyService> m_companyService;
    // Not found: the id matched no defect of the workplace.
    PageLoad<OfficeDefectDetailData> m_load;
    PageAction m_action;
    // A reload of the shown record keeps the page where the user had scrolled it.
    OfficeScrollPlace m_scrollPlace;
    QWidget *m_body = nullptr;
    QWidget *m_content = nullptr;
};
