/*
 * Shows one incident with its evidence, witnesses, third parties, notes and history, and lets the
 * office change its status, archive it or add a note. reload() clears the page state, renders a
 * loading card and starts load(), which awaits readAll() and renders again with either the data or
 * an error text. Each button goes through startAction(), which runs the action as a detached task
 * and reports a failure as a passing message. Since the page can be destroyed during a wait, the
 * coroutines hold a QPointer or stop using members once they have suspended, and a load also
 * checks its ticket so that an older answer cannot replace a newer one.
 */
#include "screens/office/incidents/office_incident_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "backend/user_facing_error.h"
#include "incidents/incident_display_names.h"
#include "incidents/incident_service.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "rota/timeline_item.h"
#include "screens/office/incidents/office_incidents_views.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/operational_timeline.h"
#include "widgets/surface_cards.h"
#include "workplace/user_service.h"

// Failed loads and failed actions both log here, so one category name filters them together.
Q_LOGGING_CATEGORY(lcOfficeIncidentDetail, "plimsorra.office.incident_detail")

namespace office_incident_detail_detail {

// Used by the loading and error header as well as the loaded one, so the subtitle stays the same
// while the title changes from "Incident detail" to the incident's own.
const QString kSubtitle = QStringLiteral("Investigation, evidence and timeline");

// An absent text and one of spaces alone both come out as "", so callers need a single isEmpty()
// test to decide whether to show it.
QString incidentOptionalText(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

// A bold first line over an optional grey second line.
QWidget *incidentNamedRow(const QString &first, const QString &second, bool last)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("namedDetailRow"));
    auto *column = new QVBoxLayout(row);
    // The bottom margin is zero because the gap below the text is added as spacing further down.
    // That puts the gap above the rule and leaves the rule on the row's bottom edge.
    column->setContentsMargins(0, AppSpacing::sm, 0, 0);
    column->setSpacing(AppSpacing::xxs);
    QLabel *title
        = OfficeIncidentsText::label(first, AppType::label, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("rowTitle"));
    column->addWidget(title);
    if (!second.isEmpty()) {
        QLabel *detail = OfficeIncidentsText::label(second, AppType::caption, AppWeight::regular,
                                                    AppPalette::slate);
        detail->setObjectName(QStringLiteral("rowDetail"));
        column->addWidget(detail);
    }
    column->addSpacing(AppSpacing::sm);
    // Rules separate rows, so the last one has none.
    if (!last)
        column->addWidget(OfficeIncidentsText::rule());
    return row;
}

// The vertical padding belongs to the inner line, not to the outer column, so the rule below sits
// at the row's edge as it does in incidentNamedRow().
QWidget *incidentAttachmentRow(const QString &fileName, bool last)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("attachmentRow"));
    auto *column = OfficeLayouts::column(row, 0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, AppSpacing::sm, 0, AppSpacing::sm);
    line->addWidget(MaterialIcons::label(QStringLiteral("attach_file"), 18, AppPalette::slate));
    QLabel *name
        = OfficeIncidentsText::label(fileName, AppType::label, AppWeight::regular, AppPalette::ink);
    name->setObjectName(QStringLiteral("attachmentName"));
    // The stretch of 1 gives the name the width the icon leaves, which keeps the icon at the left.
    line->addWidget(name, 1);
    column->addLayout(line);
    if (!last)
        column->addWidget(OfficeIncidentsText::rule());
    return row;
}

// Has three outcomes: a holder with the rows, a grey label with emptyText when there are no rows,
// or null when there are no rows and emptyText is empty too. A caller that passes an empty text
// must be ready for null, as the notes section is.
QWidget *incidentRows(const QList<QWidget *> &rows, const QString &emptyText)
{
    if (rows.isEmpty() && !emptyText.isEmpty()) {
        QLabel *empty = OfficeIncidentsText::label(emptyText, AppType::label, AppWeight::regular,
                                                   AppPalette::slate);
        empty->setObjectName(QStringLiteral("emptyText"));
        return empty;
    }
    if (rows.isEmpty())
        return nullptr;
    auto *holder = new QWidget;
    auto *column = OfficeLayouts::column(holder, 0);
    for (QWidget *row : rows)
        column->addWidget(row);
    return holder;
}

