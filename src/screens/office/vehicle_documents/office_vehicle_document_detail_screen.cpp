/*
 * Shows one vehicle document as a page and runs the actions a user can take on it. The constructor
 * builds the header and the frame, then reload() fetches through the static load(), and the result
 * lands in m_data; the frame's render callback turns that state into a title, buttons and cards.
 * Clicks start coroutines detached, and their work goes through act(), which uses m_busy to run
 * one at a time and keeps a failure in m_actionFailure. An action that changed the document ends
 * in another reload(), so the page shows what the service returns, not a local edit.
 */
#include "screens/office/vehicle_documents/office_vehicle_document_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/session_state.h"
#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "documents/document_file_picker.h"
#include "fleet/vehicle_document_presentation.h"
#include "fleet/vehicle_document_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/services/outward_services.h"
#include "platform/ui/retire_widget.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/office_vehicle_docs_chrome.h"
#include "widgets/surface_cards.h"

namespace {

// The names go straight into the audit rows. The switch has no default, so a compiler that checks
// enum switches can point out an enumerator added later; until it gets a case of its own, such a
// value reads "created".
QString vehicleDocEventName(VehicleDocumentHistoryEventType type)
{
    switch (type) {
    case VehicleDocumentHistoryEventType::created:
        return QStringLiteral("created");
    case VehicleDocumentHistoryEventType::updated:
        return QStringLiteral("updated");
    case VehicleDocumentHistoryEventType::uploaded:
        return QStringLiteral("uploaded");
    case VehicleDocumentHistoryEventType::replaced:
        return QStringLiteral("replaced");
    case VehicleDocumentHistoryEventType::expired:
        return QStringLiteral("expired");
    case VehicleDocumentHistoryEventType::archived:
        return QStringLiteral("archived");
    case VehicleDocumentHistoryEventType::restored:
        return QStringLiteral("restored");
    case VehicleDocumentHistoryEventType::visibilityChanged:
        return QStringLiteral("visibilityChanged");
    }
    return QStringLiteral("created");
}

// The widget comes back without a parent, so the caller must place it in a layout. Version rows
// and audit rows share this form.
QWidget *vehicleDocTwoLines(const QString &first, const QString &second, const char *name)
{
    auto *box = new QWidget;
    box->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(AppSpacing::lg, AppSpacing::sm, AppSpacing::lg, AppSpacing::sm);
    layout->setSpacing(AppSpacing::xxs);
    layout->addWidget(officeVehicleDocsText(first, QStringLiteral("body"), {}, true));
    layout->addWidget(officeVehicleDocsText(second, QStringLiteral("bodySmall"),
                                            AppTheme::sheet(QStringLiteral("{slate}"))));
    return box;
}

// Stacks the rows with no gap, since the rows bring their own margins. An empty list gives a
// section with an empty body, as an audit history without entries does.
QWidget *vehicleDocSection(const QString &title, const QList<QWidget *> &rows, const char *name)
{
    auto *content = new QWidget;
    auto *layout = OfficeLayouts::column(content, 0);
    for (QWidget *row : rows)
        layout->addWidget(row);
    OfficeSubpageSection::Options options;
    options.family = OfficeSubpageFamily::compliance;
    options.title = title;
    options.child = content;
    auto *section = new OfficeSubpageSection(std::move(options));
    section->setObjectName(QString::fromLatin1(name));
    return section;
}

// The active workplace: the active membership's, else the signed-in user's own.
std::optional<QString> vehicleDocWorkplaceId()
{
    const SessionState &session = SessionState::instance();
    std::optional<QString> id;
    // The user is asked only when there is no membership at all: a membership with an empty
    // company id does not fall back to the user's and ends as no workplace.
    if (const std::optional<CompanyMembership> membership = session.activeMembership())
        id = membership->companyId;
    else if (const std::optional<AppUser> user = session.currentUser())
        id = user->companyId;
    // An empty id counts as none, so upload() has to test only the optional.
    if (id && id->isEmpty())
        id.reset();
    return id;
}

} // namespace

