/*
 * Builds the dialogs used when editing checklist templates: one asks for a new template's name and
 * vehicle type, one for a custom item's title, description and category, and one shows the enabled
 * items for reading only. The two input dialogs just collect values; their buttons end in accept()
 * or reject(), and the caller then reads the getters while the dialog object still exists. Their
 * combo boxes keep the enum value as an int in the item data, so the getters do not depend on
 * label text or row order. The preview opens without waiting for an answer and deletes itself when
 * closed.
 */
#include "screens/office/checklists/checklist_template_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "checks/checklist_template_editing.h"
#include "checks/company_checklist_template_service.h"
#include "platform/ui/dialog_shell.h"
#include "widgets/office_checklist_templates/office_checklist_templates_views.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

// Cancel as a text button, then the main answer filled on the right.
QWidget *checklistDialogButtons(QDialog *dialog, const QString &confirmLabel,
                                const char *confirmName)
{
    // Created without a parent; the dialog's layout adopts the row when it is added there, so the
    // dialog then owns it and both buttons.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppSpacing::sm, 0, 0);
    layout->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default, so Cancel would answer the Enter key once it had
    // the focus. With this off, Enter goes to the confirm button instead.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(cancel);
    auto *confirm = new QPushButton(confirmLabel);
    confirm->setObjectName(QLatin1String(confirmName));
    confirm->setDefault(true);
    // Nothing is checked before accepting: an empty field still ends in Accepted, so the caller
    // has to test the values it reads.
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(confirm);
    return row;
}

} // namespace

QLabel *checklistDialogHeading(const QString &text)
{
    // Window-modal dialogs show no title bar of their own on every platform.
    QLabel *heading
        = OfficeFonts::wrappedLabel(text, AppType::title, AppWeight::bold, AppPalette::ink);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    return heading;
}

