/*
 * Shows recent notification deliveries beside a card of test actions, and reloads the list after a
 * test has run. reload() starts two independent loads, one for deliveries and one for users, each
 * with its own ticket so that a load overtaken by a newer one changes nothing. m_listPhase says
 * what redrawList() draws. A click goes through start(), which turns away an action that is
 * already running, then to the matching request method, and all four of these hand their call to
 * runAction(). That method raises and lowers the busy flags, which redrawActions() copies onto the
 * buttons.
 */
#include "screens/office/settings/office_notification_delivery_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

Q_LOGGING_CATEGORY(lcNotificationDelivery, "plimsorra.office.notification_delivery")

namespace office_notification_delivery_screen_detail {

namespace P = AppPalette;

// Both values go in with one arg call, so a display name that itself contains %2 is shown as it is
// rather than replaced by the role. With the name "A" and the role value "b" the label reads "A
// (b)".
QString userChoiceLabel(const AppUser &user)
{
    return QStringLiteral("%1 (%2)").arg(user.displayName, userRoleWireValue(user.role));
}

// One delivery: title, status line, the last error when there is one, the token line, and the
// retry mark at the right end.
QWidget *diagnosticRow(const NotificationDeliveryDiagnostic &diagnostic, bool divider)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("diagnosticRow"));
    QHBoxLayout *row = OfficeAdminTable::rowLine(holder, QMargins(14, 10, 14, 10), 12,
                                                 divider ? OfficeAdminTable::divider() : nullptr);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *title
        = OfficeDetailParts::text(diagnostic.title, AppType::body, AppWeight::bold, P::ink);
    title->setObjectName(QStringLiteral("diagnosticTitleLabel"));
    texts->addWidget(title);
    // One pass: the backend's status and channel texts are not read for placeholders.
    QLabel *status = OfficeDetailParts::text(
        QStringLiteral("%1 · %2 · attempts %3")
            .arg(diagnostic.status, diagnostic.channel, QString::number(diagnostic.attemptCount)),
        AppType::caption, AppWeight::regular, P::slate);
    status->setObjectName(QStringLiteral("diagnosticStatusLabel"));
    texts->addWidget(status);
    // An error that is present but empty is treated like none, so the row gets no blank line.
    if (diagnostic.lastError && !diagnostic.lastError->isEmpty()) {
        QLabel *error = OfficeDetailParts::text(*diagnostic.lastError, AppType::caption,
                                                AppWeight::regular, P::red);
        error->setObjectName(QStringLiteral("diagnosticErrorLabel"));
        texts->addWidget(error);
    }
    QLabel *token
        = OfficeDetailParts::text(diagnostic.hasActiveToken ? QStringLiteral("Active token present")
                                                            : QStringLiteral("No active token"),
                                  AppType::caption, AppWeight::regular, P::slate);
    token->setObjectName(QStringLiteral("diagnosticTokenLabel"));
    texts->addWidget(token);
    row->addLayout(texts, 1);
    const bool retry = diagnostic.isRetryEligible();
    QLabel *mark
        = MaterialIcons::label(retry ? QStringLiteral("schedule") : QStringLiteral("check_circle"),
                               20, retry ? P::amber : P::green);
    mark->setObjectName(QStringLiteral("diagnosticMarkLabel"));
    mark->setProperty("retryEligible", retry);
    mark->setAccessibleName(retry ? QStringLiteral("Awaiting delivery")
                                  : QStringLiteral("Settled"));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    return holder;
}

} // namespace office_notification_delivery_screen_detail

namespace onds = office_notification_delivery_screen_detail;

OfficeNotificationDeliveryScreen::OfficeNotificationDeliveryScreen(QWidget *parent)
    : OfficeNotificationDeliveryScreen(Options{}, parent)
{ }

