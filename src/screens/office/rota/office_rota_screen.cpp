/*
 * Runs the week page of the rota: loads one week, shows it as a grid or as one day's list, and
 * carries the user's edits to the services. loadWeek() brings data in as an immutable snapshot,
 * m_data, and render() rebuilds the whole content from it. The views raise shift actions,
 * connectShiftActions() turns them into coroutines, and most successful writes end in reload()
 * rather than in a change to the snapshot. Because coroutines outlast the call that began them,
 * they hold tickets: one of m_loads goes stale when a newer load starts, one of m_page when the
 * page is destroyed.
 */
#include "screens/office/rota/office_rota_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/office_dashboard_layout.h"
#include "app/session_state.h"
#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "rota/office_rota_presentation.h"
#include "rota/rota_service.h"
#include "rota/rota_shift_relocate.h"
#include "rota/rota_spreadsheet_matcher.h"
#include "rota/rota_spreadsheet_parser.h"
#include "rota/rota_spreadsheet_picker.h"
#include "rota/shift_formatters.h"
#include "rota/shift_service.h"
#include "rota/shift_template_service.h"
#include "rota/spreadsheet_grid.h"
#include "screens/office/office_scaffold.h"
#include "screens/office/rota/office_rota_day_views.h"
#include "screens/office/rota/office_rota_grid.h"
#include "screens/office/rota/office_shift_templates_sheet.h"
#include "screens/office/rota/rota_spreadsheet_import_dialog.h"
#include "screens/office/rota/shift_editor_dialog.h"
#include "screens/office/rota/shift_template_assign_dialog.h"
#include "sites/depot_service.h"
#include "widgets/async_state_card.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"
#include "workplace/user_service.h"

namespace RotaScreenRules = OfficeRotaPresentation;

// Held through a shared_ptr that the coroutines copy into a local before their first await, so a
// service in the middle of a call stays alive even if the page is destroyed meanwhile.
struct OfficeRotaScreen::Services
{
    CompanyService company;
    UserService users;
    DepotService depots;
    VehicleService vehicles;
    // These three need the company's clock, so they stay empty until loadWeek() has read the
    // company. Code that has not already checked m_data or m_weekStart has to check them before
    // dereferencing.
    std::optional<RotaService> rota;
    std::optional<ShiftService> shifts;
    std::optional<ShiftTemplateService> templates;
};

namespace {

// A write whose stored row the week's reload reads again anyway.
template <typename Stored> QCoro::Task<> rotaScreenDiscard(QCoro::Task<Stored> write)
{
    // The stored row is dropped but an exception is not: it passes through to the awaiting
    // coroutine, which is how settleWrite() learns that the write failed.
    co_await std::move(write);
}

// A null variant leaves the property unset and draws the icon in white; with a variant such as
// "outlined" the icon is blue. The button comes back without a parent and gets one when a toolbar
// adds it to its layout.
QPushButton *rotaToolbarButton(const QString &text, const char *name, const char *variant,
                               const QString &icon = {})
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    if (variant != nullptr)
        button->setProperty("variant", QString::fromLatin1(variant));
    if (!icon.isEmpty())
        button->setIcon(MaterialIcons::icon(
            icon, 18, variant == nullptr ? AppPalette::white : AppPalette::actionBlue));
    return button;
}

// The button's text is the name of a glyph, such as "chevron_left", which the icon font draws as a
// picture. The real wording therefore goes into the tooltip and the accessible name, or a screen
// reader would have just the glyph's name to read.
QPushButton *rotaToolbarIconButton(const QString &icon, const QString &label, const char *name)
{
    auto *button = new QPushButton(icon);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setProperty("variant", QStringLiteral("text"));
    button->setFont(AppTheme::iconFont(22));
    return button;
}

// Stores a job type's calendar colour from the template tools: the job type as the week loaded
// it, with only its colour changed. Nothing happens for a job type the week does not know.
QCoro::Task<> rotaSaveCalendarColour(std::shared_ptr<ShiftService> shifts,
                                     QList<ShiftNotePreset> presets, QString presetId,
                                     std::optional<quint32> color)
{
    // The service is handed a whole preset, so the fields that are not changing are copied from
    // the loaded one. All parameters are taken by value because they must live in the coroutine's
    // frame until the write has finished.
    for (const ShiftNotePreset &preset : presets) {
        if (preset.id != presetId)
            continue;
        ShiftNotePresetUpsert upsert;
        upsert.name = preset.name;
        upsert.active = preset.active;
        upsert.id = preset.id;
        upsert.displayOrder = preset.displayOrder;
        upsert.calendarColor = color;
        // Set even when the colour is empty, so that taking a colour away is sent as a change just
        // as choosing one is.
        upsert.updateCalendarColor = true;
        co_await shifts->upsertShiftNotePreset(std::move(upsert));
        co_return;
    }
}

// Two lines "a" and "b" become "• a" and "• b" on separate lines, with no line break at the end;
// an empty list gives an empty string.
QString rotaBulletLines(const QStringList &lines)
{
    QStringList bullets;
    for (const QString &line : lines)
        bullets.append(QStringLiteral("• ") + line);
    return bullets.join(QLatin1Char('\n'));
}

} // namespace

OfficeRotaScreen::OfficeRotaScreen(QWidget *parent)
    : OfficeRotaScreen(Options{}, parent)
{ }

// Dialogs, the import allowlist and the spreadsheet decoder can each be supplied through the
// options; whatever is left out falls back to the page's own dialogs, the build's configuration
// and SpreadsheetGrid::decode.
OfficeRotaScreen::OfficeRotaScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
    , m_importAccess(options.importAllowlist ? RotaSpreadsheetImportAccess(*options.importAllowlist)
                                             : RotaSpreadsheetImportAccess::fromBuildConfig())
    , m_decodeSpreadsheet(options.decodeSpreadsheet
                              ? std::move(options.decodeSpreadsheet)
                              : RotaSpreadsheetDecoder(&SpreadsheetGrid::decode))
    , m_services(std::make_shared<Services>())
{
    setObjectName(QStringLiteral("officeRotaScreen"));
    // Dialogs passed in are not owned, so the caller must keep them alive as long as the page and
    // its running operations use them. Otherwise the page makes its own and m_dialogs points into
    // m_ownDialogs.
    if (m_dialogs == nullptr) {
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    // render() casts this widget's layout to QVBoxLayout without a check, so the layout installed
    // here has to be one. The widget itself survives each rebuild, which lets it hold the keyboard
    // focus between two grids.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("rotaContent"));
    OfficeLayouts::column(m_content, 12);

    OfficeScaffold::Options scaffold;
    scaffold.children = {m_content};
    scaffold.fillHeight = true;
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, &OfficeRotaScreen::reload);
    // Comes last because loadWeek() runs straight away up to its first real wait, and that stretch
    // already calls render(), which needs m_content and its layout.
    reload();
}

OfficeRotaScreen::~OfficeRotaScreen()
{
    // Makes the tickets taken from m_page stale. A coroutine that resumes after this and asks its
    // ticket returns before it touches a member, which is why the ticket is asked again after an
    // await and before any use of the page.
    m_page.advance();
}

// Null while the loading card, an error, the empty state or the narrow day list is showing, since
// render() builds a grid for the wide layout alone.
OfficeRotaGrid *OfficeRotaScreen::grid() const
{
    return m_grid;
}

