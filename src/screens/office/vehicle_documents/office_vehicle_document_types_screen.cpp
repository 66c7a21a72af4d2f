/*
 * Lists the vehicle document types and lets the user add or edit one in a dialog. The screen's
 * reload() fetches the types into m_types, and render() tells the frame how many there are, while
 * the list page calls back for a table or for single mobile rows. Clicks lead to showEditor(),
 * which allows one dialog at a time and shares the screen's service with it. The dialog gathers
 * its fields in draft(), sends them in save() and emits saved(), upon which the screen loads the
 * list again.
 */
#include "screens/office/vehicle_documents/office_vehicle_document_types_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_document_presentation.h"
#include "fleet/vehicle_document_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialog_shell.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/office_vehicle_docs_chrome.h"

// A given type means edit and none means add; m_type decides the title, the starting values and
// what draft() carries over.
VehicleDocTypeEditor::VehicleDocTypeEditor(std::optional<VehicleDocumentType> type,
                                           std::shared_ptr<VehicleDocumentService> service,
                                           QWidget *parent)
    : QDialog(parent)
    , m_type(std::move(type))
    , m_service(std::move(service))
    , m_name(new QLineEdit)
    , m_description(new QPlainTextEdit)
    , m_requiresExpiry(new QCheckBox(QStringLiteral("Requires expiry")))
    , m_error(new QLabel)
    , m_save(new QPushButton(QStringLiteral("Save")))
    , m_cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setObjectName(QStringLiteral("vehicleDocTypeEditor"));
    setWindowTitle(m_type ? QStringLiteral("Edit type") : QStringLiteral("Add document type"));
    setMinimumWidth(440);
    auto *layout = new QVBoxLayout(this);
    // Reads the window title back, so setWindowTitle() has to come first.
    auto *title = officeVehicleDocsText(windowTitle(), QStringLiteral("title"), {}, true);
    title->setObjectName(QStringLiteral("vehicleDocTypeEditorTitle"));
    layout->addWidget(title);

    m_name->setObjectName(QStringLiteral("vehicleDocTypeNameEdit"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_description->setObjectName(QStringLiteral("vehicleDocTypeDescriptionEdit"));
    m_description->setPlaceholderText(QStringLiteral("Description"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    // A plain text edit otherwise takes Tab as input, which would hold keyboard users in the
    // description.
    m_description->setTabChangesFocus(true);
    // Room for about two lines: with a line spacing of 17 the height is 17 * 2 + 24 = 58.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 24);
    m_requiresExpiry->setObjectName(QStringLiteral("vehicleDocTypeRequiresExpirySwitch"));
    // A new type starts with expiry required; an existing one keeps its own setting.
    m_requiresExpiry->setChecked(m_type ? m_type->requiresExpiry : true);
    if (m_type) {
        m_name->setText(m_type->name);
        // A built-in type's name is shown but locked, while its description and expiry flag stay
        // editable.
        m_name->setEnabled(!m_type->isBuiltin);
        m_description->setPlainText(m_type->description.value_or(QString()));
    }
    layout->addWidget(officeVehicleDocsText(QStringLiteral("Name"), QStringLiteral("bodySmall")));
    layout->addWidget(m_name);
    layout->addWidget(
        officeVehicleDocsText(QStringLiteral("Description"), QStringLiteral("bodySmall")));
    layout->addWidget(m_description);
    layout->addWidget(m_requiresExpiry);
    m_error->setObjectName(QStringLiteral("vehicleDocTypeEditorError"));
    // The label shows text made from a caught error; plain format keeps it from being read as
    // markup.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {red};")));
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("vehicleDocTypeCancelButton"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_save->setObjectName(QStringLiteral("vehicleDocTypeSaveButton"));
    // Lets Enter in the name field press Save.
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this,
            [this] { platform::runDetached(save(), QStringLiteral("save document type")); });
}

VehicleDocTypeEditor::~VehicleDocTypeEditor() = default;

// The id, reminder days, active flag and display order have no control in the dialog, so an edit
// copies them through; otherwise the save would send the draft's defaults in their place. A new
// type keeps those defaults. Outer spaces are cut from the typed text: "  Lease " is sent as
// "Lease".
VehicleDocumentTypeDraft VehicleDocTypeEditor::draft() const
{
    VehicleDocumentTypeDraft draft;
    if (m_type) {
        draft.id = m_type->id;
        draft.reminderDays = m_type->reminderDays;
        draft.active = m_type->active;
        draft.displayOrder = m_type->displayOrder;
    }
    // A built-in's name is not the editor's to change.
    draft.name = (m_type && m_type->isBuiltin) ? m_type->name : m_name->text().trimmed();
    draft.description = m_description->toPlainText().trimmed();
    draft.requiresExpiry = m_requiresExpiry->isChecked();
    return draft;
}

QCoro::Task<> VehicleDocTypeEditor::save()
{
    // The dialog can be destroyed during the await, for instance along with its parent screen, so
    // members are touched afterwards only if this is still set.
    const QPointer<VehicleDocTypeEditor> self = this;
    // The draft and the service are held as locals of the coroutine: typing during the save does
    // not alter what is sent, and the service outlives the dialog if need be.
    const VehicleDocumentTypeDraft sent = draft();
    const std::shared_ptr<VehicleDocumentService> service = m_service;
    // With both buttons off, a second click cannot start another save and Cancel cannot close the
    // dialog under a running one.
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_error->hide();
    std::optional<QString> failure;
    try {
        co_await service->upsertDocumentType(sent);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!self)
        co_return;
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    // A refused save returns before accept(), so the dialog stays open with its fields as typed
    // and Save ready for another try.
    if (failure) {
        m_error->setText(*failure);
        m_error->show();
        Q_EMIT saveSettled();
        co_return;
    }
    // Both signals go out before accept(), which closes the dialog; showEditor() has set it to be
    // deleted on close.
    Q_EMIT saved();
    Q_EMIT saveSettled();
    accept();
}

OfficeVehicleDocumentTypesScreen::OfficeVehicleDocumentTypesScreen(QWidget *parent)
    : QWidget(parent)
    , m_service(std::make_shared<VehicleDocumentService>())
{
    setObjectName(QStringLiteral("officeVehicleDocumentTypes"));
    auto *add = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white),
                                QStringLiteral("Add type"));
    add->setObjectName(QStringLiteral("vehicleDocAddTypeButton"));
    connect(add, &QPushButton::clicked, this, [this] { showEditor(std::nullopt); });
    // Asked once, at construction, so the header keeps this form for the life of the screen.
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    QWidget *header = officeSubpageHeader(
        QStringLiteral("Document types"),
        QStringLiteral("Built-in and custom vehicle document categories"), {add}, false, desktop);

    OfficeListPage::Options list;
    list.table = [this] { return buildTable(); };
    list.row = [this](int row) { return buildMobileRow(row); };
    // The index is checked against the current m_types, which may be unset or have a different
    // length by the time a row is opened.
    list.open = [this](int row) {
        if (m_types && row >= 0 && row < m_types->size())
            showEditor(m_types->at(row));
    };
    // No types: nothing under the header but its "Add type".
    list.emptyState = [] { return new QWidget; };
    // The scaffold scrolls the page as one column.
    list.scrollsRows = false;
    m_list = new OfficeListPage(std::move(list));
    OfficeRecordPage::Options frame;
    frame.above = {header};
    frame.forget = [this] { m_types.reset(); };
    frame.render = [this] { render(); };
    frame.showsBack = true;
    m_frame = new OfficeRecordPage(this, std::move(frame));
    // The list goes into the frame before the first load, since render() addresses it through
    // showOn().
    m_frame->show({m_list});
    reload();
}

OfficeVehicleDocumentTypesScreen::~OfficeVehicleDocumentTypesScreen() = default;

bool OfficeVehicleDocumentTypesScreen::isLoading() const
{
    return m_frame->isLoading();
}

// The fetch works on a copy of the service pointer, and only the commit closure it returns writes
// m_types.
void OfficeVehicleDocumentTypesScreen::reload()
{
    m_frame->load(
        [this, service = m_service]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto types = co_await service->listDocumentTypes(true);
            co_return [this, types = std::move(types)] { m_types = types; };
        },
        QStringLiteral("vehicle document types load"), [this] { Q_EMIT loadSettled(); });
}

