/*
 * Builds a page that broadcasts one typed message to the active drivers and shows how the send
 * went. Two detached loads start in the constructor: the company load moves the page from the
 * loading card to the form or to a failure card, while the driver count only fills a line of that
 * form. The coroutines write their results into fields, and redraw copies those fields into
 * whatever labels the current phase has. The message field is created once and moved between
 * phases, whereas the widgets around it are rebuilt by each showPhase. A send reuses its
 * idempotency key only when the same message is retried after a failure.
 */
#include "screens/office/comms/office_send_notification_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "comms/office_notification_settings_validator.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

Q_LOGGING_CATEGORY(lcSendNotification, "plimsorra.office.send_notification")

OfficeSendNotificationScreen::OfficeSendNotificationScreen(QWidget *parent)
    : OfficeSendNotificationScreen(Options{}, parent)
{ }

// The key source comes from the options when the caller gives one, otherwise from a default one.
// The body layout and the message field must exist before the first showPhase, which empties the
// one and dereferences the other.
OfficeSendNotificationScreen::OfficeSendNotificationScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_keys(options.keys.value_or(OfficeBroadcastIdempotencyKeys()))
{
    setObjectName(QStringLiteral("officeSendNotificationScreen"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sendNotificationBody"));
    m_bodyLayout = OfficeLayouts::column(body, 16);
    OfficeAdminTable::framePage(this, {body}, {});

    // The field lives as long as the page, whichever view shows it.
    // A phone's field starts a line shorter, so the Send button stays in sight over the
    // keyboard.
    const int fewestLines = OfficeShellScope::useDesktopChrome(this) ? 5 : 4;
    m_message = OfficeAdminTable::linesField(QStringLiteral("messageEdit"), fewestLines, 6);
    m_message->setProperty("key", QStringLiteral("office-send-notification-message"));
    m_message->setAccessibleName(QStringLiteral("Message"));
    m_message->setPlaceholderText(
        QStringLiteral("Please report to the office before starting your next shift."));
    // Covers typing and pasting alike, so an overlong text is cut as soon as it arrives and the
    // counter follows each edit.
    connect(m_message, &QPlainTextEdit::textChanged, this,
            &OfficeSendNotificationScreen::limitMessage);
    auto *sendShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Lets the shortcut fire while the focus is in a child such as the message field, but not from
    // widgets outside this page.
    sendShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sendShortcut, &QShortcut::activated, this, &OfficeSendNotificationScreen::send);

    showPhase(Phase::loading);
    platform::runDetached(loadCompany(), QStringLiteral("send notification company"));
    resetIdempotencyKey();
    platform::runDetached(loadDriverCount(), QStringLiteral("send notification driver count"));
}

// In the loaded phase the field has a parent and is destroyed with the page's widget tree. In the
// other phases showPhase has left it without a parent, so Qt's deletion of children would not
// reach it.
OfficeSendNotificationScreen::~OfficeSendNotificationScreen()
{
    // Owned by the page, not by whichever view last showed it.
    if (m_message && !m_message->parent())
        delete m_message;
}

// Called once at start, after a successful send, and before a send whose text differs from the one
// that failed. Between those points the key stays the same, which is what ties a retry to its
// first attempt.
void OfficeSendNotificationScreen::resetIdempotencyKey()
{
    m_idempotencyKey = m_keys.next();
}

QCoro::Task<> OfficeSendNotificationScreen::loadCompany()
{
    // The page can be closed while the request is pending, so each path after the await tests this
    // pointer before touching a member. The service is copied into the coroutine for the same
    // reason: the copy outlives the page.
    QPointer<OfficeSendNotificationScreen> self(this);
    CompanyService companies = m_companyService;
    try {
        Company company = co_await companies.getCurrentCompany();
        if (!self)
            co_return;
        // Stored before the phase changes, because the loaded headline reads the company's name
        // from this field.
        m_company = std::move(company);
        showPhase(Phase::loaded);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCWarning(lcSendNotification).noquote() << "Company load failed:" << error.what();
        showPhase(Phase::failed);
    }
}

// Runs independently of the company load, and either may finish first. If the count arrives while
// the loading card is still up, redraw does nothing and the value waits in m_driverCount until
// showPhase ends with its own redraw.
QCoro::Task<> OfficeSendNotificationScreen::loadDriverCount()
{
    QPointer<OfficeSendNotificationScreen> self(this);
    m_counting = true;
    redraw();
    OfficeBroadcastService broadcasts = m_broadcastService;
    try {
        const int count = co_await broadcasts.countActiveDrivers();
        if (!self)
            co_return;
        m_driverCount = count;
        m_counting = false;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_counting = false;
        // Shares the error line with sending, so the next valid send clears it. A failed count
        // does not block sending.
        m_error = UserFacingError::from(error);
    }
    redraw();
}

QWidget *OfficeSendNotificationScreen::headline(const QString &subtitle)
{
    auto *headline = new OfficeHubPremiumHeadline(QStringLiteral("Send notification"), subtitle,
                                                  OfficeShellScope::useOnBrandChrome(this));
    headline->setObjectName(QStringLiteral("sendNotificationHeadline"));
    // Named as the office scaffold names a page's title, by which the shell finds it.
    if (auto *title = headline->findChild<QLabel *>(QStringLiteral("headlineTitleLabel")))
        title->setObjectName(QStringLiteral("pageTitleLabel"));
    return headline;
}

// Replaces the whole body with the widgets of the given phase. The order matters: rescue the
// message field, empty the layout, null the stale pointers, build anew, then redraw to fill the
// new labels from the fields.
void OfficeSendNotificationScreen::showPhase(Phase phase)
{
    m_phase = phase;
    // The field sits inside the form card, so it has to leave that card before the card is
    // retired, or the typed text and its connections would go with it.
    if (m_message->parentWidget()) {
        m_message->parentWidget()->layout()->removeWidget(m_message);
        m_message->setParent(nullptr);
    }
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        // takeAt hands over the layout item, not just the widget, so the item has to be deleted
        // separately.
        delete item;
    }
    // These pointed into the card just retired. Only the loaded phase sets them again, through
    // formCard; limitMessage relies on the counter being null elsewhere.
    m_recipientLine = nullptr;
    m_counter = nullptr;
    m_messageProblemLabel = nullptr;
    m_errorLabel = nullptr;
    m_successLabel = nullptr;
    m_sendButton = nullptr;
    switch (phase) {
    case Phase::loading:
        m_bodyLayout->addWidget(headline(QStringLiteral("Loading company…")));
        m_bodyLayout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                                   QStringLiteral("Loading company…"), true));
        break;
    case Phase::failed:
        m_bodyLayout->addWidget(headline(QStringLiteral("Unable to load company.")));
        m_bodyLayout->addWidget(new AsyncStateCard(QStringLiteral("error_outline"),
                                                   QStringLiteral("Unable to load company.")));
        break;
    case Phase::loaded: {
        m_bodyLayout->addWidget(headline(QStringLiteral("Broadcast to all active drivers at %1.")
                                             .arg(m_company ? m_company->name : QString())));
        m_bodyLayout->addWidget(formCard());
        const bool onBrand = OfficeShellScope::useOnBrandChrome(this);
        const QColor backColor = onBrand ? AppPalette::white : AppPalette::brandBlue;
        auto *back
            = new QPushButton(MaterialIcons::icon(QStringLiteral("arrow_back"), 18, backColor),
                              QStringLiteral("Back"));
        back->setObjectName(QStringLiteral("backButton"));
        back->setProperty("variant", QStringLiteral("text"));
        back->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; }").arg(AppPalette::css(backColor)));
        connect(back, &QPushButton::clicked, this, [] { OfficeNavigation::back(); });
        auto *backRow = new QHBoxLayout;
        backRow->addWidget(back);
        backRow->addStretch(1);
        // The row is wrapped in a widget because the clearing loop above retires widgets only.
        // Added as a bare layout, its item would report no widget and the button would stay
        // behind.
        auto *holder = new QWidget;
        holder->setLayout(backRow);
        backRow->setContentsMargins(0, 0, 0, 0);
        m_bodyLayout->addWidget(holder);
        break;
    }
    }
    m_bodyLayout->addStretch(1);
    redraw();
}