// Taking the next ticket retires the one before it. If F5 is pressed twice, the first load may
// still finish its reads, but it stops at its ticket check and the second one fills the page.
void OfficeRotaScreen::reload()
{
    platform::runDetached(loadWeek(m_loads.next()), QStringLiteral("rota week load"));
}

// Takes a signed number of weeks: the toolbar passes -1 and 1. Until the first load has read the
// company there is neither a clock nor a week to count from, so the call does nothing.
void OfficeRotaScreen::shiftWeek(int weeks)
{
    if (!m_clock || !m_weekStart)
        return;
    setWeekStart(RotaScreenRules::shiftedWeek(*m_clock, *m_weekStart, weeks));
    reload();
}

void OfficeRotaScreen::goToday()
{
    if (!m_clock)
        return;
    setWeekStart(m_clock->mondayOfWeek(m_clock->nowLocal()));
    reload();
}

// Dereferences m_clock unchecked, so callers must have it set first. The week and the selected day
// change together; otherwise the narrow list could be left pointing at a day outside the week it
// shows.
void OfficeRotaScreen::setWeekStart(const CompanyDateTime &weekStart)
{
    m_weekStart = weekStart;
    m_selectedDay
        = RotaScreenRules::selectedDayForWeek(*m_clock, weekStart, m_clock->nowLocal().date());
}

// Needs no load: the snapshot holds all seven days, so another day is just another rendering of
// the same data.
void OfficeRotaScreen::selectDay(const QDate &day)
{
    m_selectedDay = day;
    render();
}

bool OfficeRotaScreen::isNarrow() const
{
    return !OfficeShellScope::useDesktopChrome(this);
}

// Compact is a special case of narrow: with the desktop chrome in use the answer is false however
// small the width is.
bool OfficeRotaScreen::isCompact() const
{
    return isNarrow() && width() < int(OfficeDashboardLayout::phoneLayoutMaxWidth);
}

// Rebuilding is limited to a change of layout, so ordinary resizing keeps the grid with its focus
// and scroll position. The two remembered values are written by render() once it gets as far as
// building a toolbar.
void OfficeRotaScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The grid or the day list, as the frame's chrome and the page's width ask whenever that
    // answer changes.
    if (isNarrow() != m_shownNarrow || isCompact() != m_shownCompact)
        render();
}

