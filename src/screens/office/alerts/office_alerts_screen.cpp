/*
 * Shows the office's alert inbox: a filter toolbar above a list fed by an alert stream. Any filter
 * change, and the arrival of the company, goes through openStream, which retires the old stream,
 * shows a loading card and starts a new one. The status is part of the stream request, while type
 * and severity are filtered here on delivery. What passes is drawn as a table or a compact list,
 * whose rows lead to the detail dialog, to other pages and to the acknowledge and resolve tasks.
 * Those tasks do not touch the list; it changes with the next delivery.
 */
#include "screens/office/alerts/office_alerts_screen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "comms/alert_presentation.h"
#include "comms/alert_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/office_scaffold.h"
#include "widgets/alert_badges.h"
#include "widgets/async_state_card.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_tinted_row.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"

Q_LOGGING_CATEGORY(lcOfficeAlerts, "plimsorra.office.alerts")

namespace office_alerts_screen_detail {

// The table is never laid narrower: below it the table scrolls sideways in its card.
constexpr int kAlertsTableMinWidth = 1100;

// Ends a replaced stream's feed in order, then frees it.
QCoro::Task<> alertsCancelThenFree(std::unique_ptr<AlertStream> stream)
{
    // The parameter lives in the coroutine's frame, so the stream outlasts the wait for cancel and
    // is freed when the coroutine ends, also if cancel throws.
    AlertStream *running = stream.get();
    co_await running->cancel();
}

void releaseAlertStream(std::unique_ptr<AlertStream> stream)
{
    // There is no stream yet when the screen opens its first one.
    if (!stream)
        return;
    // Cut off before the wait, so that a late result for the old filters cannot be drawn over the
    // new list.
    stream->disconnect();
    platform::runDetached(alertsCancelThenFree(std::move(stream)),
                          QStringLiteral("alert inbox stream teardown"));
}

QColor alertsColor(quint32 argb)
{
    // fromRgba keeps the alpha byte: 0x80FF0000 gives a half-transparent red, where the plain
    // QColor constructor would make it opaque.
    return QColor::fromRgba(argb);
}

QColor alertsTintOf(const Alert &alert)
{
    const std::optional<quint32> tint = AlertPresentation::rowTint(alert.severity);
    // An invalid QColor stands for a row without a tint.
    return tint ? alertsColor(*tint) : QColor();
}

QLabel *alertsCell(const QString &text, AppWeight::Weight weight = AppWeight::regular,
                   const QColor &color = AppPalette::ink)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, 13, weight, color);
    // Titles and names are data, so any markup in them is shown as typed and not rendered.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget *alertsTypeCell(const Alert &alert)
{
    auto *cell = new QWidget;
    auto *layout = OfficeLayouts::row(cell, 6);
    layout->addWidget(
        MaterialIcons::label(AlertPresentation::typeIcon(alert.type), 18,
                             alertsColor(AlertPresentation::severityColor(alert.severity))));
    auto *label = new ElidedLabel(alertTypeLabel(alert.type));
    OfficeFonts::apply(label, AppType::label, AppWeight::regular, AppPalette::ink);
    // With its own width ignored, a long type name is elided inside the column and does not push
    // it wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label, 1);
    return cell;
}

// The type's icon in the severity colour on a 40-point white rounded tile: the compact row's
// lead.
QLabel *alertsIconTile(const Alert &alert)
{
    const QColor colour = alertsColor(AlertPresentation::severityColor(alert.severity));
    QLabel *tile = MaterialIcons::label(AlertPresentation::typeIcon(alert.type), 22, colour);
    tile->setObjectName(QStringLiteral("alertIconTile"));
    tile->setFixedSize(40, 40);
    tile->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: white; border-radius: 12px; }")
            .arg(AppPalette::css(colour)));
    return tile;
}

