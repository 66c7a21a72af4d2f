/*
 * Shows one availability request and carries the office's decision on it through to the backend. A
 * reload starts three loads side by side: the request and the history go through the page frame,
 * while the conflicts run in a coroutine of their own, because a decision may have to wait for
 * them. Whatever arrives is stored in a member, and render() builds the widgets anew from those
 * members. A decision passes through decide(), which gathers a reason or a confirmation, and then
 * runAction(), which sends it and reloads on success. Coroutines hold a QPointer to the screen and
 * test it after waiting, since the screen can be deleted meanwhile.
 */
#include "screens/office/availability/office_driver_availability_request_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "availability/driver_availability_service.h"
#include "availability/office_availability_presentation.h"
#include "backend/storage_gateway.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/async/time_limit.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "screens/office/availability/office_availability_prompts.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/surface_cards.h"

namespace {

namespace AvailabilityRequestRules = OfficeAvailabilityPresentation;

} // namespace

// State of one conflicts load, shared by loadConflicts(), which fills it, and any decide() that
// waits on it. Both hold it by shared_ptr, so it stays valid when a reload puts a new one in
// m_conflictsLoad or the screen is deleted.
struct OfficeDriverAvailabilityRequestScreen::ConflictsLoad
{
    // Set on success and on failure alike. It has to be read before waiting on the signal, because
    // a signal already sent is not sent again.
    bool done = false;
    // No value together with done means the load failed; an empty list means it succeeded and
    // found no clash.
    std::optional<QList<AvailabilityConflict>> conflicts;
    platform::detail::Settled settled;
};

// The given dialogs are kept as a plain pointer and not owned, so they must outlive the screen or
// at least its last confirmation.
OfficeDriverAvailabilityRequestScreen::OfficeDriverAvailabilityRequestScreen(
    QString requestId, platform::ui::Dialogs *dialogs, QWidget *parent)
    : QWidget(parent)
    , m_requestId(std::move(requestId))
    , m_givenDialogs(dialogs)
{
    setObjectName(QStringLiteral("officeDriverAvailabilityRequest"));
    // The frame must exist before reload() runs, which calls it straight away, as does render().
    m_frame = new OfficeRecordPage(
        this, OfficeRecordPage::detail([this] { render(); }, [this] { reload(); }));
    reload();
}

// Defined here because deleting through the unique_ptr in m_ownDialogs needs the complete Dialogs
// type, which the header only declares.
OfficeDriverAvailabilityRequestScreen::~OfficeDriverAvailabilityRequestScreen() = default;

// Prefers the dialogs handed to the constructor; otherwise makes its own at the first confirmation
// and keeps them for later ones. The caller gets a borrowed pointer either way.
platform::ui::Dialogs *OfficeDriverAvailabilityRequestScreen::dialogs()
{
    if (m_givenDialogs)
        return m_givenDialogs;
    if (!m_ownDialogs)
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
    return m_ownDialogs.get();
}

bool OfficeDriverAvailabilityRequestScreen::isLoading() const
{
    return m_frame->isLoading();
}

// Drops the old values first, so render() can't mix the former request with newly loaded conflicts
// or history. Each fetch for the frame returns a closure that stores the result, and the fetching
// coroutine itself leaves the members alone.
void OfficeDriverAvailabilityRequestScreen::reload()
{
    m_request.reset();
    m_conflicts.reset();
    m_history.reset();
    // A fresh object for each reload: a decision already waiting keeps the load it started with,
    // and its done flag is not turned back under it.
    m_conflictsLoad = std::make_shared<ConflictsLoad>();
    const std::shared_ptr<DriverAvailabilityService> facade = m_service.get();
    const QString id = m_requestId;
    m_frame->load(
        [this, facade, id]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto request = co_await facade->getRequest(id);
            co_return [this, request = std::move(request)] { m_request = request; };
        },
        QStringLiteral("availability request load"), [this] { Q_EMIT loadSettled(); });
    // The ticket is asked for after m_frame->load() has been called, and the coroutine gets its
    // own reference to the load object, so a later reload can't swap it.
    platform::runDetached(loadConflicts(m_frame->ticket(), m_conflictsLoad),
                          QStringLiteral("availability conflicts load"));
    // A failed history reads as none: the section says so.
    m_frame->loadMore(
        [this, facade, id]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto history = co_await facade->listHistory(id);
            co_return [this, history = std::move(history)] { m_history = history; };
        },
        QStringLiteral("availability history load"));
}

