/*
 * Shows the company's events as an agenda, day, week or month, with filters, period navigation and
 * a week agenda panel that slides in at the side. Navigation and filter changes update a member
 * such as m_focus, m_view or m_categoryFilter and then call refresh(); reload() fetches the
 * matching period and render() rebuilds the body from the members. Loads carry a ticket, so a
 * superseded one leaves the state alone. The coroutines that open events or dialogs check after
 * waiting that the screen exists and, before opening anything more, that its route is on top. The
 * panel has its own life beside the body: m_agendaOpen is the wish, m_panelInserted says whether
 * it is on show.
 */
#include "screens/office/calendar/office_operations_calendar_screen.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "app/app_routes.h"
#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_service.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/time/timer.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "rota/operations_calendar_service.h"
#include "screens/office/calendar/operations_calendar_presentation.h"
#include "screens/office/calendar/operations_calendar_views.h"
#include "screens/office/maintenance/maintenance_item_detail_sheet.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/elided_label.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"

namespace {

// Tells openEventSource() which events stand for a maintenance item, to be looked up by sourceId
// and opened in a sheet. Other kinds, including any added to the enum later, fall to the default
// and open through their route.
bool calendarOpensMaintenanceItem(OperationsCalendarEventKind kind)
{
    switch (kind) {
    case OperationsCalendarEventKind::pmi:
    case OperationsCalendarEventKind::mot:
    case OperationsCalendarEventKind::service:
    case OperationsCalendarEventKind::majorService:
    case OperationsCalendarEventKind::minorService:
    case OperationsCalendarEventKind::oilService:
    case OperationsCalendarEventKind::inspection:
        return true;
    default:
        return false;
    }
}

// Maps a key of the new event picker to the form preset it starts with; "service", for example,
// starts as a minor service. A key without a preset, such as "shift", gives nullopt, which sends
// showNewEventMenu() on to its page routes.
std::optional<MaintenanceScheduleFormPreset> calendarPresetFor(const QString &key)
{
    if (key == QLatin1String("pmi"))
        return MaintenanceScheduleFormPreset::pmi28Days;
    if (key == QLatin1String("service"))
        return MaintenanceScheduleFormPreset::minorService;
    if (key == QLatin1String("mot"))
        return MaintenanceScheduleFormPreset::mot;
    if (key == QLatin1String("inspection"))
        return MaintenanceScheduleFormPreset::safetyInspection;
    return std::nullopt;
}

// The button's text is the glyph's name in the icon font, for example "chevron_left". The tip
// therefore doubles as the accessible name, or a screen reader would read out the glyph name.
QPushButton *calendarIconButton(const char *icon, const char *name, const QString &tip)
{
    auto *button = new QPushButton(QString::fromLatin1(icon));
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFont(AppTheme::iconFont(22));
    button->setStyleSheet(
        AppTheme::sheet(QStringLiteral("QPushButton { background: transparent; color: {ink}; "
                                       "border: none; min-height: 36px; min-width: 36px; "
                                       "padding: 0px; } QPushButton:hover { background: "
                                       "#F3F8FC; border-radius: 18px; }")));
    return button;
}

QWidget *calendarLabelledField(const QString &label, QWidget *field)
{
    auto *block = new QWidget;
    auto *layout = OfficeLayouts::column(block, 2);
    auto *text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {slate}; font-size: 11px;")));
    layout->addWidget(text);
    layout->addWidget(field);
    return block;
}

// Both sheets are worked out once, when the namespace constants are initialised, so a later change
// of theme colours would not reach them.
const QString kCalendarOutlinedStyle = AppTheme::sheet(QStringLiteral(
    "QPushButton { background: white; color: {brandBlue}; border: 1px solid {brandBlue}; "
    "border-radius: 18px; min-height: 36px; padding: 0px 14px; font-weight: 600; }"));
const QString kCalendarFilledStyle = AppTheme::sheet(
    QStringLiteral("QPushButton { background: {brandBlue}; color: white; border: none; "
                   "border-radius: 18px; min-height: 36px; padding: 0px 16px; "
                   "font-weight: 600; }"));

} // namespace

OfficeOperationsCalendarScreen::OfficeOperationsCalendarScreen(QWidget *parent)
    : OfficeOperationsCalendarScreen(Options{}, parent)
{ }

