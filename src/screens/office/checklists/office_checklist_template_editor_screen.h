#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/company_checklist_template.h"
#include "platform/ui/dialogs.h"

class CompanyChecklistTemplateService;
class QPushButton;
class QVBoxLayout;

// "/office/checklist-templates/:templateId": the items of one template. Switches, drags,
// additions and deletions change a working copy only; "Save" stores it as the next version and
// "Reset to default" replaces it with the built-in items of the vehicle type.
class OfficeChecklistTemplateEditorScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeChecklistTemplateEditorScreen)

public:
    struct Options
    {
        // None: the real dialogs over the page's window. Tests answer from a script.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeChecklistTemplateEditorScreen(QString templateId, QWidget *parent = nullptr);
    OfficeChecklistTemplateEditorScreen(QString templateId, Options options, QWidget *parent);
    ~OfficeChecklistTemplateEditorScreen() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const QList<CompanyChecklistTemplateItem> &items() const { return m_items; }

    // Moves the item at `from` to the gap `to` (counted before it is taken out).
    void reorderItems(qsizetype from, qsizetype to);

private:
    QCoro::Task<> _load();
    QCoro::Task<> _save();
    QCoro::Task<> _resetToDefault();
    QCoro::Task<> _addCustomItem();
    // One write of the template (a save, a reset) with every action held: then the stored
    // template and its message, or the failure's message and the page as it was.
    QCoro::Task<> storeTemplate(
        std::function<QCoro::Task<CompanyChecklistTemplate>(CompanyChecklistTemplateService &)>
            write,
        std::function<QString(const CompanyChecklistTemplate &)> done);
    void _showPreview();
    void _updateItem(
        qsizetype index,
        const std::function<CompanyChecklistTemplateItem(CompanyChecklistTemplateItem)> &change);
    void _deleteItem(qsizetype index);
    QList<QWidget *> _headerActions(bool compact, const std::optional<CompanyChecklistTemplate> &t);
    QWidget *_templateDetailsSection();
    QWidget *_checklistItemsSection();
    QWidget *_templateItemCard(qsizetype index, bool divider);
    void redraw();

    QString m_templateId;
    platform::ui::Dialogs *m_dialogs;
    platform::ui::WidgetDialogs m_ownDialogs;
    std::optional<CompanyChecklistTemplate> m_template;
    QList<CompanyChecklistTemplateItem> m_items;
    bool m_loading = true;
    bool m_saving = false;
    QString m_error;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPushButton *m_addButton = nullptr;
    QWidget *m_itemsList = nullptr;
};
