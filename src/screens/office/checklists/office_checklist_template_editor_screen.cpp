/*
 * Edits one checklist template through a working copy. m_template holds the template as last
 * loaded or stored and m_items the list being edited; switches, moves, deletions and added items
 * change only m_items and then call redraw(), which rebuilds the page from the fields. Saving and
 * resetting both go through storeTemplate(), whose answer replaces both fields. While m_saving is
 * set, the editing methods return without changing anything. The coroutines run detached from the
 * screen, so those that use it after a wait first check a QPointer to see whether it still exists.
 */
#include "screens/office/checklists/office_checklist_template_editor_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

#include "backend/company_scope.h"
#include "checks/checklist_template_editing.h"
#include "checks/company_checklist_template_service.h"
#include "platform/async/detached.h"
#include "platform/time/clock.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/checklists/checklist_template_dialogs.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_checklist_templates/office_checklist_templates_views.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace office_checklist_template_editor_detail {

// The grip of an item card: pressing it and letting go elsewhere in the list moves the item to
// the gap under the pointer; Alt+Up and Alt+Down move it one place from the keyboard.
class TemplateItemDragHandle final : public QLabel
{
public:
    using DropHandler = std::function<void(qsizetype from, QPoint globalDrop)>;
    using StepHandler = std::function<void(qsizetype from, int step)>;

    // The index is the item's position when its card was built. It stays right because a change to
    // m_items is followed by redraw(), which builds new handles with new positions.
    TemplateItemDragHandle(qsizetype index, DropHandler onDrop, StepHandler onStep)
        : m_index(index)
        , m_onDrop(std::move(onDrop))
        , m_onStep(std::move(onStep))
    {
        setObjectName(QStringLiteral("dragHandle"));
        setAccessibleName(QStringLiteral("Drag to reorder"));
        setToolTip(QStringLiteral("Drag to reorder (Alt+Up, Alt+Down)"));
        // A label takes no focus by default, and without focus the Alt+Up and Alt+Down keys would
        // not arrive here.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::OpenHandCursor);
        setFont(MaterialIcons::font(22));
        setText(QStringLiteral("drag_indicator"));
        setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::grey)));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && isEnabled()) {
            m_pressed = true;
            setCursor(Qt::ClosedHandCursor);
        }
        // Accepting the press makes this widget the mouse grabber, so the release is delivered
        // here even when the pointer is over another card by then. The base class would pass the
        // press on to the parent.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release counts only after a left press on this same handle, so other buttons and stray
        // releases move nothing.
        if (!m_pressed || event->button() != Qt::LeftButton)
            return;
        // The state is put back before the callback, because the drop can end in redraw(), which
        // retires this handle. Nothing of the handle is used after m_onDrop.
        m_pressed = false;
        setCursor(Qt::OpenHandCursor);
        m_onDrop(m_index, event->globalPosition().toPoint());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Alt must be the only modifier: Alt+Shift+Up, for example, falls through to the label's
        // own handling.
        if (isEnabled() && event->modifiers() == Qt::AltModifier
            && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            m_onStep(m_index, event->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
        QLabel::keyPressEvent(event);
    }

private:
    qsizetype m_index;
    DropHandler m_onDrop;
    StepHandler m_onStep;
    bool m_pressed = false;
};

// A rounded outlined pill holding the label, grey when disabled, and a switch.
QWidget *editorCompactSwitch(const QString &label, const char *name, bool value,
                             std::function<void(bool)> onChanged)
{
    // An empty callback is how callers ask for a switch that cannot be used: it still shows its
    // value, but is greyed out and not connected.
    const bool active = bool(onChanged);
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("compactSwitch"));
    // The style is tied to the object name because a plain border rule would also reach the label
    // inside, which is a frame too.
    pill->setStyleSheet(
        QStringLiteral("#compactSwitch { border: 1px solid %1; border-radius: 14px; "
                       "background: %2; }")
            .arg(AppPalette::css(AppPalette::borderBlue), AppPalette::css(AppPalette::white)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, AppSpacing::xxs, 6, AppSpacing::xxs);
    row->setSpacing(6);
    QLabel *text = OfficeDetailParts::text(label, AppType::caption, AppWeight::semiBold,
                                           active ? AppPalette::ink : AppPalette::grey);
    text->setWordWrap(false);
    row->addWidget(text);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(QLatin1String(name));
    toggle->setAccessibleName(label);
    // Set before the signal is connected, so that showing the initial value is not reported as a
    // change by the user.
    toggle->setChecked(value);
    toggle->setEnabled(active);
    if (active)
        QObject::connect(toggle, &QCheckBox::toggled, pill,
                         [onChanged](bool on) { onChanged(on); });
    row->addWidget(toggle);
    return pill;
}

} // namespace office_checklist_template_editor_detail

