/*
 * Draws the office notes dashboard from two separate loads, a summary and a note list, each with
 * its own loading flag and failure. The summary comes first: until it is there, neither tiles,
 * filters nor list are shown, while a failed list spoils just its own area. Filter choices are
 * kept in m_status, m_categoryId and m_search, and reload() reads the three together. The widgets
 * below the header are rebuilt from the members by render().
 */
#include "screens/office/notes/office_driver_notes_dashboard_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/driver_note_service.h"
#include "documents/office_notes_presentation.h"
#include "platform/async/detached.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_notes_chrome.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

namespace NotesDashboardRules = OfficeNotesPresentation;

// The last column has no heading; it holds the attachment icon. Row cells follow this order, five
// in all.
const QList<OfficeTableColumn> kNotesDashboardColumns{
    {QStringLiteral("Title"), 4},
    {QStringLiteral("Driver"), 3},
    {QStringLiteral("Classification"), 4},
    {QStringLiteral("Status"), 2},
    {QString(), 1},
};

} // namespace

OfficeDriverNotesDashboardScreen::OfficeDriverNotesDashboardScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeDriverNotesDashboard"));
    QList<QWidget *> actions;
    for (const auto &[label, icon, name, route] :
         {std::tuple{QStringLiteral("Categories"), QStringLiteral("folder"),
                     QStringLiteral("categoriesButton"), AppRoutes::officeDriverNotesCategories},
          std::tuple{QStringLiteral("Types"), QStringLiteral("category"),
                     QStringLiteral("typesButton"), AppRoutes::officeDriverNotesTypes},
          std::tuple{QStringLiteral("Follow-ups"), QStringLiteral("calendar_month"),
                     QStringLiteral("followUpsButton"), AppRoutes::officeDriverNotesCalendar}}) {
        QPushButton *button = officeNotesTextButton(label, icon, name);
        // route refers into a tuple that is gone by the time of a click, so the closure keeps a
        // copy under its own name.
        connect(button, &QPushButton::clicked, this,
                [location = route] { OfficeNavigation::push(location); });
        actions.append(button);
    }
    QPushButton *create = officeNotesFilledButton(QStringLiteral("Create"), QStringLiteral("add"),
                                                  QStringLiteral("createButton"));
    connect(create, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(AppRoutes::officeDriverNotesCreate); });
    actions.append(create);
    QWidget *header = officeNotesPageHeader(
        QStringLiteral("Driver notes"),
        QStringLiteral("Confidential office-only driver management records"), actions, this);
    OfficeRecordPage::Options frame;
    // The header is made once and handed to the frame as the part above, so render(), which passes
    // just the body, does not build it again.
    frame.above = {header};
    frame.spacing = 16;
    frame.render = [this] { render(); };
    frame.reload = [this] { reload(); };
    m_frame = new OfficeRecordPage(this, std::move(frame));
    // m_frame must be set by now, since the callback runs render(), which draws through it.
    // reload() does not fetch the categories again.
    officeNotesLoadCategories(
        this, m_service.get(), &m_categories, [this] { render(); },
        QStringLiteral("driver note categories load"));
    reload();
}

OfficeDriverNotesDashboardScreen::~OfficeDriverNotesDashboardScreen() = default;

// Shared by the category box and the chips. No value lifts the category filter; status and search
// text stay as they are.
void OfficeDriverNotesDashboardScreen::selectCategory(std::optional<QString> categoryId)
{
    m_categoryId = std::move(categoryId);
    reload();
}

void OfficeDriverNotesDashboardScreen::reload()
{
    m_frame->renew();
    // Both flags are raised before either load begins, so neither part can look finished before
    // its load has started.
    m_summaryLoading = true;
    m_listLoading = true;
    render();
    const std::shared_ptr<DriverNoteService> facade = m_service.get();
    const std::optional<QString> category = m_categoryId;
    // Both loads share this callback, and isLoading() holds the signal back while the page still
    // counts as loading.
    const auto settled = [this] {
        if (!isLoading())
            Q_EMIT loadSettled();
    };
    m_frame->loadMore(
        [this, facade, category]() -> QCoro::Task<OfficeRecordPage::Commit> {
            // The summary is asked for by category alone, so the tile counts do not depend on the
            // chosen status or the search text.
            auto summary = co_await facade->getDashboardSummary(category);
            co_return [this, summary = std::move(summary)] { m_summary = summary; };
        },
        QStringLiteral("driver notes summary load"), settled,
        [this](const std::optional<QString> &failure) {
            // failure is empty after a success, so storing it also wipes an earlier failure. After
            // a failure the old summary is dropped, lest its counts be taken for current ones.
            m_summaryLoading = false;
            m_summaryFailure = failure;
            if (failure)
                m_summary.reset();
        });
    // Status and search term are read when the load starts; text typed later waits for the next
    // reload().
    m_frame->loadMore(
        [this, facade, category, status = m_status,
         search
         = NotesDashboardRules::searchTerm(m_search)]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto notes = co_await facade->listNotes(category, std::nullopt, search, status);
            co_return [this, notes = std::move(notes)] { m_notes = notes; };
        },
        QStringLiteral("driver notes list load"), settled,
        [this](const std::optional<QString> &failure) {
            m_listLoading = false;
            m_listFailure = failure;
            if (failure)
                m_notes.clear();
        });
}

