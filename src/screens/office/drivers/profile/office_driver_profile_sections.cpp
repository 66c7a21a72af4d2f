/*
 * Builds the section widgets of the office's driver page. The functions in
 * OfficeDriverProfileViews are plain builders: they turn already loaded OfficeDriverProfileData,
 * or for compliance just the driver's id, into a fresh widget tree, copy out the ids and callbacks
 * that clicks need, and hand edits back through OfficeDriverProfileActions. Incidents and notes
 * are stateful widgets instead, because they read their own data: their constructors start the
 * loads, list replies overtaken by a newer load are dropped, and a redraw of the list ends with
 * stateShown. The helpers at the top give both kinds the same text, cards and table rows.
 */
#include "screens/office/drivers/profile/office_driver_profile_sections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_routes.h"
#include "attendance/attendance_calculator.h"
#include "attendance/hours_calculator.h"
#include "documents/driver_note_service.h"
#include "incidents/incident_service.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "rota/shift_formatters.h"
#include "widgets/async_state_card.h"
#include "widgets/attendance_status_badge.h"
#include "widgets/check_status_badges.h"
#include "widgets/defect_chips.h"
#include "widgets/flow_layout.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_weighted_table.h"
#include "widgets/operational_timeline.h"
#include "widgets/surface_cards.h"

namespace {

namespace ProfileSectionRules = OfficeDriverProfilePresentation;

QLabel *profileText(const QString &text, int size = 14,
                    AppWeight::Weight weight = AppWeight::regular,
                    const QColor &colour = AppPalette::ink)
{
    return OfficeFonts::wrappedLabel(text, size, weight, colour);
}

// Adding a child to the layout makes the holder its parent, so the caller gives up ownership of
// the children and owns just the returned holder, which has no parent until it is placed
// somewhere. The list must not contain null.
QWidget *profileColumnOf(const QList<QWidget *> &children, int spacing = 12)
{
    auto *holder = new QWidget;
    auto *column = OfficeLayouts::column(holder);
    column->setSpacing(spacing);
    for (QWidget *child : children)
        column->addWidget(child);
    return holder;
}

// Takes ownership in the same way as profileColumnOf. Each child gets stretch 1, so the three hour
// cards or the four count tiles share the width evenly, whatever their text.
QWidget *profileRowOf(const QList<QWidget *> &children, int spacing = 12)
{
    auto *holder = new QWidget;
    auto *row = OfficeLayouts::row(holder);
    row->setSpacing(spacing);
    for (QWidget *child : children)
        row->addWidget(child, 1);
    return holder;
}

// An empty icon name leaves the button with its label alone, as for "Open Calendar". The label
// doubles as the accessible name.
QPushButton *profileTextButton(const QString &objectName, const QString &label,
                               const QString &icon = {})
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setProperty("variant", QStringLiteral("text"));
    if (!icon.isEmpty())
        button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::brandBlue));
    return button;
}

// Differs from profileTextButton in leaving the "variant" property unset and in drawing its icon
// in white rather than brand blue, so the icon needs a dark button behind it.
QPushButton *profileFilledButton(const QString &objectName, const QString &label,
                                 const QString &icon)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::white));
    return button;
}

// One line of icon, label and value. The object name goes on the value label, not on the row, so a
// lookup by that name gives the text that changes from driver to driver.
QWidget *profileFact(const QString &icon, const QString &label, const QString &value,
                     const QString &objectName)
{
    auto *row = new QWidget;
    auto *line = OfficeLayouts::row(row);
    line->addWidget(MaterialIcons::label(icon, 18, AppPalette::slate));
    auto *name = profileText(label, AppType::label, AppWeight::regular, AppPalette::slate);
    // A fixed label width makes the values of stacked facts start at the same x position. A longer
    // label wraps or runs out of room rather than pushing its value to the right.
    name->setFixedWidth(190);
    line->addWidget(name);
    auto *text = profileText(value, AppType::body, AppWeight::semiBold);
    text->setObjectName(objectName);
    line->addWidget(text, 1);
    return row;
}

// Shows four figures of one summary, all held in minutes and turned into text by
// HoursCalculator::formatMinutes. The "Actual" line is netMinutes. The caller chooses the period
// by choosing which summary to pass.
QWidget *profileSummaryCard(const QString &label, const DriverHoursSummary &hours,
                            const QString &objectName)
{
    auto *lines = profileColumnOf(
        {profileText(QStringLiteral("Scheduled ")
                         + HoursCalculator::formatMinutes(hours.scheduledMinutes),
                     13),
         profileText(QStringLiteral("Actual ") + HoursCalculator::formatMinutes(hours.netMinutes),
                     13),
         profileText(QStringLiteral("Variance ")
                         + HoursCalculator::formatMinutes(hours.varianceMinutes),
                     13),
         profileText(QStringLiteral("Late ") + HoursCalculator::formatMinutes(hours.lateMinutes),
                     13)},
        4);
    return OfficeDriverProfileViews::panel(objectName, label, lines);
}

// These three cards read their own summaries and not periodHours, so they keep to today, this week
// and this month whichever range the page has selected. Both the overview and the hours section
// use this row.
QWidget *profileSummaryRow(const OfficeDriverProfileData &data)
{
    return profileRowOf({profileSummaryCard(QStringLiteral("Today"), data.todayHours,
                                            QStringLiteral("todayHoursCard")),
                         profileSummaryCard(QStringLiteral("This week"), data.weekHours,
                                            QStringLiteral("weekHoursCard")),
                         profileSummaryCard(QStringLiteral("This month"), data.monthHours,
                                            QStringLiteral("monthHoursCard"))});
}

