/*
 * Shows the workplace's documents as a table and starts the work on them: upload, new version,
 * archive and recipient status. _reload() starts load(), and the load object calls render(), which
 * rebuilds the body from its current state. Each user action is a coroutine run detached; upload
 * and archive end by calling _reload() when something was changed, while the recipient report only
 * reads. The coroutines hold a QPointer to the screen and check it after waiting, because the page
 * can be closed while a dialog or a request is still open.
 */
#include "screens/office/documents/office_documents_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/company_document_service.h"
#include "documents/office_compliance_presentation.h"
#include "platform/async/detached.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/documents/office_document_upload_dialog.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_compliance_chrome.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_load.h"
#include "widgets/office_record_page.h"
#include "widgets/office_style.h"

namespace {

namespace DocumentRules = OfficeCompliancePresentation;

const QColor kDocumentsArchivedColor = AppPalette::grey;

} // namespace

// Default options leave the dialogs pointer null, so the page falls back to its own dialogs.
OfficeDocumentsScreen::OfficeDocumentsScreen(QWidget *parent)
    : OfficeDocumentsScreen(Options{}, parent)
{ }

// m_action reads m_options, so m_options has to stay declared before it in the class. The load
// starts as the last step because its callback ends in render(), which works on m_bodyLayout; a
// load started before the layout is set would reach a null pointer.
OfficeDocumentsScreen::OfficeDocumentsScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_action(this, m_options.dialogs)
    , m_load(this, [this] { render(); })
{
    m_load.setKeepWhileLoading(true);
    setObjectName(QStringLiteral("officeDocumentsScreen"));
    auto *upload
        = new QPushButton(MaterialIcons::icon(QStringLiteral("upload"), 18, AppPalette::white),
                          QStringLiteral("Upload document"));
    upload->setObjectName(QStringLiteral("uploadDocumentButton"));
    connect(upload, &QPushButton::clicked, this, [this] {
        platform::runDetached(_upload(std::nullopt), QStringLiteral("upload document"));
    });
    QWidget *header = officeDocumentsPageHeader(
        QStringLiteral("Documents"),
        QStringLiteral("Upload and assign company documents to drivers."), {upload}, parent);
    auto *body = new QWidget;
    m_bodyLayout = OfficeLayouts::column(body);
    OfficeScaffold::Options scaffold;
    scaffold.children = {header, body};
    OfficeScaffold::fill(this, std::move(scaffold));
    officeReloadOnF5(this, [this] { _reload(); });
    _reload();
}

OfficeDocumentsScreen::~OfficeDocumentsScreen() = default;

platform::ui::Dialogs *OfficeDocumentsScreen::dialogs()
{
    return &m_action.dialogs();
}

// Creates the service on the first call and keeps it for later ones. The constructor calls this,
// so _upload(), _archive() and _showReport() can count on m_service being set.
void OfficeDocumentsScreen::_reload()
{
    if (!m_service)
        m_service = std::make_shared<CompanyDocumentService>();
    platform::runDetached(load(), QStringLiteral("company documents load"));
}

// The read captures its own shared pointer to the service and nothing of the screen, so the
// service lives as long as the request does. After the wait, members are touched only when load()
// reports that this result landed; otherwise loadSettled is not sent for this call.
QCoro::Task<> OfficeDocumentsScreen::load()
{
    const std::shared_ptr<CompanyDocumentService> service = m_service;
    PageLoad<QList<CompanyDocument>>::Read read
        = [service] { return service->getOfficeDocuments(); };
    const bool landed = co_await m_load.load(std::move(read));
    if (landed)
        Q_EMIT loadSettled();
}

// The dialog is a child of the screen, so closing the page destroys it too; both are therefore
// followed through QPointers. A dialog closed without a saved document causes no reload, but
// uploadSettled is sent in either case as long as the screen still exists.
QCoro::Task<> OfficeDocumentsScreen::_upload(std::optional<CompanyDocument> family)
{
    const QPointer<OfficeDocumentsScreen> self = this;
    QPointer<OfficeDocumentUploadDialog> dialog
        = new OfficeDocumentUploadDialog(std::move(family), m_service, dialogs(), this);
    const QPointer<QDialog> opened = dialog.data();
    co_await platform::ui::openAndAwait(opened);
    // The result has to be read while the dialog still exists, so this comes before deleteLater().
    // A dialog that is already gone counts as not saved.
    const bool saved = dialog && dialog->savedDocument().has_value();
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
    if (saved)
        _reload();
    Q_EMIT uploadSettled();
}

