/*
 * Lists the workplace's drivers with search and filters, shows pending invitations and lets the
 * office invite people or switch driver accounts. refreshAndWait() starts two independent loads;
 * their callbacks, renderList() and renderInvitations(), rebuild their own part of the page. The
 * filters work on the data already loaded and only change the rows of one model, which outlives
 * the tables built over it. Changes made by the user go to the service first and then through
 * refreshAndWait(), so the page shows what was stored. Coroutines check a QPointer to the screen
 * after waiting.
 */
#include "screens/office/drivers/office_drivers_screen.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "attendance/attendance_service.h"
#include "backend/user_facing_error.h"
#include "comms/alert_service.h"
#include "comms/office_notification_settings_validator.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "rota/shift_service.h"
#include "screens/office/drivers/office_drivers_table_model.h"
#include "screens/office/office_scaffold.h"
#include "sites/depot_service.h"
#include "widgets/async_state_card.h"
#include "widgets/field_message.h"
#include "widgets/invite_sharing.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/status_chips.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"
#include "workplace/user_service.h"

// Both loads of the page, drivers and invitations, log their failures to this category.
Q_LOGGING_CATEGORY(lcOfficeDrivers, "plimsorra.office.drivers")

namespace {

// The texts are taken by value because a coroutine keeps its parameters in its frame; references
// to the caller's temporaries could dangle while the question is open. The dialogs pointer is not
// owned and has to stay valid until the answer. The destructive flag changes only the style of the
// confirm button.
QCoro::Task<bool> officeDriverAccountConfirm(platform::ui::Dialogs *dialogs, QString title,
                                             QString message, QString confirmLabel,
                                             bool destructive)
{
    platform::ui::ConfirmRequest request;
    request.title = std::move(title);
    request.text = std::move(message);
    request.confirmLabel = std::move(confirmLabel);
    request.confirmStyle = destructive ? platform::ui::DialogActionStyle::destructive
                                       : platform::ui::DialogActionStyle::filled;
    const bool confirmed = co_await dialogs->confirm(std::move(request));
    co_return confirmed;
}

// The button has no text, so the tip also serves as its accessible name. StrongFocus makes it
// reachable by Tab as well as by a click.
QToolButton *officeDriversIconButton(const QString &icon, const QString &tip,
                                     const QString &objectName)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(MaterialIcons::icon(icon, 20, AppPalette::brandBlue));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A null variant leaves the "variant" property unset, as for the main buttons "Invite driver",
// "Create invite" and "Done".
QPushButton *officeDriversButton(const QString &label, const QString &objectName,
                                 const char *variant = nullptr)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    if (variant)
        button->setProperty("variant", QString::fromLatin1(variant));
    return button;
}

// An invitation card: its texts beside the three icon buttons, or, narrower than a phone's
// landscape width, the buttons on a row of their own under the texts so the texts keep the width.
class OfficeInvitationCard final : public QWidget
{
public:
    // Column 1 takes the spare width for the texts. Column 0 is left free for the caller, who puts
    // the icon there through grid(). The first place() gives the card a complete arrangement
    // before any resize event arrives.
    OfficeInvitationCard(QWidget *texts, QWidget *actions)
        : m_texts(texts)
        , m_actions(actions)
    {
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(AppSpacing::sm, 10, AppSpacing::sm, 10);
        m_grid->setHorizontalSpacing(AppSpacing::md);
        m_grid->setVerticalSpacing(AppSpacing::xs);
        m_grid->setColumnStretch(1, 1);
        place(false);
    }

    QGridLayout *grid() const { return m_grid; }

protected:
    // The choice follows the card's own width, not the window's: at 479 the buttons go under the
    // texts, at 480 they stand beside them.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place(width() < kStackedBelow);
    }

private:
    static constexpr int kStackedBelow = 480;

    void place(bool stacked)
    {
        // Nothing moves unless the arrangement changes, so most resizes stop here. The indexOf()
        // test is for the first call: m_stacked already starts as false, so without it
        // place(false) would return before anything was in the grid.
        if (m_grid->indexOf(m_texts) >= 0 && stacked == m_stacked)
            return;
        m_stacked = stacked;
        // Both widgets leave the grid before they are added again; otherwise the old cell entries
        // would remain beside the new ones. They stay children of the card all the while.
        m_grid->removeWidget(m_texts);
        m_grid->removeWidget(m_actions);
        m_grid->addWidget(m_texts, 0, 1);
        if (stacked)
            m_grid->addWidget(m_actions, 1, 1, Qt::AlignLeft);
        else
            m_grid->addWidget(m_actions, 0, 2, Qt::AlignVCenter);
    }

    QWidget *m_texts;
    QWidget *m_actions;
    QGridLayout *m_grid = nullptr;
    bool m_stacked = false;
};

} // namespace

// Only asks the question; the change itself is made by OfficeDriversScreen::setActive() after a
// yes. The text promises that history is kept, so it has to be revised if setting a driver
// inactive ever does more than end access.
QCoro::Task<bool> OfficeDriverAccountDialog::confirmRemove(platform::ui::Dialogs *dialogs,
                                                           QString displayName)
{
    const bool confirmed = co_await officeDriverAccountConfirm(
        dialogs, QStringLiteral("Set driver inactive?"),
        displayName
            + QStringLiteral(" will lose access to PlimSorra and be hidden from scheduling and new "
                             "work. The account is not deleted \u2014 plimsorra checks, defects, "
                             "shifts and attendance history are kept for legal and compliance "
                             "reasons. You can restore access later from Inactive drivers."),
        QStringLiteral("Set inactive"), true);
    co_return confirmed;
}

// The counterpart for an inactive driver, with the same steps but without the destructive style,
// as nothing is taken away.
QCoro::Task<bool> OfficeDriverAccountDialog::confirmRestore(platform::ui::Dialogs *dialogs,
                                                            QString displayName)
{
    const bool confirmed = co_await officeDriverAccountConfirm(
        dialogs, QStringLiteral("Restore driver access?"),
        displayName
            + QStringLiteral(" will be able to sign in again and appear in scheduling and driver "
                             "lists."),
        QStringLiteral("Restore access"), false);
    co_return confirmed;
}