// Shows the loading card, reads the week, then shows the week or the failure. Results gather in
// locals and reach the members after the last ticket check, so a load that has been overtaken
// cannot overwrite the newer one's data.
QCoro::Task<> OfficeRotaScreen::loadWeek(platform::Generation::Ticket ticket)
{
    const std::shared_ptr<Services> services = m_services;
    // Has to happen before the snapshot is dropped and the loading card replaces the week, as
    // afterwards there is no scrolled content left to measure. Without a week on the page there is
    // no position worth keeping.
    if (m_data && !m_loading)
        m_pageScroll.remember(this);
    else
        m_pageScroll.forget();
    m_loading = true;
    // Releases just the page's own reference. A grid still on the page and an operation waiting on
    // a dialog hold theirs, so the old snapshot lives until the last of them lets go.
    m_data.reset();
    render();
    std::optional<OfficeRotaData> loaded;
    std::optional<QString> failure;
    try {
        // Entered until one company read has succeeded. If that read throws, m_clock stays empty
        // and the next reload tries again; later loads reuse the clock and the services built from
        // it.
        if (!m_clock) {
            // Start-up: the company's zone decides every day and week the page shows.
            const Company company = co_await services->company.getCurrentCompany();
            if (!ticket.isCurrent())
                co_return;
            const CompanyClock clock = CompanyClock::forCompany(&company);
            // From here to setWeekStart() nothing is awaited, so other code sees either none of
            // this or all of it: clock, services and week start appear together. That is why a
            // check of m_weekStart also vouches for the services.
            m_clock = clock;
            services->rota.emplace(clock);
            ShiftServiceOptions shiftOptions;
            shiftOptions.clock = clock;
            services->shifts.emplace(std::move(shiftOptions));
            services->templates.emplace(CompanyScope(), clock);
            setWeekStart(clock.mondayOfWeek(clock.nowLocal()));
        }
        // Fixed once, so the shift read and the rota week read ask for the same week even if the
        // user moves to another one while they are under way.
        const platform::DateTime weekStart = m_weekStart->instant();
        OfficeRotaData data;
        // The week's reads need nothing of each other: all start now, and each is awaited
        // whatever the others did.
        QCoro::Task<platform::Settled<QList<AppUser>>> usersRead
            = platform::settle(services->users.getUsers());
        QCoro::Task<platform::Settled<QList<Depot>>> depotsRead
            = platform::settle(services->depots.getActiveDepots());
        QCoro::Task<platform::Settled<QList<Vehicle>>> vehiclesRead
            = platform::settle(services->vehicles.getActiveVehicles());
        QCoro::Task<platform::Settled<QList<Shift>>> shiftsRead
            = platform::settle(services->rota->getShiftsForWeek(weekStart));
        QCoro::Task<platform::Settled<RotaWeek>> weekRead
            = platform::settle(services->rota->getOrCreateRotaWeek(weekStart));
        QCoro::Task<platform::Settled<QList<ShiftNotePreset>>> presetsRead
            = platform::settle(services->shifts->listShiftNotePresets());
        platform::Settled<QList<AppUser>> users = co_await std::move(usersRead);
        platform::Settled<QList<Depot>> depots = co_await std::move(depotsRead);
        platform::Settled<QList<Vehicle>> vehicles = co_await std::move(vehiclesRead);
        platform::Settled<QList<Shift>> shifts = co_await std::move(shiftsRead);
        platform::Settled<RotaWeek> week = co_await std::move(weekRead);
        platform::Settled<QList<ShiftNotePreset>> presets = co_await std::move(presetsRead);
        // Each settled result carries its failure instead of throwing at its await, so all six
        // reads have ended by now. The first failure among these five is thrown into the catch
        // below. The job types are left out on purpose, and take() further down relies on this
        // check having passed.
        platform::raiseFirstFailure(users, depots, vehicles, shifts, week);
        // The filter applies to the driver list alone. A shift belonging to an inactive driver
        // remains in data.shifts, although that driver has no entry among the drivers.
        for (const AppUser &user : users.take()) {
            if (user.role == UserRole::driver && user.isActive)
                data.drivers.append(user);
        }
        data.depots = depots.take();
        data.vehicles = vehicles.take();
        data.shifts = shifts.take();
        data.week = week.take();
        // Without job types the week still shows; the editor reads them again.
        if (presets.value)
            data.presets = std::move(*presets.value);
        // Assigned as the last step of the try block, so an exception anywhere above leaves it
        // empty and the page shows the failure rather than a half-filled week.
        loaded = std::move(data);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // Only the newest load of a page still shown is shown.
    if (!ticket.isCurrent())
        co_return;
    // Cleared after the ticket check, because an overtaken load returns above and must leave the
    // flag standing for the newer load that is still running. Such a load does not emit
    // loadSettled either.
    m_loading = false;
    // Assigned on success too, where it is empty and so wipes the message of an earlier failed
    // load.
    m_failure = failure;
    if (loaded)
        m_data = std::make_shared<const OfficeRotaData>(std::move(*loaded));
    render();
    // The position can be given back once render() has built the widgets it applies to; after a
    // failed load it is dropped.
    if (m_data)
        m_pageScroll.restore(this);
    else
        m_pageScroll.forget();
    Q_EMIT loadSettled();
}

// Clears the content and builds it again from the members: loading card, error card, empty state,
// day list or grid, in that order of precedence. It awaits nothing, so it can be called from any
// handler once the members are consistent.
void OfficeRotaScreen::render()
{
    auto *layout = static_cast<QVBoxLayout *>(m_content->layout());
    // Each load builds a new grid, and a load first shows its loading card: a grid worked from
    // the keyboard hands its place and its focus to the page, which gives both to the next grid.
    // The window's focus child is asked rather than the focus itself, so a dialog over the page
    // (the editor) does not lose the place when it closes after a reload.
    const QWidget *keyboard = window()->focusWidget();
    const bool keyboardHere = keyboard
        && (keyboard == m_content
            || (m_grid && (keyboard == m_grid.data() || m_grid->isAncestorOf(keyboard))));
    // A reload renders twice, first the loading card and then the week, and the old grid is there
    // for the first pass alone. Its place is kept in members so that it lasts until the second
    // pass.
    if (m_grid) {
        m_gridPlace = m_grid->keyPlace();
        m_gridScroll = m_grid->scrollPlace();
        // Takes the week the old grid was showing and not m_weekStart, which shiftWeek() has
        // already moved on. After a step from week one to week two the scroll is thus filed under
        // week one and not applied to week two.
        m_gridScrollWeek = m_gridWeek;
    }
    // Done before the old widgets go, while focus can still be handed on. In the next render() the
    // focus is found on m_content, which counts as keyboardHere, so the claim survives the loading
    // card.
    if (keyboardHere)
        m_content->setFocus(Qt::OtherFocusReason);
    // takeAt() passes ownership of the layout item, hence the delete. The widget goes through
    // retireWidget() instead, because render() may be running inside a signal of the very widget
    // being removed: selectDay() is called by the day selector it replaces.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    // Needed even though m_grid is a guarded pointer: that clears itself when the grid is
    // destroyed, and a retired grid must stop counting as the current one at once.
    m_grid = nullptr;
    if (m_loading) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("calendar_month"),
                                             QStringLiteral("Loading rota…"), true));
        layout->addStretch(1);
        return;
    }
    if (m_failure || !m_data) {
        layout->addWidget(
            new AsyncStateCard(QStringLiteral("error_outline"),
                               m_failure.value_or(QStringLiteral("Something went wrong."))));
        layout->addStretch(1);
        return;
    }
    const bool narrow = isNarrow();
    const bool compact = isCompact();
    m_shownNarrow = narrow;
    m_shownCompact = compact;
    layout->addWidget(narrow ? buildMobileToolbar(compact) : buildToolbar());
    // Tested after the toolbar has been added and before the narrow and wide layouts part, so both
    // can still change week or open the templates when there are no drivers.
    if (m_data->drivers.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("rotaEmptyState"));
        auto *emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(
            MaterialIcons::label(QStringLiteral("badge"), 40, AppPalette::brandBlue), 0,
            Qt::AlignHCenter);
        auto *title = new QLabel(QStringLiteral("No active drivers"));
        title->setObjectName(QStringLiteral("rotaEmptyTitleLabel"));
        OfficeFonts::apply(title, 18, AppWeight::bold, AppPalette::ink);
        emptyLayout->addWidget(title, 0, Qt::AlignHCenter);
        QLabel *text
            = OfficeFonts::wrappedLabel(QStringLiteral("Add drivers before scheduling this week."),
                                        AppType::body, AppWeight::regular, AppPalette::slate);
        text->setAlignment(Qt::AlignHCenter);
        emptyLayout->addWidget(text);
        layout->addWidget(new OfficeDashboardSurfaceCard(empty));
        layout->addStretch(1);
        return;
    }
    if (narrow) {
        renderDayList(layout, compact);
        return;
    }
    m_grid = new OfficeRotaGrid;
    const CompanyClock clock = *m_clock;
    // The week goes in before the keyboard's place, because the place is looked up among the rows
    // and shifts of the week the grid holds.
    m_grid->setWeek(m_data, clock, *m_weekStart, clock.nowLocal().date());
    m_grid->setKeyPlace(m_gridPlace);
    m_gridWeek = m_weekStart->instant();
    // The keyboard's place is carried into any week, the scroll position just into the week it was
    // taken from. A reload of the same week therefore returns to the same spot, while another week
    // opens at the grid's own starting position.
    if (m_gridScroll && m_gridScrollWeek == m_weekStart->instant())
        m_grid->setScrollPlace(*m_gridScroll);
    if (keyboardHere) {
        // A grid added to a shown page is shown on the next turn of the loop; focus follows it
        // there, unless the user has put the keyboard elsewhere meanwhile or a newer load
        // replaced this grid.
        const QPointer<OfficeRotaGrid> grid = m_grid;
        QMetaObject::invokeMethod(
            grid,
            [this, grid] {
                if (grid && grid == m_grid && window()->focusWidget() == m_content)
                    grid->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    }
    connectShiftActions(m_grid->actions());
    auto *card = new OfficeDashboardSurfaceCard(m_grid, QMargins(0, 0, 0, 0));
    layout->addWidget(card, 1);
}

// The grid and the day list both expose an OfficeRotaShiftActions, so one set of handlers serves
// both. The signals pass references, but the coroutines take their arguments by value, so an
// operation keeps its own shift, driver and day after the view that raised it has been replaced.
void OfficeRotaScreen::connectShiftActions(OfficeRotaShiftActions *actions)
{
    connect(actions, &OfficeRotaShiftActions::addRequested, this,
            [this](const AppUser &driver, const CompanyDateTime &day) {
                runOperation(addShift(driver, day), QStringLiteral("rota add shift"));
            });
    connect(actions, &OfficeRotaShiftActions::editRequested, this, [this](const Shift &shift) {
        // The two closing flags are standby and swapStandby. Editing leaves both false, and
        // openEditor() works out from the shift itself whether it is a standby.
        runOperation(openEditor(std::nullopt, std::nullopt, shift, false, false),
                     QStringLiteral("rota edit shift"));
    });
    connect(actions, &OfficeRotaShiftActions::swapRequested, this, [this](const Shift &shift) {
        // A swap request for any shift that is not a confirmed standby is dropped here without a
        // message.
        if (shift.isStandbyConfirmed())
            runOperation(openEditor(std::nullopt, std::nullopt, shift, false, true),
                         QStringLiteral("rota swap standby"));
    });
    connect(actions, &OfficeRotaShiftActions::confirmRequested, this, [this](const Shift &shift) {
        runOperation(confirmStandby(shift), QStringLiteral("rota confirm standby"));
    });
    connect(actions, &OfficeRotaShiftActions::cancelRequested, this, [this](const Shift &shift) {
        runOperation(cancelShift(shift), QStringLiteral("rota cancel shift"));
    });
    connect(actions, &OfficeRotaShiftActions::deleteRequested, this, [this](const Shift &shift) {
        runOperation(deleteCancelledShift(shift), QStringLiteral("rota delete cancelled shift"));
    });
    connect(actions, &OfficeRotaShiftActions::moveRequested, this,
            [this](const Shift &shift, const AppUser &driver, const CompanyDateTime &day) {
                runOperation(moveShift(shift, driver, day), QStringLiteral("rota move shift"));
            });
}

// The narrow counterpart of the grid: a day selector above a scrolling list of one day's shifts.
// Choosing a day calls selectDay(), which renders again and so builds both anew.
void OfficeRotaScreen::renderDayList(QVBoxLayout *layout, bool compact)
{
    const CompanyClock clock = *m_clock;
    const QList<CompanyDateTime> days = RotaScreenRules::weekDays(clock, *m_weekStart);
    const QDate selected = m_selectedDay.value_or(RotaScreenRules::dayDate(clock, days.front()));
    auto *selector = new OfficeRotaDaySelector(clock, days, selected, compact);
    connect(selector, &OfficeRotaDaySelector::daySelected, this, &OfficeRotaScreen::selectDay);
    layout->addWidget(selector);
    // The selection is stored as a plain date, while the list wants the company-time value of that
    // day. The loop finds the match, so Wednesday yields the third entry; a date outside the week
    // falls back to the first.
    CompanyDateTime day = days.front();
    for (const CompanyDateTime &candidate : days) {
        if (RotaScreenRules::dayDate(clock, candidate) == selected)
            day = candidate;
    }
    auto *list = new OfficeRotaDayList(m_data, clock, day, compact);
    connectShiftActions(list->actions());
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("rotaDayListScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    layout->addWidget(new OfficeDashboardSurfaceCard(scroll, QMargins(0, 0, 0, 0)), 1);
}

// Creates and connects the controls but places none of them; the two toolbar builders do that. It
// dereferences m_clock, m_weekStart and m_data, so it may be called just when a week is loaded.
// updates and import can come back null, and the builders must allow for that.
OfficeRotaScreen::ToolbarButtons OfficeRotaScreen::makeToolbarButtons(bool narrow, bool compact)
{
    ToolbarButtons buttons;
    buttons.previous = rotaToolbarIconButton(
        QStringLiteral("chevron_left"), QStringLiteral("Previous week"), "rotaPreviousWeekButton");
    buttons.next = rotaToolbarIconButton(QStringLiteral("chevron_right"),
                                         QStringLiteral("Next week"), "rotaNextWeekButton");
    // A phone keeps the row short with an icon for today's week.
    buttons.today = compact ? rotaToolbarIconButton(
                        QStringLiteral("today"), QStringLiteral("Go to today"), "rotaTodayButton")
                            : rotaToolbarButton(QStringLiteral("Today"), "rotaTodayButton",
                                                "outlined", QStringLiteral("today"));
    connect(buttons.previous, &QPushButton::clicked, this, [this] { shiftWeek(-1); });
    connect(buttons.next, &QPushButton::clicked, this, [this] { shiftWeek(1); });
    connect(buttons.today, &QPushButton::clicked, this, &OfficeRotaScreen::goToday);
    // Narrow, at most two lines ending in "…"; wide, one line in the wrapping row.
    buttons.label = narrow ? new ElidedLabel(m_clock->formatWeekLabel(*m_weekStart), 2)
                           : new QLabel(m_clock->formatWeekLabel(*m_weekStart));
    buttons.label->setObjectName(QStringLiteral("rotaWeekLabel"));
    OfficeFonts::apply(buttons.label, narrow ? (compact ? 16 : 18) : AppType::bodyLarge,
                       AppWeight::bold, AppPalette::ink);
    // The state decides which buttons exist. A draft week gets "Publish" alone; a published one
    // gets "Publish updates" and, in the publish slot, "Unpublish". Both uses of that slot run
    // togglePublish(), which reads the direction from the snapshot itself.
    const bool published = m_data->week.published;
    buttons.badge = published
        ? new StatusBadge(QStringLiteral("Published"), QStringLiteral("check_circle"),
                          StatusBadgeColors::fromTone(AppPalette::green))
        : new StatusBadge(QStringLiteral("Draft"), QStringLiteral("edit_note"),
                          StatusBadgeColors::fromTone(AppPalette::amber));
    buttons.badge->setObjectName(QStringLiteral("rotaPublishStatusBadge"));
    if (published) {
        buttons.updates
            = rotaToolbarButton(QStringLiteral("Publish updates"), "rotaPublishUpdatesButton",
                                nullptr, QStringLiteral("publish"));
        connect(buttons.updates, &QPushButton::clicked, this,
                [this] { runOperation(publishUpdates(), QStringLiteral("rota publish updates")); });
        buttons.publish = rotaToolbarButton(QStringLiteral("Unpublish"), "rotaUnpublishButton",
                                            "outlined", QStringLiteral("undo"));
        connect(buttons.publish, &QPushButton::clicked, this,
                [this] { runOperation(togglePublish(), QStringLiteral("rota unpublish")); });
    } else {
        buttons.publish = rotaToolbarButton(QStringLiteral("Publish"), "rotaPublishButton", nullptr,
                                            QStringLiteral("publish"));
        connect(buttons.publish, &QPushButton::clicked, this,
                [this] { runOperation(togglePublish(), QStringLiteral("rota publish")); });
    }
    buttons.assign
        = rotaToolbarButton(narrow ? QStringLiteral("Assign") : QStringLiteral("Assign template"),
                            "rotaAssignTemplateButton", "outlined", QStringLiteral("event_repeat"));
    connect(buttons.assign, &QPushButton::clicked, this, [this] {
        runOperation(assignFromTemplate(std::nullopt, std::nullopt),
                     QStringLiteral("rota assign template"));
    });
    buttons.templates = rotaToolbarButton(QStringLiteral("Templates"), "rotaTemplatesButton",
                                          "outlined", QStringLiteral("library_add"));
    connect(buttons.templates, &QPushButton::clicked, this,
            [this] { runOperation(manageTemplates(), QStringLiteral("rota templates")); });
    // Without access the pointer stays null and the toolbars leave the button out.
    // importSpreadsheet() asks again when it runs, since the user of the session may have changed
    // after the toolbar was built.
    if (m_importAccess.allowsUser(SessionState::instance().currentUser())) {
        buttons.import
            = rotaToolbarButton(QStringLiteral("Import spreadsheet"), "rotaImportSpreadsheetButton",
                                "outlined", QStringLiteral("upload"));
        connect(buttons.import, &QPushButton::clicked, this, [this] {
            runOperation(importSpreadsheet(), QStringLiteral("rota import spreadsheet"));
        });
    }
    return buttons;
}

// Stacks the controls in fixed rows: week navigation, publishing, template tools and, where
// allowed, the import. Each row shares out its width by stretch factors instead of wrapping as the
// wide toolbar does.
QWidget *OfficeRotaScreen::buildMobileToolbar(bool compact)
{
    const ToolbarButtons buttons = makeToolbarButtons(true, compact);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("rotaMobileWeekToolbar"));
    auto *rows = new QVBoxLayout(bar);
    const int pad = compact ? 10 : 14;
    rows->setContentsMargins(pad, pad, pad, pad);
    rows->setSpacing(compact ? 8 : 10);
    auto *navigation = new QHBoxLayout;
    navigation->setSpacing(AppSpacing::xs);
    // The buttons keep their size; the week label takes the rest of the row.
    for (QPushButton *button : {buttons.previous, buttons.next, buttons.today})
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The icon buttons take an icon's room.
    buttons.previous->setFixedWidth(40);
    buttons.next->setFixedWidth(40);
    if (compact)
        buttons.today->setFixedWidth(40);
    navigation->addWidget(buttons.previous);
    navigation->addWidget(buttons.next);
    navigation->addWidget(buttons.label, 1);
    navigation->addWidget(buttons.today);
    rows->addLayout(navigation);
    auto *publishing = new QHBoxLayout;
    publishing->setSpacing(AppSpacing::sm);
    publishing->addWidget(buttons.badge);
    if (buttons.updates) {
        // On a phone the badge and both buttons share one row: the buttons' words say what
        // they do, so their icons and some of their padding give way.
        if (compact) {
            for (QPushButton *button : {buttons.updates, buttons.publish}) {
                button->setIcon(QIcon());
                button->setStyleSheet(QStringLiteral("QPushButton { padding: 0 4px; }"));
            }
        }
        publishing->addWidget(buttons.updates, 1);
    }
    // "Unpublish" beside "Publish updates" on a phone takes only its own width, leaving the
    // longer label the rest.
    publishing->addWidget(buttons.publish, compact && buttons.updates ? 0 : 1);
    rows->addLayout(publishing);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(AppSpacing::sm);
    tools->addWidget(buttons.assign, 1);
    tools->addWidget(buttons.templates, 1);
    rows->addLayout(tools);
    if (buttons.import)
        rows->addWidget(buttons.import);
    return new OfficeDashboardSurfaceCard(bar, QMargins(0, 0, 0, 0));
}

QWidget *OfficeRotaScreen::buildToolbar()
{
    const ToolbarButtons buttons = makeToolbarButtons(false, false);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("rotaWeekToolbar"));
    auto *flow = new FlowLayout(bar, 8, 8);
    // The braced list needs a single element type, hence the casts to QWidget. Its order is the
    // order on screen, and the null test skips "Publish updates" in a draft week and the import
    // for a user without access.
    for (QWidget *part :
         {static_cast<QWidget *>(buttons.previous), static_cast<QWidget *>(buttons.next),
          static_cast<QWidget *>(buttons.today), static_cast<QWidget *>(buttons.label),
          buttons.badge, static_cast<QWidget *>(buttons.updates),
          static_cast<QWidget *>(buttons.publish), static_cast<QWidget *>(buttons.assign),
          static_cast<QWidget *>(buttons.templates), static_cast<QWidget *>(buttons.import)}) {
        if (part)
            flow->addWidget(part);
    }
    return new OfficeDashboardSurfaceCard(bar);
}

