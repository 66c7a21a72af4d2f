/*
 * Shows one office note as a page of cards and lets the user change its status. Two loads are
 * started, one for the note and one for its history, and their commits fill m_detail and
 * m_history. render() builds the widgets afresh from those two members. An action goes through the
 * service and, if it succeeds, reload() throws both members away and fetches them again, so the
 * buttons follow the status the service now reports.
 */
#include "screens/office/notes/office_driver_note_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "documents/driver_note_service.h"
#include "platform/async/detached.h"
#include "widgets/office_notes_chrome.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

namespace NoteDetailRules = OfficeNotesPresentation;

// The third argument is true for every row but the last: with three facts, rows 0 and 1 get true
// and row 2 gets false.
QWidget *noteDetailFacts(const QList<std::pair<QString, QString>> &facts)
{
    QList<QWidget *> rows;
    for (int i = 0; i < facts.size(); ++i)
        rows.append(officeNotesFactRow(facts[i].first, facts[i].second, i + 1 < facts.size()));
    return OfficeRecordPage::lines(rows);
}

} // namespace

OfficeDriverNoteDetailScreen::OfficeDriverNoteDetailScreen(QString noteId, QWidget *parent)
    : QWidget(parent)
    , m_noteId(std::move(noteId))
{
    setObjectName(QStringLiteral("officeDriverNoteDetail"));
    // The frame has to exist before reload(), which starts both loads through m_frame.
    m_frame = new OfficeRecordPage(
        this, OfficeRecordPage::detail([this] { render(); }, [this] { reload(); }));
    reload();
}

OfficeDriverNoteDetailScreen::~OfficeDriverNoteDetailScreen() = default;

bool OfficeDriverNoteDetailScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverNoteDetailScreen::reload()
{
    // With the old values dropped first, a render() during the load finds no note and takes its
    // loading branch instead of drawing the former one.
    m_detail.reset();
    m_history.reset();
    const std::shared_ptr<DriverNoteService> facade = m_service.get();
    const QString id = m_noteId;
    m_frame->load(
        [this, facade, id]() -> QCoro::Task<OfficeRecordPage::Commit> {
            // The coroutine returns a closure and leaves m_detail alone; the member changes when
            // that closure is run.
            auto detail = co_await facade->getNote(id);
            co_return [this, detail = std::move(detail)] { m_detail = detail; };
        },
        QStringLiteral("driver note load"), [this] { Q_EMIT loadSettled(); });
    // A history that did not load reads as none.
    m_frame->loadMore(
        [this, facade, id]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto history = co_await facade->listHistory(id);
            co_return [this, history = std::move(history)] { m_history = history; };
        },
        QStringLiteral("driver note history load"), [this] { Q_EMIT historySettled(); });
}

// Nothing is handed back to the caller, so actionSettled is its sign that the call has ended.
void OfficeDriverNoteDetailScreen::runAction(OfficeNoteAction action)
{
    platform::runDetached(act(action), NoteDetailRules::actionLabel(action));
}

QCoro::Task<> OfficeDriverNoteDetailScreen::act(OfficeNoteAction action)
{
    // The user may leave the page while the service call is pending. This pointer turns null when
    // the widget is destroyed, and the service and id are local copies, so after the co_await no
    // member is touched before self has been checked.
    const QPointer<OfficeDriverNoteDetailScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = m_service.get();
    const QString id = m_noteId;
    std::exception_ptr failure;
    try {
        // The last branch takes whatever is neither complete nor archive, so a new action value
        // needs its own branch here and in render(), or it would be sent as a restore.
        if (action == OfficeNoteAction::complete)
            co_await facade->completeNote(id);
        else if (action == OfficeNoteAction::archive)
            co_await facade->archiveNote(id);
        else
            co_await facade->restoreNote(id);
    } catch (...) {
        // The exception is kept for now so that actionSettled still goes out after a failed call;
        // it is thrown again at the end.
        failure = std::current_exception();
    }
    if (self) {
        if (!failure)
            reload();
        Q_EMIT actionSettled();
    }
    // The page stays as it was; the detached-task runner shows what went wrong.
    if (failure)
        std::rethrow_exception(failure);
}

