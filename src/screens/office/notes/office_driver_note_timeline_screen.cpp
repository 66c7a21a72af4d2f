/*
 * Builds two list pages over the driver note service: one driver's notes by day, and a calendar of
 * dated follow-ups. Both give an OfficeRecordPage callbacks to forget, render and reload, start a
 * load whose commit replaces the list member, and rebuild their widgets from that member in
 * render(). A click on a row opens the note's own page. The calendar also keeps a category choice
 * and a fixed anchor time, which together decide what is asked for.
 */
#include "screens/office/notes/office_driver_note_timeline_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/driver_note_service.h"
#include "documents/office_notes_presentation.h"
#include "platform/async/detached.h"
#include "platform/time/clock.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_notes_chrome.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

namespace NoteTimelineRules = OfficeNotesPresentation;

// The cells of a row are listed in this same order, so a column added or moved here needs the same
// change in render().
const QList<OfficeTableColumn> kNoteTimelineColumns{{QStringLiteral("Title"), 4},
                                                    {QStringLiteral("Classification"), 5},
                                                    {QStringLiteral("Status"), 2}};
const QList<OfficeTableColumn> kNoteCalendarColumns{{QStringLiteral("Title"), 4},
                                                    {QStringLiteral("Driver"), 3},
                                                    {QStringLiteral("Classification"), 3},
                                                    {QStringLiteral("Date"), 2}};

QWidget *noteTimelineText(const QString &text, bool grey)
{
    auto *cell = new OfficeTableTextCell(text);
    OfficeFonts::apply(cell, AppType::label, AppWeight::regular,
                       grey ? AppPalette::slate : AppPalette::ink);
    return cell;
}

} // namespace

OfficeDriverNoteTimelineScreen::OfficeDriverNoteTimelineScreen(QString driverId, QWidget *parent)
    : QWidget(parent)
    , m_driverId(std::move(driverId))
    , m_service(std::make_shared<DriverNoteService>())
{
    setObjectName(QStringLiteral("officeDriverNoteTimeline"));
    OfficeRecordPage::Options frame;
    frame.spacing = 12;
    // reload() itself clears nothing; the list is emptied through this callback, which the frame
    // holds.
    frame.forget = [this] { m_notes.clear(); };
    frame.render = [this] { render(); };
    frame.reload = [this] { reload(); };
    // The options are moved into the frame, so the callbacks must be set before this line, and
    // reload() can follow only once m_frame is set.
    m_frame = new OfficeRecordPage(this, std::move(frame));
    reload();
}

OfficeDriverNoteTimelineScreen::~OfficeDriverNoteTimelineScreen() = default;

bool OfficeDriverNoteTimelineScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverNoteTimelineScreen::reload()
{
    // The closure holds its own share of the service and a copy of the driver id; m_notes is not
    // written until the returned commit runs.
    m_frame->load(
        [this, facade = m_service,
         driverId = m_driverId]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto notes = co_await facade->listDriverTimeline(driverId);
            co_return [this, notes = std::move(notes)] { m_notes = notes; };
        },
        QStringLiteral("driver note timeline load"), [this] { Q_EMIT loadSettled(); });
}