// Builds the toolbar and an empty body holder, then renders once before any data has been asked
// for. The focus day starts as the UTC date because the company's timezone is not known yet; the
// first load replaces it with the company's own date.
OfficeOperationsCalendarScreen::OfficeOperationsCalendarScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
    , m_router(options.router)
    , m_service(std::move(options.service))
    , m_focus(platform::Clock::nowUtc().date())
{
    setObjectName(QStringLiteral("officeOperationsCalendar"));
    // Dialogs passed in are borrowed and must outlive the screen; without them the screen makes
    // its own and owns them through m_ownDialogs. m_dialogs is set either way, which lets the
    // coroutines below dereference it unchecked.
    if (m_dialogs == nullptr) {
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    if (!m_service)
        m_service = std::make_shared<OperationsCalendarService>();
    m_maintenance.maintenance = std::make_shared<MaintenanceService>();
    m_maintenance.vehicles = std::make_shared<VehicleService>();

    // Title group: period navigation and heading.
    auto *title = new QWidget;
    auto *titleRow = OfficeLayouts::row(title, 4);
    auto *previous
        = calendarIconButton("chevron_left", "calendarPreviousButton", QStringLiteral("Previous"));
    connect(previous, &QPushButton::clicked, this, [this] { shiftPeriod(-1); });
    auto *today = new QPushButton(QStringLiteral("Today"));
    today->setObjectName(QStringLiteral("calendarTodayButton"));
    today->setStyleSheet(
        AppTheme::sheet(QStringLiteral("QPushButton { background: transparent; color: {brandBlue}; "
                                       "border: none; min-height: 36px; padding: 0px 8px; "
                                       "font-weight: 600; }")));
    connect(today, &QPushButton::clicked, this, &OfficeOperationsCalendarScreen::goToday);
    auto *next = calendarIconButton("chevron_right", "calendarNextButton", QStringLiteral("Next"));
    connect(next, &QPushButton::clicked, this, [this] { shiftPeriod(1); });
    // One line, ending in "…" where a phone's row is short of room.
    m_periodLabel = new ElidedLabel;
    m_periodLabel->setObjectName(QStringLiteral("calendarPeriodLabel"));
    m_periodLabel->setStyleSheet(
        AppTheme::sheet(QStringLiteral("color: {ink}; font-weight: 700; font-size: 17px;")));
    titleRow->addWidget(previous);
    titleRow->addWidget(today);
    titleRow->addWidget(next);
    titleRow->addSpacing(6);
    titleRow->addWidget(m_periodLabel);

    // Action group: views, week agenda, new event.
    auto *actions = new QWidget;
    auto *actionRow = OfficeLayouts::row(actions, 8);
    QFrame *toggle
        = operationsCalendarFrame(QStringLiteral("calendarViewToggle"),
                                  QStringLiteral("background: #EAF4FA; border-radius: 18px;"));
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(3, 3, 3, 3);
    toggleRow->setSpacing(AppSpacing::xxs);
    // Each button is kept with its view in m_viewButtons, from which renderToolbar() restyles the
    // selected one. The order of this list is the order on screen.
    for (OperationsCalendarViewMode view :
         {OperationsCalendarViewMode::agenda, OperationsCalendarViewMode::day,
          OperationsCalendarViewMode::week, OperationsCalendarViewMode::month}) {
        auto *button = new QPushButton(OperationsCalendarPresentation::viewLabel(view));
        button->setObjectName(QStringLiteral("calendarView")
                              + OperationsCalendarPresentation::viewLabel(view));
        connect(button, &QPushButton::clicked, this, [this, view] { setView(view); });
        toggleRow->addWidget(button);
        m_viewButtons.append({view, button});
    }
    actionRow->addWidget(toggle);
    m_agendaToggle = new QPushButton;
    m_agendaToggle->setObjectName(QStringLiteral("calendarAgendaToggle"));
    m_agendaToggle->setStyleSheet(kCalendarOutlinedStyle);
    connect(m_agendaToggle, &QPushButton::clicked, this,
            &OfficeOperationsCalendarScreen::toggleAgenda);
    actionRow->addWidget(m_agendaToggle);
    auto *newEvent = new QPushButton(QStringLiteral("+  New Event"));
    newEvent->setObjectName(QStringLiteral("calendarNewEventButton"));
    newEvent->setAccessibleName(QStringLiteral("New Event"));
    newEvent->setStyleSheet(kCalendarFilledStyle);
    connect(newEvent, &QPushButton::clicked, this, [this] {
        platform::runDetached(showNewEventMenu(), QStringLiteral("calendar new event"));
    });
    actionRow->addWidget(newEvent);

    // The controls keep their size; the heading gives way first.
    for (QWidget *fixed : {static_cast<QWidget *>(actions), static_cast<QWidget *>(previous),
                           static_cast<QWidget *>(today), static_cast<QWidget *>(next)})
        fixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_periodLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_periodLabel->setMinimumWidth(140);
    m_toolbar = new OperationsCalendarToolbar(title, buildToolbarFilters(), actions);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("calendarPage"));
    m_pageLayout = OfficeLayouts::column(page, 12);
    m_pageLayout->addWidget(m_toolbar);
    m_bodyHolder = new QWidget;
    m_bodyHolder->setObjectName(QStringLiteral("calendarBody"));
    OfficeLayouts::column(m_bodyHolder);
    m_pageLayout->addWidget(m_bodyHolder, 1);

    // Drives the right margin of the page, which makes room for the week agenda. Start and end are
    // both set to 0 because animateInset() reads the end value as the margin already aimed at, and
    // so sees a closed agenda as nothing to do.
    m_inset = new QVariantAnimation(this);
    m_inset->setDuration(OperationsCalendarWeekAgendaPanel::kSlideMs);
    m_inset->setEasingCurve(QEasingCurve::OutCubic);
    m_inset->setStartValue(0.0);
    m_inset->setEndValue(0.0);
    connect(m_inset, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pageLayout->setContentsMargins(0, 0, qRound(value.toDouble()), 0);
    });

    OfficeScaffold::Options scaffold;
    scaffold.children = {page};
    scaffold.fillHeight = true;
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));

    auto *reloadKey = new QShortcut(QKeySequence::Refresh, this);
    connect(reloadKey, &QShortcut::activated, this, &OfficeOperationsCalendarScreen::refresh);

    // The serial identifies this visit to the page. trackRoute() compares it with the router's
    // current one to tell whether another page lies on top. Without a router no tracking is
    // connected.
    if (m_router) {
        m_routeSerial = m_router->current().serial;
        connect(m_router, &platform::Router::changed, this,
                &OfficeOperationsCalendarScreen::trackRoute);
    }
    render();
    // The first frame is the loading agenda; the week follows at once.
    platform::Timer::singleShot(std::chrono::milliseconds(0), this, [this] {
        // The view must be set before refresh(), as the load takes its date range from m_view.
        m_view = OperationsCalendarViewMode::week;
        render();
        refresh();
    });
}

