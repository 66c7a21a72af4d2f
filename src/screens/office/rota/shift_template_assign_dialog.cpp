/*
 * Lets the user combine a shift template with a job type, days and drivers, and hands back a
 * request without carrying it out. The current choices live in m_fields: handlers change them
 * there and then call refresh, which brings the widgets into line. The functions under Rules
 * derive new fields, decide whether assigning is possible and build the request. The day chips are
 * rebuilt on every full refresh, while the driver boxes are rebuilt when the search changes and
 * otherwise just rechecked. The coroutine at the end opens the dialog, waits for it to close and
 * returns the request.
 */
#include "screens/office/rota/shift_template_assign_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/rota/shift_editor_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace Rules = ShiftTemplateDialogRules;

namespace {

QLabel *assignDialogCaption(const QString &text)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, AppType::label, AppWeight::semiBold, AppPalette::slate);
    return label;
}

// A day chip without a check mark: bold blue on a blue tint while chosen.
QPushButton *assignDialogDayChip(const QString &label, bool selected)
{
    auto *chip = new QPushButton(label);
    chip->setObjectName(QStringLiteral("assignDayChip"));
    chip->setAccessibleName(label);
    chip->setCheckable(true);
    chip->setChecked(selected);
    const QString blue = AppPalette::css(AppPalette::brandBlue);
    // The style is fixed when the chip is made and does not follow later checks, so a changed
    // selection needs a new chip. refreshDays provides that by rebuilding them all.
    if (selected)
        chip->setStyleSheet(
            QStringLiteral("QPushButton { font-weight: bold; color: %1; border: "
                           "1.5px solid %1; background: %2; border-radius: 14px; "
                           "padding: 4px 12px; }")
                .arg(blue, AppPalette::css(AppPalette::withOpacity(AppPalette::brandBlue, 0.22))));
    else
        chip->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: 1px solid %2; "
                           "background: white; border-radius: 14px; "
                           "padding: 4px 12px; }")
                .arg(AppPalette::css(AppPalette::ink), AppPalette::css(AppPalette::borderBlue)));
    return chip;
}

} // namespace

