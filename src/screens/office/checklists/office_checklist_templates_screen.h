#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "checks/company_checklist_template.h"
#include "platform/async/generation.h"
#include "platform/ui/dialogs.h"

class CompanyChecklistTemplateService;
class OfficeListPage;
class OfficeWeightedTableRow;

// "/office/checklist-templates": the workplace's checklist templates, archived ones included.
// The first load of a visit makes sure the built-in templates exist and every vehicle has one;
// the page creates, duplicates, renames, archives and previews templates and opens the editor.
class OfficeChecklistTemplatesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeChecklistTemplatesScreen)

public:
    struct Options
    {
        // None: the real dialogs over the page's window. Tests answer from a script.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeChecklistTemplatesScreen(QWidget *parent = nullptr);
    OfficeChecklistTemplatesScreen(Options options, QWidget *parent);
    ~OfficeChecklistTemplatesScreen() override;

    // Lists again (the defaults step runs once per visit); only the newest load is shown.
    void _reload();
    bool isLoading() const { return m_loading; }

private:
    QCoro::Task<> _load(platform::Generation::Ticket ticket);
    void redraw();
    QWidget *_menu(const CompanyChecklistTemplate &checklist);
    QWidget *templatesTable();
    OfficeWeightedTableRow *_templateTableRow(const CompanyChecklistTemplate &checklist);
    // The narrow and compact forms' row: the name over "<type> · v<version> · <status>", the
    // status pill and the menu; the list page lays it in a row that opens the editor.
    QWidget *_templateMobileRow(const CompanyChecklistTemplate &checklist, bool compact);
    void handleMenuChoice(const QString &value, const CompanyChecklistTemplate &checklist);
    QCoro::Task<> _createTemplate();
    QCoro::Task<> _duplicate(CompanyChecklistTemplate checklist);
    QCoro::Task<> _rename(CompanyChecklistTemplate checklist);
    QCoro::Task<> _archive(CompanyChecklistTemplate checklist);
    // One call of the service: its failure's message shown, else the list read again and the
    // editor opened on the template it made, if any (the call's result: its id, or empty).
    QCoro::Task<> act(std::function<QCoro::Task<QString>(CompanyChecklistTemplateService &)> call);
    void _showPreview(const CompanyChecklistTemplate &checklist);
    void openEditor(const QString &templateId);
    void showFailure(const QString &text);

    platform::ui::Dialogs *m_dialogs;
    platform::ui::WidgetDialogs m_ownDialogs;
    platform::Generation m_loads;
    bool m_seeded = false;
    bool m_loading = true;
    QString m_error;
    QList<CompanyChecklistTemplate> m_templates;
    OfficeListPage *m_list = nullptr;
};