OfficeDriversScreen::OfficeDriversScreen(QWidget *parent)
    : OfficeDriversScreen(Options{}, parent)
{ }

// The initial account filter is read from m_options, so that member has to be initialised before
// it. Embedded, the list starts on active drivers; on its own page it starts on all. Everything
// the two load callbacks touch is built before the refresh() at the end.
OfficeDriversScreen::OfficeDriversScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_action(this, m_options.dialogs)
    , m_load(this, [this] { renderList(); })
    , m_inviteLoad(this, [this] { renderInvitations(); })
    , m_accountFilter(m_options.embedded ? OfficeDriverActiveFilter::active
                                         : OfficeDriverActiveFilter::all)
{
    m_load.setFailureLog(lcOfficeDrivers(), "Drivers not loaded:");
    m_inviteLoad.setFailureLog(lcOfficeDrivers(), "Invitations not loaded:");
    setObjectName(QStringLiteral("officeDriversScreen"));
    // The model belongs to the screen and not to a table, because renderList() makes a new table
    // on each render of loaded data and the model has to survive the old one.
    m_model = new OfficeDriversTableModel(this);

    auto *page = new QWidget;
    auto *column = OfficeLayouts::column(page, 16);

    // The embedded form has no overview row, so m_subtitle stays null there and renderSubtitle()
    // returns early. Inviting an office member is offered only in this row.
    if (!m_options.embedded) {
        auto *overview = new QWidget;
        overview->setObjectName(QStringLiteral("overviewRow"));
        // The buttons stand beside the texts or, on a phone, on their own row under them.
        overview->installEventFilter(this);
        auto *row = OfficeLayouts::row(overview, 12);
        auto *buttons = new QWidget;
        auto *buttonRow = OfficeLayouts::row(buttons, 12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::xs);
        auto *title = new QLabel(QStringLiteral("Driver list"));
        title->setObjectName(QStringLiteral("overviewTitleLabel"));
        OfficeFonts::apply(title, AppType::title, AppWeight::bold, AppPalette::ink);
        m_subtitle = new QLabel;
        m_subtitle->setObjectName(QStringLiteral("overviewSubtitleLabel"));
        m_subtitle->setWordWrap(true);
        OfficeFonts::apply(m_subtitle, AppType::body, AppWeight::regular, AppPalette::slate);
        texts->addWidget(title);
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);
        auto *reload = officeDriversIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"),
                                               QStringLiteral("refreshButton"));
        connect(reload, &QToolButton::clicked, this, &OfficeDriversScreen::refresh);
        buttonRow->addWidget(reload);
        auto *inviteOffice = officeDriversButton(QStringLiteral("Invite office"),
                                                 QStringLiteral("inviteOfficeButton"), "outlined");
        connect(inviteOffice, &QPushButton::clicked, this, [this] {
            platform::runDetached(inviteMember(true), QStringLiteral("office invite"));
        });
        buttonRow->addWidget(inviteOffice);
        auto *inviteDriver = officeDriversButton(QStringLiteral("Invite driver"),
                                                 QStringLiteral("inviteDriverButton"));
        connect(inviteDriver, &QPushButton::clicked, this, [this] {
            platform::runDetached(inviteMember(false), QStringLiteral("driver invite"));
        });
        buttonRow->addWidget(inviteDriver);
        row->addWidget(buttons, 0, Qt::AlignLeft | Qt::AlignVCenter);
        column->addWidget(new SurfaceCard(overview, QMargins(20, 16, 20, 16), 16));
    }

    // Starts hidden, so no empty gap shows before the invitations arrive. renderInvitations()
    // reuses this layout, clearing it each time, and decides whether the block is visible.
    m_invitations = new QWidget;
    m_invitations->setObjectName(QStringLiteral("pendingInvitations"));
    new QVBoxLayout(m_invitations);
    m_invitations->layout()->setContentsMargins(0, 0, 0, 0);
    m_invitations->hide();
    column->addWidget(m_invitations);

    // The toolbar: search over the two segmented controls (and, embedded, the buttons).
    auto *toolbar = new QWidget;
    auto *toolbarColumn = OfficeLayouts::column(toolbar, 12);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("driverSearchEdit"));
    m_search->setPlaceholderText(QStringLiteral("Search name or email"));
    m_search->setAccessibleName(QStringLiteral("Search name or email"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, AppPalette::slate),
                        QLineEdit::LeadingPosition);
    // Each typed character filters the loaded data again, without a request. Typing before the
    // data has arrived does nothing at that moment; the text is read when the loaded list is
    // rendered.
    connect(m_search, &QLineEdit::textChanged, this, &OfficeDriversScreen::applyFilters);
    toolbarColumn->addWidget(m_search);
    m_toolbarControls = new QWidget;
    m_toolbarControls->setObjectName(QStringLiteral("toolbarControls"));
    // The controls' own width, once laid out, places the captions.
    m_toolbarControls->installEventFilter(this);
    toolbarColumn->addWidget(m_toolbarControls);
    // The button ids are the label positions 0, 1 and 2 and are cast straight back to the filter
    // enum. The labels therefore have to stand in the order of the enum's values; the same holds
    // for the shift filter below. The returned widgets are not needed, since layoutToolbar() finds
    // the controls by object name.
    const QWidget *account
        = segmented(QStringLiteral("Account"),
                    {officeDriverActiveFilterLabel(OfficeDriverActiveFilter::all),
                     officeDriverActiveFilterLabel(OfficeDriverActiveFilter::active),
                     officeDriverActiveFilterLabel(OfficeDriverActiveFilter::inactive)},
                    int(m_accountFilter), QStringLiteral("accountFilter"), [this](int chosen) {
                        m_accountFilter = OfficeDriverActiveFilter(chosen);
                        applyFilters();
                    });
    const QWidget *shift
        = segmented(QStringLiteral("Shift status"),
                    {officeDriverShiftFilterLabel(OfficeDriverShiftFilter::all),
                     officeDriverShiftFilterLabel(OfficeDriverShiftFilter::onShift),
                     officeDriverShiftFilterLabel(OfficeDriverShiftFilter::late)},
                    int(m_shiftFilter), QStringLiteral("shiftFilter"), [this](int chosen) {
                        m_shiftFilter = OfficeDriverShiftFilter(chosen);
                        applyFilters();
                    });
    Q_UNUSED(account);
    Q_UNUSED(shift);
    if (m_options.embedded) {
        auto *buttons = new QWidget;
        buttons->setObjectName(QStringLiteral("toolbarButtons"));
        auto *buttonRow = OfficeLayouts::row(buttons);
        auto *reload = officeDriversIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"),
                                               QStringLiteral("refreshButton"));
        connect(reload, &QToolButton::clicked, this, &OfficeDriversScreen::refresh);
        buttonRow->addWidget(reload);
        auto *inviteDriver = officeDriversButton(QStringLiteral("Invite driver"),
                                                 QStringLiteral("inviteDriverButton"));
        connect(inviteDriver, &QPushButton::clicked, this, [this] {
            platform::runDetached(inviteMember(false), QStringLiteral("driver invite"));
        });
        buttonRow->addWidget(inviteDriver);
        // Makes the buttons a direct child of the controls, which is where layoutToolbar() looks
        // for them by name.
        buttons->setParent(m_toolbarControls);
    }
    // Called once all parts exist. A later call returns early while the width class is unchanged,
    // so a part added after this would stay outside the layout.
    layoutToolbar();
    column->addWidget(toolbar);

    m_listArea = new QWidget;
    m_listArea->setObjectName(QStringLiteral("driversListArea"));
    OfficeLayouts::column(m_listArea);
    column->addWidget(m_listArea, 1);

    auto *outer = OfficeLayouts::column(this);
    // Embedded, the surrounding page provides the scaffold, so only the bare content is added;
    // otherwise the screen brings a scaffold of its own.
    if (m_options.embedded) {
        outer->addWidget(page);
    } else {
        OfficeScaffold::Options scaffold;
        scaffold.children = {page};
        scaffold.fillHeight = true;
        outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    }
    officeReloadOnF5(this, [this] { refresh(); });
    refresh();
}