OfficeOperationsCalendarScreen::~OfficeOperationsCalendarScreen()
{
    // The panel lives in the window, not in the page.
    delete m_panel.data();
}

// The pills and the category dropdown write the same m_categoryFilter. renderToolbar() shows one
// or the other by width and sets both from that member, so a choice survives a change of layout.
QWidget *OfficeOperationsCalendarScreen::buildToolbarFilters()
{
    // Wide, three dropdowns; narrow, the category pills alone.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("calendarFilterHolder"));
    auto *holderLayout = OfficeLayouts::column(holder);
    m_categoryChips = new OperationsCalendarFilterChips;
    connect(m_categoryChips, &OperationsCalendarFilterChips::chosen, this,
            [this](std::optional<OperationsCalendarCategory> category) {
                m_categoryFilter = category;
                refresh();
            });
    holderLayout->addWidget(m_categoryChips);
    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("calendarFilters"));
    m_filterRow = filters;
    holderLayout->addWidget(filters);
    auto *row = OfficeLayouts::row(filters, 8);
    const auto combo = [](const char *name) {
        auto *box = new QComboBox;
        box->setObjectName(QString::fromLatin1(name));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
        return box;
    };
    m_categoryCombo = combo("calendarCategoryFilter");
    // "All" carries no data, so itemData() returns an invalid QVariant and the handler below
    // clears the filter. The other entries carry the enum value as an int.
    m_categoryCombo->addItem(QStringLiteral("All"));
    for (const auto &[category, label] : OperationsCalendarPresentation::categoryChoices())
        m_categoryCombo->addItem(label, int(category));
    // activated fires for a user's choice but not for setCurrentIndex(). renderToolbar() sets the
    // index on each render, so currentIndexChanged here could start a load from within a render.
    connect(m_categoryCombo, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_categoryCombo->itemData(index);
        m_categoryFilter = value.isValid()
            ? std::optional<OperationsCalendarCategory>(OperationsCalendarCategory(value.toInt()))
            : std::nullopt;
        refresh();
    });

    m_statusCombo = combo("calendarStatusFilter");
    // The second string is the value the filter is sent with; nullptr stands for no filter.
    // Choosing "Due soon" stores "due_soon", and choosing "Any" resets m_statusFilter.
    const QList<QPair<const char *, const char *>> statuses = {
        {"Any", nullptr},       {"Scheduled", "scheduled"}, {"Due soon", "due_soon"},
        {"Overdue", "overdue"}, {"Approved", "approved"},
    };
    for (const auto &[label, value] : statuses)
        m_statusCombo->addItem(QString::fromLatin1(label),
                               value != nullptr ? QVariant(QString::fromLatin1(value))
                                                : QVariant());
    connect(m_statusCombo, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_statusCombo->itemData(index);
        m_statusFilter = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        refresh();
    });

    m_kindCombo = combo("calendarKindFilter");
    const QList<QPair<const char *, std::optional<OperationsCalendarEventKind>>> kinds = {
        {"Any", std::nullopt},
        {"PMI", OperationsCalendarEventKind::pmi},
        {"MOT", OperationsCalendarEventKind::mot},
        {"Inspection", OperationsCalendarEventKind::inspection},
        {"Major Service", OperationsCalendarEventKind::majorService},
        {"Minor Service", OperationsCalendarEventKind::minorService},
        {"Oil Service", OperationsCalendarEventKind::oilService},
    };
    // An entry without a kind gets an invalid QVariant, the same mark for "no filter" as in the
    // two dropdowns above.
    for (const auto &[label, kind] : kinds)
        m_kindCombo->addItem(QString::fromLatin1(label), kind ? QVariant(int(*kind)) : QVariant());
    connect(m_kindCombo, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_kindCombo->itemData(index);
        m_kindFilter = value.isValid()
            ? std::optional<OperationsCalendarEventKind>(OperationsCalendarEventKind(value.toInt()))
            : std::nullopt;
        refresh();
    });

    row->addWidget(calendarLabelledField(QStringLiteral("Category"), m_categoryCombo), 6);
    row->addWidget(calendarLabelledField(QStringLiteral("Status"), m_statusCombo), 5);
    row->addWidget(calendarLabelledField(QStringLiteral("Maintenance type"), m_kindCombo), 7);
    return holder;
}

// Until the first load has brought the company's clock, and after one that failed before it
// arrived, drawing and goToday() work with the default timezone.
CompanyClock OfficeOperationsCalendarScreen::clockOrDefault() const
{
    return m_clock.value_or(CompanyClock::forTimezone());
}

// Answers whether this page's route is on top, as last noted by trackRoute(). The coroutines ask
// it after a wait so that nothing opens over a page the user has since gone to.
bool OfficeOperationsCalendarScreen::stillShown() const
{
    return m_routeCurrent;
}

OperationsCalendarWeekAgendaPanel *OfficeOperationsCalendarScreen::agendaPanel() const
{
    return m_panel.data();
}

// The margin as it stands now, in whole pixels; in the middle of a slide it lies between 0 and the
// full inset.
int OfficeOperationsCalendarScreen::bodyInset() const
{
    return m_pageLayout->contentsMargins().right();
}