QWidget *profileKpiTile(const QString &label, int value, const QString &icon,
                        const QString &objectName)
{
    auto *inner = profileColumnOf(
        {MaterialIcons::label(icon, 20, AppPalette::brandBlue),
         profileText(QString::number(value), AppType::title, AppWeight::bold),
         profileText(label, AppType::caption, AppWeight::regular, AppPalette::slate)},
        4);
    // Index 1 is the number because the column adds icon, number and caption in that order and the
    // icon is a label too. Reordering the list above, or putting another label before the number,
    // would give the name "kpiValue" to the wrong text.
    inner->findChildren<QLabel *>().at(1)->setObjectName(QStringLiteral("kpiValue"));
    auto *card = new OfficeDashboardSurfaceCard(inner);
    card->setObjectName(objectName);
    card->setAccessibleName(label);
    return card;
}

// A rounded card holding a table's header and rows.
QWidget *profileRecordList(const QList<OfficeTableColumn> &columns, const QList<QWidget *> &rows,
                           const QString &objectName)
{
    auto *holder = new QFrame;
    holder->setObjectName(objectName);
    // The selector names this one frame by its object name. QLabel derives from QFrame, so a bare
    // QFrame rule would also draw the border and rounded corners around labels inside the rows.
    // The object name therefore has to be usable as a style sheet id, with no spaces.
    holder->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2;"
                                         " border-radius: 12px; }")
                              .arg(objectName, AppPalette::css(AppPalette::borderBlue)));
    auto *column = OfficeLayouts::column(holder, 0);
    column->addWidget(new OfficeWeightedTableHeader(columns));
    for (QWidget *row : rows)
        column->addWidget(row);
    return holder;
}

// Makes one table row: a text cell for each entry of texts, then the ready-made widgets in extra.
// Together they must fill the columns in order, so a shift row passes 3 texts and 2 widgets for
// its 5 columns. An empty tap gives a row that does not react to clicks.
OfficeWeightedTableRow *profileTableRow(const QList<OfficeTableColumn> &columns,
                                        const QStringList &texts, QList<QWidget *> extra,
                                        bool divider, std::function<void()> tap,
                                        const QString &objectName)
{
    QList<QWidget *> cells;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto *cell = new OfficeTableTextCell(texts[i], 2);
        cell->setCutsWithEllipsis(true);
        // The first column stands out as the row's heading, in semi-bold ink; the other text cells
        // are regular slate. Widgets in extra keep the styling that their caller gave them.
        OfficeFonts::apply(cell, 13, i == 0 ? AppWeight::semiBold : AppWeight::regular,
                           i == 0 ? AppPalette::ink : AppPalette::slate);
        cells.append(cell);
    }
    cells.append(extra);
    OfficeWeightedTableRow::Options options;
    options.divider = divider;
    // This has to be read before tap is moved into the connection below, since a moved-from
    // function can no longer tell whether a callback was given.
    options.clickable = bool(tap);
    auto *row = new OfficeWeightedTableRow(columns, cells, options);
    row->setObjectName(objectName);
    // The row is announced by its first text, for example the vehicle's registration or the
    // incident's type. With no texts the accessible name stays unset.
    if (!texts.isEmpty())
        row->setAccessibleName(texts.first());
    // The row is the context object of the connection, so the callback is released together with
    // the row.
    if (tap)
        QObject::connect(row, &QAbstractButton::clicked, row, std::move(tap));
    return row;
}

// Builds one shift's row: day, scheduled and actual times, a status badge and the adjust button.
// The row itself gets no tap callback, so the button is what starts an edit.
QWidget *profileShiftRow(const OfficeDriverProfileData &data, const Shift &shift, bool divider,
                         const OfficeDriverProfileActions &actions)
{
    // These columns repeat the ones in profileShiftTable, which draws the header. Titles, order
    // and weights must be changed in both places, or the cells no longer line up under their
    // headings.
    static const QList<OfficeTableColumn> columns{{QStringLiteral("Date"), 2},
                                                  {QStringLiteral("Scheduled"), 3},
                                                  {QStringLiteral("Actual"), 3},
                                                  {QStringLiteral("Status"), 2},
                                                  {QStringLiteral("Actions"), 1}};
    // A shift may have no attendance record. The empty optional is passed on to the status and to
    // the "Actual" label, which both accept it, so such a shift still gets a full row.
    const std::optional<AttendanceRecord> record = data.recordFor(shift.id);
    // The status depends on the current time as well as on the record and the shift's own grace.
    // It is worked out once, while the row is being built, so a later moment shows up only after
    // the section is built again.
    const AttendanceStatus status = AttendanceCalculator::deriveStatus(
        record, data.graceFor(shift), data.clock.nowLocal().instant(), shift);
    auto *badgeHolder = new QWidget;
    auto *badgeLine = OfficeLayouts::row(badgeHolder);
    badgeLine->addWidget(new AttendanceStatusBadge(status, shift));
    // The stretch takes the spare width, which leaves the badge at its natural size at the left of
    // the cell.
    badgeLine->addStretch(1);
    // A standby shift has no adjust button. The empty widget still fills the "Actions" cell, so
    // the row keeps one cell for each column.
    QWidget *action = new QWidget;
    if (shift.kind != ShiftKind::standby) {
        auto *adjust = new QPushButton(
            MaterialIcons::icon(QStringLiteral("edit"), 18, AppPalette::brandBlue), QString());
        adjust->setObjectName(QStringLiteral("adjustAttendanceButton"));
        adjust->setToolTip(QStringLiteral("Adjust attendance"));
        adjust->setAccessibleName(QStringLiteral("Adjust attendance"));
        adjust->setFlat(true);
        // The callback and the shift are copied into the click handler because data and actions
        // are references that may be gone by the time the button is pressed. A missing callback
        // makes the click do nothing.
        const auto run = actions.adjust;
        QObject::connect(adjust, &QPushButton::clicked, adjust, [run, shift] {
            if (run)
                run(shift);
        });
        // The placeholder has no parent yet, so nothing else would free it once the button takes
        // its place.
        delete action;
        action = adjust;
    }
    return profileTableRow(
        columns,
        {data.clock.formatDayLabel(shift.scheduledStart),
         QStringLiteral("Scheduled ") + ShiftFormatters::scheduleLabel(shift, data.clock),
         QStringLiteral("Actual ") + ProfileSectionRules::actualLabel(shift, record, data.clock)},
        {badgeHolder, action}, divider, {}, QStringLiteral("shiftRow"));
}

