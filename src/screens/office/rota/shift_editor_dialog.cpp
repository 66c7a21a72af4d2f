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
#include "widgets/flow_layout.h"
#include "widgets/office_exact_time_picker.h"
#include "widgets/office_style.h"

namespace {

QString shiftEditorHm(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QLabel *shiftEditorCaption(const QString &text)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, 13, QFont::DemiBold, OfficePalette::slate);
    return label;
}

QLabel *shiftEditorHint(const QString &text, const char *name = nullptr)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, 12, QFont::Normal, OfficePalette::slate);
    if (name != nullptr)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel *shiftEditorFieldError(const char *name)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(OfficePalette::css(OfficePalette::red)));
    label->hide();
    return label;
}

void shiftEditorShowError(QLabel *label, const std::optional<QString> &text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

// A tappable label-and-value row.
QPushButton *shiftEditorFieldRow(const char *name, const QString &label)
{
    auto *button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(label);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setProperty("rowLabel", label);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 12px;"));
    return button;
}

void shiftEditorSetRow(QPushButton *row, const QString &label, const QString &value)
{
    row->setProperty("rowLabel", label);
    row->setText(label + QStringLiteral("    ") + value);
}

QPushButton *shiftEditorSegment(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    OfficeChips::applyChoiceStyle(button);
    return button;
}

} // namespace

ShiftJobTypeLabel::ShiftJobTypeLabel(const QString &name, std::optional<quint32> color,
                                     QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *dot = new QLabel;
    dot->setPixmap(dotIcon(color).pixmap(14, 14));
    layout->addWidget(dot);
    auto *text = new QLabel(name);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text, 1);
}

ShiftJobTypeLabel::~ShiftJobTypeLabel() = default;

