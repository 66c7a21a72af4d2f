/*
 * Checks the cards, notices and header of the driver's home and the late reason dialog as separate
 * widgets, without a router or a page around them. Each test passes in plain values and callbacks,
 * shows the widget where layout or visibility matters, and reads the result from child widgets
 * found by object name or from the widget's own getters. Callbacks add to local counters, so a
 * click can be checked for having acted once or not at all. Size limits are tested on both sides
 * of the limit, and the cross-fade runs on manual time.
 */
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "screens/driver/home/driver_home_cards.h"
#include "screens/driver/home/late_reason_dialog.h"
#include "support/fake_session_state.h"
#include "support/manual_time.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_greeting_header.h"
#include "widgets/office_style.h"
#include "widgets/session_app_switch.h"

namespace driver_home_cards_test {

using platform::DateTime;
using Kind = LateReasonDialog::Kind;

// A shift in progress that the tests use as it is or change in one or two fields. The schedule
// label runs an hour ahead of the UTC times, so a card that printed those times instead of the
// label would be noticed. The notes hold only spaces, for the test that blank notes get no label.
DriverHomeTodayShiftCard::Values cardValues()
{
    DriverHomeTodayShiftCard::Values values;
    values.hero = DriverHomeHeroLabel::shiftInProgress;
    Shift shift;
    shift.id = QStringLiteral("s1");
    shift.scheduledStart = DateTime::utc(2026, 12, 16, 5);
    shift.scheduledEnd = DateTime::utc(2026, 12, 16, 13);
    shift.notes = QStringLiteral("   ");
    values.shift = shift;
    values.scheduleLabel = QStringLiteral("06:00 – 14:00");
    values.depotName = QStringLiteral("North yard");
    values.remaining = DriverHomeRemainingShiftTime{QStringLiteral("2h 5m"), 0.7};
    return values;
}

// Returns a marker for a missing label, so that a label that is absent and one that is there with
// empty text give different results.
QString labelText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Matches the reasonName property and not the button's text, because the text can carry more than
// the name, such as the overtime remark on company reasons. An unknown name fails the test here.
QRadioButton *option(const QWidget *dialog, const QString &name)
{
    for (QRadioButton *button : dialog->findChildren<QRadioButton *>("lateReasonOption")) {
        if (button->property("reasonName").toString() == name)
            return button;
    }
    ADD_FAILURE() << "no option " << name.toStdString();
    return nullptr;
}

TEST(DriverHomeTodayShiftCard, TheRemainingTimeStandsBesideFrom300AndUnderBelow)
{
    // The limit lies between body widths of 299 and 300. With the 32 of padding added below, those
    // are cards 331 and 332 wide.
    const struct
    {
        int bodyWidth;
        bool beside;
    } cases[] = {{300, true}, {299, false}, {420, true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.bodyWidth);
        DriverHomeTodayShiftCard card(cardValues(), nullptr, {});
        // The body has the card's width less its padding.
        card.resize(row.bodyWidth + 32, 400);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        EXPECT_EQ(card.badgeBeside(), row.beside);
        // geometry() is relative to the parent, so comparing the two boxes makes sense only while
        // the badge and the details share one parent.
        const QWidget *badge = card.findChild<QWidget *>("remainingTimeBadge");
        const QWidget *details = card.findChild<QWidget *>("shiftDetails");
        ASSERT_TRUE(badge && details);
        if (row.beside)
            EXPECT_GE(badge->geometry().left(), details->geometry().right());
        else
            EXPECT_GE(badge->geometry().top(), details->geometry().bottom());
    }
}

TEST(DriverHomeTodayShiftCard, LoadingEmptyAndNoticeStatesShowWhatTheyShould)
{
    // Each state is built on the one before: retry adds the button to the notice, and loading
    // keeps both. The loading case therefore shows that the skeleton wins over a notice and a
    // retry that are still set.
    auto notice = cardValues();
    notice.attendanceNotice = QStringLiteral("Attendance status unavailable");
    auto retry = notice;
    retry.retryAllowed = true;
    auto loading = retry;
    loading.loading = true;
    DriverHomeTodayShiftCard::Values empty;
    empty.showEmptyState = true;
    empty.attendanceNotice = QStringLiteral("Outside the window");
    const struct
    {
        const char *name;
        DriverHomeTodayShiftCard::Values values;
        bool skeleton;
        QString title;
        bool noticeShown;
        bool retryShown;
    } cases[] = {
        {"loading hides the notice and buttons", loading, true, "<none>", false, false},
        {"a notice without retry", notice, false, "<none>", true, false},
        {"a notice with retry", retry, false, "<none>", true, true},
        {"no shift", empty, false, "No shift today", true, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Created without a parent and handed to the card. The test finds it again among the
        // card's children, and as a child it is deleted together with the card.
        auto *actions = new QPushButton(QStringLiteral("Start shift"));
        actions->setObjectName(QStringLiteral("givenAction"));
        // Declared ahead of the card because the retry callback holds a reference to it.
        int retries = 0;
        DriverHomeTodayShiftCard card(row.values, actions, [&] { ++retries; });
        card.resize(400, 500);
        card.show();
        EXPECT_EQ(card.showsSkeleton(), row.skeleton);
        EXPECT_EQ(labelText(&card, "emptyTitleLabel"), row.title);
        const auto *noticeLabel = card.findChild<QLabel *>("attendanceNoticeLabel");
        // A label that was not built and one that is hidden both count as not shown, so the card
        // is free to do either.
        EXPECT_EQ(noticeLabel != nullptr && noticeLabel->isVisible(), row.noticeShown);
        auto *retryButton = card.findChild<QPushButton *>("retryButton");
        EXPECT_EQ(retryButton != nullptr && retryButton->isVisible(), row.retryShown);
        // The click is tried only in the case that offers a retry, and one click must give one
        // call.
        if (retryButton && row.retryShown) {
            QTest::mouseClick(retryButton, Qt::LeftButton);
            EXPECT_EQ(retries, 1);
        }
        const auto *given = card.findChild<QPushButton *>("givenAction");
        // The action passed in disappears only behind the skeleton. With no shift it stays visible
        // beside the empty state.
        EXPECT_EQ(given != nullptr && given->isVisible(), !row.skeleton);
    }
}

TEST(DriverHomeTodayShiftCard, TheHeroShowsScheduleDepotAndPillButNotBlankNotes)
{
    DriverHomeTodayShiftCard card(cardValues(), nullptr, {});
    card.resize(400, 500);
    card.show();
    EXPECT_EQ(labelText(&card, "scheduleLabel"), QStringLiteral("06:00 – 14:00"));
    EXPECT_EQ(labelText(&card, "depotLabel"), QStringLiteral("North yard"));
    // The pill's wording comes from the hero value shiftInProgress, while the schedule and depot
    // are shown as the given text.
    EXPECT_EQ(labelText(&card, "statusPillLabel"), QStringLiteral("Shift in progress"));
    EXPECT_EQ(labelText(&card, "eyebrowLabel"), QStringLiteral("TODAY'S SHIFT"));
    EXPECT_EQ(labelText(&card, "notesLabel"), QStringLiteral("<none>"));
    EXPECT_EQ(labelText(&card, "remainingTimeLabel"), QStringLiteral("2h 5m"));
}

TEST(DriverHomeTodayShiftCard, ANewStateCrossFadesFromThePageTheCardBeforeShowed)
{
    // A fade is due just when the page shown before differs from the new one. Skeleton before and
    // content now fades, as does the reverse, while content after content appears at once.
    const struct
    {
        const char *name;
        bool loading;
        bool skeletonBefore;
        bool fades;
    } cases[] = {
        {"skeleton to content", false, true, true},
        {"content to skeleton", true, false, true},
        {"content again", false, false, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Manual time of its own per case: on a reused one, an animation started after an
        // earlier one ended jumps to its end at the first advance.
        testsupport::ManualTimers timers;
        DriverHomeTodayShiftCard::Values values = cardValues();
        values.loading = row.loading;
        DriverHomeTodayShiftCard card(values, nullptr, [] {});
        card.resize(400, 300);
        // Called before show(), with what the earlier card displayed: a new state is a new card,
        // which has to be told where to fade from.
        card.crossFadeFrom(row.skeletonBefore);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        EXPECT_EQ(card.isCrossFading(), row.fades);
        EXPECT_EQ(card.showsSkeleton(), row.loading) << "the new page is the current one";
        auto *skeleton = card.findChild<QWidget *>("shiftCardSkeleton");
        ASSERT_NE(skeleton, nullptr);
        if (row.fades) {
            EXPECT_TRUE(skeleton->isVisible()) << "both pages show while fading";
            // Halfway through, a page fading in and one fading out both stand near 0.5, so one
            // check serves both directions. The tolerance accepts 0.3 to 0.7.
            timers.advance(DriverHomeTodayShiftCard::crossFadeDuration / 2);
            const auto *opacity
                = qobject_cast<QGraphicsOpacityEffect *>(skeleton->graphicsEffect());
            ASSERT_NE(opacity, nullptr);
            EXPECT_NEAR(opacity->opacity(), 0.5, 0.2);
            EXPECT_TRUE(card.isCrossFading());
        }
        // In the fading cases half the duration has already passed, so this takes the time to one
        // and a half durations, well past the end. Without a fade it must change nothing.
        timers.advance(DriverHomeTodayShiftCard::crossFadeDuration);
        EXPECT_FALSE(card.isCrossFading());
        EXPECT_EQ(skeleton->isVisible(), row.loading);
        // The opacity effect exists only during the fade and has to be gone afterwards, also when
        // the skeleton is the page that stays.
        EXPECT_EQ(skeleton->graphicsEffect(), nullptr);
    }
}

TEST(DriverHomeProgressCard, UnavailableStepsAreDroppedAndConnectorsFollowTheSteps)
{
    using S = DriverHomeProgressStepState;
    // Fills in only the title and the state, as the other two fields play no part in these checks.
    const auto step = [](const char *title, S state) {
        return DriverHomeProgressStep{QString::fromLatin1(title), state, {}, {}};
    };
    const QColor blue = OfficePalette::brandBlue;
    const QColor pale = DriverHomeProgressCard::paleSegment;
    // Connectors are counted after unavailable steps are dropped. Without Plimsorra, Arrival,
    // Shift and Complete remain, which makes two segments: blue up to the current step, Shift, and
    // pale after it.
    const struct
    {
        const char *name;
        QList<DriverHomeProgressStep> steps;
        QList<QColor> segments;
    } cases[] = {
        {"all unavailable: no card",
         {step("Arrival", S::unavailable), step("Plimsorra", S::unavailable),
          step("Shift", S::unavailable), step("Complete", S::unavailable)},
         {}},
        {"three shown: two segments",
         {step("Arrival", S::complete), step("Plimsorra", S::unavailable),
          step("Shift", S::current), step("Complete", S::upcoming)},
         {blue, pale}},
        {"four shown",
         {step("Arrival", S::complete), step("Plimsorra", S::complete), step("Shift", S::current),
          step("Complete", S::upcoming)},
         {blue, blue, pale}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        DriverHomeProgressCard card(row.steps);
        EXPECT_EQ(card.segmentColors(), row.segments);
        // The steps number one more than the segments, so two segments mean three steps. With no
        // segments the expected number is 0 and not 1, because the card then shows no step at all.
        EXPECT_EQ(card.findChildren<QWidget *>("progressStep").size(),
                  row.segments.isEmpty() ? 0 : row.segments.size() + 1);
        EXPECT_EQ(card.findChild<QLabel *>("progressTitleLabel") != nullptr,
                  !row.segments.isEmpty());
    }
}

TEST(DriverHomeProgressCard, BelowThreeHundredSixtyTheStepsAreOneSizeSmaller)
{
    const QList<DriverHomeProgressStep> steps{{QStringLiteral("Arrival"),
                                               DriverHomeProgressStepState::complete,
                                               {},
                                               QStringLiteral("06:04")},
                                              {QStringLiteral("Shift"),
                                               DriverHomeProgressStepState::current,
                                               {},
                                               QStringLiteral("In progress")}};
    // Filled by the pass at 360 and compared in the pass at 359, so the widths have to stay in
    // this order. Comparing the two sizes keeps the test free of fixed font sizes.
    int regular = 0;
    for (const int width : {360, 359}) {
        SCOPED_TRACE(width);
        DriverHomeProgressCard card(steps);
        card.resize(width, 200);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        EXPECT_EQ(card.isCompact(), width < 360);
        const auto *title = card.findChild<QLabel *>("progressStepTitle");
        ASSERT_NE(title, nullptr);
        if (width == 360)
            regular = title->font().pixelSize();
        else
            EXPECT_LT(title->font().pixelSize(), regular);
    }
}

TEST(DriverHomeGreetingHeader, WhileRefreshingASpinnerStandsInForTheRefreshIcon)
{
    DriverHomeGreetingHeader header([] {});
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    auto *spinner = header.refreshButton()->findChild<ProgressSpinner *>("refreshSpinner");
    ASSERT_NE(spinner, nullptr);
    // Switches on, off and on again, so that a spinner or an icon that changes in one direction
    // only is noticed.
    for (const bool refreshing : {true, false, true}) {
        SCOPED_TRACE(refreshing);
        header.setValues(QStringLiteral("Good morning"), QStringLiteral("Amy"), refreshing);
        EXPECT_EQ(spinner->isVisible(), refreshing);
        EXPECT_EQ(header.refreshButton()->icon().isNull(), refreshing);
        EXPECT_EQ(header.refreshButton()->isEnabled(), !refreshing);
    }
    // The last pass left the header refreshing, so the spinner is visible and in place when it is
    // measured.
    const QPoint centre = spinner->mapTo(header.refreshButton(), spinner->rect().center());
    // Allows for rounding when the sizes do not halve evenly: one pixel off in both directions
    // adds up to 2.
    EXPECT_LE((centre - header.refreshButton()->rect().center()).manhattanLength(), 2);
}

TEST(DriverHomeArrivalFallbackNotice, FromThreeHundredSixtyTheButtonStandsInTheRowElseUnder)
{
    for (const int width : {360, 359, 320}) {
        SCOPED_TRACE(width);
        int confirmed = 0;
        // Not busy and enabled, so the button can be pressed, and the click at the end must count
        // in both layouts.
        DriverHomeArrivalFallbackNotice notice(false, true, [&] { ++confirmed; });
        notice.resize(width, 160);
        notice.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
        const bool inRow = width >= 360;
        EXPECT_EQ(notice.buttonInRow(), inRow);
        auto *button = notice.findChild<QPushButton *>("confirmArrivalButton");
        const auto *text = notice.findChild<QLabel *>("arrivalFallbackText");
        ASSERT_NE(button, nullptr);
        ASSERT_NE(text, nullptr);
        // Both boxes are mapped to the notice, so they can be compared even when the widgets have
        // different parents.
        const QRect buttonBox(button->mapTo(&notice, QPoint(0, 0)), button->size());
        const QRect textBox(text->mapTo(&notice, QPoint(0, 0)), text->size());
        if (inRow) {
            // In the row the button begins to the right of the text and starts above the text's
            // lower edge, so the two share some height.
            EXPECT_GT(buttonBox.left(), textBox.right());
            EXPECT_LT(buttonBox.top(), textBox.bottom());
        } else {
            EXPECT_GE(buttonBox.top(), textBox.bottom()) << "under the text";
            // The button's right edge has to be within the last 40 pixels: at 320 wide, beyond
            // 280.
            EXPECT_GT(buttonBox.right(), notice.width() - 40) << "at the right";
        }
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(confirmed, 1);
    }
}

TEST(DriverHomeArrivalFallbackNotice, WhileBusyOrAnotherFlowRunsTheButtonCannotBePressed)
{
    // Each case has one reason to block the button. The first is busy though enabled, the second
    // is not busy but disabled, and only being busy replaces the label with dots.
    const struct
    {
        bool busy;
        bool enabled;
        const char *label;
    } cases[] = {{true, true, "…"}, {false, false, "Confirm arrival"}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        int confirmed = 0;
        DriverHomeArrivalFallbackNotice notice(row.busy, row.enabled, [&] { ++confirmed; });
        notice.resize(400, 120);
        notice.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
        auto *button = notice.findChild<QPushButton *>("confirmArrivalButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(row.label));
        EXPECT_FALSE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(confirmed, 0);
    }
}

TEST(DriverHomeGeofenceNotice, TheFirstMissingPieceOfBackgroundArrivalNamesTheMessage)
{
    using State = GeofencePermissionState;
    // The permission state is looked at first: denied, permanentlyDenied and restricted ask for
    // location access whatever the flags are. With backgroundAllowed and both the second and the
    // last flag false, the precise location message comes first; once the last flag is true, the
    // battery message follows. A state of foregroundOnly or unknown with all flags true still
    // counts as enabled.
    const struct
    {
        BackgroundArrivalReadiness readiness;
        const char *message;
    } cases[] = {
        {{true, true, State::denied, true},
         "Allow location access so PlimSorra can record arrival when the app is fully closed."},
        {{true, true, State::permanentlyDenied, true},
         "Allow location access so PlimSorra can record arrival when the app is fully closed."},
        {{false, false, State::restricted, false},
         "Allow location access so PlimSorra can record arrival when the app is fully closed."},
        {{false, true, State::servicesOff, true},
         "Turn on Location Services so PlimSorra can record arrival when the app is fully "
         "closed."},
        {{false, false, State::foregroundOnly, false},
         "Allow Location → Always so PlimSorra can record arrival when the app is fully closed."},
        {{true, false, State::backgroundAllowed, false},
         "Turn on Precise Location for PlimSorra so automatic arrival can confirm you are on "
         "site."},
        {{true, false, State::backgroundAllowed, true},
         "Disable battery restrictions for PlimSorra so arrival works when the app is closed."},
        {{true, true, State::foregroundOnly, true},
         "Automatic arrival is enabled when the app is closed."},
        {{true, true, State::unknown, true},
         "Automatic arrival is enabled when the app is closed."},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(driverHomeGeofenceMessage(row.readiness), QString::fromUtf8(row.message));
    }
    // The notice itself takes finished text, so any message will do here. Busy swaps the label for
    // dots and makes the click do nothing.
    for (const bool busy : {false, true}) {
        int enabled = 0;
        DriverHomeGeofenceNotice notice(QStringLiteral("Turn it on."), busy, [&] { ++enabled; });
        notice.resize(400, 120);
        notice.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
        auto *button = notice.findChild<QPushButton *>("geofenceEnableButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), busy ? QStringLiteral("…") : QStringLiteral("Enable"));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(enabled, busy ? 0 : 1);
    }
}

TEST(DriverHomeGreetingHeader, TheNameTheRefreshAndTheSwitchFollowTheirInputs)
{
    // Made before the header, so it is in place while the header is built and outlives it.
    testsupport::FakeSessionState session;
    int refreshes = 0;
    DriverHomeGreetingHeader header([&] { ++refreshes; });
    header.show();
    // An empty name falls back to the word Driver, and the wave follows it just as it follows a
    // real name.
    header.setValues(QStringLiteral("Good morning"), QString(), false);
    EXPECT_EQ(header.nameText(), QStringLiteral("Driver 👋"));
    EXPECT_FALSE(header.appSwitchButton()->isVisible()) << "a driver without office access";
    QTest::mouseClick(header.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(refreshes, 1);
    header.setValues(QStringLiteral("Good morning"), QStringLiteral("Amy"), true);
    EXPECT_EQ(header.nameText(), QStringLiteral("Amy 👋"));
    EXPECT_FALSE(header.refreshButton()->isEnabled());
    EXPECT_TRUE(header.refreshButton()->property("spinning").toBool());
    // A click during a refresh must not start another, so the count stays at the 1 from the
    // earlier click.
    QTest::mouseClick(header.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(refreshes, 1);
}

TEST(LateReasonDialog, InAShortWindowTheQuestionScrollsAndTheButtonsStayInView)
{
    QWidget host;
    LateReasonDialog dialog(Kind::clockIn, 12, {}, &host);
    // At a height of 240 the reasons do not fit, which forces the scrolling. The width of 600
    // leaves the content's maximum width to be checked.
    dialog.resize(600, 240);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *scroll = dialog.findChild<QScrollArea *>("lateReasonScrollArea");
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->width(), LateReasonDialog::contentMaxWidth);
    // A scroll bar maximum above 0 means that the content is taller than the visible area.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the reasons scroll";
    auto *go = dialog.findChild<QPushButton *>("lateReasonContinueButton");
    // The button has to be outside the scroll area, or it would scroll away with the reasons.
    EXPECT_FALSE(scroll->isAncestorOf(go));
    EXPECT_TRUE(dialog.rect().contains(go->geometry()));
}

TEST(LateReasonDialog, ClockInContinueNeedsAReasonAndDetailsOnlyForOther)
{
    QWidget host;
    // One minute checks the singular in the sentence. The clock-out test below uses 2 for the
    // plural.
    LateReasonDialog dialog(Kind::clockIn, 1, {}, &host);
    dialog.show();
    EXPECT_EQ(labelText(&dialog, "dialogText"),
              QStringLiteral("You are clocking in 1 minute after your scheduled start. Please "
                             "choose a reason."));
    auto *go = dialog.findChild<QPushButton *>("lateReasonContinueButton");
    auto *details = dialog.findChild<QPlainTextEdit *>("lateReasonDetailsEdit");
    EXPECT_FALSE(go->isEnabled()) << "nothing chosen";
    EXPECT_FALSE(details->isVisible());
    QTest::mouseClick(option(&dialog, "Other"), Qt::LeftButton);
    EXPECT_TRUE(details->isVisible());
    // Text made only of spaces does not count as details, so the button stays disabled.
    QTest::keyClicks(details, "   ");
    EXPECT_FALSE(go->isEnabled()) << "only spaces";
    // Removes the spaces, so that the selection is checked with just the typed word in the field.
    details->clear();
    QTest::keyClicks(details, "Roadworks");
    ASSERT_TRUE(go->isEnabled());
    EXPECT_EQ(dialog.selection()->displayReason(), QStringLiteral("Other: Roadworks"));
    EXPECT_EQ(dialog.selection()->reasonKey, QStringLiteral("other"));
    // Moving away from Other empties the details and hence drops them from the displayed reason,
    // which would otherwise still carry the roadworks.
    QTest::mouseClick(option(&dialog, "Traffic delay"), Qt::LeftButton);
    EXPECT_TRUE(details->toPlainText().isEmpty());
    EXPECT_EQ(dialog.selection()->displayReason(), QStringLiteral("Traffic delay"));
    QTest::mouseClick(option(&dialog, "Previous job overran"), Qt::LeftButton);
    EXPECT_EQ(dialog.selection()->reasonKey, QStringLiteral("previous_job_overran"));
    EXPECT_FALSE(dialog.selection()->countsAsOvertime);
}

TEST(LateReasonDialog, ClockOutOffersTheCompanyReasonsOrAFocusedOther)
{
    QWidget host;
    host.show();
    {
        // Without company reasons the dialog has no choices to offer and goes straight to the
        // details, already focused. The braces end this dialog before the next one opens on the
        // same host.
        LateReasonDialog fallback(Kind::clockOut, 2, {}, &host);
        fallback.show();
        EXPECT_TRUE(labelText(&fallback, "dialogText").contains("2 minutes after"));
        EXPECT_TRUE(fallback.findChildren<QRadioButton *>().isEmpty());
        auto *details = fallback.findChild<QPlainTextEdit *>("lateReasonDetailsEdit");
        EXPECT_TRUE(details->isVisible());
        EXPECT_EQ(fallback.focusWidget(), details);
        // There is no selection until something has been typed; after that the key and name are
        // those of Other, with the text as details.
        EXPECT_EQ(fallback.selection(), std::nullopt);
        QTest::keyClicks(details, "Ferry late");
        const LateClockOutReasonSelection expected{"other", "Other", "Ferry late", false, true};
        EXPECT_EQ(fallback.selection(), expected);
    }
    LateClockOutReason ferry;
    ferry.id = QStringLiteral("r1");
    ferry.reasonKey = QStringLiteral("ferry_delay");
    ferry.name = QStringLiteral("Ferry delay");
    ferry.countsAsOvertime = true;
    LateClockOutReason other;
    other.id = QStringLiteral("r2");
    other.reasonKey = QStringLiteral("other");
    other.name = QStringLiteral("Other");
    other.countsAsOvertime = false;
    // Set to false on purpose: the last check expects details to be required all the same, because
    // the key is other.
    other.requiresDetails = false;
    LateReasonDialog dialog(Kind::clockOut, 5, {ferry, other}, &host);
    dialog.show();
    // The overtime remark is part of the button's text, taken from countsAsOvertime of each
    // reason.
    EXPECT_TRUE(option(&dialog, "Ferry delay")->text().contains("May count as overtime"));
    EXPECT_TRUE(option(&dialog, "Other")->text().contains("Not overtime"));
    QTest::mouseClick(option(&dialog, "Ferry delay"), Qt::LeftButton);
    // A company reason that needs no details is complete on being clicked, so its details stay
    // unset and are not an empty string.
    const LateClockOutReasonSelection overtime{"ferry_delay", "Ferry delay", std::nullopt, true,
                                               false};
    EXPECT_EQ(dialog.selection(), overtime);
    QTest::mouseClick(option(&dialog, "Other"), Qt::LeftButton);
    EXPECT_EQ(dialog.selection(), std::nullopt) << "the key other always asks for details";
}

} // namespace driver_home_cards_test
