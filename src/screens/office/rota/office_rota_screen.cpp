#include "screens/office/rota/office_rota_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "rota/office_rota_presentation.h"
#include "rota/rota_service.h"
#include "rota/rota_shift_relocate.h"
#include "rota/shift_service.h"
#include "screens/office/office_scaffold.h"
#include "screens/office/rota/office_rota_grid.h"
#include "screens/office/rota/shift_editor_dialog.h"
#include "sites/depot_service.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"
#include "workplace/user_service.h"

namespace RotaScreenRules = OfficeRotaPresentation;

struct OfficeRotaScreen::Services
{
    CompanyService company;
    UserService users;
    DepotService depots;
    VehicleService vehicles;
    std::optional<RotaService> rota;
    std::optional<ShiftService> shifts;
};

namespace {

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
            icon, 18, variant == nullptr ? OfficePalette::white : OfficePalette::actionBlue));
    return button;
}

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

} // namespace

OfficeRotaScreen::OfficeRotaScreen(QWidget *parent)
    : OfficeRotaScreen(Options{}, parent)
{ }

OfficeRotaScreen::OfficeRotaScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
    , m_services(std::make_shared<Services>())
{
    setObjectName(QStringLiteral("officeRotaScreen"));
    if (m_dialogs == nullptr) {
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("rotaContent"));
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);

    OfficeScaffold::Options scaffold;
    scaffold.children = {m_content};
    scaffold.fillHeight = true;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, &OfficeRotaScreen::reload);
    reload();
}

OfficeRotaScreen::~OfficeRotaScreen()
{
    m_page.advance();
}

OfficeRotaGrid *OfficeRotaScreen::grid() const
{
    return m_grid;
}

void OfficeRotaScreen::reload()
{
    platform::runDetached(loadWeek(m_loads.next()), QStringLiteral("rota week load"));
}

void OfficeRotaScreen::shiftWeek(int weeks)
{
    if (!m_clock || !m_weekStart)
        return;
    m_weekStart = RotaScreenRules::shiftedWeek(*m_clock, *m_weekStart, weeks);
    reload();
}

void OfficeRotaScreen::goToday()
{
    if (!m_clock)
        return;
    m_weekStart = m_clock->mondayOfWeek(m_clock->nowLocal());
    reload();
}