// kpiRow() and filterCard() dereference m_summary, so they may be called in the last branch alone,
// where it is known to be set. A missing summary without a failure also gets the failure card.
void OfficeDriverNotesDashboardScreen::render()
{
    if (m_summaryLoading) {
        m_frame->show({OfficeRecordPage::loadingCard(QStringLiteral("Loading dashboard…"))});
    } else if (m_summaryFailure || !m_summary) {
        m_frame->show(
            {OfficeRecordPage::failureCard(m_summaryFailure, QStringLiteral("summaryErrorCard"))});
    } else {
        m_frame->show({kpiRow(), filterCard(), listArea()});
    }
}

QWidget *OfficeDriverNotesDashboardScreen::kpiRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("kpiRow"));
    auto *line = OfficeLayouts::row(row, 12);
    for (const OfficeNotesTile &tile : NotesDashboardRules::tiles(*m_summary)) {
        auto *button = new OfficeNotesKpiTile(tile.label, tile.count);
        const OfficeNotesTileAction action = tile.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            // A tile replaces the status filter and leaves category and search alone. With
            // m_status at open, a click on the completed tile makes the next listNotes() ask for
            // completed notes, not for both.
            switch (action) {
            case OfficeNotesTileAction::filterOpen:
                m_status = DriverNoteStatus::open;
                reload();
                break;
            case OfficeNotesTileAction::filterCompleted:
                m_status = DriverNoteStatus::completed;
                reload();
                break;
            case OfficeNotesTileAction::filterArchived:
                m_status = DriverNoteStatus::archived;
                reload();
                break;
            case OfficeNotesTileAction::openCalendar:
                OfficeNavigation::push(AppRoutes::officeDriverNotesCalendar);
                break;
            case OfficeNotesTileAction::none:
                break;
            }
        });
        line->addWidget(button, 1);
    }
    return row;
}