// Fills the given load object in every case, but touches the screen only if it still exists and
// the ticket is current. An outdated load therefore still releases those who wait on it without
// overwriting newer conflicts.
QCoro::Task<>
OfficeDriverAvailabilityRequestScreen::loadConflicts(platform::Generation::Ticket ticket,
                                                     std::shared_ptr<ConflictsLoad> load)
{
    const QPointer<OfficeDriverAvailabilityRequestScreen> self = this;
    // The local shared_ptr keeps the service alive across the wait even if the screen, and
    // m_service with it, goes away.
    const std::shared_ptr<DriverAvailabilityService> facade = m_service.get();
    const QString id = m_requestId;
    try {
        load->conflicts = co_await facade->listConflicts(id);
    } catch (const std::exception &) {
        // The section shows its empty line; "Approve" then stops without a message.
    }
    // The result and the flag are in place before the signal, so whoever resumes from it finds
    // both. Sending it ahead of the checks below matters too: returning first would leave a
    // waiting approval hanging.
    load->done = true;
    load->settled.notify();
    if (!self || !ticket.isCurrent())
        co_return;
    m_conflicts = load->conflicts;
    render();
}

// Rebuilds the whole page from the members. Without a request it shows either the loading or the
// failure view; with one it doesn't wait for conflicts or history, whose sections are filled by a
// later pass.
void OfficeDriverAvailabilityRequestScreen::render()
{
    // These are plain pointers to the buttons of the previous pass. Clearing them before anything
    // else, the early return included, keeps setBusy() from reaching buttons that have been
    // replaced.
    m_decisionButtons.clear();
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    if (!m_request) {
        QWidget *header = officeSubpageHeader(QStringLiteral("Availability request"),
                                              QStringLiteral("Review conflicts, notes and history"),
                                              {}, false, desktop, this);
        if (m_frame->isLoading())
            m_frame->showLoading(QStringLiteral("Loading request…"), {}, {header});
        else
            m_frame->showFailure(QStringLiteral("requestErrorCard"), {header});
        return;
    }
    const DriverAvailabilityRequest &request = *m_request;
    QList<QWidget *> parts{officeSubpageHeader(
        AvailabilityRequestRules::typeLabel(request.availabilityTypeName),
        AvailabilityRequestRules::requestSubtitle(request.status), {}, false, desktop, this)};
    // Only a submitted request gets the decision card. For any other status m_decisionButtons
    // stays empty and setBusy() changes just the flag.
    if (request.status == AvailabilityRequestStatus::submitted) {
        auto *card = new QWidget;
        auto *column = OfficeLayouts::column(card, 12);
        QLabel *heading = OfficeFonts::wrappedLabel(QStringLiteral("Decision"), AppType::bodyLarge,
                                                    AppWeight::bold, AppPalette::ink);
        column->addWidget(heading);
        auto *buttons = new QWidget;
        auto *flow = new FlowLayout(buttons, 10, 10);
        for (const auto &[label, variant, name, decision] :
             {std::tuple{QStringLiteral("Approve"), QString(), QStringLiteral("approveButton"),
                         Decision::approve},
              std::tuple{QStringLiteral("Deny"), QStringLiteral("outlined"),
                         QStringLiteral("denyButton"), Decision::deny},
              std::tuple{QStringLiteral("Request more information"), QStringLiteral("text"),
                         QStringLiteral("requestInfoButton"), Decision::requestInfo}}) {
            auto *button = new QPushButton(label);
            button->setObjectName(name);
            button->setAccessibleName(label);
            if (!variant.isEmpty())
                button->setProperty("variant", variant);
            // A pass can run while a decision is being sent, for example when the history arrives,
            // so new buttons take over the current busy state.
            button->setEnabled(!m_busy);
            // The decision is copied into the lambda because the loop variable is gone by the time
            // of the click.
            connect(button, &QPushButton::clicked, this, [this, choice = decision] {
                platform::runDetached(decide(choice), QStringLiteral("availability decision"));
            });
            flow->addWidget(button);
            m_decisionButtons.append(button);
        }
        column->addWidget(buttons);
        auto *surface = new OfficeHubSurfaceCard(card, QMargins(16, 16, 16, 16), false, 20);
        surface->setObjectName(QStringLiteral("decisionCard"));
        parts.append(surface);
    }
    parts.append(
        OfficeRecordPage::columns({detailsCard()}, {conflictsSection(), historySection()}));
    m_frame->show(parts);
}