QCoro::Task<> OfficeRotaScreen::loadWeek(platform::Generation::Ticket ticket)
{
    const std::shared_ptr<Services> services = m_services;
    m_loading = true;
    m_data.reset();
    render();
    std::optional<OfficeRotaData> loaded;
    std::optional<QString> failure;
    try {
        if (!m_clock) {
            // Start-up: the company's zone decides every day and week the page shows.
            const Company company = co_await services->company.getCurrentCompany();
            if (!ticket.isCurrent())
                co_return;
            const CompanyClock clock = CompanyClock::forCompany(&company);
            m_clock = clock;
            services->rota.emplace(clock);
            ShiftServiceOptions shiftOptions;
            shiftOptions.clock = clock;
            services->shifts.emplace(std::move(shiftOptions));
            m_weekStart = clock.mondayOfWeek(clock.nowLocal());
        }
        const platform::DateTime weekStart = m_weekStart->instant();
        OfficeRotaData data;
        const QList<AppUser> users = co_await services->users.getUsers();
        for (const AppUser &user : users) {
            if (user.role == UserRole::driver && user.isActive)
                data.drivers.append(user);
        }
        data.depots = co_await services->depots.getActiveDepots();
        data.vehicles = co_await services->vehicles.getActiveVehicles();
        data.shifts = co_await services->rota->getShiftsForWeek(weekStart);
        data.week = co_await services->rota->getOrCreateRotaWeek(weekStart);
        try {
            data.presets = co_await services->shifts->listShiftNotePresets();
        } catch (const std::exception &) {
            // Without job types the week still shows; the editor reads them again.
        }
        loaded = std::move(data);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // Only the newest load of a page still shown is shown.
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    if (loaded)
        m_data = std::make_shared<const OfficeRotaData>(std::move(*loaded));
    render();
    Q_EMIT loadSettled();
}

void OfficeRotaScreen::render()
{
    auto *layout = static_cast<QVBoxLayout *>(m_content->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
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
    layout->addWidget(buildToolbar());
    if (m_data->drivers.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("rotaEmptyState"));
        auto *emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(
            MaterialIcons::label(QStringLiteral("badge"), 40, OfficePalette::brandBlue), 0,
            Qt::AlignHCenter);
        auto *title = new QLabel(QStringLiteral("No active drivers"));
        title->setObjectName(QStringLiteral("rotaEmptyTitleLabel"));
        OfficeFonts::apply(title, 18, QFont::Bold, OfficePalette::ink);
        emptyLayout->addWidget(title, 0, Qt::AlignHCenter);
        QLabel *text
            = OfficeFonts::wrappedLabel(QStringLiteral("Add drivers before scheduling this week."),
                                        14, QFont::Normal, OfficePalette::slate);
        text->setAlignment(Qt::AlignHCenter);
        emptyLayout->addWidget(text);
        layout->addWidget(new OfficeDashboardSurfaceCard(empty));
        layout->addStretch(1);
        return;
    }
    m_grid = new OfficeRotaGrid;
    const CompanyClock clock = *m_clock;
    m_grid->setWeek(m_data, clock, *m_weekStart, clock.nowLocal().date());
    connect(m_grid, &OfficeRotaGrid::addRequested, this,
            [this](const AppUser &driver, const CompanyDateTime &day) {
                runOperation(addShift(driver, day), QStringLiteral("rota add shift"));
            });
    connect(m_grid, &OfficeRotaGrid::editRequested, this, [this](const Shift &shift) {
        runOperation(openEditor(std::nullopt, std::nullopt, shift, false, false),
                     QStringLiteral("rota edit shift"));
    });
    connect(m_grid, &OfficeRotaGrid::swapRequested, this, [this](const Shift &shift) {
        if (shift.isStandbyConfirmed())
            runOperation(openEditor(std::nullopt, std::nullopt, shift, false, true),
                         QStringLiteral("rota swap standby"));
    });
    connect(m_grid, &OfficeRotaGrid::moveRequested, this,
            [this](const Shift &shift, const AppUser &driver, const CompanyDateTime &day) {
                runOperation(moveShift(shift, driver, day), QStringLiteral("rota move shift"));
            });
    auto *card = new OfficeDashboardSurfaceCard(m_grid, QMargins(0, 0, 0, 0));
    layout->addWidget(card, 1);
}

QWidget *OfficeRotaScreen::buildToolbar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("rotaWeekToolbar"));
    auto *flow = new FlowLayout(bar, 8, 8);
    auto *previous = rotaToolbarIconButton(
        QStringLiteral("chevron_left"), QStringLiteral("Previous week"), "rotaPreviousWeekButton");
    auto *next = rotaToolbarIconButton(QStringLiteral("chevron_right"), QStringLiteral("Next week"),
                                       "rotaNextWeekButton");
    auto *today = rotaToolbarButton(QStringLiteral("Today"), "rotaTodayButton", "outlined",
                                    QStringLiteral("today"));
    connect(previous, &QPushButton::clicked, this, [this] { shiftWeek(-1); });
    connect(next, &QPushButton::clicked, this, [this] { shiftWeek(1); });
    connect(today, &QPushButton::clicked, this, &OfficeRotaScreen::goToday);
    flow->addWidget(previous);
    flow->addWidget(next);
    flow->addWidget(today);
    auto *label = new QLabel(m_clock->formatWeekLabel(*m_weekStart));
    label->setObjectName(QStringLiteral("rotaWeekLabel"));
    OfficeFonts::apply(label, 16, QFont::Bold, OfficePalette::ink);
    flow->addWidget(label);
    const bool published = m_data->week.published;
    auto *badge = published
        ? new StatusBadge(QStringLiteral("Published"), QStringLiteral("check_circle"),
                          StatusBadgeColors::fromTone(OfficePalette::green))
        : new StatusBadge(QStringLiteral("Draft"), QStringLiteral("edit_note"),
                          StatusBadgeColors::fromTone(OfficePalette::amber));
    badge->setObjectName(QStringLiteral("rotaPublishStatusBadge"));
    flow->addWidget(badge);
    if (published) {
        auto *updates
            = rotaToolbarButton(QStringLiteral("Publish updates"), "rotaPublishUpdatesButton",
                                nullptr, QStringLiteral("publish"));
        connect(updates, &QPushButton::clicked, this,
                [this] { runOperation(publishUpdates(), QStringLiteral("rota publish updates")); });
        flow->addWidget(updates);
        auto *unpublish = rotaToolbarButton(QStringLiteral("Unpublish"), "rotaUnpublishButton",
                                            "outlined", QStringLiteral("undo"));
        connect(unpublish, &QPushButton::clicked, this,
                [this] { runOperation(togglePublish(), QStringLiteral("rota unpublish")); });
        flow->addWidget(unpublish);
    } else {
        auto *publish = rotaToolbarButton(QStringLiteral("Publish"), "rotaPublishButton", nullptr,
                                          QStringLiteral("publish"));
        connect(publish, &QPushButton::clicked, this,
                [this] { runOperation(togglePublish(), QStringLiteral("rota publish")); });
        flow->addWidget(publish);
    }
    return new OfficeDashboardSurfaceCard(bar);
}

void OfficeRotaScreen::runOperation(QCoro::Task<> task, const QString &context)
{
    platform::runDetached(std::move(task), context);
}

void OfficeRotaScreen::showMessage(const QString &text)
{
    platform::ui::showTransientMessage(window(), text);
}