// The table of the selected range's shifts, shared by the hours and the rota section, so both
// offer the same adjust button. An empty range gives a message card instead of a header without
// rows.
QWidget *profileShiftTable(const OfficeDriverProfileData &data,
                           const OfficeDriverProfileActions &actions)
{
    if (data.periodShifts.isEmpty())
        return new AsyncStateCard(QStringLiteral("event_busy"),
                                  QStringLiteral("No shifts in the selected range."));
    static const QList<OfficeTableColumn> columns{{QStringLiteral("Date"), 2},
                                                  {QStringLiteral("Scheduled"), 3},
                                                  {QStringLiteral("Actual"), 3},
                                                  {QStringLiteral("Status"), 2},
                                                  {QStringLiteral("Actions"), 1}};
    QList<QWidget *> rows;
    // The divider goes below each row but the last: with 3 shifts, rows 0 and 1 have one (1 < 3, 2
    // < 3) and row 2 does not (3 < 3 is false).
    for (qsizetype i = 0; i < data.periodShifts.size(); ++i)
        rows.append(
            profileShiftRow(data, data.periodShifts[i], i + 1 < data.periodShifts.size(), actions));
    return profileRecordList(columns, rows, QStringLiteral("rotaTable"));
}

// A checkbox that reports a wish to change and does not hold the new value itself. With a stored
// false, a click arrives as on = true, the box is put back to false, and changed(true) is called.
// A failed or cancelled change therefore needs no undo here.
QCheckBox *profileSwitch(const QString &objectName, const QString &accessibleName, bool value,
                         std::function<void(bool)> changed)
{
    auto *toggle = new QCheckBox;
    toggle->setObjectName(objectName);
    toggle->setAccessibleName(accessibleName);
    // The stored value is set before the handler is connected, so building the switch does not
    // count as a change made by the user.
    toggle->setChecked(value);
    // The switch keeps showing the stored value: the page shows the change once it reloads.
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [changed, toggle](bool on) {
        // Without the blocker, setChecked would emit toggled again and the handler would call
        // itself back and forth between the two values.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(!on);
        if (changed)
            changed(on);
    });
    return toggle;
}

} // namespace

namespace OfficeDriverProfileViews {

// The titled card used throughout the page. It takes ownership of content and trailing, and either
// may be null: without content the card shows its title row alone, without trailing the title has
// the row to itself.
QWidget *panel(const QString &objectName, const QString &title, QWidget *content, QWidget *trailing)
{
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 10);
    auto *titleRow = new QHBoxLayout;
    auto *titleLabel = profileText(title, AppType::bodyLarge, AppWeight::bold);
    titleLabel->setObjectName(QStringLiteral("panelTitle"));
    // Stretch 1 on the title pushes the trailing widget, such as an edit button, to the right
    // edge.
    titleRow->addWidget(titleLabel, 1);
    if (trailing)
        titleRow->addWidget(trailing);
    column->addLayout(titleRow);
    if (content)
        column->addWidget(content);
    auto *card = new OfficeDashboardSurfaceCard(inner);
    card->setObjectName(objectName);
    return card;
}

