/*
 * Exercises the buttons and the card of the driver home screen without a running app. Tables of
 * cases build a button from a kind, a label and the enabled, filled or busy flags, then compare
 * its icon, object name, decoration and colours with fixed values or with what the shared
 * decoration function returns. Clicks are sent as real mouse events to a shown button, and a
 * counter captured by the action tells whether it ran. One test keeps a single button and changes
 * its state step by step, so there the order of the steps matters.
 */
#include <QGraphicsDropShadowEffect>
#include <QTest>
#include <gtest/gtest.h>

#include "widgets/driver_home_views.h"

namespace {

using Kind = DriverHomePrimaryActionKind;

// Gives a case a label by default, so a row only names what it is about. To test a missing label a
// row must pass std::nullopt itself, as leaving the argument out yields "Start shift".
DriverHomePrimaryAction primary(Kind kind,
                                std::optional<QString> label = QStringLiteral("Start shift"),
                                std::optional<QString> icon = std::nullopt)
{
    return DriverHomePrimaryAction{
        .kind = kind, .label = std::move(label), .icon = std::move(icon)};
}

TEST(DriverHomePrimaryActionButton, ShowsNothingWithoutAKindOrALabel)
{
    struct Case
    {
        const char *name;
        DriverHomePrimaryAction action;
        bool shown;
    };
    const Case cases[] = {
        {"kind none with a label", primary(Kind::none), false},
        {"a kind without a label", primary(Kind::startShift, std::nullopt), false},
        {"a kind and a label", primary(Kind::startShift), true},
    };
    QWidget page;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The page is never shown, so isVisible would be false for each button. isVisibleTo
        // instead asks whether the button would appear if the page did, which is what the hidden
        // flag decides. The page is the parent and deletes the buttons.
        auto *button = new DriverHomePrimaryActionButton(c.action, {}, true, true, &page);
        EXPECT_EQ(button->isVisibleTo(&page), c.shown);
        EXPECT_EQ(DriverHomePrimaryActionButton::showsNothing(c.action), !c.shown);
    }
}

