/*
 * Lists a driver's own absence requests by filter, with the holiday balance above them, and lets
 * drafts be submitted or deleted. Each reload takes a new ticket from m_loads and starts two
 * loads, one for the list and one for the allowance; a load whose ticket is out of date drops its
 * result. Both write to members and call render, which rebuilds the body from them. Running draft
 * actions are kept by request id in m_draftActions and not in the cards, so a card rebuilt
 * meanwhile still shows its action.
 */
#include "screens/driver/availability/driver_availability_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/session_state.h"
#include "availability/driver_availability_service.h"
#include "backend/storage_gateway.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/availability/driver_availability_request_screen.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_availability_views.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

using Filter = DriverAvailabilityFilter;
using ListTexts = DriverAvailabilityPresentation;

// The position of a filter here must equal its enum value: the pills are selected with
// int(filter), and a chosen pill is turned back into a filter by indexing this array. The
// constructor also splits the pill rows by enum order, at rejected.
const Filter kAvailabilityFilters[]
    = {Filter::upcoming, Filter::pending, Filter::approved, Filter::rejected, Filter::history};

// Statuses without a case of their own, such as draft, get the plain event icon, so a new status
// compiles without one.
QString availabilityStatusIcon(AvailabilityRequestStatus status)
{
    switch (status) {
    case AvailabilityRequestStatus::approved:
        return QStringLiteral("check_circle");
    case AvailabilityRequestStatus::submitted:
        return QStringLiteral("hourglass_top");
    case AvailabilityRequestStatus::rejected:
        return QStringLiteral("cancel");
    case AvailabilityRequestStatus::recordedByOffice:
        return QStringLiteral("medical_services");
    default:
        return QStringLiteral("event");
    }
}

// The disabled look is part of the style sheet, so showDraftAction has to switch only the enabled
// state and the text.
QPushButton *availabilityCardButton(const char *name, const QString &text, bool filled)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setStyleSheet(
        QStringLiteral("QPushButton { min-height: 32px; padding: 0 14px; border-radius: 10px; "
                       "font-weight: 700; background: %1; color: %2; border: 1px solid %3; }"
                       "QPushButton:disabled { background: %4; color: %5; border-color: %4; }")
            .arg(filled ? AppPalette::css(AppPalette::brandBlue) : QStringLiteral("white"),
                 AppPalette::css(filled ? AppPalette::white : AppPalette::brandBlue),
                 AppPalette::css(AppPalette::brandBlue), AppPalette::css(AppPalette::borderBlue),
                 AppPalette::css(AppPalette::slate)));
    return button;
}

} // namespace

// The header, pills and frame must exist before the first render. The pills start from m_filter,
// so the highlighted pill and the first load agree.
DriverAvailabilityScreen::DriverAvailabilityScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_unique<DriverAvailabilityService>())
    , m_dialogs(std::make_unique<platform::ui::WidgetDialogs>(this))
{
    setObjectName(QStringLiteral("driverAvailabilityScreen"));
    m_frame = DriverPageFrame::fill(this, QStringLiteral("My availability"));
    m_frame->setBack(DriverPageFrame::backTo(m_router, AppRoutes::driverProfile));
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("newRequestButton"));
    add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 24, AppPalette::brandBlue));
    add->setToolTip(QStringLiteral("New request"));
    add->setAccessibleName(QStringLiteral("New request"));
    add->setAutoRaise(true);
    connect(add, &QToolButton::clicked, this, [this] {
        platform::runDetached(openNewRequest(), QStringLiteral("new availability request"));
    });
    m_frame->addTrailing(add);
    // The frame receives the task itself and can wait for it. The lambda is not a coroutine, so
    // the task does not depend on the lambda's capture staying alive.
    m_frame->setReload([this]() -> QCoro::Task<> { return reloadAll(); });

    m_header = new DriverListHeader;
    m_frame->content()->addWidget(m_header);
    QList<QStringList> rows = {{}, {}};
    for (const Filter filter : kAvailabilityFilters)
        rows[filter < Filter::rejected ? 0 : 1].append(ListTexts::filterLabel(filter));
    m_pills = new DriverFilterPillCard(rows, int(m_filter));
    connect(m_pills, &DriverFilterPillCard::chosen, this,
            [this](int index) { selectFilter(kAvailabilityFilters[index]); });
    m_frame->content()->addWidget(m_pills);
    render();
    reload();
}

