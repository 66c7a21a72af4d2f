#include "screens/office/notes/office_driver_note_timeline_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/driver_note_service.h"
#include "documents/office_notes_presentation.h"
#include "platform/async/detached.h"
#include "platform/time/clock.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_notes_chrome.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

namespace NoteTimelineRules = OfficeNotesPresentation;

const QList<OfficeTableColumn> kNoteTimelineColumns{{QStringLiteral("Title"), 4},
                                                    {QStringLiteral("Classification"), 5},
                                                    {QStringLiteral("Status"), 2}};
const QList<OfficeTableColumn> kNoteCalendarColumns{{QStringLiteral("Title"), 4},
                                                    {QStringLiteral("Driver"), 3},
                                                    {QStringLiteral("Classification"), 3},
                                                    {QStringLiteral("Date"), 2}};

void noteTimelineClear(QWidget *holder)
{
    auto *layout = static_cast<QVBoxLayout *>(holder->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
}

QWidget *noteTimelineText(const QString &text, bool grey)
{
    auto *cell = new OfficeTableTextCell(text);
    OfficeFonts::apply(cell, 13, QFont::Normal, grey ? OfficePalette::slate : OfficePalette::ink);
    return cell;
}

} // namespace

OfficeDriverNoteTimelineScreen::OfficeDriverNoteTimelineScreen(QString driverId, QWidget *parent)
    : QWidget(parent)
    , m_driverId(std::move(driverId))
    , m_service(std::make_shared<DriverNoteService>())
{
    setObjectName(QStringLiteral("officeDriverNoteTimeline"));
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    OfficeScaffold::Options scaffold;
    scaffold.children = {m_body};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reloadKey, &QShortcut::activated, this, [this] {
        platform::runDetached(load(m_loads.next()), QStringLiteral("driver note timeline load"));
    });
    platform::runDetached(load(m_loads.next()), QStringLiteral("driver note timeline load"));
}

OfficeDriverNoteTimelineScreen::~OfficeDriverNoteTimelineScreen() = default;

QCoro::Task<> OfficeDriverNoteTimelineScreen::load(platform::Generation::Ticket ticket)
{
    const QPointer<OfficeDriverNoteTimelineScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = m_service;
    const QString driverId = m_driverId;
    m_loading = true;
    render();
    QList<DriverNote> notes;
    std::optional<QString> failure;
    try {
        notes = co_await facade->listDriverTimeline(driverId);
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_notes = failure ? QList<DriverNote>() : std::move(notes);
    m_failure = failure;
    render();
    Q_EMIT loadSettled();
}

void OfficeDriverNoteTimelineScreen::render()
{
    noteTimelineClear(m_body);
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    QPushButton *add = officeNotesFilledButton(QStringLiteral("Add note"), QStringLiteral("add"),
                                               QStringLiteral("addNoteButton"));
    const QString driverId = m_driverId;
    connect(add, &QPushButton::clicked, this,
            [driverId] { OfficeNavigation::push(AppRoutes::officeDriverNoteCreateFor(driverId)); });
    layout->addWidget(officeNotesPageHeader(
        NoteTimelineRules::timelineTitle(m_notes),
        QStringLiteral("Confidential office records grouped by date"), {add}, this));
    if (m_loading) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading timeline…"), true));
    } else if (m_failure) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"), *m_failure);
        card->setObjectName(QStringLiteral("timelineErrorCard"));
        layout->addWidget(card);
    } else if (m_notes.isEmpty()) {
        auto *card = new AsyncStateCard(QStringLiteral("sticky_note_2"),
                                        QStringLiteral("No notes for this driver yet."));
        card->setObjectName(QStringLiteral("timelineEmptyState"));
        layout->addWidget(card);
    } else {
        for (const auto &[day, notes] : NoteTimelineRules::timelineGroups(m_notes)) {
            QList<OfficeWeightedTableRow *> rows;
            for (const DriverNote &note : notes) {
                auto *chipHolder = new QWidget;
                auto *chipRow = new QHBoxLayout(chipHolder);
                chipRow->setContentsMargins(0, 0, 0, 0);
                chipRow->addWidget(new OfficeNotesStatusChip(note.status));
                chipRow->addStretch(1);
                auto *row = new OfficeWeightedTableRow(
                    kNoteTimelineColumns,
                    {officeNotesIconTitle(note.isCommendation() ? QStringLiteral("thumb_up")
                                                                : QStringLiteral("sticky_note_2"),
                                          note.isCommendation() ? OfficePalette::green
                                                                : OfficePalette::brandBlue,
                                          note.title),
                     noteTimelineText(NoteTimelineRules::timelineSubtitle(note), true), chipHolder},
                    {.clickable = true});
                row->setObjectName(QStringLiteral("timelineRow"));
                row->setAccessibleName(note.title);
                const QString id = note.id;
                connect(row, &QAbstractButton::clicked, this,
                        [id] { OfficeNavigation::push(AppRoutes::officeDriverNote(id)); });
                rows.append(row);
            }
            QWidget *section = officeNotesSection(
                day, officeNotesTableCard(kNoteTimelineColumns, rows, QStringLiteral("dayTable")));
            section->setObjectName(QStringLiteral("daySection"));
            layout->addWidget(section);
        }
    }
    layout->addStretch(1);
}

