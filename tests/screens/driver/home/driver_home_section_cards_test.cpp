/*
 * Checks four sections of a driver's home screen: the notification banner, the outstanding
 * actions, the vehicle snapshot and the recent activity. Small builders make notifications,
 * shifts, attendance records and vehicles whose texts derive from their ids, so an expected string
 * can be worked out from the id passed in. Most tests walk a table of named cases. The rules are
 * checked through static functions that return plain values, and the display through real widgets
 * whose child labels and buttons are looked up by object name. Widgets are built and clicked here,
 * so a QApplication must exist before these tests run.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "checks/check_formatters.h"
#include "platform/time/clock.h"
#include "screens/driver/home/driver_home_section_cards.h"
#include "widgets/driver_action_row.h"

namespace driver_home_section_cards_test {

using platform::DateTime;

QString sectionLabelText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Builds a notification whose title and message repeat its id, so "c" gives "Title c". The shift
// id is optional in two senses: nullopt means there is none, while a QString() passed in is a
// present but empty id. The action button test relies on that difference.
DriverNotification notice(const char *id,
                          DriverNotificationType type = DriverNotificationType::shiftChanged,
                          std::optional<QString> shiftId = std::nullopt)
{
    DriverNotification n;
    n.id = QString::fromLatin1(id);
    n.type = type;
    n.shiftId = std::move(shiftId);
    n.title = QStringLiteral("Title ") + n.id;
    n.message = QStringLiteral("Message ") + n.id;
    return n;
}

// Keeps the order of the ids, which the position tests depend on. The entries take the default
// type and carry no shift id.
QList<DriverNotification> notices(std::initializer_list<const char *> ids)
{
    QList<DriverNotification> list;
    for (const char *id : ids)
        list.append(notice(id));
    return list;
}

// Without a vehicle id the assignment mode and the vehicle list stay as Shift sets them up. The
// snapshot test uses such a shift as the one for which no card should show.
Shift homeShift(const char *id, const char *vehicleId = nullptr)
{
    Shift shift;
    shift.id = QString::fromLatin1(id);
    shift.driverId = QStringLiteral("me");
    if (vehicleId != nullptr) {
        shift.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
        shift.assignedVehicleIds = {QString::fromLatin1(vehicleId)};
    }
    return shift;
}

// The record takes the shift's id as its own id too. It starts at 06:00 UTC and is left open
// unless out is true, which adds a 14:00 end; a record with an end marks a shift that is already
// finished.
AttendanceRecord clockedIn(const char *shiftId, bool out = false)
{
    AttendanceRecord record;
    record.id = QString::fromLatin1(shiftId);
    record.shiftId = record.id;
    record.actualStart = DateTime::utc(2026, 12, 16, 6, 0);
    if (out)
        record.actualEnd = DateTime::utc(2026, 12, 16, 14, 0);
    return record;
}

// The registration is the upper-cased id plus " ABC", so "v9" becomes "V9 ABC". The expected
// titles and warnings further down are built on this.
Vehicle homeVehicle(const char *id,
                    VehicleOperationalStatus status = VehicleOperationalStatus::available)
{
    Vehicle vehicle;
    vehicle.id = QString::fromLatin1(id);
    vehicle.registration = QString::fromLatin1(id).toUpper() + QStringLiteral(" ABC");
    vehicle.operationalStatus = status;
    return vehicle;
}

// Reduces the rows to their ids in the order given, so that one list comparison checks content,
// order and the absence of repeats together.
QStringList itemIds(const QList<DriverHomeOutstandingItem> &items)
{
    QStringList ids;
    for (const DriverHomeOutstandingItem &item : items)
        ids.append(item.id);
    return ids;
}

// The position follows the id of the shown notification, not its index. When that id is gone the
// index stays and is clamped to the new list, and an empty list gives 0.
TEST(DriverNotificationBanner, TheShownNotificationStaysInViewAsTheListChangesAroundIt)
{
    // In the last case position 7 in {a, b} is first clamped to 1, which shows b, and b stands at
    // 0 in {b, c}. With b dismissed from {a, b, c} at 1, the index stays 1 and now shows c. With c
    // dismissed at 2, the index is clamped to 1, the new last entry.
    const struct
    {
        const char *name;
        QList<DriverNotification> previous;
        int position;
        QList<DriverNotification> next;
        int kept;
    } cases[] = {
        {"the list empties", notices({"a", "b"}), 1, {}, 0},
        {"the first is dismissed while the second shows", notices({"a", "b", "c"}), 1,
         notices({"b", "c"}), 0},
        {"a new one arrives in front", notices({"a", "b"}), 1, notices({"z", "a", "b"}), 2},
        {"the shown last one is dismissed", notices({"a", "b", "c"}), 2, notices({"a", "b"}), 1},
        {"the shown middle one is dismissed: its successor", notices({"a", "b", "c"}), 1,
         notices({"a", "c"}), 1},
        {"the first list", {}, 0, notices({"a", "b"}), 0},
        {"a position beyond the old list is clamped first", notices({"a", "b"}), 7,
         notices({"b", "c"}), 0},
    };
    for (const auto &c : cases) {
        // Adds the case name to a failure message; without it a failing row of the table could not
        // be told from the others.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverNotificationBanner::keptPosition(c.previous, c.position, c.next), c.kept);
    }
}

TEST(DriverNotificationBanner, PagingMovesWithinTheListAndOneNotificationHasNoPager)
{
    // Starts at -1, which is no valid index, so a callback that never runs can't pass for a move
    // to some position.
    int position = -1;
    DriverNotificationBanner::Callbacks callbacks;
    callbacks.onPositionChanged = [&](int p) { position = p; };
    DriverNotificationBanner banner(notices({"a", "b", "c"}), 0, callbacks);
    auto *previous = banner.findChild<QToolButton *>("previousNotificationButton");
    auto *next = banner.findChild<QToolButton *>("nextNotificationButton");
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(sectionLabelText(&banner, "bannerPosition"), QStringLiteral("1 of 3"));
    EXPECT_NE(banner.findChild<QPushButton *>("dismissAllButton"), nullptr);
    // Three passes for two possible moves: from 0 the first two clicks reach 2, and on the third
    // pass the button is expected to be disabled, so nothing is clicked.
    for (int i = 0; i < 3; ++i) {
        // Looked up again on each pass, so the test doesn't depend on the same button object
        // surviving a page change.
        next = banner.findChild<QToolButton *>("nextNotificationButton");
        if (next->isEnabled())
            QTest::mouseClick(next, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(banner.position(), 2);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(sectionLabelText(&banner, "bannerPosition"), QStringLiteral("3 of 3"));
    EXPECT_EQ(sectionLabelText(&banner, "bannerTitle"), QStringLiteral("Title c"));
    EXPECT_FALSE(banner.findChild<QToolButton *>("nextNotificationButton")->isEnabled());
    banner.goPrevious();
    EXPECT_EQ(sectionLabelText(&banner, "bannerPosition"), QStringLiteral("2 of 3"));

    // A list of one has neither a dismiss-all button nor a pager, unlike the list of three above.
    DriverNotificationBanner single(notices({"a"}), 0, {});
    EXPECT_EQ(single.findChild<QPushButton *>("dismissAllButton"), nullptr);
    EXPECT_EQ(single.findChild<QToolButton *>("nextNotificationButton"), nullptr);
}

// The button's text depends on the type, but its presence also needs a shift id, and for a manual
// arrival a confirm callback. The heading is expected in each case, with or without a button.
TEST(DriverNotificationBanner, TheActionButtonFollowsTheTypeTheShiftAndTheLoadedHome)
{
    using T = DriverNotificationType;
    const QString shift = QStringLiteral("s1");
    const struct
    {
        const char *name;
        DriverNotification notification;
        bool homeLoaded;
        const char *button; // nullptr: none
        const char *heading;
    } cases[] = {
        {"a shift change with a shift", notice("a", T::shiftChanged, shift), true, "View shift",
         "Shift update"},
        {"a job opens its shift", notice("a", T::driverJobAssigned, shift), true, "View job",
         "Job assigned"},
        {"clock-out due never offers the shift", notice("a", T::attendanceCheckOutDue, shift), true,
         nullptr, "Time to clock out"},
        {"no shift id, no button", notice("a", T::rotaPublished), true, nullptr, "Rota released"},
        {"an empty shift id still shows it", notice("a", T::shiftReminder, QString()), true,
         "View shift", "Shift reminder"},
        {"manual arrival once loaded", notice("a", T::attendanceManualRequired, shift), true,
         "Confirm arrival", "Confirm your arrival"},
        {"manual arrival before the home loaded", notice("a", T::attendanceManualRequired, shift),
         false, nullptr, "Confirm your arrival"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList calls;
        DriverNotificationBanner::Callbacks callbacks;
        callbacks.onOpenShift = [&](const DriverNotification &n) { calls.append("open " + n.id); };
        // The banner gets no flag for a loaded home: leaving this callback unset is what stands
        // for it. An empty std::function must therefore suppress the confirm button and not
        // produce one that does nothing.
        if (c.homeLoaded)
            callbacks.onConfirmArrival
                = [&](const DriverNotification &n) { calls.append("arrive " + n.id); };
        DriverNotificationBanner banner({c.notification}, 0, callbacks);
        EXPECT_EQ(sectionLabelText(&banner, "bannerHeading"), QString::fromLatin1(c.heading));
        auto *button = banner.findChild<QPushButton *>("bannerActionButton");
        if (c.button == nullptr) {
            EXPECT_EQ(button, nullptr);
            // Nothing to click in this case. The assertion below leaves the whole test when it
            // fails, so it must be reached just by the cases that expect a button.
            continue;
        }
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(c.button));
        QTest::mouseClick(button, Qt::LeftButton);
        // Comparing the whole list proves that one click makes exactly one call, and that a manual
        // arrival confirms instead of opening the shift.
        EXPECT_EQ(calls,
                  QStringList{(c.notification.type == T::attendanceManualRequired
                                   ? QStringLiteral("arrive a")
                                   : QStringLiteral("open a"))});
    }
}

// The expected order is announcement, availability, walkaround, blocked vehicle. The first two
// come from the summaries, the last two from shifts, attendance and vehicles, so those can be
// listed while the summaries are still pending.
TEST(DriverHomeOutstandingActionsCard, SummaryRowsComeFirstAtMostOneAnnouncementAndNoRepeats)
{
    Company requiring;
    requiring.requireWalkaroundForShift = true;
    DriverHomeOutstandingActionsCard::Inputs base;
    base.company = requiring;
    // Both shifts use v9, which is out of service. The expected lists hold "vehicle:blocked:v9"
    // once, so rows are made per vehicle and not per shift.
    base.todayShifts = {homeShift("s1", "v9"), homeShift("s2", "v9")};
    base.vehiclesById
        = {{QStringLiteral("v9"), homeVehicle("v9", VehicleOperationalStatus::outOfService)}};
    base.attendanceByShiftId
        = {{QStringLiteral("s1"), clockedIn("s1")}, {QStringLiteral("s2"), clockedIn("s2")}};

    // All three kinds of announcement are outstanding here, yet one row is expected: critical wins
    // over acknowledgement, and acknowledgement over plain unread. The next summary drops the
    // critical id to test the second step.
    DriverAnnouncementSummary critical;
    critical.criticalUnreadIds = {QStringLiteral("ann-7")};
    critical.acknowledgementOutstandingCount = 2;
    critical.unreadCount = 3;
    DriverAnnouncementSummary ack;
    ack.acknowledgementOutstandingCount = 1;
    ack.unreadCount = 3;
    DriverAnnouncementSummary oneUnread;
    oneUnread.unreadCount = 1;
    DriverAnnouncementSummary twoUrgent;
    twoUrgent.unreadCount = 2;
    twoUrgent.urgentUnreadCount = 1;
    DriverAvailabilityRequest named;
    named.id = QStringLiteral("r1");
    named.availabilityTypeName = QStringLiteral("Holiday");
    DriverAvailabilityRequest unnamed;
    unnamed.id = QStringLiteral("r2");
    // Has no type name, so its row falls back to the title "Availability request". In the pending
    // list it comes second and is not shown, because the first request alone makes the row.
    DriverAvailabilitySummary pending{{named, unnamed}};
    DriverAvailabilitySummary pendingUnnamed{{unnamed}};

    DriverHomeOutstandingActionsCard::Inputs primaryStarts = base;
    // With this set, "plimsorra:today" drops out of the expected rows although the company still
    // requires the walkaround.
    primaryStarts.primaryStartsPlimSorra = true;
    DriverHomeOutstandingActionsCard::Inputs restricted = base;
    // The key is already there from base, so this changes the copied vehicle and leaves base out
    // of service. A restricted vehicle is expected to give no blocked row.
    restricted.vehiclesById[QStringLiteral("v9")].operationalStatus
        = VehicleOperationalStatus::restricted;
    DriverHomeOutstandingActionsCard::Inputs nothing;

    using S = DriverHomeOutstandingActionsCard::Summaries;
    const struct
    {
        const char *name;
        DriverHomeOutstandingActionsCard::Inputs inputs;
        // nullopt means the summaries are still pending, while an empty S means they are there and
        // hold nothing. Both leave out the summary rows.
        std::optional<S> summaries;
        QStringList ids;
        QStringList titles;
    } cases[] = {
        {"summaries pending: derived rows only, one per blocked vehicle",
         base,
         std::nullopt,
         {"plimsorra:today", "vehicle:blocked:v9"},
         {"Plimsorra due", "V9 ABC unavailable"}},
        {"critical hides acknowledgement and unread; the first pending request",
         base,
         S{critical, pending},
         {"announcement:critical", "availability:r1", "plimsorra:today", "vehicle:blocked:v9"},
         {"Critical announcement", "Holiday", "Plimsorra due", "V9 ABC unavailable"}},
        {"acknowledgement hides unread",
         primaryStarts,
         S{ack, pendingUnnamed},
         {"announcement:ack", "availability:r2", "vehicle:blocked:v9"},
         {"Announcement acknowledgement", "Availability request", "V9 ABC unavailable"}},
        {"one unread",
         restricted,
         S{oneUnread, {}},
         {"announcement:unread", "plimsorra:today"},
         {"Unread announcement", "Plimsorra due"}},
        {"two unread",
         nothing,
         S{twoUrgent, {}},
         {"announcement:unread"},
         {"2 unread announcements"}},
        {"nothing at all", nothing, S{}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DriverHomeOutstandingItem> items
            = DriverHomeOutstandingActionsCard::items(c.inputs, c.summaries);
        EXPECT_EQ(itemIds(items), c.ids);
        QStringList titles;
        for (const DriverHomeOutstandingItem &item : items)
            titles.append(item.title);
        EXPECT_EQ(titles, c.titles);
    }
    // The row keeps the id "announcement:unread" whether or not one of the messages is urgent, so
    // the table can't see the flag and it is checked here. One urgent message out of two is enough
    // to set it.
    const QList<DriverHomeOutstandingItem> urgent
        = DriverHomeOutstandingActionsCard::announcementItems(twoUrgent);
    ASSERT_EQ(urgent.size(), 1);
    EXPECT_TRUE(urgent.first().urgent);
    EXPECT_EQ(DriverHomeOutstandingActionsCard::announcementItems(critical).first().route,
              QStringLiteral("/driver/announcement/ann-7"));
}

// An open shift is one with a start and no end. Here s0 is closed, while s1 and s2 are both open,
// so s1 is the one tested.
TEST(DriverHomeOutstandingActionsCard, OnlyTheFirstOpenShiftIsTestedAndItsUseGoesIntoTheRoute)
{
    Company requiring;
    requiring.requireWalkaroundForShift = true;
    DriverHomeOutstandingActionsCard::Inputs inputs;
    inputs.company = requiring;
    inputs.todayShifts = {homeShift("s0"), homeShift("s1"), homeShift("s2")};
    inputs.attendanceByShiftId = {{QStringLiteral("s0"), clockedIn("s0", true)},
                                  {QStringLiteral("s1"), clockedIn("s1")},
                                  {QStringLiteral("s2"), clockedIn("s2")}};
    ShiftVehicleUsage usage;
    usage.id = QStringLiteral("u1");
    // The use belongs to s1, so its id and vehicle are expected in the route. The later click,
    // made with no use at all, expects a route with the shift id alone.
    usage.shiftId = QStringLiteral("s1");
    usage.vehicleId = QStringLiteral("v1");
    usage.status = ShiftVehicleUsageStatus::active;
    inputs.activeUsage = usage;
    QList<DriverHomeOutstandingItem> items = DriverHomeOutstandingActionsCard::syncItems(inputs);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().route,
              QStringLiteral("/driver/select-vehicle?shiftId=s1&usageId=u1&usageVehicleId=v1"));
    // The first open shift's use is checked: the second open shift is not looked at.
    inputs.activeUsage->walkaroundCheckIds = {QStringLiteral("k1")};
    EXPECT_TRUE(DriverHomeOutstandingActionsCard::syncItems(inputs).isEmpty());

    QString opened;
    // Empty summaries, not nullopt: they are there and hold nothing, and the derived rows are gone
    // too since the use now has a check, so the all-clear text is expected.
    DriverHomeOutstandingActionsCard card(inputs, DriverHomeOutstandingActionsCard::Summaries{},
                                          [&](const QString &route) { opened = route; });
    EXPECT_EQ(sectionLabelText(&card, "caughtUpText"), QStringLiteral("You're all caught up."));
    // Without the use there is no recorded check for s1, so the walkaround row returns and can be
    // clicked. The summaries are nullopt here, which shows that a derived row works before they
    // arrive.
    inputs.activeUsage.reset();
    DriverHomeOutstandingActionsCard due(inputs, std::nullopt,
                                         [&](const QString &route) { opened = route; });
    auto *row = due.findChild<DriverActionRow *>("outstandingRow");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("/driver/select-vehicle?shiftId=s1"));
}

// The title falls back from nickname to make and model, then to the registration. The plate shows
// when the title is something else, and its presence decides whether the subtitle starts with "·
// ".
TEST(DriverHomeVehicleSnapshotCard, TitlePlateSubtitleAndOdometerFollowTheVehicle)
{
    // Starts from a vehicle that has just an id, the registration "V1 ABC" and the available
    // status, so each case sets no more than the fields it is about.
    const auto with = [](std::function<void(Vehicle &)> change) {
        Vehicle vehicle = homeVehicle("v1");
        change(vehicle);
        return vehicle;
    };
    const struct
    {
        const char *name;
        Vehicle vehicle;
        QString title;
        bool plate;
        QString subtitle;
        std::optional<QString> odometer;
    } cases[] = {
        {"a make alone, no trailing space", with([](Vehicle &v) {
             // A nickname of blanks counts as none, so the title must come from the make.
             v.nickname = QStringLiteral("  ");
             v.make = QStringLiteral("Volvo");
             v.model = QString();
         }),
         QStringLiteral("Volvo"), true, QStringLiteral("· Volvo"), std::nullopt},
        {"only a registration: no plate, no prefix", with([](Vehicle &v) {
             v.fuelType = QStringLiteral("Diesel");
             // A mileage of 0 is treated like no reading: the expected odometer is nullopt, not a
             // formatted zero.
             v.latestMileage = 0;
         }),
         QStringLiteral("V1 ABC"), false, QStringLiteral("Diesel"), std::nullopt},
        {"a nickname and a type", with([](Vehicle &v) {
             v.nickname = QStringLiteral("Big Blue");
             v.vehicleType = VehicleType::coach;
             v.latestMileage = 120500;
             v.odometerUnit = OdometerUnit::miles;
         }),
         QStringLiteral("Big Blue"), true, QStringLiteral("· Coach"),
         CheckFormatters::historyMileage(120500, OdometerUnit::miles)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DriverHomeVehicleSnapshotCard::Inputs inputs;
        inputs.shift = homeShift("s1", "v1");
        inputs.vehiclesById = {{QStringLiteral("v1"), c.vehicle}};
        // Checked before the card is built, and it ends the test on failure, since the remaining
        // checks assume a shift with a vehicle to show.
        ASSERT_TRUE(DriverHomeVehicleSnapshotCard::shouldShow(inputs));
        DriverHomeVehicleSnapshotCard card(inputs);
        EXPECT_EQ(card.title(), c.title);
        EXPECT_EQ(card.showsPlate(), c.plate);
        EXPECT_EQ(sectionLabelText(&card, "snapshotSubtitle"), c.subtitle);
        EXPECT_EQ(card.odometer(), c.odometer);
        // Looks for the plate label itself, so the accessor and the widget tree can't disagree
        // unnoticed.
        EXPECT_EQ(card.findChild<QLabel *>("registrationPlate") != nullptr, c.plate);
    }
}

// The use matches the shift s1 but names v2, while the shift is assigned v1. Its registration
// "OTHER" and its mileage 9999 must therefore not appear; V1 ABC and 5000 come from the assigned
// vehicle.
TEST(DriverHomeVehicleSnapshotCard, AUseOfAnotherVehicleLendsNothingAndABlockedVehicleIsNamed)
{
    DriverHomeVehicleSnapshotCard::Inputs inputs;
    inputs.shift = homeShift("s1", "v1");
    Vehicle blocked = homeVehicle("v1", VehicleOperationalStatus::outOfService);
    blocked.latestMileage = 5000;
    inputs.vehiclesById
        = {{QStringLiteral("v1"), blocked}, {QStringLiteral("v2"), homeVehicle("v2")}};
    ShiftVehicleUsage usage;
    usage.id = QStringLiteral("u1");
    usage.shiftId = QStringLiteral("s1");
    usage.vehicleId = QStringLiteral("v2");
    usage.vehicleRegistrationSnapshot = QStringLiteral("OTHER");
    usage.startMileage = 9999;
    usage.status = ShiftVehicleUsageStatus::active;
    inputs.activeUsage = usage;
    DriverHomeVehicleSnapshotCard card(inputs);
    EXPECT_EQ(card.registration(), QStringLiteral("V1 ABC")) << "the unchecked use is not trusted";
    // The vehicle sets no odometer unit, so the expected text also fixes kilometres as the unit
    // used in that case.
    EXPECT_EQ(card.odometer(), CheckFormatters::historyMileage(5000, OdometerUnit::km));
    EXPECT_EQ(sectionLabelText(&card, "defectStatusText"), QStringLiteral("Blocked — do not use"));
    EXPECT_EQ(sectionLabelText(&card, "blockedVehicleText"),
              QStringLiteral("V1 ABC is blocked. Do not use until cleared by the office."));

    DriverHomeVehicleSnapshotCard::Inputs none;
    none.shift = homeShift("s1");
    EXPECT_FALSE(DriverHomeVehicleSnapshotCard::shouldShow(none));
}

// Status goes before count: a restricted or blocked vehicle with two open defects shows its status
// text and no number. For an available vehicle the count is looked up by its own id, so three
// defects on v2 still read as none for v1.
TEST(DriverHomeVehicleSnapshotCard, TheDefectLineCountsTheVehiclesOwnOpenDefectsUnderItsStatus)
{
    const struct
    {
        const char *name;
        VehicleOperationalStatus status;
        QHash<QString, int> openDefects;
        QString shown;
    } cases[] = {
        {"none open", VehicleOperationalStatus::available, {}, QStringLiteral("No active defects")},
        {"another vehicle's",
         VehicleOperationalStatus::available,
         {{QStringLiteral("v2"), 3}},
         QStringLiteral("No active defects")},
        {"one open",
         VehicleOperationalStatus::available,
         {{QStringLiteral("v1"), 1}},
         QStringLiteral("1 active defect")},
        {"two open",
         VehicleOperationalStatus::available,
         {{QStringLiteral("v1"), 2}},
         QStringLiteral("2 active defects")},
        {"restricted says so first",
         VehicleOperationalStatus::restricted,
         {{QStringLiteral("v1"), 2}},
         QStringLiteral("Restricted use")},
        {"blocked says so first",
         VehicleOperationalStatus::outOfService,
         {{QStringLiteral("v1"), 2}},
         QStringLiteral("Blocked — do not use")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DriverHomeVehicleSnapshotCard::Inputs inputs;
        inputs.shift = homeShift("s1", "v1");
        inputs.vehiclesById = {{QStringLiteral("v1"), homeVehicle("v1", c.status)},
                               {QStringLiteral("v2"), homeVehicle("v2")}};
        inputs.openDefectsByVehicleId = c.openDefects;
        DriverHomeVehicleSnapshotCard card(inputs);
        EXPECT_EQ(sectionLabelText(&card, "defectStatusText"), c.shown);
    }
}

// Three shifts give six attendance events and the use adds a start at 06:10, seven in all. Five
// are kept, so the 13:00 and 15:00 events of s3 fall away and the earliest ones stay.
TEST(DriverHomeRecentActivity, TheFiveEarliestEventsOfTodayShowInTimeOrder)
{
    const auto at = [](int hour, int minute) { return DateTime::utc(2026, 12, 16, hour, minute); };
    QList<Shift> shifts{homeShift("s1"), homeShift("s2"), homeShift("s3")};
    AttendanceByShiftId attendance;
    for (const auto &[id, in, out] :
         {std::tuple{"s1", 6, 9}, std::tuple{"s2", 10, 12}, std::tuple{"s3", 13, 15}}) {
        AttendanceRecord record;
        record.shiftId = QString::fromLatin1(id);
        record.actualStart = at(in, 0);
        record.actualEnd = at(out, 0);
        attendance.insert(record.shiftId, record);
    }
    ShiftVehicleUsage usage;
    usage.shiftId = QStringLiteral("s1");
    usage.startedAt = at(6, 10);
    usage.status = ShiftVehicleUsageStatus::active;
    const QList<DriverHomeRecentActivity::Event> events
        = DriverHomeRecentActivity::events(shifts, attendance, usage);
    QStringList shown;
    // In the ISO form the time begins at index 11, after the ten characters of the date and the T,
    // so mid(11, 5) yields "06:10". The star marks a current event, which is expected just for the
    // active use.
    for (const DriverHomeRecentActivity::Event &event : events)
        shown.append(event.time.toUtcIsoString().mid(11, 5) + u' ' + event.text
                     + (event.current ? QStringLiteral(" *") : QString()));
    EXPECT_EQ(
        shown,
        (QStringList{"06:00 Arrival recorded", "06:10 Plimsorra started *", "09:00 Shift completed",
                     "10:00 Arrival recorded", "12:00 Shift completed"}));

    // The use now belongs to a shift that isn't in the list. Although the attendance map still
    // holds three records, one shift is passed, so two events are expected: the arrival and the
    // completion of s1.
    usage.shiftId = QStringLiteral("yesterday");
    usage.status = ShiftVehicleUsageStatus::completed;
    usage.endedAt = at(7, 0);
    const QList<DriverHomeRecentActivity::Event> withoutUsage
        = DriverHomeRecentActivity::events(shifts.mid(0, 1), attendance, usage);
    EXPECT_EQ(withoutUsage.size(), 2) << "a use of another shift adds nothing";
    // The same ended use now matches s1 and adds two events, giving 06:00, 06:10, 07:00 and 09:00.
    // Once the use is completed its start reads "Plimsorra recorded" instead of "started".
    usage.shiftId = QStringLiteral("s1");
    const QList<DriverHomeRecentActivity::Event> ended
        = DriverHomeRecentActivity::events(shifts.mid(0, 1), attendance, usage);
    // Must stop the test on a wrong size, because at() below requires a valid index.
    ASSERT_EQ(ended.size(), 4);
    EXPECT_EQ(ended.at(1).text, QStringLiteral("Plimsorra recorded"));
    EXPECT_EQ(ended.at(2).text, QStringLiteral("Plimsorra completed"));

    // With no shifts, attendance or use the section still shows a text instead of staying blank.
    DriverHomeRecentActivity empty(CompanyClock::forTimezone(), {}, {}, std::nullopt);
    EXPECT_EQ(sectionLabelText(&empty, "activityEmpty"),
              QStringLiteral("No activity recorded yet today."));
}

} // namespace driver_home_section_cards_test
