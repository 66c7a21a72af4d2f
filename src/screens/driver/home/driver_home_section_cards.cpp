/*
 * Builds the cards on a driver's home screen: the notification banner, outstanding actions,
 * vehicle snapshot, shortcuts and the day's activity. The cards work from plain data passed in by
 * the caller, and most first reduce it to simple values through static functions, then lay out
 * labels and rows from the result. The banner is the one that changes after construction: its
 * paging methods move an index and rebuild the content. Summaries for the outstanding actions come
 * from two services through a coroutine, which has to finish before its result can be handed to
 * the card's constructor. Taps leave through callbacks carrying a route or a notification.
 */
#include "screens/driver/home/driver_home_section_cards.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/app_routes.h"
#include "availability/driver_availability_service.h"
#include "backend/storage_gateway.h"
#include "checks/check_formatters.h"
#include "comms/announcement_service.h"
#include "fleet/vehicle_type.h"
#include "pages/driver/driver_vehicle_presentation.h"
#include "platform/ui/retire_widget.h"
#include "widgets/driver_action_row.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

// A text button without the app's filled look.
QPushButton *homeSectionTextButton(const QString &text, const QColor &color, const char *name)
{
    // The button is created without a parent, so the caller must add it to a layout that belongs
    // to a widget, which then owns it. The name is set as the object name, and through that the
    // button can be found or styled.
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                         "color: %1; font-weight: 600; min-height: 28px; "
                                         "padding: 2px 6px; }")
                              .arg(AppPalette::css(color)));
    return button;
}

// Solid counterpart of homeSectionTextButton(), used for a banner's main action. It is also
// returned without a parent, and the text stays white whatever colour is passed, so the fill must
// be dark enough to read against.
QPushButton *homeSectionFilledButton(const QString &text, const QColor &color, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: "
                                         "none; border-radius: 12px; font-weight: 700; "
                                         "min-height: 44px; }")
                              .arg(AppPalette::css(color)));
    return button;
}

QToolButton *homeSectionPagerButton(const QString &icon, const QString &tip, const char *name)
{
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    // The button shows an icon and no text, so the tip doubles as the accessible name; without it
    // a screen reader would have nothing to announce.
    button->setIcon(MaterialIcons::icon(icon, 22, AppPalette::ink));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

// Joins whichever of make and model are present and not empty. With make "Volvo" and no model the
// result is "Volvo", with no trailing space. With neither it is an empty string, which callers
// test for before falling back to something else.
QString homeSectionMakeModel(const Vehicle &vehicle)
{
    QStringList parts;
    // Loops over pointers to the optionals, so the first star reaches the optional and the second
    // its string. The optional is checked before it is read.
    for (const std::optional<QString> *part : {&vehicle.make, &vehicle.model}) {
        if (*part && !(*part)->isEmpty())
            parts.append(**part);
    }
    return parts.join(u' ');
}

DriverHomeOutstandingItem homeOutstandingItem(QString id, QString title, QString detail,
                                              QString route, bool urgent, QString icon)
{
    // The values fill the struct by position, so this order has to follow the order in which the
    // struct declares its members. Several neighbours are strings, and swapping two of them would
    // still compile.
    return DriverHomeOutstandingItem{std::move(id),    std::move(title), std::move(detail),
                                     std::move(route), urgent,           std::move(icon)};
}

// Shared builder for the shortcut cards. The route is copied into the row's tap handler, so the
// card does not depend on the caller's string staying alive. An empty onOpen is accepted and makes
// the tap do nothing. The returned card has no parent until the caller places it.
QWidget *homeShortcutCard(const QString &icon, const QColor &tile, const QString &title,
                          const QString &detail, const QString &route, const char *name,
                          std::function<void(const QString &)> onOpen)
{
    auto *row
        = new DriverActionRow(icon, title, detail, DriverActionRow::Look{tile}, [onOpen, route] {
              if (onOpen)
                  onOpen(route);
          });
    auto *card = new DriverHomeSurfaceCard(row, QMargins(16, 8, 16, 8));
    card->setObjectName(QString::fromLatin1(name));
    return card;
}

} // namespace

// ---- notification banner ----

DriverNotificationBanner::TypeLook DriverNotificationBanner::lookFor(DriverNotificationType type)
{
    using T = DriverNotificationType;
    const QString attention = QStringLiteral("Needs your attention");
    const QColor blue = AppPalette::brandBlue;
    // The switch has no default, which lets the compiler warn when a new notification type is
    // added without a look of its own. The return after the switch covers a value that matches no
    // case and gives it the plain shift update look.
    switch (type) {
    case T::shiftChanged:
        return {QStringLiteral("Shift update"), blue, QStringLiteral("notifications"), attention};
    case T::shiftCancelled:
        return {QStringLiteral("Shift cancelled"), blue, QStringLiteral("notifications"),
                attention};
    case T::shiftAssigned:
        return {QStringLiteral("New shift"), blue, QStringLiteral("notifications"), attention};
    case T::shiftReminder:
        return {QStringLiteral("Shift reminder"), blue, QStringLiteral("notifications"), attention};
    case T::officeBroadcast:
        return {QStringLiteral("Message from office"), blue, QStringLiteral("campaign"), attention};
    case T::attendanceCheckedIn:
        return {QStringLiteral("Clock-in confirmed"), AppPalette::green,
                QStringLiteral("check_circle"), QStringLiteral("Confirmed")};
    case T::attendanceManualRequired:
        return {QStringLiteral("Confirm your arrival"), AppPalette::red,
                QStringLiteral("location_searching"), QStringLiteral("Action required")};
    case T::attendanceCheckOutDue:
        return {QStringLiteral("Time to clock out"), AppPalette::amber, QStringLiteral("logout"),
                QStringLiteral("Action required")};
    case T::rotaPublished:
        return {QStringLiteral("Rota released"), blue, QStringLiteral("event_available"),
                attention};
    case T::driverJobAssigned:
        return {QStringLiteral("Job assigned"), AppPalette::actionBlue, QStringLiteral("task_alt"),
                attention};
    case T::standbyConfirmed:
        return {QStringLiteral("Standby confirmed"), AppPalette::amber,
                QStringLiteral("hourglass_top"), attention};
    }
    return {QStringLiteral("Shift update"), blue, QStringLiteral("notifications"), attention};
}

