/*
 * Edits one shift, timed or standby, in a form and yields it when saved. m_fields holds the state
 * of the form: the controls' handlers write to it, ShiftEditorRules turns it into new fields, and
 * refresh carries it back to the widgets. Handlers that pass it through the rules first call
 * readTexts, so that typed text is part of what is carried over. submit has the rules check the
 * fields and either shows the messages or stores the shift and accepts, after which
 * showShiftEditorDialog returns it. Pickers run as detached tasks, and the shared alive flag tells
 * them whether the dialog still exists.
 */
#include "screens/office/rota/shift_editor_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "screens/office/rota/shift_form_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace Form = ShiftFormParts;

namespace {

// A checkable button flips itself on a click, even when it was the chosen one. The buttons are not
// grouped: the refresh after each click sets them all again from m_fields, which keeps one of them
// checked.
QPushButton *shiftEditorSegment(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    OfficeChips::applyChoiceStyle(button);
    return button;
}

} // namespace

// Shows a job type as its coloured dot and its name. The name is plain text, so markup in it
// appears as typed.
ShiftJobTypeLabel::ShiftJobTypeLabel(const QString &name, std::optional<quint32> color,
                                     QWidget *parent)
    : QWidget(parent)
{
    auto *layout = OfficeLayouts::row(this, 8);
    auto *dot = new QLabel;
    dot->setPixmap(dotIcon(color).pixmap(14, 14));
    layout->addWidget(dot);
    auto *text = new QLabel(name);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text, 1);
}

ShiftJobTypeLabel::~ShiftJobTypeLabel() = default;

// The colour is read as ARGB with its alpha kept: 0xFFFF0000 is a solid red, 0x00FF0000 would draw
// nothing. Without a colour the dot is an opaque green.
QIcon ShiftJobTypeLabel::dotIcon(std::optional<quint32> color)
{
    QPixmap pixmap(14, 14);
    // A new pixmap's pixels are undefined; without this the corners around the dot could show
    // anything.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color.value_or(0xFF16A34A)));
    painter.drawEllipse(0, 0, 14, 14);
    return QIcon(pixmap);
}