void OfficeDriverNoteDetailScreen::render()
{
    const QString subtitle = QStringLiteral("Confidential office record");
    // No note here means either that the load is still running or that it ended without one;
    // isLoading() tells the two apart.
    if (!m_detail) {
        QWidget *header = officeNotesPageHeader(QStringLiteral("Note detail"), subtitle, {}, this);
        if (m_frame->isLoading())
            m_frame->showLoading(QStringLiteral("Loading note…"), {}, {header});
        else
            m_frame->showFailure(QStringLiteral("noteErrorCard"), {header});
        return;
    }
    const DriverNote &note = m_detail->note;
    QList<QWidget *> actions;
    for (const OfficeNoteAction action : NoteDetailRules::actionsFor(note.status)) {
        const QString label = NoteDetailRules::actionLabel(action);
        QPushButton *button = nullptr;
        if (action == OfficeNoteAction::complete) {
            button = officeNotesFilledButton(label, QStringLiteral("task_alt"),
                                             QStringLiteral("completeButton"));
        } else if (action == OfficeNoteAction::archive) {
            button = officeNotesTextButton(label, QStringLiteral("archive"),
                                           QStringLiteral("archiveButton"));
        } else {
            button = officeNotesTextButton(label, QStringLiteral("unarchive"),
                                           QStringLiteral("restoreButton"));
        }
        // The action is captured by value because the loop variable is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [this, action] { runAction(action); });
        actions.append(button);
    }
    QList<QWidget *> parts{officeNotesPageHeader(note.title, subtitle, actions, this)};

    auto *facts = new OfficeHubSurfaceCard(noteDetailFacts(NoteDetailRules::facts(note)),
                                           QMargins(0, 4, 0, 4), false, 20);
    facts->setObjectName(QStringLiteral("factsCard"));
    QLabel *bodyText
        = OfficeFonts::wrappedLabel(note.body, AppType::body, AppWeight::regular, AppPalette::ink);
    bodyText->setObjectName(QStringLiteral("noteBodyLabel"));
    bodyText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *body = new OfficeHubSurfaceCard(bodyText, QMargins(16, 16, 16, 16), false, 20);
    body->setObjectName(QStringLiteral("bodyCard"));
    parts.append(officeNotesDesktopColumns(facts, body));

    if (m_detail->reviewScores) {
        QWidget *section = officeNotesSection(
            QStringLiteral("Performance review scores"),
            noteDetailFacts(NoteDetailRules::scoreRows(*m_detail->reviewScores)));
        section->setObjectName(QStringLiteral("scoresSection"));
        parts.append(section);
    }
    if (!m_detail->attachments.isEmpty()) {
        QList<OfficeRecordPage::LineEntry> entries;
        for (const auto &attachment : std::as_const(m_detail->attachments))
            entries.append({QStringLiteral("attach_file"), AppPalette::slate,
                            attachment.originalFilename, QString()});
        // The two empty arguments to lineList() are the text and name for an empty list, which
        // cannot occur inside this check.
        QWidget *section = officeNotesSection(
            QStringLiteral("Attachments"),
            OfficeRecordPage::lineList(entries, QStringLiteral("attachmentRow"), {}, {}));
        section->setObjectName(QStringLiteral("attachmentsSection"));
        parts.append(section);
    }
    parts.append(historySection());
    m_frame->show(parts);
}

QWidget *OfficeDriverNoteDetailScreen::historySection() const
{
    QList<OfficeRecordPage::LineEntry> entries;
    // An unset m_history becomes an empty list, so the section is still built, with its empty
    // text. value_or() returns a temporary list, which the range-for keeps alive until the loop
    // ends.
    for (const DriverNoteHistoryEntry &entry : m_history.value_or(QList<DriverNoteHistoryEntry>()))
        entries.append({QString(), QColor(), driverNoteHistoryEventTypeName(entry.eventType),
                        NoteDetailRules::historyActor(entry) + QStringLiteral(" · ")
                            + NoteDetailRules::historyWhen(entry.occurredAt)});
    QWidget *content = OfficeRecordPage::lineList(entries, QStringLiteral("historyRow"),
                                                  QStringLiteral("No history yet."),
                                                  QStringLiteral("noHistoryLabel"));
    QWidget *section = officeNotesSection(QStringLiteral("History"), content);
    section->setObjectName(QStringLiteral("historySection"));
    return section;
}