OfficeNotificationDeliveryScreen::OfficeNotificationDeliveryScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
    , m_ownDialogs(this)
{
    setObjectName(QStringLiteral("officeNotificationDeliveryScreen"));
    // Options may carry no dialogs; the screen then uses its own member, so requestTargetPush()
    // can use m_dialogs without a check. A pointer passed in must outlive the screen's use of it.
    if (!m_dialogs)
        m_dialogs = &m_ownDialogs;
    const bool desktop = OfficeShellScope::useDesktopChrome(parent);
    QWidget *header = officeSubpageHeader(
        QStringLiteral("Notification delivery"),
        QStringLiteral("Recent push delivery attempts and labelled test actions."), {}, false,
        desktop, this);
    // Named as the office scaffold names a page's title, by which the shell finds it.
    if (auto *title = header->findChild<QLabel *>(QStringLiteral("headlineTitleLabel")))
        title->setObjectName(QStringLiteral("pageTitleLabel"));
    // These two build the widgets that later methods write to: the card makes m_userChoice and the
    // buttons, the column makes m_listLayout. Both must run before reload(), whose redrawList()
    // and fillUsers() use them at once.
    QWidget *actions = testActionsCard();
    QWidget *list = diagnosticsColumn();
    if (desktop)
        OfficeAdminTable::framePage(this, {header, new OfficeDesktopColumns({actions}, {list})},
                                    [this] { reload(); });
    else
        OfficeAdminTable::framePage(this, {header, actions, list}, [this] { reload(); });
    reload();
}

OfficeNotificationDeliveryScreen::~OfficeNotificationDeliveryScreen() = default;

QWidget *OfficeNotificationDeliveryScreen::diagnosticsColumn()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("diagnosticsColumn"));
    m_listLayout = OfficeLayouts::column(holder);
    return holder;
}

// Builds the card and wires the buttons. Four of them go through start() and so obey the busy
// flags; the settings button only navigates, so it needs neither a flag nor a member.
QWidget *OfficeNotificationDeliveryScreen::testActionsCard()
{
    using Variant = OfficeBusyButton::Variant;
    m_ownPushButton = new OfficeBusyButton(QStringLiteral("Test push to my device"),
                                           QStringLiteral("notifications"), Variant::filled);
    m_ownPushButton->setObjectName(QStringLiteral("testPushToMeButton"));
    m_inAppButton = new OfficeBusyButton(QStringLiteral("Test in-app to me"),
                                         QStringLiteral("inbox"), Variant::outlined);
    m_inAppButton->setObjectName(QStringLiteral("testInAppButton"));
    auto *pair = new QWidget;
    auto *flow = new FlowLayout(pair, 8, 8, Qt::AlignLeft);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(m_ownPushButton);
    flow->addWidget(m_inAppButton);

    m_userChoice = new QComboBox;
    m_userChoice->setObjectName(QStringLiteral("testPushUserCombo"));
    m_userChoice->setAccessibleName(QStringLiteral("Test push to user"));
    m_userChoice->setPlaceholderText(QStringLiteral("Choose a user"));
    m_userChoice->setMinimumHeight(40);
    connect(m_userChoice, &QComboBox::activated, this,
            &OfficeNotificationDeliveryScreen::onUserChosen);
    auto *choiceLabel
        = OfficeDetailParts::text(QStringLiteral("Test push to user"), AppType::caption,
                                  AppWeight::semiBold, AppPalette::slate);
    choiceLabel->setBuddy(m_userChoice);

    m_targetPushButton = new OfficeBusyButton(QStringLiteral("Send test push to selected user"),
                                              QStringLiteral("person_search"), Variant::outlined);
    m_targetPushButton->setObjectName(QStringLiteral("testPushToUserButton"));
    m_evaluationButton = new OfficeBusyButton(QStringLiteral("Evaluate shift reminders"),
                                              QStringLiteral("alarm"), Variant::outlined);
    m_evaluationButton->setObjectName(QStringLiteral("evaluateShiftRemindersButton"));
    auto *settings = new OfficeBusyButton(QStringLiteral("Notification settings"),
                                          QStringLiteral("settings"), Variant::text);
    settings->setObjectName(QStringLiteral("notificationSettingsButton"));

    connect(m_ownPushButton, &QPushButton::clicked, this, [this] { start(Action::ownPush); });
    connect(m_inAppButton, &QPushButton::clicked, this, [this] { start(Action::inApp); });
    connect(m_targetPushButton, &QPushButton::clicked, this, [this] { start(Action::targetPush); });
    connect(m_evaluationButton, &QPushButton::clicked, this, [this] { start(Action::evaluation); });
    connect(settings, &QPushButton::clicked, this,
            [] { OfficeNavigation::go(QStringLiteral("/office/settings/notifications")); });

    auto *content = new QWidget;
    auto *layout = OfficeLayouts::column(content, 10);
    layout->addWidget(pair);
    layout->addWidget(choiceLabel);
    layout->addWidget(m_userChoice);
    layout->addWidget(officeRecordCell(m_targetPushButton));
    layout->addWidget(officeRecordCell(m_evaluationButton));
    layout->addWidget(officeRecordCell(settings));
    OfficeSubpageSection::Options section;
    section.title = QStringLiteral("Test actions");
    section.child = content;
    section.childPadding = QMargins(14, 12, 14, 14);
    auto *card = new OfficeSubpageSection(std::move(section));
    card->setObjectName(QStringLiteral("testActionsCard"));
    return card;
}