// An unset count means nothing is loaded, while 0 means a load that found no types; passing 0 for
// both would blur the two.
void OfficeVehicleDocumentTypesScreen::render()
{
    m_frame->showOn(m_list, QStringLiteral("Loading types…"),
                    m_types ? std::optional<qsizetype>(m_types->size()) : std::nullopt);
}

QWidget *OfficeVehicleDocumentTypesScreen::buildTypeEnd(const VehicleDocumentType &type)
{
    if (type.isBuiltin)
        return new OfficeVehicleDocsBuiltinChip;
    // The text is drawn in the icon font and stands for a glyph, so the tooltip and accessible
    // name carry the readable wording.
    auto *edit = new QPushButton(QStringLiteral("edit"));
    edit->setObjectName(QStringLiteral("vehicleDocTypeEditButton"));
    edit->setToolTip(QStringLiteral("Edit"));
    edit->setAccessibleName(QStringLiteral("Edit ") + type.name);
    edit->setFont(AppTheme::iconFont(20));
    edit->setProperty("variant", QStringLiteral("text"));
    // Captures a copy of the type, because the reference points into m_types, which a reload
    // replaces.
    connect(edit, &QPushButton::clicked, this, [this, type] { showEditor(type); });
    return edit;
}

// Needs m_types to be set, as it is dereferenced without a check. The column figures 4, 5 and 2
// are repeated in the header and in each row and must be changed together to keep the columns
// aligned.
QWidget *OfficeVehicleDocumentTypesScreen::buildTable()
{
    QList<QWidget *> rows{OfficeVehicleDocsRow::header(
        {{4, QStringLiteral("Type")}, {5, QStringLiteral("Kind")}, {2, QString()}})};
    for (const VehicleDocumentType &type : *m_types) {
        auto *endHolder = new QWidget;
        auto *endLayout = OfficeLayouts::row(endHolder);
        endLayout->addStretch(1);
        endLayout->addWidget(buildTypeEnd(type));
        auto *row = new OfficeVehicleDocsRow(
            {{4, officeVehicleDocsText(type.name, QStringLiteral("body"), {}, true)},
             {5, officeVehicleDocsText(VehicleDocsRules::kindLabel(type))},
             {2, endHolder}},
            true);
        row->setObjectName(QStringLiteral("vehicleDocTypeRow"));
        row->setAccessibleName(type.name);
        // Activating the row opens the editor for built-in types as well, which show a chip in
        // place of an edit button.
        connect(row, &OfficeVehicleDocsRow::activated, this, [this, type] { showEditor(type); });
        rows.append(row);
    }
    return officeVehicleDocsCard(rows, QStringLiteral("vehicleDocTypesList"));
}

// An index outside the loaded types gives no widget: with three types, rows 0 to 2 are built and
// row 3 returns null.
QWidget *OfficeVehicleDocumentTypesScreen::buildMobileRow(int row)
{
    if (!m_types || row < 0 || row >= m_types->size())
        return nullptr;
    const VehicleDocumentType &type = m_types->at(row);
    return OfficeListPage::rowContent(QStringLiteral("vehicleDocTypeMobileRow"), type.name,
                                      {VehicleDocsRules::kindLabel(type)}, {buildTypeEnd(type)});
}

void OfficeVehicleDocumentTypesScreen::showEditor(std::optional<VehicleDocumentType> type)
{
    // m_editor is a QPointer that clears itself when the dialog is deleted, so further requests
    // are ignored until then and work again afterwards.
    if (m_editor)
        return;
    auto *editor = new VehicleDocTypeEditor(std::move(type), m_service, this);
    // Deletion on close is also what empties m_editor; without it a closed dialog would live on as
    // the screen's child and block the next one.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    connect(editor, &VehicleDocTypeEditor::saved, this, [this] { reload(); });
    platform::ui::openInShell(editor);
}
