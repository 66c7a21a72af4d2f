/*
 * Shows the workplace's notification settings as an editable form, saves them, and sends a test
 * message per channel while following its delivery. m_current holds the settings last loaded or
 * stored plus the boxes ticked since; the text fields keep their own values until
 * buildDraftFromForm joins the two. State changes end in redraw, which paints the save button,
 * error line, ticks and test controls from the members. The form's widgets exist only in
 * Phase::loaded, so redraw, applyToForm and saveTask check m_phase first. Requests run as detached
 * coroutines that hold a QPointer to the page and check it after a wait before touching members.
 */
#include "screens/office/settings/office_notification_settings_screen.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "comms/office_notification_settings_form.h"
#include "comms/office_notification_settings_validator.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

Q_LOGGING_CATEGORY(lcNotificationSettings, "plimsorra.office.notification_settings")

namespace office_notification_settings_screen_detail {

namespace P = AppPalette;

const QString kTitle = QStringLiteral("Notification settings");
const QString kSubtitle
    = QStringLiteral("Configure missed attendance alert timing and recipients.");

// The order of the test controls on the page.
constexpr NotificationChannel kTestOrder[]
    = {NotificationChannel::push, NotificationChannel::sms, NotificationChannel::email};

// The enum's numeric value is the channel's slot in m_tests, so the enumerators must stay within
// that array's bounds.
int channelIndex(NotificationChannel channel)
{
    return static_cast<int>(channel);
}

// The key goes into the object names of the test controls: sms gives "testSmsButton",
// "testSmsHintLabel" and "testSmsStatusHolder". Changing a key renames those widgets for whoever
// looks them up.
QString channelKey(NotificationChannel channel)
{
    switch (channel) {
    case NotificationChannel::push:
        return QStringLiteral("Push");
    case NotificationChannel::email:
        return QStringLiteral("Email");
    case NotificationChannel::sms:
        return QStringLiteral("Sms");
    }
    // Reached only by a value outside the enumerators above; the names would then simply have no
    // channel part.
    return QString();
}

// The message a state error carries, the description of anything else.
QString ownFailureText(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for another exception type instead of throwing,
    // so the function falls through to what().
    if (const auto *state = dynamic_cast<const platform::StateError *>(&error))
        return state->message();
    return QString::fromUtf8(error.what());
}

// Builds the status for a test that never got as far as polling, because it was refused or threw.
// It is shown by the same testStatusRow as a status the monitor reports.
NotificationTestStatus failedTestStatus(const QString &message)
{
    NotificationTestStatus status;
    status.status = NotificationDeliveryStatus::failed;
    status.failureMessage = message;
    return status;
}

// A free coroutine with by-value parameters: the service copy and the outbox id live in its own
// frame, so a read in flight does not depend on the page or on the lambda that started it.
QCoro::Task<NotificationTestStatus> readTestStatus(OfficeNotificationSettingsService service,
                                                   NotificationChannel channel, QString outboxId)
{
    NotificationTestStatus status
        = co_await service.getTestNotificationStatus(channel, std::move(outboxId));
    co_return status;
}

// The header's title carries the name the office scaffold gives a page's title, by which the
// shell (and whoever checks the page) finds it.
QWidget *namedPageTitle(QWidget *header)
{
    // A header without such a label is returned unchanged.
    if (auto *title = header->findChild<QLabel *>(QStringLiteral("headlineTitleLabel")))
        title->setObjectName(QStringLiteral("pageTitleLabel"));
    return header;
}

// A transient message on the error colour rather than the usual dark bar.
void showErrorMessage(QWidget *window, const QString &text)
{
    // The message bar is created first and recoloured afterwards, which works only while it is a
    // direct child of the window named "snackBar". If the lookup finds none, the message keeps its
    // usual colours.
    platform::ui::showTransientMessage(window, text);
    if (!window)
        return;
    const QList<QFrame *> bars
        = window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (bars.isEmpty())
        return;
    // Several bars can be present at once; children are listed in the order they were added, so
    // the last one is the newest.
    QFrame *bar = bars.last();
    bar->setProperty("tone", QStringLiteral("error"));
    bar->setStyleSheet(QStringLiteral("QFrame#snackBar { background: %1; border-radius: 8px; }"
                                      "QFrame#snackBar QLabel { color: %2; }")
                           .arg(P::css(P::red), P::css(P::white)));
}

QLabel *fieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, AppType::caption, AppWeight::semiBold, P::slate);
    return label;
}

QLabel *helperLabel(const QString &text)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, AppType::caption, AppWeight::regular, P::slate);
    label->setObjectName(QStringLiteral("fieldHelperLabel"));
    return label;
}

