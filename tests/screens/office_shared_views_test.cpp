/*
 * Builds office widgets from small hand-made values and checks what they show, and calls the
 * helpers behind them for plain answers. Widget checks find children by object name and compare
 * their text, colour, size or presence, so renaming an object in a widget breaks them. Tests that
 * click first show the window and wait until it is exposed, because tiles need their laid-out
 * geometry to receive the mouse. Navigation goes through one shared handler, which the test that
 * replaces it has to put back.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/ui/app_theme.h"
#include "rota/operational_timeline_presentation.h"
#include "time/company_clock.h"
#include "widgets/async_state_card.h"
#include "widgets/office_hub_links.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/operational_timeline.h"
#include "widgets/status_chips.h"
#include "workplace/office_dashboard_presentation.h"

namespace {

using platform::DateTime;

// Sets just the time and title. Ids, detail and severity keep their defaults, so a test adds the
// ones it is about and an untouched item has no target to open.
TimelineItem item(DateTime at, QString title)
{
    TimelineItem result;
    result.occurredAt = at;
    result.title = std::move(title);
    return result;
}

// Walks the object tree, so the returned list carries the order in which the matching labels sit
// there as well as their texts. The tests rely on this to check sorting.
QStringList labelTexts(const QWidget &root, const QString &objectName)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>(objectName))
        texts.append(label->text());
    return texts;
}

TEST(OperationalTimeline, GroupsByStoredDayNewestFirst)
{
    // The input is out of order both between days and within 31 December. The days also cross a
    // year: sorted as text, newest first, "31/12/2025" would come before "01/01/2026", so the
    // expected result needs sorting by date.
    const QList<TimelineItem> items{
        item(DateTime::utc(2025, 12, 31, 9, 0), QStringLiteral("Morning")),
        item(DateTime::utc(2026, 1, 1, 8, 15), QStringLiteral("New year")),
        item(DateTime::utc(2025, 12, 31, 17, 30), QStringLiteral("Evening")),
        item(DateTime::utc(2025, 6, 30, 23, 30), QStringLiteral("Late")),
    };
    OperationalTimeline timeline(items, {}, QStringLiteral("No timeline events in this range."));

    EXPECT_EQ(labelTexts(timeline, QStringLiteral("timelineDayLabel")),
              (QStringList{"01/01/2026", "31/12/2025", "30/06/2025"}));
    EXPECT_EQ(labelTexts(timeline, QStringLiteral("timelineTitleLabel")),
              (QStringList{"New year", "Evening", "Morning", "Late"}));
    // The last entry is stored as 23:30 UTC on 30 June. Shown in British summer time it would
    // become 00:30 on 1 July, so this time and the 30/06/2025 heading together show that no
    // conversion takes place.
    EXPECT_EQ(labelTexts(timeline, QStringLiteral("timelineSubtitleLabel")).last(),
              QStringLiteral("23:30"));
    // The timeline was given no actions, so no entry can be opened and none carries the chevron.
    EXPECT_TRUE(timeline.findChildren<QLabel *>(QStringLiteral("timelineChevronLabel")).isEmpty());
}

TEST(OperationalTimeline, AnEmptyListShowsOnlyTheEmptyCard)
{
    OperationalTimeline timeline({}, {}, QStringLiteral("No timeline events in this range."));

    EXPECT_EQ(labelTexts(timeline, QStringLiteral("timelineEmptyLabel")),
              QStringList{"No timeline events in this range."});
    EXPECT_TRUE(labelTexts(timeline, QStringLiteral("timelineDayLabel")).isEmpty());
}

TEST(OperationalTimeline, ATapOpensTheBestTargetTheHostOffers)
{
    // Each item carries two ids, so the choice between them is visible. The walkaround has a check
    // and a driver, but the host sets no driver callback; the usage has a shift and a vehicle, and
    // both of those have callbacks.
    TimelineItem walkaround = item(DateTime::utc(2025, 3, 1, 7, 0), QStringLiteral("Walkaround"));
    walkaround.checkId = QStringLiteral("c-1");
    walkaround.driverId = QStringLiteral("d-1");
    // An empty detail must leave no trailing separator: the subtitle expected below is "07:00"
    // alone, against "06:00 · Depot A" for the other item.
    walkaround.detail = QString();
    TimelineItem usage = item(DateTime::utc(2025, 3, 1, 6, 0), QStringLiteral("Usage"));
    usage.shiftId = QStringLiteral("s-1");
    usage.vehicleId = QStringLiteral("v-1");
    usage.detail = QStringLiteral("Depot A");

    QStringList opened;
    OperationalTimeline::Actions driverPage;
    driverPage.onShiftTap
        = [&](const QString &id) { opened.append(QStringLiteral("shift ") + id); };
    driverPage.onVehicleTap
        = [&](const QString &id) { opened.append(QStringLiteral("vehicle ") + id); };
    driverPage.onCheckTap
        = [&](const QString &id) { opened.append(QStringLiteral("check ") + id); };
    OperationalTimeline timeline({walkaround, usage}, driverPage, QString());
    timeline.resize(500, 400);
    timeline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));

    // Tiles come newest first, so the 07:00 walkaround is clicked before the 06:00 usage. The
    // expected list therefore checks order as well as target: check, then shift ahead of vehicle.
    for (QWidget *tile : timeline.findChildren<QWidget *>(QStringLiteral("timelineTile")))
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));

    EXPECT_EQ(opened, (QStringList{"check c-1", "shift s-1"}));
    EXPECT_EQ(labelTexts(timeline, QStringLiteral("timelineSubtitleLabel")),
              (QStringList{"07:00", "06:00 · Depot A"}));

    // The vehicle page offers no vehicle action: an entry with only a vehicle is inert there.
    TimelineItem vehicleOnly = usage;
    // With the shift gone, the vehicle is the one id left. The flags passed below are true except
    // the fourth, so a result of nullopt means that flag is the one that governs vehicles.
    vehicleOnly.shiftId.reset();
    EXPECT_EQ(
        OperationalTimelinePresentation::resolveTap(vehicleOnly, {true, true, true, false, true}),
        std::nullopt);
}

TEST(OperationalTimeline, ASeverityTagTintsTheKindIconInTheThemesColourForIt)
{
    TimelineItem critical = item(DateTime::utc(2025, 3, 1, 9, 0), QStringLiteral("Critical"));
    critical.severity = QStringLiteral("critical");
    TimelineItem warning = item(DateTime::utc(2025, 3, 1, 8, 0), QStringLiteral("Warning"));
    warning.severity = QStringLiteral("warning");
    const TimelineItem plain = item(DateTime::utc(2025, 3, 1, 7, 0), QStringLiteral("Plain"));
    // Passed oldest first, while the colours are expected newest first: critical, warning, then
    // the item without a severity, which falls back to slate.
    OperationalTimeline timeline({plain, warning, critical}, {}, QString());

    QList<QColor> colours;
    // The colour is read from a dynamic property on the label, not from its pixels, so the widget
    // must keep "iconColor" in step with the icon it draws.
    for (const QLabel *icon : timeline.findChildren<QLabel *>(QStringLiteral("timelineIconLabel")))
        colours.append(icon->property("iconColor").value<QColor>());

    EXPECT_EQ(colours,
              (QList<QColor>{OfficePalette::red, AppTheme::tertiary(), OfficePalette::slate}));
}

TEST(OfficePageHeader, OnTheBrandBandItsActionsAreWhiteAndOffItTheyKeepTheirColours)
{
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact" : "desktop chrome");
        QWidget host;
        // The flag means desktop chrome, the opposite of compact. Passing false puts the header on
        // the brand band, and useOnBrandChrome below then answers true.
        new OfficeShellScope(!compact, &host);
        auto *refresh = new QToolButton;
        // The icon starts out blue, so white pixels found in the compact case can only come from
        // the header recolouring it.
        refresh->setIcon(
            MaterialIcons::icon(QStringLiteral("refresh"), 26, OfficePalette::brandBlue));
        auto *settings = new QPushButton(QStringLiteral("Settings"));
        // The variant property is what sets this button apart from the schedule button, which has
        // none and must come through with an empty style sheet.
        settings->setProperty("variant", QStringLiteral("text"));
        auto *schedule = new QPushButton(QStringLiteral("Schedule"));
        OfficePageHeader::Options options;
        options.title = QStringLiteral("Maintenance");
        options.actions = {refresh, settings, schedule};
        auto *header = new OfficePageHeader(std::move(options), &host);

        EXPECT_EQ(OfficeShellScope::useOnBrandChrome(header), compact);
        const QImage icon = refresh->icon().pixmap(26, 26).toImage();
        bool brandBlue = false;
        bool white = false;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                // Edge pixels are partly transparent and their colour may be rounded, so an exact
                // comparison would be unreliable. Only nearly opaque ones count; rgb() then leaves
                // the remaining alpha out of the match.
                if (pixel.alpha() < 200)
                    continue;
                brandBlue = brandBlue || pixel.rgb() == OfficePalette::brandBlue.rgb();
                white = white || pixel.rgb() == OfficePalette::white.rgb();
            }
        }
        // Both colours are checked, so an icon that was only partly recoloured fails in either
        // mode.
        EXPECT_EQ(white, compact);
        EXPECT_EQ(brandBlue, !compact);
        EXPECT_EQ(settings->styleSheet().contains(QStringLiteral("#ffffff"), Qt::CaseInsensitive),
                  compact);
        // A filled button carries its own ground and keeps its white text on blue.
        EXPECT_TRUE(schedule->styleSheet().isEmpty());
    }
}

TEST(StatusChips, LabelsAndTonesFollowTheirStatus)
{
    // Labels are compared exactly, including case: the risk severity gives "high" in lower case,
    // while the score band gives "High Risk".
    const struct
    {
        StatusChipStyle style;
        const char *label;
        StatusTone tone;
    } cases[] = {
        {StatusChipStyles::of(AvailabilityRequestStatus::submitted), "Pending",
         StatusTone::warning},
        {StatusChipStyles::of(AvailabilityRequestStatus::recordedByOffice), "Recorded by office",
         StatusTone::info},
        {StatusChipStyles::of(ComplianceRiskSeverity::high), "high", StatusTone::warning},
        {StatusChipStyles::of(ComplianceScoreBand::highRisk), "High Risk", StatusTone::danger},
        {StatusChipStyles::of(ComplianceRecordStatus::awaitingVerification),
         "Awaiting verification", StatusTone::info},
        {StatusChipStyles::of(ComplianceRecordStatus::archived), "Archived", StatusTone::muted},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.style.label, QString::fromLatin1(c.label));
        EXPECT_EQ(c.style.tone, c.tone);
    }
    const OfficeAvailabilityStatusChip chip(AvailabilityRequestStatus::submitted);
    EXPECT_EQ(chip.text(), QStringLiteral("Pending"));
    EXPECT_EQ(statusToneColor(StatusTone::warning), QColor(0xF5, 0x9E, 0x0B));
    // The tolerance allows for alpha rounded to 8 bits: 0.12 × 255 = 30.6 becomes 31, which reads
    // back as about 0.1216.
    EXPECT_NEAR(OfficePalette::statusBackground(OfficePalette::brandBlue).alphaF(), 0.12, 0.005);
    EXPECT_NEAR(OfficePalette::statusBorder(OfficePalette::brandBlue).alphaF(), 0.4, 0.005);
}

TEST(AsyncStateCard, LoadingShowsTheSpinnerInsteadOfTheIcon)
{
    const AsyncStateCard loading(QStringLiteral("inbox"), QStringLiteral("Loading…"), true);
    EXPECT_NE(loading.findChild<QWidget *>(QStringLiteral("loadingSpinner")), nullptr);
    EXPECT_EQ(loading.findChild<QLabel *>(QStringLiteral("stateIconLabel")), nullptr);

    // Without the loading flag the icon appears, and an empty message creates no label at all
    // instead of a blank one.
    const AsyncStateCard empty(QStringLiteral("inbox"), QString());
    EXPECT_NE(empty.findChild<QLabel *>(QStringLiteral("stateIconLabel")), nullptr);
    EXPECT_EQ(empty.findChild<QLabel *>(QStringLiteral("stateMessageLabel")), nullptr);
}

TEST(OfficeHubLinks, ShortcutColumnsFollowTheWidthBetweenTwoAndFive)
{
    // Naming std::pair in the first element fixes the type for the plain braces after it. 1200 and
    // 1500 both give 5, which shows the upper limit holding as the width grows.
    for (const auto &[width, columns] : {std::pair{300, 2}, {650, 3}, {1200, 5}, {1500, 5}}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(OfficeHubDesktopShortcutStrip::columnsForWidth(width), columns);
    }
}

TEST(OfficeHubLinks, TappingATileOpensItsPageAndAnEmptySectionTakesNoSpace)
{
    QStringList locations;
    // Setting a handler returns the one it replaces. The new one writes to a local list by
    // reference, so it must not stay installed after this test.
    const auto previous = OfficeNavigation::setGoHandler(
        [&](const QString &location) { locations.append(location); });
    const QList<OfficeHubEntry> entries{
        {QStringLiteral("Vehicles"), QStringLiteral("Every vehicle in the fleet"),
         QStringLiteral("/office/vehicles"), QStringLiteral("local_shipping")},
        {QStringLiteral("Depots"), std::nullopt, QStringLiteral("/office/depots"),
         QStringLiteral("warehouse")},
    };
    QWidget host;
    // Declared after the host so that it is destroyed first and leaves the host's children; in the
    // other order the host would try to delete an object on the stack.
    OfficeShellScope scope(true, &host);
    auto *section = new OfficeHubPremiumLinkSection(QStringLiteral("Fleet"), entries, false, &host);
    auto *empty = new OfficeHubPremiumLinkSection(QStringLiteral("Nothing"), {}, false, &host);
    section->setGeometry(0, 0, 700, 400);
    host.resize(700, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    const auto tiles = section->findChildren<QWidget *>(QStringLiteral("hubGridTile"));
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles.at(0)->height(), 148);
    // Two columns share the 700 pixel section with a gap of 12 between them: (700 - 12) / 2 = 344.
    EXPECT_EQ(tiles.at(0)->width(), (700 - 12) / 2);
    // With no position given, the click lands in the centre of the row. Just one location is
    // expected, so the first tile must not react.
    QTest::mouseClick(tiles.at(1)->findChild<QWidget *>(QStringLiteral("hubLinkRow")),
                      Qt::LeftButton);
    EXPECT_EQ(locations, QStringList{"/office/depots"});
    // A section without entries drops its title too: it has no labels and asks the layout for no
    // room.
    EXPECT_EQ(empty->sizeHint(), QSize(0, 0));
    EXPECT_TRUE(empty->findChildren<QLabel *>().isEmpty());
    OfficeNavigation::setGoHandler(previous);
}

TEST(OfficeDashboardPresentation, GreetsByTheHourAndShowsSectionsByThePreferences)
{
    // The hours sit on both sides of each change: 11 is still morning, 12 to 16 is afternoon and
    // 17 starts the evening.
    for (const auto &[hour, greeting] : {std::pair{0, "Good morning"},
                                         {11, "Good morning"},
                                         {12, "Good afternoon"},
                                         {16, "Good afternoon"},
                                         {17, "Good evening"}}) {
        SCOPED_TRACE(hour);
        EXPECT_EQ(OfficeDashboardPresentation::greetingForHour(hour),
                  QString::fromLatin1(greeting));
    }
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    // One minute before noon still counts as morning, so the minutes must not round the hour up.
    EXPECT_EQ(OfficeDashboardPresentation::greeting(clock.combineLocal(QDate(2025, 7, 1), 11, 59)),
              QStringLiteral("Good morning"));

    Company company;
    EXPECT_FALSE(OfficeDashboardPresentation::isVisible(company, OfficeDashboardSection::dueSoon));
    // Turning attendance off makes the on-shift section unavailable, and that hides it without its
    // own preference being touched.
    company.attendanceEnabled = false;
    EXPECT_FALSE(
        OfficeDashboardPresentation::isAvailable(company, OfficeDashboardSection::onShift));
    EXPECT_FALSE(OfficeDashboardPresentation::isVisible(company, OfficeDashboardSection::onShift));
    EXPECT_TRUE(OfficeDashboardPresentation::anyMetricVisible(company));
    // These three are the metrics still showing once on-shift is gone. With them off no metric is
    // left, yet today's shifts stays visible, so it does not count as a metric.
    company.dashboardSections.openDefects = false;
    company.dashboardSections.checks = false;
    company.dashboardSections.offRoad = false;
    EXPECT_FALSE(OfficeDashboardPresentation::anyMetricVisible(company));
    EXPECT_TRUE(
        OfficeDashboardPresentation::isVisible(company, OfficeDashboardSection::todaysShifts));
}

} // namespace

namespace {

TEST(OfficeSubpageChrome, DateLabelsKeepTheValuesOwnDateAndFactRowsKeepTheirLabelWidth)
{
    // Midnight UTC and 23:30 local time are the sensitive ends of a day. In a zone behind UTC,
    // converting the first to local time would give 28 February, and converting the second to UTC
    // would give 2 March.
    EXPECT_EQ(officeComplianceDateLabel(DateTime::utc(2025, 3, 1)), QStringLiteral("2025-03-01"));
    EXPECT_EQ(officeAvailabilityDateLabel(DateTime::local(2025, 3, 1, 23, 30)),
              QStringLiteral("2025-03-01"));

    OfficeFactRow::Options options;
    options.family = OfficeSubpageFamily::availability;
    options.label = QStringLiteral("Reason");
    // 400 characters without a space offer no place to wrap, the case most likely to squeeze the
    // label; it must still keep its 160 pixels.
    options.value = QString(400, QLatin1Char('x'));
    const OfficeFactRow row(options);
    EXPECT_EQ(row.findChild<QLabel *>(QStringLiteral("factLabel"))->width(), 160);
    EXPECT_EQ(OfficeFactRow::labelWidth(OfficeSubpageFamily::settings), 150);
}

} // namespace