// Two sections side by side under the desktop chrome, else one above the other.
QWidget *incidentSectionPair(QWidget *left, QWidget *right, bool desktop)
{
    if (desktop)
        return new OfficeDesktopColumns({left}, {right});
    auto *holder = new QWidget;
    auto *column = OfficeLayouts::column(holder, 12);
    column->addWidget(left);
    column->addWidget(right);
    return holder;
}

// Words the button as the step it takes, not as the status it leads to. Statuses without such
// wording use their own label.
QString incidentStatusButtonText(IncidentStatus status)
{
    switch (status) {
    case IncidentStatus::investigation:
        return QStringLiteral("Start investigation");
    case IncidentStatus::awaitingInformation:
        return QStringLiteral("Request information");
    case IncidentStatus::resolved:
        return QStringLiteral("Mark resolved");
    case IncidentStatus::closed:
        return QStringLiteral("Close");
    default:
        break;
    }
    return IncidentStatusX::label(status);
}

// The names differ for each of the four statuses that statusActionsFor() offers, so a button can
// be found by name whatever its text says.
QString incidentStatusButtonName(IncidentStatus status)
{
    switch (status) {
    case IncidentStatus::investigation:
        return QStringLiteral("startInvestigationButton");
    case IncidentStatus::awaitingInformation:
        return QStringLiteral("requestInformationButton");
    case IncidentStatus::resolved:
        return QStringLiteral("markResolvedButton");
    case IncidentStatus::closed:
        return QStringLiteral("closeButton");
    default:
        break;
    }
    return QStringLiteral("statusButton");
}

} // namespace office_incident_detail_detail

namespace oidt = office_incident_detail_detail;

OfficeIncidentDetailScreen::OfficeIncidentDetailScreen(QString incidentId, QWidget *parent)
    : OfficeIncidentDetailScreen(std::move(incidentId), Options{}, parent)
{ }