QWidget *OfficeSendNotificationScreen::recipientSummary()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("recipientSummary"));
    auto *row = OfficeLayouts::row(block, 12);
    // The text is an icon name that the Material Icons font draws as a single glyph; in an
    // ordinary font the word itself would appear.
    auto *tile = new QLabel(QStringLiteral("groups"));
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFont(MaterialIcons::font(22));
    tile->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; }")
            .arg(AppPalette::css(AppPalette::brandBlue), AppPalette::css(AppPalette::paleBlue)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    texts->addWidget(OfficeDetailParts::text(QStringLiteral("All drivers"), 15, AppWeight::bold,
                                             AppPalette::ink));
    // Left empty here; redraw writes it from the counting flag and the driver count.
    m_recipientLine
        = OfficeDetailParts::text(QString(), AppType::label, AppWeight::regular, AppPalette::slate);
    m_recipientLine->setObjectName(QStringLiteral("recipientLineLabel"));
    texts->addWidget(m_recipientLine);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return block;
}

// Builds a new card around the existing message field and sets the label and button pointers that
// redraw dereferences, so it must finish before redraw runs in the loaded phase.
QWidget *OfficeSendNotificationScreen::formCard()
{
    auto *messageColumn = new QWidget;
    auto *messageLayout = OfficeLayouts::column(messageColumn, 4);
    QLabel *label = OfficeDetailParts::text(QStringLiteral("Message"), AppType::caption,
                                            AppWeight::semiBold, AppPalette::slate);
    label->setBuddy(m_message);
    messageLayout->addWidget(label);
    // Adding the field to this layout also makes it a child of the card, which owns it until
    // showPhase takes it out again.
    messageLayout->addWidget(m_message);
    m_messageProblemLabel
        = OfficeDetailParts::text(QString(), AppType::caption, AppWeight::regular, AppPalette::red);
    m_messageProblemLabel->setObjectName(QStringLiteral("messageProblemLabel"));
    messageLayout->addWidget(m_messageProblemLabel);
    m_counter = OfficeDetailParts::text(QString(), AppType::caption, AppWeight::regular,
                                        AppPalette::slate);
    m_counter->setObjectName(QStringLiteral("messageCounterLabel"));
    m_counter->setAlignment(Qt::AlignRight);
    messageLayout->addWidget(m_counter);

    // Side by side under desktop chrome where the card is wide enough, else stacked.
    OfficeSplit::Options split;
    split.spacing = 20;
    split.stackedSpacing = 18;
    split.equalHeights = false;
    auto *pair = new OfficeSplit({recipientSummary(), messageColumn}, split);
    pair->setObjectName(QStringLiteral("broadcastFormColumns"));

    m_errorLabel
        = OfficeDetailParts::text(QString(), AppType::label, AppWeight::regular, AppPalette::red);
    m_errorLabel->setObjectName(QStringLiteral("sendErrorLabel"));
    m_successLabel = OfficeDetailParts::text(QString(), AppType::label, AppWeight::semiBold,
                                             AppPalette::green);
    m_successLabel->setObjectName(QStringLiteral("sendSuccessLabel"));
    m_sendButton = new OfficeBusyButton(QStringLiteral("Send"), QStringLiteral("send"),
                                        OfficeBusyButton::Variant::filled);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    connect(m_sendButton, &QPushButton::clicked, this, &OfficeSendNotificationScreen::send);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_sendButton);

    auto *content = new QWidget;
    auto *layout = OfficeLayouts::column(content, 12);
    layout->addWidget(pair);
    layout->addWidget(m_errorLabel);
    layout->addWidget(m_successLabel);
    layout->addLayout(buttonRow);
    auto *card = new OfficeDashboardSurfaceCard(content);
    card->setObjectName(QStringLiteral("sendNotificationCard"));
    return card;
}