// Takes the document by value, since the list it came from may be replaced while the question is
// open. A refusal still sends archiveSettled. If the archive request throws, the coroutine ends
// there, with neither a reload nor the signal.
QCoro::Task<> OfficeDocumentsScreen::_archive(CompanyDocument document)
{
    const QPointer<OfficeDocumentsScreen> self = this;
    platform::ui::ConfirmRequest question;
    question.title = QStringLiteral("Archive document?");
    question.text = DocumentRules::archiveQuestion(document);
    question.confirmLabel = QStringLiteral("Archive");
    question.cancelLabel = QStringLiteral("Cancel");
    const bool confirmed = co_await dialogs()->confirm(question);
    if (!self)
        co_return;
    if (!confirmed) {
        Q_EMIT archiveSettled();
        co_return;
    }
    // The local copy keeps the service alive until the request has ended, even if the screen and
    // its own pointer go first.
    const std::shared_ptr<CompanyDocumentService> service = m_service;
    // A failure is not caught here: the detached-task runner reports it.
    co_await service->archiveFamily(document.familyId);
    if (!self)
        co_return;
    // The reload is only started here, not awaited: archiveSettled says the archiving is done, and
    // loadSettled later says that the table is up to date.
    _reload();
    Q_EMIT archiveSettled();
}

// Reads the report first and builds the sheet afterwards, so the sheet opens complete. The labels
// take copies of the report's texts; that matters because the sheet stays open after this
// coroutine and its local report have ended.
QCoro::Task<> OfficeDocumentsScreen::_showReport(CompanyDocument document)
{
    const QPointer<OfficeDocumentsScreen> self = this;
    const std::shared_ptr<CompanyDocumentService> service = m_service;
    // A failure is not caught here: the detached-task runner reports it and no sheet opens.
    const DocumentFamilyReport report = co_await service->getFamilyReport(document.familyId);
    if (!self)
        co_return;
    QPointer<QDialog> sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("recipientSheet"));
    platform::ui::setDialogPresentation(sheet, platform::ui::DialogPresentation::sheet);
    sheet->setWindowTitle(QStringLiteral("Recipient status"));
    sheet->setMinimumWidth(560);
    auto *layout = new QVBoxLayout(sheet);
    auto *title = new QLabel(report.document.title);
    title->setObjectName(QStringLiteral("reportTitle"));
    OfficeFonts::apply(title, AppType::title, AppWeight::bold, AppPalette::ink);
    auto *counts = new QLabel(DocumentRules::reportCountsLine(report));
    counts->setObjectName(QStringLiteral("reportCounts"));
    OfficeFonts::apply(counts, AppType::label, AppWeight::regular, AppPalette::slate);
    layout->addWidget(title);
    layout->addWidget(counts);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *listLayout = OfficeLayouts::column(list, 0);
    for (qsizetype index = 0; index < report.recipients.size(); ++index) {
        const DocumentRecipientStatus &recipient = report.recipients.at(index);
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("recipientRow"));
        // A line separates neighbouring rows, so the last row gets none: with three recipients,
        // rows 0 and 1 have a border. The id selector keeps the border on the row itself and off
        // the labels inside it.
        if (index + 1 < report.recipients.size())
            row->setStyleSheet(QStringLiteral("#recipientRow { border-bottom: 1px solid %1; }")
                                   .arg(AppPalette::css(AppPalette::borderBlue)));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 10, 0, 10);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(recipient.driverName);
        name->setObjectName(QStringLiteral("recipientName"));
        OfficeFonts::apply(name, AppType::body, AppWeight::bold, AppPalette::ink);
        auto *line = new QLabel(DocumentRules::recipientStatusLine(recipient));
        line->setObjectName(QStringLiteral("recipientStatusLine"));
        OfficeFonts::apply(line, AppType::caption, AppWeight::regular, AppPalette::slate);
        texts->addWidget(name);
        texts->addWidget(line);
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(new OfficeDocumentsChip(
            DocumentRules::documentStatusLabel(recipient.status),
            QColor::fromRgba(DocumentRules::documentStatusColor(recipient.status))));
        listLayout->addWidget(row);
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeSheetButton"));
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The height grows by 64 for each recipient on top of 160, capped by the page height less 80,
    // but the cap is never under 240. On a page 900 high, 3 recipients give 352, and 20 give 1440,
    // cut to 820; the rest is scrolled. The width is half the page, at least 560.
    const int rowsHeight = 160 + 64 * static_cast<int>(report.recipients.size());
    sheet->resize(qMax(560, width() / 2), qMin(rowsHeight, qMax(240, height() - 80)));
    // The pointer is passed as a parameter and not captured: a coroutine's parameters are copied
    // into its frame, while the captures of this temporary lambda would be gone after the
    // statement. Running it detached lets reportShown go out while the sheet is still open.
    platform::runDetached(
        [](QPointer<QDialog> shown) -> QCoro::Task<> {
            co_await platform::ui::openAndAwait(shown);
            if (shown)
                shown->deleteLater();
        }(sheet),
        QStringLiteral("recipient sheet"));
    Q_EMIT reportShown();
}