// m_body has to be set before reload(), because reload() renders at once and render() adds its
// content to m_body. The first stateShown, for the loading card, is therefore emitted during
// construction, before a caller can connect to it.
OfficeIncidentDetailScreen::OfficeIncidentDetailScreen(QString incidentId, Options options,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_incidentId(std::move(incidentId))
    , m_givenDialogs(options.dialogs)
{
    setObjectName(QStringLiteral("officeIncidentDetailScreen"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("incidentDetailBody"));
    m_body = OfficeLayouts::column(body);
    OfficeScaffold::Options scaffold;
    scaffold.children = {body};
    OfficeScaffold::fill(this, std::move(scaffold));
    reload();
}

OfficeIncidentDetailScreen::~OfficeIncidentDetailScreen() = default;

// Made on the first call and then kept, so the reads and the actions of this page share one
// instance. The reference is good only as long as the page lives, so a coroutine must not call
// this after a wait without checking that the page is still there.
IncidentService &OfficeIncidentDetailScreen::service()
{
    if (!m_service)
        m_service = std::make_unique<IncidentService>();
    return *m_service;
}

// Dialogs handed in through the options win. Otherwise the page makes its own on first use, so a
// page where nobody adds a note never creates them.
platform::ui::Dialogs &OfficeIncidentDetailScreen::dialogs()
{
    if (m_givenDialogs != nullptr)
        return *m_givenDialogs;
    if (!m_ownDialogs)
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
    return *m_ownDialogs;
}

// Offers the four statuses in this fixed order, less the current one. An incident under
// investigation gets awaitingInformation, resolved and closed; one whose status is none of the
// four gets all four.
QList<IncidentStatus> OfficeIncidentDetailScreen::statusActionsFor(IncidentStatus current)
{
    QList<IncidentStatus> offered;
    for (const IncidentStatus status :
         {IncidentStatus::investigation, IncidentStatus::awaitingInformation,
          IncidentStatus::resolved, IncidentStatus::closed}) {
        if (status != current)
            offered.append(status);
    }
    return offered;
}

// The fields are reset before render() because it reads them. It tests m_data first, so old data
// left in place would keep the old incident on screen instead of the loading card. Taking a new
// ticket is what lets load() tell that an earlier load still under way is out of date.
void OfficeIncidentDetailScreen::reload()
{
    m_loading = true;
    m_failure.clear();
    m_data.reset();
    render();
    platform::runDetached(load(m_loads.next()), QStringLiteral("office incident detail load"));
}

QCoro::Task<OfficeIncidentDetailData> OfficeIncidentDetailScreen::readAll()
{
    QPointer<OfficeIncidentDetailScreen> self(this);
    // Throwing, not returning, ends readAll() without a result to hand back. load() catches the
    // error, finds the page gone and leaves quietly.
    const auto gone = [&self] {
        if (!self)
            throw platform::StateError(QStringLiteral("The incident page was closed."));
    };
    // A copy in the coroutine's frame, since the search below runs after the waits and should not
    // depend on the member.
    const QString id = m_incidentId;
    // The incident's parts and the names it shows need nothing of each other: all start now,
    // and each is awaited whatever the others did. Archived incidents too, so a link to one
    // still opens it.
    IncidentService &incidents = service();
    // Held by this coroutine's frame until it ends, so the service outlives the names read that is
    // given *users.
    auto users = std::make_shared<UserService>();
    QCoro::Task<platform::Settled<QList<Incident>>> incidentsRead
        = platform::settle(incidents.listIncidents(std::nullopt, std::nullopt, std::nullopt,
                                                   std::nullopt, std::nullopt, true));
    QCoro::Task<platform::Settled<QList<IncidentAttachment>>> attachmentsRead
        = platform::settle(incidents.listAttachments(id));
    QCoro::Task<platform::Settled<QList<IncidentWitness>>> witnessesRead
        = platform::settle(incidents.listWitnesses(id));
    QCoro::Task<platform::Settled<QList<IncidentThirdParty>>> thirdPartiesRead
        = platform::settle(incidents.listThirdParties(id));
    QCoro::Task<platform::Settled<QList<IncidentNote>>> notesRead
        = platform::settle(incidents.listNotes(id));
    QCoro::Task<platform::Settled<QList<IncidentHistoryEntry>>> historyRead
        = platform::settle(incidents.listHistory(id));
    QCoro::Task<platform::Settled<IncidentDisplayNames>> namesRead
        = platform::settle(IncidentDisplayNames::load(incidents, *users));
    // The reads are already running, so awaiting them in turn takes about as long as the slowest:
    // reads of 200 ms and 500 ms take some 500 ms, not 700. The page may be destroyed during any
    // of these waits, so no member is touched between here and gone().
    platform::Settled<QList<Incident>> listed = co_await std::move(incidentsRead);
    platform::Settled<QList<IncidentAttachment>> attachments = co_await std::move(attachmentsRead);
    platform::Settled<QList<IncidentWitness>> witnesses = co_await std::move(witnessesRead);
    platform::Settled<QList<IncidentThirdParty>> thirdParties
        = co_await std::move(thirdPartiesRead);
    platform::Settled<QList<IncidentNote>> notes = co_await std::move(notesRead);
    platform::Settled<QList<IncidentHistoryEntry>> history = co_await std::move(historyRead);
    platform::Settled<IncidentDisplayNames> namesSettled = co_await std::move(namesRead);
    gone();
    // An incident that is not there is said so, whatever its parts' reads answered.
    const QList<Incident> all = listed.take();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&id](const Incident &incident) { return incident.id == id; });
    // An empty id counts as not found without regard to what the list holds.
    if (id.isEmpty() || found == all.end())
        throw platform::StateError(QStringLiteral("Incident not found."));
    // One failed read among these fails the whole load. Otherwise a witness list that could not be
    // read would look the same as an incident without witnesses. This must come before the take()
    // calls below, which expect results.
    platform::raiseFirstFailure(attachments, witnesses, thirdParties, notes, history, namesSettled);
    OfficeIncidentDetailData data;
    data.incident = *found;
    data.attachments = attachments.take();
    data.witnesses = witnesses.take();
    data.thirdParties = thirdParties.take();
    data.notes = notes.take();
    data.history = history.take();
    // Names are filled in on the incident and its notes only; the other lists are shown as they
    // were read.
    const IncidentDisplayNames names = namesSettled.take();
    data.incident = names.named(std::move(data.incident));
    data.notes = names.named(std::move(data.notes));
    co_return data;
}

// Ends in one of three ways: data stored, failure text stored, or nothing touched because the page
// is gone or a newer reload() has taken over. As reload() cleared both fields, a finished load
// leaves either m_data or m_failure set, not both.
QCoro::Task<> OfficeIncidentDetailScreen::load(platform::Generation::Ticket ticket)
{
    QPointer<OfficeIncidentDetailScreen> self(this);
    try {
        OfficeIncidentDetailData data = co_await readAll();
        // self is tested first because the page may no longer exist after the wait. Without the
        // ticket test, a slow first load could overwrite what a later one has already shown.
        if (!self || !ticket.isCurrent())
            co_return;
        m_data = std::move(data);
    } catch (const std::exception &error) {
        // The same test as on success: an outdated load's error must not replace the newer load's
        // card or data.
        if (!self || !ticket.isCurrent())
            co_return;
        qCWarning(lcOfficeIncidentDetail).noquote()
            << "Incident not loaded:" << platform::logSummaryOf(error);
        m_failure = UserFacingError::displayText(error);
    }
    // Reached only by the current load. An outdated one returns earlier and leaves m_loading true
    // for the load that replaced it.
    m_loading = false;
    render();
}

