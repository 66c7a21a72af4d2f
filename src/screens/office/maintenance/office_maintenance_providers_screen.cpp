/*
 * Lists the external repair providers, filtered by a search text and an archive switch, and edits
 * them in a dialog. reload() starts load(), which hands m_load a read with the current filters;
 * m_load calls back into render(), and the list page then asks buildTable(), buildProviderRow() or
 * buildEmptyState() for widgets made from the loaded data. The dialog saves through the service by
 * itself, and the page learns only whether it was accepted. Saving, archiving and restoring all
 * end in a fresh load, so the rows are never edited in place.
 */
#include "screens/office/maintenance/office_maintenance_providers_screen.h"
#include "platform/ui/router_view.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "maintenance/maintenance_repository.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

// Adds a caption and a field to the column, whose widget then owns both, and returns the field for
// save() to read. A missing value appears as an empty field, so after editing the two can no
// longer be told apart.
QLineEdit *providerEditorField(QVBoxLayout *column, const char *label, const char *name,
                               const std::optional<QString> &value)
{
    auto *caption = new QLabel(QString::fromLatin1(label));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
    column->addWidget(caption);
    auto *field = new QLineEdit(value.value_or(QString()));
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(QString::fromLatin1(label));
    column->addWidget(field);
    return field;
}

// Table cells show a dash for a missing value and for an empty one. The editor stores cleared
// fields as empty text, so both do occur.
QString providerCellText(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? *value : QStringLiteral("—");
}

} // namespace

// ---- editor ----

MaintenanceProviderEditorDialog::MaintenanceProviderEditorDialog(
    std::shared_ptr<MaintenanceService> service, std::optional<ExternalRepairProvider> provider,
    QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
{
    setObjectName(QStringLiteral("providerEditorDialog"));
    const bool editing = provider.has_value();
    // The id is what separates an edit from an addition in save(). It is set only when a provider
    // was passed in.
    if (provider)
        m_id = provider->id;
    // Falling back to a blank record lets the fields below be filled the same way in both modes.
    const ExternalRepairProvider shown = provider.value_or(ExternalRepairProvider{});
    setWindowTitle(editing ? QStringLiteral("Edit provider") : QStringLiteral("Add provider"));
    setMinimumWidth(460);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("providerEditorTitle"));
    OfficeFonts::apply(title, 18, AppWeight::bold, AppPalette::ink);
    column->addWidget(title);
    // The company name is a plain string and not an optional one like the other fields, so it is
    // wrapped here to fit the helper.
    m_company
        = providerEditorField(column, "Company name", "providerCompanyField",
                              editing ? std::optional<QString>(shown.companyName) : std::nullopt);
    m_contact
        = providerEditorField(column, "Contact name", "providerContactField", shown.contactName);
    m_phone = providerEditorField(column, "Phone", "providerPhoneField", shown.phone);
    m_email = providerEditorField(column, "Email", "providerEmailField", shown.email);
    m_address = providerEditorField(column, "Address", "providerAddressField", shown.address);
    auto *notesCaption = new QLabel(QStringLiteral("Notes"));
    notesCaption->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
    column->addWidget(notesCaption);
    m_notes = new QPlainTextEdit(shown.notes.value_or(QString()));
    m_notes->setObjectName(QStringLiteral("providerNotesField"));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    // Otherwise Tab would insert a tab character and keyboard users could not move on from the
    // notes to the buttons.
    m_notes->setTabChangesFocus(true);
    // Roughly three lines plus room for the frame: a line spacing of 17 gives 17 * 3 + 16 = 67
    // pixels. Longer notes scroll inside the field.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(m_notes);
    // Starts hidden and takes up no space until save() has a message for it. Plain text mode shows
    // characters such as < in a message as they are.
    m_failure = new QLabel;
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setObjectName(QStringLiteral("providerEditorFailure"));
    m_failure->setWordWrap(true);
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::red)));
    m_failure->hide();
    column->addWidget(m_failure);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("providerCancelButton"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("providerSaveButton"));
    // Enter in one of the single-line fields triggers Save. In the notes it still starts a new
    // line.
    m_save->setDefault(true);
    // The flag is tested as well as the button being disabled, so a second save cannot start while
    // one is running, which could create the same provider twice.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            platform::runDetached(save(), QStringLiteral("provider save"));
    });
    buttons->addWidget(m_save);
    column->addLayout(buttons);
}

