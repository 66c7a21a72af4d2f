/*
 * Builds the driver's settings page as a fixed header card with a column of cards beneath it that
 * is thrown away and made again as a whole. Three of the cards defined here look after themselves:
 * one checks whether arrival can be recorded in the background, one reads the device's
 * notification permission, and one follows the connectivity service. The first two start a
 * detached coroutine at the end of their constructor, store what it finds in members and call
 * render(), which derives every visible detail from those members. Since a rebuild can destroy a
 * card in mid-wait, each coroutine that touches its card afterwards holds a QPointer to it and
 * stops once that is null.
 */
#include "screens/driver/profile/driver_profile_settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorosignal.h>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/driver_geofence_controller.h"
#include "app/push_notification_coordinator.h"
#include "backend/connectivity_status_service.h"
#include "platform/async/detached.h"
#include "platform/async/time_limit.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/services/outward_services.h"
#include "platform/ui/retire_widget.h"
#include "screens/driver/home/driver_home_cards.h"
#include "screens/driver/profile/driver_notification_preferences_card.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// Shared by all arrival cards in the process and read when a load starts its timer, so a change
// reaches later loads and not one already waiting.
std::chrono::milliseconds g_readinessTimeout{3000};

// All three conditions must hold. With location always allowed and the battery unrestricted but
// precise location off, for instance, the result is still false and the card offers Enable.
bool arrivalReady(const BackgroundArrivalReadiness &readiness)
{
    return readiness.alwaysAllowed && readiness.batteryUnrestricted
        && readiness.preciseLocationEnabled;
}

QString arrivalMessage(const BackgroundArrivalReadiness &readiness)
{
    if (arrivalReady(readiness))
        return QStringLiteral("PlimSorra can record depot arrival when the app is closed.");
    // What is missing, in the home's words.
    return driverHomeGeofenceMessage(readiness);
}

// The readiness check against its time limit: whichever ends first.
struct ArrivalRace
{
    // Set only when the check returns normally. Together with finished it gives load() three
    // cases: a result, finished without a result (the check threw), and not finished (the time
    // limit came first).
    std::optional<BackgroundArrivalReadiness> result;
    bool failed = false;
    bool finished = false;
};

// Takes both arguments by value because it can outlive the load that started it. The shared race
// keeps a late result from being written to freed memory, and the QPointer turns null when the
// card has disposed of the wake object.
QCoro::Task<> arrivalCheckInto(std::shared_ptr<ArrivalRace> race,
                               QPointer<platform::detail::Settled> wake)
{
    try {
        race->result = co_await BackgroundArrivalPermissionService::check();
    } catch (...) {
        // The exception ends here so that the lines below still run; otherwise the card would
        // learn of a failed check only through the time limit.
        race->failed = true;
    }
    // Must be set before notify(), because the waiting load() may resume from inside that call and
    // reads this flag to tell a failed check from a slow one.
    race->finished = true;
    if (wake)
        wake->notify();
}

// Recreating the cards is done at once; each card loads on its own.
QCoro::Task<> settingsRecreated()
{
    // Makes this function a coroutine, giving the page frame the task it expects from its reload
    // callback, already complete.
    co_return;
}

// The button is returned without a parent; it gets one when the caller's layout, installed on a
// widget, takes it in.
QPushButton *settingsTextButton(const char *name, const QString &label)
{
    auto *button = new QPushButton(label);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; "
                       "color: %1; font-weight: 700; padding: 6px 10px; }"
                       "QPushButton:disabled { color: %2; }")
            .arg(AppPalette::css(AppPalette::brandBlue), AppPalette::css(AppPalette::grey)));
    return button;
}

// Lays out an icon on the left and a bold title on the right, and hands the icon and the text
// column back through the pointers so the caller can change the one and append to the other. Both
// pointers are written unconditionally and so must not be null. The returned body has no parent
// until the caller puts it in a card.
QWidget *settingsCardBody(QLabel **icon, const QString &iconName, const QColor &color,
                          const QString &title, QVBoxLayout **texts,
                          const char *titleName = nullptr)
{
    auto *body = new QWidget;
    auto *row = OfficeLayouts::row(body, 12);
    *icon = MaterialIcons::label(iconName, 24, color);
    row->addWidget(*icon, 0, Qt::AlignTop);
    *texts = new QVBoxLayout;
    (*texts)->setSpacing(AppSpacing::xs);
    QLabel *titleLabel
        = OfficeFonts::wrappedLabel(title, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
    if (titleName)
        titleLabel->setObjectName(QString::fromLatin1(titleName));
    (*texts)->addWidget(titleLabel);
    row->addLayout(*texts, 1);
    return body;
}

} // namespace