// Starts the operation and returns at once. Nothing queues operations behind one another, so each
// has to check the state it depends on for itself.
void OfficeRotaScreen::runOperation(QCoro::Task<> task, const QString &context)
{
    platform::runDetached(std::move(task), context);
}

// Attached to the window and not to m_content, because settleWrite() calls reload() right after a
// message and that replaces the page's content.
void OfficeRotaScreen::showMessage(const QString &text)
{
    platform::ui::showTransientMessage(window(), text);
}

// The week and the direction are fixed from the loaded snapshot before the question is asked, so
// the write matches the wording the user agreed to even if the page moves to another week while
// the dialog is open.
QCoro::Task<> OfficeRotaScreen::togglePublish()
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    const std::shared_ptr<const OfficeRotaData> data = m_data;
    // A snapshot exists just after a load that had the services built, so this check also covers
    // the dereference of services->rota below.
    if (!data || !m_weekStart)
        co_return;
    const platform::DateTime weekStart = m_weekStart->instant();
    const bool publish = !data->week.published;
    platform::ui::ConfirmRequest request;
    if (publish) {
        request.title = QStringLiteral("Publish this rota?");
        request.text = QStringLiteral(
            "Drivers cannot see this week until you publish it. Publishing notifies each driver "
            "who has a shift this week. Later edits stay quiet until you publish updates, and "
            "only drivers whose shifts changed are notified.");
        request.confirmLabel = QStringLiteral("Publish");
    } else {
        request.title = QStringLiteral("Unpublish this rota?");
        request.text = QStringLiteral("This week will be hidden from drivers. They will not be "
                                      "notified.");
        request.confirmLabel = QStringLiteral("Unpublish");
    }
    const bool agreed = co_await userAgrees(std::move(request));
    if (!agreed || !page.isCurrent())
        co_return;
    // A failed write says so and leaves the week as loaded, rather than passing in silence.
    co_await settleWrite(rotaScreenDiscard(services->rota->setPublished(weekStart, publish)),
                         std::nullopt);
}