QIcon ShiftJobTypeLabel::dotIcon(std::optional<quint32> color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color.value_or(0xFF16A34A)));
    painter.drawEllipse(0, 0, 14, 14);
    return QIcon(pixmap);
}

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
    OfficeFonts::apply(m_title, 20, QFont::Bold, OfficePalette::ink);
    outer->addWidget(m_title);

    auto *column = new QWidget;
    // As wide as the form reads best, narrower in a phone's window.
    column->setMaximumWidth(480);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(shiftEditorCaption(QStringLiteral("Driver")));
    m_driver = new QComboBox;
    m_driver->setObjectName(QStringLiteral("shiftDriverCombo"));
    m_driver->setAccessibleName(QStringLiteral("Driver"));
    for (const AppUser &driver : m_inputs.drivers)
        m_driver->addItem(driver.displayName, driver.id);
    m_driver->setCurrentIndex(m_fields.driverId ? m_driver->findData(*m_fields.driverId) : -1);
    connect(m_driver, &QComboBox::activated, this,
            [this](int index) { m_fields.driverId = m_driver->itemData(index).toString(); });
    layout->addWidget(m_driver);
    m_driverError = shiftEditorFieldError("shiftDriverErrorLabel");
    layout->addWidget(m_driverError);

    if (!m_inputs.swapStandby) {
        auto *modes = new QHBoxLayout;
        m_timedButton = shiftEditorSegment(QStringLiteral("Timed shift"), "shiftTimedButton");
        m_standbyButton = shiftEditorSegment(QStringLiteral("Standby"), "shiftStandbyButton");
        modes->addWidget(m_timedButton);
        modes->addWidget(m_standbyButton);
        modes->addStretch(1);
        layout->addLayout(modes);
        connect(m_timedButton, &QPushButton::clicked, this, [this] {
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
        layout->addWidget(shiftEditorHint(
            QStringLiteral(
                "This replaces the standby. The driver will see the shift times and be notified."),
            "shiftSwapHintLabel"));
    }

    m_standbyRows = new QWidget;
    auto *standbyLayout = new QVBoxLayout(m_standbyRows);
    standbyLayout->setContentsMargins(0, 0, 0, 0);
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
        const StandbyPeriod period = choice.period;
        connect(button, &QPushButton::clicked, this, [this, period] {
            m_fields.period = period;
            refresh();
        });
        button->setProperty("period", int(period));
        m_periodButtons.append(button);
        periods->addWidget(button);
    }
    periods->addStretch(1);
    standbyLayout->addLayout(periods);
    standbyLayout->addWidget(shiftEditorHint(
        QStringLiteral("Morning, afternoon, or evening only. No times, depot, or job type.")));
    layout->addWidget(m_standbyRows);

    m_timedRows = new QWidget;
    auto *timedLayout = new QVBoxLayout(m_timedRows);
    timedLayout->setContentsMargins(0, 0, 0, 0);
    timedLayout->addWidget(shiftEditorCaption(QStringLiteral("Job type")));
    m_jobType = new QComboBox;
    m_jobType->setObjectName(QStringLiteral("shiftJobTypeCombo"));
    m_jobType->setAccessibleName(QStringLiteral("Job type"));
    m_jobType->addItem(QStringLiteral("None"));
    for (const ShiftNotePreset &preset : ShiftEditorRules::orderedPresets(m_inputs.jobTypes))
        m_jobType->addItem(ShiftJobTypeLabel::dotIcon(preset.calendarColor), preset.name,
                           preset.name);
    m_jobType->addItem(QStringLiteral("Custom…"), ShiftEditorRules::kCustomJobType);
    connect(m_jobType, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_jobType->itemData(index);
        readTexts();
        m_fields = ShiftEditorRules::withJobType(
            m_fields, value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
        refresh();
    });
    timedLayout->addWidget(m_jobType);
    m_jobTypeHint = shiftEditorHint(QString(), "shiftJobTypeHintLabel");
    timedLayout->addWidget(m_jobTypeHint);
    m_customNote = new QPlainTextEdit;
    m_customNote->setObjectName(QStringLiteral("shiftCustomNoteEdit"));
    m_customNote->setAccessibleName(QStringLiteral("Custom note"));
    m_customNote->setPlaceholderText(QStringLiteral("Custom note"));
    m_customNote->setTabChangesFocus(true);
    m_customNote->setFixedHeight(m_customNote->fontMetrics().lineSpacing() * 2 + 16);
    connect(m_customNote, &QPlainTextEdit::textChanged, this, [this] {
        if (m_fields.jobTypeSelection == ShiftEditorRules::kCustomJobType)
            m_fields.customNote = m_customNote->toPlainText();
    });
    timedLayout->addWidget(m_customNote);
    timedLayout->addWidget(shiftEditorCaption(QStringLiteral("Depot")));
    m_depot = new QComboBox;
    m_depot->setObjectName(QStringLiteral("shiftDepotCombo"));
    m_depot->setAccessibleName(QStringLiteral("Depot"));
    m_depot->addItem(QStringLiteral("No depot"));
    for (const Depot &depot : m_inputs.depots)
        m_depot->addItem(depot.name, depot.id);
    if (m_fields.depotId && m_depot->findData(*m_fields.depotId) < 0) {
        // A depot since archived stays the shift's choice under the name it was saved with.
        const QString name = m_inputs.shift && m_inputs.shift->depotNameSnapshot
            ? *m_inputs.shift->depotNameSnapshot
            : *m_fields.depotId;
        m_depot->addItem(name, *m_fields.depotId);
    }
    m_depot->setCurrentIndex(m_fields.depotId ? m_depot->findData(*m_fields.depotId) : 0);
    connect(m_depot, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_depot->itemData(index);
        m_fields.depotId
            = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    });
    timedLayout->addWidget(m_depot);
    layout->addWidget(m_timedRows);

    m_startDate = shiftEditorFieldRow("shiftStartDateButton", QStringLiteral("Start date"));
    layout->addWidget(m_startDate);
    auto *timeRows = new QWidget;
    timeRows->setObjectName(QStringLiteral("shiftTimeRows"));
    auto *timeLayout = new QVBoxLayout(timeRows);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    m_startTime = shiftEditorFieldRow("shiftStartTimeButton", QStringLiteral("Start time"));
    m_endDate = shiftEditorFieldRow("shiftEndDateButton", QStringLiteral("End date"));
    m_endTime = shiftEditorFieldRow("shiftEndTimeButton", QStringLiteral("End time"));
    timeLayout->addWidget(m_startTime);
    timeLayout->addWidget(m_endDate);
    timeLayout->addWidget(m_endTime);
    layout->addWidget(timeRows);
    m_error = shiftEditorFieldError("shiftErrorLabel");
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    m_timedLowerRows = new QWidget;
    auto *lower = new QVBoxLayout(m_timedLowerRows);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(shiftEditorCaption(QStringLiteral("Break minutes")));
    m_break = new QLineEdit(m_fields.breakText);
    m_break->setObjectName(QStringLiteral("shiftBreakEdit"));
    m_break->setAccessibleName(QStringLiteral("Break minutes"));
    m_break->setInputMethodHints(Qt::ImhDigitsOnly);
    // Typed text is the field's value from the first key on, so a redraw for another control
    // never puts an older text back.
    connect(m_break, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_fields.breakText = text; });
    lower->addWidget(m_break);
    m_breakError = shiftEditorFieldError("shiftBreakErrorLabel");
    lower->addWidget(m_breakError);
    lower->addWidget(shiftEditorCaption(QStringLiteral("Non-working time")));
    lower->addWidget(shiftEditorHint(
        QStringLiteral("Specific start and finish. Still counts as worked hours.")));
    m_nonWorkingStart
        = shiftEditorFieldRow("shiftNonWorkingStartButton", QStringLiteral("Non-working start"));
    m_nonWorkingEnd
        = shiftEditorFieldRow("shiftNonWorkingEndButton", QStringLiteral("Non-working finish"));
    lower->addWidget(m_nonWorkingStart);
    lower->addWidget(m_nonWorkingEnd);
    m_clearNonWorking = new QPushButton(QStringLiteral("Clear non-working time"));
    m_clearNonWorking->setObjectName(QStringLiteral("shiftClearNonWorkingButton"));
    m_clearNonWorking->setProperty("variant", QStringLiteral("text"));
    connect(m_clearNonWorking, &QPushButton::clicked, this, [this] {
        m_fields.nonWorkingStart.reset();
        m_fields.nonWorkingEnd.reset();
        refresh();
    });
    lower->addWidget(m_clearNonWorking, 0, Qt::AlignLeft);
    lower->addWidget(shiftEditorCaption(QStringLiteral("Vehicle")));
    lower->addWidget(shiftEditorHint(QStringLiteral(
        "Tap a registration to allocate it. Leave none selected so the driver can take any "
        "vehicle.")));
    lower->addWidget(buildVehiclePicker());
    layout->addWidget(m_timedLowerRows);
    layout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("shiftCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("shiftSaveButton"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &ShiftEditorDialog::submit);
    actions->addWidget(cancel);
    actions->addWidget(save);
    outer->addLayout(actions);

    const auto detached = [this](auto member, bool start, const char *context) {
        const std::shared_ptr<bool> alive = m_alive;
        return [this, alive, member, start, context] {
            if (*alive)
                platform::runDetached((this->*member)(start), QString::fromLatin1(context));
        };
    };
    connect(m_startDate, &QPushButton::clicked, this,
            detached(&ShiftEditorDialog::pickDate, true, "shift start date"));
    connect(m_endDate, &QPushButton::clicked, this,
            detached(&ShiftEditorDialog::pickDate, false, "shift end date"));
    connect(m_startTime, &QPushButton::clicked, this,
            detached(&ShiftEditorDialog::pickTime, true, "shift start time"));
    connect(m_endTime, &QPushButton::clicked, this,
            detached(&ShiftEditorDialog::pickTime, false, "shift end time"));
    connect(m_nonWorkingStart, &QPushButton::clicked, this,
            detached(&ShiftEditorDialog::pickNonWorking, true, "shift non-working start"));
    connect(m_nonWorkingEnd, &QPushButton::clicked, this,
            detached(&ShiftEditorDialog::pickNonWorking, false, "shift non-working finish"));
    refresh();
}