DriverAvailabilityScreen::~DriverAvailabilityScreen() = default;

// Replaces the dialogs made in the constructor; must not be null, since deleteDraft calls through
// it unchecked.
void DriverAvailabilityScreen::setDialogs(std::unique_ptr<platform::ui::Dialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

void DriverAvailabilityScreen::reload()
{
    platform::runDetached(reloadAll(), QStringLiteral("availability list"));
}

// The new ticket makes loads still under way out of date. Both flags are set before render so that
// old rows are not shown. The allowance runs detached beside the list, so whoever awaits this
// method waits for the list alone.
QCoro::Task<> DriverAvailabilityScreen::reloadAll()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    m_listLoading = true;
    m_allowanceLoading = true;
    render();
    platform::runDetached(loadAllowance(ticket), QStringLiteral("holiday allowance"));
    co_await loadList(ticket, m_filter);
}

// The filter arrives by value, so this load keeps the one it was started with even if m_filter
// changes during the await.
QCoro::Task<> DriverAvailabilityScreen::loadList(platform::Generation::Ticket ticket,
                                                 DriverAvailabilityFilter filter)
{
    QPointer<DriverAvailabilityScreen> self(this);
    DriverAvailabilityService *service = m_service.get();
    QList<DriverAvailabilityRequest> requests;
    std::optional<QString> failure;
    try {
        std::optional<AvailabilityRequestStatus> status;
        std::optional<platform::DateTime> from;
        // Upcoming asks for approved requests from now on, approved for the same status without a
        // date limit. Pending and history set neither value and so ask for requests of any status.
        if (filter == Filter::upcoming || filter == Filter::approved)
            status = AvailabilityRequestStatus::approved;
        if (filter == Filter::rejected)
            status = AvailabilityRequestStatus::rejected;
        if (filter == Filter::upcoming)
            from = platform::Clock::nowUtc();
        requests = co_await service->listMyRequests(status, from);
        // Pending covers two statuses, but the query takes one, so the choice is made here: of a
        // submitted, a draft and a rejected request the first two remain.
        if (filter == Filter::pending) {
            QList<DriverAvailabilityRequest> waiting;
            for (const DriverAvailabilityRequest &request : requests) {
                if (request.status == AvailabilityRequestStatus::submitted
                    || request.status == AvailabilityRequestStatus::draft)
                    waiting.append(request);
            }
            requests = waiting;
        }
    } catch (...) {
        failure = driverListFailureText(std::current_exception());
    }
    // Checked after success and failure alike, so neither an old list nor an old error can replace
    // what a newer reload shows.
    if (!self || !ticket.isCurrent())
        co_return;
    m_listLoading = false;
    m_failure = failure;
    m_requests = failure ? QList<DriverAvailabilityRequest>() : requests;
    render();
    // The allowance load ends with the same test, so loaded goes out after the render of the load
    // that leaves nothing pending.
    if (!isLoading())
        emit loaded();
}

QCoro::Task<> DriverAvailabilityScreen::loadAllowance(platform::Generation::Ticket ticket)
{
    QPointer<DriverAvailabilityScreen> self(this);
    DriverAvailabilityService *service = m_service.get();
    const std::optional<DriverHolidayAllowance> allowance
        = co_await signedInHolidayAllowance(service);
    if (!self || !ticket.isCurrent())
        co_return;
    m_allowanceLoading = false;
    m_allowance = allowance;
    render();
    if (!isLoading())
        emit loaded();
}

// Choosing the current filter again does nothing and starts no load.
void DriverAvailabilityScreen::selectFilter(DriverAvailabilityFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    reload();
}

// Leaving the form without saving gives no convertible result, and the list then stays as it is.
QCoro::Task<> DriverAvailabilityScreen::openNewRequest()
{
    QPointer<DriverAvailabilityScreen> self(this);
    const QVariant result = co_await m_router.pushForResult(AppRoutes::driverAvailabilityNew);
    if (!self || !result.canConvert<DriverAvailabilityRequestResult>())
        co_return;
    const bool submitted = result.value<DriverAvailabilityRequestResult>()
        == DriverAvailabilityRequestResult::submitted;
    // A submitted request is shown under pending, a saved draft under history. The filter is set
    // directly because selectFilter returns early when it is unchanged, and the list must be
    // loaded again even then.
    m_filter = submitted ? Filter::pending : Filter::history;
    m_pills->setSelectedIndex(int(m_filter));
    reload();
}