// Left-aligned in its column, not stretched across it.
QWidget *alertsLeft(QWidget *widget)
{
    auto *cell = new QWidget;
    auto *layout = OfficeLayouts::row(cell);
    layout->addWidget(widget);
    layout->addStretch(1);
    return cell;
}

// The column stretches of the table: Title one and a half times the others, the menu fixed.
void alertsAddColumns(QHBoxLayout *layout, const QList<QWidget *> &cells, QWidget *menu)
{
    // Each column takes its weight of the row, whatever its text would like, so the header's
    // columns and the rows' stay in line.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QSizePolicy policy = cells.at(i)->sizePolicy();
        // Only the horizontal policy changes. The cell keeps its vertical policy and its
        // height-for-width flag, which a wrapped label needs to grow taller in a narrow column.
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        cells.at(i)->setSizePolicy(policy);
        // Index 1 is the Title column. The seven columns weigh 2+3+2+2+2+2+2 = 15, so Title gets
        // 3/15 of the width left over and each of the others 2/15.
        layout->addWidget(cells.at(i), i == 1 ? 3 : 2);
    }
    if (menu) {
        menu->setFixedWidth(40);
        layout->addWidget(menu, 0);
    } else {
        // The header has no menu; the same 40 points are held free at its end to match the menu
        // column of the rows.
        layout->addSpacing(40);
    }
}

} // namespace office_alerts_screen_detail

namespace oasd = office_alerts_screen_detail;

OfficeAlertsScreen::OfficeAlertsScreen(QWidget *parent)
    : QWidget(parent)
    , m_alertService(std::make_unique<AlertService>())
    , m_companyService(std::make_unique<CompanyService>())
{
    setObjectName(QStringLiteral("officeAlertsScreen"));
    auto *outer = OfficeLayouts::column(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(AppSpacing::xl, AppSpacing::xl, AppSpacing::xl, AppSpacing::xl);
    layout->setSpacing(AppSpacing::lg);
    layout->addWidget(new OfficeHubPremiumHeadline(
        QStringLiteral("Alerts"),
        QStringLiteral("Server-detected attendance and compliance alerts."),
        OfficeShellScope::useOnBrandChrome(parent)));
    layout->addWidget(buildToolbar());
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("alertsListArea"));
    m_listLayout = OfficeLayouts::column(list);
    layout->addWidget(list);
    // Takes up the spare height, so a short list stays at the top.
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // The toolbar and m_listLayout have to exist by now, because openStream puts its loading card
    // into the layout straight away.
    openStream();
    // The list does not wait for the company. Until it is read, times are shown in the default
    // zone, and its arrival opens the stream again.
    platform::runDetached(loadCompany(), QStringLiteral("alert inbox company"));
}

OfficeAlertsScreen::~OfficeAlertsScreen()
{
    // The detached teardown owns the stream from here on and may still be running when the screen
    // is gone.
    oasd::releaseAlertStream(std::move(m_stream));
}

