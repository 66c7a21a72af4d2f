/*
 * Lists the driver's compliance records and lets evidence be uploaded for those awaiting
 * verification. One load fetches all the records the service returns; the filter pills then only
 * choose which of them are drawn, without a new request. An upload picks a file, sends it with the
 * record and the driver's identifiers, and reloads the list on success. The id of the record being
 * uploaded is the shared state that locks the upload buttons, and it is applied again after each
 * redraw that adds tiles.
 */
#include "screens/driver/information/driver_compliance_screen.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/document_file_picker.h"
#include "documents/driver_compliance_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/office_style.h"

namespace {

using ComplianceFilter = DriverComplianceFilter;
using ComplianceTexts = DriverCompliancePresentation;

// Clicks turn a pill's index into a filter through this array, while selection uses the enum's
// number as the index. Keep the order equal to the enum's values.
const ComplianceFilter kComplianceFilters[]
    = {ComplianceFilter::current, ComplianceFilter::action, ComplianceFilter::expired};

// A missing record is as red as an expired one. Archived drops out of the switch to the neutral
// slate.
QColor complianceStatusColor(ComplianceRecordStatus status)
{
    switch (status) {
    case ComplianceRecordStatus::valid:
        return AppPalette::green;
    case ComplianceRecordStatus::expiringSoon:
        return AppPalette::amber;
    case ComplianceRecordStatus::expired:
    case ComplianceRecordStatus::missing:
        return AppPalette::red;
    case ComplianceRecordStatus::awaitingVerification:
        return AppPalette::brandBlue;
    case ComplianceRecordStatus::archived:
        break;
    }
    return AppPalette::slate;
}

// Holding the service by value keeps it alive for the request, even if the screen closes in the
// meantime.
QCoro::Task<QList<DriverComplianceRecord>>
complianceRecordsOf(std::shared_ptr<DriverComplianceService> service)
{
    co_return co_await service->listMyRecords();
}

} // namespace

DriverComplianceScreen::DriverComplianceScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<DriverComplianceService>())
{
    setObjectName(QStringLiteral("driverComplianceScreen"));
    DriverListPage::Options options;
    options.title = QStringLiteral("My compliance");
    options.loadingText = QStringLiteral("Loading records…");
    options.emptyIcon = QStringLiteral("badge");
    options.render = [this] { render(); };
    options.back = DriverPageFrame::backTo(m_router, AppRoutes::driverProfile);
    options.refresh = [this] { reload(); };
    options.reload = [this] { return load(); };
    m_list = new DriverListPage(this, std::move(options));
    connect(m_list, &DriverListPage::loaded, this, &DriverComplianceScreen::loaded);
    QStringList labels;
    for (const ComplianceFilter filter : kComplianceFilters)
        labels.append(ComplianceTexts::filterLabel(filter));
    m_pills = m_list->addFilters(labels, int(m_filter),
                                 [this](int index) { selectFilter(kComplianceFilters[index]); });
    render();
    reload();
}

DriverComplianceScreen::~DriverComplianceScreen() = default;

bool DriverComplianceScreen::isLoading() const
{
    return m_list->isLoading();
}

void DriverComplianceScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver compliance"));
}

// The callback swaps in the complete, unfiltered list; filtering waits until render, so changing
// pills later can work from the same data.
QCoro::Task<> DriverComplianceScreen::load()
{
    return m_list->load(
        complianceRecordsOf(m_service),
        [this](QList<DriverComplianceRecord> records) { m_records = std::move(records); });
}

// The guards end the call silently and without the finished signal: an upload already under way, a
// sender lacking either identifier, or a record no longer in the list.
QCoro::Task<> DriverComplianceScreen::upload(QString recordId)
{
    // Read before the first wait, so the evidence goes out under the identifiers that held when
    // the button was pressed.
    const DriverInformationSender sender = driverInformationSender();
    if (m_uploading || !sender.workplaceId || !sender.driverId)
        co_return;
    const auto record
        = std::find_if(m_records.cbegin(), m_records.cend(),
                       [&](const DriverComplianceRecord &item) { return item.id == recordId; });
    if (record == m_records.cend())
        co_return;
    // A copy, because a reload during the picker or the upload replaces the list and would leave
    // the iterator dangling.
    const DriverComplianceRecord chosen = *record;
    QPointer<DriverComplianceScreen> self(this);
    // This share keeps the service alive through the waits if the screen is destroyed.
    std::shared_ptr<DriverComplianceService> service = m_service;
    // Set before the first wait: from here a second click is turned away by the guard at the top.
    m_uploading = recordId;
    showUploading();
    // The outcome is only noted inside the try block and acted on later, after checking that the
    // screen still exists.
    std::optional<QString> failure;
    bool uploaded = false;
    try {
        std::optional<PickedDocumentFile> file = co_await DocumentFilePicker::pickDocument();
        // With no file picked, neither outcome is set: there is no message and no reload, just the
        // buttons freed and the finished signal. If the screen closed during picking, nothing is
        // sent.
        if (file && self) {
            co_await service->uploadEvidence(chosen, *sender.workplaceId, *sender.driverId,
                                             std::move(*file));
            uploaded = true;
        }
    } catch (...) {
        failure = UserFacingError::from(std::current_exception(),
                                        QStringLiteral("Could not upload the evidence."));
    }
    // Everything after this touches members, so a destroyed screen must stop here.
    if (!self)
        co_return;
    m_uploading.reset();
    showUploading();
    // A failure that showed nothing would leave the driver thinking the evidence went in.
    if (failure)
        platform::ui::showTransientMessage(window(), *failure);
    else if (uploaded)
        reload();
    // Sent after success, failure or no file alike. The reload started above is not waited for, so
    // the list may still be loading.
    emit uploadFinished();
}

