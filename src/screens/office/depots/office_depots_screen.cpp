/*
 * Draws the depots page and carries out the actions chosen on it. A refresh marks the page as
 * loading, reads the list in a detached coroutine and has redraw() rebuild the groups from the
 * state that the read left behind. A row's menu leads through handleDepotAction() to the editor,
 * to a question or straight to a write. A write that succeeds ends in a new refresh instead of a
 * change to the local list. The coroutines that write hold a guarded pointer to the page, since it
 * may be closed while they wait.
 */
#include "screens/office/depots/office_depots_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/depots/office_depots_presentation.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_depots/office_depots_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_overlay_page.h"
#include "widgets/office_page_load.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_weighted_table.h"
#include "widgets/surface_cards.h"

namespace office_depots_screen_detail {

namespace P = AppPalette;

QLabel *depotsLabel(const QString &text, int size, AppWeight::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    // The app's style sheet overrides palette colours.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(P::css(color)));
    return label;
}

// A platform::Error supplies its own message; for other exceptions the bytes of what() are read as
// UTF-8.
QString depotsFailureText(const std::exception &error)
{
    const auto *known = dynamic_cast<const platform::Error *>(&error);
    return known ? known->message() : QString::fromUtf8(error.what());
}

QFrame *depotsDivider()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("rowDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(P::css(P::borderBlue)));
    return line;
}

// The table's columns at their ratio: Depot, Address, Geofence, Verification, actions. Laid by
// the shared table rules, every row puts its cells where the header puts its headings, whatever
// their texts.
const QList<OfficeTableColumn> kDepotColumns{{QStringLiteral("Depot"), 3},
                                             {QStringLiteral("Address"), 3},
                                             {QStringLiteral("Geofence"), 2},
                                             {QStringLiteral("Verification"), 3},
                                             {QString(), 1}};

} // namespace office_depots_screen_detail

namespace ods = office_depots_screen_detail;

OfficeDepotsScreen::OfficeDepotsScreen(QWidget *parent)
    : OfficeDepotsScreen(Options{}, parent)
{ }

// Builds the lasting parts once: the overview card and the empty "depotsBody" holder. Whatever
// depends on the loaded list goes into m_bodyLayout, which redraw() empties and fills again.
OfficeDepotsScreen::OfficeDepotsScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
    , m_ownDialogs(this)
    , m_editorOptions(std::move(options.editor))
{
    setObjectName(QStringLiteral("officeDepotsScreen"));
    // The fallback is a member of the page, so the pointer stays valid for as long as the page
    // itself does.
    if (!m_dialogs)
        m_dialogs = &m_ownDialogs;
    auto *body = new QWidget;
    QVBoxLayout *layout = OfficeLayouts::column(body, 16);
    m_overview = new OfficeDepotsOverviewCard;
    connect(m_overview->refreshButton(), &QToolButton::clicked, this, &OfficeDepotsScreen::refresh);
    connect(m_overview->addButton(), &QPushButton::clicked, this,
            [this] { startEditor(std::nullopt); });
    layout->addWidget(m_overview);
    auto *groups = new QWidget;
    groups->setObjectName(QStringLiteral("depotsBody"));
    m_bodyLayout = OfficeLayouts::column(groups, 16);
    layout->addWidget(groups);
    layout->addStretch(1);
    OfficeScaffold::Options scaffold;
    scaffold.children = {body};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold), this));
    officeReloadOnF5(this, [this] { refresh(); });
    // Has to come last: refresh() redraws at once and so uses m_overview and m_bodyLayout.
    refresh();
}

OfficeDepotsScreen::~OfficeDepotsScreen() = default;

// May be called while an earlier load is still running, because each call takes a new ticket. The
// old list stays in m_depots but is not drawn meanwhile. m_failed is left as it was, so after a
// failed load the error card remains until a later load succeeds.
void OfficeDepotsScreen::refresh()
{
    m_loading = true;
    redraw();
    platform::runDetached(load(m_loads.next()), QStringLiteral("depots list"));
}