// Runs an action that nobody awaits, so its exceptions have to be caught here. A failure leaves
// the page content as it was and shows a message on the page's window. The name labels the
// detached task.
void OfficeIncidentDetailScreen::startAction(std::function<QCoro::Task<>()> action,
                                             const char *name)
{
    QPointer<OfficeIncidentDetailScreen> self(this);
    // The lambda captures nothing and takes the page and the work as parameters, because a
    // coroutine copies its parameters into its frame but not its captures. Captures would die with
    // this local lambda when startAction() returns, while the task may still be waiting.
    auto run = [](QPointer<OfficeIncidentDetailScreen> page,
                  std::function<QCoro::Task<>()> work) -> QCoro::Task<> {
        try {
            co_await work();
        } catch (const std::exception &error) {
            qCWarning(lcOfficeIncidentDetail).noquote()
                << "Incident action failed:" << platform::logSummaryOf(error);
            if (page)
                platform::ui::showTransientMessage(page->window(), UserFacingError::from(error));
        }
        // Sent after success, after failure and after a note prompt that was given up, so it says
        // that the action has ended, not that it worked.
        if (page)
            Q_EMIT page->actionFinished();
    };
    platform::runDetached(run(self, std::move(action)), QString::fromLatin1(name));
}

// Reloads only when the update succeeded, since an exception skips the lines after the wait.
// reload() starts its load detached, so actionFinished can be emitted while the loading card is
// still up; stateShown tells when the new content is there.
QCoro::Task<> OfficeIncidentDetailScreen::changeStatus(IncidentStatus status)
{
    QPointer<OfficeIncidentDetailScreen> self(this);
    co_await service().updateIncidentStatus(m_incidentId, status);
    if (self)
        self->reload();
}

QCoro::Task<> OfficeIncidentDetailScreen::archive()
{
    // The page keeps the status it shows until it is next loaded.
    co_await service().archiveIncident(m_incidentId);
}

// Asks for the text, then saves it and reloads so the new note appears in the list. A prompt that
// returns nothing and a text of spaces alone both end here without a call to the service or a
// message.
QCoro::Task<> OfficeIncidentDetailScreen::addNote()
{
    QPointer<OfficeIncidentDetailScreen> self(this);
    platform::ui::TextPromptRequest request;
    request.title = QStringLiteral("Investigation note");
    request.hint = QStringLiteral("Note");
    request.lines = 4;
    const std::optional<QString> typed = co_await dialogs().promptText(std::move(request));
    // The prompt can stay open for a long time, so the page is checked before service() and
    // m_incidentId are used again.
    if (!self || !typed)
        co_return;
    const QString body = typed->trimmed();
    if (body.isEmpty())
        co_return;
    co_await service().addNote(body, m_incidentId);
    if (self)
        self->reload();
}

// Replaces the whole content on each call: the loaded page if there is data, else a header with a
// loading or an error card. The placeholder keeps a Back button, so the user can leave during a
// slow load or after a failed one.
void OfficeIncidentDetailScreen::render()
{
    QWidget *content = nullptr;
    if (m_data) {
        content = buildLoaded(*m_data);
    } else {
        content = new QWidget;
        auto *column = OfficeLayouts::column(content, 12);
        QPushButton *back = OfficeIncidentsText::textButton(
            QStringLiteral("backButton"), QStringLiteral("Back"), QStringLiteral("arrow_back"));
        connect(back, &QPushButton::clicked, this, [] { OfficeNavigation::back(); });
        column->addWidget(
            officeIncidentsPageHeader(QStringLiteral("Incident detail"), oidt::kSubtitle, {back}));
        if (m_loading)
            column->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                                 QStringLiteral("Loading incident…"), true));
        else
            column->addWidget(new AsyncStateCard(QStringLiteral("error_outline"), m_failure));
        column->addStretch(1);
    }
    platform::ui::retireWidget(m_content);
    m_content = content;
    m_body->addWidget(content);
    // A widget added to an already visible parent is not visible straight away, so it is shown
    // here, before stateShown tells listeners that the new state is up.
    content->show();
    Q_EMIT stateShown();
}

