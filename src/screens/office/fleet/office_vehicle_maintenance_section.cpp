/*
 * Draws one vehicle's maintenance block and runs the dialogs behind its buttons. refresh() empties
 * m_items, draws the loading panel and starts load(), which ends in render() with the items or
 * with a failure text. render() replaces the whole content widget on every call, so the block is
 * in one of three states: loading, failed or loaded. The button handlers start detached coroutines
 * that wait for a dialog and call refresh() only after a save. The section may be destroyed during
 * such a wait, so they test a QPointer to it before touching its members again.
 */
#include "screens/office/fleet/office_vehicle_maintenance_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "maintenance/maintenance_schedule_form_logic.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/fleet/office_vehicles_rules.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"
#include "widgets/maintenance_status_badge.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace VehicleMaintenanceBlockRules {

// card() builds other texts from these, so each must keep the "Next " prefix: "Next PMI" gives the
// button "Schedule PMI".
QString cardTitle(Card card)
{
    switch (card) {
    case Card::pmi:
        return QStringLiteral("Next PMI");
    case Card::mot:
        return QStringLiteral("Next MOT");
    case Card::service:
        return QStringLiteral("Next Service");
    }
    // Reached only by a value outside the enumerators; leaving out a default label lets the
    // compiler warn when a new card is not handled.
    return {};
}

// Due dates are not compared, so the list's order decides which item counts as the next one: of
// two unarchived MOT items the earlier in the list wins, even if it falls due later. A completed
// item fits too.
std::optional<VehicleMaintenanceItem> itemFor(Card card, const QList<VehicleMaintenanceItem> &items)
{
    for (const VehicleMaintenanceItem &item : items) {
        if (item.archivedAt)
            continue;
        // PMI and MOT each match a single schedule type, while the service card accepts whatever
        // the schedule form's own test counts as a service.
        const bool fits = card == Card::pmi
            ? item.scheduleType == MaintenanceScheduleType::preventativeMaintenanceInspection
            : card == Card::mot
            ? item.scheduleType == MaintenanceScheduleType::mot
            : MaintenanceScheduleFormLogic::isServiceScheduleType(item.scheduleType);
        if (fits)
            return item;
    }
    return std::nullopt;
}

// Counts items of every schedule type, not just those on the cards. Two overdue MOT items count as
// 2 although the MOT card shows only the first.
int overdueCount(const QList<VehicleMaintenanceItem> &items)
{
    return int(std::count_if(items.cbegin(), items.cend(), [](const VehicleMaintenanceItem &item) {
        return !item.archivedAt && item.status == VehicleMaintenanceStatus::overdue;
    }));
}

QString overdueText(int count)
{
    return QString::number(count) + QStringLiteral(" overdue maintenance item")
        + (count == 1 ? QString() : QStringLiteral("s"));
}

// Looks through the whole list, not through the cards, so it can return an item that no card
// shows. An overdue item gets no preference over an earlier one that is merely due.
std::optional<VehicleMaintenanceItem> firstToComplete(const QList<VehicleMaintenanceItem> &items)
{
    for (const VehicleMaintenanceItem &item : items) {
        if (!item.archivedAt && item.status != VehicleMaintenanceStatus::completed)
            return item;
    }
    return std::nullopt;
}

// The unit is only a label: the number is written as given, without conversion or digit grouping.
QString mileageText(qint64 mileage, OdometerUnit unit)
{
    return QString::number(mileage) + QLatin1Char(' ') + OfficeVehiclesRules::unitShortText(unit);
}

} // namespace VehicleMaintenanceBlockRules

namespace vmbr = VehicleMaintenanceBlockRules;

namespace office_vehicle_maintenance_section_detail {

// The result has no parent yet; render() gives it one by adding it to the section's layout. The
// loading and failure texts share this panel and its object names.
QWidget *maintenancePanel(const QString &text)
{
    auto *label
        = OfficeFonts::wrappedLabel(text, AppType::body, AppWeight::regular, AppPalette::slate);
    label->setObjectName(QStringLiteral("maintenancePanelText"));
    auto *card = new OfficeDashboardSurfaceCard(label);
    card->setObjectName(QStringLiteral("maintenancePanel"));
    return card;
}

} // namespace office_vehicle_maintenance_section_detail

namespace ovmsd = office_vehicle_maintenance_section_detail;