QCoro::Task<> OfficeDepotsScreen::load(platform::Generation::Ticket ticket)
{
    // The service is copied into the coroutine's frame, so the awaited call works on that copy and
    // not on the page's member.
    DepotService service = m_depotService;
    try {
        QList<Depot> depots = co_await service.getDepots();
        // An overtaken load must leave m_depots and m_loading alone, as they now belong to the
        // newer one. If refresh is pressed twice and the first answer arrives last, that answer is
        // dropped here.
        if (!ticket.isCurrent())
            co_return;
        m_depots = std::move(depots);
        m_failed = false;
    } catch (const std::exception &) {
        if (!ticket.isCurrent())
            co_return;
        // Only the flag changes. The previous list is kept, but redraw() puts the error card in
        // place of the groups.
        m_failed = true;
    }
    m_loading = false;
    redraw();
}

// Discards the groups and builds new ones from m_depots, m_loading and m_failed. The order of the
// tests matters: failure comes before loading, and the empty state is reached only after a load
// that succeeded, so "No depots yet" does not appear while the list is still unknown.
void OfficeDepotsScreen::redraw()
{
    // takeAt() gives the item to the caller and leaves its widget as a separate object, so each is
    // disposed of by itself. The loop ends when the layout has no item left and returns null.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    // Recorded before the groups are built, since group() picks its form by it and resizeEvent()
    // later compares against it.
    m_wide = OfficeShellScope::useDesktopChrome(this);
    QList<Depot> active;
    QList<Depot> inactive;
    // One pass keeps the order of the loaded list within each group: A active, B inactive, C
    // active gives A, C and then B.
    for (const Depot &depot : std::as_const(m_depots))
        (depot.active ? active : inactive).append(depot);
    // Without a finished, successful load the counts are passed as nullopt, so that an unknown
    // number is not taken for 0.
    const bool known = !m_loading && !m_failed;
    m_overview->showCounts(m_loading, known ? std::optional<int>(int(active.size())) : std::nullopt,
                           known ? std::optional<int>(int(inactive.size())) : std::nullopt);
    if (m_failed) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"),
                                        QStringLiteral("Unable to load depots."));
        card->setObjectName(QStringLiteral("depotsErrorCard"));
        m_bodyLayout->addWidget(card);
        return;
    }
    if (m_loading)
        return;
    if (m_depots.isEmpty()) {
        m_bodyLayout->addWidget(emptyState());
        return;
    }
    // A group without depots is left out together with its title.
    if (!active.isEmpty())
        m_bodyLayout->addWidget(group(QStringLiteral("Active depots"), active));
    if (!inactive.isEmpty())
        m_bodyLayout->addWidget(group(QStringLiteral("Inactive depots"), inactive));
}

// Stands in for both groups when the list came back with no depots. Its button starts the same
// creation as the one on the overview card.
QWidget *OfficeDepotsScreen::emptyState()
{
    auto *inner = new QWidget;
    QVBoxLayout *column = OfficeLayouts::column(inner, 10);
    column->addWidget(MaterialIcons::label(QStringLiteral("warehouse"), 36, AppPalette::brandBlue),
                      0, Qt::AlignHCenter);
    QLabel *title
        = ods::depotsLabel(QStringLiteral("No depots yet"), 17, AppWeight::bold, AppPalette::ink);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel *text = ods::depotsLabel(
        QStringLiteral("Add a depot to set its location, geofence and verification settings."),
        AppType::label, AppWeight::regular, AppPalette::slate);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    QPushButton *add = officeDepotsAddButton();
    add->setObjectName(QStringLiteral("emptyAddDepotButton"));
    connect(add, &QPushButton::clicked, this, [this] { startEditor(std::nullopt); });
    column->addWidget(add, 0, Qt::AlignHCenter);
    auto *card = new OfficeHubSurfaceCard(inner, QMargins(24, 28, 24, 28), false, 20);
    card->setObjectName(QStringLiteral("depotsEmptyState"));
    return card;
}

// Relies on m_wide having been set by redraw() in the same pass, so both groups take the same
// form.
QWidget *OfficeDepotsScreen::group(const QString &title, const QList<Depot> &depots)
{
    QWidget *section = officeDepotsSection(title, m_wide ? table(depots) : cards(depots));
    // The object name follows the wording of the title: any title that does not begin with
    // "Active" is named as the inactive group. Rewording the titles in redraw() can therefore
    // change the names.
    section->setObjectName(title.startsWith(QLatin1String("Active"))
                               ? QStringLiteral("activeDepotsGroup")
                               : QStringLiteral("inactiveDepotsGroup"));
    return section;
}

