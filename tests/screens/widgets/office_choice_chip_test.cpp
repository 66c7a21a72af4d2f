#include <QFontMetrics>
#include <QPushButton>
#include <gtest/gtest.h>

#include "support/manual_time.h"
#include "widgets/office_style.h"

namespace office_choice_chip_test {

TEST(OfficeChoiceChip, IsSizedForItsChosenLabelSoNoLetterIsCut)
{
    for (const char *text : {"Overview", "Any shift", "Action centre", "Maintenance"}) {
        SCOPED_TRACE(text);
        QPushButton chip(QString::fromLatin1(text));
        OfficeChips::applyChoiceStyle(&chip);
        chip.show();
        testsupport::drainEvents();
        const int unchosen = chip.sizeHint().width();
        chip.setChecked(true);
        testsupport::drainEvents();
        EXPECT_EQ(chip.sizeHint().width(), unchosen);
        // The chosen label is drawn semi-bold: it and the 14 px padding on each side fit the
        // width the chip asks for.
        QFont chosen = chip.font();
        chosen.setWeight(QFont::DemiBold);
        EXPECT_GE(chip.sizeHint().width(),
                  QFontMetrics(chosen).horizontalAdvance(chip.text()) + 28);
    }
}

} // namespace office_choice_chip_test