// Order matters here: render() writes to m_title and m_actions and asks m_frame for its state, so
// all three must exist before reload() starts the first load.
OfficeVehicleDocumentDetailScreen::OfficeVehicleDocumentDetailScreen(QString documentId,
                                                                     QWidget *parent)
    : QWidget(parent)
    , m_documentId(std::move(documentId))
    , m_service(std::make_shared<VehicleDocumentService>())
{
    setObjectName(QStringLiteral("officeVehicleDocumentDetail"));
    m_title = officeVehicleDocsText(QStringLiteral("Document detail"), QStringLiteral("headline"),
                                    {}, true);
    m_title->setObjectName(QStringLiteral("vehicleDocTitle"));
    auto *subtitle
        = officeVehicleDocsText(QStringLiteral("Version history and metadata"),
                                QStringLiteral("body"), AppTheme::sheet(QStringLiteral("{slate}")));
    m_actions = new QWidget;
    m_actions->setObjectName(QStringLiteral("vehicleDocActions"));
    auto *actionsLayout = new QHBoxLayout(m_actions);
    actionsLayout->setContentsMargins(0, AppSpacing::md, 0, 0);
    // This stretch stays at index 0: it pushes the buttons to the right, and renderActions()
    // clears only what follows it.
    actionsLayout->addStretch(1);

    auto *header = new QWidget;
    auto *headerLayout = OfficeLayouts::column(header);
    headerLayout->addWidget(m_title);
    headerLayout->addWidget(subtitle);
    headerLayout->addWidget(m_actions);

    OfficeRecordPage::Options frame;
    frame.above = {header};
    frame.spacing = 16;
    frame.render = [this] { render(); };
    frame.showsBack = true;
    m_frame = new OfficeRecordPage(this, std::move(frame));
    reload();
}

OfficeVehicleDocumentDetailScreen::~OfficeVehicleDocumentDetailScreen() = default;

// Static, with the service and id held by value, so the coroutine does not depend on the screen
// while it waits. The document is picked out of the service's list by id, and versions and history
// are fetched only once it is found.
QCoro::Task<VehicleDocDetailData>
OfficeVehicleDocumentDetailScreen::load(std::shared_ptr<VehicleDocumentService> service,
                                        QString documentId)
{
    const QList<VehicleDocument> documents = co_await service->listDocuments();
    VehicleDocDetailData data;
    bool found = false;
    for (const VehicleDocument &document : documents) {
        // An empty id matches nothing and ends in "Document not found". The loop runs on after a
        // match, so of two documents with the same id the later one is kept.
        if (!documentId.isEmpty() && document.id == documentId) {
            data.document = document;
            found = true;
        }
    }
    if (!found)
        throw platform::StateError(QStringLiteral("Document not found"));
    data.versions = co_await service->listVersions(documentId);
    data.history = co_await service->listHistory(documentId);
    co_return data;
}

bool OfficeVehicleDocumentDetailScreen::isLoading() const
{
    return m_frame->isLoading();
}

// Clearing m_data first puts the old document out of reach during the load: renderActions() then
// offers no buttons, and a pending upload finds no document to work on.
void OfficeVehicleDocumentDetailScreen::reload()
{
    m_data.reset();
    // The fetch runs on copies of the service and id; only the commit closure it returns writes
    // m_data. A failed fetch throws before there is a commit, so m_data stays empty.
    m_frame->load(
        [this, service = m_service, id = m_documentId]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto data = co_await load(service, id);
            co_return [this, data = std::move(data)] { m_data = data; };
        },
        QStringLiteral("vehicle document load"), [this] { Q_EMIT loadSettled(); });
}

