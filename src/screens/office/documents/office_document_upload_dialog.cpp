/*
 * Shows the form for uploading a company document or a new version of one, checks what was entered
 * and hands it to the document service. The dialog owns the chosen recipients: the driver panel
 * reports a wanted change through its callback, and the dialog stores it and gives it back with
 * setSelected(). Most widget state is drawn by refresh() from the dialog's fields, so code that
 * changes one of those fields calls it afterwards. Loading, picking and saving run as detached
 * coroutines, which check a QPointer after a wait before they touch the dialog again.
 */
#include "screens/office/documents/office_document_upload_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "documents/company_document_service.h"
#include "documents/office_compliance_presentation.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/user_service.h"

namespace {

namespace UploadRules = OfficeCompliancePresentation;

// The label is made without a parent; the layout it is added to places it under the form's widget,
// which then owns it.
QLabel *uploadFieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    return label;
}

// The failure's own sentence, as the facade wrote it (no "Bad state:" or mapping).
QString uploadFailureText(const std::exception &error)
{
    // The cast gives null for exceptions from outside the platform's error type, and those fall
    // back to what(). An empty text from either source becomes the general sentence, so the user
    // never gets a blank message.
    const auto *own = dynamic_cast<const platform::Error *>(&error);
    const QString text = own ? own->message() : QString::fromUtf8(error.what());
    return text.isEmpty() ? QStringLiteral("Something went wrong. Please try again.") : text;
}

} // namespace

// The panel never changes its own selection on a click. It calls onChanged with the list it wants
// and waits for setSelected(), so onChanged must be callable and its receiver must answer, or the
// boxes and the count drift from the stored selection.
DocumentDriverSelectPanel::DocumentDriverSelectPanel(QList<AppUser> drivers, QStringList selected,
                                                     OnChanged onChanged, QWidget *parent)
    : QWidget(parent)
    , m_drivers(std::move(drivers))
    , m_selected(std::move(selected))
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("documentDriverSelectPanel"));
    auto *layout = OfficeLayouts::column(this);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("driverSearchEdit"));
    m_search->setPlaceholderText(QStringLiteral("Search drivers"));
    m_search->setAccessibleName(QStringLiteral("Search drivers"));
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, AppPalette::slate),
                        QLineEdit::LeadingPosition);
    // Typing only changes which rows are listed. Drivers hidden by the search stay selected and
    // still count in the label.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    layout->addWidget(m_search);
    auto *countRow = new QHBoxLayout;
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("selectedCountLabel"));
    m_selectAll = new QPushButton(QStringLiteral("Select all"));
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_selectAll->setProperty("variant", QStringLiteral("text"));
    auto *clear = new QPushButton(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("clearSelectionButton"));
    clear->setProperty("variant", QStringLiteral("text"));
    // The search is applied at the moment of the click, so only the drivers listed then are handed
    // to the rule. Its answer is passed on as the complete new selection, not as an addition.
    connect(m_selectAll, &QPushButton::clicked, this,
            [this] { m_onChanged(UploadRules::selectAllShown(_filtered())); });
    // An empty list drops the whole selection, including drivers the search is hiding.
    connect(clear, &QPushButton::clicked, this, [this] { m_onChanged({}); });
    countRow->addWidget(m_count, 1);
    countRow->addWidget(m_selectAll);
    countRow->addWidget(clear);
    layout->addLayout(countRow);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("driverListScroll"));
    // Lets the list follow the viewport's width and grow as rebuild() adds rows after the widget
    // has been set.
    scroll->setWidgetResizable(true);
    // Room for a few drivers even inside the form's own scrolling.
    scroll->setMinimumHeight(150);
    // A longer list scrolls inside the panel instead of pushing the rest of the form down.
    scroll->setMaximumHeight(240);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    m_listLayout = OfficeLayouts::column(list);
    scroll->setWidget(list);
    layout->addWidget(scroll);
    // Has to come last: rebuild() uses the search field, the count label, the select-all button
    // and the list layout made above.
    rebuild();
}