// A label over its field, and the helper text under it when there is one.
QWidget *labelledField(const QString &label, QWidget *field, const QString &helper = QString())
{
    // The holder and the title are created without a parent and get one when they are added to a
    // layout, so the caller must place the returned widget. The buddy link lets the label pass
    // focus to the field, and the accessible name repeats the label for screen readers.
    auto *holder = new QWidget;
    auto *layout = OfficeLayouts::column(holder, 4);
    QLabel *title = fieldLabel(label);
    title->setBuddy(field);
    layout->addWidget(title);
    layout->addWidget(field);
    if (!helper.isEmpty())
        layout->addWidget(helperLabel(helper));
    field->setAccessibleName(label);
    return holder;
}

QLineEdit *lineField(const QString &objectName, Qt::InputMethodHints hints)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setInputMethodHints(hints);
    return field;
}

// The hint only advises on-screen keyboards. No QValidator is set, so letters typed on a physical
// keyboard stay in the field and reach buildDraftFromForm as text.
QLineEdit *numberField(const QString &objectName)
{
    QLineEdit *field = lineField(objectName, Qt::ImhFormattedNumbersOnly);
    field->setMaximumWidth(160);
    return field;
}

QFrame *hairline()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("channelDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(P::css(P::borderBlue)));
    return line;
}

// Adding a view to the layout makes the holder its parent, so deleting the holder deletes the
// views with it. The order of the list is the order from top to bottom.
QWidget *column(const QList<QWidget *> &views, int spacing, QMargins margins = QMargins())
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    for (QWidget *view : views)
        layout->addWidget(view);
    return holder;
}

// One channel line of a stage: the label, its checkbox at the end, a hairline under it unless
// it is the last.
QWidget *channelCheckboxRow(const QString &label, QCheckBox *box, bool divider)
{
    // The checkbox has no text of its own, since the label is a separate widget at the left; the
    // accessible name gives the box the same wording.
    auto *holder = new QWidget;
    auto *layout = OfficeLayouts::column(holder, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    auto *text = new QLabel(label);
    OfficeFonts::apply(text, AppType::body, AppWeight::regular, P::ink);
    row->addWidget(text, 1);
    box->setAccessibleName(label);
    row->addWidget(box, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    if (divider)
        layout->addWidget(hairline());
    return holder;
}

// How a delivery status is drawn. The icon points at a string literal, so the struct can be copied
// and returned freely; an absent detail means no second line.
struct StatusLook
{
    const char *icon;
    QColor color;
    QString title;
    std::optional<QString> detail;
};

// Turns a delivery status into icon, colour and wording. queued and stillQueued share the title
// "Queued" and the amber colour; what tells them apart is the icon and the advice to check again.
StatusLook statusLook(const NotificationTestStatus &status)
{
    switch (status.status) {
    case NotificationDeliveryStatus::queued:
        return {"schedule", P::amber, QStringLiteral("Queued"), std::nullopt};
    case NotificationDeliveryStatus::sent:
        return {"check_circle", P::green, QStringLiteral("Sent"),
                QStringLiteral("The provider accepted the test notification.")};
    case NotificationDeliveryStatus::failed:
        // The detail is the status's own failure message, which may be absent or empty;
        // testStatusRow then shows the title alone.
        return {"error", P::red, QStringLiteral("Failed"), status.failureMessage};
    case NotificationDeliveryStatus::stillQueued:
        return {"hourglass_empty", P::amber, QStringLiteral("Queued"),
                QStringLiteral("Still queued — check again shortly.")};
    }
    // The switch has no default, so compilers that check enum switches can point out an enumerator
    // left unhandled. A value outside the enum is drawn as queued.
    return {"schedule", P::amber, QStringLiteral("Queued"), std::nullopt};
}

// One status line under a test button.
QWidget *testStatusRow(const NotificationTestStatus &status)
{
    const StatusLook look = statusLook(status);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("testStatusRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppSpacing::xs, 0, 0);
    layout->setSpacing(AppSpacing::sm);
    QLabel *icon = MaterialIcons::label(QString::fromLatin1(look.icon), 18, look.color);
    icon->setObjectName(QStringLiteral("testStatusIconLabel"));
    icon->setAccessibleName(look.title);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *title = new QLabel(look.title);
    title->setObjectName(QStringLiteral("testStatusTitleLabel"));
    OfficeFonts::apply(title, AppType::label, AppWeight::bold, look.color);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(P::css(look.color)));
    texts->addWidget(title);
    // Both an absent and an empty detail are left out, so no blank line appears under the title.
    if (look.detail && !look.detail->isEmpty()) {
        QLabel *detail = OfficeFonts::wrappedLabel(*look.detail, AppType::caption,
                                                   AppWeight::regular, P::slate);
        detail->setObjectName(QStringLiteral("testStatusDetailLabel"));
        detail->setStyleSheet(QStringLiteral("color: %1;").arg(P::css(P::slate)));
        texts->addWidget(detail);
    }
    layout->addLayout(texts, 1);
    return row;
}

} // namespace office_notification_settings_screen_detail

namespace onssd = office_notification_settings_screen_detail;

OfficeNotificationSettingsScreen::OfficeNotificationSettingsScreen(QWidget *parent)
    : OfficeNotificationSettingsScreen(Options{}, parent)
{ }

// Prepares the monitor, shows the loading card and then starts the load. The order matters: a
// QCoro task begins running as soon as it is called, so open() must find m_bodyLayout and the
// loading phase already in place.
OfficeNotificationSettingsScreen::OfficeNotificationSettingsScreen(Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeNotificationSettingsScreen"));
    TestNotificationMonitor::Options monitor
        = options.monitor.value_or(TestNotificationMonitor::Options{});
    // Options given by the caller are kept, and only a missing read function is filled in. The
    // lambda holds a copy of the service rather than the page, so a status read does not go
    // through this object.
    if (!monitor.read) {
        monitor.read = [service = m_service](NotificationChannel channel, QString outboxId) {
            return onssd::readTestStatus(service, channel, std::move(outboxId));
        };
    }
    m_monitor.emplace(std::move(monitor));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("notificationSettingsBody"));
    m_bodyLayout = OfficeLayouts::column(body, 16);
    OfficeAdminTable::framePage(this, {body}, {});
    showPhase(Phase::loading);
    platform::runDetached(open(), QStringLiteral("notification settings load"));
}