// Does not go through settleWrite(), because the message depends on the count the call returns.
// Success and failure both end in a message, and the loaded week stays on the page without a
// reload.
QCoro::Task<> OfficeRotaScreen::publishUpdates()
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    if (!m_weekStart)
        co_return;
    const platform::DateTime weekStart = m_weekStart->instant();
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Publish rota updates?");
    request.text = QStringLiteral("Drivers whose shifts have changed since the last publish will "
                                  "be notified. Drivers with no changes will not.");
    request.confirmLabel = QStringLiteral("Publish updates");
    const bool agreed = co_await userAgrees(std::move(request));
    if (!agreed || !page.isCurrent())
        co_return;
    QString message;
    try {
        const int notified = co_await services->rota->republish(weekStart);
        message = RotaScreenRules::republishMessage(notified);
    } catch (const std::exception &error) {
        message = UserFacingError::from(error);
    }
    if (!page.isCurrent())
        co_return;
    showMessage(message);
    Q_EMIT operationSettled();
}

// The answer is the index of the chosen action: 0 is a custom shift, 1 a standby, 2 a template. A
// dismissed dialog gives no index and ends the operation. The first two differ only in the standby
// flag passed to openEditor().
QCoro::Task<> OfficeRotaScreen::addShift(AppUser driver, CompanyDateTime day)
{
    const platform::Generation::Ticket page = m_page.ticket();
    platform::ui::DialogRequest request;
    request.title = QStringLiteral("Add shift");
    request.text = QStringLiteral("How would you like to create this shift?");
    request.actions = {{QStringLiteral("Custom shift"), platform::ui::DialogActionStyle::text},
                       {QStringLiteral("Standby"), platform::ui::DialogActionStyle::text},
                       {QStringLiteral("From template"), platform::ui::DialogActionStyle::filled}};
    platform::ui::Dialogs *dialogs = m_dialogs;
    const std::optional<int> choice = co_await dialogs->ask(std::move(request));
    if (!choice || !page.isCurrent() || !m_clock)
        co_return;
    const QDate date = RotaScreenRules::dayDate(*m_clock, day);
    if (*choice == 2) {
        co_await assignFromTemplate(date, driver.id);
        co_return;
    }
    co_await openEditor(date, driver.id, std::nullopt, *choice == 1, false);
}