// Draws the actions as busy, awaits the work, then redraws or reloads. Taking `work` by value
// matters: its lambda is itself a coroutine that reads its captures from the closure, and this
// frame keeps the closure alive until the work ends.
QCoro::Task<> OfficeVehicleDocumentDetailScreen::act(ActionWork work, bool keepsEarlierFailure)
{
    // A call made during another action is dropped: it is not queued, sets no failure and emits no
    // actionSettled.
    if (m_busy)
        co_return;
    // The screen can be destroyed while the work is awaited. The weak pointer shows that
    // afterwards, and between the await and that check only locals are touched.
    const QPointer<OfficeVehicleDocumentDetailScreen> self = this;
    m_busy = true;
    // Keeping an earlier failure lasts only while the work runs: the assignment after the await
    // replaces it with this action's outcome, so a success clears it either way.
    if (!keepsEarlierFailure)
        m_actionFailure.reset();
    renderActions();
    std::optional<QString> failure;
    bool changed = false;
    try {
        changed = co_await work();
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!self)
        co_return;
    // Has to be cleared before the redraw, which reads it for the spinner and the enabled state of
    // the buttons.
    m_busy = false;
    m_actionFailure = failure;
    // After a change the redraw is left to the frame's render callback. After a failure `changed`
    // is still false, so the actions are drawn here with the error and the loaded document stays.
    if (changed)
        reload();
    else
        renderActions();
    Q_EMIT actionSettled();
}

// Both directions report a change, so act() reloads and the fresh archivedAt decides which buttons
// come next.
QCoro::Task<> OfficeVehicleDocumentDetailScreen::setArchived(bool archive)
{
    ActionWork work = [service = m_service, id = m_documentId, archive]() -> QCoro::Task<bool> {
        if (archive)
            co_await service->archiveDocument(id);
        else
            co_await service->restoreDocument(id);
        co_return true;
    };
    co_await act(std::move(work));
}

// Upload and replace differ only in the flag passed on to the service. Without a workplace the
// call ends before act(), so neither spinner nor error appears.
QCoro::Task<> OfficeVehicleDocumentDetailScreen::upload(bool replace)
{
    if (m_busy)
        co_return;
    const std::optional<QString> companyId = vehicleDocWorkplaceId();
    if (!companyId)
        co_return;
    const QPointer<OfficeVehicleDocumentDetailScreen> self = this;
    // The picker runs inside the work, so the page already counts as busy while the user chooses.
    // The closure holds the weak pointer, not `this`, because the screen may be gone when the file
    // comes back.
    ActionWork work
        = [self, service = m_service, companyId = *companyId, replace]() -> QCoro::Task<bool> {
        std::optional<PickedDocumentFile> file = co_await DocumentFilePicker::pickDocument();
        // The document as the page last loaded it: a reload under way has none yet.
        if (!file || !self || !self->m_data)
            co_return false;
        // A copy held by this coroutine, since the upload may outlast both m_data and the screen.
        const VehicleDocument document = self->m_data->document;
        co_await service->uploadVersion(companyId, document, std::move(*file), replace);
        co_return true;
    };
    co_await act(std::move(work));
}

// Failures are thrown so that act() shows them beside the buttons. The final false says the
// document is unchanged, which spares a reload, and the `true` passed to act() keeps an earlier
// error in view while the link is fetched and opened.
QCoro::Task<> OfficeVehicleDocumentDetailScreen::openVersion(VehicleDocumentVersion version)
{
    ActionWork work = [service = m_service, version = std::move(version)]() -> QCoro::Task<bool> {
        const std::optional<QString> link = co_await service->signedUrlForVersion(version);
        if (!link || link->isEmpty())
            throw platform::StateError(QStringLiteral("Unable to open this document right now."));
        // The link grants reading the file for an hour: it goes to the system's handler
        // only, never into a log or a message.
        const QUrl url(*link);
        const std::shared_ptr<platform::UrlLauncher> launcher
            = platform::PlatformServices::urlLauncher();
        const bool opened = co_await launcher->launch(url);
        if (!opened)
            throw platform::StateError(
                QStringLiteral("Could not open the document on this device."));
        co_return false;
    };
    co_await act(std::move(work), true);
}

