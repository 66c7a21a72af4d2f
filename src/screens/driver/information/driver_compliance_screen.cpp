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
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"

namespace {

using ComplianceFilter = DriverComplianceFilter;
using ComplianceTexts = DriverCompliancePresentation;

const ComplianceFilter kComplianceFilters[]
    = {ComplianceFilter::current, ComplianceFilter::action, ComplianceFilter::expired};

QColor complianceStatusColor(ComplianceRecordStatus status)
{
    switch (status) {
    case ComplianceRecordStatus::valid:
        return OfficePalette::green;
    case ComplianceRecordStatus::expiringSoon:
        return OfficePalette::amber;
    case ComplianceRecordStatus::expired:
    case ComplianceRecordStatus::missing:
        return OfficePalette::red;
    case ComplianceRecordStatus::awaitingVerification:
        return OfficePalette::brandBlue;
    case ComplianceRecordStatus::archived:
        break;
    }
    return OfficePalette::slate;
}

} // namespace

DriverComplianceScreen::DriverComplianceScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<DriverComplianceService>())
{
    setObjectName(QStringLiteral("driverComplianceScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(QStringLiteral("My compliance"));
    outer->addWidget(m_frame);
    m_frame->setLeading(new DriverHubLeadingAction([this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driverProfile);
    }));
    m_frame->addTrailing(driverInformationRefreshButton([this] { reload(); }, this));
    m_frame->setReload([this]() -> QCoro::Task<> { return load(); });
    m_header = new DriverListHeader;
    m_frame->content()->addWidget(m_header);
    QStringList labels;
    for (const ComplianceFilter filter : kComplianceFilters)
        labels.append(ComplianceTexts::filterLabel(filter));
    m_pills = new DriverFilterPillCard({labels}, int(m_filter));
    connect(m_pills, &DriverFilterPillCard::chosen, this,
            [this](int index) { selectFilter(kComplianceFilters[index]); });
    m_frame->content()->addWidget(m_pills);
    render();
    reload();
}

DriverComplianceScreen::~DriverComplianceScreen() = default;

void DriverComplianceScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver compliance"));
}

QCoro::Task<> DriverComplianceScreen::load()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    QPointer<DriverComplianceScreen> self(this);
    std::shared_ptr<DriverComplianceService> service = m_service;
    m_loading = true;
    render();
    QList<DriverComplianceRecord> records;
    std::optional<QString> failure;
    try {
        records = co_await service->listMyRecords();
    } catch (...) {
        failure = driverListFailureText(std::current_exception());
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    m_records = failure ? QList<DriverComplianceRecord>() : records;
    render();
    emit loaded();
}

QCoro::Task<> DriverComplianceScreen::upload(QString recordId)
{
    const DriverInformationSender sender = driverInformationSender();
    if (m_uploading || !sender.workplaceId || !sender.driverId)
        co_return;
    const auto record
        = std::find_if(m_records.cbegin(), m_records.cend(),
                       [&](const DriverComplianceRecord &item) { return item.id == recordId; });
    if (record == m_records.cend())
        co_return;
    const DriverComplianceRecord chosen = *record;
    QPointer<DriverComplianceScreen> self(this);
    std::shared_ptr<DriverComplianceService> service = m_service;
    m_uploading = true;
    std::optional<QString> failure;
    bool uploaded = false;
    try {
        std::optional<PickedDocumentFile> file = co_await DocumentFilePicker::pickDocument();
        if (file && self) {
            co_await service->uploadEvidence(chosen, *sender.workplaceId, *sender.driverId,
                                             std::move(*file));
            uploaded = true;
        }
    } catch (...) {
        failure = UserFacingError::from(std::current_exception(),
                                        QStringLiteral("Could not upload the evidence."));
    }
    if (!self)
        co_return;
    m_uploading = false;
    // A failure that showed nothing would leave the driver thinking the evidence went in.
    if (failure)
        platform::ui::showTransientMessage(window(), *failure);
    else if (uploaded)
        reload();
    emit uploadFinished();
}

void DriverComplianceScreen::selectFilter(DriverComplianceFilter filter)
{
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    render();
}

void DriverComplianceScreen::render()
{
    const QList<DriverComplianceRecord> shown = m_loading || m_failure
        ? QList<DriverComplianceRecord>()
        : ComplianceTexts::filtered(m_records, m_filter);
    m_header->setTexts(m_loading ? QString()
                                 : ComplianceTexts::overviewHeadline(m_filter, false, shown),
                       ComplianceTexts::overviewSubtitle(m_filter, m_loading, shown));
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_frame->content()->addWidget(m_shown);
    if (m_loading) {
        layout->addWidget(new AsyncStateCard(QString(), QStringLiteral("Loading records…"), true));
    } else if (m_failure) {
        layout->addWidget(driverListErrorCard(*m_failure));
    } else if (shown.isEmpty()) {
        auto *empty
            = new AsyncStateCard(QStringLiteral("badge"), ComplianceTexts::emptyText(m_filter));
        empty->setObjectName(QStringLiteral("emptyCard"));
        layout->addWidget(empty);
    } else {
        for (const DriverComplianceRecord &record : shown) {
            DriverInformationTileContent content;
            content.icon = QStringLiteral("badge");
            content.iconColor = OfficePalette::brandBlue;
            content.title = ComplianceTexts::recordTitle(record);
            content.meta = ComplianceTexts::recordMeta(record);
            content.badge = driverInformationBadge(ComplianceTexts::statusLabel(record.status),
                                                   complianceStatusColor(record.status));
            auto *tile = new DriverInformationTile(content, false);
            tile->setObjectName(QStringLiteral("complianceTile"));
            tile->setProperty("recordId", record.id);
            if (record.status == ComplianceRecordStatus::awaitingVerification) {
                auto *uploadButton = new QPushButton(QStringLiteral("Upload"));
                uploadButton->setObjectName(QStringLiteral("uploadButton"));
                uploadButton->setStyleSheet(
                    QStringLiteral("QPushButton { min-height: 32px; padding: 0 14px; "
                                   "border-radius: 10px; font-weight: 700; background: %1; "
                                   "color: white; border: none; }")
                        .arg(OfficePalette::css(OfficePalette::brandBlue)));
                const QString id = record.id;
                connect(uploadButton, &QPushButton::clicked, this, [this, id] {
                    platform::runDetached(upload(id), QStringLiteral("upload evidence"));
                });
                tile->addTrailingWidget(uploadButton);
            }
            layout->addWidget(tile);
        }
    }
    layout->addStretch(1);
}