void OfficeDriverNoteTimelineScreen::render()
{
    QPushButton *add = officeNotesFilledButton(QStringLiteral("Add note"), QStringLiteral("add"),
                                               QStringLiteral("addNoteButton"));
    const QString driverId = m_driverId;
    connect(add, &QPushButton::clicked, this,
            [driverId] { OfficeNavigation::push(AppRoutes::officeDriverNoteCreateFor(driverId)); });
    // The title is worked out from m_notes before it is known whether anything has loaded, so
    // timelineTitle() is also called with an empty list.
    QList<QWidget *> parts{officeNotesPageHeader(
        NoteTimelineRules::timelineTitle(m_notes),
        QStringLiteral("Confidential office records grouped by date"), {add}, this)};
    // The header is passed along with the state, which keeps "Add note" on the page while loading
    // or after a failure. A true result means the page has been drawn, and going on would draw
    // over it.
    if (m_frame->showsState(QStringLiteral("Loading timeline…"),
                            QStringLiteral("timelineErrorCard"), true, parts))
        return;
    if (m_notes.isEmpty()) {
        auto *card = new AsyncStateCard(QStringLiteral("sticky_note_2"),
                                        QStringLiteral("No notes for this driver yet."));
        card->setObjectName(QStringLiteral("timelineEmptyState"));
        parts.append(card);
        m_frame->show(parts);
    } else {
        // One section with its own table is built per group: notes that fall into two groups give
        // two sections.
        for (const auto &[day, notes] : NoteTimelineRules::timelineGroups(m_notes)) {
            QList<OfficeWeightedTableRow *> rows;
            for (const DriverNote &note : notes) {
                auto *row = new OfficeWeightedTableRow(
                    kNoteTimelineColumns,
                    {officeNotesIconTitle(note.isCommendation() ? QStringLiteral("thumb_up")
                                                                : QStringLiteral("sticky_note_2"),
                                          note.isCommendation() ? AppPalette::green
                                                                : AppPalette::brandBlue,
                                          note.title),
                     noteTimelineText(NoteTimelineRules::timelineSubtitle(note), true),
                     officeRecordCell(new OfficeNotesStatusChip(note.status))},
                    {.clickable = true});
                row->setObjectName(QStringLiteral("timelineRow"));
                row->setAccessibleName(note.title);
                // note refers into the grouped list, which is gone when the loop ends, so the
                // click handler needs its own copy of the id.
                const QString id = note.id;
                connect(row, &QAbstractButton::clicked, this,
                        [id] { OfficeNavigation::push(AppRoutes::officeDriverNote(id)); });
                rows.append(row);
            }
            QWidget *section = officeNotesSection(
                day, officeRecordTable(kNoteTimelineColumns, rows, QStringLiteral("dayTable")));
            section->setObjectName(QStringLiteral("daySection"));
            parts.append(section);
        }
        m_frame->show(parts);
    }
}

// The clock is read once, when the page is made. reload() takes its window and render() its
// grouping from that same anchor, so the two agree on the reference day even if the page stays
// open past midnight.
OfficeDriverNoteCalendarScreen::OfficeDriverNoteCalendarScreen(QWidget *parent)
    : QWidget(parent)
    , m_anchor(platform::Clock::nowUtc())
{
    setObjectName(QStringLiteral("officeDriverNoteCalendar"));
    OfficeRecordPage::Options frame;
    frame.spacing = 12;
    frame.forget = [this] { m_entries.clear(); };
    frame.render = [this] { render(); };
    frame.reload = [this] { reload(); };
    m_frame = new OfficeRecordPage(this, std::move(frame));
    // Categories are fetched once, apart from the entries, and the two may arrive in either order.
    // The callback redraws the page so that the category box appears as soon as there are names to
    // fill it.
    officeNotesLoadCategories(
        this, m_service.get(), &m_categories, [this] { render(); },
        QStringLiteral("note calendar categories load"));
    reload();
}

OfficeDriverNoteCalendarScreen::~OfficeDriverNoteCalendarScreen() = default;

// No value stands for every category. The choice is stored before reload(), which reads
// m_categoryId, and picking the same category again still fetches.
void OfficeDriverNoteCalendarScreen::selectCategory(std::optional<QString> categoryId)
{
    m_categoryId = std::move(categoryId);
    reload();
}

bool OfficeDriverNoteCalendarScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverNoteCalendarScreen::reload()
{
    const std::pair<platform::DateTime, platform::DateTime> window
        = NoteTimelineRules::calendarWindow(m_anchor);
    // Window and category are copied when the load starts, so a later choice cannot change a
    // request already under way.
    m_frame->load(
        [this, facade = m_service.get(), window,
         category = m_categoryId]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto entries
                = co_await facade->listFollowUpCalendar(category, window.first, window.second);
            co_return [this, entries = std::move(entries)] { m_entries = entries; };
        },
        QStringLiteral("note calendar load"), [this] { Q_EMIT loadSettled(); });
}