// Finds the buttons by object name and compares each one's stored record id. With records A and B
// on screen and A uploading, A reads "Uploading…", B reads "Upload", and both are disabled; once
// the id is cleared, both are enabled and read "Upload".
void DriverComplianceScreen::showUploading()
{
    for (QPushButton *button : findChildren<QPushButton *>(QStringLiteral("uploadButton"))) {
        const bool uploadingThis
            = m_uploading && button->property("recordId").toString() == *m_uploading;
        button->setEnabled(!m_uploading);
        button->setText(uploadingThis ? QStringLiteral("Uploading…") : QStringLiteral("Upload"));
    }
}

// Redraws from the records already held, so switching pills needs no request.
void DriverComplianceScreen::selectFilter(DriverComplianceFilter filter)
{
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    render();
}

void DriverComplianceScreen::render()
{
    // Records from an earlier load are withheld while a new one runs or after it fails.
    const bool listed = !m_list->isLoading() && !m_list->failure();
    const QList<DriverComplianceRecord> shown
        = listed ? ComplianceTexts::filtered(m_records, m_filter) : QList<DriverComplianceRecord>();
    m_list->header()->setTexts(
        m_list->isLoading() ? QString() : ComplianceTexts::overviewHeadline(m_filter, false, shown),
        ComplianceTexts::overviewSubtitle(m_filter, m_list->isLoading(), shown));
    QVBoxLayout *rows = m_list->showState(shown.isEmpty(), ComplianceTexts::emptyText(m_filter));
    if (!rows)
        return;
    for (const DriverComplianceRecord &record : shown) {
        DriverInformationTileContent content;
        content.icon = QStringLiteral("badge");
        content.iconColor = AppPalette::brandBlue;
        content.title = ComplianceTexts::recordTitle(record);
        content.meta = ComplianceTexts::recordMeta(record);
        content.badge = driverInformationBadge(ComplianceTexts::statusLabel(record.status),
                                               complianceStatusColor(record.status));
        auto *tile = new DriverInformationTile(content, false);
        tile->setObjectName(QStringLiteral("complianceTile"));
        tile->setProperty("recordId", record.id);
        // Other statuses get a tile without a button, so this is the only way into the upload.
        if (record.status == ComplianceRecordStatus::awaitingVerification) {
            auto *uploadButton = new QPushButton(QStringLiteral("Upload"));
            uploadButton->setObjectName(QStringLiteral("uploadButton"));
            uploadButton->setStyleSheet(
                QStringLiteral("QPushButton { min-height: 32px; padding: 0 14px; "
                               "border-radius: 10px; font-weight: 700; background: %1; "
                               "color: white; border: none; }"
                               "QPushButton:disabled { background: %2; color: %3; }")
                    .arg(AppPalette::css(AppPalette::brandBlue),
                         AppPalette::css(AppPalette::borderBlue),
                         AppPalette::css(AppPalette::slate)));
            // The button's own copy of the id is what ties it to the running upload when its text
            // is updated.
            uploadButton->setProperty("recordId", record.id);
            const QString id = record.id;
            connect(uploadButton, &QPushButton::clicked, this, [this, id] {
                platform::runDetached(upload(id), QStringLiteral("upload evidence"));
            });
            tile->addTrailingWidget(uploadButton);
        }
        rows->addWidget(tile);
    }
    // The buttons just built are enabled and read "Upload". If the filter is changed in the middle
    // of an upload, this call restores the lock, and it has to follow the adding of the tiles so
    // that their buttons can be found.
    showUploading();
}
