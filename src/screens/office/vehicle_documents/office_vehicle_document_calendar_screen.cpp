/*
 * Shows upcoming vehicle document expiries as a table or as mobile rows, and opens a document's
 * page from either. reload fetches through the record page frame and hands back a commit that
 * fills m_entries, the state the views are built from. render then passes the number of entries to
 * the list page, whose callbacks build the table or a single row. An unset m_entries means nothing
 * is loaded, which is kept apart from a loaded list without entries.
 */
#include "screens/office/vehicle_documents/office_vehicle_document_calendar_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_document_presentation.h"
#include "fleet/vehicle_document_service.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/office_vehicle_docs_chrome.h"

OfficeVehicleDocumentCalendarScreen::OfficeVehicleDocumentCalendarScreen(QWidget *parent)
    : QWidget(parent)
    , m_service(std::make_shared<VehicleDocumentService>())
{
    setObjectName(QStringLiteral("officeVehicleDocumentCalendar"));
    QWidget *header = officeSubpageHeader(QStringLiteral("Expiry calendar"),
                                          QStringLiteral("Upcoming vehicle document expiries"), {},
                                          false, OfficeShellScope::useDesktopChrome(this));
    // The callbacks hold the screen and no entries: they read m_entries when they run, so a row
    // number refers to the list as it is at that moment.
    OfficeListPage::Options list;
    list.table = [this] { return buildTable(); };
    list.row = [this](int row) { return buildMobileRow(row); };
    list.open = [this](int row) {
        // The entries may have been forgotten or replaced since the row was drawn. With 3 entries,
        // rows 0 to 2 open a page; row 3, or any row after a forget, does nothing.
        if (m_entries && row >= 0 && row < m_entries->size())
            OfficeNavigation::push(AppRoutes::officeVehicleDocument(m_entries->at(row).documentId));
    };
    list.emptyIcon = QStringLiteral("event");
    list.emptyText = QStringLiteral("No upcoming expiries in the next 90 days.");
    list.emptyName = QStringLiteral("vehicleDocCalendarEmpty");
    // The scaffold scrolls the page as one column.
    list.scrollsRows = false;
    m_list = new OfficeListPage(std::move(list));
    OfficeRecordPage::Options frame;
    frame.above = {header};
    // Resetting, rather than clearing to an empty list, makes render report no count instead of 0,
    // so forgotten data does not look like a calendar without expiries.
    frame.forget = [this] { m_entries.reset(); };
    frame.render = [this] { render(); };
    frame.showsBack = true;
    // A document renewed or archived on its page leaves or changes its entry here.
    frame.comeBack = [this] { reload(); };
    m_frame = new OfficeRecordPage(this, std::move(frame));
    m_frame->show({m_list});
    // Comes last because loading needs m_frame, and render uses both m_frame and m_list.
    reload();
}

OfficeVehicleDocumentCalendarScreen::~OfficeVehicleDocumentCalendarScreen() = default;

bool OfficeVehicleDocumentCalendarScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeVehicleDocumentCalendarScreen::reload()
{
    // The captures, the shared service pointer among them, live in the lambda object and not in
    // the coroutine's frame, so the loader has to stay alive until its task has finished.
    m_frame->load(
        [this, service = m_service]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto entries = co_await service->listExpiryCalendar();
            // The result is returned as a function to run later, so m_entries keeps its old value
            // until the frame applies it. If the await throws, this line is not reached and there
            // is no commit.
            co_return [this, entries = std::move(entries)] { m_entries = entries; };
        },
        QStringLiteral("vehicle document calendar load"), [this] { Q_EMIT loadSettled(); });
}

// Three loaded entries give 3, a loaded but empty calendar gives 0, and nothing loaded gives
// nullopt.
void OfficeVehicleDocumentCalendarScreen::render()
{
    m_frame->showOn(m_list, QStringLiteral("Loading calendar…"),
                    m_entries ? std::optional<qsizetype>(m_entries->size()) : std::nullopt);
}

// Needs m_entries to hold a list, since it is dereferenced directly. The leading numbers 3, 3, 3,
// 2, 2 of the header cells are repeated in the rows below; change both together to keep the
// columns lined up.
QWidget *OfficeVehicleDocumentCalendarScreen::buildTable() const
{
    QList<QWidget *> rows{OfficeVehicleDocsRow::header({{3, QStringLiteral("Vehicle")},
                                                        {3, QStringLiteral("Type")},
                                                        {3, QStringLiteral("Document")},
                                                        {2, QStringLiteral("Expires")},
                                                        {2, QStringLiteral("Status")}})};
    for (const VehicleDocumentCalendarEntry &entry : *m_entries) {
        auto *chipHolder = new QWidget;
        auto *chipLayout = OfficeLayouts::row(chipHolder);
        // The stretch after the chip keeps it at its own width on the left of the cell.
        chipLayout->addWidget(new OfficeVehicleDocsStatusChip(entry.status));
        chipLayout->addStretch(1);
        auto *row = new OfficeVehicleDocsRow(
            {{3,
              officeVehicleDocsText(entry.vehicleRegistration, QStringLiteral("body"), {}, true)},
             {3, officeVehicleDocsText(entry.documentTypeName)},
             {3,
              officeVehicleDocsText(entry.title, QStringLiteral("body"),
                                    AppTheme::sheet(QStringLiteral("{slate}")))},
             {2, officeVehicleDocsText(officeComplianceDateLabel(entry.expiryDate))},
             {2, chipHolder}},
            true);
        row->setObjectName(QStringLiteral("vehicleDocCalendarRow"));
        row->setAccessibleName(entry.vehicleRegistration + QStringLiteral(" ") + entry.title);
        // Copied because entry refers into m_entries, which a reload can replace while this row is
        // still on screen. The row is its own connection context, so the handler goes away with
        // it.
        const QString documentId = entry.documentId;
        connect(row, &OfficeVehicleDocsRow::activated, row, [documentId] {
            OfficeNavigation::push(AppRoutes::officeVehicleDocument(documentId));
        });
        rows.append(row);
    }
    // The header is the first of the rows, so an empty list would give a card with the header
    // alone.
    return officeVehicleDocsCard(rows, QStringLiteral("vehicleDocCalendarList"));
}

// Folds the five table columns into two lines: registration and type above; title, expiry and
// status below. No click is connected here, unlike in the table, because opening goes through the
// list's open callback with the row number. A row outside the list gives null.
QWidget *OfficeVehicleDocumentCalendarScreen::buildMobileRow(int row) const
{
    if (!m_entries || row < 0 || row >= m_entries->size())
        return nullptr;
    const VehicleDocumentCalendarEntry &entry = m_entries->at(row);
    QWidget *content = OfficeListPage::rowContent(
        QStringLiteral("vehicleDocCalendarMobileRow"),
        entry.vehicleRegistration + QStringLiteral(" · ") + entry.documentTypeName,
        {entry.title + QStringLiteral(" · Expires ") + officeComplianceDateLabel(entry.expiryDate)
         + QStringLiteral(" · ") + VehicleDocsRules::statusLabel(entry.status)});
    // The same accessible name as the table row, so a document is announced alike in both forms.
    content->setAccessibleName(entry.vehicleRegistration + QStringLiteral(" ") + entry.title);
    return content;
}