// Members initialise in the order they are declared, and m_fields is computed from m_inputs after
// the argument has been moved into it, so m_inputs has to stay declared first. With no templates,
// just a message is built in place of the inputs; the null checks in refresh, refreshDrivers and
// submit cover that case.
ShiftTemplateAssignDialog::ShiftTemplateAssignDialog(Rules::AssignInputs inputs,
                                                     platform::ui::Dialogs *pickers,
                                                     QWidget *parent)
    : QDialog(parent)
    , m_inputs(std::move(inputs))
    , m_pickers(pickers)
    , m_fields(Rules::initialAssignFields(m_inputs))
{
    setObjectName(QStringLiteral("shiftTemplateAssignDialog"));
    setWindowTitle(QStringLiteral("Assign from template"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Assign from template"));
    title->setObjectName(QStringLiteral("assignTitleLabel"));
    OfficeFonts::apply(title, AppType::title, AppWeight::bold, AppPalette::ink);
    outer->addWidget(title);

    auto *column = new QWidget;
    column->setFixedWidth(520);
    auto *layout = OfficeLayouts::column(column, 8);
    if (m_inputs.templates.isEmpty()) {
        auto *none
            = OfficeFonts::wrappedLabel(QStringLiteral("No active templates. Create one first."),
                                        AppType::body, AppWeight::regular, AppPalette::ink);
        none->setObjectName(QStringLiteral("assignNoTemplatesLabel"));
        layout->addWidget(none);
    } else {
        layout->addWidget(assignDialogCaption(QStringLiteral("Template")));
        m_template = new QComboBox;
        m_template->setObjectName(QStringLiteral("assignTemplateCombo"));
        m_template->setAccessibleName(QStringLiteral("Template"));
        for (const ShiftTemplate &t : std::as_const(m_inputs.templates))
            m_template->addItem(
                t.name + QStringLiteral(" (") + t.formatTimeRange() + QStringLiteral(")"), t.id);
        // The activated signal is not raised by setCurrentIndex, so refresh can set the combo
        // without coming back here.
        connect(m_template, &QComboBox::activated, this, [this](int index) {
            // Taken over first, because refresh writes the note in m_fields back to the edit
            // wherever the two differ.
            m_fields.customNote = m_customNote->text();
            m_fields.templateId = m_template->itemData(index).toString();
            // Looks the template up by the id stored just above, so these two steps must stay in
            // this order.
            m_fields = Rules::withTemplateJobType(
                m_fields, Rules::templateFor(m_inputs.templates, m_fields.templateId),
                m_inputs.jobTypes);
            refresh();
        });
        layout->addWidget(m_template);

        layout->addWidget(assignDialogCaption(QStringLiteral("Job type")));
        m_jobType = new QComboBox;
        m_jobType->setObjectName(QStringLiteral("assignJobTypeCombo"));
        m_jobType->setAccessibleName(QStringLiteral("Job type"));
        // This entry has no item data, which the handler below reads as no job type. It must stay
        // at index 0, because refresh falls back to that index and treats higher ones as presets
        // or the custom entry.
        m_jobType->addItem(QStringLiteral("None"));
        for (const ShiftNotePreset &preset : std::as_const(m_inputs.jobTypes))
            m_jobType->addItem(ShiftJobTypeLabel::dotIcon(preset.calendarColor), preset.name,
                               preset.name);
        // The custom entry shares the data slot with the preset names and is told apart by this
        // constant, which refresh compares against.
        m_jobType->addItem(QStringLiteral("Custom…"), QString::fromLatin1(Rules::kCustomJobType));
        connect(m_jobType, &QComboBox::activated, this, [this](int index) {
            const QVariant value = m_jobType->itemData(index);
            m_fields.customNote = m_customNote->text();
            m_fields.jobTypeSelection
                = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
            refresh();
        });
        layout->addWidget(m_jobType);
        m_jobTypeHint = OfficeFonts::wrappedLabel(QString(), AppType::caption, AppWeight::regular,
                                                  AppPalette::slate);
        m_jobTypeHint->setObjectName(QStringLiteral("assignJobTypeHintLabel"));
        layout->addWidget(m_jobTypeHint);
        m_customNote = new QLineEdit;
        m_customNote->setObjectName(QStringLiteral("assignCustomNoteEdit"));
        m_customNote->setAccessibleName(QStringLiteral("Custom note"));
        m_customNote->setPlaceholderText(QStringLiteral("Custom note"));
        // The textEdited signal reports typing but not setText, so refresh can update the edit
        // without this handler running.
        connect(m_customNote, &QLineEdit::textEdited, this,
                [this](const QString &text) { m_fields.customNote = text; });
        layout->addWidget(m_customNote);
        m_details = OfficeFonts::wrappedLabel(QString(), AppType::caption, AppWeight::regular,
                                              AppPalette::slate);
        m_details->setObjectName(QStringLiteral("assignTemplateDetailsLabel"));
        layout->addWidget(m_details);

        layout->addWidget(assignDialogCaption(QStringLiteral("Days")));
        m_days = new QWidget;
        m_days->setObjectName(QStringLiteral("assignDays"));
        m_dayFlow = new FlowLayout(m_days, 8, 8);
        layout->addWidget(m_days);
        m_daysSelected = OfficeFonts::wrappedLabel(QString(), AppType::caption, AppWeight::regular,
                                                   AppPalette::slate);
        m_daysSelected->setObjectName(QStringLiteral("assignDaysSelectedLabel"));
        layout->addWidget(m_daysSelected);

        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("assignDriverSearchEdit"));
        m_search->setAccessibleName(QStringLiteral("Search drivers"));
        m_search->setPlaceholderText(QStringLiteral("Search drivers"));
        m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), 16, AppPalette::slate),
                            QLineEdit::LeadingPosition);
        // Searching changes which boxes exist, not who is selected: a ticked driver filtered out
        // of view stays in driverIds. With three selected and two of them hidden, the count still
        // reads "3 selected".
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_fields.search = text;
            refreshDrivers();
        });
        layout->addWidget(m_search);
        auto *driverActions = new QHBoxLayout;
        auto *selectAll = new QPushButton(QStringLiteral("Select all"));
        selectAll->setObjectName(QStringLiteral("assignSelectAllButton"));
        selectAll->setProperty("variant", QStringLiteral("text"));
        connect(selectAll, &QPushButton::clicked, this, [this] {
            m_fields = Rules::withVisibleDriversSelected(m_fields, m_inputs.drivers);
            refresh();
        });
        auto *clear = new QPushButton(QStringLiteral("Clear"));
        clear->setObjectName(QStringLiteral("assignClearButton"));
        clear->setProperty("variant", QStringLiteral("text"));
        connect(clear, &QPushButton::clicked, this, [this] {
            // Empties the whole selection, including drivers the current search hides.
            m_fields.driverIds.clear();
            refresh();
        });
        m_driverCount = new QLabel;
        m_driverCount->setObjectName(QStringLiteral("assignDriverCountLabel"));
        driverActions->addWidget(selectAll);
        driverActions->addWidget(clear);
        driverActions->addStretch(1);
        driverActions->addWidget(m_driverCount);
        layout->addLayout(driverActions);
        auto *driverScroll = new QScrollArea;
        driverScroll->setObjectName(QStringLiteral("assignDriverScroll"));
        driverScroll->setMaximumHeight(240);
        driverScroll->setWidgetResizable(true);
        // Parent of the driver boxes; refresh finds them again by searching its children.
        m_driverList = new QWidget;
        m_driverLayout = new QVBoxLayout(m_driverList);
        m_driverLayout->setContentsMargins(AppSpacing::xs, AppSpacing::xs, AppSpacing::xs,
                                           AppSpacing::xs);
        m_driverLayout->setSpacing(AppSpacing::xxs);
        driverScroll->setWidget(m_driverList);
        layout->addWidget(driverScroll);
    }
    layout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Twenty pixels wider than the fixed 520 of the column, which leaves room for a vertical
    // scroll bar.
    scroll->setMinimumWidth(540);
    scroll->setMinimumHeight(480);
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("assignCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_assign = new QPushButton(QStringLiteral("Assign"));
    m_assign->setObjectName(QStringLiteral("assignButton"));
    m_assign->setDefault(true);
    connect(m_assign, &QPushButton::clicked, this, &ShiftTemplateAssignDialog::submit);
    actions->addWidget(cancel);
    actions->addWidget(m_assign);
    outer->addLayout(actions);
    // With no templates, refreshDrivers returns early, so this call is what sets the state of the
    // Assign button in that case.
    refresh();
    refreshDrivers();
}