namespace octe = office_checklist_template_editor_detail;

OfficeChecklistTemplateEditorScreen::OfficeChecklistTemplateEditorScreen(QString templateId,
                                                                         QWidget *parent)
    : OfficeChecklistTemplateEditorScreen(std::move(templateId), Options{}, parent)
{ }

OfficeChecklistTemplateEditorScreen::OfficeChecklistTemplateEditorScreen(QString templateId,
                                                                         Options options,
                                                                         QWidget *parent)
    : QWidget(parent)
    , m_templateId(std::move(templateId))
    , m_dialogs(options.dialogs)
    , m_ownDialogs(this)
{
    setObjectName(QStringLiteral("officeChecklistTemplateEditorScreen"));
    // From here on m_dialogs points to something, either the dialogs handed in or the screen's
    // own, so _resetToDefault() uses it without a check.
    if (!m_dialogs)
        m_dialogs = &m_ownDialogs;
    auto *body = new QWidget;
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 72);
    m_bodyLayout->setSpacing(AppSpacing::lg);
    m_addButton = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white),
                                  QStringLiteral("Add custom item"));
    m_addButton->setObjectName(QStringLiteral("addCustomItemButton"));
    m_addButton->setAccessibleName(QStringLiteral("Add custom item"));
    // Stays hidden until redraw() finds a loaded template. The button is not part of m_bodyLayout,
    // so redraws keep it and only switch its visibility and enabled state.
    m_addButton->hide();
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        platform::runDetached(_addCustomItem(), QStringLiteral("add custom checklist item"));
    });
    OfficeAdminTable::framePage(this, {body}, {}, m_addButton);
    // _load() redraws only once its answer is in, so this first call supplies what the page shows
    // while waiting.
    redraw();
    platform::runDetached(_load(), QStringLiteral("checklist template"));
}

OfficeChecklistTemplateEditorScreen::~OfficeChecklistTemplateEditorScreen() = default;

// Fetches the template once, for the constructor. The outcome is kept in locals during the wait
// and copied to the fields only after the screen is known to exist.
QCoro::Task<> OfficeChecklistTemplateEditorScreen::_load()
{
    QPointer<OfficeChecklistTemplateEditorScreen> self(this);
    m_loading = true;
    m_error.clear();
    std::optional<CompanyChecklistTemplate> found;
    QString failure;
    try {
        CompanyChecklistTemplateService service{CompanyScope()};
        found = co_await service.getTemplateById(m_templateId);
    } catch (const std::exception &error) {
        failure = OfficeAdminTable::failureText(error);
    }
    // The screen may have been closed during the request; from here on each line touches its
    // fields.
    if (!self)
        co_return;
    m_loading = false;
    if (!failure.isEmpty()) {
        m_error = failure;
    } else if (!found) {
        m_error = QStringLiteral("Template not found.");
        m_items.clear();
    } else {
        // The items have to be read before the next line, which moves the template out of found.
        // In the other order the sorting would work on a moved-from list.
        m_items = ChecklistTemplateEditing::sortedItems(found->items);
        m_template = std::move(found);
    }
    redraw();
}

