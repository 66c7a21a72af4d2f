/*
 * Lets a driver switch shift notifications on or off and choose the reminder time. The fields
 * m_loading, m_saving, m_error and m_preferences hold the whole state, and render() rebuilds the
 * lower part of the card from them after they change. A control's signal goes through startSave()
 * to save(), which shows the new choice before the backend has answered. A failed save ends in
 * load(), so both paths finish with settled() as long as the card lives and no newer load has
 * taken over.
 */
#include "screens/driver/profile/driver_notification_preferences_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "comms/driver_notification_service.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "widgets/async_state_card.h"
#include "widgets/office_style.h"
#include "widgets/picker_combo_box.h"

namespace {

// A switch with its line under it.
QCheckBox *preferenceSwitch(QVBoxLayout *layout, const char *name, const QString &title,
                            const QString &line, bool on, bool enabled)
{
    auto *box = new QCheckBox(title);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(title);
    // The state is set before the caller connects toggled, so building a switch that is on does
    // not start a save.
    box->setChecked(on);
    box->setEnabled(enabled);
    box->setFont(OfficeFonts::font(15, AppWeight::semiBold));
    layout->addWidget(box);
    layout->addWidget(
        OfficeFonts::wrappedLabel(line, AppType::label, AppWeight::regular, AppPalette::slate));
    return box;
}

} // namespace

// Whole hours only, by integer division: 60 gives "1 hour before" and 1440 gives "24 hours
// before". Minutes beyond a full hour are dropped, so an entry in leadChoices should be a multiple
// of 60.
QString DriverNotificationPreferencesCard::leadLabel(int minutes)
{
    const int hours = minutes / 60;
    return hours == 1 ? QStringLiteral("1 hour before")
                      : QStringLiteral("%1 hours before").arg(hours);
}

DriverNotificationPreferencesCard::DriverNotificationPreferencesCard(QString driverId,
                                                                     QWidget *parent)
    : DriverHomeSurfaceCard(new QWidget, QMargins(16, 16, 16, 16), false, 20, parent)
    , m_driverId(std::move(driverId))
{
    setObjectName(QStringLiteral("notificationPreferencesCard"));
    auto *layout = new QVBoxLayout(child());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::sm);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(
        MaterialIcons::label(QStringLiteral("notifications"), 22, AppPalette::brandBlue));
    titleRow->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Shift notifications"),
                                                  AppType::bodyLarge, AppWeight::bold,
                                                  AppPalette::ink));
    m_spinner = new ProgressSpinner(16, 2, AppPalette::brandBlue);
    m_spinner->setObjectName(QStringLiteral("savingSpinner"));
    titleRow->addWidget(m_spinner);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Stay informed when your rota changes or a shift is coming up."),
        AppType::label, AppWeight::regular, AppPalette::slate));
    // An empty column that render() fills. It and m_spinner must exist before the first render(),
    // which shows the loading bar because m_loading starts out true.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    render();
    startLoad();
}

DriverNotificationPreferencesCard::~DriverNotificationPreferencesCard() = default;

void DriverNotificationPreferencesCard::startLoad()
{
    platform::runDetached(load(), QStringLiteral("notification preferences"));
}

// A change made before preferences are loaded, or while a save is running, is dropped and not
// queued. That keeps saves from overlapping, and each one starts from the preferences currently
// shown.
void DriverNotificationPreferencesCard::startSave(DriverNotificationPreferences::Changes changes)
{
    if (!m_preferences || m_saving)
        return;
    platform::runDetached(save(m_preferences->copyWith(changes)),
                          QStringLiteral("save notification preferences"));
}

// Each load takes a new ticket from m_loads. If another load starts while this one waits, the
// older ticket is no longer current and its late answer is thrown away.
QCoro::Task<> DriverNotificationPreferencesCard::load()
{
    QPointer<DriverNotificationPreferencesCard> self(this);
    const platform::Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    m_error.reset();
    render();
    std::optional<DriverNotificationPreferences> loaded;
    std::optional<QString> failure;
    try {
        DriverNotificationService service;
        loaded = co_await service.getPreferences(m_driverId);
    } catch (...) {
        failure = UserFacingError::from(std::current_exception());
    }
    // The card may have been deleted during the wait, so no member may be touched before this
    // check.
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_error = failure;
    // A failed load also clears the old preferences, which makes startSave() refuse changes until
    // a retry succeeds.
    if (loaded)
        m_preferences = loaded;
    else
        m_preferences.reset();
    render();
    emit settled();
}