// Header and rows are built from the same column list. The five cells handed to a row have to
// stand in the order of kDepotColumns, because a cell is matched to its column by position alone.
QWidget *OfficeDepotsScreen::table(const QList<Depot> &depots)
{
    auto *holder = new QWidget;
    QVBoxLayout *layout = OfficeLayouts::column(holder, 0);
    auto *header = new OfficeWeightedTableHeader(ods::kDepotColumns);
    header->setObjectName(QStringLiteral("depotsTableHeader"));
    layout->addWidget(header);
    QList<OfficeWeightedTableRow *> rows;
    for (qsizetype index = 0; index < depots.size(); ++index) {
        const Depot &depot = depots.at(index);
        auto *names = new QWidget;
        QVBoxLayout *nameColumn = OfficeLayouts::column(names, 2);
        QLabel *name
            = ods::depotsLabel(depot.name, AppType::body, AppWeight::bold, AppPalette::ink);
        name->setObjectName(QStringLiteral("depotNameLabel"));
        nameColumn->addWidget(name);
        QLabel *position
            = ods::depotsLabel(OfficeDepotsPresentation::positionLabel(depot), AppType::caption,
                               AppWeight::regular, AppPalette::slate);
        position->setObjectName(QStringLiteral("depotPositionLabel"));
        nameColumn->addWidget(position);
        QLabel *address = ods::depotsLabel(depot.addressLabel, AppType::label, AppWeight::regular,
                                           AppPalette::ink);
        address->setObjectName(QStringLiteral("depotAddressLabel"));
        QLabel *fence = ods::depotsLabel(OfficeDepotsPresentation::geofenceLabel(depot),
                                         AppType::label, AppWeight::regular, AppPalette::ink);
        fence->setObjectName(QStringLiteral("depotGeofenceLabel"));
        QWidget *facts = officeDepotFactChips(depot, false);
        OfficeWeightedTableRow::Options options;
        // The last row gets no divider: with 3 depots, indexes 0 and 1 give 1 < 3 and 2 < 3, while
        // index 2 gives 3 < 3, which is false.
        options.divider = index + 1 < depots.size();
        auto *row = new OfficeWeightedTableRow(
            ods::kDepotColumns,
            {names, address, fence, facts, officeRecordCell(actionsButton(depot), Qt::AlignRight)},
            options);
        row->setObjectName(QStringLiteral("depotRow"));
        // Ties the row to its depot by id, since names and addresses may be repeated.
        row->setProperty("depotId", depot.id);
        layout->addWidget(row);
        rows.append(row);
    }
    // Called after the loop because it needs the header together with the complete set of rows.
    OfficeWeightedTable::shareNeeds(header, rows);
    return holder;
}

// The narrow counterpart of table(): no header and no columns, but the same actions button, so
// both forms offer the same actions. Dividers are added between cards and not after the last.
QWidget *OfficeDepotsScreen::cards(const QList<Depot> &depots)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("depotCards"));
    QVBoxLayout *layout = OfficeLayouts::column(holder, 0);
    for (qsizetype index = 0; index < depots.size(); ++index) {
        layout->addWidget(new OfficeDepotCard(depots.at(index), actionsButton(depots.at(index))));
        if (index + 1 < depots.size())
            layout->addWidget(ods::depotsDivider());
    }
    return holder;
}

// A resize that leaves the chrome answer unchanged rebuilds nothing. When the answer changes, the
// groups are rebuilt from the list already held, without a new load.
void OfficeDepotsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The groups take the form the frame's chrome asks for, whenever that answer changes.
    if (OfficeShellScope::useDesktopChrome(this) != m_wide)
        redraw();
}