OfficeDriversScreen::~OfficeDriversScreen() = default;

// Null until loaded data has been rendered for the first time. A later render builds another
// table, so a caller should ask again and not keep the pointer.
QTableView *OfficeDriversScreen::table() const
{
    return m_table.data();
}

platform::ui::Dialogs *OfficeDriversScreen::dialogs()
{
    return &m_action.dialogs();
}

// Created on first use and then shared by the invitation calls and the account switch. readAll()
// uses a separate instance of its own for reading the users.
UserService &OfficeDriversScreen::userService()
{
    if (!m_userService)
        m_userService = std::make_unique<UserService>();
    return *m_userService;
}

// Supplies the name used when an invitation is shared; without a company in the session, a neutral
// phrase takes its place.
QString OfficeDriversScreen::workplaceName() const
{
    const std::optional<Company> company = AppSession::instance().company();
    return company ? company->name : QStringLiteral("your workplace");
}

// Builds a caption and a row of exclusive buttons, and reports the index of the clicked one. The
// holder is created inside m_toolbarControls and named from the prefix plus "Control";
// layoutToolbar() and placeCaptions() search for exactly those names, so renaming a prefix means
// changing them too.
QWidget *OfficeDriversScreen::segmented(const QString &title, const QStringList &labels,
                                        int selected, const QString &objectPrefix,
                                        std::function<void(int)> chosen)
{
    auto *holder = new QWidget(m_toolbarControls);
    holder->setObjectName(objectPrefix + QStringLiteral("Control"));
    auto *row = OfficeLayouts::row(holder, 6);
    auto *caption = new QLabel(title);
    OfficeFonts::apply(caption, AppType::label, AppWeight::semiBold, AppPalette::slate);
    row->addWidget(caption);
    // The choices stand together, beside the caption or, on a phone, under it.
    auto *choices = new QWidget;
    auto *choiceRow = OfficeLayouts::row(choices, 6);
    row->addWidget(choices);
    auto *group = new QButtonGroup(holder);
    group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QPushButton(labels[i]);
        button->setObjectName(objectPrefix + QStringLiteral("Button"));
        button->setAccessibleName(title + QLatin1Char(' ') + labels[i]);
        button->setCheckable(true);
        button->setChecked(i == selected);
        OfficeChips::applyChoiceStyle(button);
        // Room for the label in the bolder chosen weight, so choosing never clips it.
        QFont chosenFont = button->font();
        chosenFont.setWeight(AppWeight::semiBold);
        // The width is measured in the semi-bold font plus 36 for the space around the text: a
        // label 40 wide gets a minimum of 76. It also keeps the neighbouring buttons from shifting
        // when the choice changes.
        button->setMinimumWidth(QFontMetrics(chosenFont).horizontalAdvance(labels[i]) + 36);
        group->addButton(button, i);
        choiceRow->addWidget(button);
    }
    // idClicked comes from user clicks and not from setChecked(), so preselecting a button does
    // not run the filter during construction.
    connect(group, &QButtonGroup::idClicked, this,
            [chosen = std::move(chosen)](int id) { chosen(id); });
    return holder;
}