QCoro::Task<> DriverNotificationPreferencesCard::save(DriverNotificationPreferences preferences)
{
    QPointer<DriverNotificationPreferencesCard> self(this);
    m_saving = true;
    // Shown ahead of the backend's answer. With m_saving already set, the render below draws the
    // new choice with its controls disabled.
    m_preferences = preferences;
    render();
    std::optional<DriverNotificationPreferences> saved;
    std::optional<QString> failure;
    try {
        DriverNotificationService service;
        saved = co_await service.savePreferences(preferences);
    } catch (...) {
        failure = UserFacingError::from(std::current_exception(),
                                        QStringLiteral("Could not save notification settings."));
    }
    if (!self)
        co_return;
    m_saving = false;
    // m_preferences still holds the refused choice here; load() replaces or clears it. It also
    // emits settled(), so this branch must not emit it again.
    if (failure) {
        platform::ui::showTransientMessage(window(), *failure);
        // Back to what the backend holds.
        co_await load();
        co_return;
    }
    // The backend's reply replaces what was sent, so the card shows what was really stored.
    m_preferences = saved;
    render();
    emit settled();
}

void DriverNotificationPreferencesCard::render()
{
    m_spinner->setVisible(m_saving);
    // A toggled switch can lead here synchronously through startSave() and save(), while the old
    // widget's own signal is still being delivered. Deleting that widget on the spot would destroy
    // the sender in mid-signal.
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, AppSpacing::xs, 0, 0);
    layout->setSpacing(6);
    m_body->addWidget(m_shown);
    if (m_loading) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("loadingBar"));
        // An equal minimum and maximum of 0 makes Qt show a moving busy bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        layout->addWidget(bar);
        return;
    }
    if (m_error) {
        QLabel *error = OfficeFonts::wrappedLabel(*m_error, AppType::label, AppWeight::semiBold,
                                                  AppPalette::red);
        error->setObjectName(QStringLiteral("errorLabel"));
        layout->addWidget(error);
        auto *retry = new QPushButton(QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setAccessibleName(QStringLiteral("Retry"));
        connect(retry, &QPushButton::clicked, this, &DriverNotificationPreferencesCard::startLoad);
        layout->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    if (!m_preferences)
        return;
    const DriverNotificationPreferences &shown = *m_preferences;
    QCheckBox *changes = preferenceSwitch(
        layout, "shiftChangesSwitch", QStringLiteral("Shift changes"),
        QStringLiteral("Notify me when my next shift is added, updated, or cancelled."),
        shown.notifyShiftChanges, !m_saving);
    connect(changes, &QCheckBox::toggled, this, [this](bool on) {
        DriverNotificationPreferences::Changes change;
        change.notifyShiftChanges = on;
        startSave(change);
    });
    QCheckBox *reminders
        = preferenceSwitch(layout, "shiftRemindersSwitch", QStringLiteral("Shift reminders"),
                           QStringLiteral("Send a reminder before your next shift starts."),
                           shown.notifyShiftReminders, !m_saving);
    connect(reminders, &QCheckBox::toggled, this, [this](bool on) {
        DriverNotificationPreferences::Changes change;
        change.notifyShiftReminders = on;
        startSave(change);
    });
    // The lead time matters only while reminders are on, so the picker is left out otherwise.
    if (!shown.notifyShiftReminders)
        return;
    auto *timingLabel = new QLabel(QStringLiteral("Reminder timing"));
    layout->addWidget(timingLabel);
    auto *timing = new PickerComboBox;
    timing->setObjectName(QStringLiteral("reminderTimingCombo"));
    timing->setAccessibleName(QStringLiteral("Reminder timing"));
    timingLabel->setBuddy(timing);
    int current = -1;
    for (const int minutes : leadChoices) {
        // The count is read before the item is added, so it equals the index the item will get: a
        // stored 180 matches the third choice and gives 2.
        if (minutes == shown.reminderLeadMinutes)
            current = timing->count();
        timing->addItem(leadLabel(minutes), minutes);
    }
    // A stored time outside the choices shows none and stays until the driver picks one.
    timing->setCurrentIndex(current);
    timing->setEnabled(!m_saving);
    // The activated signal comes from the user's choice and not from setCurrentIndex() above. It
    // also fires when the same entry is picked again, so the handler compares with the current
    // preferences and skips a needless save.
    connect(timing, &QComboBox::activated, this, [this, timing](int index) {
        const QVariant minutes = timing->itemData(index);
        if (!minutes.isValid() || !m_preferences
            || minutes.toInt() == m_preferences->reminderLeadMinutes)
            return;
        DriverNotificationPreferences::Changes change;
        change.reminderLeadMinutes = minutes.toInt();
        startSave(change);
    });
    layout->addWidget(timing);
}