ShiftEditorDialog::~ShiftEditorDialog()
{
    *m_alive = false;
}

QWidget *ShiftEditorDialog::buildVehiclePicker()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("shiftVehiclePicker"));
    if (m_inputs.vehicles.isEmpty()) {
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(shiftEditorHint(QStringLiteral("No vehicles available.")));
        return holder;
    }
    auto *flow = new FlowLayout(holder, 8, 8);
    for (const Vehicle &vehicle : m_inputs.vehicles) {
        QString label = vehicle.registration;
        if (vehicle.operationalStatus == VehicleOperationalStatus::restricted)
            label += QStringLiteral(" (restricted)");
        else if (vehicle.operationalStatus == VehicleOperationalStatus::outOfService)
            label += QStringLiteral(" (out of service)");
        auto *chip = new QPushButton(label);
        chip->setObjectName(QStringLiteral("shiftVehicleChip"));
        chip->setCheckable(true);
        chip->setProperty("vehicleId", vehicle.id);
        chip->setProperty("outOfService",
                          vehicle.operationalStatus == VehicleOperationalStatus::outOfService);
        OfficeChips::applyChoiceStyle(chip);
        const QString id = vehicle.id;
        connect(chip, &QPushButton::clicked, this, [this, id] {
            if (m_fields.vehicleId == id)
                m_fields.vehicleId.reset();
            else
                m_fields.vehicleId = id;
            refresh();
        });
        m_vehicleChips.append(chip);
        flow->addWidget(chip);
    }
    return holder;
}