void DriverProfileAutomaticArrivalCard::setReadinessTimeout(std::chrono::milliseconds timeout)
{
    g_readinessTimeout = timeout;
}

// Builds all child widgets first, since render() dereferences the icon, progress bar, message and
// button without checks. The load comes last because a QCoro task runs at once up to its first
// real wait, and load() itself calls render().
DriverProfileAutomaticArrivalCard::DriverProfileAutomaticArrivalCard(QWidget *parent)
    : DriverHomeSurfaceCard(nullptr, QMargins(16, 16, 16, 16), false, 20, parent)
{
    setObjectName(QStringLiteral("automaticArrivalCard"));
    QVBoxLayout *texts = nullptr;
    QWidget *body = settingsCardBody(&m_icon, QStringLiteral("near_me"), AppPalette::brandBlue,
                                     QStringLiteral("Automatic arrival"), &texts);
    auto *bar = new QProgressBar;
    // An equal minimum and maximum of zero turns the bar into a busy indicator, which suits a
    // check with no measurable progress.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    m_progress = bar;
    texts->addWidget(bar);
    m_message = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                          AppPalette::slate);
    m_message->setObjectName(QStringLiteral("arrivalMessageLabel"));
    texts->addWidget(m_message);
    m_enable = settingsTextButton("enableArrivalButton", QStringLiteral("Enable"));
    connect(m_enable, &QPushButton::clicked, this,
            [this] { platform::runDetached(fix(), QStringLiteral("fix automatic arrival")); });
    texts->addWidget(m_enable, 0, Qt::AlignLeft);
    setChild(body);
    render();
    platform::runDetached(load(), QStringLiteral("automatic arrival"));
}

DriverProfileAutomaticArrivalCard::~DriverProfileAutomaticArrivalCard() = default;

// isVisible() is also false while a parent is hidden, so this returns an empty string until the
// card is really on screen, even if a text has been set.
QString DriverProfileAutomaticArrivalCard::message() const
{
    return m_message->isVisible() ? m_message->text() : QString();
}

// Works in two stages: it asks whether the company uses geofencing and attendance, and only then
// checks the device, racing that check against the time limit. Results stay in local variables
// until the last wait is over, so members change together just before the final render. It runs
// from the constructor and again at the end of fix().
QCoro::Task<> DriverProfileAutomaticArrivalCard::load()
{
    // Refreshing the page or changing driver can destroy the card during a wait below; members may
    // be touched after one only if this pointer is still set.
    QPointer<DriverProfileAutomaticArrivalCard> self(this);
    m_loading = true;
    render();
    bool applies = false;
    bool failed = false;
    std::optional<BackgroundArrivalReadiness> readiness;
    try {
        CompanyService companies;
        const Company company = co_await companies.getCurrentCompany();
        // Both settings are needed. A company with geofencing on but attendance off gives false,
        // the device check is skipped and the card hides.
        applies = company.geofenceEnabled && company.attendanceEnabled;
    } catch (...) {
        failed = true;
    }
    // Tests self as well because the company read was a wait, and the block below uses the card as
    // a parent.
    if (applies && !failed && self) {
        auto race = std::make_shared<ArrivalRace>();
        // Woken by the check or by the time limit, whichever comes first. A signal of its own
        // rather than a timer's: qCoro's awaiter of QTimer::timeout binds the signal's private
        // tag to a null pointer, which is undefined behaviour.
        auto *wake = new platform::detail::Settled;
        // Owned by the card, so it goes when the card goes; the timer that uses it as context then
        // never fires and the check's QPointer becomes null.
        wake->setParent(this);
        QTimer::singleShot(g_readinessTimeout, wake, &platform::detail::Settled::notify);
        platform::runDetached(arrivalCheckInto(race, QPointer<platform::detail::Settled>(wake)),
                              QStringLiteral("arrival readiness"));
        // The check may finish without ever suspending, in which case its notification went out
        // before anyone was listening. Waiting here regardless would keep the progress bar up
        // until the timer fired.
        if (!race->finished)
            co_await qCoro(wake, &platform::detail::Settled::settled);
        if (!self)
            co_return;
        // Deleted later rather than at once, because this coroutine may have been resumed from
        // within a signal of this very object.
        wake->deleteLater();
        if (race->result) {
            readiness = race->result;
        } else if (!race->finished) {
            // A check that is too slow counts as location not granted, so arrivalReady() is false
            // and the card stays with its Enable button instead of disappearing as it does after a
            // failure. The battery is marked unrestricted so that only the location parts count as
            // missing.
            BackgroundArrivalReadiness timedOut;
            timedOut.alwaysAllowed = false;
            timedOut.batteryUnrestricted = true;
            timedOut.permissionState = GeofencePermissionState::unknown;
            timedOut.preciseLocationEnabled = false;
            readiness = timedOut;
        } else {
            // The check ended without a result, which means it threw.
            failed = true;
        }
    }
    if (!self)
        co_return;
    m_loading = false;
    // A card that cannot tell is no help: it goes rather than spin.
    m_applies = applies && !failed;
    // After a load, readiness is present exactly when the card applies; render() relies on this to
    // show a message whenever the card remains visible.
    m_readiness = m_applies ? readiness : std::nullopt;
    render();
    // Emitted after render(), so a listener already sees the final message and visibility.
    emit settled();
}