DocumentDriverSelectPanel::~DocumentDriverSelectPanel() = default;

// Replaces the drivers but keeps the search text and the selection. Selected ids without a
// matching driver are kept too, so three ids with only two of them in the list still read "3
// selected".
void DocumentDriverSelectPanel::setDrivers(QList<AppUser> drivers)
{
    m_drivers = std::move(drivers);
    rebuild();
}

void DocumentDriverSelectPanel::setSelected(QStringList selected)
{
    m_selected = std::move(selected);
    // The rows stay: a ticked box that was rebuilt would take the keyboard focus with it, and
    // the form would hand it on to the next field with its text selected.
    m_count->setText(QString::number(m_selected.size()) + QStringLiteral(" selected"));
    for (QCheckBox *box : findChildren<QCheckBox *>(QStringLiteral("driverSelectBox"))) {
        // setChecked() would otherwise emit toggled, and the row's handler would report a change
        // the user never made, sending the selection round the loop again.
        const QSignalBlocker quiet(box);
        box->setChecked(m_selected.contains(box->property("driverId").toString()));
    }
}

QList<AppUser> DocumentDriverSelectPanel::_filtered() const
{
    return UploadRules::filteredDrivers(m_drivers, m_search->text());
}

// Throws away the rows and builds them again from the drivers that pass the search. Used when the
// list itself changes; a change of selection alone goes through setSelected(), which keeps the
// rows.
void DocumentDriverSelectPanel::rebuild()
{
    // Taking index 0 until nothing is left also removes the trailing stretch, which has no widget.
    // Were it left behind, every rebuild would add one more.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        // takeAt() hands over the layout item, and deleting it does not delete the widget it held,
        // so the two are disposed of separately.
        delete item;
    }
    m_count->setText(QString::number(m_selected.size()) + QStringLiteral(" selected"));
    const QList<AppUser> shown = _filtered();
    m_selectAll->setEnabled(!shown.isEmpty());
    for (const AppUser &driver : shown) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("driverSelectRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
        auto *box = new QCheckBox;
        box->setObjectName(QStringLiteral("driverSelectBox"));
        box->setAccessibleName(driver.displayName);
        // setSelected() reads this property to find out which driver a box stands for.
        box->setProperty("driverId", driver.id);
        // Set before toggled is connected, so filling in a row is not reported as a user's choice.
        box->setChecked(m_selected.contains(driver.id));
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(driver.displayName);
        name->setObjectName(QStringLiteral("driverSelectName"));
        OfficeFonts::apply(name, AppType::label, AppWeight::semiBold, AppPalette::ink);
        auto *email = new QLabel(driver.email);
        OfficeFonts::apply(email, AppType::caption, AppWeight::regular, AppPalette::slate);
        texts->addWidget(name);
        texts->addWidget(email);
        rowLayout->addWidget(box);
        rowLayout->addLayout(texts, 1);
        // Copied because driver refers into the local list, which is gone by the time the box is
        // clicked.
        const QString id = driver.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool checked) {
            // Handed on after the click has finished: the answer sets every row's box.
            const QStringList next = UploadRules::toggledSelection(m_selected, id, checked);
            QMetaObject::invokeMethod(
                this, [this, next] { m_onChanged(next); }, Qt::QueuedConnection);
        });
        m_listLayout->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    m_listLayout->addStretch(1);
}