// Builds the header's buttons anew for each loaded render, so the status buttons match the
// incident just read. The page is the context object of each connection, which ends the
// connections when the page is destroyed.
QList<QWidget *> OfficeIncidentDetailScreen::buildActions(const OfficeIncidentDetailData &data)
{
    QList<QWidget *> actions;
    QPushButton *back = OfficeIncidentsText::textButton(
        QStringLiteral("backButton"), QStringLiteral("Back"), QStringLiteral("arrow_back"));
    connect(back, &QPushButton::clicked, this, [] { OfficeNavigation::back(); });
    actions.append(back);
    for (const IncidentStatus status : statusActionsFor(data.incident.status)) {
        QPushButton *button = OfficeIncidentsText::outlinedButton(
            oidt::incidentStatusButtonName(status), oidt::incidentStatusButtonText(status));
        connect(button, &QPushButton::clicked, this, [this, status] {
            // QCoro tasks start running at once, so the inner lambda is called during the click,
            // while the page is alive. After its first wait changeStatus() relies on its own
            // QPointer, not on this capture.
            startAction([this, status] { return changeStatus(status); }, "incident status change");
        });
        actions.append(button);
    }
    QPushButton *archiveButton = OfficeIncidentsText::outlinedButton(
        QStringLiteral("archiveButton"), QStringLiteral("Archive"));
    connect(archiveButton, &QPushButton::clicked, this,
            [this] { startAction([this] { return archive(); }, "incident archive"); });
    actions.append(archiveButton);
    QPushButton *note = OfficeIncidentsText::filledButton(QStringLiteral("addNoteButton"),
                                                          QStringLiteral("Add note"));
    connect(note, &QPushButton::clicked, this,
            [this] { startAction([this] { return addNote(); }, "incident note"); });
    actions.append(note);
    return actions;
}