// Asks for permissions step by step, opens the system settings only if something is still missing,
// then loads again so the card shows the real state. m_fixing stays true through that load, which
// makes further clicks return at once.
QCoro::Task<> DriverProfileAutomaticArrivalCard::fix()
{
    if (m_fixing)
        co_return;
    QPointer<DriverProfileAutomaticArrivalCard> self(this);
    m_fixing = true;
    render();
    try {
        // From here to the end of the block only services outside the card are used. That is why
        // the waits need no check of self in between; a step that used a member would need one.
        co_await BackgroundArrivalPermissionService::ensure();
        co_await DriverGeofenceController::instance().requestPermissions();
        const BackgroundArrivalReadiness readiness
            = co_await BackgroundArrivalPermissionService::check();
        if (!arrivalReady(readiness))
            co_await BackgroundArrivalPermissionService::openFixSettings(readiness);
    } catch (...) {
        // The card shows what the next check finds; the failure itself says nothing more.
    }
    if (!self)
        co_return;
    // Runs after a failure too, since some permissions may have been granted before a later step
    // threw.
    co_await load();
    if (!self)
        co_return;
    // The render at the end of load() still saw m_fixing set and drew a disabled button reading
    // "…". Clearing the flag and rendering again brings back Enable if the device is still not
    // ready.
    m_fixing = false;
    render();
}

// Derives the whole appearance from m_loading, m_applies, m_fixing and m_readiness, so it can be
// called after any change to them. During a second load the earlier readiness is still held, but
// the message and button hide because m_loading is tested as well.
void DriverProfileAutomaticArrivalCard::render()
{
    const bool ready = m_readiness && arrivalReady(*m_readiness);
    // Visible while loading, before it is known whether the card applies, and hidden afterwards if
    // it does not.
    setVisible(m_loading || m_applies);
    setHighlighted(!m_loading && !ready);
    // Loading borrows the look of the ready state, so the searching icon and the red colour appear
    // only once a load has ended without readiness.
    m_icon->setText(ready || m_loading ? QStringLiteral("near_me")
                                       : QStringLiteral("location_searching"));
    m_icon->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(AppPalette::css(ready || m_loading ? AppPalette::brandBlue : AppPalette::red)));
    m_progress->setVisible(m_loading);
    m_message->setVisible(!m_loading && m_readiness);
    if (m_readiness)
        m_message->setText(arrivalMessage(*m_readiness));
    m_enable->setVisible(!m_loading && m_readiness && !ready);
    m_enable->setEnabled(!m_fixing);
    m_enable->setText(m_fixing ? QStringLiteral("…") : QStringLiteral("Enable"));
}