void OfficeOperationsCalendarScreen::refresh()
{
    platform::runDetached(reload(), QStringLiteral("calendar load"));
}

// Runs one load from loading card to result. It renders twice: at once with m_loading set, then
// with the events or the error. The clock is fetched on every load, before the events, because the
// period's start and end depend on the company's timezone.
QCoro::Task<> OfficeOperationsCalendarScreen::reload()
{
    // A newer load voids this one, and so does leaving the page.
    const platform::Generation::Ticket ticket = m_loads.next();
    const std::shared_ptr<OperationsCalendarService> service = m_service;
    m_loading = true;
    m_error.reset();
    render();
    std::optional<QString> failure;
    QList<OperationsCalendarEvent> events;
    try {
        const CompanyClock clock = co_await service->companyClock();
        // After each wait the ticket is tested before a member is touched. A voided load also
        // leaves m_loading as it is, since the newer load has set it and will clear it.
        if (!ticket.isCurrent())
            co_return;
        m_clock = clock;
        // Done once, so later loads keep the day the user has moved to. At 23:30 UTC on 30 June a
        // company one hour ahead is already on 1 July, and the focus moves from 30 June to 1 July.
        if (!m_focusAnchored) {
            m_focus = clock.nowLocal().date();
            m_focusAnchored = true;
        }
        const OperationsCalendarPeriod period
            = OperationsCalendarPresentation::rangeForView(m_view, m_focus, clock);
        OperationsCalendarFilter filter;
        filter.category = m_categoryFilter;
        filter.status = m_statusFilter;
        filter.kind = m_kindFilter;
        events = co_await service->loadEvents(period.start, period.end, filter);
    } catch (const std::exception &error) {
        // Catches a failed clock as well as failed events. The text is only kept here and is
        // stored after the ticket test, so a voided load cannot put up its error.
        failure = UserFacingError::from(error);
    }
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    // The previous events stay, unshown while the error is up.
    if (failure)
        m_error = failure;
    else
        m_events = events;
    render();
    // Emitted for success and failure alike, but not for a load that a newer one has replaced.
    // Someone stepping quickly through three weeks may cause three loads and a single signal.
    Q_EMIT loadSettled();
}

// The agenda belongs to the week, so any other view closes it; going to the week leaves it as it
// is. m_view is set first because closeAgenda() redraws the toolbar and the inset from it.
void OfficeOperationsCalendarScreen::setView(OperationsCalendarViewMode view)
{
    m_view = view;
    if (view != OperationsCalendarViewMode::week)
        closeAgenda();
    refresh();
}

// Moves by whole periods of the current view, so the same arrow button means a different distance
// in each view. shiftFocus() below moves by days whatever the view.
void OfficeOperationsCalendarScreen::shiftPeriod(int steps)
{
    m_focus = OperationsCalendarPresentation::shiftPeriod(m_view, m_focus, steps);
    refresh();
}

// Takes the day count from a fling in the agenda or in a day view, wide or narrow.
void OfficeOperationsCalendarScreen::shiftFocus(int days)
{
    m_focus = m_focus.addDays(days);
    refresh();
}

void OfficeOperationsCalendarScreen::goToday()
{
    m_focus = clockOrDefault().nowLocal().date();
    refresh();
}

// Brings the toolbar in line with the members without touching the body. Opening or closing the
// agenda can therefore call it alone, sparing the grid a rebuild.
void OfficeOperationsCalendarScreen::renderToolbar()
{
    m_periodLabel->setFullText(OperationsCalendarPresentation::periodLabel(m_view, m_focus));
    // Wide, the heading keeps its whole text; a phone's gives way to the buttons beside it.
    m_periodLabel->setMinimumWidth(m_wide ? m_periodLabel->sizeHint().width() : 140);
    for (const auto &[view, button] : m_viewButtons) {
        const bool selected = view == m_view;
        // The style sheet set here gives the button its look; the "selected" property beside it
        // merely records the state on the button.
        button->setStyleSheet(selected ? AppTheme::sheet(QStringLiteral(
                                  "QPushButton { background: {brandBlue}; color: white; "
                                  "font-weight: 700; border: none; border-radius: 15px; "
                                  "min-height: 30px; padding: 0px 12px; }"))
                                       : AppTheme::sheet(QStringLiteral(
                                           "QPushButton { background: transparent; color: {slate}; "
                                           "border: none; border-radius: 15px; min-height: 30px; "
                                           "padding: 0px 12px; }")));
        button->setProperty("selected", selected);
    }
    // The week agenda stands beside a desktop week only.
    m_agendaToggle->setVisible(m_wide && m_view == OperationsCalendarViewMode::week);
    m_filterRow->setVisible(m_wide);
    m_categoryChips->setVisible(!m_wide);
    m_categoryChips->setSelected(m_categoryFilter);
    // findData() gives -1 for a category the dropdown does not list, and max() turns that into 0,
    // the "All" entry. The status and type dropdowns need no such step, as nothing but their own
    // handlers changes those filters.
    m_categoryCombo->setCurrentIndex(
        m_categoryFilter ? std::max(0, m_categoryCombo->findData(int(*m_categoryFilter))) : 0);
    m_agendaToggle->setText(m_agendaOpen ? QStringLiteral("Hide agenda")
                                         : QStringLiteral("Week agenda"));
    // Comes last because the labels, the visible controls and the heading's minimum width set
    // above all change how much room the actions need.
    m_toolbar->fitActionsTo(toolbarRoom());
}