// Stacks the employment facts, the late notification switch, and a split with the hours and counts
// on one side and the upcoming shifts on the other. The widgets keep no reference to data or
// actions, so a change in either needs a new call.
QWidget *overview(const OfficeDriverProfileData &data, const OfficeDriverProfileActions &actions)
{
    const AppUser &driver = data.driver;
    auto *edit = profileTextButton(QStringLiteral("editEmploymentButton"), QStringLiteral("Edit"),
                                   QStringLiteral("edit"));
    // Copied so that the handler stays valid after the actions reference has ended; an empty
    // callback is tolerated at the click.
    const auto editEmployment = actions.editEmployment;
    QObject::connect(edit, &QPushButton::clicked, edit, [editEmployment] {
        if (editEmployment)
            editEmployment();
    });
    QWidget *employment = panel(
        QStringLiteral("employmentCard"), QStringLiteral("Employment & holiday"),
        profileColumnOf(
            {profileFact(QStringLiteral("badge"), QStringLiteral("Contract"),
                         ProfileSectionRules::contractLabel(driver),
                         QStringLiteral("contractValue")),
             profileFact(QStringLiteral("schedule"), QStringLiteral("Contracted hours / week"),
                         ProfileSectionRules::contractedHoursLabel(driver),
                         QStringLiteral("contractedHoursValue")),
             profileFact(QStringLiteral("beach_access"), QStringLiteral("Holiday days / year"),
                         ProfileSectionRules::holidayDaysLabel(driver),
                         QStringLiteral("holidayDaysValue"))},
            6),
        edit);

    auto *lateRow = new QWidget;
    auto *lateLine = OfficeLayouts::row(lateRow);
    lateLine->addWidget(
        profileText(QStringLiteral("No office late or missed alerts, SMS or email. Use for "
                                   "paperwork drivers who do not clock in on the app."),
                    AppType::label, AppWeight::regular, AppPalette::slate),
        1);
    // The switch passes the wanted value to setSkipLateNotifications and goes on showing the
    // driver's stored one, so it moves when the section is built again from reloaded data.
    lateLine->addWidget(profileSwitch(
        QStringLiteral("skipLateNotificationsSwitch"), QStringLiteral("Skip late notifications"),
        driver.skipLateNotifications, actions.setSkipLateNotifications));
    QWidget *late = panel(QStringLiteral("lateNotificationCard"),
                          QStringLiteral("Skip late notifications"), lateRow);

    // Checks, defects and vehicle uses count the records of the selected range. Missed shifts come
    // from the month's summary instead, hence "(month)" in the label: switching the range to a day
    // changes the first three and leaves the fourth.
    QWidget *tiles = profileRowOf(
        {profileKpiTile(QStringLiteral("Checks"), int(data.periodChecks.size()),
                        QStringLiteral("fact_check"), QStringLiteral("checksTile")),
         profileKpiTile(QStringLiteral("Defects"), int(data.periodDefects.size()),
                        QStringLiteral("warning"), QStringLiteral("defectsTile")),
         profileKpiTile(QStringLiteral("Vehicle uses"), int(data.periodUsages.size()),
                        QStringLiteral("local_shipping"), QStringLiteral("vehicleUsesTile")),
         profileKpiTile(QStringLiteral("Missed (month)"), data.monthHours.missedCount,
                        QStringLiteral("event_busy"), QStringLiteral("missedTile"))});

    auto *calendar
        = profileTextButton(QStringLiteral("openCalendarButton"), QStringLiteral("Open Calendar"));
    QObject::connect(calendar, &QPushButton::clicked, calendar,
                     [] { OfficeNavigation::push(AppRoutes::officeCalendar); });
    QWidget *upcomingContent = nullptr;
    if (data.upcomingShifts.isEmpty()) {
        upcomingContent
            = new AsyncStateCard(QStringLiteral("upcoming"), QStringLiteral("No upcoming shifts."));
    } else {
        QList<QWidget *> rows;
        for (const Shift &shift : data.upcomingShifts) {
            // A thin line between one shift and the next.
            if (!rows.isEmpty()) {
                QFrame *line = OfficeDetailParts::rule();
                line->setObjectName(QStringLiteral("upcomingShiftDivider"));
                rows.append(line);
            }
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("upcomingShiftRow"));
            auto *line = new QHBoxLayout(row);
            // The column below is built with spacing 0, so this margin of 6 above and below is
            // what keeps the text away from the dividing lines.
            line->setContentsMargins(0, 6, 0, 6);
            line->addWidget(
                MaterialIcons::label(QStringLiteral("event"), 20, AppPalette::brandBlue));
            line->addWidget(
                profileColumnOf(
                    {profileText(data.clock.formatDayLabel(shift.scheduledStart), AppType::body,
                                 AppWeight::semiBold),
                     profileText(ProfileSectionRules::upcomingDetail(shift, data.clock),
                                 AppType::label, AppWeight::regular, AppPalette::slate)},
                    2),
                1);
            rows.append(row);
        }
        upcomingContent = profileColumnOf(rows, 0);
    }
    QWidget *upcoming = panel(QStringLiteral("upcomingShiftsPanel"),
                              QStringLiteral("Upcoming shifts"), upcomingContent, calendar);

    QWidget *left = profileColumnOf({profileSummaryRow(data), tiles});
    // Three hour cards and four tiles need more than half of a narrow window: there the upcoming
    // shifts go below them rather than cut the row.
    auto *split = new OfficeSplit({left, upcoming}, {.spacing = 16, .equalHeights = false});
    split->setObjectName(QStringLiteral("overviewSplit"));

    QWidget *view = profileColumnOf({employment, late, split}, 16);
    view->setObjectName(QStringLiteral("overviewSection"));
    return view;
}

// Puts the fixed periods, the selected range and the shift table under one another. The "Selected
// range" panel shows the same four figures as the cards above it but reads periodHours, so it is
// the part that follows the page's range.
QWidget *hours(const OfficeDriverProfileData &data, const OfficeDriverProfileActions &actions)
{
    const DriverHoursSummary &range = data.periodHours;
    QWidget *selected = panel(
        QStringLiteral("selectedRangePanel"), QStringLiteral("Selected range"),
        profileColumnOf(
            {profileText(QStringLiteral("Scheduled ")
                             + HoursCalculator::formatMinutes(range.scheduledMinutes),
                         13),
             profileText(
                 QStringLiteral("Actual ") + HoursCalculator::formatMinutes(range.netMinutes), 13),
             profileText(QStringLiteral("Variance ")
                             + HoursCalculator::formatMinutes(range.varianceMinutes),
                         13),
             profileText(
                 QStringLiteral("Late ") + HoursCalculator::formatMinutes(range.lateMinutes), 13)},
            4));
    QWidget *view = profileColumnOf(
        {profileText(QStringLiteral("Operational hours — not payroll."), AppType::label,
                     AppWeight::regular, AppPalette::slate),
         profileSummaryRow(data), selected,
         profileText(QStringLiteral("Attendance records"), AppType::bodyLarge, AppWeight::bold),
         profileShiftTable(data, actions)},
        16);
    view->setObjectName(QStringLiteral("hoursSection"));
    return view;
}

