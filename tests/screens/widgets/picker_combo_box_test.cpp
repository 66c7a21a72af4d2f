/*
 * Checks that the drop-down opens its ordinary list in a desktop build and a picker sheet in a
 * phone build, and that a row chosen in the sheet counts as a user's choice in the combo box. Each
 * test calls build() before anything else, because that selects the target and creates the window
 * and combo. Sheets open and close through the event loop, so the tests pump until visibility
 * changes before checking.
 */
#include "widgets/picker_combo_box.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/target_platform.h"
#include "platform/ui/picker_sheet.h"
#include "support/await_task.h"
#include "support/window_clicks.h"

namespace picker_combo_box_test {

namespace {

using platform::ui::PickerSheet;
using testsupport::pumpUntil;

// A phone-sized window holding one drop-down of three categories, built for the target given.
class PickerComboBoxTest : public ::testing::Test
{
protected:
    void build(TargetPlatform platform)
    {
        // The target is set before the combo is constructed, so the control is built and shown
        // under the same platform.
        setBuildTargetPlatformForTests(platform);
        window = std::make_unique<QWidget>();
        window->resize(412, 880);
        auto *layout = new QVBoxLayout(window.get());
        combo = new PickerComboBox;
        combo->setAccessibleName(QStringLiteral("Category"));
        combo->addItems(
            {QStringLiteral("Tyres"), QStringLiteral("Lights"), QStringLiteral("Brakes")});
        // Starting on Lights, index 1, makes the later choice of Brakes a real change and gives
        // the sheet a current row to mark.
        combo->setCurrentIndex(1);
        layout->addWidget(combo);
        layout->addStretch(1);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The window goes first, so the combo is destroyed while its target is still in force.
        // This also leaves the combo pointer dangling until the next build().
        window.reset();
        setBuildTargetPlatformForTests(std::nullopt);
    }

    QList<PickerSheet *> shownSheets() const
    {
        QList<PickerSheet *> shown;
        for (PickerSheet *sheet : window->findChildren<PickerSheet *>()) {
            // Counts visible sheets alone, so one that has closed but still exists as a child is
            // not taken for an open one.
            if (sheet->isVisible())
                shown.append(sheet);
        }
        return shown;
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout; valid from build() until the window is reset.
    PickerComboBox *combo = nullptr;
};

TEST_F(PickerComboBoxTest, OnlyThePhoneBuildOpensTheSheetInPlaceOfThePopUpList)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        bool sheet;
    };
    for (const Case &c : {Case{"desktop", TargetPlatform::desktop, false},
                          Case{"phone", TargetPlatform::phone, true}}) {
        SCOPED_TRACE(c.name);
        build(c.platform);
        testsupport::clickInWindow(combo);
        // Waits for either kind of opening, so the wrong one is reported by the checks below and
        // not as a timeout.
        ASSERT_TRUE(
            pumpUntil([&] { return combo->view()->isVisible() || !shownSheets().isEmpty(); }));
        EXPECT_EQ(combo->view()->isVisible(), !c.sheet);
        EXPECT_EQ(shownSheets().size(), c.sheet ? 1 : 0);
        EXPECT_EQ(combo->height() >= 48, c.sheet) << "touch-sized only on the phone";
        combo->hidePopup();
        // Called by hand because the loop builds twice within one test. The framework's own call
        // at the end then finds the window already gone.
        TearDown();
    }
}

TEST_F(PickerComboBoxTest, ARowChosenInTheSheetIsTheChoiceAsIfPickedFromTheList)
{
    build(TargetPlatform::phone);
    QSignalSpy activated(combo, &QComboBox::activated);
    // The keyboard's way in opens the same sheet.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Space);
    ASSERT_TRUE(pumpUntil([&] { return shownSheets().size() == 1; }));
    // A second request while it is open opens no second sheet.
    combo->showPopup();
    // There is no event to wait for when nothing should happen, so the loop runs until idle to
    // give a second sheet the chance to appear.
    testsupport::pumpUntilAtRest();
    ASSERT_EQ(shownSheets().size(), 1);
    PickerSheet *sheet = shownSheets().first();
    QStringList rows;
    QPushButton *brakes = nullptr;
    for (QPushButton *row :
         sheet->findChildren<QPushButton *>(QStringLiteral("pickerSheetOption"))) {
        rows.append(row->accessibleName()
                    + (row->isChecked() ? QStringLiteral(" (current)") : QString()));
        if (row->accessibleName() == QLatin1String("Brakes"))
            brakes = row;
    }
    EXPECT_EQ(rows, (QStringList{"Tyres", "Lights (current)", "Brakes"}));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("pickerSheetTitle"))->text(),
              QStringLiteral("Category"));
    ASSERT_NE(brakes, nullptr);
    testsupport::clickInWindow(brakes);
    ASSERT_TRUE(pumpUntil([&] { return activated.size() == 1; }));
    // The signal carries the index of the row, 2 for Brakes, as it would after a choice from the
    // ordinary list.
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);
    EXPECT_EQ(combo->currentIndex(), 2);
    ASSERT_TRUE(pumpUntil([&] { return shownSheets().isEmpty(); }));

    // Dismissed, it leaves the choice as it was, and the field opens again.
    testsupport::clickInWindow(combo);
    ASSERT_TRUE(pumpUntil([&] { return shownSheets().size() == 1; }));
    QTest::keyClick(shownSheets().first(), Qt::Key_Escape);
    // Waits for the combo to consider itself closed too. While it is still open, a further request
    // opens no sheet and the last click would be lost.
    ASSERT_TRUE(pumpUntil([&] { return shownSheets().isEmpty() && !combo->isPickerOpen(); }));
    EXPECT_EQ(combo->currentIndex(), 2);
    // Still the one signal from choosing Brakes: dismissing the sheet emits none.
    EXPECT_EQ(activated.size(), 1);
    testsupport::clickInWindow(combo);
    EXPECT_TRUE(pumpUntil([&] { return shownSheets().size() == 1; }));
}

} // namespace

} // namespace picker_combo_box_test