// Tells a save() that is still waiting for the service that the dialog's widgets are gone.
MaintenanceProviderEditorDialog::~MaintenanceProviderEditorDialog()
{
    *m_alive = false;
}

// Sends the fields to the service and closes the dialog only on success. After a failure it stays
// open with everything as typed, so the user can correct it and try again.
QCoro::Task<> MaintenanceProviderEditorDialog::save()
{
    // Both copies belong to the coroutine, so they can be used after the await even if the dialog
    // has been destroyed by then.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_service;
    // Sent exactly as typed: nothing trimmed, an empty field as empty text.
    ExternalRepairProviderDraft draft;
    // All fields are read before the first await, so what is typed while the request is running
    // does not end up in it.
    draft.id = m_id;
    draft.companyName = m_company->text();
    draft.contactName = m_contact->text();
    draft.phone = m_phone->text();
    draft.email = m_email->text();
    draft.address = m_address->text();
    draft.notes = m_notes->toPlainText();
    // Set before the await, as control goes back to the event loop there and another click could
    // arrive.
    m_saving = true;
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_failure->hide();
    std::optional<QString> failure;
    try {
        co_await service->upsertProvider(draft);
    } catch (const std::exception &error) {
        // Only the text is kept here. Showing it has to wait until the flag below confirms that
        // the label still exists.
        failure = UserFacingError::from(error);
    }
    if (!*alive)
        co_return;
    // Undone after success and failure alike, since a failed save must leave the buttons usable.
    m_saving = false;
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    if (failure) {
        m_failure->setText(*failure);
        m_failure->show();
        co_return;
    }
    // Ends the dialog with the Accepted result, which is what makes showEditor() reload the list.
    accept();
}

// ---- screen ----

OfficeMaintenanceProvidersScreen::OfficeMaintenanceProvidersScreen(QWidget *parent)
    : QWidget(parent)
    , m_service(std::make_shared<MaintenanceService>())
    , m_load(this, [this] { render(); })
{
    // Lets the rows already loaded stay available during a new read, so a refresh or a search need
    // not start from an empty list.
    m_load.setKeepWhileLoading(true);
    setObjectName(QStringLiteral("officeMaintenanceProviders"));
    auto *refresh = MaintenanceAdminChrome::refreshButton(this, QStringLiteral("providersRefresh"),
                                                          [this] { reload(); });
    auto *add = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, Qt::white),
                                QStringLiteral("Add provider"));
    add->setObjectName(QStringLiteral("providersAddButton"));
    connect(add, &QPushButton::clicked, this, [this] {
        platform::runDetached(showEditor(std::nullopt), QStringLiteral("provider editor"));
    });
    auto *actions = new QWidget;
    auto *actionLine = OfficeLayouts::row(actions);
    actionLine->addStretch(1);
    actionLine->addWidget(refresh);
    actionLine->addWidget(add);

    auto *toolbar = new QWidget;
    auto *toolLine = new QBoxLayout(QBoxLayout::LeftToRight, toolbar);
    // Kept so that arrangeToolbar() can switch the same layout between a row and a column without
    // rebuilding its widgets.
    m_toolLine = toolLine;
    toolLine->setContentsMargins(0, 0, 0, 0);
    toolLine->setSpacing(AppSpacing::md);
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("providersSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search providers"));
    m_searchField->setAccessibleName(QStringLiteral("Search providers"));
    m_searchField->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, AppPalette::slate),
                             QLineEdit::LeadingPosition);
    // Only Enter applies the search; typing alone changes nothing.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        // m_search holds the text last applied, which can differ from what the field shows. The
        // refresh button and the archive switch use this one, so half-typed text does not slip
        // into their loads.
        m_search = m_searchField->text();
        reload();
    });
    toolLine->addWidget(m_searchField, 1);
    auto *archived = new QPushButton(QStringLiteral("Include archived"));
    archived->setObjectName(QStringLiteral("providersIncludeArchived"));
    OfficeChips::applyChoiceStyle(archived);
    // Room for the bolder text it shows while on.
    archived->setMinimumWidth(archived->sizeHint().width() + 16);
    // The handler relies on the button being checkable: a button that is not sends false with
    // every click, and archived providers could then never be switched on.
    connect(archived, &QPushButton::clicked, this, [this](bool checked) {
        m_includeArchived = checked;
        reload();
    });
    m_archivedChip = archived;
    toolLine->addWidget(archived);

    OfficeListPage::Options list;
    list.table = [this] { return buildTable(); };
    list.row = [this](int row) { return buildProviderRow(row); };
    list.emptyState = [this] { return buildEmptyState(); };
    // The widgets are given from top to bottom: headline, buttons, then the card with the search.
    // The returned list is what render() passes the outcome of each load to.
    m_list = MaintenanceAdminChrome::layListPage(
        this,
        {MaintenanceAdminChrome::headline(
             QStringLiteral("Repair providers"),
             QStringLiteral("Manage external garages and repair partners."), this),
         actions, new OfficeDashboardSurfaceCard(toolbar)},
        std::move(list));
    // What was done on another page (a repair given to a provider) shows on return.
    platform::ui::onShownAgain(this, [this] { reload(); });
    // Comes last because loading can lead to render() at once, and that uses the list, the toolbar
    // layout, the search field and the chip.
    reload();
}