// Holds the same shift table as the hours section, without the summaries. A change to
// profileShiftTable or its rows shows in both.
QWidget *rota(const OfficeDriverProfileData &data, const OfficeDriverProfileActions &actions)
{
    QWidget *view = profileColumnOf({profileShiftTable(data, actions)});
    view->setObjectName(QStringLiteral("rotaSection"));
    return view;
}

// Lists the vehicles used in the selected range, one row per use, so a vehicle driven twice
// appears twice. A click opens that vehicle.
QWidget *vehicles(const OfficeDriverProfileData &data)
{
    QWidget *content = nullptr;
    if (data.periodUsages.isEmpty()) {
        content = new AsyncStateCard(QStringLiteral("directions_car"),
                                     QStringLiteral("No vehicle usage in this range."));
    } else {
        static const QList<OfficeTableColumn> columns{{QStringLiteral("Vehicle"), 2},
                                                      {QStringLiteral("Period"), 4},
                                                      {QStringLiteral("Mileage"), 3}};
        QList<QWidget *> rows;
        for (qsizetype i = 0; i < data.periodUsages.size(); ++i) {
            const ShiftVehicleUsage &usage = data.periodUsages[i];
            // usage is a reference into data, which the row can outlive, so the click handler
            // keeps its own copy of the id.
            const QString vehicleId = usage.vehicleId;
            // Three texts fill the three columns, so no extra widgets are passed. The registration
            // is the snapshot stored with the use and is not looked up from the vehicle.
            rows.append(profileTableRow(
                columns,
                {usage.vehicleRegistrationSnapshot,
                 ProfileSectionRules::usagePeriod(usage, data.clock),
                 ProfileSectionRules::usageMileage(usage)},
                {}, i + 1 < data.periodUsages.size(),
                [vehicleId] { OfficeNavigation::go(AppRoutes::officeVehicle(vehicleId)); },
                QStringLiteral("vehicleUseRow")));
        }
        content = profileRecordList(columns, rows, QStringLiteral("vehiclesTable"));
    }
    QWidget *view = profileColumnOf({content});
    view->setObjectName(QStringLiteral("vehiclesSection"));
    return view;
}

// Lists the checks of the selected range. The mileage is the last column and comes after the
// badge, so it cannot go in with the texts, which always come first in a row.
QWidget *walkarounds(const OfficeDriverProfileData &data)
{
    QWidget *content = nullptr;
    if (data.periodChecks.isEmpty()) {
        content = new AsyncStateCard(QStringLiteral("checklist"),
                                     QStringLiteral("No checks in this range."));
    } else {
        static const QList<OfficeTableColumn> columns{{QStringLiteral("Vehicle"), 2},
                                                      {QStringLiteral("Date"), 2},
                                                      {QStringLiteral("Status"), 2},
                                                      {QStringLiteral("Mileage"), 2}};
        QList<QWidget *> rows;
        for (qsizetype i = 0; i < data.periodChecks.size(); ++i) {
            const WalkaroundCheck &check = data.periodChecks[i];
            const QString checkId = check.id;
            auto *badge = new QWidget;
            auto *badgeLine = OfficeLayouts::row(badge);
            badgeLine->addWidget(new CheckStatusBadge(check.status));
            badgeLine->addStretch(1);
            // Built by hand because it follows a widget cell. It sets its own font and colour to
            // sit beside the slate cells that profileTableRow makes.
            auto *mileage = new OfficeTableTextCell(ProfileSectionRules::checkMileage(check));
            OfficeFonts::apply(mileage, AppType::label, AppWeight::regular, AppPalette::slate);
            rows.append(profileTableRow(
                columns,
                {ProfileSectionRules::checkVehicleLabel(check),
                 ProfileSectionRules::checkDate(check)},
                {badge, mileage}, i + 1 < data.periodChecks.size(),
                [checkId] { OfficeNavigation::go(AppRoutes::officeCheck(checkId)); },
                QStringLiteral("checkRow")));
        }
        content = profileRecordList(columns, rows, QStringLiteral("checksTable"));
    }
    QWidget *view = profileColumnOf({content});
    view->setObjectName(QStringLiteral("checksSection"));
    return view;
}

// Lists the defects of the selected range: description and vehicle as text, status and severity as
// chips. A click on the row opens the defect.
QWidget *defects(const OfficeDriverProfileData &data)
{
    QWidget *content = nullptr;
    if (data.periodDefects.isEmpty()) {
        content = new AsyncStateCard(QStringLiteral("warning"),
                                     QStringLiteral("No defects reported in this range."));
    } else {
        static const QList<OfficeTableColumn> columns{{QStringLiteral("Description"), 4},
                                                      {QStringLiteral("Vehicle"), 2},
                                                      {QStringLiteral("Status"), 2},
                                                      {QStringLiteral("Severity"), 2}};
        QList<QWidget *> rows;
        for (qsizetype i = 0; i < data.periodDefects.size(); ++i) {
            const Defect &defect = data.periodDefects[i];
            const QString defectId = defect.id;
            // Wraps a chip with a stretch behind it, so that the chip keeps its own width instead
            // of being drawn across the whole cell.
            const auto chipCell = [](QWidget *chip) {
                auto *holder = new QWidget;
                auto *line = OfficeLayouts::row(holder);
                line->addWidget(chip);
                line->addStretch(1);
                return holder;
            };
            rows.append(profileTableRow(
                columns, {defect.description, defect.vehicleRegistrationSnapshot},
                {chipCell(new DefectStatusChip(defect.status)),
                 chipCell(new DefectSeverityBadge(defect.severity))},
                i + 1 < data.periodDefects.size(),
                [defectId] { OfficeNavigation::go(AppRoutes::officeDefect(defectId)); },
                QStringLiteral("defectRow")));
        }
        content = profileRecordList(columns, rows, QStringLiteral("defectsTable"));
    }
    QWidget *view = profileColumnOf({content});
    view->setObjectName(QStringLiteral("defectsSection"));
    return view;
}