// m_fields is computed from m_inputs, not from the moved-from parameter, so m_inputs has to be
// declared before it. The rows of both modes are built once here, and refresh only shows and hides
// them, so changing the mode loses no widget.
ShiftEditorDialog::ShiftEditorDialog(ShiftEditorInputs inputs, platform::ui::Dialogs *pickers,
                                     QWidget *parent)
    : QDialog(parent)
    , m_inputs(std::move(inputs))
    , m_pickers(pickers)
    , m_fields(ShiftEditorRules::initialFields(m_inputs))
{
    setObjectName(QStringLiteral("shiftEditorDialog"));
    setAutoFillBackground(true);
    setMinimumHeight(560);
    auto *outer = new QVBoxLayout(this);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("shiftEditorTitleLabel"));
    OfficeFonts::apply(m_title, AppType::title, AppWeight::bold, AppPalette::ink);
    outer->addWidget(m_title);

    auto *column = new QWidget;
    // As wide as the form reads best, narrower in a phone's window.
    column->setMaximumWidth(480);
    auto *layout = OfficeLayouts::column(column, 8);

    layout->addWidget(Form::caption(QStringLiteral("Driver")));
    m_driver = new QComboBox;
    m_driver->setObjectName(QStringLiteral("shiftDriverCombo"));
    m_driver->setAccessibleName(QStringLiteral("Driver"));
    for (const AppUser &driver : m_inputs.drivers)
        m_driver->addItem(driver.displayName, driver.id);
    // An index of -1 leaves the box blank: for a shift without a driver, and also for an id
    // findData does not find among the drivers.
    m_driver->setCurrentIndex(m_fields.driverId ? m_driver->findData(*m_fields.driverId) : -1);
    // activated comes only from a choice by the user, so setting the index in code does not write
    // to m_fields.
    connect(m_driver, &QComboBox::activated, this,
            [this](int index) { m_fields.driverId = m_driver->itemData(index).toString(); });
    layout->addWidget(m_driver);
    m_driverError = Form::fieldError("shiftDriverErrorLabel");
    layout->addWidget(m_driverError);

    // When a standby is being swapped there is no choice of mode: the two buttons are not made,
    // and refresh tests for that before using them.
    if (!m_inputs.swapStandby) {
        auto *modes = new QHBoxLayout;
        m_timedButton = shiftEditorSegment(QStringLiteral("Timed shift"), "shiftTimedButton");
        m_standbyButton = shiftEditorSegment(QStringLiteral("Standby"), "shiftStandbyButton");
        modes->addWidget(m_timedButton);
        modes->addWidget(m_standbyButton);
        modes->addStretch(1);
        layout->addLayout(modes);
        connect(m_timedButton, &QPushButton::clicked, this, [this] {
            // The texts are read before the rules build new fields, since refresh then writes
            // those fields back into the boxes.
            readTexts();
            m_fields = ShiftEditorRules::withStandby(m_fields, false);
            refresh();
        });
        connect(m_standbyButton, &QPushButton::clicked, this, [this] {
            readTexts();
            m_fields = ShiftEditorRules::withStandby(m_fields, true);
            refresh();
        });
    } else {
        layout->addWidget(Form::hint(
            QStringLiteral(
                "This replaces the standby. The driver will see the shift times and be notified."),
            "shiftSwapHintLabel"));
    }

    m_standbyRows = new QWidget;
    auto *standbyLayout = OfficeLayouts::column(m_standbyRows);
    auto *periods = new QHBoxLayout;
    const struct
    {
        StandbyPeriod period;
        const char *label;
        const char *name;
    } periodChoices[] = {{StandbyPeriod::morning, "Morning", "standbyMorningButton"},
                         {StandbyPeriod::afternoon, "Afternoon", "standbyAfternoonButton"},
                         {StandbyPeriod::evening, "Evening", "standbyEveningButton"}};
    for (const auto &choice : periodChoices) {
        QPushButton *button = shiftEditorSegment(QString::fromLatin1(choice.label), choice.name);
        // Copied for the handler, because the array of choices ends with the constructor.
        const StandbyPeriod period = choice.period;
        connect(button, &QPushButton::clicked, this, [this, period] {
            m_fields.period = period;
            refresh();
        });
        // refresh compares this number with m_fields.period to find the button to check.
        button->setProperty("period", int(period));
        m_periodButtons.append(button);
        periods->addWidget(button);
    }
    periods->addStretch(1);
    standbyLayout->addLayout(periods);
    standbyLayout->addWidget(Form::hint(
        QStringLiteral("Morning, afternoon, or evening only. No times, depot, or job type.")));
    layout->addWidget(m_standbyRows);

    m_timedRows = new QWidget;
    auto *timedLayout = OfficeLayouts::column(m_timedRows);
    timedLayout->addWidget(Form::caption(QStringLiteral("Job type")));
    m_jobType = new QComboBox;
    m_jobType->setObjectName(QStringLiteral("shiftJobTypeCombo"));
    m_jobType->setAccessibleName(QStringLiteral("Job type"));
    // None comes first and has no data. Its invalid QVariant becomes an empty selection in the
    // handler below, and refresh goes back to index 0 for an empty selection.
    m_jobType->addItem(QStringLiteral("None"));
    // A preset is identified by its name, which serves as both the text and the data of its row.
    for (const ShiftNotePreset &preset : ShiftEditorRules::orderedPresets(m_inputs.jobTypes))
        m_jobType->addItem(ShiftJobTypeLabel::dotIcon(preset.calendarColor), preset.name,
                           preset.name);
    m_jobType->addItem(QStringLiteral("Custom…"), ShiftEditorRules::kCustomJobType);
    // Runs for the user's choice only; the setCurrentIndex in refresh does not come back through
    // here.
    connect(m_jobType, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_jobType->itemData(index);
        readTexts();
        m_fields = ShiftEditorRules::withJobType(
            m_fields, value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
        refresh();
    });
    timedLayout->addWidget(m_jobType);
    m_jobTypeHint = Form::hint(QString(), "shiftJobTypeHintLabel");
    timedLayout->addWidget(m_jobTypeHint);
    m_customNote = Form::customNote("shiftCustomNoteEdit");
    // Unlike textEdited this also fires when refresh sets the text. The test keeps the box from
    // overwriting customNote while another job type is chosen.
    connect(m_customNote, &QPlainTextEdit::textChanged, this, [this] {
        if (m_fields.jobTypeSelection == ShiftEditorRules::kCustomJobType)
            m_fields.customNote = m_customNote->toPlainText();
    });
    timedLayout->addWidget(m_customNote);
    timedLayout->addWidget(Form::caption(QStringLiteral("Depot")));
    // The name saved with the shift comes first; without one the depot's id stands in for it, and
    // without a depot the text is empty.
    const QString savedDepot = m_inputs.shift && m_inputs.shift->depotNameSnapshot
        ? *m_inputs.shift->depotNameSnapshot
        : m_fields.depotId.value_or(QString());
    timedLayout->addWidget(Form::depotCombo(
        "shiftDepotCombo", m_inputs.depots, m_fields.depotId, savedDepot,
        [this](std::optional<QString> depotId) { m_fields.depotId = std::move(depotId); }));
    layout->addWidget(m_timedRows);

    // Outside the rows of either mode, because a standby has a date too; refresh then labels it
    // "Date".
    m_startDate = Form::fieldRow("shiftStartDateButton", QStringLiteral("Start date"));
    layout->addWidget(m_startDate);
    // Not kept as a member: refresh reaches it as the parent of m_startTime, so that row has to
    // stay a direct child.
    auto *timeRows = new QWidget;
    timeRows->setObjectName(QStringLiteral("shiftTimeRows"));
    auto *timeLayout = OfficeLayouts::column(timeRows);
    m_startTime = Form::fieldRow("shiftStartTimeButton", QStringLiteral("Start time"));
    m_endDate = Form::fieldRow("shiftEndDateButton", QStringLiteral("End date"));
    m_endTime = Form::fieldRow("shiftEndTimeButton", QStringLiteral("End time"));
    timeLayout->addWidget(m_startTime);
    timeLayout->addWidget(m_endDate);
    timeLayout->addWidget(m_endTime);
    layout->addWidget(timeRows);
    m_error = Form::fieldError("shiftErrorLabel");
    layout->addWidget(m_error);

    m_timedLowerRows = new QWidget;
    auto *lower = OfficeLayouts::column(m_timedLowerRows);
    m_break
        = Form::addBreakField(lower, "shiftBreakEdit", "shiftBreakErrorLabel", m_fields.breakText);
    // Typed text is the field's value from the first key on, so a redraw for another control
    // never puts an older text back.
    connect(m_break.edit, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_fields.breakText = text; });
    m_nonWorking
        = Form::addNonWorkingRows(lower, "shiftNonWorkingStartButton", "shiftNonWorkingEndButton",
                                  "shiftClearNonWorkingButton", false);
    // Start and end are cleared together, so that no half of a period is left behind.
    connect(m_nonWorking.clear, &QPushButton::clicked, this, [this] {
        m_fields.nonWorkingStart.reset();
        m_fields.nonWorkingEnd.reset();
        refresh();
    });
    Form::addVehicleHeading(lower);
    // This call also fills m_vehicleChips, which the refresh at the end goes through.
    lower->addWidget(buildVehiclePicker());
    layout->addWidget(m_timedLowerRows);
    layout->addStretch(1);

    outer->addWidget(Form::scrollColumn(column), 1);
    QPushButton *save = Form::addActions(this, outer, "shiftCancelButton", "shiftSaveButton");
    // Goes to submit and not to accept, so the dialog closes only once the rules have produced a
    // shift.
    connect(save, &QPushButton::clicked, this, &ShiftEditorDialog::submit);

    const std::shared_ptr<bool> alive = m_alive;
    // The context is held as a bare pointer until the click, so it has to be a string literal.
    const auto pickDateOn = [this, alive](QPushButton *row, bool start, const char *context) {
        connect(row, &QPushButton::clicked, this, [this, alive, start, context] {
            if (*alive)
                platform::runDetached(pickDate(start), QString::fromLatin1(context));
        });
    };
    pickDateOn(m_startDate, true, "shift start date");
    pickDateOn(m_endDate, false, "shift end date");
    const auto pickTimeOn = [this](QPushButton *row, Form::TimeSlot slot) {
        connect(row, &QPushButton::clicked, this, [this, slot] { pickTime(slot); });
    };
    pickTimeOn(m_startTime, Form::TimeSlot::start);
    pickTimeOn(m_endTime, Form::TimeSlot::end);
    pickTimeOn(m_nonWorking.start, Form::TimeSlot::nonWorkingStart);
    pickTimeOn(m_nonWorking.end, Form::TimeSlot::nonWorkingEnd);
    // The first drawing. It uses nearly every widget made above, so it has to stay last.
    refresh();
}