QWidget *OfficeAlertsScreen::buildToolbar()
{
    auto *bar = new QWidget;
    auto *flow = new FlowLayout(bar, 12, 12);
    auto *segments = new QWidget;
    segments->setObjectName(QStringLiteral("alertStatusSegments"));
    auto *segmentLayout = OfficeLayouts::row(segments, 0);
    m_statusGroup = new QButtonGroup(this);
    m_statusGroup->setExclusive(true);
    const QList<AlertStatus> statuses = AlertPresentation::allStatuses();
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        const AlertStatus status = statuses.at(i);
        auto *segment = new QPushButton(AlertPresentation::statusLabel(status));
        segment->setObjectName(QStringLiteral("alertStatusSegment"));
        segment->setCheckable(true);
        segment->setChecked(status == m_status);
        segment->setStyleSheet(AppTheme::sheet(QStringLiteral(
            "QPushButton { min-height: 36px; padding: 0 16px; border: 1px solid {borderBlue};"
            " background: white; color: {ink}; font-weight: 600; border-radius: 0; }"
            "QPushButton:checked { background: {paleBlue}; color: {brandBlue}; }")));
        // The id is the position in allStatuses, but setStatusFilter looks a button up by the
        // enum's value. The two agree as long as allStatuses lists the statuses in enum order from
        // 0.
        m_statusGroup->addButton(segment, static_cast<int>(i));
        segmentLayout->addWidget(segment);
    }
    // idClicked comes from a click and not from setChecked, so setStatusFilter can check a segment
    // without calling itself again.
    connect(m_statusGroup, &QButtonGroup::idClicked, this,
            [this, statuses](int id) { setStatusFilter(statuses.at(id)); });
    flow->addWidget(segments);

    const auto labelled = [](const QString &text, QComboBox *box) {
        auto *holder = new QWidget;
        auto *layout = OfficeLayouts::row(holder);
        layout->addWidget(OfficeFonts::wrappedLabel(text, AppType::label, AppWeight::semiBold,
                                                    AppPalette::slate));
        layout->addWidget(box);
        return holder;
    };
    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("alertTypeFilter"));
    // This entry carries no data, so itemData returns an invalid QVariant for it, which the
    // handler below reads as no filter.
    m_typeBox->addItem(QStringLiteral("All types"));
    for (const AlertType type : AlertPresentation::allTypes())
        m_typeBox->addItem(alertTypeLabel(type), static_cast<int>(type));
    // activated is sent for a choice by the user and not for setCurrentIndex, so setTypeFilter can
    // move the box without a loop.
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_typeBox->itemData(index);
        setTypeFilter(value.isValid() ? std::optional(static_cast<AlertType>(value.toInt()))
                                      : std::nullopt);
    });
    flow->addWidget(labelled(QStringLiteral("Type"), m_typeBox));
    m_severityBox = new QComboBox;
    m_severityBox->setObjectName(QStringLiteral("alertSeverityFilter"));
    // Without data, like "All types" above: choosing it clears the severity filter.
    m_severityBox->addItem(QStringLiteral("All severities"));
    for (const AlertSeverity severity : AlertPresentation::allSeverities())
        m_severityBox->addItem(AlertPresentation::severityLabel(severity),
                               static_cast<int>(severity));
    connect(m_severityBox, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_severityBox->itemData(index);
        setSeverityFilter(value.isValid() ? std::optional(static_cast<AlertSeverity>(value.toInt()))
                                          : std::nullopt);
    });
    flow->addWidget(labelled(QStringLiteral("Severity"), m_severityBox));
    return new OfficeDashboardSurfaceCard(bar);
}

void OfficeAlertsScreen::setStatusFilter(AlertStatus status)
{
    // Stored before the stream is opened, as openStream passes m_status to the service.
    m_status = status;
    // After a click the segment is already checked; this brings the toolbar in line when the
    // filter is set from elsewhere.
    if (QAbstractButton *segment = m_statusGroup->button(static_cast<int>(status)))
        segment->setChecked(true);
    openStream();
}

void OfficeAlertsScreen::setTypeFilter(std::optional<AlertType> type)
{
    m_type = type;
    // "All types" takes index 0, so a type with the value 2 sits at index 3. This holds while
    // allTypes lists the types in enum order from 0.
    m_typeBox->setCurrentIndex(type ? static_cast<int>(*type) + 1 : 0);
    // m_shown keeps just the alerts that passed the earlier filters, so a wider filter cannot be
    // served from it and needs a new delivery.
    openStream();
}

void OfficeAlertsScreen::setSeverityFilter(std::optional<AlertSeverity> severity)
{
    m_severity = severity;
    // Shifted by one for "All severities", with the same need for enum order in allSeverities.
    m_severityBox->setCurrentIndex(severity ? static_cast<int>(*severity) + 1 : 0);
    openStream();
}