// Tells a suspended pickExtraDate that the dialog is gone. The flag is held through a shared
// pointer, so the coroutine's copy can still be read after this object is destroyed.
ShiftTemplateAssignDialog::~ShiftTemplateAssignDialog()
{
    *m_alive = false;
}

// Copies m_fields into the widgets and must be called after any change to the fields that should
// show. The button comes first because it exists even without templates, whereas the widgets after
// the null check do not.
void ShiftTemplateAssignDialog::refresh()
{
    m_assign->setEnabled(Rules::canAssign(m_inputs, m_fields));
    if (m_template == nullptr)
        return;
    // Index -1 leaves the combo without a selection, both when no template is chosen and when its
    // id is not in the list.
    m_template->setCurrentIndex(m_fields.templateId ? m_template->findData(*m_fields.templateId)
                                                    : -1);
    // No selection gives index 0, the "None" entry, while a job type that is not listed gives -1.
    // The clamp below then shows "None" for it too, though the field keeps its value, and since a
    // preset needs an index above 0, no colour hint appears.
    const int jobIndex
        = m_fields.jobTypeSelection ? m_jobType->findData(*m_fields.jobTypeSelection) : 0;
    m_jobType->setCurrentIndex(std::max(0, jobIndex));
    const bool custom = m_fields.jobTypeSelection == QLatin1String(Rules::kCustomJobType);
    const bool preset = m_fields.jobTypeSelection && !custom && jobIndex > 0;
    m_jobTypeHint->setVisible(preset);
    if (preset)
        m_jobTypeHint->setText(*m_fields.jobTypeSelection
                               + QStringLiteral(" uses this colour on the calendar."));
    m_customNote->setVisible(custom);
    // QLineEdit::setText moves the cursor to the end and drops the undo history, so text that
    // already matches is left alone; otherwise any refresh would disturb someone typing.
    if (m_customNote->text() != m_fields.customNote)
        m_customNote->setText(m_fields.customNote);
    const std::optional<ShiftTemplate> chosen
        = Rules::templateFor(m_inputs.templates, m_fields.templateId);
    m_details->setVisible(chosen.has_value());
    if (chosen)
        m_details->setText(Rules::templateDetails(*chosen));
    refreshDays();
    m_driverCount->setText(QStringLiteral("%1 selected").arg(m_fields.driverIds.size()));
    for (QCheckBox *box : m_driverList->findChildren<QCheckBox *>()) {
        // Checking a box emits toggled, whose handler calls refresh again. Blocking the signals
        // keeps this loop from re-entering itself.
        const QSignalBlocker blocker(box);
        box->setChecked(m_fields.driverIds.contains(box->property("driverId").toString()));
    }
}