// Tells a picker task still waiting that the dialog is gone; the task holds its own reference to
// the flag and can read it afterwards.
ShiftEditorDialog::~ShiftEditorDialog()
{
    *m_alive = false;
}

// Makes a chip for each vehicle, with its status in the label, such as "AB1 (restricted)". A
// restricted vehicle can still be chosen; an out-of-service one is marked by a property, from
// which refresh decides whether its chip is enabled.
QWidget *ShiftEditorDialog::buildVehiclePicker()
{
    for (const Vehicle &vehicle : m_inputs.vehicles) {
        QString label = vehicle.registration;
        if (vehicle.operationalStatus == VehicleOperationalStatus::restricted)
            label += QStringLiteral(" (restricted)");
        else if (vehicle.operationalStatus == VehicleOperationalStatus::outOfService)
            label += QStringLiteral(" (out of service)");
        QPushButton *chip = Form::vehicleChip("shiftVehicleChip", label, vehicle.id);
        chip->setProperty("outOfService",
                          vehicle.operationalStatus == VehicleOperationalStatus::outOfService);
        // The id is captured by value, as the loop's reference does not last until a click.
        connect(chip, &QPushButton::clicked, this, [this, id = vehicle.id] {
            Form::toggleVehicle(m_fields.vehicleId, id);
            refresh();
        });
        m_vehicleChips.append(chip);
    }
    return Form::vehiclePicker("shiftVehiclePicker", m_vehicleChips);
}