// One path for new shifts, new standbys, edits and standby swaps. Without a shift it creates, with
// one it updates. The order is fixed: edit in the dialog, let mayStore() decide, write, remember
// the job type, then reload.
QCoro::Task<> OfficeRotaScreen::openEditor(std::optional<QDate> initialDate,
                                           std::optional<QString> initialDriverId,
                                           std::optional<Shift> shift, bool standby,
                                           bool swapStandby)
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    const std::shared_ptr<const OfficeRotaData> data = m_data;
    if (!data || !m_clock)
        co_return;
    const CompanyClock clock = *m_clock;
    QList<ShiftNotePreset> jobTypes = data->presets;
    try {
        jobTypes = co_await services->shifts->listShiftNotePresets();
    } catch (const std::exception &) {
        // The week's own job types will do.
    }
    if (!page.isCurrent())
        co_return;
    ShiftEditorInputs inputs;
    inputs.clock = clock;
    inputs.drivers = data->drivers;
    inputs.depots = data->depots;
    inputs.vehicles = data->vehicles;
    inputs.initialDate = initialDate;
    inputs.initialDriverId = initialDriverId;
    inputs.shift = shift;
    inputs.rotaWeekId = data->week.id;
    // A swap overrides the rest. Editing a standby gives true because of its kind, adding one
    // gives true because of the flag, and swapping a confirmed standby gives false although its
    // kind is still standby.
    inputs.standby = !swapStandby && (standby || (shift && shift->kind == ShiftKind::standby));
    inputs.swapStandby = swapStandby;
    inputs.jobTypes = jobTypes;
    const std::optional<Shift> edited
        = co_await showShiftEditorDialog(this, std::move(inputs), m_dialogs);
    if (!edited || !page.isCurrent())
        co_return;
    // The stored version of an edited shift must not count against it: moving a start from 09:00
    // to 10:00 with the end at 17:00 would otherwise overlap the shift's own old hours. A new
    // shift has nothing to exclude.
    std::optional<QString> excluded;
    if (shift)
        excluded = shift->id;
    const bool store = co_await mayStore(*edited, excluded);
    if (!store || !page.isCurrent())
        co_return;
    std::optional<QString> failure;
    try {
        if (shift)
            co_await services->shifts->updateShift(*edited);
        else
            co_await services->shifts->createShift(*edited);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!page.isCurrent())
        co_return;
    if (failure) {
        // The editor has closed: the page says what went wrong and keeps the week as loaded.
        showMessage(*failure);
        Q_EMIT operationSettled();
        co_return;
    }
    // Placed ahead of reload(), so that the week's fresh read of the job types comes after the new
    // one has been sent. The inner catch keeps a failure here from looking like a failed save.
    try {
        co_await services->shifts->rememberShiftNotePreset(edited->notes);
    } catch (const std::exception &) {
        // Remembering a job type is a convenience; the shift is saved either way.
    }
    if (!page.isCurrent())
        co_return;
    reload();
    Q_EMIT operationSettled();
}

QCoro::Task<bool> OfficeRotaScreen::confirmOverlap(QList<Shift> overlapping)
{
    if (!m_clock)
        co_return false;
    platform::ui::DialogRequest request;
    request.title = QStringLiteral("Overlapping shift");
    request.text = RotaScreenRules::overlapQuestion(overlapping, *m_clock);
    request.actions = {{QStringLiteral("Go back"), platform::ui::DialogActionStyle::text},
                       {QStringLiteral("Save anyway"), platform::ui::DialogActionStyle::filled}};
    platform::ui::Dialogs *dialogs = m_dialogs;
    const std::optional<int> answer = co_await dialogs->ask(std::move(request));
    // Index 1 is "Save anyway". A dismissed dialog gives an empty optional, which does not equal
    // 1, so closing it counts as going back.
    co_return answer == 1;
}

// True needs both a yes and a page that still exists, so a confirmation given after the page has
// gone starts no write.
QCoro::Task<bool> OfficeRotaScreen::userAgrees(platform::ui::ConfirmRequest request)
{
    const platform::Generation::Ticket page = m_page.ticket();
    platform::ui::Dialogs *dialogs = m_dialogs;
    const bool confirmed = co_await dialogs->confirm(std::move(request));
    co_return confirmed &&page.isCurrent();
}

// The gate before a shift is written by the editor or by a move. A standby that clashes is refused
// outright, while an overlapping ordinary shift may be saved if the user insists. Refusals for a
// clash or a failed lookup show their own message, so callers simply stop on false.
QCoro::Task<bool> OfficeRotaScreen::mayStore(Shift candidate, std::optional<QString> excludedId)
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    const std::shared_ptr<const OfficeRotaData> data = m_data;
    if (!data || !m_clock)
        co_return false;
    if (candidate.kind == ShiftKind::standby) {
        // Compared with the shifts of the loaded week and without a call to the service, so the
        // answer reflects the last load.
        const std::optional<QString> clash
            = RotaScreenRules::standbyClashMessage(candidate, data->shifts, *m_clock);
        if (clash)
            showMessage(*clash);
        co_return !clash;
    }
    QList<Shift> overlapping;
    try {
        overlapping = co_await services->shifts->findOverlappingShiftsForDriver(
            candidate.driverId, candidate.scheduledStart, candidate.scheduledEnd, excludedId);
    } catch (const std::exception &error) {
        // When the overlaps cannot be read the answer is no: an unchecked shift is not written as
        // though it had been found free of overlaps.
        if (page.isCurrent())
            showMessage(UserFacingError::from(error));
        co_return false;
    }
    if (!page.isCurrent())
        co_return false;
    if (overlapping.isEmpty())
        co_return true;
    const bool saveAnyway = co_await confirmOverlap(overlapping);
    co_return saveAnyway &&page.isCurrent();
}

// The common ending for most writes. A failure shows its message and keeps the week as it is;
// success shows the optional text and reloads. Pass nullopt for done where the reloaded week is
// answer enough.
QCoro::Task<> OfficeRotaScreen::settleWrite(QCoro::Task<> write, std::optional<QString> done)
{
    const platform::Generation::Ticket page = m_page.ticket();
    std::optional<QString> failure;
    try {
        co_await std::move(write);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!page.isCurrent())
        co_return;
    if (failure) {
        showMessage(*failure);
    } else {
        if (done)
            showMessage(*done);
        reload();
    }
    // Emitted for success and failure alike. reload() starts a load without waiting for it, so
    // this signal says that the write has ended, not that the new week is on the page; loadSettled
    // reports that.
    Q_EMIT operationSettled();
}

// The drop rule is asked here once more, whatever the view has already decided, and a refused move
// ends silently. The relocated copy then passes the same overlap and clash checks as an edited
// shift.
QCoro::Task<> OfficeRotaScreen::moveShift(Shift shift, AppUser driver, CompanyDateTime day)
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    if (!m_data || !m_clock)
        co_return;
    const CompanyClock clock = *m_clock;
    if (!RotaScreenRules::acceptsDrop(clock, driver, shift, day))
        co_return;
    const Shift moved = RotaShiftRelocate::relocate(clock, driver, shift, day);
    // Passing the shift's own id keeps the row still stored at the old place from being reported
    // as an overlap with the new one.
    const bool store = co_await mayStore(moved, moved.id);
    if (!store || !page.isCurrent())
        co_return;
    co_await settleWrite(rotaScreenDiscard(services->shifts->updateShift(moved)),
                         RotaScreenRules::movedMessage(driver, day, clock));
}

// Has three outcomes that callers must tell apart: nullopt means keep the shift, an empty string
// means cancel without a reason, and text is the reason. Blanks alone are trimmed to the empty
// string.
QCoro::Task<std::optional<QString>> OfficeRotaScreen::promptCancellationReason()
{
    platform::ui::TextPromptRequest request;
    request.title = QStringLiteral("Cancel shift");
    request.label = QStringLiteral("Reason (optional)");
    request.cancelLabel = QStringLiteral("Keep shift");
    request.confirmLabel = QStringLiteral("Cancel shift");
    platform::ui::Dialogs *dialogs = m_dialogs;
    const std::optional<QString> reason = co_await dialogs->promptText(std::move(request));
    if (!reason)
        co_return std::nullopt;
    co_return reason->trimmed();
}