// Arranges the toolbar parts for the present width. The parts are collected by name in a fixed
// order, and the buttons are found only in the embedded form, so there are two or three of them.
// The layout is rebuilt only when the width crosses the limit.
void OfficeDriversScreen::layoutToolbar()
{
    // At 1,000 pixels and wider the controls (and the buttons) share a row; narrower, they stack.
    const bool wide = m_toolbarControls->width() >= 1000;
    QList<QWidget *> parts;
    for (const char *name : {"accountFilterControl", "shiftFilterControl", "toolbarButtons"}) {
        if (auto *part = m_toolbarControls->findChild<QWidget *>(QString::fromLatin1(name),
                                                                 Qt::FindDirectChildrenOnly))
            parts.append(part);
    }
    // Captions have a limit of their own at 600, so they are placed before the early return below;
    // a change from 700 to 500 leaves the toolbar narrow but still has to move them.
    placeCaptions();
    // Before the first layout the property is unset and reads as false, the same as narrow. The
    // test for an existing layout is what lets the first call through.
    const bool wasWide = m_toolbarControls->property("wide").toBool();
    if (m_toolbarControls->layout() && wasWide == wide)
        return;
    // A widget accepts no second layout while it has one, so the old one is deleted first. The
    // parts are children of the widget and not of the layout, so they survive this.
    delete m_toolbarControls->layout();
    QBoxLayout *layout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(m_toolbarControls))
                              : static_cast<QBoxLayout *>(new QVBoxLayout(m_toolbarControls));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);
    for (int i = 0; i < parts.size(); ++i) {
        // The stretch stands before the third part, which pushes the buttons to the right edge.
        // With only the two filters, the stretch after the loop keeps them together on the left.
        if (wide && i == 2)
            layout->addStretch(1);
        layout->addWidget(parts[i], 0, wide ? Qt::Alignment() : Qt::AlignLeft);
    }
    if (wide && parts.size() < 3)
        layout->addStretch(1);
    m_toolbarControls->setProperty("wide", wide);
}

void OfficeDriversScreen::placeCaptions()
{
    // Narrower than a phone's landscape width, each control's caption stands over its choices,
    // so the three choices keep one row on the narrowest phone.
    const bool captionsAbove = m_toolbarControls->width() < 600;
    for (const char *name : {"accountFilterControl", "shiftFilterControl"}) {
        if (auto *part = m_toolbarControls->findChild<QWidget *>(QString::fromLatin1(name),
                                                                 Qt::FindDirectChildrenOnly)) {
            // Changing the direction turns the existing layout in place, so no widget has to be
            // removed or added again.
            if (auto *box = qobject_cast<QBoxLayout *>(part->layout()))
                box->setDirection(captionsAbove ? QBoxLayout::TopToBottom
                                                : QBoxLayout::LeftToRight);
        }
    }
}

// For callers that cannot wait, such as a click or F5; coroutines that go on after the reload
// await refreshAndWait() instead.
void OfficeDriversScreen::refresh()
{
    platform::runDetached(refreshAndWait(), QStringLiteral("office drivers refresh"));
}

// Waits for the drivers only. The invitations run alongside and appear through their own callback,
// so they may arrive before or after this coroutine ends, and a failure of one load does not stop
// the other.
QCoro::Task<> OfficeDriversScreen::refreshAndWait()
{
    // One change: both pending results are replaced, and the list shows the loading card.
    m_inviteLoad.start([this] { return userService().listDriverInvites(); },
                       QStringLiteral("office driver invites"));
    PageLoad<OfficeDriversListData>::Read read = [this] { return readAll(); };
    co_await m_load.load(std::move(read));
}

// Gathers everything the list needs into one value. The company comes first, alone, because its
// time zone decides which instants "today" covers; the remaining reads then overlap to save time.
// If the screen has gone meanwhile, it throws instead of returning partial data.
QCoro::Task<OfficeDriversListData> OfficeDriversScreen::readAll()
{
    if (m_options.load) {
        // A copy of the function is kept for the duration of the call: the coroutine it starts may
        // use state held inside the function object, and m_options goes away with the screen.
        const std::function<QCoro::Task<OfficeDriversListData>()> given = m_options.load;
        OfficeDriversListData data = co_await given();
        co_return data;
    }
    QPointer<OfficeDriversScreen> self(this);
    const auto gone = [] { return platform::StateError(QStringLiteral("The list was closed.")); };
    // The services live in this read, so that a page closed under it takes none of them from a
    // request still running.
    CompanyService companies;
    Company company = co_await companies.getCurrentCompany();
    if (!self)
        throw gone();
    const CompanyClock clock = CompanyClock::forTimezone(company.timezone);
    ShiftServiceOptions shiftOptions;
    shiftOptions.clock = clock;
    ShiftService shifts(std::move(shiftOptions));
    // The time is taken once and used both for the day's span and in the result, so the two cannot
    // fall on different days when midnight passes during the reads.
    const CompanyDateTime now = clock.nowLocal();
    const OfficeDriversListData::DaySpan span = OfficeDriversListData::todaySpan(clock, now);

    // The rest together, the attendance once today's shifts are known; every read started has
    // ended before a failure is raised.
    UserService people;
    AttendanceService attendance;
    ShiftVehicleUsageService usageService;
    AlertService alertService;
    DepotService depotService;
    // These five reads are started before any of them is awaited. settle() turns a failure into a
    // value, which matters here: an exception at the first co_await would leave the function and
    // destroy the local services while other reads were still using them.
    QCoro::Task<platform::Settled<QList<AppUser>>> usersRead = platform::settle(people.getUsers());
    QCoro::Task<platform::Settled<QList<Shift>>> shiftsRead
        = platform::settle(shifts.getShiftsInRange(span.start.instant(), span.end.instant()));
    QCoro::Task<platform::Settled<QList<ShiftVehicleUsage>>> usagesRead
        = platform::settle(usageService.getActiveUsagesForCompany());
    QCoro::Task<platform::Settled<QList<Alert>>> alertsRead
        = platform::settle(alertService.getOpenAlerts());
    QCoro::Task<platform::Settled<QList<Depot>>> depotsRead
        = platform::settle(depotService.getDepots());

    // The shifts are awaited first because the attendance read needs their ids; the other four
    // reads go on in the meantime.
    platform::Settled<QList<Shift>> shiftsSettled = co_await std::move(shiftsRead);
    std::optional<QCoro::Task<platform::Settled<QList<AttendanceRecord>>>> attendanceRead;
    QList<Shift> todayShifts;
    if (shiftsSettled.value) {
        todayShifts = std::move(*shiftsSettled.value);
        // Cancelled shifts are dropped before the ids are collected, so no attendance is asked for
        // them and they do not reach the result either.
        todayShifts.removeIf(
            [](const Shift &shift) { return shift.status == ShiftStatus::cancelled; });
        QStringList shiftIds;
        for (const Shift &shift : std::as_const(todayShifts))
            shiftIds.append(shift.id);
        attendanceRead.emplace(platform::settle(attendance.getAttendanceForShiftIds(shiftIds)));
    }
    platform::Settled<QList<AppUser>> usersSettled = co_await std::move(usersRead);
    platform::Settled<QList<ShiftVehicleUsage>> usagesSettled = co_await std::move(usagesRead);
    platform::Settled<QList<Alert>> alertsSettled = co_await std::move(alertsRead);
    platform::Settled<QList<Depot>> depotsSettled = co_await std::move(depotsRead);
    platform::Settled<QList<AttendanceRecord>> recordsSettled;
    // When the shifts could not be read there are no ids to ask for. The attendance is then set to
    // an empty value, so that it does not count as a second failure beside that of the shifts.
    if (attendanceRead)
        recordsSettled = co_await std::move(*attendanceRead);
    else
        recordsSettled.value.emplace();
    if (!self)
        throw gone();
    // Comes before the take() calls, which need a value in each result. By now all the reads have
    // ended, so throwing here leaves none of them running.
    platform::raiseFirstFailure(usersSettled, shiftsSettled, recordsSettled, usagesSettled,
                                alertsSettled, depotsSettled);
    QList<AppUser> users = usersSettled.take();
    const QList<AttendanceRecord> records = recordsSettled.take();
    const QList<ShiftVehicleUsage> usages = usagesSettled.take();
    QList<Alert> alerts = alertsSettled.take();
    const QList<Depot> depots = depotsSettled.take();

    OfficeDriversListData::Parts parts;
    parts.clock = clock;
    parts.company = std::move(company);
    parts.now = now;
    // Only the role is tested, so inactive drivers are kept for the account filter to handle,
    // while office members are dropped. The users are moved out, after which the list is not used
    // again.
    for (AppUser &user : users) {
        if (user.role == UserRole::driver)
            parts.drivers.append(std::move(user));
    }
    parts.todayShifts = std::move(todayShifts);
    for (const AttendanceRecord &record : records)
        parts.attendanceByShiftId.insert(record.shiftId, record);
    // Newest start first: a later entry replaces an earlier one, so the earliest stays.
    for (const ShiftVehicleUsage &usage : usages)
        parts.activeUsageByDriverId.insert(usage.driverId, usage);
    parts.openAlerts = std::move(alerts);
    for (const Depot &depot : depots)
        parts.depotsById.insert(depot.id, depot);
    co_return OfficeDriversListData(std::move(parts));
}