// Only a reference to the dialogs is kept, so they must outlive the section. Loading starts here,
// and the stateShown() for the loading panel goes out before a caller can connect to it.
OfficeVehicleMaintenanceSection::OfficeVehicleMaintenanceSection(QString vehicleId,
                                                                 OdometerUnit unit,
                                                                 platform::ui::Dialogs &dialogs,
                                                                 QWidget *parent)
    : QWidget(parent)
    , m_vehicleId(std::move(vehicleId))
    , m_unit(unit)
    , m_dialogs(dialogs)
    , m_service(std::make_shared<MaintenanceService>())
{
    setObjectName(QStringLiteral("vehicleMaintenanceSection"));
    // Must come before refresh(), because render() casts the section's layout to this column and
    // adds the content to it.
    OfficeLayouts::column(this);
    refresh();
}

OfficeVehicleMaintenanceSection::~OfficeVehicleMaintenanceSection() = default;

// Rebuilds only when the loaded block's form no longer matches the chrome; an ordinary resize
// leaves the widgets alone. render() records the new form before it places the content, so a
// resize that follows finds the two equal and does not rebuild again.
void OfficeVehicleMaintenanceSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Built before it was placed, the block learns its frame's chrome once it is laid out there.
    if (m_items && m_shownCompact != !OfficeShellScope::useDesktopChrome(this))
        render();
}

void OfficeVehicleMaintenanceSection::refresh()
{
    // From here until a load succeeds isLoaded() is false, and a resize does not redraw the old
    // items.
    m_items.reset();
    render();
    // Each load carries its own ticket, so a slow reply to an earlier refresh() can be told from
    // the current one and dropped.
    platform::runDetached(load(m_loads.next()), QStringLiteral("vehicle maintenance load"));
}

QCoro::Task<> OfficeVehicleMaintenanceSection::load(platform::Generation::Ticket ticket)
{
    // Becomes null if the section is destroyed while the request is running.
    QPointer<OfficeVehicleMaintenanceSection> self(this);
    // The coroutine's own copy keeps the service alive until the call returns, even if the section
    // has gone by then.
    const std::shared_ptr<MaintenanceService> service = m_service;
    QString failure;
    QList<VehicleMaintenanceItem> items;
    try {
        items = co_await service->listMaintenanceItems(m_vehicleId);
    } catch (const std::exception &error) {
        failure = platform::textFormOf(error);
    }
    // The pointer is tested first, and both tests come before any member is written: after the
    // wait the section may be gone or a newer load may have begun.
    if (!self || !ticket.isCurrent())
        co_return;
    // After a failure m_items stays empty, as refresh() left it, so the block does not count as
    // loaded.
    if (failure.isEmpty())
        m_items = std::move(items);
    render(failure);
}