QWidget *OfficeDriverNotesDashboardScreen::filterCard()
{
    auto *content = new QWidget;
    auto *column = OfficeLayouts::column(content, 12);
    auto *row = new QHBoxLayout;
    row->setSpacing(AppSpacing::md);
    if (!m_categories.isEmpty()) {
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("categoryCombo"));
        box->setAccessibleName(QStringLiteral("Category"));
        box->setFixedWidth(240);
        box->addItem(QStringLiteral("All categories"));
        for (const DriverNoteCategory &category : std::as_const(m_categories))
            box->addItem(category.name, category.id);
        // Item 0 is "All categories", so the third category sits at 3; an id that the list lacks
        // gives -1 and falls back to item 0.
        const int index = m_categoryId ? box->findData(*m_categoryId) : 0;
        box->setCurrentIndex(index < 0 ? 0 : index);
        // The handler is tied to activated so that the setCurrentIndex() above, run at each
        // redraw, cannot start a reload.
        connect(box, &QComboBox::activated, this, [this, box](int chosen) {
            const QVariant data = box->itemData(chosen);
            selectCategory(data.isValid() ? std::optional(data.toString()) : std::nullopt);
        });
        row->addWidget(box);
    }
    auto *search = new QLineEdit(m_search);
    search->setObjectName(QStringLiteral("searchEdit"));
    search->setPlaceholderText(QStringLiteral("Search notes"));
    search->setAccessibleName(QStringLiteral("Search notes"));
    search->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, AppPalette::slate),
                      QLineEdit::LeadingPosition);
    // Typing stores the text without a reload. The field is made anew whenever render() draws this
    // card and gets its text back from m_search; otherwise unsent typing would be lost. Choosing a
    // category or a status tile also sends what has been typed so far, since reload() reads
    // m_search.
    connect(search, &QLineEdit::textEdited, this, [this](const QString &text) { m_search = text; });
    connect(search, &QLineEdit::returnPressed, this, [this, search] {
        m_search = search->text();
        reload();
    });
    row->addWidget(search, 1);
    column->addLayout(row);
    const QList<OfficeNotesCategoryChip> chips
        = NotesDashboardRules::categoryChips(*m_summary, m_categories, m_categoryId);
    if (!chips.isEmpty()) {
        auto *heading = new QLabel(QStringLiteral("By category"));
        OfficeFonts::apply(heading, AppType::label, AppWeight::bold, AppPalette::ink);
        column->addWidget(heading);
        auto *chipBox = new QWidget;
        auto *flow = new FlowLayout(chipBox, 8, 8);
        for (const OfficeNotesCategoryChip &chip : chips) {
            auto *button = new QPushButton(chip.label);
            button->setObjectName(QStringLiteral("categoryChip"));
            button->setAccessibleName(chip.label);
            button->setCheckable(true);
            button->setChecked(chip.selected);
            // A chip without an id is disabled: clicking it would pass no value to
            // selectCategory(), which lifts the filter.
            button->setEnabled(chip.categoryId.has_value());
            OfficeChips::applyChoiceStyle(button);
            const std::optional<QString> id = chip.categoryId;
            // Clicking the chip that is already selected picks the same category again and
            // reloads; it does not clear the filter.
            connect(button, &QPushButton::clicked, this, [this, id] { selectCategory(id); });
            flow->addWidget(button);
        }
        column->addWidget(chipBox);
    }
    auto *card = new OfficeHubSurfaceCard(content, QMargins(16, 14, 16, 14), false, 20);
    card->setObjectName(QStringLiteral("filterCard"));
    return card;
}

QWidget *OfficeDriverNotesDashboardScreen::listArea()
{
    // The order of these checks matters: a failed load has emptied m_notes, so testing for an
    // empty list first would report a failure as "No driver notes match this filter."
    if (m_listLoading)
        return OfficeRecordPage::loadingCard(QStringLiteral("Loading notes…"));
    if (m_listFailure)
        return OfficeRecordPage::failureCard(m_listFailure, QStringLiteral("listErrorCard"));
    if (m_notes.isEmpty()) {
        auto *card = new AsyncStateCard(QStringLiteral("sticky_note_2"),
                                        QStringLiteral("No driver notes match this filter."));
        card->setObjectName(QStringLiteral("notesEmptyState"));
        return card;
    }
    QList<OfficeWeightedTableRow *> rows;
    for (const DriverNote &note : std::as_const(m_notes)) {
        // Notes without an attachment still get an empty widget, so the row has a cell for each of
        // the five columns.
        QWidget *attachment = new QWidget;
        if (note.hasAttachment) {
            auto *holder = OfficeLayouts::row(attachment);
            holder->addStretch(1);
            QLabel *clip
                = MaterialIcons::label(QStringLiteral("attach_file"), 18, AppPalette::slate);
            clip->setObjectName(QStringLiteral("attachmentIcon"));
            holder->addWidget(clip);
        }
        auto *classification = new OfficeTableTextCell(NotesDashboardRules::classification(note));
        OfficeFonts::apply(classification, AppType::label, AppWeight::regular, AppPalette::slate);
        auto *row = new OfficeWeightedTableRow(
            kNotesDashboardColumns,
            {officeNotesIconTitle(note.isCommendation() ? QStringLiteral("thumb_up")
                                                        : QStringLiteral("sticky_note_2"),
                                  note.isCommendation() ? AppPalette::green : AppPalette::brandBlue,
                                  note.title),
             new OfficeTableTextCell(
                 NotesDashboardRules::driverLabel(note.driverName, note.driverId)),
             classification, officeRecordCell(new OfficeNotesStatusChip(note.status)), attachment},
            {.clickable = true});
        row->setObjectName(QStringLiteral("noteRow"));
        row->setAccessibleName(note.title);
        // note refers into m_notes, which the next load may replace, so the click handler keeps
        // its own copy of the id.
        const QString id = note.id;
        connect(row, &QAbstractButton::clicked, this,
                [id] { OfficeNavigation::push(AppRoutes::officeDriverNote(id)); });
        rows.append(row);
    }
    return officeRecordTable(kNotesDashboardColumns, rows, QStringLiteral("notesTable"));
}
