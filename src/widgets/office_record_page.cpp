/*
 * Runs the reads of a record page and fills its body with a loading card, a failure card or the
 * record's own parts, and also builds the rows, columns, tables and name dialog such pages use. A
 * main load takes a new ticket, marks the page loading and calls the page's render callback; when
 * the read settles, a result that is still current is stored and render runs again. Render can ask
 * showsState() whether a state card has already filled the body. Loading flag and failure text are
 * shared by these steps and belong to the main load alone.
 */
#include "widgets/office_record_page.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

// The stretch at the end takes spare height, so the parts stay at the top at their own heights
// when the column is given more room than they need.
QWidget *recordPageColumn(const QList<QWidget *> &parts)
{
    auto *half = new QWidget;
    auto *layout = new QVBoxLayout(half);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);
    for (QWidget *part : parts)
        layout->addWidget(part);
    layout->addStretch(1);
    return half;
}

} // namespace

// The object is a child of the page and lives as long as it does. It installs the page's layout,
// so the page must not have one yet. m_body stays in the scaffold for good; show() changes only
// what is inside it.
OfficeRecordPage::OfficeRecordPage(QWidget *page, Options options)
    : QObject(page)
    , m_options(std::move(options))
{
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("recordPageBody"));
    m_layout = new QVBoxLayout(m_body);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // A negative spacing leaves the style's own default in place.
    if (m_options.spacing >= 0)
        m_layout->setSpacing(m_options.spacing);
    OfficeScaffold::Options scaffold;
    scaffold.children = m_options.above;
    scaffold.children.append(m_body);
    scaffold.showsBack = m_options.showsBack;
    // The scaffold is given comeBack, not the reload that F5 calls, so the two can differ.
    scaffold.reload = m_options.comeBack;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    if (m_options.reload) {
        auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), page);
        reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
        connect(reloadKey, &QShortcut::activated, this, [this] { m_options.reload(); });
    }
    if (m_options.escapeGoesBack) {
        auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), page);
        back->setContext(Qt::WidgetWithChildrenShortcut);
        connect(back, &QShortcut::activated, this, [] { OfficeNavigation::back(); });
    }
}

OfficeRecordPage::~OfficeRecordPage() = default;

// The usual settings of a detail page: F5 reads again, provided a reload is given, and Escape goes
// back. Options not set here keep their defaults, and the caller may still change them before
// building the page.
OfficeRecordPage::Options OfficeRecordPage::detail(std::function<void()> render,
                                                   std::function<void()> reload)
{
    Options options;
    options.spacing = 16;
    options.render = std::move(render);
    options.reload = std::move(reload);
    options.escapeGoesBack = true;
    return options;
}

// For callers that cannot await: the task runs on its own under the label. loadAndWait() is the
// same load for those that can.
void OfficeRecordPage::load(Fetch fetch, const QString &label, std::function<void()> settled)
{
    platform::runDetached(loadAndWait(std::move(fetch), std::move(settled)), label);
}

// Starting a new generation makes every earlier ticket stale, so a slower, older read cannot
// overwrite this one. Flag and failure are set before render is called, so that render finds the
// page loading with no old failure left.
QCoro::Task<> OfficeRecordPage::loadAndWait(Fetch fetch, std::function<void()> settled)
{
    const platform::Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    m_failure.reset();
    if (m_options.render)
        m_options.render();
    const Landed none;
    co_await run(std::move(fetch), ticket, true, std::move(settled), none);
}

// Joins the current generation instead of starting one: it leaves the main load valid, and a main
// load begun meanwhile makes this result stale. The page is not marked loading, and a failure
// reaches only the landed callback, so what is already shown stays.
void OfficeRecordPage::loadMore(Fetch fetch, const QString &label, std::function<void()> settled,
                                Landed landed)
{
    platform::runDetached(
        run(std::move(fetch), m_loads.ticket(), false, std::move(settled), std::move(landed)),
        label);
}