// Clears the flag that showEditor() and setArchived() test after their awaits, so neither reloads
// a page that is gone.
OfficeMaintenanceProvidersScreen::~OfficeMaintenanceProvidersScreen()
{
    *m_alive = false;
}

void OfficeMaintenanceProvidersScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("providers load"));
}

// The service and both filters are copied into the read, so it needs nothing from the page while
// it runs, and changing a filter meanwhile affects the next load only.
QCoro::Task<> OfficeMaintenanceProvidersScreen::load()
{
    const std::shared_ptr<MaintenanceService> service = m_service;
    const bool includeArchived = m_includeArchived;
    const QString search = m_search;
    PageLoad<QList<ExternalRepairProvider>>::Read read = [service, includeArchived, search] {
        return service->listProviders(includeArchived, search);
    };
    const bool landed = co_await m_load.load(std::move(read));
    // With a false result nothing more is done and the page is not touched, so listeners hear only
    // of loads that landed.
    if (landed)
        Q_EMIT loadSettled();
}

// Called by m_load when its state changes. It turns that state into what the list needs: whether
// it is loading, a readable failure, and a row count.
void OfficeMaintenanceProvidersScreen::render()
{
    arrangeToolbar();
    std::optional<QString> failure;
    if (m_load.failure())
        failure = UserFacingError::from(m_load.failure());
    // No count and a count of 0 mean different things: without data nothing has been loaded yet,
    // while 0 is a finished load that found no providers.
    MaintenanceAdminChrome::showLoad(
        m_list, m_load.isLoading(), failure,
        m_load.data() ? std::optional<qsizetype>(m_load.data()->size()) : std::nullopt,
        QStringLiteral("Loading providers…"), QStringLiteral("Something went wrong."));
}

// Can be called any number of times, as it only sets properties of existing widgets. That is why
// render() and each resize may both run it.
void OfficeMaintenanceProvidersScreen::arrangeToolbar()
{
    // A phone has no room beside the search: the chip goes under it, at its start.
    const bool compact = !OfficeShellScope::useDesktopChrome(this);
    m_toolLine->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // In a row the stretch gives the search field the spare width. In a column the same stretch
    // would apply to height, so it is taken away.
    m_toolLine->setStretchFactor(m_searchField, compact ? 0 : 1);
    // An empty alignment lets the chip fill its cell again, which undoes the left alignment of the
    // phone form.
    m_toolLine->setAlignment(m_archivedChip, compact ? Qt::AlignLeft : Qt::Alignment());
}

void OfficeMaintenanceProvidersScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Built before it was placed, the page learns its frame's chrome once it is laid out there.
    arrangeToolbar();
}

// Chooses its wording by the search that was applied, not by what stands in the field. The add
// button is offered only without a search, since a search that finds nothing does not mean there
// are no providers.
QWidget *OfficeMaintenanceProvidersScreen::buildEmptyState()
{
    // A search of blanks is sent as typed but counts as no search here.
    const bool searched = !m_search.trimmed().isEmpty();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("providersEmptyState"));
    auto *lines = new QVBoxLayout(box);
    lines->setSpacing(AppSpacing::sm);
    auto *icon = MaterialIcons::label(QStringLiteral("storefront"), 28, AppPalette::brandBlue);
    // A fixed square of 48 with the 28 pixel icon centred in it leaves 10 pixels of background on
    // each side.
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(AppPalette::css(AppPalette::paleBlue)));
    lines->addWidget(icon);
    auto *title = new QLabel(searched ? QStringLiteral("No matching providers")
                                      : QStringLiteral("No repair providers yet"));
    title->setObjectName(QStringLiteral("providersEmptyTitle"));
    OfficeFonts::apply(title, 17, AppWeight::bold, AppPalette::ink);
    lines->addWidget(title);
    lines->addWidget(OfficeFonts::wrappedLabel(
        searched ? QStringLiteral("Try a different search, or add a new garage.")
                 : QStringLiteral("Add a garage or workshop so repairs can be assigned to them."),
        AppType::body, AppWeight::regular, AppPalette::slate));
    if (!searched) {
        auto *add = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, Qt::white),
                                    QStringLiteral("Add provider"));
        add->setObjectName(QStringLiteral("providersEmptyAddButton"));
        connect(add, &QPushButton::clicked, this, [this] {
            platform::runDetached(showEditor(std::nullopt), QStringLiteral("provider editor"));
        });
        lines->addWidget(add, 0, Qt::AlignLeft);
    }
    return new OfficeDashboardSurfaceCard(box);
}

// Needs a finished load, as it reads m_load.data() without a test. The rows copy what they need,
// so the table does not depend on the data after it is built.
QWidget *OfficeMaintenanceProvidersScreen::buildTable()
{
    using MaintenanceAdminChrome::cellText;
    auto *table = new MaintenanceAdminTable({{QStringLiteral("Company"), 3},
                                             {QStringLiteral("Contact"), 2},
                                             {QStringLiteral("Phone"), 2},
                                             {QStringLiteral("Email"), 3},
                                             {QStringLiteral("Status"), 2},
                                             {QString(), 0, 48}},
                                            760);
    table->setObjectName(QStringLiteral("providersTable"));
    const QList<ExternalRepairProvider> &providers = *m_load.data();
    for (qsizetype index = 0; index < providers.size(); ++index) {
        const ExternalRepairProvider &provider = providers.at(index);
        const bool archived = provider.archivedAt.has_value();
        QToolButton *actions = buildActions(provider);
        // The two branches give different widget types, so one is cast to QWidget to let the
        // conditional have a single type.
        QWidget *status = archived ? static_cast<QWidget *>(
                              new StatusBadge(QStringLiteral("Archived"), QString(),
                                              StatusBadgeColors::fromTone(AppPalette::slate)))
                                   : cellText(QStringLiteral("Active"));
        MaintenanceAdminTableRow *row = table->addRow(
            {cellText(provider.companyName, true), cellText(providerCellText(provider.contactName)),
             cellText(providerCellText(provider.phone)), cellText(providerCellText(provider.email)),
             status, actions},
            archived ? AppPalette::withOpacity(AppPalette::slate, 0.06) : QColor(),
            index == providers.size() - 1);
        row->setProperty("providerId", provider.id);
        row->setProperty("companyName", provider.companyName);
    }
    return table->inCard();
}