// Needs m_request to hold a value; render() calls it only after checking that. The optional texts
// are added only when present, so no row appears with an empty value.
QWidget *OfficeDriverAvailabilityRequestScreen::detailsCard() const
{
    const DriverAvailabilityRequest &request = *m_request;
    QList<std::pair<QString, QString>> facts{
        {QStringLiteral("Driver"),
         AvailabilityRequestRules::driverLabel(request.driverName, request.driverId)},
        {QStringLiteral("Status"), AvailabilityRequestRules::statusLabel(request.status)},
        {QStringLiteral("Start"),
         AvailabilityRequestRules::formatWhen(request.startAt, request.allDay)},
        {QStringLiteral("End"),
         AvailabilityRequestRules::formatWhen(request.endAt, request.allDay)},
    };
    if (request.driverReason)
        facts.append({QStringLiteral("Driver reason"), *request.driverReason});
    if (request.officeNotes)
        facts.append({QStringLiteral("Office notes"), *request.officeNotes});
    if (request.officeResponse)
        facts.append({QStringLiteral("Office response"), *request.officeResponse});
    QList<QWidget *> rows;
    for (int i = 0; i < facts.size(); ++i) {
        OfficeFactRow::Options options;
        options.family = OfficeSubpageFamily::availability;
        options.label = facts[i].first;
        options.value = facts[i].second;
        // Every row but the last has a divider. With the four fixed facts, i = 2 gives 3 < 4 and a
        // line, i = 3 gives 4 < 4 and none; a driver reason makes it five and moves the end down
        // by one.
        options.divider = i + 1 < facts.size();
        rows.append(new OfficeFactRow(std::move(options)));
    }
    auto *card
        = new OfficeHubSurfaceCard(OfficeRecordPage::lines(rows), QMargins(0, 4, 0, 4), false, 20);
    card->setObjectName(QStringLiteral("detailsCard"));
    return card;
}

// Conflicts without a value are read as an empty list, so the section can be built at any stage of
// the load. A missing shift status likewise becomes an empty text.
QWidget *OfficeDriverAvailabilityRequestScreen::conflictsSection() const
{
    QList<OfficeRecordPage::LineEntry> entries;
    for (const AvailabilityConflict &conflict : m_conflicts.value_or(QList<AvailabilityConflict>()))
        entries.append({QStringLiteral("warning_amber"), AppPalette::amber,
                        AvailabilityRequestRules::conflictLine(conflict),
                        conflict.shiftStatus.value_or(QString())});
    QWidget *content = OfficeRecordPage::lineList(entries, QStringLiteral("conflictRow"),
                                                  QStringLiteral("No rota conflicts detected."),
                                                  QStringLiteral("noConflictsLabel"));
    OfficeSubpageSection::Options options;
    options.family = OfficeSubpageFamily::availability;
    options.title = QStringLiteral("Rota conflicts");
    options.child = content;
    auto *section = new OfficeSubpageSection(std::move(options));
    section->setObjectName(QStringLiteral("conflictsSection"));
    return section;
}

QWidget *OfficeDriverAvailabilityRequestScreen::historySection() const
{
    QList<OfficeRecordPage::LineEntry> entries;
    for (const AvailabilityHistoryEntry &entry :
         m_history.value_or(QList<AvailabilityHistoryEntry>()))
        entries.append({QString(), QColor(), availabilityHistoryEventTypeName(entry.eventType),
                        AvailabilityRequestRules::historyLine(entry)});
    QWidget *content = OfficeRecordPage::lineList(entries, QStringLiteral("historyRow"),
                                                  QStringLiteral("No history yet."),
                                                  QStringLiteral("noHistoryLabel"));
    OfficeSubpageSection::Options options;
    options.family = OfficeSubpageFamily::availability;
    options.title = QStringLiteral("History");
    options.child = content;
    auto *section = new OfficeSubpageSection(std::move(options));
    section->setObjectName(QStringLiteral("historySection"));
    return section;
}

// Takes the same path as the button and returns without waiting for the outcome. decisionSettled()
// follows only if the decision reaches the backend call: a dismissed prompt ends without it. The
// same holds for deny() and requestInformation().
void OfficeDriverAvailabilityRequestScreen::approve()
{
    platform::runDetached(decide(Decision::approve), QStringLiteral("availability decision"));
}

void OfficeDriverAvailabilityRequestScreen::deny()
{
    platform::runDetached(decide(Decision::deny), QStringLiteral("availability decision"));
}

void OfficeDriverAvailabilityRequestScreen::requestInformation()
{
    platform::runDetached(decide(Decision::requestInfo), QStringLiteral("availability decision"));
}