// Brings text still only in the boxes into m_fields. The note is read only under the custom job
// type: otherwise its box is hidden and may hold an older text.
void ShiftEditorDialog::readTexts()
{
    m_fields.breakText = m_break.edit->text();
    if (m_fields.jobTypeSelection == ShiftEditorRules::kCustomJobType)
        m_fields.customNote = m_customNote->toPlainText();
}

// Draws the whole form from m_fields. Text boxes are read only to see whether they differ, so text
// that has not reached m_fields is overwritten here.
void ShiftEditorDialog::refresh()
{
    const bool standby = m_fields.standby;
    m_title->setText(ShiftEditorRules::title(m_inputs, m_fields));
    setWindowTitle(m_title->text());
    if (m_timedButton != nullptr) {
        m_timedButton->setChecked(!standby);
        m_standbyButton->setChecked(standby);
    }
    for (QPushButton *button : std::as_const(m_periodButtons))
        button->setChecked(button->property("period").toInt() == int(m_fields.period));
    m_standbyRows->setVisible(standby);
    m_timedRows->setVisible(!standby);
    m_timedLowerRows->setVisible(!standby);
    m_startTime->parentWidget()->setVisible(!standby);

    // With presets A and B the rows are None 0, A 1, B 2 and Custom 3. B gives 2 and shows the
    // colour hint; Custom gives 3 and shows the note box instead. A name no longer among the
    // presets gives -1: the box falls back to None and the hint stays hidden.
    const int jobIndex
        = m_fields.jobTypeSelection ? m_jobType->findData(*m_fields.jobTypeSelection) : 0;
    m_jobType->setCurrentIndex(std::max(0, jobIndex));
    const bool custom = m_fields.jobTypeSelection == ShiftEditorRules::kCustomJobType;
    const bool preset = m_fields.jobTypeSelection.has_value() && !custom && jobIndex > 0;
    m_jobTypeHint->setVisible(preset);
    if (preset)
        m_jobTypeHint->setText(*m_fields.jobTypeSelection
                               + QStringLiteral(" uses this colour on the calendar."));
    m_customNote->setVisible(custom);
    // Set only when different: setting the text again would move the cursor and clear the undo
    // history while the user types.
    if (custom && m_customNote->toPlainText() != m_fields.customNote)
        m_customNote->setPlainText(m_fields.customNote);
    if (m_break.edit->text() != m_fields.breakText)
        m_break.edit->setText(m_fields.breakText);

    const CompanyClock &clock = m_inputs.clock;
    // The label needs a point in time, and noon is one that a clock change during the night does
    // not skip.
    const auto dayLabel = [&clock](const QDate &date) {
        return clock.formatDayLabel(clock.combineLocal(date, 12, 0));
    };
    Form::setRow(m_startDate, standby ? QStringLiteral("Date") : QStringLiteral("Start date"),
                 dayLabel(m_fields.startDate));
    Form::setRow(m_startTime, QStringLiteral("Start time"), Form::timeText(m_fields.start));
    Form::setRow(m_endDate, QStringLiteral("End date"), dayLabel(m_fields.endDate));
    Form::setRow(m_endTime, QStringLiteral("End time"), Form::timeText(m_fields.end));
    Form::setNonWorkingRows(m_nonWorking, m_fields.nonWorkingStart, m_fields.nonWorkingEnd);
    for (QPushButton *chip : std::as_const(m_vehicleChips)) {
        const bool selected = m_fields.vehicleId == chip->property("vehicleId").toString();
        chip->setChecked(selected);
        // An out-of-service vehicle can only be let go of, never chosen.
        chip->setEnabled(selected || !chip->property("outOfService").toBool());
    }
}