// Needs no loaded data: it is a card with a button that leads to the driver's compliance page. The
// id is copied into the handler because the parameter is a reference.
QWidget *compliance(const QString &driverId)
{
    auto *open
        = profileFilledButton(QStringLiteral("openComplianceButton"),
                              QStringLiteral("Open compliance profile"), QStringLiteral("badge"));
    QObject::connect(open, &QPushButton::clicked, open, [driverId] {
        OfficeNavigation::push(AppRoutes::officeDriverComplianceDriver(driverId));
    });
    auto *buttonRow = new QWidget;
    auto *line = OfficeLayouts::row(buttonRow);
    line->addWidget(open);
    line->addStretch(1);
    QWidget *card = panel(
        QStringLiteral("complianceCard"), QStringLiteral("Driver compliance"),
        profileColumnOf({profileText(QStringLiteral("Manage licences, training certificates and "
                                                    "verification for this driver."),
                                     AppType::label, AppWeight::regular, AppPalette::slate),
                         buttonRow}));
    QWidget *view = profileColumnOf({card});
    view->setObjectName(QStringLiteral("complianceSection"));
    return view;
}

// Hands the prepared events to OperationalTimeline together with one navigation callback for each
// kind of entry. The text for an empty range is passed in as well, so this builder has no empty
// case of its own.
QWidget *timeline(const OfficeDriverProfileData &data)
{
    OperationalTimeline::Actions actions;
    actions.onCheckTap
        = [](const QString &id) { OfficeNavigation::go(AppRoutes::officeCheck(id)); };
    actions.onDefectTap
        = [](const QString &id) { OfficeNavigation::go(AppRoutes::officeDefect(id)); };
    actions.onShiftTap
        = [](const QString &id) { OfficeNavigation::go(AppRoutes::driverShift(id)); };
    actions.onVehicleTap
        = [](const QString &id) { OfficeNavigation::go(AppRoutes::officeVehicle(id)); };
    auto *view = new OperationalTimeline(data.timeline, std::move(actions),
                                         QStringLiteral("No timeline events in this range."));
    view->setObjectName(QStringLiteral("timelineSection"));
    return view;
}

} // namespace OfficeDriverProfileViews

// Builds the status chips once and starts the first load. The chips stay for the life of the
// section, and a reload replaces just the list below them, so the chosen filter remains visible
// while loading.
OfficeDriverIncidentsSection::OfficeDriverIncidentsSection(QString driverId, QWidget *parent)
    : QWidget(parent)
    , m_driverId(std::move(driverId))
{
    setObjectName(QStringLiteral("incidentsSection"));
    auto *column = OfficeLayouts::column(this, 12);
    m_chips = new QWidget;
    auto *flow = new FlowLayout(m_chips, 8, 8);
    for (IncidentStatus status : IncidentStatusX::values()) {
        // Archived gets no chip, so it cannot be picked as a filter here. With no chip chosen, the
        // request carries no status at all.
        if (status == IncidentStatus::archived)
            continue;
        auto *chip = new QPushButton(IncidentStatusX::label(status));
        chip->setObjectName(QStringLiteral("incidentStatusChip"));
        chip->setAccessibleName(IncidentStatusX::label(status));
        chip->setCheckable(true);
        OfficeChips::applyChoiceStyle(chip);
        // At most one chip is on. Picking A sets the filter to A; picking B then moves it to B and
        // switches A off; picking B again clears the filter and leaves all chips off. The handler
        // uses clicked, which setChecked does not emit, so updating the chips does not run it
        // again.
        connect(chip, &QPushButton::clicked, this, [this, status] {
            m_status = m_status == status ? std::nullopt : std::optional(status);
            // A checkable button has already flipped itself when clicked arrives, so the chips are
            // set again from m_status. They are matched by label, which means two statuses must
            // not share the same one.
            for (auto *other : m_chips->findChildren<QPushButton *>())
                other->setChecked(other->text() == IncidentStatusX::label(status) && m_status);
            reload();
        });
        flow->addWidget(chip);
    }
    column->addWidget(m_chips);
    reload();
}

OfficeDriverIncidentsSection::~OfficeDriverIncidentsSection() = default;

// The loading card is drawn before the load starts. A task runs at once up to its first
// suspension, so a load that finished without waiting would otherwise have its result covered by
// the loading card. Taking a new ticket makes earlier loads stale.
void OfficeDriverIncidentsSection::reload()
{
    m_state = State::loading;
    render();
    platform::runDetached(load(m_loads.next()), QStringLiteral("driver incidents"));
}