// Rebuilds toolbar and body from the members. The order matters: the layout width is settled
// first, the keyboard's place is noted while the old body still exists, and it is handed on only
// once the new body is in the layout.
void OfficeOperationsCalendarScreen::render()
{
    m_wide = OfficeShellScope::useDesktopChrome(this);
    renderToolbar();
    // Every load rebuilds the body, first as its loading card: a body worked from the keyboard
    // hands its place to the page, which gives it to the next body. The window's focus child
    // is asked rather than the focus itself, so a sheet over the page keeps the place too.
    QWidget *keyboard = window()->focusWidget();
    const bool keyboardHere
        = keyboard && (keyboard == m_bodyHolder || m_bodyHolder->isAncestorOf(keyboard));
    // While the loading card is up the focus is on the holder, neither cast matches, and the place
    // noted from the last grid survives until the next one. Both casts accept a null pointer.
    if (auto *month = qobject_cast<OperationsCalendarMonthCanvas *>(keyboard)) {
        m_keyDay = month->keyDay();
        m_keyEvent.clear();
        m_keyAllDay = false;
    } else if (auto *canvas = qobject_cast<OperationsCalendarEventCanvas *>(keyboard)) {
        m_keyEvent = canvas->keyEventId();
        m_keyAllDay = qobject_cast<OperationsCalendarAllDayCanvas *>(canvas) != nullptr;
    }
    // Must happen before the old body is retired; otherwise Qt would move the focus to some other
    // widget when the focused one goes, and the place would be lost.
    if (keyboardHere)
        m_bodyHolder->setFocus(Qt::OtherFocusReason);
    auto *layout = static_cast<QVBoxLayout *>(m_bodyHolder->layout());
    // takeAt() hands over the layout item, which is deleted here, but not its widget, which is
    // retired separately. A body can be replaced from within its own signal, as when dayChosen
    // leads through setView() back to this loop, so it must not be destroyed on the spot.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    QWidget *body = buildBody();
    // Stays null for the loading card, the error card and the agenda, which have no canvas height
    // to apply. The agenda brings its own scroll area from buildBody().
    m_canvasView = nullptr;
    if (!m_loading && !m_error && m_view != OperationsCalendarViewMode::agenda) {
        // The grid fills the room below the toolbar and is never shorter than the canvas
        // height of the window; a window too short for it scrolls the grid's box, which starts
        // right below the toolbar and is exactly as tall as the room.
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("calendarCanvasScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(body);
        // Set before applyCanvasHeight(), which works on m_canvasView. It points at the grid
        // inside the scroll area, not at the scroll area that goes into the layout.
        m_canvasView = body;
        applyCanvasHeight();
        body = scroll;
    }
    layout->addWidget(body, 1);
    if (keyboardHere)
        giveKeyboardToBody();
    // The panel shows the same events as the body. During a load, or after a failed one, these are
    // still the previous ones, so the panel does not go blank with the page.
    if (m_panelInserted && m_panel)
        m_panel->setContent(clockOrDefault(), m_events);
    animateInset();
}

// Puts the keyboard back where render() found it. With a loading card, an error or an agenda there
// is no canvas to take it, so the focus waits on the holder for a later body.
void OfficeOperationsCalendarScreen::giveKeyboardToBody()
{
    QWidget *target = nullptr;
    if (auto *month = qobject_cast<OperationsCalendarMonthCanvas *>(m_canvasView.data())) {
        // The same date as before when the month still shows it, else the focus day.
        if (m_keyDay.isValid())
            month->setKeyDay(m_keyDay);
        target = month;
    } else if (auto *grid = qobject_cast<OperationsCalendarTimeGrid *>(m_canvasView.data())) {
        // The lanes the keyboard was in, or the other when a day without timed events has
        // none of its own.
        OperationsCalendarEventCanvas *allDay = grid->allDayCanvas();
        OperationsCalendarEventCanvas *timed = grid->timedCanvas();
        // The all-day lanes win if the keyboard was there and they exist, or if there are no timed
        // lanes; otherwise the timed ones do. With m_keyAllDay true and no all-day canvas, for
        // example, the choice falls on the timed canvas.
        OperationsCalendarEventCanvas *canvas = (m_keyAllDay && allDay) || !timed ? allDay : timed;
        if (canvas) {
            canvas->setKeyEvent(m_keyEvent);
            target = canvas;
        }
    }
    if (!target)
        return;
    // A body added to a shown page is shown on the next turn of the loop; the keyboard follows
    // it there, unless the user has put it elsewhere meanwhile or a newer load replaced it.
    const QPointer<QWidget> body = m_canvasView;
    // The target is the context object of the queued call, so Qt drops the call if the target is
    // destroyed before its turn comes.
    QMetaObject::invokeMethod(
        target,
        [this, body, target] {
            if (body && body == m_canvasView && window()->focusWidget() == m_bodyHolder)
                target->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// Fits the grid to the height of the window. It runs after each rebuild, resize and show, since
// the window's height can change without a new body being built. It does nothing while
// m_canvasView is null.
void OfficeOperationsCalendarScreen::applyCanvasHeight()
{
    if (!m_canvasView)
        return;
    if (m_wide) {
        // If the window allows 600 pixels and the month's rows need 720, the minimum becomes 720
        // and the scroll area shows a bar. Week and day grids take the window's figure as it is.
        int height = OperationsCalendarPresentation::canvasHeight(window()->height());
        // The month keeps the room its rows' chips need; the page scrolls for the rest.
        if (const auto *month = qobject_cast<OperationsCalendarMonthCanvas *>(m_canvasView.data()))
            height = std::max(height, month->neededHeight());
        m_canvasView->setMinimumHeight(height);
        return;
    }
    // Narrow, the week's columns and the day's list take the narrow canvas height; the month
    // is as tall as its rows.
    const int height = OperationsCalendarPresentation::narrowCanvasHeight(window()->height());
    if (qobject_cast<OperationsCalendarWeekColumns *>(m_canvasView.data()))
        m_canvasView->setFixedHeight(height);
    else if (qobject_cast<OperationsCalendarDayList *>(m_canvasView.data())) {
        // A minimum of its own replaces the one its rows ask for: a day of more events than
        // the canvas holds had its rows drawn over each other instead of scrolling. The rows
        // are measured in the fonts their style sheets give them.
        m_canvasView->ensurePolished();
        m_canvasView->setMinimumHeight(std::max(height, m_canvasView->minimumSizeHint().height()));
    }
}

// Chooses one widget for the current state: loading goes before an error, and an error before any
// view. The widget comes without a parent, and render() gives it one by placing it in the layout
// or in a scroll area.
QWidget *OfficeOperationsCalendarScreen::buildBody()
{
    if (m_loading)
        return new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                  QStringLiteral("Loading calendar…"), true);
    if (m_error)
        return new AsyncStateCard(QStringLiteral("error_outline"), *m_error);
    const CompanyClock clock = clockOrDefault();
    switch (m_view) {
    case OperationsCalendarViewMode::month: {
        auto *month = new OperationsCalendarMonthCanvas(clock, m_focus, m_events, m_wide);
        connect(month, &OperationsCalendarMonthCanvas::dayChosen, this, [this](const QDate &day) {
            // The day must be in m_focus before setView(), which starts the load for the period
            // around it.
            m_focus = day;
            setView(OperationsCalendarViewMode::day);
        });
        return month;
    }
    case OperationsCalendarViewMode::week:
    case OperationsCalendarViewMode::day: {
        const auto open = [this](const OperationsCalendarEvent &event) {
            platform::runDetached(openEvent(event), QStringLiteral("calendar open event"));
        };
        // The narrow layout has widgets of its own for week and day. The tests run from week to
        // day, so what gets past both is wide and uses the time grid, with seven days or one.
        if (!m_wide && m_view == OperationsCalendarViewMode::week) {
            auto *columns = new OperationsCalendarWeekColumns(
                clock, OperationsCalendarPresentation::weekOf(m_focus), m_events);
            connect(columns, &OperationsCalendarEventCanvas::eventActivated, this, open);
            return columns;
        }
        if (!m_wide) {
            auto *list = new OperationsCalendarDayList(clock, m_focus, m_events);
            connect(list, &OperationsCalendarDayList::eventActivated, this, open);
            connect(list, &OperationsCalendarDayList::flung, this,
                    &OfficeOperationsCalendarScreen::shiftFocus);
            return list;
        }
        const QList<QDate> days = m_view == OperationsCalendarViewMode::week
            ? OperationsCalendarPresentation::weekOf(m_focus)
            : QList<QDate>{m_focus};
        auto *grid = new OperationsCalendarTimeGrid(clock, days, m_events);
        connect(grid, &OperationsCalendarTimeGrid::eventActivated, this,
                [this](const OperationsCalendarEvent &event) {
                    platform::runDetached(openEvent(event), QStringLiteral("calendar open event"));
                });
        // Only the single-day grid is flung from day to day; a week is changed with the arrow
        // buttons.
        if (m_view == OperationsCalendarViewMode::day)
            connect(grid, &OperationsCalendarTimeGrid::flung, this,
                    &OfficeOperationsCalendarScreen::shiftFocus);
        return grid;
    }
    case OperationsCalendarViewMode::agenda:
        break;
    }
    auto *agenda = new OperationsCalendarAgendaList(clock, m_focus, m_events);
    connect(agenda, &OperationsCalendarAgendaList::eventActivated, this,
            [this](const OperationsCalendarEvent &event) {
                platform::runDetached(openEvent(event), QStringLiteral("calendar open event"));
            });
    connect(agenda, &OperationsCalendarAgendaList::flung, this,
            &OfficeOperationsCalendarScreen::shiftFocus);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("calendarAgendaScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(agenda);
    return scroll;
}

// Starts the slide of the page's right margin towards what the agenda now calls for. The inset
// applies to an open agenda in the week view and is 0 otherwise.
void OfficeOperationsCalendarScreen::animateInset()
{
    const double target
        = m_agendaOpen && m_view == OperationsCalendarViewMode::week ? kAgendaInset : 0.0;
    // Every render ends up here, so without this test each load would restart a slide already
    // under way to the same target.
    if (m_inset->endValue().toDouble() == target)
        return;
    m_inset->stop();
    // Starts from the margin as it is rather than from either end. An agenda closed when the
    // margin has reached 120 runs from 120 back to 0 without a jump.
    m_inset->setStartValue(double(bodyInset()));
    m_inset->setEndValue(target);
    m_inset->start();
}

void OfficeOperationsCalendarScreen::push(const QString &location)
{
    if (m_router)
        m_router->push(location);
    else
        OfficeNavigation::push(location);
}

// On a narrow layout a detail sheet comes first and the event's source opens only if the user asks
// for it; on a wide one the source opens directly. The event is taken by value because the list it
// came from may be replaced by a load while the sheet is open.
QCoro::Task<> OfficeOperationsCalendarScreen::openEvent(OperationsCalendarEvent event)
{
    const QPointer<OfficeOperationsCalendarScreen> self(this);
    if (!m_wide) {
        // The sheet is a child of the screen and goes with it if the screen is destroyed during
        // the wait. The QPointer is then null, and neither the choice nor deleteLater() is
        // attempted.
        const QPointer<OperationsCalendarEventDetailSheet> sheet(
            new OperationsCalendarEventDetailSheet(event, this));
        co_await platform::ui::openAndAwait(sheet.data());
        bool chosen = false;
        if (sheet) {
            chosen = sheet->openDetailChosen();
            sheet->deleteLater();
        }
        if (!chosen || !self || !stillShown())
            co_return;
    }
    co_await openEventSource(std::move(event));
}

// Opens the maintenance item behind an event, or else the event's route. A maintenance event whose
// item is not in the list falls through to the route as well; one with neither does nothing.
QCoro::Task<> OfficeOperationsCalendarScreen::openEventSource(OperationsCalendarEvent event)
{
    const QPointer<OfficeOperationsCalendarScreen> self(this);
    if (calendarOpensMaintenanceItem(event.kind) && event.sourceId) {
        // The copy keeps the service alive through the request even if the screen, and
        // m_maintenance with it, is destroyed meanwhile.
        const std::shared_ptr<MaintenanceService> maintenance = m_maintenance.maintenance;
        std::optional<VehicleMaintenanceItem> found;
        try {
            const QList<VehicleMaintenanceItem> items
                = co_await maintenance->listMaintenanceItems(std::nullopt, true);
            for (const VehicleMaintenanceItem &item : items) {
                if (item.id == *event.sourceId) {
                    found = item;
                    break;
                }
            }
        } catch (const std::exception &) {
            // The tap simply does nothing: the page itself is fine.
            co_return;
        }
        if (!self || !stillShown())
            co_return;
        if (found) {
            // The sheet is titled with the registration the event carries, or with the vehicle's
            // id if it has none.
            const QString label = event.vehicleRegistration.value_or(found->vehicleId);
            co_await showMaintenanceItemDetailSheet(this, *m_dialogs, *found, m_maintenance, label);
            // The item may have been changed in the sheet, which does not report it here, so the
            // calendar is loaded again each time it closes.
            if (self)
                refresh();
            co_return;
        }
    }
    // Events that skipped the lookup arrive here without a wait, the others after one, so the
    // tests are made again for both.
    if (!self || !stillShown() || !event.route)
        co_return;
    push(*event.route);
}

// Lets the user pick what to create, then goes one of three ways: a schedule form in a dialog, a
// plain push to another page, or a push that reloads the calendar on return.
QCoro::Task<> OfficeOperationsCalendarScreen::showNewEventMenu()
{
    const QPointer<OfficeOperationsCalendarScreen> self(this);
    const QPointer<OperationsCalendarNewEventPicker> picker(
        new OperationsCalendarNewEventPicker(this));
    // Without the desktop chrome the picker rises from the bottom as a sheet.
    if (!OfficeShellScope::useDesktopChrome(this))
        platform::ui::setDialogPresentation(picker.data(), platform::ui::DialogPresentation::sheet);
    co_await platform::ui::openAndAwait(picker.data());
    // The choice is copied out before the picker is released. A dismissed picker, or one destroyed
    // with the screen, leaves no key and ends the action.
    std::optional<QString> key;
    if (picker) {
        key = picker->choice();
        picker->deleteLater();
    }
    if (!key || !self || !stillShown())
        co_return;
    if (const std::optional<MaintenanceScheduleFormPreset> preset = calendarPresetFor(*key)) {
        MaintenanceScheduleFormRequest request;
        request.preset = *preset;
        const bool saved
            = co_await showMaintenanceScheduleFormDialog(this, *m_dialogs, m_maintenance, request);
        // Reloads only after a save; a cancelled form has changed nothing the calendar shows.
        if (saved && self)
            refresh();
        co_return;
    }
    // Holiday and training share the availability page. Cleaning and run_out pass their key on to
    // the allocation page and wait for it. A key matching none of these does nothing, so a new
    // picker entry needs a branch here or a preset above.
    if (*key == QLatin1String("shift"))
        push(AppRoutes::officeRota);
    else if (*key == QLatin1String("holiday") || *key == QLatin1String("training"))
        push(AppRoutes::officeDriverAvailability);
    else if (*key == QLatin1String("announcement"))
        push(AppRoutes::officeAnnouncementsCreate);
    else if (*key == QLatin1String("cleaning") || *key == QLatin1String("run_out"))
        co_await pushAndReload(AppRoutes::officeDriverJobAllocateFor(*key));
}

// Waits until the pushed page is done and then reloads, so a job allocated there can appear.
// Without a router there is no result to wait for: the page is pushed and no reload follows.
QCoro::Task<> OfficeOperationsCalendarScreen::pushAndReload(QString location)
{
    const QPointer<OfficeOperationsCalendarScreen> self(this);
    if (!m_router) {
        OfficeNavigation::push(location);
        co_return;
    }
    // Held apart from the member so that the pointer used for the push does not depend on the
    // screen, which may be destroyed before the coroutine resumes.
    const QPointer<platform::Router> router = m_router;
    co_await router->pushForResult(location);
    if (self && stillShown())
        refresh();
}

// ---- week agenda panel ----

void OfficeOperationsCalendarScreen::toggleAgenda()
{
    if (m_agendaOpen) {
        closeAgenda();
        return;
    }
    // The wish must be set first: the three calls below read it for the panel's state, the
    // button's text and the inset.
    m_agendaOpen = true;
    syncAgendaOverlay();
    renderToolbar();
    animateInset();
}

void OfficeOperationsCalendarScreen::syncAgendaOverlay()
{
    // The panel stands inside the page's own area, under the window's banner and the office
    // header rather than over them.
    QWidget *host = this;
    // A covered or hidden page gets no panel, but m_agendaOpen stays set. showEvent() and
    // syncAgendaVisibility() call again once the page is back.
    if (!m_routeCurrent || !isVisible())
        return;
    if (!m_panel) {
        m_panel = new OperationsCalendarWeekAgendaPanel(host);
        connect(m_panel, &OperationsCalendarWeekAgendaPanel::closeRequested, this,
                &OfficeOperationsCalendarScreen::closeAgenda);
        connect(m_panel, &OperationsCalendarWeekAgendaPanel::eventActivated, this,
                [this](const OperationsCalendarEvent &event) {
                    platform::runDetached(openEvent(event), QStringLiteral("calendar open event"));
                });
    }
    m_panel->setContent(clockOrDefault(), m_events);
    // Showing and raising happen once per insertion. Later calls merely refresh the content and
    // the open state, so they do not disturb the stacking.
    if (!m_panelInserted) {
        m_panel->show();
        m_panel->raise();
        m_panelInserted = true;
    }
    m_panel->setOpen(m_agendaOpen && m_view == OperationsCalendarViewMode::week);
}

// Closes in two steps: the panel is told to slide out and the page takes back its room, then a
// timer removes the panel. The first test ends the call when there is neither an open agenda nor a
// panel, as on most changes of view.
void OfficeOperationsCalendarScreen::closeAgenda()
{
    if (!m_agendaOpen && !m_panel)
        return;
    m_agendaOpen = false;
    if (m_panel)
        m_panel->setOpen(false);
    renderToolbar();
    animateInset();
    platform::Timer::singleShot(std::chrono::milliseconds(kAgendaRemovalMs), this, [this] {
        // Reopened meanwhile: the panel stays, and so does its entry.
        if (m_agendaOpen || !m_panel)
            return;
        // The flag must be cleared along with the panel; were it left set, the next panel would be
        // created but never shown. m_panel is set to null at once because deleteLater() leaves the
        // object alive until the event loop gets to it.
        removeAgendaOverlay();
        m_panel->deleteLater();
        m_panel = nullptr;
    });
}

// Hides the panel but keeps both the object and m_agendaOpen, so that a page covered for a while
// gets its agenda back on return. Calling it twice is harmless, as the flag ends the second call.
void OfficeOperationsCalendarScreen::removeAgendaOverlay()
{
    if (!m_panelInserted)
        return;
    if (m_panel)
        m_panel->hide();
    m_panelInserted = false;
}

// Makes the panel follow the route. An agenda that was open when another page covered this one is
// put back as soon as this one is on top again.
void OfficeOperationsCalendarScreen::syncAgendaVisibility()
{
    if (!m_routeCurrent || !isVisible())
        removeAgendaOverlay();
    else if (m_agendaOpen)
        syncAgendaOverlay();
}

// Compares serials rather than locations, so a second visit to the same address on top of this one
// still counts as another page. Router changes that leave this page's standing unchanged end at
// the second test.
void OfficeOperationsCalendarScreen::trackRoute()
{
    const bool current = !m_router || m_router->current().serial == m_routeSerial;
    if (current == m_routeCurrent)
        return;
    m_routeCurrent = current;
    // After the frame, so that the page on top has been built first.
    platform::Timer::singleShot(std::chrono::milliseconds(0), this,
                                [this] { syncAgendaVisibility(); });
}

// m_agendaOpen is left alone here, which is how showEvent() knows to bring the panel back.
void OfficeOperationsCalendarScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    removeAgendaOverlay();
}

// A change between wide and narrow needs other widgets and so a full render, though no new load,
// since the events stay valid. Any other resize only refits the toolbar and the height.
void OfficeOperationsCalendarScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The frame's chrome decides the layout; the page is built again when that answer changes.
    if (OfficeShellScope::useDesktopChrome(this) != m_wide)
        render();
    else
        m_toolbar->fitActionsTo(toolbarRoom());
    // The page follows the window, so its height changes whenever the window's does.
    applyCanvasHeight();
}

// Walks up to the nearest scroll area and takes its viewport less the side margins of its content.
// A viewport of 1000 with margins of 16 on each side leaves 968. Outside any scroll area the
// screen's own width has to do.
int OfficeOperationsCalendarScreen::toolbarRoom() const
{
    // The room of the scrolling page the toolbar stands in, not the toolbar's own width, which
    // its widest line sets.
    for (QWidget *up = m_toolbar->parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (!area)
            continue;
        int room = area->viewport()->width();
        if (QWidget *content = area->widget(); content && content->layout()) {
            const QMargins margins = content->layout()->contentsMargins();
            room -= margins.left() + margins.right();
        }
        return room;
    }
    return width();
}

// The body may have been built before the window had its final height, so the canvas is fitted
// again here. An agenda hidden by hideEvent() returns only if the route is still on top.
void OfficeOperationsCalendarScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyCanvasHeight();
    if (m_agendaOpen && m_routeCurrent)
        syncAgendaOverlay();
}