// Puts the screen back to loading and starts both loads without waiting for either. The users are
// cleared and the box redrawn at once, but m_selectedUser is kept, so fillUsers() can choose the
// same person again when the new list arrives. The old deliveries stay in m_diagnostics, hidden by
// the loading phase until a load replaces them.
void OfficeNotificationDeliveryScreen::reload()
{
    m_listPhase = ListPhase::loading;
    m_users.clear();
    redrawList();
    fillUsers();
    platform::runDetached(loadDiagnostics(m_diagnosticsLoads.next()),
                          QStringLiteral("notification delivery list"));
    platform::runDetached(loadUsers(m_userLoads.next()),
                          QStringLiteral("notification delivery users"));
}

// Fetches the deliveries and records either the list or the failure text, then redraws. The ticket
// is checked after the wait in both outcomes: a slow failure of an earlier load must not replace
// the list a later one has drawn, any more than a slow success may.
QCoro::Task<> OfficeNotificationDeliveryScreen::loadDiagnostics(platform::Generation::Ticket ticket)
{
    const NotificationDeliveryService delivery = m_delivery;
    try {
        QList<NotificationDeliveryDiagnostic> diagnostics = co_await delivery.listDiagnostics();
        if (!ticket.isCurrent())
            co_return;
        m_diagnostics = std::move(diagnostics);
        m_listPhase = ListPhase::loaded;
    } catch (const std::exception &error) {
        if (!ticket.isCurrent())
            co_return;
        m_listFailure = OfficeAdminTable::failureText(error);
        m_listPhase = ListPhase::failed;
    }
    redrawList();
}

// A failure here is only logged and leaves the box empty. The delivery list has its own load and
// does not depend on this one, and neither do the test actions that need no chosen user.
QCoro::Task<> OfficeNotificationDeliveryScreen::loadUsers(platform::Generation::Ticket ticket)
{
    UserService users = m_userService;
    try {
        QList<AppUser> loaded = co_await users.getUsers();
        if (!ticket.isCurrent())
            co_return;
        m_users = std::move(loaded);
    } catch (const std::exception &error) {
        if (!ticket.isCurrent())
            co_return;
        qCInfo(lcNotificationDelivery).noquote() << "Members unavailable:" << error.what();
        m_users.clear();
    }
    fillUsers();
}

// Rebuilds the box from m_users in the same order, one entry each, which is what lets
// onUserChosen() use an entry's index as an index into m_users.
void OfficeNotificationDeliveryScreen::fillUsers()
{
    const QSignalBlocker blocker(m_userChoice);
    m_userChoice->clear();
    int selected = -1;
    for (const AppUser &user : std::as_const(m_users)) {
        // The count before adding is the index the entry is about to get: with the chosen user
        // second of three, it is 1. If nobody matches, selected stays -1 and the box shows its
        // placeholder.
        if (m_selectedUser && m_selectedUser->id == user.id)
            selected = m_userChoice->count();
        m_userChoice->addItem(onds::userChoiceLabel(user), user.id);
    }
    m_userChoice->setCurrentIndex(selected);
}

