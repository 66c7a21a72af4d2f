/*
 * Checks the exact time picker both as a dialog built directly and through the coroutine that
 * shows it and returns the chosen time. The helper starts the coroutine, finds the dialog under
 * the host, works its controls and pumps events until the answer arrives.
 */
#include "widgets/office_exact_time_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "support/await_task.h"

namespace office_exact_time_picker_test {

using testsupport::pumpUntil;

namespace {

// Opens the picker over the host and answers it with the button named, once it shows; the
// hour, when given, is chosen first.
std::optional<QTime> exactTimeAnswer(QWidget &host, QTime initial, const char *button,
                                     std::optional<int> hour = std::nullopt,
                                     std::optional<QString> title = std::nullopt,
                                     QString *shownTitle = nullptr)
{
    // The outer optional tells whether the picker has answered, the inner one whether it answered
    // with a time. A cancel is thus an answer that holds no time.
    std::optional<std::optional<QTime>> answer;
    QCoro::Task<std::optional<QTime>> task = title
        ? showOfficeExactTimePicker(&host, initial, *title)
        : showOfficeExactTimePicker(&host, initial);
    // The lambda captures by reference, so it and the answer must outlive the coroutine. The task
    // is passed by value, which keeps it in the coroutine's own frame.
    auto waiter = [&answer](QCoro::Task<std::optional<QTime>> picked) -> QCoro::Task<> {
        answer = co_await std::move(picked);
    };
    QCoro::Task<> running = waiter(std::move(task));
    OfficeExactTimeDialog *dialog = nullptr;
    EXPECT_TRUE(pumpUntil([&] {
        dialog = host.findChild<OfficeExactTimeDialog *>();
        return dialog != nullptr && dialog->isVisible();
    }));
    // EXPECT_TRUE does not stop the function, so a dialog that never appeared must end it here
    // before it is used.
    if (dialog == nullptr)
        return std::nullopt;
    // Read before the click, as the dialog may be gone once it has answered.
    if (shownTitle != nullptr)
        *shownTitle = dialog->findChild<QLabel *>(QStringLiteral("exactTimeTitleLabel"))->text();
    if (hour) {
        auto *hours = dialog->findChild<QComboBox *>(QStringLiteral("exactTimeHourCombo"));
        // The index stands for the hour because the list starts at 00 and has 24 entries.
        hours->setCurrentIndex(*hour);
    }
    QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)),
                      Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
    // Flattens the two levels: a timeout and a cancel both return no time, but a timeout has
    // already failed the expectation above.
    return answer.value_or(std::nullopt);
}

} // namespace

TEST(OfficeExactTimePicker, OffersEveryMinuteAndAnswersOnlyThroughSet)
{
    QWidget host;
    host.show();
    {
        // Kept in its own block so that it is destroyed before the helper runs; otherwise
        // findChild on the host could return this dialog, which is never shown.
        OfficeExactTimeDialog dialog(QTime(0, 0), QStringLiteral("Start time"), &host);
        auto *minutes = dialog.findChild<QComboBox *>(QStringLiteral("exactTimeMinuteCombo"));
        auto *hours = dialog.findChild<QComboBox *>(QStringLiteral("exactTimeHourCombo"));
        ASSERT_EQ(minutes->count(), 60);
        ASSERT_EQ(hours->count(), 24);
        EXPECT_EQ(minutes->itemText(59), QStringLiteral("59"));
        EXPECT_EQ(hours->currentText(), QStringLiteral("00"));
        EXPECT_EQ(minutes->currentText(), QStringLiteral("00"));
    }
    EXPECT_EQ(exactTimeAnswer(host, QTime(23, 59), "exactTimeSetButton"), QTime(23, 59));
    // Only the hour is changed, so 07:05 becomes 09:05 with its minute kept. The same choice
    // followed by Cancel, below, gives no time.
    EXPECT_EQ(exactTimeAnswer(host, QTime(7, 5), "exactTimeSetButton", 9), QTime(9, 5));
    EXPECT_EQ(exactTimeAnswer(host, QTime(7, 5), "exactTimeCancelButton", 9), std::nullopt);

    QString shownTitle;
    // With no title given, the picker must fall back to its own default.
    EXPECT_EQ(exactTimeAnswer(host, QTime(0, 0), "exactTimeSetButton", std::nullopt, std::nullopt,
                              &shownTitle),
              QTime(0, 0));
    EXPECT_EQ(shownTitle, QStringLiteral("Choose time"));
}

} // namespace office_exact_time_picker_test