void ShiftEditorDialog::readTexts()
{
    m_fields.breakText = m_break->text();
    if (m_fields.jobTypeSelection == ShiftEditorRules::kCustomJobType)
        m_fields.customNote = m_customNote->toPlainText();
}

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
    if (custom && m_customNote->toPlainText() != m_fields.customNote)
        m_customNote->setPlainText(m_fields.customNote);
    if (m_break->text() != m_fields.breakText)
        m_break->setText(m_fields.breakText);

    const CompanyClock &clock = m_inputs.clock;
    const auto dayLabel = [&clock](const QDate &date) {
        return clock.formatDayLabel(clock.combineLocal(date, 12, 0));
    };
    shiftEditorSetRow(m_startDate, standby ? QStringLiteral("Date") : QStringLiteral("Start date"),
                      dayLabel(m_fields.startDate));
    shiftEditorSetRow(m_startTime, QStringLiteral("Start time"), shiftEditorHm(m_fields.start));
    shiftEditorSetRow(m_endDate, QStringLiteral("End date"), dayLabel(m_fields.endDate));
    shiftEditorSetRow(m_endTime, QStringLiteral("End time"), shiftEditorHm(m_fields.end));
    const auto optionalHm = [](const std::optional<QTime> &time) {
        return time ? shiftEditorHm(*time) : QStringLiteral("Not set");
    };
    shiftEditorSetRow(m_nonWorkingStart, QStringLiteral("Non-working start"),
                      optionalHm(m_fields.nonWorkingStart));
    shiftEditorSetRow(m_nonWorkingEnd, QStringLiteral("Non-working finish"),
                      optionalHm(m_fields.nonWorkingEnd));
    m_clearNonWorking->setVisible(m_fields.nonWorkingStart || m_fields.nonWorkingEnd);
    for (QPushButton *chip : std::as_const(m_vehicleChips)) {
        const bool selected = m_fields.vehicleId == chip->property("vehicleId").toString();
        chip->setChecked(selected);
        // An out-of-service vehicle can only be let go of, never chosen.
        chip->setEnabled(selected || !chip->property("outOfService").toBool());
    }
}

void ShiftEditorDialog::submit()
{
    readTexts();
    const ShiftEditorOutcome outcome = ShiftEditorRules::submit(m_inputs, m_fields);
    shiftEditorShowError(m_driverError, outcome.driverError);
    shiftEditorShowError(m_breakError, outcome.breakError);
    shiftEditorShowError(m_error, outcome.error);
    if (!outcome.shift) {
        // The message may sit below the part of the form in view: bring the first one up.
        for (QLabel *error : {m_driverError, m_breakError, m_error}) {
            if (error->isVisibleTo(this)) {
                platform::ui::revealInDialog(error);
                break;
            }
        }
        return;
    }
    m_result = outcome.shift;
    accept();
}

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
    request.first = QDate(year - 1, 1, 1);
    request.last = QDate(year + 2, 1, 1);
    const std::optional<QDate> picked = co_await pickers->pickDate(std::move(request));
    if (!*alive || !picked)
        co_return;
    readTexts();
    if (start)
        m_fields = ShiftEditorRules::withStartDate(m_fields, *picked);
    else
        m_fields.endDate = *picked;
    refresh();
}

QCoro::Task<> ShiftEditorDialog::pickTime(bool start)
{
    const std::shared_ptr<bool> alive = m_alive;
    const QTime initial = start ? m_fields.start : m_fields.end;
    const QString title = start ? QStringLiteral("Start time") : QStringLiteral("End time");
    const std::optional<QTime> picked = co_await showOfficeExactTimePicker(this, initial, title);
    if (!*alive || !picked)
        co_return;
    readTexts();
    (start ? m_fields.start : m_fields.end) = *picked;
    refresh();
}

QCoro::Task<> ShiftEditorDialog::pickNonWorking(bool start)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QTime> current = start ? m_fields.nonWorkingStart : m_fields.nonWorkingEnd;
    const QTime initial = current.value_or(start ? m_fields.start : m_fields.end);
    const QString title
        = start ? QStringLiteral("Non-working start") : QStringLiteral("Non-working finish");
    const std::optional<QTime> picked = co_await showOfficeExactTimePicker(this, initial, title);
    if (!*alive || !picked)
        co_return;
    readTexts();
    (start ? m_fields.nonWorkingStart : m_fields.nonWorkingEnd) = *picked;
    refresh();
}

QCoro::Task<std::optional<Shift>> showShiftEditorDialog(QWidget *parent, ShiftEditorInputs inputs,
                                                        platform::ui::Dialogs *pickers)
{
    if (parent == nullptr)
        co_return std::nullopt;
    QPointer<ShiftEditorDialog> dialog(new ShiftEditorDialog(std::move(inputs), pickers, parent));
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<Shift> result;
    if (dialog) {
        if (answer == QDialog::Accepted)
            result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}