DriverDeviceNotificationsCard::DriverDeviceNotificationsCard(QWidget *parent)
    : DriverDeviceNotificationsCard(PushNotificationCoordinator::instance(), parent)
{ }

// The coordinator is kept by reference and must outlive the card. With no status read yet, the
// first render() hides the card, and it appears only if readStatus() finds a permission that is
// denied or not yet asked for.
DriverDeviceNotificationsCard::DriverDeviceNotificationsCard(
    PushNotificationCoordinator &coordinator, QWidget *parent)
    : DriverHomeSurfaceCard(nullptr, QMargins(16, 16, 16, 16), true, 20, parent)
    , m_coordinator(coordinator)
{
    setObjectName(QStringLiteral("deviceNotificationsCard"));
    QLabel *icon = nullptr;
    QVBoxLayout *texts = nullptr;
    QWidget *body
        = settingsCardBody(&icon, QStringLiteral("notifications_active"), AppPalette::brandBlue,
                           QStringLiteral("Device notifications"), &texts);
    m_message = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                          AppPalette::slate);
    texts->addWidget(m_message);
    m_action = settingsTextButton("deviceNotificationsButton", QString());
    // One button serves two purposes, chosen from the status at the moment of the click, so its
    // action always matches the label render() gave it for that status.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_status == PushPermissionStatus::denied)
            platform::runDetached(openSettings(), QStringLiteral("open app settings"));
        else
            platform::runDetached(request(), QStringLiteral("request notifications"));
    });
    texts->addWidget(m_action, 0, Qt::AlignLeft);
    setChild(body);
    render();
    platform::runDetached(readStatus(), QStringLiteral("push permission"));
}

DriverDeviceNotificationsCard::~DriverDeviceNotificationsCard() = default;

QCoro::Task<> DriverDeviceNotificationsCard::readStatus()
{
    QPointer<DriverDeviceNotificationsCard> self(this);
    std::optional<PushPermissionStatus> status;
    try {
        status = co_await m_coordinator.permissionStatus();
    } catch (...) {
        // A failed read is treated as unsupported, a status for which render() hides the card.
        status = PushPermissionStatus::unsupported;
    }
    if (!self)
        co_return;
    m_status = status;
    render();
}

// Asks for the permission and shows the answer: granted hides the card, denied changes the button
// to Settings. The flag set here disables the button and stops a second request while the first is
// waiting.
QCoro::Task<> DriverDeviceNotificationsCard::request()
{
    if (m_requesting)
        co_return;
    QPointer<DriverDeviceNotificationsCard> self(this);
    m_requesting = true;
    render();
    std::optional<PushPermissionStatus> status;
    try {
        status = co_await m_coordinator.requestPermission();
    } catch (...) {
        // Without an answer the previous status stays in place, so the card returns to Enable and
        // the driver can try again.
        status.reset();
    }
    if (!self)
        co_return;
    m_requesting = false;
    if (status)
        m_status = status;
    render();
}

// Touches no member of the card and therefore needs no QPointer; the shared pointer keeps the
// launcher alive across both waits. Nothing happens when there is no launcher or it cannot open
// the address.
QCoro::Task<> DriverDeviceNotificationsCard::openSettings()
{
    const std::shared_ptr<platform::UrlLauncher> launcher
        = platform::PlatformServices::urlLauncher();
    if (!launcher)
        co_return;
    const QUrl settings(QStringLiteral("app-settings:"));
    if (co_await launcher->canLaunch(settings))
        co_await launcher->launch(settings);
}

void DriverDeviceNotificationsCard::render()
{
    // An unread status, like any status other than these two, keeps the card hidden.
    const bool shown = m_status
        && (*m_status == PushPermissionStatus::denied
            || *m_status == PushPermissionStatus::notDetermined);
    setVisible(shown);
    if (!shown)
        return;
    if (*m_status == PushPermissionStatus::denied) {
        m_message->setText(QStringLiteral("Notifications are turned off for PlimSorra on this "
                                          "device. Open Settings to allow shift updates and "
                                          "reminders."));
        m_action->setText(QStringLiteral("Settings"));
        // Needed because a request that ended in denied had disabled this same button while it was
        // waiting.
        m_action->setEnabled(true);
    } else {
        m_message->setText(QStringLiteral("Allow PlimSorra to send shift updates, reminders, and "
                                          "arrival confirmations when the app is in the "
                                          "background."));
        m_action->setText(m_requesting ? QStringLiteral("…") : QStringLiteral("Enable"));
        m_action->setEnabled(!m_requesting);
    }
}