QCoro::Task<> OfficeRotaScreen::cancelShift(Shift shift)
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    // A cancelled shift has its own route, deleteCancelledShift(). The service is tested directly
    // because this method does not look at m_data, which would otherwise vouch for it.
    if (shift.status == ShiftStatus::cancelled || !services->shifts)
        co_return;
    const std::optional<QString> reason = co_await promptCancellationReason();
    if (!reason || !page.isCurrent())
        co_return;
    // Turns an empty reason into no reason at all, so the service is not sent a blank text.
    std::optional<QString> sent;
    if (!reason->isEmpty())
        sent = *reason;
    co_await settleWrite(services->shifts->cancelShift(shift.id, sent), std::nullopt);
}

QCoro::Task<> OfficeRotaScreen::deleteCancelledShift(Shift shift)
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    if (shift.status != ShiftStatus::cancelled || !m_clock || !services->shifts)
        co_return;
    // Falls back to words that fit the middle of a sentence, hence the small "this";
    // confirmStandby() begins its sentence with the name and uses a capital.
    const QString name = shift.driverNameSnapshot.isEmpty() ? QStringLiteral("this driver")
                                                            : shift.driverNameSnapshot;
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Delete cancelled shift?");
    request.text = QStringLiteral("This permanently deletes the cancelled shift for ") + name
        + QStringLiteral(" (") + ShiftFormatters::scheduleLabel(shift, *m_clock)
        + QStringLiteral("). Related attendance and vehicle-usage records for this shift are "
                         "removed too. This cannot be undone.");
    request.confirmLabel = QStringLiteral("Delete permanently");
    request.cancelLabel = QStringLiteral("Keep");
    request.confirmStyle = platform::ui::DialogActionStyle::destructive;
    const bool agreed = co_await userAgrees(std::move(request));
    if (!agreed || !page.isCurrent())
        co_return;
    co_await settleWrite(services->shifts->deleteCancelledShift(shift.id),
                         QStringLiteral("Cancelled shift deleted"));
}

QCoro::Task<> OfficeRotaScreen::confirmStandby(Shift shift)
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    // Stops for anything but an unconfirmed standby, so a request for one that already carries a
    // confirmation time does not ask the question or send the write.
    if (shift.kind != ShiftKind::standby || shift.standbyConfirmedAt || !m_clock
        || !services->shifts)
        co_return;
    // Used for the question's wording alone, in small letters because it stands inside the
    // sentence. A standby without a period is described as a morning one, while the service
    // receives the shift unchanged.
    const QString period
        = RotaScreenRules::standbyLabel(shift.standbyPeriod.value_or(StandbyPeriod::morning))
              .toLower();
    const QString name = shift.driverNameSnapshot.isEmpty() ? QStringLiteral("This driver")
                                                            : shift.driverNameSnapshot;
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Confirm standby?");
    request.text = name + QStringLiteral(" will be notified that their ") + period
        + QStringLiteral(" on ") + m_clock->formatDayLabel(shift.scheduledStart)
        + QStringLiteral(" is confirmed.");
    request.confirmLabel = QStringLiteral("Confirm");
    request.cancelLabel = QStringLiteral("Back");
    const bool agreed = co_await userAgrees(std::move(request));
    if (!agreed || !page.isCurrent())
        co_return;
    co_await settleWrite(rotaScreenDiscard(services->shifts->confirmStandby(shift)),
                         QStringLiteral("Standby confirmed. The driver has been notified."));
}

// From the toolbar both arguments are empty and the dialog picks its own starting values; from a
// grid cell or the day list they carry that day and driver. Both are just initial choices: what is
// created follows the request the dialog returns.
QCoro::Task<> OfficeRotaScreen::assignFromTemplate(std::optional<QDate> initialDate,
                                                   std::optional<QString> initialDriverId)
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    const std::shared_ptr<const OfficeRotaData> data = m_data;
    if (!data || !m_clock || !m_weekStart || !services->templates)
        co_return;
    const CompanyClock clock = *m_clock;
    const CompanyDateTime weekStart = *m_weekStart;
    QList<ShiftTemplate> templates;
    try {
        templates = co_await services->templates->getActiveTemplates();
    } catch (const std::exception &error) {
        // Unread templates say why, rather than leaving the button doing nothing.
        if (page.isCurrent())
            showMessage(UserFacingError::from(error));
        co_return;
    }
    if (!page.isCurrent())
        co_return;
    platform::ui::Dialogs *dialogs = m_dialogs;
    // Offers the way to the template tools and ends there. Once templates have been made, the
    // assignment has to be started again.
    if (templates.isEmpty()) {
        platform::ui::ConfirmRequest request;
        request.title = QStringLiteral("No templates");
        request.text = QStringLiteral("Create a shift template first, then assign it to drivers.");
        request.confirmLabel = QStringLiteral("Manage templates");
        const bool manage = co_await dialogs->confirm(std::move(request));
        if (manage && page.isCurrent())
            co_await manageTemplates();
        co_return;
    }
    QList<ShiftNotePreset> jobTypes = data->presets;
    try {
        jobTypes = co_await services->shifts->listShiftNotePresets();
    } catch (const std::exception &) {
        // The week's own job types will do.
    }
    if (!page.isCurrent())
        co_return;
    ShiftTemplateDialogRules::AssignInputs inputs;
    inputs.clock = clock;
    inputs.templates = templates;
    inputs.drivers = data->drivers;
    inputs.jobTypes = jobTypes;
    const QDate today = clock.nowLocal().date();
    for (const CompanyDateTime &day : RotaScreenRules::weekDays(clock, weekStart))
        inputs.weekDays.append(RotaScreenRules::dayDate(clock, day));
    // A given date wins. Otherwise today is used if the week shown contains it, and the week's
    // first day if not: on a Wednesday the current week opens at Wednesday, next week at Monday.
    inputs.initialDate
        = initialDate.value_or(inputs.weekDays.contains(today) ? today : inputs.weekDays.value(0));
    inputs.initialDriverId = initialDriverId;
    const std::optional<ShiftTemplateAssignRequest> request
        = co_await showShiftTemplateAssignDialog(this, std::move(inputs), dialogs);
    if (!request || request->dates.isEmpty() || !page.isCurrent())
        co_return;
    QHash<QString, Depot> depotsById;
    for (const Depot &depot : data->depots)
        depotsById.insert(depot.id, depot);
    ShiftTemplateAssignmentResult result;
    std::optional<QString> endedEarly;
    // Dates are handled one after another and their results added up. A driver who could not be
    // assigned is listed in failures and the loop goes on; an exception ends it. With three dates
    // and an exception on the second, the first date's shifts stay and the third is not tried.
    for (const QDate &date : request->dates) {
        try {
            const ShiftTemplateAssignmentResult part
                = co_await services->templates->assignTemplateToDrivers(
                    request->shiftTemplate, request->drivers, date, data->week.id, depotsById);
            result.created += part.created;
            result.failures += part.failures;
        } catch (const std::exception &error) {
            endedEarly = UserFacingError::from(error);
        }
        if (!page.isCurrent())
            co_return;
        if (endedEarly)
            break;
    }
    if (endedEarly) {
        // What was made before the failure stays; the week shows it.
        showMessage(*endedEarly);
    } else {
        co_await showAssignmentResult(result);
        if (!page.isCurrent())
            co_return;
    }
    // Reached after an early end as well, since shifts for earlier dates may already be stored and
    // the loaded snapshot does not contain them.
    reload();
    Q_EMIT operationSettled();
}