QCoro::Task<> OfficeAlertsScreen::loadCompany()
{
    QPointer<OfficeAlertsScreen> self(this);
    Company company;
    try {
        company = co_await m_companyService->getCurrentCompany();
    } catch (const std::exception &error) {
        // The list still loads, its times in the default zone.
        qCInfo(lcOfficeAlerts).noquote() << "Company unavailable:" << error.what();
        // The flag tells that the attempt is over, not that it worked; m_company stays empty here,
        // and the running stream is left as it is.
        if (self)
            m_companyRead = true;
        co_return;
    }
    if (!self)
        co_return;
    // Set before the stream is opened again, since the rows take their time zone from m_company
    // when they are built. The new delivery redraws times that were shown in the default zone.
    m_company = company;
    m_companyRead = true;
    openStream();
}

CompanyClock OfficeAlertsScreen::clock() const
{
    // Without a company, because it is still loading or could not be read, the clock falls back to
    // its default zone.
    return m_company ? CompanyClock::forTimezone(m_company->timezone) : CompanyClock::forTimezone();
}

void OfficeAlertsScreen::openStream()
{
    // The old stream is silenced before the loading card goes up, so nothing it still delivers can
    // replace that card.
    oasd::releaseAlertStream(std::move(m_stream));
    m_shown.clear();
    setListContent(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                      QStringLiteral("Loading alerts…"), true));
    // Only the status goes into the request; showAlerts applies the other two filters to what
    // comes back.
    m_stream = m_alertService->streamAlerts(m_status);
    // Both signals are connected before listen starts, so a result that arrives at once is not
    // missed.
    connect(m_stream.get(), &AlertStream::alertsLoaded, this, &OfficeAlertsScreen::showAlerts);
    connect(m_stream.get(), &AlertStream::loadFailed, this, &OfficeAlertsScreen::showFailure);
    platform::runDetached(m_stream->listen(), QStringLiteral("alert inbox stream"));
}

void OfficeAlertsScreen::showAlerts(const QList<Alert> &alerts)
{
    // A delivery replaces the whole list; nothing is merged with the alerts shown before.
    m_shown.clear();
    for (const Alert &alert : alerts) {
        // An unset filter lets every alert through, and with both set an alert has to match both:
        // with a type chosen and all severities, only the type is compared.
        if ((m_type && alert.type != *m_type) || (m_severity && alert.severity != *m_severity))
            continue;
        m_shown.append(alert);
    }
    // The chrome is asked on each delivery, so a switch between desktop and compact shows in the
    // list from the next one on.
    if (m_shown.isEmpty())
        setListContent(buildEmptyState());
    else if (OfficeShellScope::useDesktopChrome(this))
        setListContent(buildTable(m_shown));
    else
        setListContent(buildCompactList(m_shown));
    // Sent once the new content is in place, so a listener finds the finished list. A failure
    // sends it too.
    Q_EMIT listShown();
}

void OfficeAlertsScreen::showFailure()
{
    // The alerts shown before are dropped, so the error card and m_shown agree.
    m_shown.clear();
    auto *card = new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load alerts."));
    card->setObjectName(QStringLiteral("alertsErrorCard"));
    setListContent(card);
    Q_EMIT listShown();
}

void OfficeAlertsScreen::setListContent(QWidget *content)
{
    // The area holds one widget at a time: the loading card, the error card, the empty state or a
    // list.
    OfficeLayouts::clear(m_listLayout);
    m_listLayout->addWidget(content);
}

