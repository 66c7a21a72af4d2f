#include "screens/office/notes/office_driver_note_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "documents/driver_note_service.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_notes_chrome.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

namespace NoteDetailRules = OfficeNotesPresentation;

QWidget *noteDetailStack(const QList<QWidget *> &rows)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *row : rows)
        column->addWidget(row);
    return content;
}

QWidget *noteDetailFacts(const QList<std::pair<QString, QString>> &facts)
{
    QList<QWidget *> rows;
    for (int i = 0; i < facts.size(); ++i)
        rows.append(officeNotesFactRow(facts[i].first, facts[i].second, i + 1 < facts.size()));
    return noteDetailStack(rows);
}

QWidget *noteDetailLine(const QString &icon, const QString &first, const QString &second,
                        bool divider, const QString &objectName)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(10);
    if (!icon.isEmpty())
        line->addWidget(MaterialIcons::label(icon, 18, OfficePalette::slate), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *top = OfficeFonts::wrappedLabel(first, 14, QFont::DemiBold, OfficePalette::ink);
    top->setObjectName(QStringLiteral("lineTitleLabel"));
    texts->addWidget(top);
    if (!second.isEmpty()) {
        QLabel *bottom = OfficeFonts::wrappedLabel(second, 12, QFont::Normal, OfficePalette::slate);
        bottom->setObjectName(QStringLiteral("lineDetailLabel"));
        texts->addWidget(bottom);
    }
    line->addLayout(texts, 1);
    column->addLayout(line);
    if (divider) {
        auto *rule = new QFrame;
        rule->setFixedHeight(1);
        rule->setStyleSheet(
            QStringLiteral("background: %1;").arg(OfficePalette::css(OfficePalette::borderBlue)));
        column->addWidget(rule);
    }
    return row;
}

} // namespace

OfficeDriverNoteDetailScreen::OfficeDriverNoteDetailScreen(QString noteId, QWidget *parent)
    : QWidget(parent)
    , m_noteId(std::move(noteId))
{
    setObjectName(QStringLiteral("officeDriverNoteDetail"));
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(16);
    OfficeScaffold::Options scaffold;
    scaffold.children = {m_body};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reloadKey, &QShortcut::activated, this, &OfficeDriverNoteDetailScreen::reload);
    auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [] { OfficeNavigation::back(); });
    reload();
}

OfficeDriverNoteDetailScreen::~OfficeDriverNoteDetailScreen() = default;

std::shared_ptr<DriverNoteService> OfficeDriverNoteDetailScreen::service()
{
    if (!m_service)
        m_service = std::make_shared<DriverNoteService>();
    return m_service;
}

void OfficeDriverNoteDetailScreen::reload()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    m_detail.reset();
    m_failure.reset();
    m_history.reset();
    render();
    platform::runDetached(loadNote(ticket), QStringLiteral("driver note load"));
    platform::runDetached(loadHistory(ticket), QStringLiteral("driver note history load"));
}