// The three numbers stay empty unless the drivers are loaded, so the text can tell "not known"
// from zero. The shown count comes from the model's filtered rows: with 12 drivers, 10 of them
// active, and a search that matches 3, the values are 10, 12 and 3. It therefore has to run after
// the rows are set.
void OfficeDriversScreen::renderSubtitle()
{
    if (!m_subtitle)
        return;
    std::optional<int> active;
    std::optional<int> drivers;
    std::optional<int> shown;
    if (m_load.isLoaded() && m_load.data()) {
        active = m_load.data()->activeDriverCount();
        drivers = int(m_load.data()->drivers().size());
        shown = m_model->rowCount();
    }
    m_subtitle->setText(OfficeDriversListPresentation::overviewSubtitle(active, drivers, shown,
                                                                        m_load.isLoading()));
}

// Builds new content for the load's state and swaps it in for the old. For loaded data both the
// table and the no-match card are created, and applyFilters() then shows one of them. The order at
// the end matters: the content is placed first, then filled, then the subtitle counts the rows,
// and stateShown goes out last.
void OfficeDriversScreen::renderList()
{
    QWidget *content = nullptr;
    switch (m_load.state()) {
    case PageLoadState::loading:
        content = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                     QStringLiteral("Loading drivers..."), true);
        break;
    case PageLoadState::failed:
        content = new AsyncStateCard(QStringLiteral("error_outline"),
                                     QStringLiteral("Unable to load drivers."));
        break;
    case PageLoadState::loaded:
    case PageLoadState::empty: {
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("driversContent"));
        auto *column = OfficeLayouts::column(holder, 0);
        auto *noMatch = new AsyncStateCard(QStringLiteral("person_search"),
                                           QStringLiteral("No drivers match these filters."));
        noMatch->setObjectName(QStringLiteral("noMatchCard"));
        m_noMatch = noMatch;
        column->addWidget(noMatch);
        QTableView *table = OfficeListPage::table(
            QStringLiteral("driversTable"), m_model, 60, [this](const QModelIndex &index) {
                // A click on the actions column belongs to the switch and must not open the
                // driver's page. The row is compared with the current drivers because the model's
                // rows can change under the table.
                if (!index.isValid() || index.column() == OfficeDriversTableModel::actionsColumn
                    || index.row() >= m_model->drivers().size())
                    return;
                OfficeNavigation::go(
                    AppRoutes::officeDriver(m_model->drivers().at(index.row()).id));
            });
        auto *delegate = new OfficeDriversDelegate(table);
        table->setItemDelegate(delegate);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setMouseTracking(true);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Fixed sections leave the widths to fitColumns(); neither the user nor the header changes
        // them.
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->setStyleSheet(
            QStringLiteral("QTableView { background: white; border: 1px solid %1;"
                           " border-radius: 12px; selection-background-color: %4; }"
                           " QHeaderView::section { background: %2; color: %3; font-weight: 600;"
                           " border: none; border-bottom: 1px solid %1; padding: 10px 8px; }")
                .arg(AppPalette::css(AppPalette::borderBlue),
                     AppPalette::css(AppPalette::workspace), AppPalette::css(AppPalette::slate),
                     AppPalette::css(AppPalette::withOpacity(AppPalette::brandBlue, 0.06))));
        table->setAccessibleName(QStringLiteral("Drivers"));
        connect(delegate, &OfficeDriversDelegate::activeToggled, this,
                [this](int row, bool active) {
                    // The row number comes from the delegate and is checked before use. The driver
                    // is passed by value into the coroutine, so later changes to the model do not
                    // affect the question being asked.
                    if (row >= m_model->drivers().size())
                        return;
                    platform::runDetached(setActive(m_model->drivers().at(row), active),
                                          QStringLiteral("driver account switch"));
                });
        // Space on a row works its switch, as a click would.
        auto *toggle = new QShortcut(QKeySequence(Qt::Key_Space), table);
        // Limited to the table's own focus, so that a space typed in the search field stays a
        // space. The shortcut is a child of the table and goes away with it, which is why the
        // table can be captured as a plain pointer.
        toggle->setContext(Qt::WidgetShortcut);
        connect(toggle, &QShortcut::activated, this, [this, table] {
            const int row = table->currentIndex().row();
            // Without a current cell the row is -1, and then nothing is switched.
            if (row < 0 || row >= m_model->drivers().size())
                return;
            const AppUser driver = m_model->drivers().at(row);
            platform::runDetached(setActive(driver, !driver.isActive),
                                  QStringLiteral("driver account switch"));
        });
        m_table = table;
        column->addWidget(table, 1);
        content = holder;
        break;
    }
    }
    platform::ui::retireWidget(m_listContent);
    m_listContent = content;
    m_listArea->layout()->addWidget(content);
    content->show();
    // A new table and no-match card exist only for loaded data; for the loading and error cards
    // there is nothing to fill.
    if (m_load.isLoaded())
        applyFilters();
    renderSubtitle();
    Q_EMIT stateShown();
}