QWidget *OfficeAlertsScreen::buildEmptyState() const
{
    const bool open = m_status == AlertStatus::open;
    // Lower case because the label is used inside a sentence: a label "Resolved" gives "No
    // resolved alerts". The open status has its own wording.
    const QString status = AlertPresentation::statusLabel(m_status).toLower();
    auto *body = new QWidget;
    auto *layout = OfficeLayouts::row(body, 14);
    layout->addWidget(
        MaterialIcons::label(QStringLiteral("notifications"), 28, AppPalette::brandBlue), 0,
        Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    QLabel *title = OfficeFonts::wrappedLabel(open ? QStringLiteral("No open alerts")
                                                   : QStringLiteral("No ") + status
                                                      + QStringLiteral(" alerts"),
                                              AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("emptyTitle"));
    QLabel *message
        = OfficeFonts::wrappedLabel(open ? QStringLiteral("Everything looks on track.")
                                         : QStringLiteral("Nothing currently in this status."),
                                    AppType::label, AppWeight::regular, AppPalette::slate);
    message->setObjectName(QStringLiteral("emptyMessage"));
    texts->addWidget(title);
    texts->addWidget(message);
    layout->addLayout(texts, 1);
    auto *card = new OfficeDashboardSurfaceCard(body);
    card->setObjectName(QStringLiteral("alertsEmptyState"));
    return card;
}

QWidget *OfficeAlertsScreen::buildTable(const QList<Alert> &alerts)
{
    // One clock serves the whole table, so all its times are in the same zone.
    const CompanyClock companyClock = clock();
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("alertsTable"));
    // In a window narrower than this the card scrolls sideways and the columns keep their room.
    table->setMinimumWidth(oasd::kAlertsTableMinWidth);
    auto *rows = OfficeLayouts::column(table, 0);

    auto *header = new QWidget;
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(AppSpacing::md, AppSpacing::sm, AppSpacing::md,
                                     AppSpacing::sm);
    QList<QWidget *> headings;
    for (const char *heading :
         {"Type", "Title", "Driver", "Shift", "Detected", "Severity", "Status"})
        headings.append(
            oasd::alertsCell(QString::fromLatin1(heading), AppWeight::semiBold, AppPalette::slate));
    // Laid by the same helper as the rows, with the same margins at the sides, which is what keeps
    // headings and cells in line.
    oasd::alertsAddColumns(headerLayout, headings, nullptr);
    rows->addWidget(header);

    for (qsizetype i = 0; i < alerts.size(); ++i) {
        const Alert &alert = alerts.at(i);
        OfficeTintedTapRow *row = tintedRow(alert);
        row->setObjectName(QStringLiteral("alertRow"));
        row->setAccessibleName(alert.title);
        // The rule separates rows, so the last has none: of three alerts, those at 0 and 1 get one
        // and the one at 2 does not.
        row->setBottomRule(i + 1 < alerts.size());
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(AppSpacing::md, 10, AppSpacing::md, 10);
        // Two lines at most, the second ending in "…" when the title runs on.
        auto *title = new ElidedLabel(alert.title, 2);
        OfficeFonts::apply(title, AppType::label, AppWeight::semiBold, AppPalette::ink);
        // A missing name and an empty one both end up as the dash.
        const QString driver = alert.driverNameSnapshot.value_or(QString());
        // The cells follow the order of the headings above. Title must stay second, as
        // alertsAddColumns gives the extra width by position.
        oasd::alertsAddColumns(
            layout,
            {oasd::alertsTypeCell(alert), title,
             oasd::alertsCell(driver.isEmpty() ? QStringLiteral("—") : driver),
             oasd::alertsCell(alert.scheduledStart ? QStringLiteral("Shift ")
                                      + companyClock.formatTime(*alert.scheduledStart)
                                                   : QStringLiteral("—")),
             oasd::alertsCell(alert.detectedAt ? companyClock.formatDateTime(*alert.detectedAt)
                                               : QStringLiteral("—")),
             oasd::alertsLeft(new AlertSeverityBadge(alert.severity)),
             oasd::alertsLeft(new AlertStatusChip(alert.status))},
            buildActionsMenu(alert));
        // The alert is captured by value, because the reference points into a list that the next
        // delivery replaces while the row's handler may still be in use.
        connect(row, &QAbstractButton::clicked, this, [this, alert] { openDetail(alert); });
        rows->addWidget(row);
    }
    return OfficeListPage::sidewaysCard(table);
}