// Builds new buttons for each redraw, so their enabled state and the spinner simply follow the
// fields at that moment.
QList<QWidget *> OfficeChecklistTemplateEditorScreen::_headerActions(
    bool compact, const std::optional<CompanyChecklistTemplate> &t)
{
    // The three buttons share one condition: there is a template to act on and no save or reset is
    // running.
    const bool enabled = t.has_value() && !m_saving;
    auto *preview = new QPushButton(
        MaterialIcons::icon(QStringLiteral("visibility"), 18, AppPalette::brandBlue),
        QStringLiteral("Preview"));
    preview->setObjectName(QStringLiteral("previewButton"));
    preview->setProperty("variant", QStringLiteral("outlined"));
    preview->setEnabled(enabled);
    connect(preview, &QPushButton::clicked, this,
            &OfficeChecklistTemplateEditorScreen::_showPreview);
    auto *reset = new QPushButton(
        MaterialIcons::icon(QStringLiteral("restart_alt"), 18, AppPalette::brandBlue),
        QStringLiteral("Reset to default"));
    reset->setObjectName(QStringLiteral("resetButton"));
    reset->setProperty("variant", QStringLiteral("outlined"));
    reset->setEnabled(enabled);
    connect(reset, &QPushButton::clicked, this, [this] {
        platform::runDetached(_resetToDefault(), QStringLiteral("reset checklist template"));
    });
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setEnabled(enabled);
    if (m_saving) {
        auto *spinner = new ProgressSpinner(16, 2, AppPalette::grey, save);
        // The spinner is a child placed by hand, not by a layout. In a compact button 36 pixels
        // high, (36 - 16) / 2 = 10 centres its 16 pixels; the leading spaces in the text below
        // leave room for it.
        spinner->move(14, compact ? 10 : 16);
        save->setText(QStringLiteral("     Save"));
    } else {
        save->setIcon(MaterialIcons::icon(QStringLiteral("save"), 18, AppPalette::white));
    }
    connect(save, &QPushButton::clicked, this,
            [this] { platform::runDetached(_save(), QStringLiteral("save checklist template")); });
    if (compact) {
        // A phone's header buttons are shorter, so the three wrap into little height.
        for (QPushButton *button : {preview, reset, save})
            button->setStyleSheet(
                QStringLiteral("QPushButton { min-height: 36px; padding: 0 12px; }"));
    }
    return {preview, reset, save};
}

// Rebuilds the whole page from the fields instead of updating single widgets. Whoever changes
// m_items, m_template, m_error or one of the flags has to call it afterwards, or the page keeps
// showing the old state.
void OfficeChecklistTemplateEditorScreen::redraw()
{
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. This often runs inside a signal or event of one of these very widgets, such as a
    // toggled switch; a plain delete would destroy the sender during its own handler.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    // The old list is being retired. The pointer stays null when a card for loading or an error is
    // shown, which the drop handler checks for.
    m_itemsList = nullptr;
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    // Without desktop chrome (a phone) the page is compact: closer gaps, denser buttons.
    const bool compact = !desktop;
    m_bodyLayout->setSpacing(compact ? 12 : 16);
    const QString title = m_template ? m_template->name : QStringLiteral("Checklist template");
    const QString subtitle = m_template ? ChecklistTemplateEditing::summaryLine(*m_template)
                                        : QStringLiteral("Edit checklist items");
    m_bodyLayout->addWidget(officeChecklistTemplatesPageHeader(
        title, subtitle, _headerActions(compact, m_template), compact, !desktop, this));
    m_addButton->setVisible(m_template.has_value() && !m_loading);
    m_addButton->setEnabled(!m_saving);
    if (m_loading) {
        auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                        QStringLiteral("Loading template…"), true);
        card->setObjectName(QStringLiteral("templateLoadingCard"));
        m_bodyLayout->addWidget(card);
        return;
    }
    // An error message takes precedence over a missing template. Failed saves do not come this
    // way: storeTemplate() shows them as a passing message and leaves the editor open with its
    // edits.
    if (!m_error.isEmpty() || !m_template) {
        auto *card = m_error.isEmpty()
            ? new AsyncStateCard(QStringLiteral("checklist"), QStringLiteral("Template not found."))
            : new AsyncStateCard(QStringLiteral("error_outline"), m_error);
        card->setObjectName(QStringLiteral("templateErrorCard"));
        m_bodyLayout->addWidget(card);
        return;
    }
    // Both sections rely on the returns above; the details section reads m_template without
    // checking it.
    QWidget *details = _templateDetailsSection();
    QWidget *items = _checklistItemsSection();
    if (desktop) {
        m_bodyLayout->addWidget(officeChecklistTemplatesDesktopColumns(details, items));
    } else {
        m_bodyLayout->addWidget(details);
        m_bodyLayout->addWidget(items);
    }
}