// Three shifts created and one failure give two bullets, the count and then the driver with the
// reason. One failure is enough to change the title from "Shifts assigned" to "Assignment
// results".
QCoro::Task<> OfficeRotaScreen::showAssignmentResult(ShiftTemplateAssignmentResult result)
{
    QStringList lines;
    if (!result.created.isEmpty())
        lines.append(QStringLiteral("Created %1 shift(s).").arg(result.created.size()));
    for (const ShiftTemplateAssignmentFailure &failure : result.failures)
        lines.append(failure.driver.displayName + QStringLiteral(": ") + failure.reason);
    const QString title = result.failures.isEmpty() ? QStringLiteral("Shifts assigned")
                                                    : QStringLiteral("Assignment results");
    platform::ui::Dialogs *dialogs = m_dialogs;
    co_await dialogs->message(title, rotaBulletLines(lines));
}

QCoro::Task<> OfficeRotaScreen::manageTemplates()
{
    const std::shared_ptr<Services> services = m_services;
    const std::shared_ptr<const OfficeRotaData> data = m_data;
    if (!data || !services->templates || !services->shifts)
        co_return;
    // The colour action is a callback that the sheet holds on to, so it gets a service copy of its
    // own, kept alive by the shared_ptr it captures.
    const auto shifts = std::make_shared<ShiftService>(*services->shifts);
    const QList<ShiftNotePreset> known = data->presets;
    ShiftTemplateChoices choices;
    choices.depots = data->depots;
    choices.vehicles = data->vehicles;
    choices.jobTypes = data->presets;
    choices.colorAction = [shifts, known](QString presetId, std::optional<quint32> color) {
        // The coroutine takes its arguments by value, so the task returned here does not depend on
        // the lambda or its captures still existing while it runs.
        return rotaSaveCalendarColour(shifts, known, std::move(presetId), color);
    };
    // The rota keeps the colours it loaded with until the next reload.
    co_await showOfficeShiftTemplatesSheet(this, *services->templates, std::move(choices));
    Q_EMIT operationSettled();
}

// Picks a file, decodes it, matches its rows to drivers and lets the user choose, then stores the
// chosen shifts one at a time. Nothing is written before the choice is confirmed.
QCoro::Task<> OfficeRotaScreen::importSpreadsheet()
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    const std::shared_ptr<const OfficeRotaData> data = m_data;
    if (!data || !m_clock || !m_weekStart || !services->shifts)
        co_return;
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    if (!m_importAccess.allowsUser(user) || m_importing)
        co_return;
    // Keeps a second import from starting while one is open. It is set before the first await, so
    // no other call can slip in between the test and the assignment.
    m_importing = true;
    const QPointer<OfficeRotaScreen> self(this);
    // Resets the flag on every way out, exceptions included. It goes through a guarded pointer
    // because the coroutine may end after the page has been destroyed, when there is no flag left
    // to reset.
    const auto settle = qScopeGuard([self] {
        if (self)
            self->m_importing = false;
    });
    const CompanyClock clock = *m_clock;
    const CompanyDateTime weekStart = *m_weekStart;
    std::optional<PickedSpreadsheet> picked;
    try {
        picked = co_await RotaSpreadsheetPicker::pick();
    } catch (const std::exception &error) {
        if (page.isCurrent())
            showMessage(UserFacingError::from(error));
        co_return;
    }
    if (!picked || !page.isCurrent())
        co_return;
    std::optional<SpreadsheetGrid> grid;
    try {
        // Handlers are tried in order, so the format error stands first and shows the message it
        // brings along; anything else gets the general wording of UserFacingError.
        grid = co_await readRotaSpreadsheet(this, picked->bytes, picked->fileName,
                                            m_decodeSpreadsheet);
    } catch (const SpreadsheetFormatError &error) {
        if (page.isCurrent())
            showMessage(error.message());
        co_return;
    } catch (const std::exception &error) {
        if (page.isCurrent())
            showMessage(UserFacingError::from(error));
        co_return;
    }
    if (!grid || !page.isCurrent())
        co_return;
    const RotaSpreadsheetParseResult parsed = RotaSpreadsheetParser::parse(*grid, weekStart);
    // Takes the active membership's company first, then the user's own, then that of the first
    // driver, moving on whenever the id so far is empty. It stays empty if none of them has one.
    QString companyId;
    if (const std::optional<CompanyMembership> membership
        = SessionState::instance().activeMembership())
        companyId = membership->companyId;
    if (companyId.isEmpty() && user)
        companyId = user->companyId;
    if (companyId.isEmpty() && !data->drivers.isEmpty())
        companyId = data->drivers.first().companyId;
    const auto candidates
        = std::make_shared<QList<RotaSpreadsheetCandidate>>(RotaSpreadsheetMatcher::resolve(
            clock, companyId, data->depots, parsed.drafts, data->drivers, data->shifts,
            data->presets, data->week.id, data->vehicles));
    platform::ui::Dialogs *dialogs = m_dialogs;
    // Both must be empty for this short answer. A file with no usable rows but with issues still
    // opens the import dialog, which is handed those issues.
    if (candidates->isEmpty() && parsed.issues.isEmpty()) {
        co_await dialogs->message(
            QStringLiteral("No shifts found"),
            QStringLiteral("Use one row per shift with columns date, start, end, and driver. "
                           "Driver can be a name or initials. Download the template from the "
                           "import window."));
        co_return;
    }
    const std::optional<QList<Shift>> chosen = co_await showRotaSpreadsheetImportDialog(
        this, candidates, clock, picked->fileName, parsed.issues);
    if (!chosen || chosen->isEmpty() || !page.isCurrent())
        co_return;
    int created = 0;
    QStringList failures;
    // Each row is checked just before it is stored, after the rows above it have been saved.
    // Unlike in mayStore(), an overlap cannot be overridden: the row is reported and the next one
    // follows.
    for (const Shift &shift : *chosen) {
        try {
            const QList<Shift> overlapping
                = co_await services->shifts->findOverlappingShiftsForDriver(
                    shift.driverId, shift.scheduledStart, shift.scheduledEnd, std::nullopt);
            if (!page.isCurrent())
                co_return;
            if (!overlapping.isEmpty()) {
                failures.append(shift.driverNameSnapshot
                                + QStringLiteral(": overlaps an existing shift."));
                continue;
            }
            const Shift saved = co_await services->shifts->createShift(shift);
            // Counted as soon as the shift is stored. The inner try keeps a failed job type from
            // reaching the outer catch, which would list a saved shift among the failures.
            ++created;
            try {
                co_await services->shifts->rememberShiftNotePreset(saved.notes);
            } catch (const std::exception &) {
                // Remembering the job type is a convenience; the shift is saved.
            }
        } catch (const std::exception &error) {
            failures.append(shift.driverNameSnapshot + QStringLiteral(": ")
                            + UserFacingError::from(error));
        }
        // If the page goes away the remaining rows are not stored and no report appears; the rows
        // saved up to then stay.
        if (!page.isCurrent())
            co_return;
    }
    QStringList lines;
    if (created > 0)
        lines.append(QStringLiteral("Added %1 shift(s).").arg(created));
    lines += failures;
    // With four rows saved and one refused, the report has the count, then the refused driver's
    // line, under "Import results". The week is reloaded after the report has been closed.
    const QString title
        = failures.isEmpty() ? QStringLiteral("Shifts imported") : QStringLiteral("Import results");
    co_await dialogs->message(title, rotaBulletLines(lines));
    if (!page.isCurrent())
        co_return;
    reload();
    Q_EMIT operationSettled();
}