OfficeNotificationSettingsScreen::~OfficeNotificationSettingsScreen()
{
    // Every monitor still polling stops at its next check, without reporting.
    for (ChannelTest &channel : m_tests)
        ++channel.run;
}

// The one way to a channel's state. The reference points into the page itself, so it must not be
// kept across a co_await, after which the page may be gone.
OfficeNotificationSettingsScreen::ChannelTest &
OfficeNotificationSettingsScreen::test(NotificationChannel channel)
{
    return m_tests[onssd::channelIndex(channel)];
}

// Loads the settings and moves the page from loading to loaded or failed. Failure is logged and
// shown as a card; the exception does not leave the coroutine.
QCoro::Task<> OfficeNotificationSettingsScreen::open()
{
    QPointer<OfficeNotificationSettingsScreen> self(this);
    OfficeNotificationSettingsService service = m_service;
    // The load is started here and awaited further down, so it and the push check run side by side
    // instead of one after the other.
    QCoro::Task<OfficeNotificationSettings> load = service.load();
    platform::runDetached(loadPushAvailability(), QStringLiteral("notification push check"));
    try {
        const OfficeNotificationSettings loaded = co_await std::move(load);
        if (!self)
            co_return;
        // The phase comes first because it builds the fields; applyToForm fills them only when
        // m_phase is already loaded.
        showPhase(Phase::loaded);
        applyToForm(loaded);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCWarning(lcNotificationSettings).noquote()
            << "Notification settings load failed:" << error.what();
        showPhase(Phase::failed);
    }
}

// Asks whether the current user has an active push token and stores the answer for the push test
// button. It may finish before the settings do: redraw then returns at once, and the redraw at the
// end of applyToForm picks the answer up.
QCoro::Task<> OfficeNotificationSettingsScreen::loadPushAvailability()
{
    QPointer<OfficeNotificationSettingsScreen> self(this);
    OfficeNotificationSettingsService service = m_service;
    bool available = false;
    try {
        available = co_await service.hasActivePushTokenForCurrentUser();
    } catch (const std::exception &error) {
        // A failed check counts as "not available": the value stays false, the push test stays
        // disabled with its hint, and the rest of the page is unaffected.
        qCInfo(lcNotificationSettings).noquote() << "Push availability unknown:" << error.what();
    }
    if (!self)
        co_return;
    m_pushAvailable = available;
    redraw();
}