TEST(DriverHomePrimaryActionButton, TakesItsIconFromTheKindAndOnlyARunOutKeepsItsOwn)
{
    struct Case
    {
        DriverHomePrimaryAction action;
        const char *icon;
    };
    const QString ownIcon = QStringLiteral("local_shipping");
    // Start shift and the assignment kind are given an icon of their own to show that it is
    // ignored. Only the run-out kind uses it, and falls back to "alt_route" when it has none.
    const Case cases[] = {
        {primary(Kind::startShift, QStringLiteral("Go"), ownIcon), "play_arrow"},
        {primary(Kind::endShift), "stop"},
        {primary(Kind::endVehicleUse), "speed"},
        {primary(Kind::startPlimSorra, QStringLiteral("Go"), ownIcon), "assignment"},
        {primary(Kind::openRunOut, QStringLiteral("Go"), ownIcon), "local_shipping"},
        {primary(Kind::openRunOut), "alt_route"},
        {primary(Kind::viewShift), "event"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(DriverHomePrimaryActionButton::iconFor(c.action), QString::fromLatin1(c.icon));
    }
}

TEST(DriverHomePrimaryActionButton, CarriesTheKeyOfItsKindAndStyle)
{
    struct Case
    {
        Kind kind;
        bool filled;
        const char *key;
    };
    // The filled flag changes the key of a start shift button but not that of an end of vehicle
    // use. An outlined start shift shares its key with the filled end shift, so a lookup by that
    // key alone does not tell the two kinds apart.
    const Case cases[] = {
        {Kind::endShift, true, "driver_home_clock_out_action"},
        {Kind::endVehicleUse, true, "driver_home_end_of_use_action"},
        {Kind::endVehicleUse, false, "driver_home_end_of_use_action"},
        {Kind::startShift, true, "driver_home_primary_action"},
        {Kind::startShift, false, "driver_home_clock_out_action"},
        {Kind::viewShift, true, "driver_home_primary_action"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const DriverHomePrimaryActionButton button(primary(c.kind), {}, true, c.filled);
        EXPECT_EQ(button.objectName(), QString::fromLatin1(c.key));
    }
    const DriverHomePrimaryActionButton outlined(primary(Kind::startShift), {}, true, false);
    // The identity key joins the label and the filled flag with a hyphen, so the same label in
    // another style gives another key.
    EXPECT_EQ(outlined.identityKey(), QStringLiteral("Start shift-false"));
    EXPECT_EQ(outlined.accessibleName(), QStringLiteral("Start shift"));
}

TEST(DriverHomePrimaryActionButton, IsDecoratedByItsEnabledAndFilledFlags)
{
    const QColor grey = OfficePalette::grey;
    struct Case
    {
        const char *name;
        bool enabled;
        bool filled;
        QList<QColor> fill;
        std::optional<QColor> border;
        bool shadow;
        QColor content;
    };
    // Disabling acts on different parts in the two styles. A filled button swaps its two blues for
    // one grey at 0.25 opacity and loses its shadow, while an outlined one keeps its white fill
    // and blue content and only its border turns grey.
    const Case cases[] = {
        {"filled",
         true,
         true,
         {QColor(0x18, 0x84, 0xC4), QColor(0x0F, 0x6F, 0xA8)},
         std::nullopt,
         true,
         OfficePalette::white},
        {"filled, disabled",
         false,
         true,
         {OfficePalette::withOpacity(grey, 0.25)},
         std::nullopt,
         false,
         OfficePalette::white},
        {"outlined",
         true,
         false,
         {OfficePalette::white},
         QColor(0x0F, 0x6F, 0xA8),
         false,
         QColor(0x0F, 0x6F, 0xA8)},
        {"outlined, disabled",
         false,
         false,
         {OfficePalette::white},
         grey,
         false,
         QColor(0x0F, 0x6F, 0xA8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DriverHomePrimaryActionButton button(primary(Kind::startShift), {}, c.enabled,
                                                   c.filled);
        const DriverDecoration &decoration = button.decoration();
        EXPECT_EQ(decoration.fill, c.fill);
        EXPECT_EQ(decoration.border, c.border);
        EXPECT_EQ(decoration.cornerRadius, 16);
        EXPECT_EQ(decoration.shadow.has_value(), c.shadow);
        // The shadow is checked twice, as a value in the decoration and as an effect installed on
        // the widget, because the first could be right while nothing is drawn.
        EXPECT_EQ(qobject_cast<QGraphicsDropShadowEffect *>(button.graphicsEffect()) != nullptr,
                  c.shadow);
        EXPECT_EQ(button.contentColor(), c.content);
        EXPECT_EQ(button.height(), DriverActionBar::barHeight);
    }
}

TEST(DriverHomePrimaryActionButton, AClickRunsTheActionOnlyWhenEnabled)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        int ran = 0;
        DriverHomePrimaryActionButton button(
            primary(Kind::endShift), [&ran] { ++ran; }, enabled);
        // The simulated click lands in the middle of the widget, so the button needs a real size
        // before it is clicked.
        button.resize(320, DriverActionBar::barHeight);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(ran, enabled ? 1 : 0);
    }
}

TEST(DriverPremiumCtaButton, IsActiveOnlyWhenEnabledNotBusyAndGivenAnAction)
{
    struct Case
    {
        const char *name;
        bool enabled;
        bool busy;
        bool hasAction;
        bool active;
        const char *text;
    };
    const Case cases[] = {
        {"ready", true, false, true, true, "Submit check"},
        {"busy", true, true, true, false, "Sending..."},
        {"disabled", false, false, true, false, "Submit check"},
        {"no action", true, false, false, false, "Submit check"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int ran = 0;
        // Stays an empty function in the "no action" row, which must make the button inactive
        // although it is enabled and not busy.
        std::function<void()> action;
        if (c.hasAction)
            action = [&ran] { ++ran; };
        DriverPremiumCtaButton button(QStringLiteral("Submit check"), action, c.enabled, c.busy,
                                      QStringLiteral("Sending..."));
        button.resize(320, DriverActionBar::barHeight);
        button.show();
        EXPECT_EQ(button.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(button.isActive(), c.active);
        EXPECT_EQ(button.contentColor(),
                  c.active ? OfficePalette::white
                           : OfficePalette::withOpacity(OfficePalette::white, 0.7));
        // Only the combined active state reaches the decoration, so a busy, a disabled and an
        // actionless button are expected to look the same.
        EXPECT_EQ(button.decoration(), DriverHomeVisual::actionButtonDecoration(c.active, true));
        EXPECT_EQ(button.iconName(), QStringLiteral("check_circle_outline"));
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(ran, c.active ? 1 : 0);
    }
}

TEST(DriverPremiumCtaButton, ItsLookAndLabelFollowLaterChangesOfEnabledAndBusy)
{
    int ran = 0;
    DriverPremiumCtaButton button(
        QStringLiteral("Save readings"), [&ran] { ++ran; }, true, false, QStringLiteral("Saving…"));
    button.resize(320, DriverActionBar::barHeight);
    button.show();
    struct Step
    {
        const char *name;
        bool enabled;
        bool busy;
        bool active;
        const char *text;
    };
    // The text follows busy alone, while being active needs enabled and not busy. So "saving and
    // not ready" still reads "Saving…", and the last step shows that leaving busy brings back the
    // first label.
    const Step steps[] = {
        {"form not ready", false, false, false, "Save readings"},
        {"ready", true, false, true, "Save readings"},
        {"saving", true, true, false, "Saving…"},
        {"saving and not ready", false, true, false, "Saving…"},
        {"saved", true, false, true, "Save readings"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        button.setState(step.enabled, step.busy);
        EXPECT_EQ(button.text(), QString::fromUtf8(step.text));
        EXPECT_EQ(button.accessibleName(), QString::fromUtf8(step.text));
        EXPECT_EQ(button.isActive(), step.active);
        EXPECT_EQ(button.showsSpinner(), step.busy);
        EXPECT_EQ(button.decoration(), DriverHomeVisual::actionButtonDecoration(step.active, true));
        EXPECT_EQ(button.contentColor(),
                  step.active ? OfficePalette::white
                              : OfficePalette::withOpacity(OfficePalette::white, 0.7));
        // The counter runs on across the steps, so each step compares it with its value just
        // before the click.
        const int before = ran;
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(ran - before, step.active ? 1 : 0);
    }
    // A plain setEnabled, as any owner may call it, greys the bar too.
    button.setEnabled(false);
    EXPECT_EQ(button.decoration(), DriverHomeVisual::actionButtonDecoration(false, true));
    // The last step left the button not busy, so enabling it is enough to make it active again.
    button.setEnabled(true);
    EXPECT_EQ(button.decoration(), DriverHomeVisual::actionButtonDecoration(true, true));
}

TEST(DriverHubLeadingAction, IsABackTileThatRunsItsAction)
{
    int ran = 0;
    DriverHubLeadingAction back([&ran] { ++ran; });
    back.show();
    EXPECT_EQ(back.size(), QSize(44, 44));
    QTest::mouseClick(&back, Qt::LeftButton);
    EXPECT_EQ(ran, 1);
}

TEST(DriverHomeSurfaceCard, IsPaleBlueWhenHighlightedAndKeepsItsRadius)
{
    DriverHomeSurfaceCard plain(nullptr, QMargins(12, 12, 12, 12), false, 24);
    DriverHomeSurfaceCard highlighted(nullptr, QMargins(12, 12, 12, 12), true);
    EXPECT_EQ(plain.fillColor(), OfficePalette::white);
    EXPECT_EQ(plain.cornerRadius(), 24);
    EXPECT_EQ(highlighted.fillColor(), OfficePalette::paleBlue);
    // The colour is written as alpha, red, green, blue: 0x1A is 26 of 255, a shadow of about 10
    // percent opacity. The comparison covers the whole decoration, so a border added to the card
    // would fail here too.
    EXPECT_EQ(
        DriverHomeVisual::cardDecoration(),
        (DriverDecoration{.fill = {OfficePalette::white},
                          .cornerRadius = 20,
                          .shadow = BoxShadow{QColor::fromRgba(0x1A0F3D5C), QPointF(0, 6), 18}}));
}

} // namespace