void OfficeNotificationDeliveryScreen::onUserChosen(int index)
{
    // Guards the at() call below, which requires an index within the list. The user is then
    // copied, so the choice survives m_users being cleared by a reload.
    if (index < 0 || index >= m_users.size())
        return;
    m_selectedUser = m_users.at(index);
    redrawActions();
}

void OfficeNotificationDeliveryScreen::redrawList()
{
    // takeAt() hands over the layout item but leaves its widget alive, so both have to be dealt
    // with. The refresh button sits in this content and its click leads here through reload(), so
    // deleting the widget directly would destroy the button while its signal is still being
    // delivered.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    QWidget *content = nullptr;
    switch (m_listPhase) {
    case ListPhase::loading:
        content = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                     QStringLiteral("Loading delivery diagnostics…"), true);
        break;
    case ListPhase::failed:
        content
            = new AsyncStateCard(QStringLiteral("error_outline"),
                                 QStringLiteral("Unable to load diagnostics: ") + m_listFailure);
        break;
    case ListPhase::loaded:
        if (m_diagnostics.isEmpty()) {
            content = new AsyncStateCard(QStringLiteral("notifications_off"),
                                         QStringLiteral("No recent push delivery records for "
                                                        "this company."));
            break;
        }
        auto *rows = new QWidget;
        auto *rowsLayout = OfficeLayouts::column(rows, 0);
        // Rows but the last get a divider: with three, indexes 0 and 1 satisfy index + 1 < 3 and
        // index 2 does not.
        for (qsizetype index = 0; index < m_diagnostics.size(); ++index) {
            rowsLayout->addWidget(
                onds::diagnosticRow(m_diagnostics.at(index), index + 1 < m_diagnostics.size()));
        }
        auto *refresh = new QToolButton;
        refresh->setObjectName(QStringLiteral("refreshDiagnosticsButton"));
        refresh->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 20, AppPalette::brandBlue));
        refresh->setToolTip(QStringLiteral("Refresh"));
        refresh->setAccessibleName(QStringLiteral("Refresh"));
        refresh->setAutoRaise(true);
        connect(refresh, &QToolButton::clicked, this, &OfficeNotificationDeliveryScreen::reload);
        OfficeSubpageSection::Options section;
        section.title = QStringLiteral("Recent deliveries");
        section.child = rows;
        section.trailing = refresh;
        content = new OfficeSubpageSection(std::move(section));
        content->setObjectName(QStringLiteral("recentDeliveriesSection"));
        break;
    }
    m_listLayout->addWidget(content);
}

// Returns a reference, so the same lookup both tests the flag in start() and sets it in
// runAction(). evaluation leaves the switch and takes the return at the end, which also gives the
// function a value on every path.
bool &OfficeNotificationDeliveryScreen::busy(Action action)
{
    switch (action) {
    case Action::ownPush:
        return m_ownPushBusy;
    case Action::inApp:
        return m_inAppBusy;
    case Action::targetPush:
        return m_targetPushBusy;
    case Action::evaluation:
        break;
    }
    return m_evaluationBusy;
}

void OfficeNotificationDeliveryScreen::redrawActions()
{
    m_ownPushButton->setBusy(m_ownPushBusy);
    // Only the own-push and evaluation buttons show a spinner; the others are just disabled.
    m_inAppButton->setAvailable(!m_inAppBusy);
    m_targetPushButton->setAvailable(!m_targetPushBusy);
    m_evaluationButton->setBusy(m_evaluationBusy);
}

// Starts the chosen action unless it is already running. QCoro tasks run at once up to their first
// suspension, so for three of the actions runAction() has set the flag before this returns and the
// next click is turned away. targetPush asks for confirmation first, so its flag is not yet set at
// that point.
void OfficeNotificationDeliveryScreen::start(Action action)
{
    if (busy(action))
        return;
    switch (action) {
    case Action::ownPush:
        platform::runDetached(requestTestPush(), QStringLiteral("test push to my device"));
        break;
    case Action::inApp:
        platform::runDetached(requestTestInApp(), QStringLiteral("test in-app notification"));
        break;
    case Action::targetPush:
        platform::runDetached(requestTargetPush(), QStringLiteral("test push to a user"));
        break;
    case Action::evaluation:
        platform::runDetached(requestShiftReminderEvaluation(),
                              QStringLiteral("shift reminder evaluation"));
        break;
    }
}