OfficeDriverNoteCalendarScreen::OfficeDriverNoteCalendarScreen(QWidget *parent)
    : QWidget(parent)
    , m_anchor(platform::Clock::nowUtc())
{
    setObjectName(QStringLiteral("officeDriverNoteCalendar"));
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    OfficeScaffold::Options scaffold;
    scaffold.children = {m_body};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reloadKey, &QShortcut::activated, this, &OfficeDriverNoteCalendarScreen::reload);
    platform::runDetached(loadCategories(), QStringLiteral("note calendar categories load"));
    reload();
}

OfficeDriverNoteCalendarScreen::~OfficeDriverNoteCalendarScreen() = default;

std::shared_ptr<DriverNoteService> OfficeDriverNoteCalendarScreen::service()
{
    if (!m_service)
        m_service = std::make_shared<DriverNoteService>();
    return m_service;
}

void OfficeDriverNoteCalendarScreen::selectCategory(std::optional<QString> categoryId)
{
    m_categoryId = std::move(categoryId);
    reload();
}

QCoro::Task<> OfficeDriverNoteCalendarScreen::loadCategories()
{
    const QPointer<OfficeDriverNoteCalendarScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = service();
    QList<DriverNoteCategory> categories;
    try {
        categories = co_await facade->listCategories(false);
    } catch (const std::exception &) {
        // No category card then.
    }
    if (!self)
        co_return;
    m_categories = std::move(categories);
    render();
}

void OfficeDriverNoteCalendarScreen::reload()
{
    platform::runDetached(load(m_loads.next()), QStringLiteral("note calendar load"));
}

QCoro::Task<> OfficeDriverNoteCalendarScreen::load(platform::Generation::Ticket ticket)
{
    const QPointer<OfficeDriverNoteCalendarScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = service();
    const std::pair<platform::DateTime, platform::DateTime> window
        = NoteTimelineRules::calendarWindow(m_anchor);
    const std::optional<QString> category = m_categoryId;
    m_loading = true;
    render();
    QList<DriverNoteFollowUpEntry> entries;
    std::optional<QString> failure;
    try {
        entries = co_await facade->listFollowUpCalendar(category, window.first, window.second);
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_entries = std::move(entries);
    m_failure = failure;
    render();
    Q_EMIT loadSettled();
}

void OfficeDriverNoteCalendarScreen::render()
{
    noteTimelineClear(m_body);
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    layout->addWidget(officeNotesPageHeader(
        QStringLiteral("Follow-up calendar"),
        QStringLiteral("Overdue, today and upcoming follow-ups, meetings and reviews"), {}, this));
    if (!m_categories.isEmpty()) {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(QStringLiteral("Category"));
        OfficeFonts::apply(label, 12, QFont::DemiBold, OfficePalette::slate);
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("categoryCombo"));
        box->setAccessibleName(QStringLiteral("Category"));
        box->setFixedWidth(240);
        label->setBuddy(box);
        box->addItem(QStringLiteral("All categories"));
        for (const DriverNoteCategory &category : std::as_const(m_categories))
            box->addItem(category.name, category.id);
        const int index = m_categoryId ? box->findData(*m_categoryId) : 0;
        box->setCurrentIndex(index < 0 ? 0 : index);
        connect(box, &QComboBox::activated, this, [this, box](int chosen) {
            const QVariant data = box->itemData(chosen);
            selectCategory(data.isValid() ? std::optional(data.toString()) : std::nullopt);
        });
        row->addWidget(label);
        row->addWidget(box);
        row->addStretch(1);
        auto *card = new OfficeHubSurfaceCard(content, QMargins(16, 12, 16, 12), false, 20);
        card->setObjectName(QStringLiteral("categoryCard"));
        layout->addWidget(card);
    }
    if (m_loading) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading calendar…"), true));
    } else if (m_failure) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"), *m_failure);
        card->setObjectName(QStringLiteral("calendarErrorCard"));
        layout->addWidget(card);
    } else if (m_entries.isEmpty()) {
        auto *card = new AsyncStateCard(QStringLiteral("event_busy"),
                                        QStringLiteral("No follow-ups or meetings in this range."));
        card->setObjectName(QStringLiteral("calendarEmptyState"));
        layout->addWidget(card);
    } else {
        for (const auto &[group, entries] :
             NoteTimelineRules::calendarGroups(m_entries, m_anchor)) {
            QList<OfficeWeightedTableRow *> rows;
            for (const DriverNoteFollowUpEntry &entry : entries) {
                auto *row = new OfficeWeightedTableRow(
                    kNoteCalendarColumns,
                    {officeNotesIconTitle(NoteTimelineRules::entryIcon(entry.eventKind),
                                          OfficePalette::brandBlue, entry.title),
                     noteTimelineText(entry.driverName, false),
                     noteTimelineText(NoteTimelineRules::calendarClassification(entry), true),
                     noteTimelineText(NoteTimelineRules::dateText(entry.eventDate), false)},
                    {.clickable = true});
                row->setObjectName(QStringLiteral("calendarRow"));
                row->setAccessibleName(entry.title);
                const QString id = entry.noteId;
                connect(row, &QAbstractButton::clicked, this,
                        [id] { OfficeNavigation::push(AppRoutes::officeDriverNote(id)); });
                rows.append(row);
            }
            QWidget *section = officeNotesSection(
                NoteTimelineRules::calendarGroupTitle(group),
                officeNotesTableCard(kNoteCalendarColumns, rows, QStringLiteral("groupTable")));
            section->setObjectName(QStringLiteral("groupSection"));
            layout->addWidget(section);
        }
    }
    layout->addStretch(1);
}