// Reads the incidents for the current filter and stores either the list or the error text. The
// section may be closed or the filter changed during the wait, so a reply is used only if the
// section still exists and its ticket is the newest.
QCoro::Task<> OfficeDriverIncidentsSection::load(platform::Generation::Ticket ticket)
{
    // The guard is made before the first wait, while the section certainly exists. After the wait
    // no member may be touched until it has been checked.
    QPointer<OfficeDriverIncidentsSection> self(this);
    if (!m_service)
        m_service = std::make_unique<IncidentService>();
    // Local copies live in the coroutine's own frame, so the arguments stay valid during the wait
    // even if the section goes away, and a later chip click cannot alter a request under way.
    const QString driverId = m_driverId;
    const std::optional<IncidentStatus> status = m_status;
    try {
        // The reply lands in a local first, because the section that owns m_incidents may no
        // longer exist when the task resumes.
        QList<Incident> incidents
            = co_await m_service->listIncidents(driverId, std::nullopt, status);
        if (!self || !ticket.isCurrent())
            co_return;
        m_incidents = std::move(incidents);
        m_state = State::loaded;
    } catch (const std::exception &error) {
        // A stale failure is dropped just like a stale success, so an old request that fails late
        // cannot replace the newer list with an error.
        if (!self || !ticket.isCurrent())
            co_return;
        m_failure = QString::fromUtf8(error.what());
        m_state = State::failed;
    }
    // Reached after both success and failure; the early returns above skip it for a closed section
    // or an outdated reply.
    render();
}

// Chooses one widget by state, in the order loading, failed, empty, table, and swaps it for the
// one on screen. m_incidents may still hold the previous list while loading or after a failure, so
// the state has to be tested before the list.
void OfficeDriverIncidentsSection::render()
{
    QWidget *content = nullptr;
    if (m_state == State::loading) {
        content = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                     QStringLiteral("Loading incidents…"), true);
    } else if (m_state == State::failed) {
        content = new AsyncStateCard(QStringLiteral("error_outline"), m_failure);
    } else if (m_incidents.isEmpty()) {
        content = new AsyncStateCard(QStringLiteral("report"),
                                     QStringLiteral("No incidents for this driver."));
    } else {
        static const QList<OfficeTableColumn> columns{{QStringLiteral("Incident"), 4},
                                                      {QStringLiteral("Status"), 2},
                                                      {QStringLiteral("Date"), 2}};
        QList<QWidget *> rows;
        for (qsizetype i = 0; i < m_incidents.size(); ++i) {
            const Incident &incident = m_incidents[i];
            const QString incidentId = incident.id;
            rows.append(profileTableRow(
                columns,
                {ProfileSectionRules::incidentTypeLabel(incident),
                 ProfileSectionRules::incidentStatusLabel(incident.status),
                 ProfileSectionRules::incidentDate(incident)},
                {}, i + 1 < m_incidents.size(),
                [incidentId] { OfficeNavigation::push(AppRoutes::officeIncident(incidentId)); },
                QStringLiteral("incidentRow")));
        }
        content = profileRecordList(columns, rows, QStringLiteral("incidentsTable"));
    }
    // The old list is retired before the new one is added, so the layout does not show both, and
    // m_list always names the one to remove next time.
    platform::ui::retireWidget(m_list);
    m_list = content;
    layout()->addWidget(content);
    // A widget added to the layout of a visible parent is otherwise shown later, from the event
    // loop. Showing it here means it is already up when stateShown is emitted.
    content->show();
    Q_EMIT stateShown();
}

// Lays out the card with a slot for the category filter, a slot for the list and the timeline
// button, then starts two independent loads. Whichever finishes first fills its own slot, and the
// order of the slots keeps the filter above the list.
OfficeDriverNotesSection::OfficeDriverNotesSection(QString driverId, QWidget *parent)
    : QWidget(parent)
    , m_driverId(std::move(driverId))
{
    setObjectName(QStringLiteral("notesSection"));
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 12);
    column->addWidget(
        profileText(QStringLiteral("Confidential office-only commendations, warnings, meetings and "
                                   "performance records."),
                    AppType::label, AppWeight::regular, AppPalette::slate));
    m_categoryHolder = new QVBoxLayout;
    column->addLayout(m_categoryHolder);
    m_listHolder = new QVBoxLayout;
    column->addLayout(m_listHolder);
    auto *open = profileFilledButton(QStringLiteral("openNotesTimelineButton"),
                                     QStringLiteral("Open notes timeline"),
                                     QStringLiteral("sticky_note_2"));
    const QString id = m_driverId;
    connect(open, &QPushButton::clicked, this,
            [id] { OfficeNavigation::push(AppRoutes::officeDriverNoteTimeline(id)); });
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(open);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(OfficeDriverProfileViews::panel(QStringLiteral("driverNotesCard"),
                                                     QStringLiteral("Driver notes"), inner));
    // Needs m_listHolder, which is created above. No notes have been read yet, so this draws the
    // empty text, which stays until the first load lands.
    renderNotes();
    // Categories are read once per section. A change of filter reads just the notes again, which
    // is why this load takes no ticket.
    platform::runDetached(loadCategories(), QStringLiteral("driver note categories"));
    reload();
}

OfficeDriverNotesSection::~OfficeDriverNotesSection() = default;

// Creates the service on first use and keeps it as long as the section lives, so the category load
// and the note loads share one. The returned reference must not be kept beyond the section.
DriverNoteService &OfficeDriverNotesSection::service()
{
    if (!m_service)
        m_service = std::make_unique<DriverNoteService>();
    return *m_service;
}

// Draws no loading state, unlike the incidents section: the current notes stay on screen until the
// new ones arrive. The new ticket makes a load already under way stale.
void OfficeDriverNotesSection::reload()
{
    platform::runDetached(loadNotes(m_loads.next()), QStringLiteral("driver notes"));
}

// Fills the filter once the categories are known. The section may have closed during the wait, so
// self is checked before the members are written; a failure leaves the filter's slot empty.
QCoro::Task<> OfficeDriverNotesSection::loadCategories()
{
    QPointer<OfficeDriverNotesSection> self(this);
    try {
        QList<DriverNoteCategory> categories = co_await service().listCategories();
        if (!self)
            co_return;
        m_categories = std::move(categories);
        renderCategories();
    } catch (const std::exception &) {
        // The filter is left out; the notes still show.
    }
}

