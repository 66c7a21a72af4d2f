/*
 * Fixes the label, icon and colours of the status badges. Each test walks a table or a few
 * statuses, asks CheckBadgeStyles::of() for the style and then builds the badge widget from the
 * same status, so that the mapping and what the widget shows are held to the same expectation.
 */
#include <QLabel>
#include <gtest/gtest.h>

#include "widgets/check_status_badges.h"

namespace {

// The value is read as alpha, red, green, blue; the leading FF makes both colours opaque.
const QColor kGreen = QColor::fromRgba(0xFF16A34A);
const QColor kAmber = QColor::fromRgba(0xFFF59E0B);

TEST(CheckStatusBadge, ShowsEachResultWithItsLabelIconAndColour)
{
    struct Case
    {
        WalkaroundCheckStatus status;
        const char *label;
        const char *icon;
        QColor foreground;
    };
    // No secondary text colour is passed in this test, so the draft row expects the default,
    // slate.
    const Case cases[] = {
        {WalkaroundCheckStatus::draft, "Draft", "pending", OfficePalette::slate},
        {WalkaroundCheckStatus::pass, "Pass", "check_circle", kGreen},
        {WalkaroundCheckStatus::defectReported, "Defect", "report_problem", kAmber},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const CheckBadgeStyle style = CheckBadgeStyles::of(c.status);
        EXPECT_EQ(style.label, QString::fromLatin1(c.label));
        EXPECT_EQ(style.icon, QString::fromLatin1(c.icon));
        EXPECT_EQ(style.colors.foreground, c.foreground);

        CheckStatusBadge badge(c.status);
        EXPECT_EQ(badge.findChild<QLabel *>(QStringLiteral("badgeLabel"))->text(),
                  QString::fromLatin1(c.label));
        // Compares the whole colour set, where the table gives only the foreground.
        EXPECT_EQ(badge.colors(), style.colors);
    }
}

TEST(CheckStatusBadge, OnlyTheDraftFollowsTheThemesSecondaryTextColour)
{
    // Passed for all three statuses: the draft takes it as its grey, while pass and defect keep
    // their own tones.
    const QColor darkThemeGrey = QColor::fromRgba(0xFFCBD5E1);
    EXPECT_EQ(CheckBadgeStyles::of(WalkaroundCheckStatus::draft, darkThemeGrey).colors,
              StatusBadgeColors::grey(darkThemeGrey));
    EXPECT_EQ(CheckStatusBadge(WalkaroundCheckStatus::draft, nullptr, darkThemeGrey).colors(),
              StatusBadgeColors::grey(darkThemeGrey));
    EXPECT_EQ(CheckBadgeStyles::of(WalkaroundCheckStatus::pass, darkThemeGrey).colors,
              StatusBadgeColors::fromTone(kGreen));
    EXPECT_EQ(CheckBadgeStyles::of(WalkaroundCheckStatus::defectReported, darkThemeGrey).colors,
              StatusBadgeColors::fromTone(kAmber));
}

TEST(ChecklistItemStatusBadge, FaultsAreAmberAndEverythingElseAGreenTick)
{
    struct Case
    {
        ChecklistItemStatus status;
        const char *label;
        const char *icon;
        QColor foreground;
    };
    // Six rows reduce to three looks. N/A has a label of its own but shares the green tick, and
    // fault and defect can't be told apart on the badge.
    const Case cases[] = {
        {ChecklistItemStatus::clear, "OK / N/A", "check", kGreen},
        {ChecklistItemStatus::ok, "OK / N/A", "check", kGreen},
        {ChecklistItemStatus::notApplicable, "N/A", "check", kGreen},
        {ChecklistItemStatus::fault, "Fault", "priority_high", kAmber},
        {ChecklistItemStatus::defect, "Fault", "priority_high", kAmber},
    };
    for (const Case &c : cases) {
        // Traced by the status name, since rows share labels.
        SCOPED_TRACE(ChecklistItemStatusX::name(c.status).toStdString());
        const CheckBadgeStyle style = CheckBadgeStyles::of(c.status);
        EXPECT_EQ(style.label, QString::fromLatin1(c.label));
        EXPECT_EQ(style.icon, QString::fromLatin1(c.icon));
        EXPECT_EQ(style.colors, StatusBadgeColors::fromTone(c.foreground));

        ChecklistItemStatusBadge badge(c.status);
        EXPECT_EQ(badge.findChild<QLabel *>(QStringLiteral("badgeLabel"))->text(),
                  QString::fromLatin1(c.label));
        EXPECT_EQ(badge.status(), c.status);
    }
}

} // namespace