// Builds a new widget tree from the data and changes no page state. The chrome is asked for once
// per build, so a switch between desktop and narrow form takes effect at the next render().
QWidget *OfficeIncidentDetailScreen::buildLoaded(const OfficeIncidentDetailData &data)
{
    const Incident &incident = data.incident;
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("incidentDetailContent"));
    auto *column = OfficeLayouts::column(page, 0);
    column->addWidget(officeIncidentsPageHeader(IncidentDisplayNames::titleOf(incident),
                                                oidt::kSubtitle, buildActions(data)));
    column->addSpacing(AppSpacing::sm);
    auto *chip = new OfficeIncidentsStatusChip(incident.status);
    chip->setObjectName(QStringLiteral("incidentStatusChip"));
    column->addWidget(chip, 0, Qt::AlignLeft);
    column->addSpacing(desktop ? 16 : 12);

    // The sections are collected first and laid out at the end, because the summary card may be
    // missing and gaps belong only between sections that exist.
    QList<QWidget *> parts;
    const QString description = oidt::incidentOptionalText(incident.description);
    const QString officeNotes = oidt::incidentOptionalText(incident.officeNotes);
    // With both texts blank there is no card at all, not an empty one.
    if (!description.isEmpty() || !officeNotes.isEmpty()) {
        auto *facts = new QWidget;
        auto *factColumn = OfficeLayouts::column(facts, 8);
        if (!description.isEmpty()) {
            QLabel *text = OfficeIncidentsText::label(description, AppType::body,
                                                      AppWeight::regular, AppPalette::ink);
            text->setObjectName(QStringLiteral("incidentDescription"));
            factColumn->addWidget(text);
        }
        if (!officeNotes.isEmpty())
            factColumn->addWidget(
                new OfficeIncidentsFactRow(QStringLiteral("Office notes"), officeNotes));
        auto *card = new OfficeHubSurfaceCard(facts, QMargins(18, 16, 18, 16), false, 20);
        card->setObjectName(QStringLiteral("incidentSummaryCard"));
        parts.append(card);
    }

    QList<QWidget *> attachmentRows;
    // The last row is the one where i + 1 equals the size: of three attachments, i = 2 gives 3 ==
    // 3, and that row gets no rule.
    for (qsizetype i = 0; i < data.attachments.size(); ++i)
        attachmentRows.append(oidt::incidentAttachmentRow(data.attachments[i].originalFilename,
                                                          i + 1 == data.attachments.size()));
    auto *evidence = new OfficeIncidentsSection(
        QStringLiteral("Evidence"),
        oidt::incidentRows(attachmentRows, QStringLiteral("No attachments uploaded.")));
    evidence->setObjectName(QStringLiteral("evidenceSection"));

    QList<QWidget *> witnessRows;
    for (qsizetype i = 0; i < data.witnesses.size(); ++i) {
        const IncidentWitness &witness = data.witnesses[i];
        // The second line holds one text: the statement, or the telephone number when the
        // statement is missing or blank. With neither, the row shows just the name.
        QString second = oidt::incidentOptionalText(witness.statement);
        if (second.isEmpty())
            second = oidt::incidentOptionalText(witness.telephone);
        witnessRows.append(
            oidt::incidentNamedRow(witness.name, second, i + 1 == data.witnesses.size()));
    }
    auto *witnesses = new OfficeIncidentsSection(
        QStringLiteral("Witnesses"),
        oidt::incidentRows(witnessRows, QStringLiteral("No witnesses recorded.")));
    witnesses->setObjectName(QStringLiteral("witnessesSection"));
    parts.append(oidt::incidentSectionPair(evidence, witnesses, desktop));

    QList<QWidget *> partyRows;
    for (qsizetype i = 0; i < data.thirdParties.size(); ++i) {
        const IncidentThirdParty &party = data.thirdParties[i];
        // The registration comes first and the notes stand in for it, so a party with both shows
        // only the registration here.
        QString second = oidt::incidentOptionalText(party.vehicleRegistration);
        if (second.isEmpty())
            second = oidt::incidentOptionalText(party.notes);
        partyRows.append(
            oidt::incidentNamedRow(party.name, second, i + 1 == data.thirdParties.size()));
    }
    auto *thirdParties = new OfficeIncidentsSection(
        QStringLiteral("Third parties"),
        oidt::incidentRows(partyRows, QStringLiteral("No third parties recorded.")));
    thirdParties->setObjectName(QStringLiteral("thirdPartiesSection"));

    QList<QWidget *> noteRows;
    for (qsizetype i = 0; i < data.notes.size(); ++i) {
        const IncidentNote &note = data.notes[i];
        // The note's text is the bold line and its author the grey one. The author comes from the
        // note as readAll() left it, with the names already filled in.
        noteRows.append(oidt::incidentNamedRow(note.body, IncidentDisplayNames::authorOf(note),
                                               i + 1 == data.notes.size()));
    }
    // Passing no empty text makes this null when there are no notes. The section then gets false
    // as its third argument, unlike the other sections, which show a sentence when they are empty.
    QWidget *noteContent = oidt::incidentRows(noteRows, QString());
    auto *notes
        = new OfficeIncidentsSection(QStringLiteral("Notes"), noteContent, noteContent != nullptr);
    notes->setObjectName(QStringLiteral("notesSection"));
    parts.append(oidt::incidentSectionPair(thirdParties, notes, desktop));

    QList<TimelineItem> items;
    for (const IncidentHistoryEntry &entry : data.history) {
        TimelineItem item;
        item.kind = TimelineEventKind::other;
        item.occurredAt = entry.occurredAt;
        item.title = IncidentHistoryEventTypeX::name(entry.eventType);
        // An entry's own notes take precedence over the status it led to. Only a missing or
        // zero-length note falls back to newStatus; this test does not trim, so a note of spaces
        // counts as text.
        if (entry.notes && !entry.notes->isEmpty())
            item.detail = entry.notes;
        else
            item.detail = entry.newStatus;
        // Items keep the order in which the history was read; nothing is sorted here.
        items.append(item);
    }
    auto *timeline = new OfficeIncidentsSection(
        QStringLiteral("Timeline"),
        new OperationalTimeline(items, OperationalTimeline::Actions{},
                                QStringLiteral("No timeline events in this range.")));
    timeline->setObjectName(QStringLiteral("timelineSection"));
    parts.append(timeline);

    // The gap goes before each part but the first. With the summary card there are four parts and
    // three gaps; without it, three parts and two gaps, and no stray space under the chip.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            column->addSpacing(AppSpacing::md);
        column->addWidget(parts[i]);
    }
    // Takes up spare height, so a short incident stays at the top instead of being spread over the
    // page.
    column->addStretch(1);
    return page;
}