// The common course of both kinds of load. The fetch returns a commit that writes the data, and it
// is called only once the result is known to be current. A stale result ends silently: neither
// commit, landed, render nor settled is called. Exceptions not derived from std::exception pass
// through to whoever awaits the task.
QCoro::Task<> OfficeRecordPage::run(Fetch fetch, platform::Generation::Ticket ticket, bool primary,
                                    std::function<void()> settled, Landed landed)
{
    // The page may be destroyed during the wait, after which no member may be touched; this
    // pointer then reads null.
    const QPointer<OfficeRecordPage> self = this;
    // Copied before the wait because the catch block needs it before the check that the page is
    // still there.
    const bool userFacing = m_options.userFacingFailures;
    Commit commit;
    std::optional<QString> failure;
    try {
        commit = co_await fetch();
    } catch (const std::exception &error) {
        if (userFacing)
            failure = UserFacingError::from(error);
        else
            failure = UserFacingError::displayText(error);
    }
    // m_loading is left alone here: if a newer load made this one stale, the flag is now that
    // load's to clear.
    if (!self || !ticket.isCurrent())
        co_return;
    if (primary) {
        m_loading = false;
        m_failure = failure;
        // Lets the page drop data it still holds from an earlier load when the new one fails.
        if (failure && m_options.forget)
            m_options.forget();
    }
    // The order matters: the commit stores the data, landed may adjust the page's state, and
    // render then draws both. Settled comes last and finds the page already drawn.
    if (commit && !failure)
        commit();
    if (landed)
        landed(failure);
    if (m_options.render)
        m_options.render();
    if (settled)
        settled();
}

// Replaces the whole body. Widgets shown before are handed to retireWidget, so each call needs
// newly built parts. Deleting a layout item does not delete its widget, and the stretch from the
// last call has no widget, so for it only the item goes.
void OfficeRecordPage::show(const QList<QWidget *> &parts)
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    for (QWidget *part : parts)
        m_layout->addWidget(part);
    m_layout->addStretch(1);
}

void OfficeRecordPage::showLoading(const QString &text, const QString &name,
                                   const QList<QWidget *> &before)
{
    QList<QWidget *> parts = before;
    parts.append(loadingCard(text, name));
    show(parts);
}

void OfficeRecordPage::showFailure(const QString &name, const QList<QWidget *> &before)
{
    QList<QWidget *> parts = before;
    parts.append(failureCard(m_failure, name));
    show(parts);
}

// True means the body is already filled and the caller must not call show() itself; false leaves
// the drawing to the caller. Loading is tested first. A failure wins over data still held, and
// data that is absent without a failure gets the general failure text.
bool OfficeRecordPage::showsState(const QString &loadingText, const QString &failureName,
                                  bool loaded, const QList<QWidget *> &before,
                                  const QString &loadingName)
{
    if (m_loading)
        showLoading(loadingText, loadingName, before);
    else if (m_failure || !loaded)
        showFailure(failureName, before);
    else
        return false;
    return true;
}

// The same order of states as showsState(), shown on a list page instead of the body. No count
// means nothing was loaded and shows as a failure, whereas a count of 0 is a loaded, empty list
// and goes to showList().
void OfficeRecordPage::showOn(OfficeListPage *list, const QString &loadingText,
                              std::optional<qsizetype> count) const
{
    if (m_loading)
        list->showLoading(loadingText);
    else if (m_failure || !count)
        list->showFailure(m_failure.value_or(QStringLiteral("Something went wrong.")));
    else
        list->showList(int(*count));
}

AsyncStateCard *OfficeRecordPage::loadingCard(const QString &text, const QString &name)
{
    auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"), text, true);
    if (!name.isEmpty())
        card->setObjectName(name);
    return card;
}

AsyncStateCard *OfficeRecordPage::failureCard(const std::optional<QString> &failure,
                                              const QString &name)
{
    auto *card = new AsyncStateCard(QStringLiteral("error_outline"),
                                    failure.value_or(QStringLiteral("Something went wrong.")));
    if (!name.isEmpty())
        card->setObjectName(name);
    return card;
}

// Each side keeps its own height, so a short column beside a long one is not stretched. Where the
// split stacks them, the left column comes first.
QWidget *OfficeRecordPage::columns(const QList<QWidget *> &left, const QList<QWidget *> &right)
{
    OfficeSplit::Options options;
    options.equalHeights = false;
    auto *split = new OfficeSplit({recordPageColumn(left), recordPageColumn(right)}, options);
    split->setObjectName(QStringLiteral("recordColumns"));
    return split;
}

// No spacing between rows, so that a row's divider lies directly against the next row.
QWidget *OfficeRecordPage::lines(const QList<QWidget *> &rows)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *row : rows)
        column->addWidget(row);
    return content;
}