// Puts the drivers that pass all three filters into the model and chooses between table and
// no-match card. It sends no request, so the filter controls can call it at every change. Without
// data it returns at once, and the filter values stay in their members and the search field for
// the next render.
void OfficeDriversScreen::applyFilters()
{
    if (!m_load.data())
        return;
    m_model->setRows(
        m_load.data()->filteredDrivers(m_accountFilter, m_search->text(), m_shiftFilter),
        *m_load.data());
    const bool empty = m_model->rowCount() == 0;
    if (m_noMatch)
        m_noMatch->setVisible(empty);
    if (m_table)
        m_table->setVisible(!empty);
    // The table shows all its rows at full height, so its size has to be worked out again whenever
    // the number of rows changes.
    fitColumns();
    renderSubtitle();
}

// Rebuilds the block from the invitation load. An invitation is pending when it is active and
// nobody has accepted it; a passed expiry date does not remove it, and its card is marked instead.
// While there is no data, the list is empty and the block is hidden. invitationsShown is sent in
// every case, even when nothing is visible.
void OfficeDriversScreen::renderInvitations()
{
    QLayout *layout = m_invitations->layout();
    OfficeLayouts::clear(layout);
    QList<DriverInvite> pending;
    if (m_inviteLoad.data()) {
        for (const DriverInvite &invite : std::as_const(*m_inviteLoad.data())) {
            if (invite.isActive && !invite.acceptedBy)
                pending.append(invite);
        }
    }
    m_invitations->setVisible(!pending.isEmpty());
    if (!pending.isEmpty()) {
        auto *heading = new QLabel(QStringLiteral("Pending invitations"));
        heading->setObjectName(QStringLiteral("pendingInvitationsHeading"));
        OfficeFonts::apply(heading, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
        layout->addWidget(heading);
        auto *cards = new QWidget;
        auto *column = OfficeLayouts::column(cards, 0);
        for (int i = 0; i < pending.size(); ++i) {
            // The divider goes before each card except the first, so three cards have two lines
            // between them.
            if (i > 0) {
                auto *divider = new QFrame;
                divider->setFixedHeight(1);
                divider->setStyleSheet(
                    QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
                column->addWidget(divider);
            }
            column->addWidget(invitationCard(pending[i]));
        }
        layout->addWidget(new SurfaceCard(cards, QMargins(8, 4, 8, 4), 12));
    }
    Q_EMIT invitationsShown();
}

// Shows name, address, code and expiry beside the three actions. The address stands in for a
// missing name and is then shown twice, as title and as contact line. An invitation without an
// expiry date gets no expiry row.
QWidget *OfficeDriversScreen::invitationCard(const DriverInvite &invite)
{
    auto *textsHolder = new QWidget;
    auto *texts = new QVBoxLayout(textsHolder);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(AppSpacing::xxs);
    auto *title = new QLabel(invite.displayName.isEmpty() ? invite.email : invite.displayName);
    title->setObjectName(QStringLiteral("invitationTitleLabel"));
    title->setWordWrap(true);
    OfficeFonts::apply(title, AppType::body, AppWeight::semiBold, AppPalette::ink);
    texts->addWidget(title);
    auto *contact = new QLabel(
        invite.email + (invite.isOfficeInvite() ? QStringLiteral(" \u00b7 Office") : QString()));
    contact->setObjectName(QStringLiteral("invitationContactLabel"));
    contact->setWordWrap(true);
    OfficeFonts::apply(contact, AppType::label, AppWeight::regular, AppPalette::slate);
    texts->addWidget(contact);
    auto *code = new QLabel(QStringLiteral("Code: ") + invite.code);
    code->setObjectName(QStringLiteral("invitationCodeLabel"));
    code->setWordWrap(true);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OfficeFonts::apply(code, AppType::label, AppWeight::regular, AppPalette::ink);
    texts->addWidget(code);
    if (invite.expiresAt) {
        // A passed expiry is marked: the code no longer joins, though the invitation is listed.
        const bool expired = !platform::Clock::nowUtc().isBefore(*invite.expiresAt);
        auto *expiryRow = new QHBoxLayout;
        expiryRow->setSpacing(AppSpacing::sm);
        auto *expiry = new QLabel(QStringLiteral("Expires: ")
                                  + platform::time::deviceDateTimeText(*invite.expiresAt));
        expiry->setObjectName(QStringLiteral("invitationExpiryLabel"));
        expiry->setWordWrap(true);
        OfficeFonts::apply(expiry, AppType::label, AppWeight::regular, AppPalette::slate);
        expiryRow->addWidget(expiry);
        if (expired) {
            auto *chip = new OfficeStatusChip(
                StatusChipStyle{QStringLiteral("Expired"), StatusTone::danger});
            chip->setObjectName(QStringLiteral("invitationExpiredChip"));
            expiryRow->addWidget(chip);
        }
        expiryRow->addStretch(1);
        texts->addLayout(expiryRow);
    }
    // The handlers run long after this function has returned, and the invitation is a reference
    // into the caller's local list, so they capture copies of the fields they need.
    const QString inviteCode = invite.code;
    const QString email = invite.email;
    const QString inviteId = invite.id;
    auto *copy
        = officeDriversIconButton(QStringLiteral("content_copy"), QStringLiteral("Copy code"),
                                  QStringLiteral("copyCodeButton"));
    connect(copy, &QToolButton::clicked, this, [this, inviteCode] {
        platform::runDetached(copyInviteCode(QPointer<QWidget>(this), inviteCode),
                              QStringLiteral("copy invite code"));
    });
    auto *share = officeDriversIconButton(QStringLiteral("share"), QStringLiteral("Share invite"),
                                          QStringLiteral("shareInviteButton"));
    connect(share, &QToolButton::clicked, this, [this, inviteCode, email] {
        platform::runDetached(shareInviteCode(inviteCode, workplaceName(), email),
                              QStringLiteral("share invite"));
    });
    auto *cancel
        = officeDriversIconButton(QStringLiteral("cancel"), QStringLiteral("Cancel invite"),
                                  QStringLiteral("cancelInviteButton"));
    // Cancelling takes effect on the click, without a question first.
    connect(cancel, &QToolButton::clicked, this, [this, inviteId] {
        platform::runDetached(cancelInvite(inviteId), QStringLiteral("cancel invite"));
    });
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("invitationActions"));
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(AppSpacing::md);
    actionRow->addWidget(copy);
    actionRow->addWidget(share);
    actionRow->addWidget(cancel);
    auto *card = new OfficeInvitationCard(textsHolder, actions);
    card->setObjectName(QStringLiteral("invitationCard"));
    // The icon goes into column 0, the one that place() never touches, so it stays put when the
    // buttons move.
    card->grid()->addWidget(MaterialIcons::label(QStringLiteral("mail"), 22, AppPalette::brandBlue),
                            0, 0, Qt::AlignTop);
    return card;
}

// Reloads after a successful cancellation, which takes the card off the page. If the service
// throws, the reload is skipped and the list stays as it was.
QCoro::Task<> OfficeDriversScreen::cancelInvite(QString inviteId)
{
    QPointer<OfficeDriversScreen> self(this);
    // A failure goes to the detached-task runner, which reports its sentence.
    co_await userService().revokeDriverInvite(inviteId);
    if (self)
        co_await refreshAndWait();
}

// Asks, stores the change, reports it and reloads. The rows are not altered here; they follow from
// the reload, so a refusal or a failure leaves the model with the stored state.
QCoro::Task<> OfficeDriversScreen::setActive(AppUser driver, bool active)
{
    // A request for the state the driver already has ends here, before any question is asked.
    if (driver.isActive == active)
        co_return;
    QPointer<OfficeDriversScreen> self(this);
    bool confirmed = false;
    if (active)
        confirmed
            = co_await OfficeDriverAccountDialog::confirmRestore(dialogs(), driver.displayName);
    else
        confirmed
            = co_await OfficeDriverAccountDialog::confirmRemove(dialogs(), driver.displayName);
    // A closed screen and a "no" are treated alike. The pointer has to be tested here because the
    // question can stay open for any length of time.
    if (!confirmed || !self)
        co_return;
    // The exception is stored and reported after the block, where the screen's existence is tested
    // first. The try block covers the change and the reload after it, so an error from either
    // would be shown as a message on the page.
    std::exception_ptr failure;
    try {
        co_await userService().setDriverMembershipActive(driver, active);
        if (!self)
            co_return;
        // The confirmation appears as soon as the change is stored and does not wait for the
        // reload.
        platform::ui::showTransientMessage(
            window(),
            driver.displayName
                + (active ? QStringLiteral(" restored.") : QStringLiteral(" set inactive.")));
        co_await refreshAndWait();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        platform::ui::showTransientMessage(window(), UserFacingError::from(failure));
}

// Runs the whole invitation: input dialog, service call, reload, then the dialog with the code.
// The office flag selects the wording and which invitation is created. Cancelling, closing the
// page or a failed call ends it at that point.
QCoro::Task<> OfficeDriversScreen::inviteMember(bool office)
{
    QPointer<OfficeDriversScreen> self(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("inviteDialog"));
    dialog->setWindowTitle(office ? QStringLiteral("Invite office member")
                                  : QStringLiteral("Invite driver"));
    dialog->setFixedWidth(420);
    auto *column = new QVBoxLayout(dialog);
    auto *heading = new QLabel(dialog->windowTitle());
    OfficeFonts::apply(heading, 18, AppWeight::bold, AppPalette::ink);
    column->addWidget(heading);
    auto *nameLabel = new QLabel(office ? QStringLiteral("Name") : QStringLiteral("Driver name"));
    auto *name = new QLineEdit;
    name->setObjectName(QStringLiteral("inviteNameEdit"));
    name->setAccessibleName(nameLabel->text());
    nameLabel->setBuddy(name);
    auto *emailLabel
        = new QLabel(office ? QStringLiteral("Email") : QStringLiteral("Driver email"));
    auto *email = new QLineEdit;
    email->setObjectName(QStringLiteral("inviteEmailEdit"));
    email->setAccessibleName(emailLabel->text());
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    emailLabel->setBuddy(email);
    column->addWidget(nameLabel);
    column->addWidget(name);
    column->addWidget(emailLabel);
    column->addWidget(email);
    // An invite is joined by its e-mail address, so one that cannot be an address is refused
    // here rather than sent.
    auto *emailError = new FieldMessage(QStringLiteral("inviteEmailErrorLabel"));
    // The check returns the text to show, and an empty string means the address is acceptable.
    // Only the address is checked in this dialog; the name is passed on as typed.
    emailError->watch(email, [email] {
        return OfficeNotificationSettingsValidator::isValidEmail(email->text())
            ? QString()
            : QStringLiteral("Enter a valid email address.");
    });
    column->addWidget(emailError);
    if (office) {
        column->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral("They join this company. The same login opens the office on a tablet or "
                           "desktop. If they also drive, their phone opens the driver app."),
            AppType::label, AppWeight::regular, AppPalette::slate));
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel
        = officeDriversButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), "text");
    auto *create = officeDriversButton(QStringLiteral("Create invite"),
                                       QStringLiteral("createInviteButton"));
    create->setDefault(true);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The dialog is accepted only with a valid address. Otherwise it stays open and the cursor
    // returns to the address field, so the input is not lost.
    connect(create, &QPushButton::clicked, dialog, [dialog, emailError, email] {
        if (emailError->validate())
            dialog->accept();
        else
            email->setFocus();
    });
    actions->addWidget(cancel);
    actions->addWidget(create);
    column->addLayout(actions);
    QPointer<QDialog> shown(dialog);
    const std::optional<int> result = co_await platform::ui::openAndAwait(shown);
    // Either object can be gone after the wait. The edit fields belong to the dialog, so they must
    // not be read once it has been destroyed.
    if (!self || !shown)
        co_return;
    // The texts are copied before the dialog is marked for deletion, because the service calls
    // below suspend and the fields will not exist by then.
    const QString typedName = name->text();
    const QString typedEmail = email->text();
    shown->deleteLater();
    // An empty result compares unequal to Accepted, so a dialog that ended without an answer
    // counts as cancelled.
    if (result != QDialog::Accepted)
        co_return;
    // A failure goes to the detached-task runner, which reports its sentence; nothing reloads.
    DriverInvite invite;
    if (office)
        invite = co_await userService().createOfficeInvite(typedName, typedEmail);
    else
        invite = co_await userService().createDriverInvite(typedName, typedEmail);
    if (!self)
        co_return;
    // The lists are brought up to date before the code is shown, so the page behind is current.
    // The code dialog opens only if the drivers are in the loaded state afterwards.
    co_await refreshAndWait();
    if (!self || !m_load.isLoaded())
        co_return;
    co_await showInviteCode(office, std::move(invite));
}