// The failure is tested first because m_items is empty then as well; the other way round, a failed
// load would go on showing the loading text.
void OfficeVehicleMaintenanceSection::render(const QString &failure)
{
    QWidget *content = nullptr;
    OfficeSplit *cardsRow = nullptr;
    if (!failure.isEmpty()) {
        content = ovmsd::maintenancePanel(QStringLiteral("Unable to load maintenance: ") + failure);
    } else if (!m_items) {
        content = ovmsd::maintenancePanel(QStringLiteral("Loading maintenance schedules…"));
    } else {
        // A phone's block: the title alone in its header, the actions on lines of their own.
        const bool phone = !OfficeShellScope::useDesktopChrome(this);
        // Set only for the loaded block, since the loading and failure panels have no compact
        // form.
        m_shownCompact = phone;
        content = new QWidget;
        auto *column = OfficeLayouts::column(content, 12);
        auto *header = new QHBoxLayout;
        auto *title = new QLabel(QStringLiteral("Maintenance"));
        title->setFont(OfficeFonts::font(18, AppWeight::bold));
        header->addWidget(title);
        header->addStretch(1);
        auto *completeButton = new QPushButton(QStringLiteral("Complete"));
        completeButton->setObjectName(QStringLiteral("vehicle_complete_maintenance"));
        // Outlined, so the filled "Schedule maintenance" stays the block's main action.
        completeButton->setProperty("variant", QStringLiteral("outlined"));
        completeButton->setIcon(
            MaterialIcons::icon(QStringLiteral("check"), 18, AppPalette::brandBlue));
        connect(completeButton, &QPushButton::clicked, this, [this] {
            platform::runDetached(completeFirstAvailable(),
                                  QStringLiteral("vehicle maintenance complete"));
        });
        // On a phone this button is placed last, below the cards, at the end of this branch.
        if (!phone)
            header->addWidget(completeButton);
        auto *scheduleButton = new QPushButton(QStringLiteral("Schedule maintenance"));
        scheduleButton->setObjectName(QStringLiteral("vehicle_schedule_maintenance"));
        scheduleButton->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white));
        connect(scheduleButton, &QPushButton::clicked, this, [this] {
            platform::runDetached(schedule(), QStringLiteral("vehicle maintenance schedule"));
        });
        column->addLayout(header);
        if (phone)
            column->addWidget(scheduleButton);
        else
            header->addWidget(scheduleButton);
        const int overdue = vmbr::overdueCount(*m_items);
        if (overdue > 0) {
            auto *banner = new QLabel(vmbr::overdueText(overdue));
            banner->setObjectName(QStringLiteral("overdueBanner"));
            banner->setStyleSheet(
                QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px;"
                               " padding: 10px 12px; font-weight: 600; }")
                    .arg(AppPalette::css(AppPalette::statusBackground(AppPalette::red)),
                         AppPalette::css(AppPalette::red)));
            column->addWidget(banner);
        }
        QList<QWidget *> cards;
        for (const vmbr::Card kind : {vmbr::Card::pmi, vmbr::Card::mot, vmbr::Card::service})
            cards.append(card(kind, phone));
        // Three abreast only where each keeps room for its buttons; stacked below that.
        OfficeSplit::Options split;
        // 240 pixels for each of the three cards, 720 in all.
        split.sideBySideFrom = 3 * 240;
        auto *row = new OfficeSplit(cards, split);
        row->setObjectName(QStringLiteral("maintenanceCards"));
        column->addWidget(row);
        cardsRow = row;
        if (phone)
            column->addWidget(completeButton, 0, Qt::AlignLeft);
    }
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // On the first render m_content is still null, as there is no earlier content to replace.
    platform::ui::retireWidget(m_content);
    m_content = content;
    layout->addWidget(content);
    // A reload keeps the block's width: its cards take their arrangement at once.
    if (cardsRow)
        cardsRow->arrangeFor(width());
    // Qt's layout shows a child added to a visible parent only later, from the event loop. Showing
    // it here means it is already up when stateShown() goes out.
    content->show();
    // Sent for the loading and failure panels too; a listener has to ask isLoaded() to know
    // whether the cards are there.
    Q_EMIT stateShown();
}

// Needs m_items to hold a list, as it is read without a test; render() calls this only in its
// loaded branch.
QWidget *OfficeVehicleMaintenanceSection::card(VehicleMaintenanceBlockRules::Card kind,
                                               bool compact)
{
    const QString title = vmbr::cardTitle(kind);
    const std::optional<VehicleMaintenanceItem> item = vmbr::itemFor(kind, *m_items);
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 6);
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(OfficeFonts::font(15, AppWeight::bold));
    column->addWidget(heading);
    // Hands the label back so that a caller can name it.
    const auto line = [column](const QString &text) {
        auto *label
            = OfficeFonts::wrappedLabel(text, AppType::label, AppWeight::regular, AppPalette::ink);
        column->addWidget(label);
        return label;
    };
    if (!item) {
        line(QStringLiteral("No ") + title.toLower()
             + QStringLiteral(" configured for this vehicle."));
        // Cuts the five characters of "Next " off the title, so "Next MOT" gives "Schedule MOT".
        // The line above keeps the prefix in lower case: "No next mot configured for this
        // vehicle."
        auto *button = new QPushButton(QStringLiteral("Schedule ")
                                       + title.mid(QStringLiteral("Next ").size()));
        // The card's kind is not passed on: this button opens the same flow as "Schedule
        // maintenance" in the header.
        connect(button, &QPushButton::clicked, this, [this] {
            platform::runDetached(schedule(), QStringLiteral("vehicle maintenance schedule"));
        });
        // Takes up the spare height, so the buttons sit at the foot of cards of unequal content.
        column->addStretch(1);
        column->addWidget(button);
    } else {
        line(item->title)->setObjectName(QStringLiteral("maintenanceItemTitle"));
        line(QStringLiteral("Status: ") + MaintenanceStatusBadge::labelOf(item->status));
        if (item->nextDueDate)
            line(QStringLiteral("Next due date: ")
                 + platform::time::dateKey(item->nextDueDate->date()));
        // Independent of the due date: an item may show either line, both or neither.
        if (item->nextDueMileage)
            line(QStringLiteral("Next due mileage: ")
                 + vmbr::mileageText(*item->nextDueMileage, m_unit))
                ->setObjectName(QStringLiteral("nextDueMileage"));
        // An empty or blank detail says nothing, and takes no line.
        if (item->statusDetail && !item->statusDetail->trimmed().isEmpty())
            line(*item->statusDetail)->setObjectName(QStringLiteral("maintenanceStatusDetail"));
        column->addStretch(1);
        auto *buttons = new QHBoxLayout;
        auto *editButton = new QPushButton(QStringLiteral("Edit"));
        // The handlers capture a copy, because the local item ends with this call and refresh()
        // empties m_items while the buttons may still exist.
        const VehicleMaintenanceItem shown = *item;
        connect(editButton, &QPushButton::clicked, this, [this, shown] {
            platform::runDetached(edit(shown), QStringLiteral("vehicle maintenance edit"));
        });
        auto *completeButton = new QPushButton(QStringLiteral("Complete"));
        connect(completeButton, &QPushButton::clicked, this, [this, shown] {
            platform::runDetached(complete(shown), QStringLiteral("vehicle maintenance complete"));
        });
        // A phone's card gives the two its width in halves.
        buttons->addWidget(editButton, compact ? 1 : 0);
        buttons->addWidget(completeButton, compact ? 1 : 0);
        column->addLayout(buttons);
    }
    auto *surface = new OfficeDashboardSurfaceCard(inner);
    surface->setObjectName(QStringLiteral("maintenanceCard"));
    surface->setProperty("title", title);
    return surface;
}