// Rebuilds the row from m_actionFailure, m_busy and m_data, placing error, spinner and buttons
// from left to right. Nothing is updated in place, so a change to one of these shows only after
// another call.
void OfficeVehicleDocumentDetailScreen::renderActions()
{
    auto *layout = static_cast<QHBoxLayout *>(m_actions->layout());
    // Takes index 1 until only the stretch is left: with an error and three buttons the count goes
    // 5, 4, 3, 2, 1. A layout item does not own its widget, so the two are disposed of separately.
    while (layout->count() > 1) {
        QLayoutItem *item = layout->takeAt(1);
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    if (m_actionFailure) {
        auto *error = officeVehicleDocsText(*m_actionFailure, QStringLiteral("body"),
                                            AppTheme::sheet(QStringLiteral("{red}")));
        error->setObjectName(QStringLiteral("vehicleDocActionError"));
        layout->addWidget(error);
    }
    if (m_busy)
        layout->addWidget(new ProgressSpinner(18, 2, AppPalette::brandBlue));
    // No document means no buttons, but the error and spinner are already placed and stay visible.
    if (!m_data)
        return;
    // The helper captures by reference, so it must be used only within this call. The connection
    // keeps its own copy of `action`, which holds just `this`.
    const auto add = [&](const QString &label, const char *name, bool filled, auto action) {
        auto *button = new QPushButton(label);
        button->setObjectName(QString::fromLatin1(name));
        if (!filled)
            button->setProperty("variant", QStringLiteral("outlined"));
        button->setEnabled(!m_busy);
        connect(button, &QPushButton::clicked, this, action);
        layout->addWidget(button);
    };
    // An archived document offers Restore alone; the other three buttons come back once a reload
    // finds archivedAt unset.
    if (m_data->document.archivedAt) {
        add(QStringLiteral("Restore"), "vehicleDocRestoreButton", false, [this] {
            platform::runDetached(setArchived(false), QStringLiteral("restore vehicle document"));
        });
        return;
    }
    add(QStringLiteral("Upload"), "vehicleDocUploadButton", true, [this] {
        platform::runDetached(upload(false), QStringLiteral("upload vehicle document"));
    });
    add(QStringLiteral("Replace"), "vehicleDocReplaceButton", false, [this] {
        platform::runDetached(upload(true), QStringLiteral("replace vehicle document"));
    });
    add(QStringLiteral("Archive"), "vehicleDocArchiveButton", false, [this] {
        platform::runDetached(setArchived(true), QStringLiteral("archive vehicle document"));
    });
}

void OfficeVehicleDocumentDetailScreen::render()
{
    m_title->setText(m_data ? m_data->document.title : QStringLiteral("Document detail"));
    renderActions();
    // Loading is tested first because m_data is empty during a load and would otherwise read as
    // "Document not found".
    if (m_frame->isLoading()) {
        m_frame->showLoading(QStringLiteral("Loading document…"));
    } else if (m_frame->failure() || !m_data) {
        const QString failure = m_frame->failure().value_or(QStringLiteral("Document not found"));
        m_frame->show({OfficeRecordPage::failureCard(failure)});
    } else {
        m_frame->show({buildLoaded(*m_data)});
    }
}

QWidget *OfficeVehicleDocumentDetailScreen::buildLoaded(const VehicleDocDetailData &data)
{
    const VehicleDocument &document = data.document;
    auto *page = new QWidget;
    auto *layout = OfficeLayouts::column(page, 16);
    layout->addWidget(new OfficeVehicleDocsStatusChip(document.status), 0, Qt::AlignLeft);

    QList<QPair<QString, QString>> facts{
        {QStringLiteral("Vehicle"), VehicleDocsRules::vehicleText(document)},
        {QStringLiteral("Type"), VehicleDocsRules::typeText(document)},
        {QStringLiteral("Visibility"),
         document.visibility == VehicleDocumentVisibility::driverVisible
             ? QStringLiteral("Driver visible")
             : QStringLiteral("Office only")}};
    // The expiry date is optional: the card has three rows without it and four with it.
    if (document.expiryDate)
        facts.append({QStringLiteral("Expires"), officeComplianceDateLabel(*document.expiryDate)});
    auto *factsBody = new QWidget;
    auto *factsLayout = new QVBoxLayout(factsBody);
    factsLayout->setContentsMargins(AppSpacing::lg, AppSpacing::sm, AppSpacing::lg, AppSpacing::sm);
    for (qsizetype i = 0; i < facts.size(); ++i) {
        OfficeFactRow::Options fact;
        fact.family = OfficeSubpageFamily::compliance;
        fact.label = facts.at(i).first;
        fact.value = facts.at(i).second;
        // Each row but the last gets a divider: with four facts, i = 2 gives 3 < 4, true, and i =
        // 3 gives 4 < 4, false.
        fact.divider = i + 1 < facts.size();
        auto *row = new OfficeFactRow(std::move(fact));
        row->setObjectName(QStringLiteral("vehicleDocFactRow"));
        factsLayout->addWidget(row);
    }
    auto *factsCard = new OfficeHubSurfaceCard(factsBody);
    factsCard->setObjectName(QStringLiteral("vehicleDocFacts"));

    QList<QWidget *> versionRows;
    for (const VehicleDocumentVersion &version : data.versions) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        // No left margin, as the two-line text brings its own; the right one keeps the Open button
        // off the edge.
        line->setContentsMargins(0, 0, AppSpacing::lg, 0);
        // The number is filled in before the file name, so a percent sign in the name is not taken
        // for a placeholder: version 3 of "%1.pdf" reads "v3 · %1.pdf".
        line->addWidget(
            vehicleDocTwoLines(
                QStringLiteral("v%1 · %2").arg(version.versionNumber).arg(version.originalFilename),
                version.isCurrent ? QStringLiteral("Current version")
                                  : QStringLiteral("Superseded"),
                "vehicleDocVersionRow"),
            1);
        if (version.isCurrent) {
            QLabel *current
                = AppTheme::iconLabel(QStringLiteral("check_circle"), 20, AppPalette::green);
            current->setObjectName(QStringLiteral("vehicleDocCurrentVersionIcon"));
            line->addWidget(current);
        }
        auto *open = new QPushButton(QStringLiteral("Open"));
        open->setObjectName(QStringLiteral("vehicleDocOpenVersionButton"));
        open->setProperty("variant", QStringLiteral("text"));
        open->setAccessibleName(QStringLiteral("Open v%1").arg(version.versionNumber));
        // Read once, when the row is built. renderActions() does not touch these buttons, so a
        // click during a later action is turned away by act() instead.
        open->setEnabled(!m_busy);
        // The lambda owns a copy of the version, because the loop's reference points into data
        // that a reload discards.
        connect(open, &QPushButton::clicked, this, [this, version] {
            platform::runDetached(openVersion(version), QStringLiteral("vehicle document open"));
        });
        line->addWidget(open);
        versionRows.append(row);
    }
    if (versionRows.isEmpty()) {
        auto *none = new QWidget;
        none->setObjectName(QStringLiteral("vehicleDocNoVersions"));
        auto *noneLayout = new QHBoxLayout(none);
        noneLayout->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg,
                                       AppSpacing::md);
        noneLayout->addWidget(AppTheme::iconLabel(QStringLiteral("history"), 20, AppPalette::grey));
        noneLayout->addWidget(
            officeVehicleDocsText(QStringLiteral("No file versions uploaded yet."),
                                  QStringLiteral("body"),
                                  AppTheme::sheet(QStringLiteral("{slate}"))),
            1);
        versionRows.append(none);
    }
    QWidget *versions
        = vehicleDocSection(QStringLiteral("Version history"), versionRows, "vehicleDocVersions");

    QList<QWidget *> historyRows;
    // Entries keep the order in which the service returned them, and one without an actor is
    // credited to "System".
    for (const VehicleDocumentHistoryEntry &entry : data.history)
        historyRows.append(vehicleDocTwoLines(vehicleDocEventName(entry.eventType),
                                              entry.actorName.value_or(QStringLiteral("System"))
                                                  + QStringLiteral(" · ")
                                                  + entry.occurredAt.toIso8601String(),
                                              "vehicleDocHistoryRow"));
    QWidget *history
        = vehicleDocSection(QStringLiteral("Audit history"), historyRows, "vehicleDocHistory");

    // Decided while building, so a change of chrome shows only when the page is built again. The
    // audit history goes below at full width in both layouts.
    if (OfficeShellScope::useDesktopChrome(this)) {
        layout->addWidget(new OfficeDesktopColumns({factsCard}, {versions}));
    } else {
        layout->addWidget(factsCard);
        layout->addWidget(versions);
    }
    layout->addWidget(history);
    return page;
}