// Rebuilds the chips from the current fields. A click on a chip arrives here through toggleDate
// and refresh while that chip is still emitting its signal, so the old widgets go through
// retireWidget instead of being deleted on the spot.
void ShiftTemplateAssignDialog::refreshDays()
{
    while (QLayoutItem *item = m_dayFlow->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        // A layout item taken out belongs to the caller, and deleting it does not delete the
        // widget it held; that is why the widget is dealt with separately.
        delete item;
    }
    const CompanyClock &clock = m_inputs.clock;
    // Noon stands well away from both ends of the day, so a clock change of an hour cannot push
    // the label onto a neighbouring date.
    for (const QDate &day : Rules::dayChoices(m_inputs, m_fields)) {
        QPushButton *chip = assignDialogDayChip(
            clock.formatDayLabel(clock.combineLocal(day, 12, 0)), m_fields.dates.contains(day));
        chip->setProperty("date", day);
        // The day is captured by value because the loop variable is a reference that is gone by
        // the time of a click.
        connect(chip, &QPushButton::clicked, this, [this, day] { toggleDate(day); });
        m_dayFlow->addWidget(chip);
    }
    // Rebuilt along with the chips, so it keeps its place at the end of the flow.
    auto *add = new QPushButton(QStringLiteral("Add date"));
    add->setObjectName(QStringLiteral("assignAddDateButton"));
    add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 16, AppPalette::actionBlue));
    add->setProperty("variant", QStringLiteral("outlined"));
    const std::shared_ptr<bool> alive = m_alive;
    // The picker stays open across event loop turns, so its coroutine is started detached and the
    // click handler returns at once.
    connect(add, &QPushButton::clicked, this, [this, alive] {
        if (*alive)
            platform::runDetached(pickExtraDate(), QStringLiteral("assign extra date"));
    });
    m_dayFlow->addWidget(add);
    m_daysSelected->setText(Rules::daysSelectedText(int(m_fields.dates.size())));
}

// Rebuilds the boxes for the current search, then lets refresh update the rest. It is not part of
// refresh, so ticking a box leaves the list standing and does not replace the box being clicked.
void ShiftTemplateAssignDialog::refreshDrivers()
{
    if (m_driverLayout == nullptr)
        return;
    while (QLayoutItem *item = m_driverLayout->takeAt(0)) {
        // The stretch added at the end of the previous pass has no widget, so for it just the
        // layout item is deleted.
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    for (const AppUser &driver : Rules::filteredDrivers(m_inputs.drivers, m_fields.search)) {
        auto *box = new QCheckBox(driver.displayName);
        box->setObjectName(QStringLiteral("assignDriverCheckBox"));
        box->setProperty("driverId", driver.id);
        // Set before the handler is connected, so restoring a tick does not count as a change by
        // the user.
        box->setChecked(m_fields.driverIds.contains(driver.id));
        const QString id = driver.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool checked) {
            if (checked)
                m_fields.driverIds.insert(id);
            else
                m_fields.driverIds.remove(id);
            refresh();
        });
        m_driverLayout->addWidget(box);
    }
    m_driverLayout->addStretch(1);
    refresh();
}

