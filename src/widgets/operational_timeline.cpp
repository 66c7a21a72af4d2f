/*
 * Builds a vertical list of day headings and entry cards from a list of timeline items, or a
 * single placeholder card when the list is empty. The constructor does all the layout work once;
 * no method here rebuilds it later. It turns the stored callbacks into a set of offered targets,
 * lets resolveTap() match each entry against that set, and hands the tile a closure only when a
 * match exists. A click then travels from the tile's release handler through that closure to
 * runTap(), which picks the callback by target. Because both the offer and the dispatch read
 * m_actions, the callbacks must stay as they were at construction.
 */
#include "widgets/operational_timeline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/ui/app_theme.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {
// A timeline entry; clickable only when it has somewhere to go.
class TimelineTile final : public QWidget
{
public:
    // Lays out icon, texts and an optional chevron in one row. The callback is moved into m_onTap
    // before the body runs, so the body must test the member; the parameter no longer holds it.
    TimelineTile(const TimelineItem &item, std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("timelineTile"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(AppSpacing::lg);
        // Slate is the fallback for every severity other than the two exact, case-sensitive
        // strings below, so "Critical" with a capital would stay slate.
        QColor iconColor = AppPalette::slate;
        if (item.severity == QStringLiteral("critical"))
            iconColor = AppPalette::red;
        else if (item.severity == QStringLiteral("warning"))
            iconColor = AppTheme::tertiary();
        auto *icon = MaterialIcons::label(OperationalTimeline::kindIcon(item.kind), 24, iconColor);
        icon->setObjectName(QStringLiteral("timelineIconLabel"));
        // Stored as a dynamic property so that the chosen colour can be read back from the label,
        // which is found by its object name.
        icon->setProperty("iconColor", iconColor);
        layout->addWidget(icon, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::xxs);
        auto *title = new QLabel(item.title);
        title->setObjectName(QStringLiteral("timelineTitleLabel"));
        title->setWordWrap(true);
        OfficeFonts::apply(title, 15, AppWeight::semiBold, AppPalette::ink);
        auto *subtitle = new QLabel(OperationalTimelinePresentation::subtitle(item));
        subtitle->setObjectName(QStringLiteral("timelineSubtitleLabel"));
        subtitle->setWordWrap(true);
        OfficeFonts::apply(subtitle, AppType::label, AppWeight::regular, AppPalette::slate);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        // The stretch of 1 gives the texts all the spare width, which keeps the chevron at the
        // right edge however short the title is.
        layout->addLayout(texts, 1);
        // An empty callback marks an entry with no destination: it gets neither chevron nor hand
        // cursor, and the release handler ignores it.
        if (m_onTap) {
            auto *chevron
                = MaterialIcons::label(QStringLiteral("chevron_right"), 24, AppPalette::slate);
            chevron->setObjectName(QStringLiteral("timelineChevronLabel"));
            layout->addWidget(chevron, 0, Qt::AlignVCenter);
            setCursor(Qt::PointingHandCursor);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release and only inside the tile, so pressing and then dragging off
        // before letting go cancels it.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};
} // namespace

// The items are taken by value because they are moved on into days(); the empty check has to come
// before that move.
OperationalTimeline::OperationalTimeline(QList<TimelineItem> items, Actions actions,
                                         QString emptyText, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("operationalTimeline"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no automatic spacing, the gaps come solely from the heading's margins and the explicit
    // addSpacing() calls below.
    layout->setSpacing(0);
    if (items.isEmpty()) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(AppSpacing::md);
        rowLayout->addWidget(
            MaterialIcons::label(QStringLiteral("timeline"), 24, AppPalette::slate));
        auto *text = new QLabel(emptyText);
        text->setObjectName(QStringLiteral("timelineEmptyLabel"));
        OfficeFonts::apply(text, AppType::body, AppWeight::regular, AppPalette::slate);
        rowLayout->addWidget(text, 1);
        layout->addWidget(new OfficeDashboardSurfaceCard(row));
        return;
    }
    // Worked out once for all entries. It reads m_actions, which is already filled here, whereas
    // the actions parameter has been moved from.
    const TimelineTapTargets offered = targets();
    for (const TimelineDay &day : OperationalTimelinePresentation::days(std::move(items))) {
        auto *heading = new QLabel(OperationalTimelinePresentation::dayHeading(day.date));
        heading->setObjectName(QStringLiteral("timelineDayLabel"));
        OfficeFonts::apply(heading, AppType::label, AppWeight::bold, AppPalette::ink);
        heading->setContentsMargins(AppSpacing::xs, 0, 0, AppSpacing::sm);
        layout->addWidget(heading);
        for (const TimelineItem &item : day.items) {
            // Stays empty when resolveTap() finds no offered target, which makes the tile inert.
            std::function<void()> onTap;
            // The closure keeps its own copy of the tap, since the resolved value ends with this
            // if statement while the click comes much later. Capturing this relies on the card
            // being a child of the timeline.
            if (const auto tap = OperationalTimelinePresentation::resolveTap(item, offered))
                onTap = [this, tap = *tap] { runTap(tap); };
            layout->addWidget(new OfficeDashboardSurfaceCard(
                new TimelineTile(item, std::move(onTap)), QMargins(16, 10, 12, 10)));
            layout->addSpacing(AppSpacing::sm);
        }
        // Adds to the gap already left after the day's last card, so two small gaps separate it
        // from the next heading, against one between cards of the same day.
        layout->addSpacing(AppSpacing::sm);
    }
}

OperationalTimeline::~OperationalTimeline() = default;

// Reports which callbacks are set, as one flag each. The values are positional: check, defect,
// shift, vehicle, driver, which differs from the order in Actions, where shift comes first.
// Swapping two would still compile but offer the wrong pages.
TimelineTapTargets OperationalTimeline::targets() const
{
    return {static_cast<bool>(m_actions.onCheckTap), static_cast<bool>(m_actions.onDefectTap),
            static_cast<bool>(m_actions.onShiftTap), static_cast<bool>(m_actions.onVehicleTap),
            static_cast<bool>(m_actions.onDriverTap)};
}

// Calls the callback without testing it, and an empty std::function would throw. The precondition
// is that the tap was resolved against targets(), so its callback is set. A new target needs a
// case here, a callback in Actions and a flag in targets().
void OperationalTimeline::runTap(const TimelineTap &tap) const
{
    switch (tap.target) {
    case TimelineTapTarget::check:
        m_actions.onCheckTap(tap.id);
        return;
    case TimelineTapTarget::defect:
        m_actions.onDefectTap(tap.id);
        return;
    case TimelineTapTarget::shift:
        m_actions.onShiftTap(tap.id);
        return;
    case TimelineTapTarget::vehicle:
        m_actions.onVehicleTap(tap.id);
        return;
    case TimelineTapTarget::driver:
        m_actions.onDriverTap(tap.id);
        return;
    }
}

// Maps each kind to a glyph name. Several kinds share one, for example shiftMissed and
// vehicleDocumentExpired both give "event_busy", so a kind cannot be recovered from its icon. The
// switch has no default, which lets compilers warn about an enumerator added without a case.
QString OperationalTimeline::kindIcon(TimelineEventKind kind)
{
    switch (kind) {
    case TimelineEventKind::scheduledShift:
        return QStringLiteral("event");
    case TimelineEventKind::checkIn:
        return QStringLiteral("login");
    case TimelineEventKind::checkOut:
        return QStringLiteral("logout");
    case TimelineEventKind::attendanceAdjusted:
        return QStringLiteral("edit_note");
    case TimelineEventKind::shiftMissed:
        return QStringLiteral("event_busy");
    case TimelineEventKind::walkaroundCompleted:
        return QStringLiteral("assignment_turned_in");
    case TimelineEventKind::defectReported:
        return QStringLiteral("report_problem");
    case TimelineEventKind::vehicleUsageStarted:
        return QStringLiteral("directions_car");
    case TimelineEventKind::vehicleUsageEnded:
        return QStringLiteral("garage");
    case TimelineEventKind::usageAlert:
        return QStringLiteral("warning_amber");
    case TimelineEventKind::fuelAdded:
        return QStringLiteral("local_gas_station");
    case TimelineEventKind::adblueAdded:
        return QStringLiteral("water_drop");
    case TimelineEventKind::evCharge:
        return QStringLiteral("ev_station");
    case TimelineEventKind::vehicleCost:
        return QStringLiteral("payments");
    case TimelineEventKind::mileageRecorded:
        return QStringLiteral("speed");
    case TimelineEventKind::mileageOverride:
        return QStringLiteral("swap_vert");
    case TimelineEventKind::repairOpened:
        return QStringLiteral("build");
    case TimelineEventKind::repairCompleted:
        return QStringLiteral("car_repair");
    case TimelineEventKind::pmiScheduled:
        return QStringLiteral("event_note");
    case TimelineEventKind::pmiCompleted:
        return QStringLiteral("task_alt");
    case TimelineEventKind::pmiPassedWithAdvisories:
        return QStringLiteral("info");
    case TimelineEventKind::pmiFailed:
        return QStringLiteral("error");
    case TimelineEventKind::pmiVehicleRemovedFromService:
        return QStringLiteral("do_not_disturb_on");
    case TimelineEventKind::pmiVehicleReturnedToService:
        return QStringLiteral("check_circle");
    case TimelineEventKind::vehicleStatusChanged:
        return QStringLiteral("swap_horiz");
    case TimelineEventKind::maintenanceScheduled:
        return QStringLiteral("fact_check");
    case TimelineEventKind::maintenanceCompleted:
        return QStringLiteral("verified");
    case TimelineEventKind::inspectionDue:
        return QStringLiteral("warning_amber");
    case TimelineEventKind::motRenewal:
        return QStringLiteral("shield");
    case TimelineEventKind::insuranceRenewal:
        return QStringLiteral("verified_user");
    case TimelineEventKind::vehicleDocumentUploaded:
        return QStringLiteral("file_upload");
    case TimelineEventKind::vehicleDocumentReplaced:
        return QStringLiteral("swap_horiz");
    case TimelineEventKind::vehicleDocumentArchived:
        return QStringLiteral("archive");
    case TimelineEventKind::vehicleDocumentRestored:
        return QStringLiteral("unarchive");
    case TimelineEventKind::vehicleDocumentExpired:
        return QStringLiteral("event_busy");
    case TimelineEventKind::incidentReported:
        return QStringLiteral("report");
    case TimelineEventKind::incidentClosed:
        return QStringLiteral("check_circle");
    case TimelineEventKind::officeNote:
        return QStringLiteral("sticky_note_2");
    case TimelineEventKind::other:
        return QStringLiteral("circle");
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer; it
    // gets the same glyph as other.
    return QStringLiteral("circle");
}