// Rebuilds the whole body for a phase. Widget pointers from an earlier phase no longer belong to
// the page afterwards, and the loaded phase assigns new ones. It creates the form empty;
// applyToForm has to follow to fill it.
void OfficeNotificationSettingsScreen::showPhase(Phase phase)
{
    m_phase = phase;
    // takeAt removes the item from the layout but leaves its widget alive, so the widget is
    // retired separately and the item deleted by hand. The stretch at the end has no widget, so
    // null is passed for it.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    // The chrome is looked up once per build: it decides between two columns and a single one, and
    // that arrangement stays until showPhase runs again.
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    QList<QWidget *> actions;
    if (phase == Phase::loaded) {
        // The button exists only in the loaded phase, as there is nothing to save before it.
        // redraw uses the pointer and therefore returns early in the other phases.
        m_saveButton = new OfficeBusyButton(QStringLiteral("Save settings"), QStringLiteral("save"),
                                            OfficeBusyButton::Variant::filled);
        m_saveButton->setObjectName(QStringLiteral("saveSettingsButton"));
        connect(m_saveButton, &QPushButton::clicked, this, &OfficeNotificationSettingsScreen::save);
        actions.append(m_saveButton);
    }
    m_bodyLayout->addWidget(onssd::namedPageTitle(
        officeSubpageHeader(onssd::kTitle, onssd::kSubtitle, actions, false, desktop, this)));
    switch (phase) {
    case Phase::loading:
        m_content = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                       QStringLiteral("Loading notification settings…"), true);
        break;
    case Phase::failed:
        m_content = new AsyncStateCard(QStringLiteral("error_outline"),
                                       QStringLiteral("Unable to load notification settings."));
        break;
    case Phase::loaded: {
        QWidget *missed = missedAttendanceCard();
        QWidget *recipients = recipientsCard();
        QWidget *forms = desktop
            ? static_cast<QWidget *>(new OfficeDesktopColumns({missed}, {recipients}))
            : onssd::column({missed, recipients}, 12);
        // Starts empty and hidden; redraw sets its text and shows it exactly while m_error has a
        // value.
        m_errorLabel = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::semiBold,
                                                 AppPalette::red);
        m_errorLabel->setObjectName(QStringLiteral("notificationSettingsErrorLabel"));
        m_errorLabel->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::red)));
        m_errorLabel->hide();
        // The refusal of a save stands at the top, under the header's "Save settings".
        m_content = onssd::column({m_errorLabel, forms, testNotificationsCard()}, 12);
        m_content->setObjectName(QStringLiteral("notificationSettingsForm"));
        break;
    }
    }
    m_bodyLayout->addWidget(m_content);
    m_bodyLayout->addStretch(1);
}

QWidget *OfficeNotificationSettingsScreen::missedAttendanceCard()
{
    m_grace = onssd::numberField(QStringLiteral("graceEdit"));
    connect(m_grace, &QLineEdit::returnPressed, this, &OfficeNotificationSettingsScreen::save);
    QList<QWidget *> views{onssd::labelledField(
        QStringLiteral("Grace period (minutes)"), m_grace,
        QStringLiteral("Minutes after the shift starts before the first late email and text. "
                       "Stage delays are added after this."))};
    // Stages are counted from 1 as the user sees them, while the member arrays start at 0, hence
    // the "stage - 1" in stageSection.
    for (int stage = 1; stage <= 3; ++stage) {
        auto *divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(
            QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
        views.append(divider);
        views.append(stageSection(stage));
    }
    OfficeSubpageSection::Options section;
    section.title = QStringLiteral("Missed Attendance Alerts");
    section.subtitle
        = QStringLiteral("Set grace period and escalation delays before each alert stage is sent.");
    section.child = onssd::column(views, 12);
    section.childPadding = QMargins(14, 12, 14, 14);
    auto *card = new OfficeSubpageSection(std::move(section));
    card->setObjectName(QStringLiteral("missedAttendanceCard"));
    return card;
}

// Builds one alert stage: a delay field and three channel boxes. For stage 2, the delay field is
// m_delays[1], and its e-mail box is m_channelBoxes[1][1], named "stage2EmailCheckBox".
QWidget *OfficeNotificationSettingsScreen::stageSection(int stage)
{
    const QString title = QStringLiteral("Stage %1").arg(stage);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("stageTitleLabel"));
    OfficeFonts::apply(heading, AppType::body, AppWeight::bold, AppPalette::ink);
    QLineEdit *delay = onssd::numberField(QStringLiteral("stage%1DelayEdit").arg(stage));
    connect(delay, &QLineEdit::returnPressed, this, &OfficeNotificationSettingsScreen::save);
    m_delays[stage - 1] = delay;
    QList<QWidget *> views{heading,
                           onssd::labelledField(title + QStringLiteral(" delay (minutes)"), delay)};
    // The order push, e-mail, SMS is a contract: the index picks the member changed in the toggled
    // handler, and redraw fills its ticks array in the same order. Reordering one place alone
    // would tie boxes to the wrong channel.
    const struct
    {
        const char *label;
        const char *key;
    } channels[] = {{"Push notification", "Push"}, {"Email", "Email"}, {"SMS", "Sms"}};
    for (int index = 0; index < 3; ++index) {
        auto *box = new QCheckBox;
        box->setObjectName(
            QStringLiteral("stage%1%2CheckBox").arg(stage).arg(QLatin1String(channels[index].key)));
        m_channelBoxes[stage - 1][index] = box;
        // A tick goes straight into m_current, not just into the widget: copyWith gets a change
        // for this one channel, and updateStage puts the resulting stage back. Ticking SMS in
        // stage 3 arrives as stage 3, index 2, and sets smsEnabled. Stage and index are captured
        // by value because the loop variables are gone by the time of the click.
        connect(box, &QCheckBox::toggled, this, [this, stage, index](bool ticked) {
            if (!m_current)
                return;
            const MissedAttendanceStageSettings &current = stage == 1
                ? m_current->stage1
                : (stage == 2 ? m_current->stage2 : m_current->stage3);
            MissedAttendanceStageSettings::Changes changes;
            if (index == 0)
                changes.pushEnabled = ticked;
            else if (index == 1)
                changes.emailEnabled = ticked;
            else
                changes.smsEnabled = ticked;
            updateStage(stage, current.copyWith(changes));
        });
        views.append(
            onssd::channelCheckboxRow(QString::fromLatin1(channels[index].label), box, index < 2));
    }
    auto *section = onssd::column(views, 6);
    section->setObjectName(QStringLiteral("stageSection%1").arg(stage));
    return section;
}