// Reads the notes for the chosen category, or for all when none is chosen. Success and failure
// both end in the list called notes, so the one check after the try block covers the two outcomes.
QCoro::Task<> OfficeDriverNotesSection::loadNotes(platform::Generation::Ticket ticket)
{
    QPointer<OfficeDriverNotesSection> self(this);
    // Taken before the wait, so the request keeps the category it was started with; choosing
    // another one starts a load of its own.
    const std::optional<QString> categoryId = m_categoryId;
    const QString driverId = m_driverId;
    QList<DriverNote> notes;
    try {
        notes = co_await service().listNotes(categoryId, driverId);
    } catch (const std::exception &) {
        // A failed load reads as no notes.
        notes.clear();
    }
    // If the user picks category A and then B, and A's reply comes last, its ticket is no longer
    // current and B's notes stay. A late failure of A is likewise kept from emptying the list.
    if (!self || !ticket.isCurrent())
        co_return;
    m_notes = std::move(notes);
    renderNotes();
}

// Rebuilds the filter row from m_categories. With no categories the slot is just cleared, since a
// list with nothing but "All categories" would offer no choice.
void OfficeDriverNotesSection::renderCategories()
{
    // takeAt hands over the layout item but leaves its widget alone, so the two are disposed of
    // separately. The loop ends when takeAt returns null for an empty layout.
    while (QLayoutItem *item = m_categoryHolder->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    if (m_categories.isEmpty())
        return;
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("noteCategoryCombo"));
    combo->setAccessibleName(QStringLiteral("Category"));
    // The first entry carries an empty id, which the handler below reads as no filter.
    combo->addItem(QStringLiteral("All categories"), QString());
    for (const DriverNoteCategory &category : std::as_const(m_categories))
        combo->addItem(category.name, category.id);
    // findData returns -1 for an id that is not among the categories; max turns that into 0, the
    // "All categories" entry, so the box is never left blank.
    combo->setCurrentIndex(std::max(0, combo->findData(m_categoryId.value_or(QString()))));
    // activated is sent for a choice made by the user and not for setCurrentIndex, so building the
    // box starts no load. It also comes when the same entry is picked again, which then reads the
    // notes afresh.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        const QString id = combo->itemData(index).toString();
        m_categoryId = id.isEmpty() ? std::nullopt : std::optional(id);
        reload();
    });
    auto *row = new QWidget;
    auto *line = OfficeLayouts::row(row);
    line->addWidget(profileText(QStringLiteral("Category"), AppType::label, AppWeight::semiBold));
    line->addWidget(combo, 1);
    m_categoryHolder->addWidget(row);
}

// Shows at most the first five notes, in the order the service returned them; the button below the
// list leads to the full timeline. An empty list becomes a plain text line, and the previous
// content is replaced in either case.
void OfficeDriverNotesSection::renderNotes()
{
    QWidget *content = nullptr;
    if (m_notes.isEmpty()) {
        content = profileText(QStringLiteral("No notes for this driver yet."), AppType::body,
                              AppWeight::regular, AppPalette::slate);
        content->setObjectName(QStringLiteral("noNotesLabel"));
    } else {
        QList<QWidget *> rows;
        // mid returns a shorter list when there are fewer than five notes. That list is a
        // temporary which ends with the loop, so whatever a handler needs later has to be copied
        // out of note.
        for (const DriverNote &note : m_notes.mid(0, 5)) {
            auto *cell = new QWidget;
            auto *line = OfficeLayouts::row(cell);
            auto *icon
                = MaterialIcons::label(note.isCommendation() ? QStringLiteral("thumb_up")
                                                             : QStringLiteral("sticky_note_2"),
                                       20, AppPalette::brandBlue);
            icon->setObjectName(note.isCommendation() ? QStringLiteral("commendationIcon")
                                                      : QStringLiteral("noteIcon"));
            line->addWidget(icon, 0, Qt::AlignTop);
            line->addWidget(
                profileColumnOf(
                    {profileText(note.title, AppType::body, AppWeight::semiBold),
                     profileText(ProfileSectionRules::classificationLabel(note), AppType::caption,
                                 AppWeight::regular, AppPalette::slate)},
                    2),
                1);
            OfficeWeightedTableRow::Options options;
            options.clickable = true;
            // rows does not yet contain this row, so its size is the current index. With 7 notes
            // the limit is 5: the first four rows get a divider and the fifth does not (5 < 5 is
            // false). With 2 notes just the first gets one.
            options.divider = rows.size() + 1 < std::min<qsizetype>(m_notes.size(), 5);
            // The row has a single column without a title, because the note list has no table
            // header; icon, title and classification share that one cell.
            auto *row = new OfficeWeightedTableRow({{QString(), 1}}, {cell}, options);
            row->setObjectName(QStringLiteral("noteRow"));
            row->setAccessibleName(note.title);
            row->setCursor(Qt::PointingHandCursor);
            // Copied because the row is clicked long after the loop's temporary list is gone.
            const QString noteId = note.id;
            connect(row, &QAbstractButton::clicked, row,
                    [noteId] { OfficeNavigation::push(AppRoutes::officeDriverNote(noteId)); });
            rows.append(row);
        }
        content = profileColumnOf(rows, 0);
        content->setObjectName(QStringLiteral("notesList"));
    }
    platform::ui::retireWidget(m_list);
    m_list = content;
    // m_listHolder holds nothing but this widget, so the list keeps its place between the filter
    // and the timeline button however often it is replaced.
    m_listHolder->addWidget(content);
    content->show();
    Q_EMIT stateShown();
}