// Shows the stored template, not the working copy, so version and status stay as they are during
// editing and change only after a save or reset. Needs m_template to be set.
QWidget *OfficeChecklistTemplateEditorScreen::_templateDetailsSection()
{
    const bool compact = !OfficeShellScope::useDesktopChrome(this);
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, AppSpacing::xs);
    column->setSpacing(0);
    column->addWidget(officeChecklistTemplatesFactRow(QStringLiteral("Vehicle type"),
                                                      VehicleTypeX::label(m_template->vehicleType),
                                                      true, compact));
    column->addWidget(officeChecklistTemplatesFactRow(
        QStringLiteral("Version"), QStringLiteral("v%1").arg(m_template->version), true, compact));
    auto *status = new OfficeChecklistTemplatesChip(
        ChecklistTemplateEditing::statusLabel(m_template->status),
        QColor::fromRgba(ChecklistTemplateEditing::statusColor(m_template->status)));
    status->setObjectName(QStringLiteral("templateStatusChip"));
    column->addWidget(officeChecklistTemplatesFactRow(QStringLiteral("Status"), QString(), false,
                                                      compact, status));
    QWidget *section
        = officeChecklistTemplatesSection(QStringLiteral("Template details"), QString(), rows);
    section->setObjectName(QStringLiteral("templateDetailsSection"));
    return section;
}

// Adds one card per entry of m_items, in the same order. The drop handler counts the direct
// children of m_itemsList to find a position, so card number i must remain item number i and no
// other widget may use the card's object name there.
QWidget *OfficeChecklistTemplateEditorScreen::_checklistItemsSection()
{
    m_itemsList = new QWidget;
    m_itemsList->setObjectName(QStringLiteral("templateItemsList"));
    auto *column = OfficeLayouts::column(m_itemsList, 0);
    for (qsizetype index = 0; index < m_items.size(); ++index)
        column->addWidget(_templateItemCard(index, index + 1 < m_items.size()));
    QWidget *section = officeChecklistTemplatesSection(
        QStringLiteral("Checklist items"), ChecklistTemplateEditing::itemsSubtitle(m_items),
        m_itemsList);
    section->setObjectName(QStringLiteral("templateItemsSection"));
    return section;
}