CreateChecklistTemplateDialog::CreateChecklistTemplateDialog(QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit)
    , m_type(new QComboBox)
{
    setObjectName(QStringLiteral("createTemplateDialog"));
    setMinimumWidth(440);
    setWindowTitle(QStringLiteral("Create checklist template"));
    m_name->setObjectName(QStringLiteral("templateNameEdit"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Bus plimsorra"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_type->setObjectName(QStringLiteral("vehicleTypeCombo"));
    m_type->setAccessibleName(QStringLiteral("Vehicle type"));
    for (VehicleType type : CompanyChecklistTemplateService::builtinTypes())
        m_type->addItem(VehicleTypeX::label(type), int(type));
    // Bus is looked up by its stored int, wherever it stands in the list. If it were not listed,
    // findData() would give -1 and the combo would show no selection.
    m_type->setCurrentIndex(m_type->findData(int(VehicleType::bus)));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Vehicle type"), m_type);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(checklistDialogHeading(windowTitle()));
    layout->addLayout(form);
    layout->addWidget(checklistDialogButtons(this, QStringLiteral("Create"), "createButton"));
    m_name->setFocus();
}

CreateChecklistTemplateDialog::~CreateChecklistTemplateDialog() = default;

// Gives the text exactly as typed, with spaces at either end kept, unlike itemTitle() in the other
// dialog.
QString CreateChecklistTemplateDialog::name() const
{
    return m_name->text();
}

// Turns the int stored with the selected row back into the enum. With no selection the data is an
// invalid variant and toInt() yields 0.
VehicleType CreateChecklistTemplateDialog::vehicleType() const
{
    return static_cast<VehicleType>(m_type->currentData().toInt());
}

AddCustomChecklistItemDialog::AddCustomChecklistItemDialog(QWidget *parent)
    : QDialog(parent)
    , m_title(new QLineEdit)
    , m_description(new QPlainTextEdit)
    , m_category(new QComboBox)
{
    setObjectName(QStringLiteral("addCustomItemDialog"));
    setMinimumWidth(440);
    setWindowTitle(QStringLiteral("Add custom item"));
    m_title->setObjectName(QStringLiteral("itemTitleEdit"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_description->setObjectName(QStringLiteral("itemDescriptionEdit"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    // A plain text edit would otherwise take Tab as input; this way Tab moves on to the category.
    m_description->setTabChangesFocus(true);
    const int line = m_description->fontMetrics().lineSpacing();
    // With a line spacing of 17 pixels the box is 2 * 17 + 16 = 50 pixels high. This limits only
    // what is visible: longer text scrolls and is returned in full.
    m_description->setFixedHeight(2 * line + 16);
    m_category->setObjectName(QStringLiteral("itemCategoryCombo"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    for (ChecklistItemCategory category : ChecklistItemCategoryX::values())
        m_category->addItem(ChecklistItemCategoryX::sectionTitle(category), int(category));
    // Selected by value like the vehicle type, so the order of the categories can change freely.
    m_category->setCurrentIndex(m_category->findData(int(ChecklistItemCategory::companyExtras)));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), m_title);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Category"), m_category);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(checklistDialogHeading(windowTitle()));
    layout->addLayout(form);
    layout->addWidget(checklistDialogButtons(this, QStringLiteral("Add"), "addButton"));
    m_title->setFocus();
}

AddCustomChecklistItemDialog::~AddCustomChecklistItemDialog() = default;

// Trimming turns a title of spaces only into an empty one, which the editor screen treats as no
// item.
QString AddCustomChecklistItemDialog::itemTitle() const
{
    return m_title->text().trimmed();
}

// Only the ends are trimmed; line breaks inside the text stay.
QString AddCustomChecklistItemDialog::description() const
{
    return m_description->toPlainText().trimmed();
}

ChecklistItemCategory AddCustomChecklistItemDialog::category() const
{
    return static_cast<ChecklistItemCategory>(m_category->currentData().toInt());
}

QDialog *showChecklistTemplatePreview(QWidget *parent, const CompanyChecklistTemplate &checklist,
                                      bool withFailureRules)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("templatePreviewDialog"));
    // Closing destroys the dialog, so the returned pointer must not be used after that unless it
    // is guarded.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Preview · ") + checklist.name);
    auto *list = new QWidget;
    list->setFixedWidth(420);
    auto *rows = OfficeLayouts::column(list, 0);
    const QList<CompanyChecklistTemplateItem> items = checklist.enabledItems();
    // Without enabled items the loop below adds nothing, so a sentence takes the place of the
    // list.
    if (items.isEmpty()) {
        QLabel *empty
            = OfficeFonts::wrappedLabel(QStringLiteral("No enabled checklist items."),
                                        AppType::body, AppWeight::regular, AppPalette::ink);
        empty->setObjectName(QStringLiteral("previewEmptyLabel"));
        rows->addWidget(empty);
    }
    for (qsizetype index = 0; index < items.size(); ++index) {
        const CompanyChecklistTemplateItem &item = items.at(index);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("previewItem"));
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(0, AppSpacing::sm, 0, AppSpacing::sm);
        column->setSpacing(AppSpacing::xxs);
        QLabel *title = OfficeFonts::wrappedLabel(item.title, AppType::body, AppWeight::semiBold,
                                                  AppPalette::ink);
        title->setObjectName(QStringLiteral("previewItemTitleLabel"));
        column->addWidget(title);
        QLabel *facts = OfficeFonts::wrappedLabel(
            ChecklistTemplateEditing::previewLine(item, withFailureRules), AppType::caption,
            AppWeight::regular, AppPalette::slate);
        facts->setObjectName(QStringLiteral("previewItemLineLabel"));
        column->addWidget(facts);
        rows->addWidget(row);
        // Dividers go between rows only: three items get two, a single item none.
        if (index + 1 < items.size())
            rows->addWidget(officeChecklistTemplatesDivider());
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setMinimumWidth(440);
    // Has to come after the rows are added, as the size hint depends on them. A list 200 pixels
    // high gives a minimum of 208; one of 900 is capped at 480 and scrolls.
    scroll->setMinimumHeight(std::min(480, list->sizeHint().height() + 8));
    auto *buttons = new QDialogButtonBox;
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    // The Close button has the reject role, so a click reaches the dialog through the box's
    // rejected signal and ends in the deletion set up above.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(checklistDialogHeading(dialog->windowTitle()));
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    platform::ui::openInShell(dialog);
    return dialog;
}