// Asks what the decision needs and passes it to runAction(). Denying and asking for information
// need a text; approving needs a reason if there are conflicts and a plain confirmation if not.
QCoro::Task<> OfficeDriverAvailabilityRequestScreen::decide(Decision decision)
{
    const QPointer<OfficeDriverAvailabilityRequestScreen> self = this;
    if (decision == Decision::deny) {
        const std::optional<QString> text = co_await OfficeAvailabilityPrompts::response(
            this, QStringLiteral("Deny request"),
            QStringLiteral("Tell the driver why this was not approved"), QStringLiteral("Deny"));
        // The pointer is tested first, as runAction() is a member and must not be called on a
        // deleted screen. No text means nothing is sent.
        if (self && text)
            co_await runAction(decision, text);
        co_return;
    }
    if (decision == Decision::requestInfo) {
        const std::optional<QString> text = co_await OfficeAvailabilityPrompts::response(
            this, QStringLiteral("Request more information"),
            QStringLiteral("What do you need from the driver?"), QStringLiteral("Send"));
        if (self && text)
            co_await runAction(decision, text);
        co_return;
    }
    // Approving chooses between the reason and the confirmation by the conflicts, so it waits
    // for them if they are still on their way.
    const std::shared_ptr<ConflictsLoad> load = m_conflictsLoad;
    // Copied before the waits, since a reload in the meantime empties m_request and the
    // confirmation still needs the name.
    const std::optional<QString> driverName
        = m_request ? m_request->driverName : std::optional<QString>();
    if (!load->done)
        co_await qCoro(&load->settled, &platform::detail::Settled::settled);
    // Approval goes no further when the conflicts are unknown, because an empty list and a failed
    // load would otherwise lead to the same simple confirmation.
    if (!self || !load->conflicts)
        co_return;
    std::optional<QString> reason;
    // One conflict is enough to ask for a reason. With an empty list the reason stays without a
    // value and goes to approveRequest() like that.
    if (!load->conflicts->isEmpty()) {
        reason = co_await OfficeAvailabilityPrompts::response(
            this, QStringLiteral("Approve with conflicts?"),
            QStringLiteral("Explain why this leave is approved despite rota conflicts"),
            QStringLiteral("Approve"));
        if (!self || !reason)
            co_return;
    } else {
        platform::ui::ConfirmRequest question;
        question.title = QStringLiteral("Approve request?");
        question.text = AvailabilityRequestRules::approveConfirmText(driverName);
        question.confirmLabel = QStringLiteral("Approve");
        const bool confirmed = co_await dialogs()->confirm(std::move(question));
        if (!self || !confirmed)
            co_return;
    }
    co_await runAction(decision, reason);
}

// Sends the decision, reports the outcome and frees the buttons again. The text may be absent only
// for an approval without conflicts; the other two decisions come here with one.
QCoro::Task<> OfficeDriverAvailabilityRequestScreen::runAction(Decision decision,
                                                               std::optional<QString> text)
{
    // The busy state begins only here, not while a prompt is open, so a second decision can still
    // arrive and is dropped. Nothing is awaited between this test and setBusy(true), so two can't
    // both pass.
    if (m_busy)
        co_return;
    const QPointer<OfficeDriverAvailabilityRequestScreen> self = this;
    const std::shared_ptr<DriverAvailabilityService> facade = m_service.get();
    const QString id = m_requestId;
    setBusy(true);
    std::optional<QString> failure;
    QString message;
    try {
        if (decision == Decision::approve) {
            co_await facade->approveRequest(id, text);
            message = QStringLiteral("Request approved.");
        } else if (decision == Decision::deny) {
            // The text comes first and the id second here and in requestMoreInformation(), the
            // reverse of approveRequest(). Both are strings, so the compiler would not notice a
            // swap.
            co_await facade->rejectRequest(text.value_or(QString()), id);
            message = QStringLiteral("Request denied.");
        } else {
            co_await facade->requestMoreInformation(text.value_or(QString()), id);
            message = QStringLiteral("Information requested from driver.");
        }
    } catch (const std::exception &error) {
        // The message is only kept here and shown below, after the check that the screen still
        // exists, which serves both outcomes.
        failure = UserFacingError::from(error, QStringLiteral("Could not update this request."));
    }
    if (!self)
        co_return;
    // After a failure the request stays as it is and can be decided again. After a success the
    // page is loaded anew, so the status shown comes from the backend.
    if (failure) {
        platform::ui::showTransientMessage(window(), *failure);
    } else {
        platform::ui::showTransientMessage(window(), message);
        reload();
    }
    // Busy ends before the signal, so a slot connected to it sees isBusy() as false and can start
    // another decision. The signal doesn't wait for the reload; loadSettled() reports that.
    setBusy(false);
    Q_EMIT decisionSettled();
}

void OfficeDriverAvailabilityRequestScreen::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *button : std::as_const(m_decisionButtons))
        button->setEnabled(!busy);
}