// Shows the new code with buttons to copy and share it. These two leave the dialog open, so both
// can be used one after the other; "Done" is the default button and closes it.
QCoro::Task<> OfficeDriversScreen::showInviteCode(bool office, DriverInvite invite)
{
    QPointer<OfficeDriversScreen> self(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("inviteCodeDialog"));
    dialog->setWindowTitle(office ? QStringLiteral("Office member invited")
                                  : QStringLiteral("Driver invited"));
    auto *column = new QVBoxLayout(dialog);
    auto *heading = new QLabel(dialog->windowTitle());
    OfficeFonts::apply(heading, 18, AppWeight::bold, AppPalette::ink);
    column->addWidget(heading);
    column->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Invitation created. Share this invite code with the driver."),
        AppType::body, AppWeight::regular, AppPalette::ink));
    auto *code = new QLabel(invite.code);
    code->setObjectName(QStringLiteral("inviteCodeLabel"));
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OfficeFonts::apply(code, AppType::headline, AppWeight::bold, AppPalette::ink);
    column->addWidget(code);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *copy = officeDriversButton(QStringLiteral("Copy code"), QStringLiteral("copyCodeButton"),
                                     "text");
    auto *share = officeDriversButton(QStringLiteral("Share invite"),
                                      QStringLiteral("shareInviteButton"), "text");
    auto *done = officeDriversButton(QStringLiteral("Done"), QStringLiteral("doneButton"));
    done->setDefault(true);
    // The handlers take copies, so they do not depend on the invitation held by this coroutine.
    const QString inviteCode = invite.code;
    const QString email = invite.email;
    connect(copy, &QPushButton::clicked, this, [this, inviteCode] {
        platform::runDetached(copyInviteCode(QPointer<QWidget>(this), inviteCode),
                              QStringLiteral("copy invite code"));
    });
    connect(share, &QPushButton::clicked, this, [this, inviteCode, email] {
        platform::runDetached(shareInviteCode(inviteCode, workplaceName(), email),
                              QStringLiteral("share invite"));
    });
    connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    actions->addWidget(copy);
    actions->addWidget(share);
    actions->addWidget(done);
    column->addLayout(actions);
    co_await platform::ui::openAndAwait(QPointer<QDialog>(dialog));
    if (dialog)
        dialog->deleteLater();
}