OfficeTintedTapRow *OfficeAlertsScreen::tintedRow(const Alert &alert)
{
    // A re-read that changes an alert's tint changes its row's from the one it had.
    const QColor tint = oasd::alertsTintOf(alert);
    // The rows are rebuilt on each delivery, so the last tint is kept by alert id. An alert seen
    // for the first time falls back to its present tint and shows no change; a known one starts
    // from its former tint and is then set to the new one.
    auto *row = new OfficeTintedTapRow(m_rowTints.value(alert.id, tint));
    row->setTint(tint);
    m_rowTints.insert(alert.id, tint);
    return row;
}

QWidget *OfficeAlertsScreen::buildCompactList(const QList<Alert> &alerts)
{
    // The narrow form of the table: the same tint, menu and detail dialog, but the columns are
    // folded into a title line and one subtitle line of joined parts.
    const CompanyClock companyClock = clock();
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("alertsCompactList"));
    auto *rows = OfficeLayouts::column(list, 0);
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        const Alert &alert = alerts.at(i);
        OfficeTintedTapRow *row = tintedRow(alert);
        row->setObjectName(QStringLiteral("alertRow"));
        row->setAccessibleName(alert.title);
        row->setBottomRule(i + 1 < alerts.size());
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(AppSpacing::sm, 10, AppSpacing::sm, 10);
        layout->addWidget(oasd::alertsIconTile(alert), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *titleLine = new QHBoxLayout;
        // The title takes the free width and wraps, while the badge keeps its own size at the top
        // right.
        titleLine->addWidget(oasd::alertsCell(alert.title, AppWeight::bold), 1);
        titleLine->addWidget(new AlertSeverityBadge(alert.severity), 0, Qt::AlignTop);
        texts->addLayout(titleLine);
        texts->addWidget(oasd::alertsCell(
            AlertPresentation::subtitleParts(alert, companyClock).join(QStringLiteral(" · ")),
            AppWeight::regular, AppPalette::slate));
        layout->addLayout(texts, 1);
        layout->addWidget(buildActionsMenu(alert), 0, Qt::AlignTop);
        connect(row, &QAbstractButton::clicked, this, [this, alert] { openDetail(alert); });
        rows->addWidget(row);
    }
    return new OfficeDashboardSurfaceCard(list);
}

QWidget *OfficeAlertsScreen::buildActionsMenu(const Alert &alert)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("alertActionsMenu"));
    button->setAutoRaise(true);
    button->setIcon(MaterialIcons::icon(QStringLiteral("more_vert"), 20, AppPalette::slate));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // The button owns the menu, so both go when the row is rebuilt.
    auto *menu = new QMenu(button);
    // The status decides which actions are offered, by the same two checks that openDetail uses,
    // so the menu and the dialog agree.
    if (AlertPresentation::offersAcknowledge(alert.status)) {
        connect(menu->addAction(QStringLiteral("Acknowledge")), &QAction::triggered, this,
                [this, alert] { acknowledgeAlert(alert); });
    }
    if (AlertPresentation::offersResolve(alert.status)) {
        connect(menu->addAction(QStringLiteral("Resolve")), &QAction::triggered, this,
                [this, alert] { resolveAlert(alert); });
    }
    // An empty id counts as none, since no route could be made from it. The route is worked out
    // now, so the handler needs nothing of the alert later.
    if (alert.driverId && !alert.driverId->isEmpty()) {
        const QString route = AppRoutes::officeDriver(*alert.driverId);
        connect(menu->addAction(QStringLiteral("View driver profile")), &QAction::triggered, this,
                [route] { OfficeNavigation::go(route); });
    }
    // Follows the same rule as the driver entry: no shift id, no entry.
    if (alert.shiftId && !alert.shiftId->isEmpty()) {
        const QString route = AppRoutes::driverShift(*alert.shiftId);
        connect(menu->addAction(QStringLiteral("View shift")), &QAction::triggered, this,
                [route] { OfficeNavigation::go(route); });
    }
    button->setMenu(menu);
    return button;
}

