#pragma once

#include <QDialog>
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/async/generation.h"
#include "rota/shift_template_service.h"
#include "screens/office/rota/shift_template_editor_dialog.h"

class QVBoxLayout;

// Every template of the workplace, active and inactive, in a sheet over the rota page (70 % of
// its window high): created, edited, deactivated and reactivated from here, never deleted.
class OfficeShiftTemplatesSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeShiftTemplatesSheet)

public:
    OfficeShiftTemplatesSheet(ShiftTemplateService service, ShiftTemplateChoices choices,
                              QWidget *parent = nullptr);
    ~OfficeShiftTemplatesSheet() override;

    bool isLoading() const { return m_loading; }

Q_SIGNALS:
    // A load of the list finished, well or not.
    void loadSettled();
    // A change started from the sheet ended, whatever its outcome.
    void actionSettled();

private:
    void reload();
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<> createTemplate();
    QCoro::Task<> handleAction(QString action, ShiftTemplate shiftTemplate);
    void render();
    QWidget *buildRow(const ShiftTemplate &shiftTemplate);

    ShiftTemplateService m_service;
    ShiftTemplateChoices m_choices;
    std::optional<QList<ShiftTemplate>> m_templates;
    bool m_loading = true;
    platform::Generation m_loads;
    platform::Generation m_alive;
    QVBoxLayout *m_body = nullptr;
};

// Opens the sheet over the parent's window; completes when it is closed.
QCoro::Task<> showOfficeShiftTemplatesSheet(QWidget *parent, ShiftTemplateService service,
                                            ShiftTemplateChoices choices);
