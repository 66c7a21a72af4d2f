/*
 * The calendar page pairs a row of view chips and a type filter with a table of availability
 * entries. A choice is stored in a member, shown by renderControls() and followed by reload(),
 * which fetches the entries for that view and type through the page frame. The fetched entries
 * reach m_entries in a commit handed to the frame, and renderList() draws from there. The types
 * load on their own, once, from the constructor, so the table does not wait for them and still
 * works when they fail.
 */
#include "screens/office/availability/office_driver_availability_calendar_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "availability/driver_availability_service.h"
#include "backend/storage_gateway.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/time/clock.h"
#include "screens/office/availability/office_availability_views.h"
#include "widgets/office_layouts.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/status_chips.h"
#include "widgets/surface_cards.h"

namespace {

// Both the table and its rows receive this list, so the cells built in renderList() must match it
// in number and order.
const QList<OfficeTableColumn> kAvailabilityCalendarColumns{
    {QStringLiteral("Driver"), 3}, {QStringLiteral("Type"), 3},   {QStringLiteral("Start"), 2},
    {QStringLiteral("End"), 2},    {QStringLiteral("Status"), 2},
};

} // namespace

OfficeDriverAvailabilityCalendarScreen::OfficeDriverAvailabilityCalendarScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeDriverAvailabilityCalendar"));
    QWidget *header
        = officeSubpageHeader(QStringLiteral("Availability calendar"),
                              QStringLiteral("Company-local view of leave and absence"), {}, false,
                              OfficeShellScope::useDesktopChrome(this), this);

    auto *controls = new QWidget;
    auto *controlColumn = OfficeLayouts::column(controls, 12);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(AppSpacing::sm);
    for (const auto &[view, label] :
         {std::pair{OfficeAvailabilityCalendarView::day, QStringLiteral("Day")},
          std::pair{OfficeAvailabilityCalendarView::week, QStringLiteral("Week")},
          std::pair{OfficeAvailabilityCalendarView::month, QStringLiteral("Month")}}) {
        auto *chip = new QPushButton(label);
        chip->setObjectName(QStringLiteral("viewChip"));
        chip->setAccessibleName(label);
        chip->setCheckable(true);
        OfficeChips::applyChoiceStyle(chip);
        // The lambda copies the view, since the loop variable is gone by the time of a click. The
        // clicked signal comes from a click and not from setChecked(), so renderControls() can set
        // the chips without starting a load.
        connect(chip, &QPushButton::clicked, this, [this, choice = view] { selectView(choice); });
        chips->addWidget(chip);
        m_viewChips.append({view, chip});
    }
    chips->addStretch(1);
    controlColumn->addLayout(chips);
    m_typeRow = new QWidget;
    auto *typeLayout = OfficeLayouts::row(m_typeRow);
    auto *typeLabel = new QLabel(QStringLiteral("Type"));
    OfficeFonts::apply(typeLabel, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("typeCombo"));
    m_typeBox->setAccessibleName(QStringLiteral("Type"));
    m_typeBox->setFixedWidth(280);
    typeLabel->setBuddy(m_typeBox);
    typeLayout->addWidget(typeLabel);
    typeLayout->addWidget(m_typeBox);
    typeLayout->addStretch(1);
    // Hidden until renderControls() has types to offer.
    m_typeRow->hide();
    controlColumn->addWidget(m_typeRow);
    // The activated signal is sent for a user's choice only. Clearing and refilling the box in
    // renderControls() therefore does not come back here and reload.
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        // "All types" was added without data, so its QVariant is invalid and becomes no filter.
        const QVariant data = m_typeBox->itemData(index);
        selectType(data.isValid() ? std::optional(data.toString()) : std::nullopt);
    });
    auto *controlCard = new OfficeHubSurfaceCard(controls, QMargins(16, 14, 16, 14), false, 20);
    controlCard->setObjectName(QStringLiteral("controlsCard"));

    OfficeRecordPage::Options frame;
    frame.above = {header, controlCard};
    frame.forget = [this] { m_entries.clear(); };
    frame.render = [this] { renderList(); };
    frame.reload = [this] { reload(); };
    // The frame has to exist before reload() below, which calls it without a check. The chips and
    // the type box must likewise be ready before renderControls().
    m_frame = new OfficeRecordPage(this, std::move(frame));
    renderControls();
    platform::runDetached(loadTypes(), QStringLiteral("availability calendar types"));
    reload();
}

OfficeDriverAvailabilityCalendarScreen::~OfficeDriverAvailabilityCalendarScreen() = default;

// A click on the chip already chosen unchecks it, as it is checkable; renderControls() checks it
// again. The reload also runs then, with a period worked out from the current time.
void OfficeDriverAvailabilityCalendarScreen::selectView(OfficeAvailabilityCalendarView view)
{
    m_view = view;
    renderControls();
    reload();
}