QCoro::Task<> OfficeDriverNoteDetailScreen::loadNote(platform::Generation::Ticket ticket)
{
    const QPointer<OfficeDriverNoteDetailScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = service();
    const QString id = m_noteId;
    std::optional<DriverNoteDetail> detail;
    std::optional<QString> failure;
    try {
        detail = co_await facade->getNote(id);
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_detail = std::move(detail);
    m_failure = failure;
    render();
    Q_EMIT loadSettled();
}

QCoro::Task<> OfficeDriverNoteDetailScreen::loadHistory(platform::Generation::Ticket ticket)
{
    const QPointer<OfficeDriverNoteDetailScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = service();
    const QString id = m_noteId;
    std::optional<QList<DriverNoteHistoryEntry>> history;
    try {
        history = co_await facade->listHistory(id);
    } catch (const std::exception &) {
        // A history that did not load reads as none.
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_history = std::move(history);
    render();
    Q_EMIT historySettled();
}

void OfficeDriverNoteDetailScreen::runAction(OfficeNoteAction action)
{
    platform::runDetached(act(action), NoteDetailRules::actionLabel(action));
}

QCoro::Task<> OfficeDriverNoteDetailScreen::act(OfficeNoteAction action)
{
    const QPointer<OfficeDriverNoteDetailScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = service();
    const QString id = m_noteId;
    std::exception_ptr failure;
    try {
        if (action == OfficeNoteAction::complete)
            co_await facade->completeNote(id);
        else if (action == OfficeNoteAction::archive)
            co_await facade->archiveNote(id);
        else
            co_await facade->restoreNote(id);
    } catch (...) {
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
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    const QString subtitle = QStringLiteral("Confidential office record");
    if (!m_detail) {
        layout->addWidget(officeNotesPageHeader(QStringLiteral("Note detail"), subtitle, {}, this));
        if (m_loading) {
            layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                                 QStringLiteral("Loading note…"), true));
        } else {
            auto *card
                = new AsyncStateCard(QStringLiteral("error_outline"),
                                     m_failure.value_or(QStringLiteral("Something went wrong.")));
            card->setObjectName(QStringLiteral("noteErrorCard"));
            layout->addWidget(card);
        }
        layout->addStretch(1);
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
        connect(button, &QPushButton::clicked, this, [this, action] { runAction(action); });
        actions.append(button);
    }
    layout->addWidget(officeNotesPageHeader(note.title, subtitle, actions, this));

    auto *facts = new OfficeHubSurfaceCard(noteDetailFacts(NoteDetailRules::facts(note)),
                                           QMargins(0, 4, 0, 4), false, 20);
    facts->setObjectName(QStringLiteral("factsCard"));
    QLabel *bodyText = OfficeFonts::wrappedLabel(note.body, 14, QFont::Normal, OfficePalette::ink);
    bodyText->setObjectName(QStringLiteral("noteBodyLabel"));
    bodyText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *body = new OfficeHubSurfaceCard(bodyText, QMargins(16, 16, 16, 16), false, 20);
    body->setObjectName(QStringLiteral("bodyCard"));
    layout->addWidget(officeNotesDesktopColumns(facts, body));

    if (m_detail->reviewScores) {
        QWidget *section = officeNotesSection(
            QStringLiteral("Performance review scores"),
            noteDetailFacts(NoteDetailRules::scoreRows(*m_detail->reviewScores)));
        section->setObjectName(QStringLiteral("scoresSection"));
        layout->addWidget(section);
    }
    if (!m_detail->attachments.isEmpty()) {
        QList<QWidget *> rows;
        for (int i = 0; i < m_detail->attachments.size(); ++i)
            rows.append(noteDetailLine(
                QStringLiteral("attach_file"), m_detail->attachments.at(i).originalFilename,
                QString(), i + 1 < m_detail->attachments.size(), QStringLiteral("attachmentRow")));
        QWidget *section = officeNotesSection(QStringLiteral("Attachments"), noteDetailStack(rows));
        section->setObjectName(QStringLiteral("attachmentsSection"));
        layout->addWidget(section);
    }
    layout->addWidget(historySection());
    layout->addStretch(1);
}

QWidget *OfficeDriverNoteDetailScreen::historySection() const
{
    QWidget *content = nullptr;
    if (!m_history || m_history->isEmpty()) {
        QLabel *empty = OfficeFonts::wrappedLabel(QStringLiteral("No history yet."), 14,
                                                  QFont::Normal, OfficePalette::slate);
        empty->setObjectName(QStringLiteral("noHistoryLabel"));
        empty->setContentsMargins(14, 12, 14, 12);
        content = empty;
    } else {
        QList<QWidget *> rows;
        for (int i = 0; i < m_history->size(); ++i) {
            const DriverNoteHistoryEntry &entry = m_history->at(i);
            rows.append(noteDetailLine(QString(), driverNoteHistoryEventTypeName(entry.eventType),
                                       NoteDetailRules::historyActor(entry) + QStringLiteral(" · ")
                                           + NoteDetailRules::historyWhen(entry.occurredAt),
                                       i + 1 < m_history->size(), QStringLiteral("historyRow")));
        }
        content = noteDetailStack(rows);
    }
    QWidget *section = officeNotesSection(QStringLiteral("History"), content);
    section->setObjectName(QStringLiteral("historySection"));
    return section;
}