// Takes compact once, at construction; it only selects shorter texts and does not follow later
// changes of width.
DriverProfileConnectivityCard::DriverProfileConnectivityCard(bool compact, QWidget *parent)
    : DriverHomeSurfaceCard(nullptr, QMargins(16, 16, 16, 16), false, 20, parent)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("connectivityCard"));
    QVBoxLayout *texts = nullptr;
    auto *body = new QWidget;
    auto *row = OfficeLayouts::row(body, 12);
    m_icon = MaterialIcons::label(QStringLiteral("cloud_done"), 24, AppPalette::brandBlue);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xs);
    m_title = OfficeFonts::wrappedLabel(QString(), AppType::bodyLarge, AppWeight::bold,
                                        AppPalette::ink);
    m_title->setObjectName(QStringLiteral("connectivityTitle"));
    texts->addWidget(m_title);
    m_text = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                       AppPalette::slate);
    m_text->setObjectName(QStringLiteral("connectivityText"));
    texts->addWidget(m_text);
    row->addLayout(texts, 1);
    setChild(body);
    bool online = true;
    // The lookup, the first reading and the connection share one try block: if instance() throws
    // StateError, no connection is made and the card stays on the online state set above.
    try {
        ConnectivityStatusService &connectivity = ConnectivityStatusService::instance();
        online = connectivity.isOnline();
        connect(&connectivity, &ConnectivityStatusService::onlineChanged, this,
                &DriverProfileConnectivityCard::show);
    } catch (const platform::StateError &) {
        // Without a connectivity monitor the device counts as online.
    }
    show(online);
}

DriverProfileConnectivityCard::~DriverProfileConnectivityCard() = default;

// Hides QWidget::show() for this class, so a plain show() on a variable of this type does not
// compile; use setVisible(true) to make the card visible.
void DriverProfileConnectivityCard::show(bool online)
{
    m_online = online;
    setHighlighted(!online);
    m_icon->setText(online ? QStringLiteral("cloud_done") : QStringLiteral("cloud_off"));
    m_icon->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(AppPalette::css(online ? AppPalette::brandBlue : AppPalette::red)));
    m_title->setText(online ? QStringLiteral("Online")
                            : QStringLiteral("Offline / poor connection"));
    if (online)
        m_text->setText(m_compact ? QStringLiteral("Changes sync when confirmed.")
                                  : QStringLiteral("Changes sync to the server when confirmed."));
    else
        m_text->setText(m_compact
                            ? QStringLiteral("Submissions wait for a connection.")
                            : QStringLiteral("You can still view recently loaded rota data. "
                                             "Check-in and submissions wait for a connection — "
                                             "PlimSorra will not claim success until the server "
                                             "confirms."));
}