QWidget *OfficeChecklistTemplateEditorScreen::_templateItemCard(qsizetype index, bool divider)
{
    // This reference is good only while the card is being built, as edits replace m_items. The
    // handlers below therefore capture the index and not the item.
    const CompanyChecklistTemplateItem &item = m_items.at(index);
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("templateItemCard"));
    card->setProperty("itemId", item.id);
    QHBoxLayout *row = OfficeAdminTable::rowLine(
        card, QMargins(10, 10, 12, 10), 8, divider ? officeChecklistTemplatesDivider() : nullptr);
    QPointer<OfficeChecklistTemplateEditorScreen> self(this);
    auto *handle = new octe::TemplateItemDragHandle(
        index,
        [self](qsizetype from, QPoint globalDrop) {
            if (!self || !self->m_itemsList)
                return;
            // Direct children only, so that nothing nested inside a card is counted.
            const QList<QWidget *> cards = self->m_itemsList->findChildren<QWidget *>(
                QStringLiteral("templateItemCard"), Qt::FindDirectChildrenOnly);
            // A gap is a place between cards, from 0 above the first to the card count below the
            // last. The first card whose middle lies below the pointer decides. With three cards
            // 100 pixels high, a drop at 120 passes the middle at 50 but not the one at 150,
            // giving gap 1; a drop at 260 passes all three and keeps gap 3.
            qsizetype gap = cards.size();
            for (qsizetype i = 0; i < cards.size(); ++i) {
                const QWidget *other = cards.at(i);
                if (globalDrop.y() < other->mapToGlobal(QPoint(0, other->height() / 2)).y()) {
                    gap = i;
                    break;
                }
            }
            self->reorderItems(from, gap);
        },
        [self](qsizetype from, int step) {
            if (!self)
                return;
            // Gaps are counted with the item still in the list, so going down has to skip the one
            // right below it: item 1 moves up to gap 0 and down to gap 3. For the first item going
            // up this gives -1, and for the last going down size + 1; both are refused below.
            const qsizetype gap = step < 0 ? from - 1 : from + 2;
            if (gap >= 0 && gap <= self->m_items.size())
                self->reorderItems(from, gap);
        });
    handle->setEnabled(!m_saving);
    row->addWidget(handle, 0, Qt::AlignTop);
    auto *content = new QVBoxLayout;
    content->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    QLabel *title = OfficeDetailParts::text(item.title, AppType::body, AppWeight::semiBold,
                                            item.enabled ? AppPalette::ink : AppPalette::grey);
    title->setObjectName(QStringLiteral("itemTitleLabel"));
    texts->addWidget(title);
    // An empty description gets no label, so it leaves no blank line in the card.
    if (!item.description.isEmpty()) {
        QLabel *description = OfficeDetailParts::text(item.description, AppType::caption,
                                                      AppWeight::regular, AppPalette::slate);
        description->setObjectName(QStringLiteral("itemDescriptionLabel"));
        texts->addWidget(description);
    }
    auto *pills = new QWidget;
    auto *pillFlow = new FlowLayout(pills, 6, 6, Qt::AlignLeft);
    pillFlow->setContentsMargins(0, 0, 0, 0);
    auto *category = new OfficeChecklistTemplatesChip(
        ChecklistItemCategoryX::sectionTitle(item.category), AppPalette::slate);
    category->setObjectName(QStringLiteral("itemCategoryChip"));
    pillFlow->addWidget(category);
    if (item.isCustom) {
        auto *custom
            = new OfficeChecklistTemplatesChip(QStringLiteral("Custom"), AppPalette::slate);
        custom->setObjectName(QStringLiteral("itemCustomChip"));
        pillFlow->addWidget(custom);
    }
    texts->addWidget(pills);
    titleRow->addLayout(texts, 1);
    // Only custom items get a delete button; the others can be switched off instead. _deleteItem()
    // checks the same condition again.
    if (item.isCustom) {
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("deleteItemButton"));
        remove->setIcon(MaterialIcons::icon(QStringLiteral("delete_outline"), 20, AppPalette::red));
        remove->setToolTip(QStringLiteral("Delete custom item"));
        remove->setAccessibleName(QStringLiteral("Delete custom item"));
        remove->setAutoRaise(true);
        remove->setEnabled(!m_saving);
        connect(remove, &QToolButton::clicked, this, [this, index] { _deleteItem(index); });
        titleRow->addWidget(remove, 0, Qt::AlignTop);
    }
    content->addLayout(titleRow);
    // While a save or reset runs nothing may change: its result replaces the working copy.
    const bool editable = !m_saving;
    // The critical, photo and notes switches are locked while the item is off but keep showing
    // their values. The Enabled switch does not depend on this, or a disabled item could not be
    // turned on again.
    const bool detailsEditable = editable && item.enabled;
    using Change = std::function<CompanyChecklistTemplateItem(CompanyChecklistTemplateItem)>;
    // Gives an empty function for an inactive switch, which the switch widgets take as disabled.
    // The new value from the switch is ignored: the switch was built from the current flag and the
    // page is redrawn after a change, so one toggle is one flip.
    const auto handler = [this, index](bool active, Change change) -> std::function<void(bool)> {
        if (!active)
            return {};
        return [this, index, change](bool) { _updateItem(index, change); };
    };
    // The item with one of its flags turned over, every other field as it was.
    const auto flipping = [](bool CompanyChecklistTemplateItem::*flag) -> Change {
        return [flag](CompanyChecklistTemplateItem it) {
            it.*flag = !(it.*flag);
            return it;
        };
    };
    using Item = CompanyChecklistTemplateItem;
    // One table feeds both layouts, so desktop and phone offer the same switches under the same
    // object names. The array ends with this method; the handlers live on because handler() copies
    // each change.
    const struct
    {
        QString label;
        const char *name;
        bool value;
        bool active;
        Change change;
    } switches[] = {
        {QStringLiteral("Enabled"), "enabledSwitch", item.enabled, editable,
         flipping(&Item::enabled)},
        {QStringLiteral("Critical / mandatory"), "criticalSwitch", item.critical, detailsEditable,
         flipping(&Item::critical)},
        {QStringLiteral("Photo on failure"), "photoSwitch", item.photoRequiredOnFailure,
         detailsEditable, flipping(&Item::photoRequiredOnFailure)},
        {QStringLiteral("Notes on failure"), "notesSwitch", item.notesRequiredOnFailure,
         detailsEditable, flipping(&Item::notesRequiredOnFailure)},
    };
    if (desktop) {
        auto *wrap = new QWidget;
        auto *flow = new FlowLayout(wrap, 8, 8, Qt::AlignLeft);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const auto &s : switches)
            flow->addWidget(
                octe::editorCompactSwitch(s.label, s.name, s.value, handler(s.active, s.change)));
        content->addWidget(wrap);
    } else {
        const qsizetype count = std::size(switches);
        for (qsizetype i = 0; i < count; ++i) {
            const auto &s = switches[i];
            auto *switchRow = new OfficeChecklistTemplatesSwitchRow(
                s.label, s.value, handler(s.active, s.change), i + 1 < count, true);
            // The row creates its own toggle, so the name is set afterwards to match the one used
            // on desktop.
            switchRow->toggle()->setObjectName(QLatin1String(s.name));
            content->addWidget(switchRow);
        }
    }
    row->addLayout(content, 1);
    return card;
}