// Chooses the item at the moment of the click, from the list then held; during a reload there is
// none and nothing happens.
QCoro::Task<> OfficeVehicleMaintenanceSection::completeFirstAvailable()
{
    if (!m_items)
        co_return;
    const std::optional<VehicleMaintenanceItem> item = vmbr::firstToComplete(*m_items);
    if (!item) {
        platform::ui::showTransientMessage(
            window(), QStringLiteral("No active maintenance item to complete."));
        co_return;
    }
    co_await complete(*item);
}

// The item is taken by value, so it lives in the coroutine's frame through both waits, whatever
// happens to the list it came from.
QCoro::Task<> OfficeVehicleMaintenanceSection::complete(VehicleMaintenanceItem item)
{
    QPointer<OfficeVehicleMaintenanceSection> self(this);
    const std::shared_ptr<MaintenanceService> service = m_service;
    QList<ExternalRepairProvider> providers = co_await service->listProviders();
    // Without this test the dialog would be opened with m_dialogs and a parent that may have been
    // destroyed during the wait for the providers.
    if (!self)
        co_return;
    MaintenanceDialogServices services{service, nullptr};
    const bool saved = co_await showMaintenanceScheduleCompletionDialog(
        QPointer<QWidget>(this), m_dialogs, std::move(item), std::move(services),
        std::move(providers));
    // The section can also disappear while the dialog is open, so a save alone is not enough to
    // call refresh().
    if (saved && self)
        refresh();
}

QCoro::Task<> OfficeVehicleMaintenanceSection::edit(VehicleMaintenanceItem item)
{
    QPointer<OfficeVehicleMaintenanceSection> self(this);
    MaintenanceScheduleFormRequest request;
    // The form starts from the item as it was when the card was drawn; it is not read again before
    // the dialog opens.
    request.existing = std::move(item);
    MaintenanceDialogServices services{m_service, nullptr};
    const bool saved = co_await showMaintenanceScheduleFormDialog(
        QPointer<QWidget>(this), m_dialogs, std::move(services), std::move(request));
    if (saved && self)
        refresh();
}

QCoro::Task<> OfficeVehicleMaintenanceSection::schedule()
{
    QPointer<OfficeVehicleMaintenanceSection> self(this);
    MaintenanceDialogServices services{m_service, nullptr};
    const bool saved = co_await showScheduleMaintenanceFlow(QPointer<QWidget>(this), m_dialogs,
                                                            m_vehicleId, std::move(services));
    // The new item reaches its card through a full reload; m_items is not patched in place.
    if (saved && self)
        refresh();
}