QWidget *OfficeNotificationSettingsScreen::recipientsCard()
{
    m_officeEmail = onssd::lineField(QStringLiteral("officeEmailEdit"), Qt::ImhEmailCharactersOnly);
    m_officeMobile
        = onssd::lineField(QStringLiteral("officeMobileEdit"), Qt::ImhDialableCharactersOnly);
    m_additionalEmails = OfficeAdminTable::linesField(QStringLiteral("additionalEmailsEdit"), 3, 6);
    m_additionalMobiles
        = OfficeAdminTable::linesField(QStringLiteral("additionalMobilesEdit"), 3, 6);
    // The office e-mail and mobile number decide whether the e-mail and SMS tests are available,
    // so each edit redraws the controls. The multi-line fields below have no such effect and are
    // read only when a draft is built.
    for (QLineEdit *field : {m_officeEmail, m_officeMobile}) {
        connect(field, &QLineEdit::textChanged, this,
                &OfficeNotificationSettingsScreen::onRecipientFieldChanged);
        connect(field, &QLineEdit::returnPressed, this, &OfficeNotificationSettingsScreen::save);
    }
    OfficeSubpageSection::Options section;
    section.title = QStringLiteral("Recipients");
    section.subtitle = QStringLiteral(
        "Primary office contacts and any additional recipients for missed attendance alerts.");
    section.child = onssd::column(
        {onssd::labelledField(QStringLiteral("Office email"), m_officeEmail),
         onssd::labelledField(QStringLiteral("Office mobile number"), m_officeMobile),
         onssd::labelledField(QStringLiteral("Additional email recipients"), m_additionalEmails,
                              QStringLiteral("One email address per line.")),
         onssd::labelledField(QStringLiteral("Additional mobile numbers"), m_additionalMobiles,
                              QStringLiteral("One mobile number per line."))},
        12);
    section.childPadding = QMargins(14, 12, 14, 14);
    auto *card = new OfficeSubpageSection(std::move(section));
    card->setObjectName(QStringLiteral("recipientsCard"));
    return card;
}