// The header is made once here and keeps its place; render() adds and replaces only the content
// below it. The frame must therefore exist before render() is called at the end.
DriverProfileSettingsScreen::DriverProfileSettingsScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverProfileSettingsScreen"));
    m_frame = DriverPageFrame::fill(this, QStringLiteral("Settings"));
    m_frame->hideTitle();
    // The frame's reload and the refresh button take the same path. The task returned is already
    // complete, so the frame does not wait for the new cards to load.
    m_frame->setReload([this] {
        refresh();
        return settingsRecreated();
    });
    auto *overview = new QWidget;
    auto *row = OfficeLayouts::row(overview, 12);
    // Opened on its own (a link from outside the profile), its way back is the Profile tab.
    row->addWidget(
        new DriverHubLeadingAction(DriverPageFrame::backTo(m_router, AppRoutes::driverProfile)), 0,
        Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    texts->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Settings"), AppType::title,
                                               AppWeight::bold, AppPalette::ink));
    texts->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Notifications, automatic arrival, and permissions"), AppType::body,
        AppWeight::regular, AppPalette::slate));
    row->addLayout(texts, 1);
    auto *refreshButton = new QPushButton(
        MaterialIcons::icon(QStringLiteral("refresh"), 22, AppPalette::brandBlue), QString());
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setToolTip(QStringLiteral("Refresh"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    refreshButton->setFlat(true);
    connect(refreshButton, &QPushButton::clicked, this, &DriverProfileSettingsScreen::refresh);
    row->addWidget(refreshButton, 0, Qt::AlignTop);
    auto *card = new DriverHomeSurfaceCard(overview, QMargins(16, 14, 16, 14), true);
    card->setObjectName(QStringLiteral("settingsOverviewCard"));
    m_frame->content()->addWidget(card);
    connect(&AppSession::instance(), &AppSession::changed, this,
            &DriverProfileSettingsScreen::sessionChanged);
    render();
}

DriverProfileSettingsScreen::~DriverProfileSettingsScreen() = default;

// Rebuilds even when the driver is the same, unlike sessionChanged(), and so makes every card read
// its state afresh.
void DriverProfileSettingsScreen::refresh()
{
    ++m_generation;
    render();
}

void DriverProfileSettingsScreen::sessionChanged()
{
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    const std::optional<QString> driver = user ? std::optional(user->id) : std::nullopt;
    // With driver A shown, another change that still reports A returns here, while B or a sign-out
    // rebuilds. m_rendered is needed because an empty m_shownFor means both "nothing rendered yet"
    // and "rendered signed out".
    if (m_rendered && driver == m_shownFor)
        return;
    render();
}

void DriverProfileSettingsScreen::render()
{
    m_rendered = true;
    // Cleared first so that the signed-out return below leaves no driver recorded; otherwise a
    // later sign-in by the same driver would look unchanged and keep the "Not signed in." card.
    m_shownFor.reset();
    if (m_content)
        platform::ui::retireWidget(m_content);
    m_content = new QWidget;
    // Marks the content with the refresh that produced it. A rebuild caused by a session change
    // keeps the current number, since only refresh() raises it.
    m_content->setProperty("generation", m_generation);
    auto *layout = OfficeLayouts::column(m_content, 14);
    m_frame->content()->addWidget(m_content);
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    if (!user) {
        auto *card
            = new AsyncStateCard(QStringLiteral("settings"), QStringLiteral("Not signed in."));
        card->setObjectName(QStringLiteral("notSignedInCard"));
        layout->addWidget(card);
        layout->addStretch(1);
        return;
    }
    m_shownFor = user->id;
    // Measured when the cards are made: a window 899 wide is compact, one 900 wide is not.
    // Resizing does not rebuild the cards, so a new width takes effect at the next render.
    const bool compact = window()->width() < compactMaxWidth;
    layout->addWidget(new DriverNotificationPreferencesCard(user->id));
    layout->addWidget(new DriverDeviceNotificationsCard);
    layout->addWidget(new DriverProfileAutomaticArrivalCard);
    layout->addWidget(new DriverProfileConnectivityCard(compact));
    // Not used afterwards, but settingsCardBody() writes through this pointer and needs somewhere
    // to put the icon.
    QLabel *icon = nullptr;
    QVBoxLayout *texts = nullptr;
    QWidget *body = settingsCardBody(&icon, QStringLiteral("shield"), AppPalette::brandBlue,
                                     QStringLiteral("Permissions"), &texts);
    if (compact) {
        texts->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral("Location verifies depot arrival for scheduled work. Camera is only "
                           "used when you attach a defect photo."),
            AppType::label, AppWeight::regular, AppPalette::slate));
    } else {
        texts->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral("Location is used to verify arrival at your depot for scheduled work. "
                           "PlimSorra does not continuously track you. Camera access is only for "
                           "defect photos when you choose to attach one."),
            AppType::label, AppWeight::regular, AppPalette::slate));
        texts->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral("If something fails, messages stay practical — try again or contact "
                           "your office."),
            AppType::label, AppWeight::regular, AppPalette::slate));
    }
    auto *permissions = new DriverHomeSurfaceCard(body);
    permissions->setObjectName(QStringLiteral("permissionsCard"));
    layout->addWidget(permissions);
    // Takes up the spare height so the cards keep their natural size at the top.
    layout->addStretch(1);
}