// An empty family means a new document; otherwise only its id is kept, and the save replaces that
// family's document. The dialogs pointer is neither owned nor checked, so it must be valid
// whenever a date is picked. Messages go to the parent's window, which is still there after this
// dialog closes.
OfficeDocumentUploadDialog::OfficeDocumentUploadDialog(
    std::optional<CompanyDocument> family, std::shared_ptr<CompanyDocumentService> documentService,
    platform::ui::Dialogs *dialogs, QWidget *parent)
    : QDialog(parent)
    , m_replaceFamilyId(family ? std::optional<QString>(family->familyId) : std::nullopt)
    , m_documentService(std::move(documentService))
    , m_dialogs(dialogs)
    , m_messageHost(parent ? parent->window() : nullptr)
    , m_publishAt(platform::DateTime::nowLocal())
{
    setObjectName(QStringLiteral("officeDocumentUploadDialog"));
    setWindowTitle(m_replaceFamilyId ? QStringLiteral("Upload new version")
                                     : QStringLiteral("Upload document"));
    setFixedWidth(560);
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(windowTitle());
    heading->setObjectName(QStringLiteral("uploadDialogTitle"));
    OfficeFonts::apply(heading, 18, AppWeight::bold, AppPalette::ink);
    outer->addWidget(heading);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, AppSpacing::sm, 0);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The rules supply the starting title, description, category and acknowledgement for both
    // cases, so the fields below need no branch of their own.
    const OfficeDocumentUploadValues start = UploadRules::uploadStartFor(family);
    m_title = new QLineEdit(start.title);
    m_title->setObjectName(QStringLiteral("documentTitleEdit"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("documentDescriptionEdit"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    // By default a plain text edit inserts a tab character, which would trap keyboard users in
    // this field.
    m_description->setTabChangesFocus(true);
    // Two text lines plus a fixed allowance: with a line spacing of 17 the field is 17 * 2 + 24 =
    // 58 pixels high.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 24);
    m_description->setPlainText(start.description);
    m_category = new QLineEdit(start.category);
    m_category->setObjectName(QStringLiteral("documentCategoryEdit"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    layout->addWidget(uploadFieldLabel(QStringLiteral("Title")));
    layout->addWidget(m_title);
    layout->addWidget(uploadFieldLabel(QStringLiteral("Description")));
    layout->addWidget(m_description);
    layout->addWidget(uploadFieldLabel(QStringLiteral("Category")));
    layout->addWidget(m_category);

    m_fileButton = new QPushButton;
    m_fileButton->setObjectName(QStringLiteral("chooseFileButton"));
    m_fileButton->setProperty("variant", QStringLiteral("outlined"));
    // A click handler cannot await, so the coroutine is started detached, with a text naming the
    // task. The other buttons that start waiting work do the same.
    connect(m_fileButton, &QPushButton::clicked, this,
            [this] { platform::runDetached(_pickFile(), QStringLiteral("pick document file")); });
    layout->addWidget(m_fileButton);

    m_acknowledge = new QCheckBox(QStringLiteral("Require acknowledgement"));
    m_acknowledge->setObjectName(QStringLiteral("requireAcknowledgementSwitch"));
    m_acknowledge->setChecked(start.requiresAcknowledgement);
    layout->addWidget(m_acknowledge);

    auto *publishRow = new QHBoxLayout;
    m_publishLabel = new QLabel;
    m_publishLabel->setObjectName(QStringLiteral("publishDateLabel"));
    auto *changePublish = new QPushButton(QStringLiteral("Change"));
    changePublish->setObjectName(QStringLiteral("changePublishDateButton"));
    changePublish->setProperty("variant", QStringLiteral("text"));
    changePublish->setAccessibleName(QStringLiteral("Change publish date"));
    connect(changePublish, &QPushButton::clicked, this, [this] {
        platform::runDetached(pickPublishDate(), QStringLiteral("pick publish date"));
    });
    publishRow->addWidget(uploadFieldLabel(QStringLiteral("Publish date")));
    publishRow->addWidget(m_publishLabel, 1);
    publishRow->addWidget(changePublish);
    layout->addLayout(publishRow);

    auto *expiryRow = new QHBoxLayout;
    m_expiryLabel = new QLabel;
    m_expiryLabel->setObjectName(QStringLiteral("expiryDateLabel"));
    auto *setExpiry = new QPushButton(QStringLiteral("Set"));
    setExpiry->setObjectName(QStringLiteral("setExpiryDateButton"));
    setExpiry->setProperty("variant", QStringLiteral("text"));
    setExpiry->setAccessibleName(QStringLiteral("Set expiry date"));
    connect(setExpiry, &QPushButton::clicked, this, [this] {
        platform::runDetached(pickExpiryDate(), QStringLiteral("pick expiry date"));
    });
    expiryRow->addWidget(uploadFieldLabel(QStringLiteral("Expiry date (optional)")));
    expiryRow->addWidget(m_expiryLabel, 1);
    expiryRow->addWidget(setExpiry);
    layout->addLayout(expiryRow);

    m_allDrivers = new QRadioButton(QStringLiteral("All active drivers"));
    m_allDrivers->setObjectName(QStringLiteral("allDriversRadio"));
    // Checked before toggled is connected. Otherwise refresh() would run here, while the panel and
    // the Cancel and Save buttons do not exist yet.
    m_allDrivers->setChecked(true);
    m_selectedDrivers = new QRadioButton(QStringLiteral("Selected drivers"));
    m_selectedDrivers->setObjectName(QStringLiteral("selectedDriversRadio"));
    auto *scopeGroup = new QButtonGroup(this);
    scopeGroup->addButton(m_allDrivers);
    scopeGroup->addButton(m_selectedDrivers);
    // Switching radios makes both of them emit toggled, one with false and one with true. Acting
    // only on true sets the scope and redraws once per switch.
    connect(m_allDrivers, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_scope = DocumentAssignmentScope::allDrivers;
            refresh();
        }
    });
    connect(m_selectedDrivers, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_scope = DocumentAssignmentScope::selectedDrivers;
            refresh();
        }
    });
    layout->addWidget(m_allDrivers);
    layout->addWidget(m_selectedDrivers);
    // The panel starts with no drivers and no selection; _loadDrivers() fills both. The callback
    // runs only after a user action, by which time m_panel has been assigned.
    m_panel = new DocumentDriverSelectPanel({}, {}, [this](QStringList next) {
        m_selected = std::move(next);
        m_panel->setSelected(m_selected);
    });
    layout->addWidget(m_panel);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_saveButton = new QPushButton(QStringLiteral("Save"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    // Enter in a one-line field presses this button.
    m_saveButton->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { platform::runDetached(_save(), QStringLiteral("upload company document")); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_saveButton);
    outer->addLayout(buttons);
    resize(560, 820);
    // Needs every widget made above, so it comes after the last of them and before the load that
    // may change them.
    refresh();
    platform::runDetached(_loadDrivers(), QStringLiteral("document recipients load"));
}

OfficeDocumentUploadDialog::~OfficeDocumentUploadDialog() = default;

// Uses the parent's window while it exists. With no parent, or once that window is gone, the
// message appears over this dialog's own window.
void OfficeDocumentUploadDialog::say(const QString &text)
{
    platform::ui::showTransientMessage(m_messageHost ? m_messageHost.data() : window(), text);
}

// Copies the fields into the widgets and changes no field itself, so it can be called at any time
// after construction and as often as needed.
void OfficeDocumentUploadDialog::refresh()
{
    m_fileButton->setText(m_file ? m_file->fileName : QStringLiteral("Choose file"));
    m_fileButton->setIcon(
        MaterialIcons::icon(m_picking ? QStringLiteral("hourglass_top") : QStringLiteral("upload"),
                            18, AppPalette::brandBlue));
    m_fileButton->setAccessibleName(m_file ? QString(QStringLiteral("File ") + m_file->fileName)
                                           : QStringLiteral("Choose file"));
    m_fileButton->setEnabled(!m_picking && !m_saving);
    m_publishLabel->setText(UploadRules::instantText(m_publishAt));
    m_expiryLabel->setText(m_expiresAt ? UploadRules::instantText(*m_expiresAt)
                                       : QStringLiteral("No expiry"));
    // Hiding the panel leaves the selection alone, so switching to all drivers and back shows the
    // same boxes ticked.
    m_panel->setVisible(m_scope == DocumentAssignmentScope::selectedDrivers);
    m_cancel->setEnabled(!m_saving);
    // A new version waits for the family's recipients, or it would go to all drivers.
    m_saveButton->setEnabled(!m_saving && (m_driversLoaded || !m_replaceFamilyId));
    m_saveButton->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
}

// Loads the drivers and, for a new version, the family's present recipients, then puts both into
// the form in one step. Answers that arrive when the dialog is gone or not visible are dropped
// without driversSettled, so the dialog must be on screen by then.
QCoro::Task<> OfficeDocumentUploadDialog::_loadDrivers()
{
    const QPointer<OfficeDocumentUploadDialog> self = this;
    if (!m_users)
        m_users = std::make_unique<UserService>();
    UserService *users = m_users.get();
    QList<AppUser> drivers;
    try {
        const QList<AppUser> all = co_await users->getUsers();
        for (const AppUser &user : all) {
            if (user.role == UserRole::driver)
                drivers.append(user);
        }
    } catch (const std::exception &) {
        // Not reported: the list stays empty and a selected-drivers save is refused.
    }
    std::optional<OfficeCompliancePresentation::DocumentRecipients> recipients;
    // The dialog may have been destroyed during the first wait, so self is tested before the
    // member is read.
    if (self && m_replaceFamilyId) {
        // These copies live in the coroutine, so the service and the id stay valid even if the
        // dialog is destroyed during the request.
        const std::shared_ptr<CompanyDocumentService> service = m_documentService;
        const QString familyId = *m_replaceFamilyId;
        try {
            const QList<DocumentAssignment> assignments
                = co_await service->getAssignmentsForFamily(familyId);
            recipients = UploadRules::recipientsOf(assignments);
        } catch (const std::exception &) {
            // Not reported either: the form stays on all active drivers, as it shows.
        }
    }
    if (!self || !isVisible())
        co_return;
    m_drivers = drivers;
    m_driversLoaded = true;
    m_panel->setDrivers(m_drivers);
    // Empty for a new document, which keeps whatever the user has chosen while the drivers were
    // loading.
    if (recipients) {
        m_selected = recipients->driverIds;
        m_panel->setSelected(m_selected);
        // The radio's toggle sets the scope and redraws.
        (recipients->scope == DocumentAssignmentScope::selectedDrivers ? m_selectedDrivers
                                                                       : m_allDrivers)
            ->setChecked(true);
    }
    // Still needed after the radio: setting one that is already checked emits nothing, and Save
    // depends on m_driversLoaded, which has just changed.
    refresh();
    Q_EMIT driversSettled();
}

// Marks the pick as running, which disables the file button so that a second picker cannot be
// opened, and shows the outcome once it returns.
QCoro::Task<> OfficeDocumentUploadDialog::_pickFile()
{
    const QPointer<OfficeDocumentUploadDialog> self = this;
    m_picking = true;
    refresh();
    std::optional<PickedDocumentFile> picked;
    // The error is kept as text rather than shown in the handler, so that the check that the
    // dialog still exists comes first.
    std::optional<QString> failure;
    try {
        picked = co_await DocumentFilePicker::pickDocument();
    } catch (const std::exception &error) {
        failure = uploadFailureText(error);
    }
    if (!self || !isVisible())
        co_return;
    // A pick that returns nothing or fails leaves the earlier file in place.
    if (picked)
        m_file = std::move(picked);
    if (failure)
        say(*failure);
    m_picking = false;
    refresh();
    Q_EMIT pickSettled();
}

QCoro::Task<> OfficeDocumentUploadDialog::pickPublishDate()
{
    const QPointer<OfficeDocumentUploadDialog> self = this;
    platform::ui::DatePickRequest request;
    request.title = QStringLiteral("Publish date");
    // The stored value is an instant, so it is turned into local time first; otherwise the picker
    // could open on the neighbouring day.
    request.initial = m_publishAt.toLocal().date();
    request.first = QDate(2020, 1, 1);
    request.last = QDate(2100, 1, 1);
    const std::optional<QDate> day = co_await m_dialogs->pickDate(request);
    if (!self || !day)
        co_return;
    // Only year, month and day are passed on. The time of day the field got when the dialog opened
    // is not carried over.
    m_publishAt = platform::DateTime::local(day->year(), day->month(), day->day());
    refresh();
}

QCoro::Task<> OfficeDocumentUploadDialog::pickExpiryDate()
{
    const QPointer<OfficeDocumentUploadDialog> self = this;
    const QDate today = platform::DateTime::nowLocal().date();
    platform::ui::DatePickRequest request;
    request.title = QStringLiteral("Expiry date");
    // Opens on the expiry already set, or on today when there is none. Cancelling changes neither.
    request.initial = m_expiresAt ? m_expiresAt->toLocal().date() : today;
    request.first = today;
    request.last = QDate(2100, 1, 1);
    const std::optional<QDate> day = co_await m_dialogs->pickDate(request);
    if (!self || !day)
        co_return;
    m_expiresAt = platform::DateTime::local(day->year(), day->month(), day->day());
    refresh();
}

// Gathers the form, lets the rules refuse it, then uploads or replaces. A refusal or a failure
// leaves the dialog open with the entries intact, and only a success accepts it.
QCoro::Task<> OfficeDocumentUploadDialog::_save()
{
    const QPointer<OfficeDocumentUploadDialog> self = this;
    OfficeDocumentUploadValues values;
    values.title = m_title->text();
    values.description = m_description->toPlainText();
    values.category = m_category->text();
    values.file = m_file;
    values.requiresAcknowledgement = m_acknowledge->isChecked();
    values.publishedAt = m_publishAt;
    values.expiresAt = m_expiresAt;
    values.scope = m_scope;
    // Passed on whatever the scope is, so ids ticked earlier are included even when all drivers
    // are chosen.
    values.selectedDriverIds = m_selected;
    values.replaceFamilyId = m_replaceFamilyId;
    // Checked before m_saving is set, so a refusal has no disabled buttons to restore.
    if (const std::optional<QString> refusal = UploadRules::uploadRefusal(values)) {
        say(*refusal);
        Q_EMIT saveSettled();
        co_return;
    }
    m_saving = true;
    refresh();
    // Built from the values read above, so edits made to the fields during the upload do not reach
    // it.
    const DocumentUploadRequest request = UploadRules::uploadRequest(values);
    // Holding a share of the service keeps it alive until the upload ends, even if the dialog is
    // destroyed meanwhile.
    const std::shared_ptr<CompanyDocumentService> service = m_documentService;
    const std::optional<QString> familyId = m_replaceFamilyId;
    std::optional<CompanyDocument> saved;
    std::optional<QString> failure;
    try {
        if (familyId)
            saved = co_await service->replaceDocument(*familyId, request);
        else
            saved = co_await service->uploadDocument(request);
    } catch (const std::exception &error) {
        failure = uploadFailureText(error);
    }
    // Dismissed while saving: the upload is done, but nobody waits for it here.
    if (!self || !isVisible())
        co_return;
    // Reset for success and failure alike, so that after a failure Save and Cancel work again.
    m_saving = false;
    refresh();
    if (failure) {
        say(*failure);
        Q_EMIT saveSettled();
        co_return;
    }
    // Stored before the signal and accept(), so that whoever reacts to either finds the saved
    // document in place.
    m_saved = std::move(saved);
    Q_EMIT saveSettled();
    accept();
}