// Passes all three messages on at every try, not just the ones that are set, so each label follows
// the latest outcome. Without a shift the dialog stays open with the fields as they were.
void ShiftEditorDialog::submit()
{
    readTexts();
    const ShiftEditorOutcome outcome = ShiftEditorRules::submit(m_inputs, m_fields);
    Form::showError(m_driverError, outcome.driverError);
    Form::showError(m_break.error, outcome.breakError);
    Form::showError(m_error, outcome.error);
    if (!outcome.shift) {
        // The message may sit below the part of the form in view: bring the first one up.
        for (QLabel *error : {m_driverError, m_break.error, m_error}) {
            // Visibility is asked relative to the dialog, so a label inside a hidden group is
            // passed over. The first match ends the search: with driver and break both wrong, the
            // driver's message is revealed.
            if (error->isVisibleTo(this)) {
                platform::ui::revealInDialog(error);
                break;
            }
        }
        return;
    }
    // Stored before accepting, because accepting ends the wait in showShiftEditorDialog, which
    // then reads the result.
    m_result = outcome.shift;
    accept();
}

// Serves both dates. Without pickers a click does nothing.
QCoro::Task<> ShiftEditorDialog::pickDate(bool start)
{
    const std::shared_ptr<bool> alive = m_alive;
    platform::ui::Dialogs *pickers = m_pickers;
    if (pickers == nullptr)
        co_return;
    const int year = m_inputs.clock.nowLocal().year();
    platform::ui::DatePickRequest request;
    request.title = start ? QStringLiteral("Start date") : QStringLiteral("End date");
    request.initial = start ? m_fields.startDate : m_fields.endDate;
    // The range runs from 1 January of last year to 1 January two years ahead: in 2025 that is
    // 2024-01-01 to 2027-01-01, by the company clock's year.
    request.first = QDate(year - 1, 1, 1);
    request.last = QDate(year + 2, 1, 1);
    const std::optional<QDate> picked = co_await pickers->pickDate(std::move(request));
    // The flag is tested first, before any member is used; an empty pick means the user chose
    // nothing and leaves the fields alone.
    if (!*alive || !picked)
        co_return;
    readTexts();
    // A new start date goes through the rules, which return the whole set of fields; an end date
    // is stored as picked, without comparing it with the start here.
    if (start)
        m_fields = ShiftEditorRules::withStartDate(m_fields, *picked);
    else
        m_fields.endDate = *picked;
    refresh();
}

// Hands over the times as they are at the click, along with the alive flag, because the task can
// outlast the dialog. The callback reads the texts before it stores the time and redraws, as the
// other handlers do.
void ShiftEditorDialog::pickTime(ShiftFormParts::TimeSlot slot)
{
    platform::runDetached(Form::pickTime(this, m_alive, slot, Form::timesOf(m_fields),
                                         [this, slot](QTime picked) {
                                             readTexts();
                                             Form::storeTime(m_fields, slot, picked);
                                             refresh();
                                         }),
                          QStringLiteral("shift time"));
}

QCoro::Task<std::optional<Shift>> showShiftEditorDialog(QWidget *parent, ShiftEditorInputs inputs,
                                                        platform::ui::Dialogs *pickers)
{
    if (parent == nullptr)
        co_return std::nullopt;
    // Owned by the parent, which may delete it during the await; the QPointer shows that, and the
    // result is then empty, as after a cancel.
    QPointer<ShiftEditorDialog> dialog(new ShiftEditorDialog(std::move(inputs), pickers, parent));
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<Shift> result;
    if (dialog) {
        // result() here gives the stored shift, not the int of QDialog's own method. It is read
        // before the dialog is given up for deletion.
        if (answer == QDialog::Accepted)
            result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}