// Allows one action per request: while a delete runs or waits for its answer, a submit of the same
// id returns false. The open card is updated in place, without a render.
bool DriverAvailabilityScreen::startDraftAction(const QString &requestId, DraftAction action)
{
    if (m_draftActions.contains(requestId))
        return false;
    m_draftActions.insert(requestId, action);
    for (QWidget *card : findChildren<QWidget *>(QStringLiteral("requestCard"))) {
        if (card->property("requestId").toString() == requestId)
            showDraftAction(card, requestId);
    }
    return true;
}

void DriverAvailabilityScreen::endDraftAction(const QString &requestId)
{
    m_draftActions.remove(requestId);
    for (QWidget *card : findChildren<QWidget *>(QStringLiteral("requestCard"))) {
        if (card->property("requestId").toString() == requestId)
            showDraftAction(card, requestId);
    }
}

// Cards that are not drafts lack these buttons and are left alone. During a submit both buttons
// are disabled and read Submitting… and Delete; with no action running both are enabled with their
// usual texts.
void DriverAvailabilityScreen::showDraftAction(QWidget *card, const QString &requestId) const
{
    auto *submit = card->findChild<QPushButton *>(QStringLiteral("submitButton"));
    auto *remove = card->findChild<QPushButton *>(QStringLiteral("deleteButton"));
    if (submit == nullptr || remove == nullptr)
        return;
    const auto running = m_draftActions.constFind(requestId);
    const bool busy = running != m_draftActions.constEnd();
    submit->setEnabled(!busy);
    remove->setEnabled(!busy);
    submit->setText(busy && *running == DraftAction::submitting ? QStringLiteral("Submitting…")
                                                                : QStringLiteral("Submit"));
    remove->setText(busy && *running == DraftAction::deleting ? QStringLiteral("Deleting…")
                                                              : QStringLiteral("Delete"));
}

// The id is taken by value because the coroutine outlives the click that started it. A failure
// ends the draft action so the driver can try again; a success moves to pending and reloads.
QCoro::Task<> DriverAvailabilityScreen::submitDraft(QString requestId)
{
    QPointer<DriverAvailabilityScreen> self(this);
    DriverAvailabilityService *service = m_service.get();
    try {
        co_await service->submitRequest(requestId);
    } catch (...) {
        if (self) {
            endDraftAction(requestId);
            platform::ui::showTransientMessage(
                window(),
                UserFacingError::from(std::current_exception(),
                                      QStringLiteral("Could not submit this request.")));
        }
        co_return;
    }
    if (!self)
        co_return;
    platform::ui::showTransientMessage(window(), QStringLiteral("Request submitted."));
    m_filter = Filter::pending;
    m_pills->setSelectedIndex(int(m_filter));
    reload();
}

// The action is registered before the question appears, so both buttons are disabled while it is
// open; keeping the draft must therefore end the action. After a deletion the current filter
// stays.
QCoro::Task<> DriverAvailabilityScreen::deleteDraft(QString requestId)
{
    QPointer<DriverAvailabilityScreen> self(this);
    platform::ui::ConfirmRequest question;
    question.title = QStringLiteral("Delete draft?");
    question.text
        = QStringLiteral("This removes the draft request. You can create a new one later.");
    question.confirmLabel = QStringLiteral("Delete");
    question.cancelLabel = QStringLiteral("Keep");
    question.confirmStyle = platform::ui::DialogActionStyle::destructive;
    const bool yes = co_await m_dialogs->confirm(question);
    if (!self)
        co_return;
    if (!yes) {
        endDraftAction(requestId);
        co_return;
    }
    // Read after the question is answered and self is checked, since the screen may have closed in
    // between.
    DriverAvailabilityService *service = m_service.get();
    try {
        co_await service->cancelRequest(requestId);
    } catch (...) {
        if (self) {
            endDraftAction(requestId);
            platform::ui::showTransientMessage(
                window(),
                UserFacingError::from(std::current_exception(),
                                      QStringLiteral("Could not delete this draft.")));
        }
        co_return;
    }
    if (!self)
        co_return;
    platform::ui::showTransientMessage(window(), QStringLiteral("Draft deleted."));
    reload();
}