// The entries are fixed when the button is built, from the depot's state at that moment. After a
// remove or reactivate it is the refresh that replaces the button and thereby its menu.
QWidget *OfficeDepotsScreen::actionsButton(const Depot &depot)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("depotActionsButton"));
    button->setIcon(MaterialIcons::icon(QStringLiteral("more_vert"), 20, AppPalette::slate));
    button->setToolTip(QStringLiteral("Depot actions"));
    button->setAccessibleName(QStringLiteral("Depot actions"));
    button->setAutoRaise(true);
    // The button is the menu's parent, so the menu is destroyed along with the row that holds the
    // button.
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("depotActionsMenu"));
    const QList<OfficeDepotsPresentation::MenuEntry> entries
        = OfficeDepotsPresentation::actionMenu(depot);
    for (const OfficeDepotsPresentation::MenuEntry &entry : entries) {
        QAction *action = menu->addAction(entry.label);
        // The value and the depot are captured as copies. The depot passed in is an element of a
        // list local to redraw(), and that list is gone by the time an entry is chosen.
        connect(action, &QAction::triggered, this,
                [this, value = entry.value, depot] { handleDepotAction(value, depot); });
    }
    // Shown without a nested event loop, so the page keeps running while it is open.
    connect(button, &QToolButton::clicked, menu,
            [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

// The strings compared here are the values set in actionMenu(); one that matches none does
// nothing. Remove and delete go through a question first, while reactivate writes at once. The
// coroutines are detached because a slot cannot await them.
void OfficeDepotsScreen::handleDepotAction(const QString &action, const Depot &depot)
{
    if (action == QLatin1String("edit"))
        startEditor(depot);
    else if (action == QLatin1String("remove"))
        platform::runDetached(confirmRemoveDepot(depot), QStringLiteral("remove depot"));
    else if (action == QLatin1String("reactivate"))
        platform::runDetached(setDepotActive(depot, true), QStringLiteral("reactivate depot"));
    else if (action == QLatin1String("delete"))
        platform::runDetached(confirmDeleteDepot(depot), QStringLiteral("delete depot"));
}

// Lets ordinary slots start the coroutine: nullopt means a new depot, a value means editing that
// one.
void OfficeDepotsScreen::startEditor(const std::optional<Depot> &depot)
{
    platform::runDetached(openEditor(depot), QStringLiteral("depot editor"));
}

// Takes the depot by value, because startEditor() returns at the first wait and its reference need
// not outlast that. Each turn of the loop opens one editor and tries one write.
QCoro::Task<> OfficeDepotsScreen::openEditor(std::optional<Depot> depot)
{
    QPointer<OfficeDepotsScreen> self(this);
    // Decided once, before the loop, so a retry after a failed create is again a create and not an
    // update.
    const bool creating = !depot.has_value();
    std::optional<Depot> draft;
    // A failed write opens the editor again on what it handed back, until it is saved or closed.
    for (;;) {
        // A fresh copy for each turn, since the options are moved into the editor and
        // m_editorOptions must stay whole for the next one.
        DepotEditorScreen::Options options = m_editorOptions;
        options.depot = depot;
        options.draft = draft;
        // The editor asks its questions (leaving with changes) as the page does.
        if (!options.dialogs)
            options.dialogs = m_dialogs;
        // Guarded, because the editor may be destroyed while the coroutine waits for the overlay
        // to close.
        QPointer<DepotEditorScreen> editor = new DepotEditorScreen(std::move(options));
        QPointer<OfficeOverlayPage> page = editor.data();
        const bool saved = co_await OfficeOverlayPage::open(
            page, this, OfficeOverlayPage::Presentation::fullScreenDialog);
        std::optional<Depot> returned;
        // Comes before the checks that leave the loop, so the editor is released on a cancel too,
        // and even if the page has gone. The result is read first and the deletion is left to the
        // event loop.
        if (editor) {
            returned = editor->result();
            editor->deleteLater();
        }
        // Closing without saving, saving without a result and a vanished page all end here with no
        // write.
        if (!self || !saved || !returned)
            co_return;
        DepotService service = m_depotService;
        QString failure;
        // A create replaces this with the record the service returns, and an update returns none,
        // so the message then uses the name from the editor.
        Depot stored = *returned;
        try {
            if (creating) {
                stored = co_await service.createDepot(*returned);
            } else {
                co_await service.updateDepot(*returned);
            }
        } catch (const std::exception &error) {
            failure = ods::depotsFailureText(error);
        }
        // The write may have outlasted the page, and what follows needs its window and its
        // refresh().
        if (!self)
            co_return;
        if (failure.isEmpty()) {
            platform::ui::showTransientMessage(window(),
                                               (creating ? QStringLiteral("Depot \"%1\" created.")
                                                         : QStringLiteral("Depot \"%1\" saved."))
                                                   .arg(stored.name));
            refresh();
            co_return;
        }
        platform::ui::showTransientMessage(window(),
                                           QStringLiteral("Could not save depot: ") + failure);
        // The next editor starts from the entered values. If renaming "North" to "South" fails,
        // options.depot is still "North" while options.draft holds "South".
        draft = returned;
    }
}

QCoro::Task<bool> OfficeDepotsScreen::confirmed(platform::ui::ConfirmRequest request)
{
    QPointer<OfficeDepotsScreen> self(this);
    const bool yes = co_await m_dialogs->confirm(std::move(request));
    // Only a yes while the page is still open goes on.
    co_return yes &&self;
}

// Removing does not erase anything: after a yes the depot is set inactive, and the reload then
// lists it in the inactive group.
QCoro::Task<> OfficeDepotsScreen::confirmRemoveDepot(Depot depot)
{
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Remove depot?");
    request.text = OfficeDepotsPresentation::removeQuestion(depot);
    request.confirmLabel = QStringLiteral("Remove depot");
    const bool yes = co_await confirmed(std::move(request));
    if (!yes)
        co_return;
    // confirmed() returns true only with the page still there, so its members can be used again
    // after the wait.
    QCoro::Task<> write = setDepotActive(depot, false);
    co_await std::move(write);
}

// Serves both removal and reactivation; the flag picks the value written as well as the wording of
// the message.
QCoro::Task<> OfficeDepotsScreen::setDepotActive(Depot depot, bool active)
{
    DepotService service = m_depotService;
    QCoro::Task<> write = writeAndRefresh(service.setDepotActive(active, depot.id),
                                          QStringLiteral("Could not update depot: "),
                                          (active ? QStringLiteral("Depot \"%1\" reactivated.")
                                                  : QStringLiteral("Depot \"%1\" removed."))
                                              .arg(depot.name));
    // Awaited here instead of being handed back, so the local service stays in this frame until
    // its write has ended.
    co_await std::move(write);
}

// The common ending of remove, reactivate and delete. The write arrives as a task that is moved in
// and awaited once, inside the try block, so an exception from it becomes a message.
QCoro::Task<> OfficeDepotsScreen::writeAndRefresh(QCoro::Task<> write, QString failurePrefix,
                                                  QString doneMessage)
{
    QPointer<OfficeDepotsScreen> self(this);
    QString failure;
    try {
        co_await std::move(write);
    } catch (const std::exception &error) {
        failure = ods::depotsFailureText(error);
    }
    // A write that ends after the page went shows nothing.
    if (!self)
        co_return;
    // After a failure the list stays as it is shown; only a write that succeeded leads to a
    // reload.
    if (!failure.isEmpty()) {
        platform::ui::showTransientMessage(window(), failurePrefix + failure);
        co_return;
    }
    platform::ui::showTransientMessage(window(), doneMessage);
    refresh();
}

// Follows the same path as removal, but calls deleteDepot() and marks the confirming button as
// destructive.
QCoro::Task<> OfficeDepotsScreen::confirmDeleteDepot(Depot depot)
{
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Delete depot permanently?");
    request.text = OfficeDepotsPresentation::deleteQuestion(depot);
    request.confirmLabel = QStringLiteral("Delete permanently");
    request.confirmStyle = platform::ui::DialogActionStyle::destructive;
    const bool yes = co_await confirmed(std::move(request));
    if (!yes)
        co_return;
    // Held in this frame for the whole of the awaited write, as in setDepotActive().
    DepotService service = m_depotService;
    QCoro::Task<> write
        = writeAndRefresh(service.deleteDepot(depot.id), QStringLiteral("Could not delete depot: "),
                          QStringLiteral("Depot \"%1\" deleted.").arg(depot.name));
    co_await std::move(write);
}