// Watches two widgets whose inner arrangement depends on their own width: the toolbar controls and
// the overview row. Their resize is the right moment, because the screen's resize can come before
// the children have their new size. Every event is passed on to the base class, so none is
// swallowed.
bool OfficeDriversScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toolbarControls && event->type() == QEvent::Resize)
        placeCaptions();
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && widget->objectName() == QStringLiteral("overviewRow")
        && event->type() == QEvent::Resize) {
        // Below 600 the buttons move under the texts, and from 600 on they stand beside them. The
        // direction is changed in the existing layout, as in placeCaptions().
        if (auto *box = qobject_cast<QBoxLayout *>(widget->layout()))
            box->setDirection(widget->width() < 600 ? QBoxLayout::TopToBottom
                                                    : QBoxLayout::LeftToRight);
    }
    return QWidget::eventFilter(watched, event);
}

// Both steps depend on the available width. They may run before any data has loaded, in which case
// fitColumns() finds no table and returns.
void OfficeDriversScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutToolbar();
    fitColumns();
}

// Shares the width out over the columns and then sets the table's height. It has to run after each
// change of width and after each change of rows; resizeEvent() and applyFilters() see to that.
void OfficeDriversScreen::fitColumns()
{
    if (!m_table)
        return;
    // Never narrower than 1,100 pixels; below that the table scrolls sideways.
    const int width
        = std::max(OfficeDriversTableModel::minimumTableWidth, m_table->viewport()->width());
    const QList<int> widths
        = OfficeWeightedTable::columnWidths(OfficeDriversTableModel::columns(), width);
    // The gap is added to every column except the last, which has no neighbour to keep apart from:
    // six columns would get five gaps.
    for (int column = 0; column < widths.size(); ++column)
        m_table->setColumnWidth(
            column,
            widths[column] + (column + 1 < widths.size() ? OfficeWeightedTable::columnGap : 0));
    // The table shows every row and the page scrolls: a box scrolling of its own inside the
    // page's scrolling showed only a few drivers at a time.
    OfficeListPage::showAllRows(m_table);
}