void OfficeDriverNoteCalendarScreen::render()
{
    QList<QWidget *> parts{officeNotesPageHeader(
        QStringLiteral("Follow-up calendar"),
        QStringLiteral("Overdue, today and upcoming follow-ups, meetings and reviews"), {}, this)};
    // The category card goes in ahead of the state check, so the filter can still be changed while
    // the entries load or after they fail. Without categories the card is left out.
    if (!m_categories.isEmpty()) {
        auto *content = new QWidget;
        auto *row = OfficeLayouts::row(content);
        auto *label = new QLabel(QStringLiteral("Category"));
        OfficeFonts::apply(label, AppType::caption, AppWeight::semiBold, AppPalette::slate);
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("categoryCombo"));
        box->setAccessibleName(QStringLiteral("Category"));
        box->setFixedWidth(240);
        label->setBuddy(box);
        // This first item carries no data, which is how the handler below recognises "All
        // categories".
        box->addItem(QStringLiteral("All categories"));
        for (const DriverNoteCategory &category : std::as_const(m_categories))
            box->addItem(category.name, category.id);
        // Item 0 is taken, so categories start at 1: with two categories and the second one
        // chosen, findData() gives 2. An id that is not in the list gives -1, which becomes 0.
        const int index = m_categoryId ? box->findData(*m_categoryId) : 0;
        box->setCurrentIndex(index < 0 ? 0 : index);
        // activated is sent for a user's pick but not for setCurrentIndex(), so redrawing the box
        // does not start another load.
        connect(box, &QComboBox::activated, this, [this, box](int chosen) {
            const QVariant data = box->itemData(chosen);
            selectCategory(data.isValid() ? std::optional(data.toString()) : std::nullopt);
        });
        row->addWidget(label);
        row->addWidget(box);
        row->addStretch(1);
        auto *card = new OfficeHubSurfaceCard(content, QMargins(16, 12, 16, 12), false, 20);
        card->setObjectName(QStringLiteral("categoryCard"));
        parts.append(card);
    }
    if (m_frame->showsState(QStringLiteral("Loading calendar…"),
                            QStringLiteral("calendarErrorCard"), true, parts))
        return;
    if (m_entries.isEmpty()) {
        auto *card = new AsyncStateCard(QStringLiteral("event_busy"),
                                        QStringLiteral("No follow-ups or meetings in this range."));
        card->setObjectName(QStringLiteral("calendarEmptyState"));
        parts.append(card);
        m_frame->show(parts);
    } else {
        for (const auto &[group, entries] :
             NoteTimelineRules::calendarGroups(m_entries, m_anchor)) {
            QList<OfficeWeightedTableRow *> rows;
            for (const DriverNoteFollowUpEntry &entry : entries) {
                auto *row = new OfficeWeightedTableRow(
                    kNoteCalendarColumns,
                    {officeNotesIconTitle(NoteTimelineRules::entryIcon(entry.eventKind),
                                          AppPalette::brandBlue, entry.title),
                     noteTimelineText(entry.driverName, false),
                     noteTimelineText(NoteTimelineRules::calendarClassification(entry), true),
                     noteTimelineText(NoteTimelineRules::dateText(entry.eventDate), false)},
                    {.clickable = true});
                row->setObjectName(QStringLiteral("calendarRow"));
                row->setAccessibleName(entry.title);
                // The row stands for a dated event but opens the note it belongs to, hence noteId;
                // the copy outlives the loop.
                const QString id = entry.noteId;
                connect(row, &QAbstractButton::clicked, this,
                        [id] { OfficeNavigation::push(AppRoutes::officeDriverNote(id)); });
                rows.append(row);
            }
            QWidget *section = officeNotesSection(
                NoteTimelineRules::calendarGroupTitle(group),
                officeRecordTable(kNoteCalendarColumns, rows, QStringLiteral("groupTable")));
            section->setObjectName(QStringLiteral("groupSection"));
            parts.append(section);
        }
        m_frame->show(parts);
    }
}