void OfficeAlertsScreen::openDetail(const Alert &alert)
{
    // The actions close the dialog before they run; it exists only once they are made.
    auto holder = std::make_shared<QPointer<AlertDetailDialog>>();
    const auto closeThen = [holder](std::function<void()> next) {
        return [holder, next] {
            if (*holder)
                (*holder)->done(QDialog::Accepted);
            next();
        };
    };
    // Left empty when the status does not offer the action, and passed to the dialog like that.
    AlertDetailDialog::Action acknowledge;
    AlertDetailDialog::Action resolve;
    if (AlertPresentation::offersAcknowledge(alert.status))
        acknowledge = closeThen([this, alert] { acknowledgeAlert(alert); });
    if (AlertPresentation::offersResolve(alert.status))
        resolve = closeThen([this, alert] { resolveAlert(alert); });
    auto *dialog = new AlertDetailDialog(alert, clock(), acknowledge, resolve, this);
    *holder = dialog;
    // Deletion waits for the event loop, because finished can be sent from within an action called
    // by the dialog itself, and that action still has its next step to run.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    platform::ui::openInShell(dialog);
}

void OfficeAlertsScreen::acknowledgeAlert(const Alert &alert)
{
    platform::runDetached(acknowledge(alert), QStringLiteral("alert acknowledge"));
}

void OfficeAlertsScreen::resolveAlert(const Alert &alert)
{
    platform::runDetached(resolve(alert), QStringLiteral("alert resolve"));
}

// The alert is taken by value: the task goes on after the caller has returned, when a reference to
// the row's copy could be dangling.
QCoro::Task<> OfficeAlertsScreen::acknowledge(Alert alert)
{
    QPointer<OfficeAlertsScreen> self(this);
    try {
        co_await m_alertService->acknowledge(alert);
    } catch (const std::exception &error) {
        // The screen may have closed during the call, and window() needs it. A failure is reported
        // even while the screen is hidden, whereas the success message is shown only when it is
        // visible.
        if (self)
            platform::ui::showTransientMessage(window(), UserFacingError::from(error));
        co_return;
    }
    if (self && isVisible())
        platform::ui::showTransientMessage(window(), QStringLiteral("Alert acknowledged."));
}

QCoro::Task<> OfficeAlertsScreen::resolve(Alert alert)
{
    QPointer<OfficeAlertsScreen> self(this);
    platform::ui::TextPromptRequest request;
    request.title = QStringLiteral("Resolve alert");
    request.label = QStringLiteral("Resolution note (optional)");
    request.hint = QStringLiteral("e.g. Driver called in, covering shift arranged.");
    request.confirmLabel = QStringLiteral("Resolve");
    request.lines = 3;
    // Lives in the coroutine's frame, so it lasts for the whole time the prompt is open.
    platform::ui::WidgetDialogs dialogs(this);
    const std::optional<QString> note = co_await dialogs.promptText(request);
    // A prompt closed without an answer gives no value and nothing is resolved. The note is
    // optional, so an empty text that does come back still resolves the alert.
    if (!self || !note)
        co_return;
    try {
        co_await m_alertService->resolve(alert, *note);
    } catch (const std::exception &error) {
        // The prompt is already closed by now, so after a failure the driver of the action has to
        // start again from the menu or the dialog, and the typed note is not kept.
        if (self)
            platform::ui::showTransientMessage(window(), UserFacingError::from(error));
        co_return;
    }
    if (self && isVisible())
        platform::ui::showTransientMessage(window(), QStringLiteral("Alert resolved."));
}