QCoro::Task<> OfficeRotaScreen::togglePublish()
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    const std::shared_ptr<const OfficeRotaData> data = m_data;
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
    platform::ui::Dialogs *dialogs = m_dialogs;
    const bool confirmed = co_await dialogs->confirm(std::move(request));
    if (!confirmed || !page.isCurrent())
        co_return;
    std::optional<QString> failure;
    try {
        co_await services->rota->setPublished(weekStart, publish);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!page.isCurrent())
        co_return;
    // A failed write says so and leaves the week as loaded, rather than passing in silence.
    if (failure)
        showMessage(*failure);
    else
        reload();
    Q_EMIT operationSettled();
}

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
    platform::ui::Dialogs *dialogs = m_dialogs;
    const bool confirmed = co_await dialogs->confirm(std::move(request));
    if (!confirmed || !page.isCurrent())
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

QCoro::Task<> OfficeRotaScreen::addShift(AppUser driver, CompanyDateTime day)
{
    const platform::Generation::Ticket page = m_page.ticket();
    platform::ui::DialogRequest request;
    request.title = QStringLiteral("Add shift");
    request.text = QStringLiteral("How would you like to create this shift?");
    request.actions = {{QStringLiteral("Custom shift"), platform::ui::DialogActionStyle::text},
                       {QStringLiteral("Standby"), platform::ui::DialogActionStyle::filled}};
    platform::ui::Dialogs *dialogs = m_dialogs;
    const std::optional<int> choice = co_await dialogs->ask(std::move(request));
    if (!choice || !page.isCurrent() || !m_clock)
        co_return;
    const QDate date = RotaScreenRules::dayDate(*m_clock, day);
    co_await openEditor(date, driver.id, std::nullopt, *choice == 1, false);
}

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
    inputs.standby = !swapStandby && (standby || (shift && shift->kind == ShiftKind::standby));
    inputs.swapStandby = swapStandby;
    inputs.jobTypes = jobTypes;
    const std::optional<Shift> edited
        = co_await showShiftEditorDialog(this, std::move(inputs), m_dialogs);
    if (!edited || !page.isCurrent())
        co_return;
    if (edited->kind == ShiftKind::standby) {
        if (const std::optional<QString> clash
            = RotaScreenRules::standbyClashMessage(*edited, data->shifts, clock)) {
            showMessage(*clash);
            co_return;
        }
    } else {
        std::optional<QString> excluded;
        if (shift)
            excluded = shift->id;
        QList<Shift> overlapping;
        try {
            overlapping = co_await services->shifts->findOverlappingShiftsForDriver(
                edited->driverId, edited->scheduledStart, edited->scheduledEnd, excluded);
        } catch (const std::exception &error) {
            if (page.isCurrent())
                showMessage(UserFacingError::from(error));
            co_return;
        }
        if (!page.isCurrent())
            co_return;
        if (!overlapping.isEmpty()) {
            const bool saveAnyway = co_await confirmOverlap(overlapping);
            if (!saveAnyway || !page.isCurrent())
                co_return;
        }
    }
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
    co_return answer == 1;
}

QCoro::Task<> OfficeRotaScreen::moveShift(Shift shift, AppUser driver, CompanyDateTime day)
{
    const platform::Generation::Ticket page = m_page.ticket();
    const std::shared_ptr<Services> services = m_services;
    const std::shared_ptr<const OfficeRotaData> data = m_data;
    if (!data || !m_clock)
        co_return;
    const CompanyClock clock = *m_clock;
    if (!RotaScreenRules::acceptsDrop(clock, driver, shift, day))
        co_return;
    const Shift moved = RotaShiftRelocate::relocate(clock, driver, shift, day);
    if (moved.kind == ShiftKind::standby) {
        if (const std::optional<QString> clash
            = RotaScreenRules::standbyClashMessage(moved, data->shifts, clock)) {
            showMessage(*clash);
            co_return;
        }
    } else {
        QList<Shift> overlapping;
        try {
            overlapping = co_await services->shifts->findOverlappingShiftsForDriver(
                moved.driverId, moved.scheduledStart, moved.scheduledEnd, moved.id);
        } catch (const std::exception &error) {
            if (page.isCurrent())
                showMessage(UserFacingError::from(error));
            co_return;
        }
        if (!page.isCurrent())
            co_return;
        if (!overlapping.isEmpty()) {
            const bool saveAnyway = co_await confirmOverlap(overlapping);
            if (!saveAnyway || !page.isCurrent())
                co_return;
        }
    }
    std::optional<QString> failure;
    try {
        co_await services->shifts->updateShift(moved);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!page.isCurrent())
        co_return;
    if (failure) {
        showMessage(*failure);
    } else {
        showMessage(RotaScreenRules::movedMessage(driver, day, clock));
        reload();
    }
    Q_EMIT operationSettled();
}