QWidget *OfficeNotificationSettingsScreen::testNotificationsCard()
{
    auto *diagnostics
        = new OfficeBusyButton(QStringLiteral("Delivery diagnostics"),
                               QStringLiteral("troubleshoot"), OfficeBusyButton::Variant::text);
    diagnostics->setObjectName(QStringLiteral("deliveryDiagnosticsButton"));
    connect(diagnostics, &QPushButton::clicked, this, [] {
        OfficeNavigation::go(QStringLiteral("/office/settings/notifications/delivery"));
    });
    QList<QWidget *> views;
    auto *diagnosticsRow = new QWidget;
    auto *diagnosticsLayout = OfficeLayouts::row(diagnosticsRow);
    diagnosticsLayout->addWidget(diagnostics);
    diagnosticsLayout->addStretch(1);
    views.append(diagnosticsRow);
    // Same order as kTestOrder. The table is local to this method, which is why the click handler
    // captures a copy of the channel and not the entry.
    const struct
    {
        NotificationChannel channel;
        const char *label;
        const char *icon;
    } controls[] = {{NotificationChannel::push, "Send Test Push", "notifications"},
                    {NotificationChannel::sms, "Send Test SMS", "sms"},
                    {NotificationChannel::email, "Send Test Email", "email"}};
    for (const auto &control : controls) {
        // Only the widget pointers of the channel's state are replaced here; busy, lastStatus and
        // run are left as they are, and redrawTestControl paints them onto the new widgets.
        ChannelTest &channel = test(control.channel);
        const QString key = onssd::channelKey(control.channel);
        channel.button = new OfficeBusyButton(QString::fromLatin1(control.label),
                                              QString::fromLatin1(control.icon),
                                              OfficeBusyButton::Variant::outlined);
        channel.button->setObjectName(QStringLiteral("test%1Button").arg(key));
        const NotificationChannel which = control.channel;
        connect(channel.button, &QPushButton::clicked, this, [this, which] { requestTest(which); });
        channel.hint = OfficeFonts::wrappedLabel(QString(), AppType::caption, AppWeight::regular,
                                                 AppPalette::slate);
        channel.hint->setObjectName(QStringLiteral("test%1HintLabel").arg(key));
        channel.statusHolder = new QWidget;
        channel.statusHolder->setObjectName(QStringLiteral("test%1StatusHolder").arg(key));
        // The holder starts with an empty layout. redrawTestControl fetches this layout by
        // holder->layout() and puts at most one status row in it.
        auto *statusLayout = new QVBoxLayout(channel.statusHolder);
        statusLayout->setContentsMargins(0, 0, 0, 0);
        auto *buttonRow = new QWidget;
        auto *buttonLayout = OfficeLayouts::row(buttonRow);
        buttonLayout->addWidget(channel.button);
        buttonLayout->addStretch(1);
        QWidget *block = onssd::column({buttonRow, channel.hint, channel.statusHolder}, 4);
        block->setObjectName(QStringLiteral("test%1Control").arg(key));
        views.append(block);
    }
    OfficeSubpageSection::Options section;
    section.title = QStringLiteral("Test notifications");
    section.subtitle = QStringLiteral("Queue a test message for each channel. Receiving the "
                                      "message confirms your configuration is working.");
    section.child = onssd::column(views, 12);
    section.childPadding = QMargins(14, 12, 14, 14);
    auto *card = new OfficeSubpageSection(std::move(section));
    card->setObjectName(QStringLiteral("testNotificationsCard"));
    return card;
}

// Makes the given settings the current ones and copies them into the fields. It serves the first
// load as well as the reply to a save, so the form shows what the service returned rather than
// what was typed.
void OfficeNotificationSettingsScreen::applyToForm(const OfficeNotificationSettings &settings)
{
    m_current = settings;
    if (m_phase != Phase::loaded)
        return;
    const OfficeNotificationSettingsFormTexts texts
        = OfficeNotificationSettingsForm::textsOf(settings);
    {
        // Both fields redraw the page when their text changes. Unblocked, setting the e-mail would
        // redraw while the mobile field still held its old text; with the blockers there is a
        // single redraw once the fields agree.
        const QSignalBlocker email(m_officeEmail);
        const QSignalBlocker mobile(m_officeMobile);
        m_grace->setText(texts.grace);
        m_delays[0]->setText(texts.stage1Delay);
        m_delays[1]->setText(texts.stage2Delay);
        m_delays[2]->setText(texts.stage3Delay);
        m_officeEmail->setText(texts.officeEmail);
        m_officeMobile->setText(texts.officeMobile);
        m_additionalEmails->setPlainText(texts.additionalEmails);
        m_additionalMobiles->setPlainText(texts.additionalMobiles);
    }
    // The block above sets texts only; the ticks of the new settings are painted by this call.
    redraw();
}

// Joins the two halves of the form's state: texts are read from the fields, and m_current brings
// the channel ticks, which updateStage keeps up to date. Nothing is stored or checked here;
// callers run the validator themselves.
OfficeNotificationSettings OfficeNotificationSettingsScreen::buildDraftFromForm() const
{
    // Without the form there are no fields to read, so the current settings are returned, or the
    // defaults if none have been loaded.
    if (m_phase != Phase::loaded)
        return m_current.value_or(OfficeNotificationSettings::defaults(QString()));
    OfficeNotificationSettingsFormTexts texts;
    texts.grace = m_grace->text();
    texts.stage1Delay = m_delays[0]->text();
    texts.stage2Delay = m_delays[1]->text();
    texts.stage3Delay = m_delays[2]->text();
    texts.officeEmail = m_officeEmail->text();
    texts.officeMobile = m_officeMobile->text();
    texts.additionalEmails = m_additionalEmails->toPlainText();
    texts.additionalMobiles = m_additionalMobiles->toPlainText();
    return OfficeNotificationSettingsForm::draft(m_current, texts);
}