// Chooses the index to show after the list changes, following the notification by id rather than
// by place. With A, B, C at position 1 and a new list of B, C, the answer is 0, because B is still
// there. If B itself was removed, leaving A, C, position 1 is kept and now shows C. If C at
// position 2 was removed, leaving A, B, the answer is 1, the new last entry.
int DriverNotificationBanner::keptPosition(const QList<DriverNotification> &previous, int position,
                                           const QList<DriverNotification> &next)
{
    if (next.isEmpty())
        return 0;
    if (!previous.isEmpty()) {
        // The old position is clamped before use, so an index that was already out of range still
        // names an entry of the old list.
        const QString shownId = previous.at(std::clamp(position, 0, int(previous.size()) - 1)).id;
        for (int i = 0; i < next.size(); ++i) {
            if (next.at(i).id == shownId)
                return i;
        }
    }
    // Reached when the entry on show is gone or there was no earlier list. A position past the end
    // becomes the last index and a negative one becomes 0.
    return position >= next.size() ? int(next.size()) - 1 : std::max(position, 0);
}

DriverNotificationBanner::DriverNotificationBanner(QList<DriverNotification> notifications,
                                                   int position, Callbacks callbacks,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_notifications(std::move(notifications))
    , m_position(position)
    , m_callbacks(std::move(callbacks))
{
    // The layout must be installed before rebuild(), which adds its content through layout(). The
    // wider left margin keeps the text clear of the coloured stripe that paintEvent() draws along
    // that edge. The position passed in may be out of range, as rebuild() clamps it.
    setObjectName(QStringLiteral("notificationBanner"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 14, 14, 14);
    rebuild();
}

DriverNotificationBanner::~DriverNotificationBanner() = default;

const DriverNotification &DriverNotificationBanner::shown() const
{
    // Needs a list with at least one entry: for an empty one the upper bound would be -1, below
    // the lower bound, which std::clamp does not allow. Both rebuild() and paintEvent() return
    // early on an empty list before they call this.
    return m_notifications.at(std::clamp(m_position, 0, int(m_notifications.size()) - 1));
}

void DriverNotificationBanner::goNext()
{
    // Does nothing on the last entry, and also on an empty list, where the size minus one is -1
    // and position 0 is already beyond it.
    if (m_position >= m_notifications.size() - 1)
        return;
    ++m_position;
    // The owner is told the new position before the content is rebuilt, so it can pass it back if
    // it later creates another banner. The callback must not destroy this banner directly, since
    // rebuild() still runs on it afterwards.
    if (m_callbacks.onPositionChanged)
        m_callbacks.onPositionChanged(m_position);
    rebuild();
}

void DriverNotificationBanner::goPrevious()
{
    // Mirror of goNext(): stops at the first entry and reports the new position before rebuilding,
    // with the same condition on the callback.
    if (m_position <= 0)
        return;
    --m_position;
    if (m_callbacks.onPositionChanged)
        m_callbacks.onPositionChanged(m_position);
    rebuild();
}

void DriverNotificationBanner::paintEvent(QPaintEvent *)
{
    if (m_notifications.isEmpty())
        return;
    const QColor color = lookFor(shown().type).color;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom is pulled in by 3 pixels and the other sides by 1, which leaves room for the
    // shadow. In a widget 50 pixels high the box runs from 1 to 47, and its shadow, moved down by
    // 2, ends at 49, still inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    QPainterPath shape;
    shape.addRoundedRect(box, 18, 18);
    painter.fillPath(shape.translated(0, 2), AppPalette::withOpacity(color, 0.12));
    painter.fillPath(shape, AppPalette::white);
    // The stripe is a plain rectangle, so clipping to the rounded shape is what makes it follow
    // the corners on the left. Clipping is switched off again before the border, because half of
    // the pen's width lies outside the path and would be cut away.
    painter.setClipPath(shape);
    painter.fillRect(QRectF(box.left(), box.top(), 6, box.height()), color);
    painter.setClipping(false);
    painter.setPen(QPen(AppPalette::statusBorder(color), 1));
    painter.drawPath(shape);
}

// Throws away the current content and builds it again for the notification at m_position. The
// constructor calls it once and the paging methods call it after each move. Everything that
// depends on the position, such as the pager's enabled states and the count, is set only while
// building, so a change of position has no visible effect without this call.
void DriverNotificationBanner::rebuild()
{
    if (m_content) {
        layout()->removeWidget(m_content);
        // A click on a pager button leads here while that button, a child of m_content, is still
        // emitting its signal. The old content therefore goes through retireWidget() instead of
        // being deleted on the spot. The pointer is then cleared so that an early return does not
        // leave it pointing at the retired widget.
        platform::ui::retireWidget(m_content);
        m_content = nullptr;
    }
    if (m_notifications.isEmpty())
        return;
    m_position = std::clamp(m_position, 0, int(m_notifications.size()) - 1);
    // A copy, not a reference, because the button handlers below capture it. Each button then acts
    // on the notification it was built for, even if the position or the list has changed by the
    // time it is clicked.
    const DriverNotification notification = shown();
    const TypeLook look = lookFor(notification.type);
    setAccessibleName(look.heading);
    m_content = new QWidget;
    auto *column = OfficeLayouts::column(m_content, 8);

    auto *header = new QHBoxLayout;
    header->setSpacing(AppSpacing::md);
    QLabel *tile = MaterialIcons::label(look.icon, 22, look.color);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; color: %2;")
                            .arg(AppPalette::css(AppPalette::statusBackground(look.color)),
                                 AppPalette::css(look.color)));
    header->addWidget(tile, 0, Qt::AlignTop);
    auto *headings = new QVBoxLayout;
    headings->setSpacing(0);
    headings->addWidget(
        driverPageLabel(look.heading, 15, AppWeight::bold, AppPalette::ink, "bannerHeading"));
    headings->addWidget(driverPageLabel(look.status, AppType::caption, AppWeight::semiBold,
                                        look.color, "bannerStatus"));
    header->addLayout(headings, 1);
    auto *dismissals = new QVBoxLayout;
    dismissals->setSpacing(0);
    QPushButton *dismiss
        = homeSectionTextButton(QStringLiteral("Dismiss"), AppPalette::actionBlue, "dismissButton");
    connect(dismiss, &QPushButton::clicked, this, [this, notification] {
        if (m_callbacks.onDismiss)
            m_callbacks.onDismiss(notification);
    });
    dismissals->addWidget(dismiss, 0, Qt::AlignRight);
    if (m_notifications.size() > 1) {
        QPushButton *all = homeSectionTextButton(QStringLiteral("Dismiss all"), AppPalette::slate,
                                                 "dismissAllButton");
        connect(all, &QPushButton::clicked, this, [this] {
            if (m_callbacks.onDismissAll)
                m_callbacks.onDismissAll();
        });
        dismissals->addWidget(all, 0, Qt::AlignRight);
    }
    header->addLayout(dismissals);
    column->addLayout(header);

    column->addWidget(driverPageLabel(notification.title, AppType::body, AppWeight::bold,
                                      AppPalette::ink, "bannerTitle"));
    column->addWidget(driverPageLabel(notification.message, AppType::label, AppWeight::regular,
                                      AppPalette::slate, "bannerMessage"));

    using T = DriverNotificationType;
    // At most one action button is added. A notification asking for manual attendance gets the
    // confirm button, provided the callback is set; without the callback it gets none, since the
    // second branch excludes that type. A clock-out reminder gets none either. Other types get an
    // open button when they carry a shift id.
    if (notification.type == T::attendanceManualRequired && m_callbacks.onConfirmArrival) {
        QPushButton *confirm = homeSectionFilledButton(
            m_callbacks.confirmingArrival ? QStringLiteral("…") : QStringLiteral("Confirm arrival"),
            look.color, "bannerActionButton");
        // While a confirmation is in progress the button shows an ellipsis and is disabled, so a
        // second tap cannot send the same confirmation again.
        confirm->setEnabled(!m_callbacks.confirmingArrival);
        // The callback is called here without a null check because this button exists only if the
        // callback was set when the content was built. Code that clears the callback later would
        // have to rebuild the content too.
        connect(confirm, &QPushButton::clicked, this,
                [this, notification] { m_callbacks.onConfirmArrival(notification); });
        column->addWidget(confirm);
    } else if (notification.shiftId && notification.type != T::attendanceManualRequired
               && notification.type != T::attendanceCheckOutDue) {
        QPushButton *open = homeSectionFilledButton(notification.type == T::driverJobAssigned
                                                        ? QStringLiteral("View job")
                                                        : QStringLiteral("View shift"),
                                                    AppPalette::actionBlue, "bannerActionButton");
        connect(open, &QPushButton::clicked, this, [this, notification] {
            if (m_callbacks.onOpenShift)
                m_callbacks.onOpenShift(notification);
        });
        column->addWidget(open);
    }

    // A single notification has no pager. Positions count from 0 and the label from 1: with three
    // entries and position 2 it reads "3 of 3", the next button is disabled and the previous one
    // enabled.
    if (m_notifications.size() > 1) {
        auto *pager = new QHBoxLayout;
        QToolButton *previous = homeSectionPagerButton(QStringLiteral("chevron_left"),
                                                       QStringLiteral("Previous notification"),
                                                       "previousNotificationButton");
        previous->setEnabled(m_position > 0);
        connect(previous, &QToolButton::clicked, this, &DriverNotificationBanner::goPrevious);
        QToolButton *next
            = homeSectionPagerButton(QStringLiteral("chevron_right"),
                                     QStringLiteral("Next notification"), "nextNotificationButton");
        next->setEnabled(m_position < m_notifications.size() - 1);
        connect(next, &QToolButton::clicked, this, &DriverNotificationBanner::goNext);
        QLabel *count = driverPageLabel(
            QStringLiteral("%1 of %2").arg(m_position + 1).arg(m_notifications.size()),
            AppType::label, AppWeight::semiBold, AppPalette::slate, "bannerPosition");
        count->setAlignment(Qt::AlignCenter);
        pager->addWidget(previous);
        pager->addWidget(count, 1);
        pager->addWidget(next);
        column->addLayout(pager);
    }
    layout()->addWidget(m_content);
    // The stripe, border and shadow take their colour from the notification type, so the banner
    // itself has to be repainted as well as given new child widgets.
    update();
}

// ---- outstanding actions ----

QCoro::Task<std::optional<DriverHomeOutstandingActionsCard::Summaries>>
DriverHomeOutstandingActionsCard::fetchSummaries()
{
    // The services are held in optionals so that their constructors can run inside the try block
    // while the objects live on to the end of the coroutine. If either constructor throws, the
    // result is empty and no request has been started.
    std::optional<AnnouncementService> announcements;
    std::optional<DriverAvailabilityService> availability;
    try {
        announcements.emplace();
        availability.emplace();
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    // Both start now. Each is awaited whatever the other did: the services must outlive both.
    QCoro::Task<DriverAnnouncementSummary> announced = announcements->getDriverSummary();
    QCoro::Task<DriverAvailabilitySummary> requested = availability->getDriverSummary();
    // Starts out filled and is reset by a failure in either request, so the caller gets both
    // summaries or nothing and cannot mistake half a result for a complete one.
    std::optional<Summaries> summaries = Summaries{};
    try {
        summaries->announcements = co_await std::move(announced);
    } catch (const std::exception &) {
        summaries.reset();
    }
    try {
        // Awaited even when the first request has failed, since returning early would destroy the
        // service while its request might still be running. The value goes into a local first
        // because summaries may be empty by now, and is then dropped.
        const DriverAvailabilitySummary pending = co_await std::move(requested);
        if (summaries)
            summaries->availability = pending;
    } catch (const std::exception &) {
        summaries.reset();
    }
    co_return summaries;
}

// Works out the items that need no request, from data the caller already holds. It can return the
// same id more than once; items() removes the repeats.
QList<DriverHomeOutstandingItem> DriverHomeOutstandingActionsCard::syncItems(const Inputs &inputs)
{
    QList<DriverHomeOutstandingItem> items;
    // The row is left out when primaryStartsPlimSorra is set, and also when the company does not
    // require a walkaround for a shift.
    if (!inputs.primaryStartsPlimSorra && inputs.company.requireWalkaroundForShift) {
        for (const Shift &shift : inputs.todayShifts) {
            const auto record = inputs.attendanceByShiftId.constFind(shift.id);
            // Skips shifts without an attendance record, not yet started or already ended, leaving
            // those the driver is clocked in to.
            if (record == inputs.attendanceByShiftId.constEnd() || !record->actualStart
                || record->actualEnd)
                continue;
            if (DriverHomePresentation::isPlimSorraDue(inputs.activeUsage, *record, inputs.company,
                                                       shift.id)) {
                // The usage is optional: when one exists for this shift, its id and vehicle go
                // into the route, otherwise the route carries the shift alone.
                const std::optional<ShiftVehicleUsage> usage
                    = DriverHomePresentation::usageForShift(inputs.activeUsage, shift.id);
                items.append(homeOutstandingItem(
                    QStringLiteral("plimsorra:today"), QStringLiteral("Plimsorra due"),
                    QStringLiteral("Complete a vehicle check. You can do this on any bus during "
                                   "the shift."),
                    AppRoutes::selectVehicleFor(
                        shift.id, usage ? std::optional(usage->id) : std::nullopt,
                        usage ? std::optional(usage->vehicleId) : std::nullopt),
                    false, QStringLiteral("checklist")));
            }
            // Stops at the first shift in progress, whether or not it produced a row. A second
            // open shift is not looked at, so the list holds at most one row of this kind.
            break;
        }
    }
    for (const Shift &shift : inputs.todayShifts) {
        for (const QString &vehicleId : shift.normalizedVehicleAssignment().vehicleIds) {
            // A vehicle id that is missing from the map is skipped, as nothing is known about its
            // status. A vehicle assigned to two of today's shifts is added twice here under the
            // same id.
            const auto vehicle = inputs.vehiclesById.constFind(vehicleId);
            if (vehicle == inputs.vehiclesById.constEnd()
                || vehicle->operationalStatus != VehicleOperationalStatus::outOfService)
                continue;
            items.append(
                homeOutstandingItem(QStringLiteral("vehicle:blocked:") + vehicleId,
                                    vehicle->registration + QStringLiteral(" unavailable"),
                                    QStringLiteral("Contact the office before using this vehicle."),
                                    AppRoutes::driverVehicle, true, QStringLiteral("warning")));
        }
    }
    return items;
}

// Returns at most one row, for the most pressing state: critical, then awaiting acknowledgement,
// then unread. With one critical, two to acknowledge and five unread, only the critical row
// appears. That row opens the first critical announcement directly, while the other two open the
// list.
QList<DriverHomeOutstandingItem>
DriverHomeOutstandingActionsCard::announcementItems(const DriverAnnouncementSummary &summary)
{
    const QString icon = QStringLiteral("campaign");
    if (!summary.criticalUnreadIds.isEmpty())
        return {homeOutstandingItem(
            QStringLiteral("announcement:critical"), QStringLiteral("Critical announcement"),
            QStringLiteral("Requires your immediate attention."),
            AppRoutes::driverAnnouncement(summary.criticalUnreadIds.first()), true, icon)};
    if (summary.acknowledgementOutstandingCount >= 1)
        return {homeOutstandingItem(
            QStringLiteral("announcement:ack"), QStringLiteral("Announcement acknowledgement"),
            QStringLiteral("A published announcement needs your acknowledgement."),
            AppRoutes::driverAnnouncements, false, icon)};
    // The unread row is marked urgent as soon as one of the unread announcements is urgent. One
    // unread gives "Unread announcement", four give "4 unread announcements".
    if (summary.unreadCount >= 1)
        return {homeOutstandingItem(
            QStringLiteral("announcement:unread"),
            summary.unreadCount == 1
                ? QStringLiteral("Unread announcement")
                : QStringLiteral("%1 unread announcements").arg(summary.unreadCount),
            QStringLiteral("Review the latest updates from your workplace."),
            AppRoutes::driverAnnouncements, summary.urgentUnreadCount > 0, icon)};
    return {};
}

// Shows the first pending request only, however many are waiting. Its id becomes part of the item
// id, and a missing or empty type name falls back to a general title.
QList<DriverHomeOutstandingItem>
DriverHomeOutstandingActionsCard::availabilityItems(const DriverAvailabilitySummary &summary)
{
    if (summary.pending.isEmpty())
        return {};
    const DriverAvailabilityRequest &request = summary.pending.first();
    const QString name = request.availabilityTypeName.value_or(QString());
    return {homeOutstandingItem(QStringLiteral("availability:") + request.id,
                                name.isEmpty() ? QStringLiteral("Availability request") : name,
                                QStringLiteral("Pending request needs your attention."),
                                AppRoutes::driverAvailability, false,
                                QStringLiteral("event_available"))};
}

// Joins the sources in display order: announcements, availability, then the items worked out
// locally. Without summaries the local items are still returned, so a failed or unfinished fetch
// does not hide them.
QList<DriverHomeOutstandingItem>
DriverHomeOutstandingActionsCard::items(const Inputs &inputs,
                                        const std::optional<Summaries> &summaries)
{
    QList<DriverHomeOutstandingItem> all;
    if (summaries) {
        all += announcementItems(summaries->announcements);
        all += availabilityItems(summaries->availability);
    }
    all += syncItems(inputs);
    QList<DriverHomeOutstandingItem> kept;
    QSet<QString> seen;
    // Keeps the first item for each id and preserves the order. A vehicle that is out of service
    // and assigned to two shifts shares one id, so it ends up as a single row.
    for (const DriverHomeOutstandingItem &item : all) {
        if (seen.contains(item.id))
            continue;
        seen.insert(item.id);
        kept.append(item);
    }
    return kept;
}

DriverHomeOutstandingActionsCard::DriverHomeOutstandingActionsCard(
    const Inputs &inputs, const std::optional<Summaries> &summaries,
    std::function<void(const QString &)> onOpen, QWidget *parent)
    : QWidget(parent)
    , m_items(items(inputs, summaries))
{
    // The items were worked out once in the initialiser list, and the rows below are built from
    // them. The static functions hold the rules and this constructor only the layout, so a change
    // to what counts as outstanding belongs in those functions.
    setObjectName(QStringLiteral("outstandingActionsCard"));
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 8);
    column->addWidget(
        DriverHomeVisual::sectionTitle(QStringLiteral("Outstanding actions"), "sectionTitle"));
    for (const DriverHomeOutstandingItem &item : m_items) {
        // Copied so that the tap handler holds its own route and does not refer to the loop's
        // item.
        const QString route = item.route;
        auto *row = new DriverActionRow(
            item.icon, item.title, item.detail,
            DriverActionRow::Look{item.urgent ? AppPalette::red : AppPalette::brandBlue, false,
                                  AppPalette::paleBlue},
            [onOpen, route] {
                if (onOpen)
                    onOpen(route);
            });
        row->setObjectName(QStringLiteral("outstandingRow"));
        column->addWidget(row);
    }
    if (m_items.isEmpty()) {
        auto *caughtUp = new QHBoxLayout;
        caughtUp->setSpacing(AppSpacing::sm);
        caughtUp->addWidget(
            MaterialIcons::label(QStringLiteral("task_alt"), 20, AppPalette::green));
        caughtUp->addWidget(driverPageLabel(QStringLiteral("You're all caught up."), AppType::body,
                                            AppWeight::regular, AppPalette::slate, "caughtUpText"),
                            1);
        column->addLayout(caughtUp);
    }
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(new DriverHomeSurfaceCard(body));
}

DriverHomeOutstandingActionsCard::~DriverHomeOutstandingActionsCard() = default;

// ---- vehicle snapshot ----

std::optional<Vehicle> DriverHomeVehicleSnapshotCard::assignedVehicle(const Inputs &inputs)
{
    // Both shouldShow() and the constructor pick the vehicle through this one function, so they
    // agree on which vehicle is meant. The single optional shift is passed on as a list of one
    // entry or none, the form the shared selection rule takes.
    DriverVehiclePresentation::SelectionOptions options;
    options.completedPlimsorraVehicleIds = inputs.carriedVehicleIds;
    options.includeActiveUsageBeforePlimsorra = false;
    return DriverVehiclePresentation::resolveSelectedVehicle(
        inputs.activeUsage, inputs.shift ? QList<Shift>{*inputs.shift} : QList<Shift>{},
        inputs.vehiclesById, options);
}

bool DriverHomeVehicleSnapshotCard::shouldShow(const Inputs &inputs)
{
    // A registration made up of spaces counts as missing, so a vehicle without a usable one does
    // not get a card.
    const std::optional<Vehicle> vehicle = assignedVehicle(inputs);
    return vehicle && !vehicle->registration.trimmed().isEmpty();
}

// Picks the title in order of preference: nickname, then make and model, then the registration
// supplied by the caller. A nickname of only spaces is trimmed to nothing and passed over.
QString DriverHomeVehicleSnapshotCard::vehicleDisplayName(const Vehicle &vehicle,
                                                          const QString &registration)
{
    const QString nickname = vehicle.nickname.value_or(QString()).trimmed();
    if (!nickname.isEmpty())
        return nickname;
    const QString makeModel = homeSectionMakeModel(vehicle);
    return makeModel.isEmpty() ? registration : makeModel;
}

std::optional<QString> DriverHomeVehicleSnapshotCard::vehicleSubtitle(const Vehicle &vehicle)
{
    // The vehicle type wins over the fuel type, and make and model come last. With none of them
    // the result is empty and the constructor adds no subtitle.
    if (vehicle.vehicleType)
        return VehicleTypeX::label(*vehicle.vehicleType);
    if (vehicle.fuelType && !vehicle.fuelType->isEmpty())
        return vehicle.fuelType;
    const QString makeModel = homeSectionMakeModel(vehicle);
    return makeModel.isEmpty() ? std::nullopt : std::optional(makeModel);
}

DriverHomeVehicleSnapshotCard::DriverHomeVehicleSnapshotCard(const Inputs &inputs, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleSnapshotCard"));
    auto *outer = OfficeLayouts::column(this, 8);
    const std::optional<Vehicle> resolved = assignedVehicle(inputs);
    // The same condition as shouldShow(), repeated so that a card created without asking first
    // hides itself and stays without content. The two tests need to be changed together. After
    // this return the title, registration and odometer members keep their initial values.
    if (!resolved || resolved->registration.trimmed().isEmpty()) {
        hide();
        return;
    }
    const Vehicle &vehicle = *resolved;
    // The active usage counts only if it belongs to the vehicle on the card. Otherwise its
    // registration and mileage would be shown against a different vehicle.
    const std::optional<ShiftVehicleUsage> usage
        = inputs.activeUsage && inputs.activeUsage->vehicleId == vehicle.id ? inputs.activeUsage
                                                                            : std::nullopt;
    // The registration stored with the usage is preferred to the one on the vehicle record. If the
    // usage holds "REG 1" and the record now says "REG 2", the card shows "REG 1"; an empty stored
    // value falls back to the record.
    m_registration = usage && !usage->vehicleRegistrationSnapshot.isEmpty()
        ? usage->vehicleRegistrationSnapshot
        : vehicle.registration;
    m_title = vehicleDisplayName(vehicle, m_registration);
    m_subtitle = vehicleSubtitle(vehicle);
    // When there is no nickname, make or model, the title is already the registration, and a plate
    // beside it would repeat the same text.
    m_showsPlate = m_title != m_registration;
    // The start mileage of the current usage is preferred, then the latest mileage on the vehicle.
    // With neither, m_odometer stays empty and the odometer column is not built.
    const std::optional<double> mileage
        = usage && usage->startMileage ? usage->startMileage : vehicle.latestMileage;
    if (mileage)
        m_odometer = CheckFormatters::historyMileage(*mileage, vehicle.odometerUnit);

    auto *row = new QHBoxLayout;
    row->setSpacing(AppSpacing::md);
    QLabel *tile
        = MaterialIcons::label(QStringLiteral("directions_bus"), 26, AppPalette::brandBlue);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 14px; color: %2;")
            .arg(AppPalette::css(AppPalette::paleBlue), AppPalette::css(AppPalette::brandBlue)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(AppSpacing::xs);
    column->addWidget(driverEyebrowLabel(QStringLiteral("ASSIGNED VEHICLE")));
    QLabel *title = driverPageLabel(m_title, AppType::bodyLarge, AppWeight::bold, AppPalette::ink,
                                    "snapshotTitle");
    // Limits a long title to two lines, with 2 pixels to spare. At a line spacing of 20 pixels the
    // limit is 42.
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2 + 2);
    column->addWidget(title);
    auto *meta = new QWidget;
    auto *flow = new FlowLayout(meta, 6, 4);
    if (m_showsPlate)
        flow->addWidget(driverRegistrationPlate(m_registration));
    if (m_subtitle) {
        QLabel *subtitle = driverPageLabel(
            (m_showsPlate ? QStringLiteral("· ") : QString()) + *m_subtitle, AppType::caption,
            AppWeight::regular, AppPalette::slate, "snapshotSubtitle");
        // Unwrapped, it asks only for its own width and can stand beside the plate.
        subtitle->setWordWrap(false);
        flow->addWidget(subtitle);
    }
    column->addWidget(meta);
    // A vehicle with no entry in the map gets a default value from value(), so the lookup needs no
    // separate check. Text, colour and icon all come from the one state and therefore cannot
    // disagree.
    const VehicleDefectState state = DriverVehiclePresentation::defectState(
        vehicle, inputs.openDefectsByVehicleId.value(vehicle.id));
    const QColor statusColor = driverDefectToneColour(state.tone);
    const QString &statusText = state.text;
    const QString statusIcon = driverDefectToneIcon(state.tone);
    auto *status = new QHBoxLayout;
    status->setSpacing(AppSpacing::xs);
    status->addWidget(MaterialIcons::label(statusIcon, 16, statusColor));
    status->addWidget(driverPageLabel(statusText, AppType::caption, AppWeight::semiBold,
                                      statusColor, "defectStatusText"),
                      1);
    column->addLayout(status);
    row->addLayout(column, 1);
    if (m_odometer) {
        row->addWidget(driverCardRule(Qt::Vertical));
        auto *odometer = new QVBoxLayout;
        odometer->setSpacing(AppSpacing::xxs);
        QLabel *gauge = MaterialIcons::label(QStringLiteral("speed"), 20, AppPalette::slate);
        gauge->setAlignment(Qt::AlignCenter);
        odometer->addWidget(gauge);
        QLabel *caption = driverPageLabel(QStringLiteral("Odometer"), 11, AppWeight::regular,
                                          AppPalette::slate);
        caption->setAlignment(Qt::AlignCenter);
        odometer->addWidget(caption);
        QLabel *value = driverPageLabel(*m_odometer, AppType::label, AppWeight::bold,
                                        AppPalette::ink, "odometerText");
        value->setAlignment(Qt::AlignCenter);
        odometer->addWidget(value);
        auto *narrow = new QWidget;
        narrow->setLayout(odometer);
        // A fixed width keeps the odometer column the same size whatever the reading, while the
        // title column stretches over the rest of the row.
        narrow->setFixedWidth(88);
        row->addWidget(narrow);
    }
    outer->addLayout(row);

    // Checks every vehicle assigned to the shift, not just the one on the card, so the driver is
    // also warned about a blocked second vehicle. Without a shift there is no notice, and ids
    // missing from the map are passed over.
    if (inputs.shift) {
        for (const QString &id : inputs.shift->normalizedVehicleAssignment().vehicleIds) {
            const auto found = inputs.vehiclesById.constFind(id);
            if (found != inputs.vehiclesById.constEnd()
                && found->operationalStatus == VehicleOperationalStatus::outOfService)
                m_blocked.append(found->registration);
        }
    }
    if (!m_blocked.isEmpty()) {
        auto *notice = new QFrame;
        notice->setObjectName(QStringLiteral("blockedVehicleNotice"));
        // The selector names this frame by its object name, which keeps the background off the
        // labels inside it, as QLabel is itself a kind of QFrame.
        notice->setStyleSheet(
            QStringLiteral("QFrame#blockedVehicleNotice { background: %1; "
                           "border-radius: 12px; }")
                .arg(AppPalette::css(AppPalette::statusBackground(AppPalette::red))));
        auto *line = new QHBoxLayout(notice);
        line->setContentsMargins(10, AppSpacing::sm, 10, AppSpacing::sm);
        line->addWidget(MaterialIcons::label(QStringLiteral("block"), 18, AppPalette::red), 0,
                        Qt::AlignTop);
        line->addWidget(driverPageLabel(m_blocked.join(QStringLiteral(", "))
                                            + QStringLiteral(" is blocked. Do not use until "
                                                             "cleared by the office."),
                                        AppType::label, AppWeight::semiBold, AppPalette::red,
                                        "blockedVehicleText"),
                        1);
        outer->addWidget(notice);
    }
}

DriverHomeVehicleSnapshotCard::~DriverHomeVehicleSnapshotCard() = default;

// ---- shortcut cards ----

QWidget *DriverHomeShortcutCards::fuelCheck(const Company &company,
                                            std::function<void(const QString &)> onOpen)
{
    // Returns null when the company has this check switched off, so the caller must test the
    // result before adding it to a layout. treadCheck() and reportDefect() follow the same rule.
    if (!company.enableDriverFuelChecks)
        return nullptr;
    return homeShortcutCard(QStringLiteral("local_gas_station"), AppPalette::brandBlue,
                            QStringLiteral("Log fuel check"),
                            QStringLiteral("Choose a vehicle and record fuel and AdBlue."),
                            AppRoutes::driverPortReadings, "fuelCheckCard", std::move(onOpen));
}

QWidget *DriverHomeShortcutCards::treadCheck(const Company &company,
                                             std::function<void(const QString &)> onOpen)
{
    if (!company.enableTyreTreadDepthChecks)
        return nullptr;
    return homeShortcutCard(QStringLiteral("tire_repair"), AppPalette::brandBlue,
                            QStringLiteral("Log tread depth"),
                            QStringLiteral("Record the lowest tread depth from each tyre."),
                            AppRoutes::driverPortTread, "treadCheckCard", std::move(onOpen));
}

// Unlike the other two shortcuts, this one depends on the vehicle in use and not on a company
// setting. Without such a vehicle there is no card, because both the text and the route need its
// registration.
QWidget *DriverHomeShortcutCards::reportDefect(const std::optional<ShiftVehicleUsage> &activeUsage,
                                               const QHash<QString, Vehicle> &vehiclesById,
                                               std::function<void(const QString &)> onOpen)
{
    const std::optional<DriverHomePresentation::DriverHomeDefectVehicle> vehicle
        = DriverHomePresentation::inUseVehicleForDefect(activeUsage, vehiclesById);
    if (!vehicle)
        return nullptr;
    return homeShortcutCard(
        QStringLiteral("report_problem"), AppPalette::amber, QStringLiteral("Report defect"),
        QStringLiteral("Log a fault on ") + vehicle->registration
            + QStringLiteral(" if something goes wrong while you are using it."),
        AppRoutes::driverReportDefectFor(vehicle->registration, vehicle->vehicleId, true),
        "reportDefectCard", std::move(onOpen));
}

// ---- recent activity ----

QList<DriverHomeRecentActivity::Event>
DriverHomeRecentActivity::events(const QList<Shift> &todayShifts,
                                 const AttendanceByShiftId &attendanceByShiftId,
                                 const std::optional<ShiftVehicleUsage> &activeUsage)
{
    // Turns attendance records and the active usage into a timeline for today. A shift can give up
    // to two events, arrival and completion, and the usage up to two more.
    QList<Event> events;
    bool usageIsToday = false;
    for (const Shift &shift : todayShifts) {
        // Checked before the attendance lookup, since the continue below would otherwise skip a
        // usage whose shift has no attendance record. The flag also proves that activeUsage has a
        // value, which the later block relies on when it reads it.
        if (activeUsage && activeUsage->shiftId == shift.id)
            usageIsToday = true;
        const auto record = attendanceByShiftId.constFind(shift.id);
        if (record == attendanceByShiftId.constEnd())
            continue;
        if (record->actualStart)
            events.append({*record->actualStart, QStringLiteral("Arrival recorded"), false});
        if (record->actualEnd)
            events.append({*record->actualEnd, QStringLiteral("Shift completed"), false});
    }
    if (usageIsToday) {
        // A running usage gives one event, marked as current. One that is no longer active gives
        // its start and, if known, its end: started at 08:00 and ended at 08:10, it shows
        // "Plimsorra recorded" at 08:00 and "Plimsorra completed" at 08:10.
        const bool active = activeUsage->status == ShiftVehicleUsageStatus::active;
        if (!active && activeUsage->endedAt)
            events.append({*activeUsage->endedAt, QStringLiteral("Plimsorra completed"), false});
        events.append(
            {activeUsage->startedAt,
             active ? QStringLiteral("Plimsorra started") : QStringLiteral("Plimsorra recorded"),
             active});
    }
    // Events were added shift by shift with the usage last, so they need sorting by time. The
    // stable sort keeps events with the same time in the order they were added, so the list does
    // not shuffle between builds.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event &a, const Event &b) { return a.time.isBefore(b.time); });
    // Cut after sorting, so the entries kept are the earliest ones. Cutting before the sort would
    // choose them by the order in which they were added.
    if (events.size() > maxEvents)
        events = events.mid(0, maxEvents);
    return events;
}

DriverHomeRecentActivity::DriverHomeRecentActivity(
    const CompanyClock &clock, const QList<Shift> &todayShifts,
    const AttendanceByShiftId &attendanceByShiftId,
    const std::optional<ShiftVehicleUsage> &activeUsage, QWidget *parent)
    : QWidget(parent)
    , m_events(events(todayShifts, attendanceByShiftId, activeUsage))
{
    setObjectName(QStringLiteral("recentActivityCard"));
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 8);
    column->addWidget(
        DriverHomeVisual::sectionTitle(QStringLiteral("Today's activity"), "sectionTitle"));
    for (int i = 0; i < m_events.size(); ++i) {
        const Event &event = m_events.at(i);
        // The rule goes before each row except the first, so there is none above the first entry
        // or below the last.
        if (i > 0)
            column->addWidget(driverCardRule(Qt::Horizontal));
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        QLabel *icon = event.current
            ? MaterialIcons::label(QStringLiteral("radio_button_checked"), 20,
                                   AppPalette::brandBlue)
            : MaterialIcons::label(QStringLiteral("check_circle"), 20, AppPalette::brandBlue);
        row->addWidget(icon);
        row->addWidget(driverPageLabel(event.text, AppType::body, AppWeight::medium,
                                       AppPalette::ink, "activityText"),
                       1);
        // Times are formatted through the company clock passed in, not by the widget itself, so
        // the way they are shown is decided in one place.
        row->addWidget(driverPageLabel(clock.formatTime(event.time), AppType::label,
                                       AppWeight::regular, AppPalette::slate, "activityTime"));
        column->addLayout(row);
    }
    if (m_events.isEmpty()) {
        auto *empty = new QHBoxLayout;
        empty->setSpacing(AppSpacing::sm);
        empty->addWidget(MaterialIcons::label(QStringLiteral("history"), 20, AppPalette::grey));
        empty->addWidget(driverPageLabel(QStringLiteral("No activity recorded yet today."),
                                         AppType::body, AppWeight::regular, AppPalette::slate,
                                         "activityEmpty"),
                         1);
        column->addLayout(empty);
    }
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(new DriverHomeSurfaceCard(body));
}

DriverHomeRecentActivity::~DriverHomeRecentActivity() = default;