// Runs one test call with its busy flag raised. call and message are taken by value, so they are
// kept in the coroutine's frame; the services captured in call therefore outlive the request even
// if the screen does not.
QCoro::Task<> OfficeNotificationDeliveryScreen::runAction(
    Action action, std::function<QCoro::Task<NotificationTestResult>()> call,
    std::function<QString(const NotificationTestResult &)> message)
{
    // The QPointer turns null when the screen is destroyed during the wait, and it is looked at
    // before any member is used again.
    QPointer<OfficeNotificationDeliveryScreen> self(this);
    busy(action) = true;
    redrawActions();
    NotificationTestResult result;
    try {
        result = co_await call();
    } catch (...) {
        // Not caught here: the failure goes on to the handler of detached work.
        if (self) {
            busy(action) = false;
            redrawActions();
        }
        throw;
    }
    if (!self)
        co_return;
    // A refused test also ends here, with message() choosing the text. reload() only starts the
    // loads, so the button is free again while the list may still be loading.
    platform::ui::showTransientMessage(window(), message(result));
    reload();
    busy(action) = false;
    redrawActions();
}

QCoro::Task<> OfficeNotificationDeliveryScreen::requestTestPush()
{
    QCoro::Task<> run = runAction(
        Action::ownPush,
        [service = m_settingsService]() mutable {
            return service.requestTestNotification(NotificationChannel::push);
        },
        [](const NotificationTestResult &result) {
            return result.accepted ? QStringLiteral("Test push queued.") : result.message;
        });
    co_await std::move(run);
}

QCoro::Task<> OfficeNotificationDeliveryScreen::requestTestInApp()
{
    QCoro::Task<> run = runAction(
        Action::inApp, [delivery = m_delivery] { return delivery.requestTestInAppNotification(); },
        [](const NotificationTestResult &result) {
            return result.accepted ? QStringLiteral("Test in-app notification created.")
                                   : result.message;
        });
    co_await std::move(run);
}

QCoro::Task<> OfficeNotificationDeliveryScreen::requestTargetPush()
{
    if (!m_selectedUser) {
        platform::ui::showTransientMessage(window(), QStringLiteral("Select a user to test."));
        co_return;
    }
    // Copied before the question is asked, so the name shown in it, the id sent and the name in
    // the final message belong to one user even if the choice changes meanwhile.
    const AppUser user = *m_selectedUser;
    QPointer<OfficeNotificationDeliveryScreen> self(this);
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Send test push?");
    request.text
        = QStringLiteral("Queue a labelled test push notification for %1?").arg(user.displayName);
    request.confirmLabel = QStringLiteral("Send test");
    const bool confirmed = co_await m_dialogs->confirm(request);
    // The flag is checked again because start() looked at it before the question, when it was not
    // yet raised; another push could have begun in the meantime. self comes first, since
    // m_targetPushBusy belongs to the screen.
    if (!self || !confirmed || m_targetPushBusy)
        co_return;
    QCoro::Task<> run = runAction(
        Action::targetPush,
        [delivery = m_delivery, id = user.id] { return delivery.requestTestPushForUser(id); },
        [name = user.displayName](const NotificationTestResult &result) {
            return result.accepted ? QStringLiteral("Test push queued for %1.").arg(name)
                                   : result.message;
        });
    co_await std::move(run);
}

QCoro::Task<> OfficeNotificationDeliveryScreen::requestShiftReminderEvaluation()
{
    // No chosen user is allowed here: the target stays empty and is passed on as such. Unlike the
    // other tests, this one shows the result's message whether or not it was accepted.
    std::optional<QString> target;
    if (m_selectedUser)
        target = m_selectedUser->id;
    QCoro::Task<> run = runAction(
        Action::evaluation,
        [delivery = m_delivery, target] {
            return delivery.requestTestEvaluateShiftReminders(target);
        },
        [](const NotificationTestResult &result) { return result.message; });
    co_await std::move(run);
}