// Replaces one item with the result of change and redraws. Does nothing during a save or for an
// index outside the list.
void OfficeChecklistTemplateEditorScreen::_updateItem(
    qsizetype index,
    const std::function<CompanyChecklistTemplateItem(CompanyChecklistTemplateItem)> &change)
{
    if (m_saving || index < 0 || index >= m_items.size())
        return;
    QList<CompanyChecklistTemplateItem> items = m_items;
    // The function belongs to the handler of a switch that redraw() retires, so it is applied here
    // and not used after the redraw.
    items[index] = change(items.at(index));
    m_items = std::move(items);
    redraw();
}

void OfficeChecklistTemplateEditorScreen::_deleteItem(qsizetype index)
{
    // The range is tested before at(), which requires a valid index. Built-in items are refused
    // even if a call gets this far.
    if (m_saving || index < 0 || index >= m_items.size() || !m_items.at(index).isCustom)
        return;
    QList<CompanyChecklistTemplateItem> items = m_items;
    items.removeAt(index);
    // Only the working copy loses the item; the stored template keeps it until the next save.
    m_items = std::move(items);
    redraw();
}

// from names an item and to a gap, so to may equal the number of items: with four items, from runs
// from 0 to 3 and to from 0 to 4, where 4 means behind the last.
void OfficeChecklistTemplateEditorScreen::reorderItems(qsizetype from, qsizetype to)
{
    if (m_saving || from < 0 || from >= m_items.size() || to < 0 || to > m_items.size())
        return;
    m_items = CompanyChecklistTemplateLogic::reorder(m_items, from, to);
    redraw();
}

QCoro::Task<> OfficeChecklistTemplateEditorScreen::_addCustomItem()
{
    QPointer<OfficeChecklistTemplateEditorScreen> self(this);
    // The dialog is a child of the screen and is destroyed with it, possibly during the wait,
    // hence a guarded pointer for each.
    QPointer<AddCustomChecklistItemDialog> dialog = new AddCustomChecklistItemDialog(this);
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    if (!dialog)
        co_return;
    // The fields are copied out before deleteLater(), since the dialog does not delete itself on
    // closing. This happens for a cancelled dialog too, so that it is disposed of in either case.
    const QString title = dialog->itemTitle();
    const QString description = dialog->description();
    const ChecklistItemCategory category = dialog->category();
    dialog->deleteLater();
    // The screen is checked first because the later conditions read its fields. An answer without
    // a value differs from Accepted and so counts as cancelled; the template and m_saving are
    // looked at only now because they may have changed while the dialog was open.
    if (!self || answer != QDialog::Accepted || title.isEmpty() || !m_template || m_saving)
        co_return;
    QList<CompanyChecklistTemplateItem> items = m_items;
    // The new item goes to the end of the working copy and, like other edits, is stored only by a
    // save.
    items.append(ChecklistTemplateEditing::customItem(
        title, description, category, m_items, platform::Clock::nowUtc().microsecondsSinceEpoch()));
    m_items = std::move(items);
    redraw();
}