// Replaces one whole stage in m_current, leaving the other two out of the changes. The result is
// local until the next save or test request sends it to the service.
void OfficeNotificationSettingsScreen::updateStage(int stage,
                                                   const MissedAttendanceStageSettings &settings)
{
    if (!m_current)
        return;
    OfficeNotificationSettings::Changes changes;
    if (stage == 1)
        changes.stage1 = settings;
    else if (stage == 2)
        changes.stage2 = settings;
    else
        changes.stage3 = settings;
    m_current = m_current->copyWith(changes);
    redraw();
}

void OfficeNotificationSettingsScreen::onRecipientFieldChanged()
{
    redraw();
}

// Paints the members onto the form and may be called at any time, since it does nothing outside
// the loaded phase. It leaves the text fields alone, so calling it on each keystroke does not
// disturb what is being typed.
void OfficeNotificationSettingsScreen::redraw()
{
    if (m_phase != Phase::loaded)
        return;
    m_saveButton->setBusy(m_saving);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    if (m_current) {
        const MissedAttendanceStageSettings *stages[]
            = {&m_current->stage1, &m_current->stage2, &m_current->stage3};
        // stages[1] with ticks[2], for example, is the SMS box of stage 2, the same place
        // stageSection gave it in m_channelBoxes.
        for (int stage = 0; stage < 3; ++stage) {
            const bool ticks[] = {stages[stage]->pushEnabled, stages[stage]->emailEnabled,
                                  stages[stage]->smsEnabled};
            for (int index = 0; index < 3; ++index) {
                QCheckBox *box = m_channelBoxes[stage][index];
                // setChecked emits toggled when the state changes, and that handler calls
                // updateStage, which redraws again. The blocker keeps painting a tick from being
                // taken for a user's click.
                const QSignalBlocker blocker(box);
                box->setChecked(ticks[index]);
            }
        }
    }
    for (const NotificationChannel channel : onssd::kTestOrder)
        redrawTestControl(channel);
}