// Empties the body and builds it again for the current state. takeAt() hands over the layout item,
// so it is deleted here, while its widget is retired separately; the trailing stretch is an item
// without a widget. The null check on the data comes before isEmpty(), so a load without data
// shows the empty card.
void OfficeDocumentsScreen::render()
{
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    if (m_load.isLoading()) {
        auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                        QStringLiteral("Loading documents..."), true);
        card->setObjectName(QStringLiteral("documentsLoadingCard"));
        m_bodyLayout->addWidget(card);
    } else if (m_load.isFailed()) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"),
                                        QStringLiteral("Unable to load documents."));
        card->setObjectName(QStringLiteral("documentsErrorCard"));
        m_bodyLayout->addWidget(card);
    } else if (!m_load.data() || m_load.data()->isEmpty()) {
        auto *card
            = new AsyncStateCard(QStringLiteral("description"),
                                 QStringLiteral("No documents yet. Upload your first document."));
        card->setObjectName(QStringLiteral("documentsEmptyCard"));
        m_bodyLayout->addWidget(card);
    } else {
        // Every row must supply six cells in this column order. The two columns without a heading
        // hold the archived chip and the menu button.
        const QList<OfficeTableColumn> columns{{QStringLiteral("Document"), 4},
                                               {QStringLiteral("Category"), 3},
                                               {QStringLiteral("Version"), 2},
                                               {QStringLiteral("Requirement"), 3},
                                               {QString(), 2},
                                               {QString(), 1}};
        QList<OfficeWeightedTableRow *> rows;
        for (const CompanyDocument &document : *m_load.data()) {
            const bool archived = document.archivedAt.has_value();
            auto *menuButton = new QToolButton;
            menuButton->setObjectName(QStringLiteral("documentMenuButton"));
            menuButton->setIcon(
                MaterialIcons::icon(QStringLiteral("more_vert"), 20, AppPalette::slate));
            menuButton->setAccessibleName(QStringLiteral("Actions for ") + document.title);
            menuButton->setPopupMode(QToolButton::InstantPopup);
            // The menu is parented to the button because setMenu() does not take ownership; this
            // way it is deleted together with its row.
            auto *menu = new QMenu(menuButton);
            menu->setObjectName(QStringLiteral("documentMenu"));
            QAction *report = menu->addAction(QStringLiteral("Recipient status"));
            // The actions capture a copy of the document. A reference into the loaded list would
            // dangle once a reload replaces that list.
            connect(report, &QAction::triggered, this, [this, document] {
                platform::runDetached(_showReport(document), QStringLiteral("document report"));
            });
            QAction *version = menu->addAction(QStringLiteral("Upload new version"));
            connect(version, &QAction::triggered, this, [this, document] {
                platform::runDetached(_upload(document), QStringLiteral("upload document version"));
            });
            // An archived family loses only the Archive action; its report and the upload of a new
            // version stay available.
            if (!archived) {
                QAction *archive = menu->addAction(QStringLiteral("Archive"));
                connect(archive, &QAction::triggered, this, [this, document] {
                    platform::runDetached(_archive(document), QStringLiteral("archive document"));
                });
            }
            menuButton->setMenu(menu);
            // A document that is not archived gets an empty widget, so the cells after it keep
            // their columns.
            QWidget *chip = archived ? officeRecordCell(new OfficeDocumentsChip(
                                QStringLiteral("Archived"), kDocumentsArchivedColor))
                                     : new QWidget;
            OfficeWeightedTableRow *row = officeComplianceRow(
                columns,
                {officeComplianceText(document.title, true),
                 officeComplianceText(document.category),
                 officeComplianceText(QStringLiteral("v") + QString::number(document.version)),
                 document.requiresAcknowledgement
                     ? officeComplianceText(QStringLiteral("Ack required"))
                     : officeComplianceText(QStringLiteral("View only"), false, 1,
                                            AppPalette::grey),
                 chip, officeRecordCell(menuButton)},
                false);
            row->setObjectName(QStringLiteral("documentRow"));
            row->setAccessibleName(document.title);
            rows.append(row);
        }
        m_bodyLayout->addWidget(officeRecordTable(columns, rows, QStringLiteral("documentsSurface"),
                                                  OfficeRecordTableSurface::dashboard));
    }
    m_bodyLayout->addStretch(1);
}