// Builds the menu for one provider, for the table and for the rows. Its handlers hold copies,
// because the loaded list can be replaced while the menu exists.
QToolButton *OfficeMaintenanceProvidersScreen::buildActions(const ExternalRepairProvider &provider)
{
    const bool archived = provider.archivedAt.has_value();
    QMenu *menu = nullptr;
    QToolButton *actions = MaintenanceAdminChrome::menuButton(
        QStringLiteral("Provider actions"), QStringLiteral("providerActions"), &menu);
    connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this, [this, provider] {
        platform::runDetached(showEditor(provider), QStringLiteral("provider editor"));
    });
    const QString id = provider.id;
    // Text and action both follow the state the row was built with: for an archived provider the
    // entry reads "Restore" and calls setArchived(id, false). The reload afterwards builds a new
    // menu with the opposite entry.
    connect(menu->addAction(archived ? QStringLiteral("Restore") : QStringLiteral("Archive")),
            &QAction::triggered, this, [this, id, archived] {
                platform::runDetached(setArchived(id, !archived),
                                      archived ? QStringLiteral("provider restore")
                                               : QStringLiteral("provider archive"));
            });
    return actions;
}

// Returns no widget if nothing is loaded or the row is out of range, since the list's row number
// may not fit the current data.
QWidget *OfficeMaintenanceProvidersScreen::buildProviderRow(int row)
{
    if (!m_load.data() || row < 0 || row >= m_load.data()->size())
        return nullptr;
    const ExternalRepairProvider &provider = m_load.data()->at(row);
    QStringList contact;
    // Skips missing and empty parts, so separators stand only between texts: a contact and an
    // email without a phone give one " · ", and a provider with none of them gets an empty line.
    for (const std::optional<QString> &part :
         {provider.contactName, provider.phone, provider.email}) {
        if (part && !part->isEmpty())
            contact.append(*part);
    }
    QList<QWidget *> trailing;
    if (provider.archivedAt)
        trailing.append(new StatusBadge(QStringLiteral("Archived"), QString(),
                                        StatusBadgeColors::fromTone(AppPalette::slate)));
    trailing.append(buildActions(provider));
    QWidget *content
        = OfficeListPage::rowContent(QStringLiteral("providerRow"), provider.companyName,
                                     {contact.join(QStringLiteral(" · "))}, trailing);
    content->setProperty("providerId", provider.id);
    return content;
}

// Opens the editor, blank when no provider is given, and waits for it to close. A reload follows
// only if it was accepted.
QCoro::Task<>
OfficeMaintenanceProvidersScreen::showEditor(std::optional<ExternalRepairProvider> provider)
{
    const std::shared_ptr<bool> alive = m_alive;
    // The dialog is a child of the page and can be deleted with it during the await. The guarded
    // pointer then becomes null, where a plain one would dangle.
    QPointer<MaintenanceProviderEditorDialog> editor(
        new MaintenanceProviderEditorDialog(m_service, std::move(provider), this));
    const std::optional<int> result = co_await platform::ui::openAndAwait(editor.data());
    // Deleted later and not at once, because this code may be resumed from one of the dialog's own
    // signals.
    if (editor)
        editor->deleteLater();
    if (*alive && result == QDialog::Accepted)
        reload();
}

// Takes the id by value so that it stays valid across the await. If the service throws, the reload
// at the end is skipped.
QCoro::Task<> OfficeMaintenanceProvidersScreen::setArchived(QString providerId, bool archived)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_service;
    // A failure escapes to the detached runner, which shows its sentence; the list stays.
    if (archived)
        co_await service->archiveProvider(providerId);
    else
        co_await service->restoreProvider(providerId);
    if (*alive)
        reload();
}
