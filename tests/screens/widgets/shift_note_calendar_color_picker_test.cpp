/*
 * Checks the colour picker at three levels: the swatches alone, the dialog that returns a
 * selection, and the single colour box. The dialog is a coroutine that finishes only after a
 * click, so it is started detached and writes its outcome to a shared record. The test meanwhile
 * finds the dialog under its host, clicks, and waits for the record's done flag before reading the
 * result.
 */
#include "widgets/shift_note_calendar_color_picker.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/async/detached.h"
#include "support/await_task.h"

namespace {

// Shared between coroutine and test, so the coroutine still has somewhere to write if a failed
// assertion ends the test first.
struct CalendarColorRun
{
    bool done = false;
    // Empty before the dialog ends and also after Cancel; only done tells the two apart.
    std::optional<ShiftNoteCalendarColorSelection> result;
};

// The colour and the record are taken by value, so the coroutine holds its own copies while
// suspended. The host is a plain pointer and has to outlive the dialog.
QCoro::Task<> calendarColorOpen(QWidget *host, std::optional<quint32> current,
                                std::shared_ptr<CalendarColorRun> run)
{
    run->result
        = co_await showShiftNoteCalendarColorDialog(host, QStringLiteral("Trunking"), current);
    // Set last, so whoever sees done can read the result.
    run->done = true;
}

// A dialog that exists but is not yet visible keeps the wait going. Null comes back when none
// turned up, so callers assert on it.
QDialog *calendarColorShownDialog(QWidget *host)
{
    QDialog *found = nullptr;
    testsupport::pumpUntil([&] {
        found = host->findChild<QDialog *>(QStringLiteral("calendarColorDialog"));
        return found != nullptr && found->isVisible();
    });
    return found;
}

QList<QAbstractButton *> calendarColorSwatches(QDialog *dialog)
{
    return dialog->findChild<ShiftNoteCalendarColorPicker *>()->swatchButtons();
}

} // namespace

TEST(ShiftNoteCalendarColorPicker, TheCurrentColourIsRingedAndAColourOffThePaletteRingsNone)
{
    struct Case
    {
        const char *name;
        std::optional<quint32> current;
        int ringed;
    };
    // Ringed is a swatch index, with 0 for Default. No index equals -1, so that row requires every
    // swatch to be unchecked.
    const Case cases[] = {
        {"no colour rings Default", std::nullopt, 0},
        {"a palette colour rings its swatch", 0xFFDC2626, 7},
        {"a colour off the palette rings nothing", 0xFF123456, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShiftNoteCalendarColorPicker picker(c.current, {});
        const QList<QAbstractButton *> swatches = picker.swatchButtons();
        ASSERT_EQ(swatches.size(), 12);
        for (int i = 0; i < swatches.size(); ++i)
            EXPECT_EQ(swatches.at(i)->isChecked(), i == c.ringed) << i;
        EXPECT_EQ(swatches.first()->toolTip(), QStringLiteral("Default"));
        EXPECT_EQ(swatches.at(1)->toolTip(), QStringLiteral("Calendar colour"));
    }
}

TEST(ShiftNoteCalendarColorPicker, TheDialogReturnsTheTappedSwatchDefaultAsNoneAndCancelAsNothing)
{
    QWidget host;
    host.resize(800, 600);
    host.show();
    struct Case
    {
        const char *name;
        int swatch; // -1: Cancel
        // Two levels of optional: a selection with no colour in it means Default was chosen, while
        // nullopt means no choice was made.
        std::optional<ShiftNoteCalendarColorSelection> expected;
    };
    const Case cases[] = {
        {"Default gives a selection holding none", 0, ShiftNoteCalendarColorSelection{}},
        {"blue gives blue", 1, ShiftNoteCalendarColorSelection{0xFF2563EB}},
        {"the selected swatch still returns its colour", 7,
         ShiftNoteCalendarColorSelection{0xFFDC2626}},
        {"Cancel gives nothing", -1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = std::make_shared<CalendarColorRun>();
        // Run detached because the test itself must go on to make the click the coroutine is
        // waiting for.
        platform::runDetached(calendarColorOpen(&host, 0xFFDC2626, run),
                              QStringLiteral("colour dialog test"));
        QDialog *dialog = calendarColorShownDialog(&host);
        ASSERT_NE(dialog, nullptr);
        if (c.swatch >= 0)
            QTest::mouseClick(calendarColorSwatches(dialog).at(c.swatch), Qt::LeftButton);
        else
            QTest::mouseClick(
                dialog->findChild<QPushButton *>(QStringLiteral("calendarColorCancelButton")),
                Qt::LeftButton);
        // The next case looks for a dialog of the same name on the same host, so this one has to
        // finish first.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return run->done; }));
        EXPECT_EQ(run->result, c.expected);
    }
}

TEST(ShiftNoteCalendarColorPicker, ABoxWithoutACallbackShowsItsColourAndTooltipButDoesNothing)
{
    int taps = 0;
    ShiftNoteCalendarColorBox tappable(0xFF2563EB, [&taps] { ++taps; });
    // Neither colour nor callback: the click below must be harmless, and the fallback colour is
    // what gets painted.
    ShiftNoteCalendarColorBox still(std::nullopt);
    tappable.show();
    still.show();
    QTest::mouseClick(&tappable, Qt::LeftButton);
    QTest::mouseClick(&still, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(still.toolTip(), QStringLiteral("Calendar colour"));
    EXPECT_EQ(still.size(), QSize(36, 36));
    const QImage image = still.grab().toImage();
    // Pixel (18, 18) is the middle of the 36 by 36 box when the device pixel ratio is 1.
    EXPECT_EQ(image.pixelColor(18, 18), QColor::fromRgba(0xFF16A34A));
}