QCoro::Task<> OfficeChecklistTemplateEditorScreen::_save()
{
    if (!m_template || m_saving)
        co_return;
    // Noted before storing, because storeTemplate() has already replaced m_template when it asks
    // for the message.
    const bool wasPublished = m_template->status == CompanyChecklistTemplateStatus::published;
    const CompanyChecklistTemplate next
        = ChecklistTemplateEditing::nextVersion(*m_template, m_items, platform::Clock::nowUtc());
    // The new version is captured by value, so the write works on a fixed snapshot whatever
    // happens to the fields during the wait.
    QCoro::Task<> store = storeTemplate(
        [next](CompanyChecklistTemplateService &service) { return service.saveTemplate(next); },
        [wasPublished](const CompanyChecklistTemplate &stored) {
            return ChecklistTemplateEditing::savedMessage(wasPublished, stored.version);
        });
    co_await std::move(store);
}

// Asks first, then lets the service restore the template by its id. Unsaved edits are lost on
// success, since the answer replaces the working copy.
QCoro::Task<> OfficeChecklistTemplateEditorScreen::_resetToDefault()
{
    if (!m_template || m_saving)
        co_return;
    QPointer<OfficeChecklistTemplateEditorScreen> self(this);
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Reset to default?");
    request.text = ChecklistTemplateEditing::resetQuestion(*m_template);
    request.confirmLabel = QStringLiteral("Reset");
    const bool confirmed = co_await m_dialogs->confirm(std::move(request));
    // The conditions from the top are tested again, as the screen, the template or the saving
    // state may have changed while the question was open.
    if (!self || !confirmed || !m_template || m_saving)
        co_return;
    const QString id = m_template->id;
    QCoro::Task<> store = storeTemplate(
        [id](CompanyChecklistTemplateService &service) { return service.resetToDefault(id); },
        [](const CompanyChecklistTemplate &) {
            return QStringLiteral("Template reset to default.");
        });
    co_await std::move(store);
}

// Shared path of save and reset: locks the page, runs write, then takes over the stored template
// or reports the failure. Callers check m_saving first. Both functions are taken by value so that
// they live in the coroutine's frame; the callers' temporaries are gone before the wait ends.
QCoro::Task<> OfficeChecklistTemplateEditorScreen::storeTemplate(
    std::function<QCoro::Task<CompanyChecklistTemplate>(CompanyChecklistTemplateService &)> write,
    std::function<QString(const CompanyChecklistTemplate &)> done)
{
    QPointer<OfficeChecklistTemplateEditorScreen> self(this);
    // A QCoro task starts running at once, so the flag is set before control returns to the event
    // loop, and a second click finds it set. The redraw then shows the spinner and disables the
    // controls.
    m_saving = true;
    redraw();
    QString failure;
    CompanyChecklistTemplate stored;
    try {
        CompanyChecklistTemplateService service{CompanyScope()};
        stored = co_await write(service);
    } catch (const std::exception &error) {
        failure = OfficeAdminTable::failureText(error);
    }
    if (!self)
        co_return;
    m_saving = false;
    // An empty text stands for success, so stored is read only when write returned without an
    // exception.
    if (!failure.isEmpty()) {
        // After a failure m_items and m_template are untouched: the redraw unlocks the page with
        // the edits still in it, and the user can try again.
        redraw();
        platform::ui::showTransientMessage(window(), failure);
        co_return;
    }
    // The working copy restarts from what the service returned, not from what was sent, so the
    // page and the next save build on the stored state.
    m_items = ChecklistTemplateEditing::sortedItems(stored.items);
    m_template = stored;
    redraw();
    platform::ui::showTransientMessage(window(), done(stored));
}

// Previews the working copy, unsaved edits included: the items are put into a copy of the template
// and m_template itself stays as it is. Items switched off do not appear, and the returned dialog
// can be ignored because it deletes itself on closing.
void OfficeChecklistTemplateEditorScreen::_showPreview()
{
    if (!m_template)
        return;
    CompanyChecklistTemplate::Changes changes;
    changes.items = m_items;
    showChecklistTemplatePreview(this, m_template->copyWith(changes), true);
}