void OfficeDriverAvailabilityCalendarScreen::selectType(std::optional<QString> typeId)
{
    m_typeId = std::move(typeId);
    renderControls();
    reload();
}

// A failed request leaves the list empty, and the signal is sent in that case too.
QCoro::Task<> OfficeDriverAvailabilityCalendarScreen::loadTypes()
{
    // The screen can be destroyed while the request runs. The pointer tells whether it still
    // exists, and the shared pointer below keeps the service alive without it.
    const QPointer<OfficeDriverAvailabilityCalendarScreen> self = this;
    const std::shared_ptr<DriverAvailabilityService> facade = m_service.get();
    QList<AvailabilityType> types;
    try {
        types = co_await facade->listAvailabilityTypes();
    } catch (const std::exception &) {
        // Without types there is no type filter; the calendar lists every type.
    }
    // This test must come before any member is touched.
    if (!self)
        co_return;
    m_types = std::move(types);
    renderControls();
    Q_EMIT typesLoaded();
}

void OfficeDriverAvailabilityCalendarScreen::renderControls()
{
    for (const auto &[view, chip] : std::as_const(m_viewChips))
        chip->setChecked(view == m_view);
    // The box is rebuilt from nothing, which loses its selection, so the index is worked out again
    // from m_typeId.
    m_typeBox->clear();
    m_typeBox->addItem(QStringLiteral("All types"));
    for (const AvailabilityType &type : std::as_const(m_types))
        m_typeBox->addItem(type.name, type.id);
    // "All types" is at 0 and the types follow: with ids "a" and "b", a choice of "b" is found at
    // 2. An id that is not in the box gives -1, which becomes 0.
    const int index = m_typeId ? m_typeBox->findData(*m_typeId) : 0;
    m_typeBox->setCurrentIndex(index < 0 ? 0 : index);
    m_typeRow->setVisible(!m_types.isEmpty());
}

bool OfficeDriverAvailabilityCalendarScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverAvailabilityCalendarScreen::reload()
{
    // The period is fixed before the request starts, from the UTC time of this call.
    const std::pair<platform::DateTime, platform::DateTime> period
        = OfficeAvailabilityPresentation::calendarPeriod(m_view, platform::Clock::nowUtc());
    // The lambda copies the period and the type, so a later choice does not alter a load under
    // way. Captures live in the lambda object and not in the coroutine's own state, so that object
    // must outlive the load.
    m_frame->load(
        [this, facade = m_service.get(), period,
         typeId = m_typeId]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto entries = co_await facade->listCalendar(period.first, period.second, typeId);
            // m_entries is written only in the returned commit, which leaves the moment of the
            // change to the frame.
            co_return [this, entries = std::move(entries)] { m_entries = entries; };
        },
        QStringLiteral("availability calendar load"), [this] { Q_EMIT loadSettled(); });
}

void OfficeDriverAvailabilityCalendarScreen::renderList()
{
    // A true answer ends the drawing here; the code below deals with entries alone.
    if (m_frame->showsState(QStringLiteral("Loading calendar…"),
                            QStringLiteral("calendarErrorCard")))
        return;
    if (m_entries.isEmpty()) {
        m_frame->show(
            {OfficeAvailabilityViews::emptyState(QStringLiteral("event_busy"), QString(),
                                                 QStringLiteral("No availability in this period."),
                                                 QStringLiteral("calendarEmptyState"))});
    } else {
        QList<OfficeWeightedTableRow *> rows;
        for (const AvailabilityCalendarEntry &entry : std::as_const(m_entries)) {
            auto *row = new OfficeWeightedTableRow(
                kAvailabilityCalendarColumns,
                {OfficeAvailabilityViews::driverCell(entry.hasConflict, entry.driverName),
                 OfficeAvailabilityViews::textCell(entry.typeName),
                 OfficeAvailabilityViews::textCell(officeAvailabilityDateLabel(entry.startAt)),
                 OfficeAvailabilityViews::textCell(officeAvailabilityDateLabel(entry.endAt)),
                 officeRecordCell(new OfficeAvailabilityStatusChip(entry.status))},
                {.clickable = true});
            row->setObjectName(QStringLiteral("calendarRow"));
            row->setAccessibleName(entry.driverName);
            // Copied because the entry belongs to m_entries, which a later load can replace before
            // the click.
            const QString id = entry.requestId;
            connect(row, &QAbstractButton::clicked, this, [id] {
                OfficeNavigation::push(AppRoutes::officeDriverAvailabilityRequest(id));
            });
            rows.append(row);
        }
        m_frame->show({officeRecordTable(kAvailabilityCalendarColumns, rows,
                                         QStringLiteral("calendarTable"))});
    }
}