// Keeps the text within the validator's maximum and updates the counter. Lengths are QString
// sizes, that is UTF-16 units, so an emoji outside the basic plane counts as 2.
void OfficeSendNotificationScreen::limitMessage()
{
    const QString text = m_message->toPlainText();
    if (text.size() > OfficeBroadcastMessageValidator::kMaximumLength) {
        // Without the blocker setPlainText would emit textChanged and enter this method again. The
        // counter is still right, as it is set below from the shortened text.
        const QSignalBlocker blocker(m_message);
        m_message->setPlainText(text.left(OfficeBroadcastMessageValidator::kMaximumLength));
        // setPlainText puts the cursor at the start, so someone typing at the limit would
        // otherwise carry on in front of their own text.
        m_message->moveCursor(QTextCursor::End);
    }
    if (m_counter) {
        m_counter->setText(QStringLiteral("%1/%2").arg(
            QString::number(m_message->toPlainText().size()),
            QString::number(OfficeBroadcastMessageValidator::kMaximumLength)));
    }
}

// Safe to call in any phase, since it returns early unless the form exists. Problem, error and
// success lines are hidden when their optional is empty, so they take no room.
void OfficeSendNotificationScreen::redraw()
{
    if (m_phase != Phase::loaded)
        return;
    m_recipientLine->setText(OfficeBroadcastPresentation::recipientLine(m_counting, m_driverCount));
    m_messageProblemLabel->setText(m_messageProblem.value_or(QString()));
    m_messageProblemLabel->setVisible(m_messageProblem.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    m_successLabel->setText(m_success.value_or(QString()));
    m_successLabel->setVisible(m_success.has_value());
    m_sendButton->setBusy(m_sending);
    m_message->setEnabled(!m_sending);
    // A newly built counter is blank and no edit has happened to fill it, so it is refreshed here.
    limitMessage();
}

// Shared by the button and the shortcut. The shortcut does not depend on the button's state, so
// the checks that refuse a send are in sendTask.
void OfficeSendNotificationScreen::send()
{
    platform::runDetached(sendTask(), QStringLiteral("send notification"));
}

QCoro::Task<> OfficeSendNotificationScreen::sendTask()
{
    // m_sending is set before the first await, so a second click or key press during a send ends
    // here instead of broadcasting twice.
    if (m_sending || m_phase != Phase::loaded)
        co_return;
    const QString text = m_message->toPlainText();
    // Assigned on each attempt, so a valid text also clears the problem left by an earlier one. An
    // invalid text returns before the key or the failed message is touched.
    m_messageProblem = OfficeBroadcastMessageValidator::validate(text);
    if (m_messageProblem) {
        redraw();
        co_return;
    }
    // The kept key belongs to the message that failed; a different message is a new send, which
    // a replay of the earlier key would wrongly report as already sent.
    if (m_failedMessage && *m_failedMessage != text.trimmed())
        resetIdempotencyKey();
    // Forgotten once compared; the catch below records it again if this attempt fails too. For
    // example, "Call in" fails under key K1: sending "Call in " again trims to the same text and
    // reuses K1, while "Call me" gets K2.
    m_failedMessage.reset();
    QPointer<OfficeSendNotificationScreen> self(this);
    m_sending = true;
    m_error.reset();
    m_success.reset();
    redraw();
    OfficeBroadcastService broadcasts = m_broadcastService;
    const QString key = m_idempotencyKey;
    try {
        const OfficeBroadcastResult result = co_await broadcasts.sendBroadcast(key, text);
        if (!self)
            co_return;
        m_success = OfficeBroadcastPresentation::successSentence(result);
        m_sending = false;
        // The used key is spent, so typing the same words again later counts as a new broadcast
        // and not as a repeat of this one.
        resetIdempotencyKey();
        // Emits textChanged, which brings the counter back to zero.
        m_message->clear();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_error = UserFacingError::from(error);
        m_sending = false;
        // The key is deliberately not renewed here, and the text stays in the field for a retry.
        // It is stored trimmed because the next send compares trimmed text.
        m_failedMessage = text.trimmed();
    }
    redraw();
}
