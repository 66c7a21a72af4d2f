/*
 * Checks the small parts the office communication pages are built from: the status chip, the count
 * tile and the fact row. Each test builds a widget directly from its constructor arguments, finds
 * its inner labels by object name, and compares them with the shared palette or presentation
 * table. The object names are thus part of what these tests rely on.
 */
#include "widgets/office_comms_chrome.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "comms/announcement_presentation.h"
#include "widgets/office_style.h"

namespace office_comms_chrome_test {

TEST(AnnouncementStatusChip, EveryStatusReadsItsLabelInTheColourOfTheStatusTable)
{
    // The statuses are listed by hand, so one that is added to the enum is checked only once it is
    // added here.
    for (const AnnouncementPublicationStatus status :
         {AnnouncementPublicationStatus::draft, AnnouncementPublicationStatus::scheduled,
          AnnouncementPublicationStatus::published, AnnouncementPublicationStatus::expired,
          AnnouncementPublicationStatus::archived}) {
        const AnnouncementPresentation::Look look = AnnouncementPresentation::statusLook(status);
        SCOPED_TRACE(look.label.toStdString());
        AnnouncementStatusChip chip(status);
        EXPECT_EQ(chip.text(), look.label);
        // The chip holds a tone and the table a packed colour value, so the tone is resolved and
        // packed before the two are compared.
        EXPECT_EQ(statusToneColor(chip.chipStyle().tone).rgba(), look.color);
    }
}

TEST(OfficeCommsKpiTile, TheWholeTileTapsAndOnlyASelectedOneIsDrawnInBrandBlue)
{
    const struct
    {
        bool selected;
        QColor label;
    } cases[] = {{true, OfficePalette::brandBlue}, {false, OfficePalette::slate}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected ? "selected" : "not selected");
        OfficeCommsKpiTile tile(QStringLiteral("Ack outstanding"), 7, c.selected);
        // The width is set by the test and the height is the one the tile asks for.
        tile.resize(180, tile.sizeHint().height());
        tile.show();
        EXPECT_EQ(tile.findChild<QLabel *>(QStringLiteral("commsKpiCountLabel"))->text(), "7");
        auto *label = tile.findChild<QLabel *>(QStringLiteral("commsKpiLabel"));
        // The colour is looked for in the label's style sheet, written as OfficePalette::css()
        // writes it.
        EXPECT_TRUE(label->styleSheet().contains(OfficePalette::css(c.label)));
        QSignalSpy taps(&tile, &OfficeCommsKpiTile::clicked);
        // On the label: the texts let the tap through to the tile.
        QTest::mouseClick(&tile, Qt::LeftButton, {}, label->geometry().center());
        EXPECT_EQ(taps.size(), 1);
    }
}

TEST(OfficeCommsKpiTile, ALongLabelTakesTwoLinesAtMostCutWithAnEllipsis)
{
    OfficeCommsKpiTile tile(QStringLiteral("Acknowledgements outstanding across every depot today"),
                            3, false);
    tile.resize(180, tile.sizeHint().height());
    tile.show();
    const QString shown = tile.findChild<QLabel *>(QStringLiteral("commsKpiLabel"))->text();
    // The tile breaks the label into lines itself, so one line break in the text means exactly two
    // lines.
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 1) << shown.toStdString();
    // U+2026 is the single ellipsis character; three full stops would not pass.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}

TEST(OfficeCommsFactRow, TheLabelColumnIsFixedAndTheRuleFollowsTheDividerFlag)
{
    for (const bool divider : {true, false}) {
        SCOPED_TRACE(divider ? "with divider" : "without");
        OfficeCommsFactRow row(QStringLiteral("Audience"), QStringLiteral("All active drivers"),
                               divider);
        EXPECT_EQ(row.findChild<QLabel *>(QStringLiteral("commsFactLabel"))->minimumWidth(), 110);
        // Without the flag the divider must not exist at all; a hidden one would still be found
        // and fail the comparison.
        EXPECT_EQ(row.findChild<QWidget *>(QStringLiteral("commsDivider")) != nullptr, divider);
    }
}

} // namespace office_comms_chrome_test