// The clicked chip's own checked state is not consulted: the stored dates decide, and refresh
// replaces the chip with one that matches them.
void ShiftTemplateAssignDialog::toggleDate(const QDate &date)
{
    if (m_fields.dates.contains(date))
        m_fields.dates.remove(date);
    else
        m_fields.dates.insert(date);
    refresh();
}

// Adds a day through the date picker. What is needed for the request is copied into locals, and
// after the wait the members are not touched until the flag shows that the dialog still exists.
QCoro::Task<> ShiftTemplateAssignDialog::pickExtraDate()
{
    const std::shared_ptr<bool> alive = m_alive;
    platform::ui::Dialogs *pickers = m_pickers;
    if (pickers == nullptr)
        co_return;
    const CompanyClock clock = m_inputs.clock;
    const int year = clock.nowLocal().year();
    platform::ui::DatePickRequest request;
    request.title = QStringLiteral("Add date");
    // Starts out invalid, so the first date is taken as it is and later ones compete with it: 3, 9
    // and 5 March leave 9 March. If nothing is selected it stays invalid and the picker opens on
    // today.
    QDate latest;
    for (const QDate &date : std::as_const(m_fields.dates))
        latest = latest.isValid() ? std::max(latest, date) : date;
    request.initial = latest.isValid() ? latest : clock.nowLocal().date();
    // Counted from the current local year: in 2030 the picker runs from 1 January 2029 to 1
    // January 2032.
    request.first = QDate(year - 1, 1, 1);
    request.last = QDate(year + 2, 1, 1);
    const std::optional<QDate> picked = co_await pickers->pickDate(std::move(request));
    // The flag comes first because m_fields no longer exists once the dialog is destroyed. A
    // cancelled picker changes nothing.
    if (!*alive || !picked)
        co_return;
    // Picking a day that is already selected keeps it selected, unlike a tap on its chip, which
    // would remove it.
    m_fields.dates.insert(*picked);
    refresh();
}

// Builds the request and closes the dialog. If the rules refuse the fields or return no request,
// the dialog stays open with its choices intact.
void ShiftTemplateAssignDialog::submit()
{
    if (m_customNote != nullptr)
        m_fields.customNote = m_customNote->text();
    if (!Rules::canAssign(m_inputs, m_fields))
        return;
    const std::optional<ShiftTemplateAssignRequest> request
        = Rules::submitAssign(m_inputs, m_fields);
    if (!request)
        return;
    // Stored before accept, since closing the dialog is what lets the waiting coroutine go on to
    // read the result.
    m_result = request;
    accept();
}

// Gives no request when there is no parent, when the dialog is not accepted, or when it is
// destroyed while open.
QCoro::Task<std::optional<ShiftTemplateAssignRequest>>
showShiftTemplateAssignDialog(QWidget *parent, Rules::AssignInputs inputs,
                              platform::ui::Dialogs *pickers)
{
    if (parent == nullptr)
        co_return std::nullopt;
    // The dialog is a child of the parent and can be destroyed with it during the wait. The
    // QPointer then turns null, and the block below is skipped.
    QPointer<ShiftTemplateAssignDialog> dialog(
        new ShiftTemplateAssignDialog(std::move(inputs), pickers, parent));
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<ShiftTemplateAssignRequest> result;
    if (dialog) {
        // An empty answer does not equal Accepted, so it leaves the result empty, just as a cancel
        // does.
        if (answer == QDialog::Accepted)
            result = dialog->result();
        // Deletion waits for the event loop, so a signal handler of the dialog that is still on
        // the call stack can finish first.
        dialog->deleteLater();
    }
    co_return result;
}