QWidget *OfficeRecordPage::line(const QString &icon, const QColor &iconColour, const QString &first,
                                const QString &second, bool divider, const QString &objectName)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *across = new QHBoxLayout;
    across->setContentsMargins(14, 10, 14, 10);
    across->setSpacing(10);
    // Without an icon no space is kept for one, and the texts begin at the row's left padding.
    if (!icon.isEmpty())
        across->addWidget(MaterialIcons::label(icon, 18, iconColour), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    QLabel *top
        = OfficeFonts::wrappedLabel(first, AppType::body, AppWeight::semiBold, AppPalette::ink);
    top->setObjectName(QStringLiteral("lineTitleLabel"));
    texts->addWidget(top);
    if (!second.isEmpty()) {
        QLabel *bottom = OfficeFonts::wrappedLabel(second, AppType::caption, AppWeight::regular,
                                                   AppPalette::slate);
        bottom->setObjectName(QStringLiteral("lineDetailLabel"));
        texts->addWidget(bottom);
    }
    across->addLayout(texts, 1);
    column->addLayout(across);
    // The rule is added to the outer column, outside the padded layout, so it runs the full width
    // of the row.
    if (divider) {
        auto *rule = new QFrame;
        rule->setFixedHeight(1);
        rule->setStyleSheet(
            QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
        column->addWidget(rule);
    }
    return row;
}

QWidget *OfficeRecordPage::emptyLine(const QString &text, const QString &objectName)
{
    QLabel *label
        = OfficeFonts::wrappedLabel(text, AppType::body, AppWeight::regular, AppPalette::slate);
    label->setObjectName(objectName);
    // The side margins of 14 equal the padding in line(), so this text starts where a row's
    // content would.
    label->setContentsMargins(14, AppSpacing::md, 14, AppSpacing::md);
    return label;
}

QWidget *OfficeRecordPage::lineList(const QList<LineEntry> &entries, const QString &rowName,
                                    const QString &emptyText, const QString &emptyName)
{
    if (entries.isEmpty())
        return emptyLine(emptyText, emptyName);
    QList<QWidget *> rows;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const LineEntry &entry = entries.at(index);
        // A divider follows each row but the last: of three entries, the first two get one. All
        // rows share the same object name.
        rows.append(line(entry.icon, entry.iconColour, entry.first, entry.second,
                         index + 1 < entries.size(), rowName));
    }
    return lines(rows);
}

// Gives the trimmed name, or nothing when the dialog is cancelled, closed or accepted with a blank
// field: "  North yard " gives "North yard", and spaces alone give nothing. Title and names are
// references that may not outlive the wait, so they are used only before it.
QCoro::Task<std::optional<QString>> officeAskName(QWidget *parent, const QString &title,
                                                  const OfficeNameDialogNames &names)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(names.dialog);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(380);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(OfficeFonts::wrappedLabel(title, 18, AppWeight::bold, AppPalette::ink));
    auto *label = new QLabel(QStringLiteral("Name"));
    auto *field = new QLineEdit;
    field->setObjectName(names.field);
    field->setAccessibleName(QStringLiteral("Name"));
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(names.cancel);
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(names.save);
    // Enter in the name field presses Save.
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    field->setFocus();
    // The dialog is a child of the parent and may be destroyed with it while open. The field is
    // read and the dialog deleted only if these pointers still hold.
    const QPointer<QDialog> guarded = dialog;
    const QPointer<QLineEdit> nameField = field;
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog);
    QString name;
    if (guarded && nameField)
        name = nameField->text().trimmed();
    // The dialog is not set to delete itself on closing; without this it would stay with its
    // parent after each question.
    if (guarded)
        guarded->deleteLater();
    if (result != QDialog::Accepted || name.isEmpty())
        co_return std::nullopt;
    co_return name;
}

// Header and rows go into one column with no gaps, wrapped in the card its surface calls for. With
// no rows the card still shows the header.
QWidget *officeRecordTable(const QList<OfficeTableColumn> &columns,
                           const QList<OfficeWeightedTableRow *> &rows, const QString &objectName,
                           OfficeRecordTableSurface surface)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new OfficeWeightedTableHeader(columns);
    column->addWidget(header);
    OfficeWeightedTable::shareNeeds(header, rows);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        // Set here by position, so the last row has no divider whatever it had before.
        rows.at(index)->setDivider(index + 1 < rows.size());
        column->addWidget(rows.at(index));
    }
    QWidget *card = nullptr;
    if (surface == OfficeRecordTableSurface::dashboard)
        card = new OfficeDashboardSurfaceCard(content, QMargins(0, 0, 0, 8));
    else
        card = new OfficeHubSurfaceCard(content, QMargins(0, 0, 0, 0), false,
                                        surface == OfficeRecordTableSurface::adminHub ? 20 : 16);
    if (!objectName.isEmpty())
        card->setObjectName(objectName);
    return card;
}

// Keeps the content from being stretched across a wide cell by putting the spare room on the other
// side. Only the right-align flag is tested, so any other alignment, centred included, is laid to
// the left.
QWidget *officeRecordCell(QWidget *content, Qt::Alignment alignment)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    if (alignment & Qt::AlignRight)
        layout->addStretch(1);
    layout->addWidget(content);
    if (!(alignment & Qt::AlignRight))
        layout->addStretch(1);
    return holder;
}