// While the list loads, the old requests stay in m_requests but are counted as none, so the header
// does not describe rows that are not shown.
void DriverAvailabilityScreen::render()
{
    const QList<DriverAvailabilityRequest> shown
        = m_listLoading ? QList<DriverAvailabilityRequest>() : m_requests;
    m_header->setTexts(
        m_listLoading ? QString() : ListTexts::overviewHeadline(m_filter, false, int(shown.size())),
        ListTexts::overviewSubtitle(m_filter, m_listLoading, shown.isEmpty()));
    QVBoxLayout *layout = m_frame->renewBody();
    // Placed before the list state is checked, so a known balance stays visible while the list
    // loads or has failed.
    if (m_allowance && SessionState::instance().currentUser())
        layout->addWidget(new DriverHolidayBalanceCard(*m_allowance));
    if (driverStateShown(layout, m_listLoading, QStringLiteral("Loading availability…"), m_failure))
        return;
    if (m_requests.isEmpty())
        layout->addWidget(
            driverListEmptyCard(QStringLiteral("event_busy"), ListTexts::emptyText(m_filter)));
    for (const DriverAvailabilityRequest &request : m_requests)
        layout->addWidget(requestCard(request));
}

QWidget *DriverAvailabilityScreen::requestCard(const DriverAvailabilityRequest &request)
{
    auto *body = new QWidget;
    auto *row = OfficeLayouts::row(body, 12);
    auto *tile
        = MaterialIcons::label(availabilityStatusIcon(request.status), 22, AppPalette::brandBlue);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(AppPalette::css(AppPalette::paleBlue)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppSpacing::xs);
    // A missing and an empty type name both become Request; the name is dereferenced only when it
    // holds text.
    auto *title = OfficeFonts::wrappedLabel(
        request.availabilityTypeName.value_or(QString()).isEmpty() ? QStringLiteral("Request")
                                                                   : *request.availabilityTypeName,
        15, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("requestTitleLabel"));
    lines->addWidget(title);
    auto *meta = OfficeFonts::wrappedLabel(ListTexts::requestMeta(request), AppType::label,
                                           AppWeight::regular, AppPalette::slate);
    meta->setObjectName(QStringLiteral("requestMetaLabel"));
    lines->addWidget(meta);
    const QString reason = request.driverReason.value_or(QString()).trimmed();
    if (!reason.isEmpty()) {
        auto *reasonLabel = OfficeFonts::wrappedLabel(reason, AppType::label, AppWeight::regular,
                                                      AppPalette::ink);
        reasonLabel->setObjectName(QStringLiteral("requestReasonLabel"));
        OfficeFonts::limitToLines(reasonLabel, 2);
        lines->addWidget(reasonLabel);
    }
    row->addLayout(lines, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(new DriverAvailabilityStatusBadge(request.status), 0, Qt::AlignRight);
    if (request.status == AvailabilityRequestStatus::draft) {
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        QPushButton *remove
            = availabilityCardButton("deleteButton", QStringLiteral("Delete"), false);
        QPushButton *submit
            = availabilityCardButton("submitButton", QStringLiteral("Submit"), true);
        // The buttons keep a copy of the id, because request refers to an entry of m_requests,
        // which a reload replaces while a button may still exist.
        const QString id = request.id;
        connect(remove, &QPushButton::clicked, this, [this, id] {
            if (startDraftAction(id, DraftAction::deleting))
                platform::runDetached(deleteDraft(id), QStringLiteral("delete availability draft"));
        });
        connect(submit, &QPushButton::clicked, this, [this, id] {
            if (startDraftAction(id, DraftAction::submitting))
                platform::runDetached(submitDraft(id), QStringLiteral("submit availability draft"));
        });
        actions->addWidget(remove);
        actions->addWidget(submit);
        side->addLayout(actions);
    }
    side->addStretch(1);
    row->addLayout(side);
    auto *card = new DriverHomeSurfaceCard(body);
    // startDraftAction and endDraftAction find the card by this name and the requestId property,
    // so both must stay as they are there.
    card->setObjectName(QStringLiteral("requestCard"));
    card->setProperty("requestId", request.id);
    // Comes last because it searches the card's children for the buttons, which must already be
    // inside it. It restores the busy look if an action for this id is still running.
    showDraftAction(card, request.id);
    return card;
}