// Works out whether a channel can be tested and paints its button, hint and status line. Relies on
// the widgets made by testNotificationsCard, so it is called from redraw, behind the phase check.
void OfficeNotificationSettingsScreen::redrawTestControl(NotificationChannel channel)
{
    ChannelTest &state = test(channel);
    // The e-mail and SMS controls judge the contacts as typed, not as stored.
    const OfficeNotificationSettings draft = buildDraftFromForm();
    bool enabled = false;
    QString hint;
    switch (channel) {
    case NotificationChannel::push:
        // Until the push check has answered, the value is absent and counts as unavailable.
        enabled = m_pushAvailable.value_or(false);
        hint = QStringLiteral("Enable push notifications on this device first.");
        break;
    case NotificationChannel::sms:
        enabled = OfficeNotificationSettingsForm::canTestSms(draft);
        hint = QStringLiteral("Add and save an office mobile number first.");
        break;
    case NotificationChannel::email:
        enabled = OfficeNotificationSettingsForm::canTestEmail(draft);
        hint = QStringLiteral("Add and save an office email address first.");
        break;
    }
    state.button->setAvailable(enabled);
    state.button->setBusy(state.busy);
    state.hint->setText(hint);
    // The hint says what is missing, so it shows only while the test is unavailable.
    state.hint->setVisible(!enabled);
    QLayout *statusLayout = state.statusHolder->layout();
    // The status row is built afresh on each redraw, so the old one is cleared first; otherwise
    // rows would pile up under the button.
    while (QLayoutItem *item = statusLayout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    if (state.lastStatus)
        statusLayout->addWidget(onssd::testStatusRow(*state.lastStatus));
    state.statusHolder->setVisible(state.lastStatus.has_value());
}

void OfficeNotificationSettingsScreen::save()
{
    platform::runDetached(saveTask(), QStringLiteral("notification settings save"));
}

// Validates the draft, stores it and shows the stored result. On failure the fields keep what was
// typed and the reason appears in the error line, so the user can correct it and save again.
QCoro::Task<> OfficeNotificationSettingsScreen::saveTask()
{
    // Return in a line field calls save without going through the button, so the guard against a
    // second save stands here and not only in the button's busy look.
    if (m_saving || m_phase != Phase::loaded)
        co_return;
    const OfficeNotificationSettings draft = buildDraftFromForm();
    // A draft that fails validation is not sent to the service; the page only shows the problem.
    if (const std::optional<QString> problem
        = OfficeNotificationSettingsValidator::validate(draft)) {
        m_error = problem;
        redraw();
        co_return;
    }
    QPointer<OfficeNotificationSettingsScreen> self(this);
    // Set before the first co_await, so a second call arriving during the wait already sees it.
    // The old error is cleared at the same time and does not linger beside a running save.
    m_saving = true;
    m_error.reset();
    redraw();
    // The copy lives in the coroutine's frame, so the request can finish even if the page is
    // destroyed while it waits.
    OfficeNotificationSettingsService service = m_service;
    try {
        const OfficeNotificationSettings stored = co_await service.save(draft);
        if (!self)
            co_return;
        applyToForm(stored);
        platform::ui::showTransientMessage(window(),
                                           QStringLiteral("Notification settings saved."));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_error = onssd::ownFailureText(error);
    }
    if (!self)
        co_return;
    // Success and failure meet here, so the button is released in both cases.
    m_saving = false;
    redraw();
}

void OfficeNotificationSettingsScreen::requestTest(NotificationChannel channel)
{
    platform::runDetached(requestTestTask(channel), QStringLiteral("notification test request"));
}

// Saves the form, asks for a test message on the channel and hands the outbox id to the monitor.
// The save comes first so that the test runs against the contacts on the page, which means it also
// stores other unsaved edits. If the save works and the request then fails, the settings remain
// stored.
QCoro::Task<> OfficeNotificationSettingsScreen::requestTestTask(NotificationChannel channel)
{
    // busy is kept per channel, so an SMS test can be requested while a push test is still being
    // sent; a running save holds back all three.
    if (m_phase != Phase::loaded || test(channel).busy || m_saving)
        co_return;
    const OfficeNotificationSettings draft = buildDraftFromForm();
    if (const std::optional<QString> problem
        = OfficeNotificationSettingsValidator::validate(draft)) {
        m_error = problem;
        // The result of an earlier test is removed, so it is not read as the outcome of this
        // refused attempt.
        test(channel).lastStatus.reset();
        redraw();
        co_return;
    }
    QPointer<OfficeNotificationSettingsScreen> self(this);
    {
        // The inner block ends the reference's life before the first co_await. After a wait the
        // page may be gone, so the state is looked up again through test() once self has been
        // checked.
        ChannelTest &state = test(channel);
        state.busy = true;
        state.lastStatus.reset();
        // A poll still running for an earlier test of the channel is stale from here on.
        ++state.run;
    }
    m_error.reset();
    redraw();
    OfficeNotificationSettingsService service = m_service;
    try {
        const OfficeNotificationSettings stored = co_await service.save(draft);
        // Closing the page during the save skips only the form update; the test is still
        // requested, through the local service copy.
        if (self)
            applyToForm(stored);
        const NotificationTestResult result = co_await service.requestTestNotification(channel);
        if (!self)
            co_return;
        // Polling needs an outbox id, so an accepted reply without one is handled like a refusal:
        // the message goes into the channel's status line and into a red transient message.
        if (!result.accepted || !result.outboxId) {
            test(channel).lastStatus = onssd::failedTestStatus(result.message);
            onssd::showErrorMessage(window(), result.message);
        } else {
            // Marks this poll as the channel's latest. If run becomes 2 here, both lambdas
            // remember 2; the next press of the same button raises it to 3, so the old poll's
            // check fails and its late reports are dropped. Other channels have their own counter.
            const quint64 run = ++test(channel).run;
            const auto current
                = [self, channel, run] { return self && self->test(channel).run == run; };
            // The poll outlasts this coroutine, so the page pointer, channel and run are captured
            // by value. self is tested before test() is called, because test() reads a member of
            // the page.
            const auto report = [self, channel, run](NotificationTestStatus status) {
                if (!self || self->test(channel).run != run)
                    return;
                self->test(channel).lastStatus = std::move(status);
                self->redraw();
            };
            // Detached rather than awaited: the button is released as soon as the message is
            // queued, while the status line goes on changing as reports arrive.
            platform::runDetached(m_monitor->monitor(channel, report, *result.outboxId, current),
                                  QStringLiteral("notification test status"));
            platform::ui::showTransientMessage(window(),
                                               QStringLiteral("Test notification queued."));
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        const QString text = onssd::ownFailureText(error);
        // An exception is shown twice, under the channel's button and in the error line at the
        // top, since it may come from the save as well as from the test request.
        test(channel).lastStatus = onssd::failedTestStatus(text);
        m_error = text;
    }
    if (!self)
        co_return;
    // Reached after a queued, refused or failed test alike. The redraw also paints the lastStatus
    // and m_error set above.
    test(channel).busy = false;
    redraw();
}
