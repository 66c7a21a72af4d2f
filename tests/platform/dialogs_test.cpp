#include "platform/ui/dialogs.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "platform/ui/action_dialog.h"
#include "support/await_task.h"
#include "support/scripted_dialogs.h"

using platform::ui::ActionDialog;
using platform::ui::ConfirmRequest;
using platform::ui::DialogActionStyle;
using platform::ui::WidgetDialogs;
using testsupport::awaitTask;

namespace {

// One question shared by several tests, with a destructive confirming action. It names no cancel
// label, so the "Cancel" the tests look for is the dialog's default.
ConfirmRequest deleteQuestion()
{
    return ConfirmRequest{
        .title = QStringLiteral("Delete depot permanently?"),
        .text = QStringLiteral("\"North\" will be deleted and cannot be recovered."),
        .confirmLabel = QStringLiteral("Delete permanently"),
        .confirmStyle = DialogActionStyle::destructive,
    };
}

// Pumps no events, so a question must have its dialog on screen by the time the call that asked it
// returns. A missing dialog is recorded as a failure and returned as null, so callers still have
// to stop on null.
ActionDialog *openDialog(QWidget &host)
{
    auto *dialog = host.findChild<ActionDialog *>();
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
        EXPECT_TRUE(dialog->isVisible());
    }
    return dialog;
}

// Matches the whole button text, so an option drawn with a tick is not found by its plain label. A
// miss fails the test and returns null.
QPushButton *button(ActionDialog *dialog, const QString &label)
{
    for (QPushButton *candidate : dialog->actionButtons()) {
        if (candidate->text() == label)
            return candidate;
    }
    ADD_FAILURE() << "no button " << label.toStdString();
    return nullptr;
}

} // namespace

TEST(WidgetDialogs, ConfirmAnswersYesOnlyThroughTheConfirmingButton)
{
    struct Case
    {
        const char *press;
        bool confirmed;
    };
    const Case cases[] = {{"Delete permanently", true}, {"Cancel", false}};
    // Each pass gets a fresh host, so the lookup cannot pick up the dialog of the pass before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.press);
        QWidget host;
        host.show();
        WidgetDialogs dialogs(&host);
        // The task is kept and awaited after the click; the question is already open at this
        // point.
        auto answer = dialogs.confirm(deleteQuestion());
        ActionDialog *dialog = openDialog(host);
        ASSERT_NE(dialog, nullptr);
        QPushButton *pressed = button(dialog, QString::fromLatin1(c.press));
        ASSERT_NE(pressed, nullptr);
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_EQ(awaitTask(std::move(answer)), c.confirmed);
        // The dialog may be destroyed from the event loop after its answer is delivered, so its
        // removal is polled for and not expected at once.
        EXPECT_TRUE(testsupport::pumpUntil([&] {
            return host.findChild<ActionDialog *>() == nullptr;
        })) << "an answered dialog goes away";
    }
}

TEST(WidgetDialogs, ShowsTheTextsAndTheActionsInOrderWithTheirStyles)
{
    QWidget host;
    host.show();
    WidgetDialogs dialogs(&host);
    auto answer = dialogs.confirm(deleteQuestion());
    ActionDialog *dialog = openDialog(host);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Delete depot permanently?"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->text(),
              QStringLiteral("\"North\" will be deleted and cannot be recovered."));
    // Names come from users: a "<b>" in one is shown as typed, never as markup.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->textFormat(),
              Qt::PlainText);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->textFormat(),
              Qt::PlainText);
    // Stops the test on a wrong count, because the indexed reads below need both buttons.
    ASSERT_EQ(dialog->actionButtons().size(), 2);
    EXPECT_EQ(dialog->actionButtons().at(0)->text(), QStringLiteral("Cancel"));
    // The style is exposed as a string property on the button: "text" for the plain action,
    // "destructive" for the confirming one.
    EXPECT_EQ(dialog->actionButtons().at(0)->property("dialogAction").toString(),
              QStringLiteral("text"));
    EXPECT_EQ(dialog->actionButtons().at(1)->text(), QStringLiteral("Delete permanently"));
    EXPECT_EQ(dialog->actionButtons().at(1)->property("dialogAction").toString(),
              QStringLiteral("destructive"));
    // Answers the question so that its task finishes before the host and the dialogs object go out
    // of scope.
    QTest::mouseClick(dialog->actionButtons().at(0), Qt::LeftButton);
    EXPECT_FALSE(awaitTask(std::move(answer)));
}

TEST(WidgetDialogs, EscapeOrClosingDismissesWithoutAnAnswer)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*dismiss)(ActionDialog *);
    };
    const Case cases[] = {
        {"escape", [](ActionDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"close", [](ActionDialog *dialog) { dialog->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.show();
        WidgetDialogs dialogs(&host);
        // ask() is used here because it keeps dismissal apart from every listed action; confirm()
        // would fold it into false. Neither action is a cancel, so an empty answer can come only
        // from the dismissal.
        auto answer = dialogs.ask(
            {.title = QStringLiteral("Pick"),
             .actions = {{.label = QStringLiteral("One")}, {.label = QStringLiteral("Two")}}});
        ActionDialog *dialog = openDialog(host);
        ASSERT_NE(dialog, nullptr);
        c.dismiss(dialog);
        EXPECT_EQ(awaitTask(std::move(answer)), std::nullopt);
    }
}

TEST(WidgetDialogs, ReturnDoesNotPickADestructiveAnswer)
{
    QWidget host;
    host.show();
    WidgetDialogs dialogs(&host);
    auto answer = dialogs.confirm(deleteQuestion());
    ActionDialog *dialog = openDialog(host);
    ASSERT_NE(dialog, nullptr);
    // If Return picked the destructive button, the answer would already be true and the Escape
    // that follows would come too late to change it. A false answer therefore shows that Return
    // did not confirm.
    QTest::keyClick(dialog, Qt::Key_Return);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(awaitTask(std::move(answer)));
}

TEST(WidgetDialogs, AQuestionWhoseHostIsDestroyedAnswersDismissed)
{
    // Held by pointer so the host can be destroyed while its question is still open and the
    // dialogs object lives on.
    auto host = std::make_unique<QWidget>();
    host->show();
    WidgetDialogs dialogs(host.get());
    auto answer = dialogs.confirm(deleteQuestion());
    ASSERT_NE(openDialog(*host), nullptr);
    // Takes the open dialog down with its parent. The waiting task must still complete, as a
    // refusal, or the await below would not get its answer.
    host.reset();
    EXPECT_FALSE(awaitTask(std::move(answer)));
    // Asking again with the host gone answers at once, with no dialog.
    EXPECT_EQ(awaitTask(dialogs.ask({.title = QStringLiteral("Again")})), std::nullopt);
}

TEST(WidgetDialogs, AMessageCompletesWhenItsButtonIsClicked)
{
    QWidget host;
    host.show();
    WidgetDialogs dialogs(&host);
    bool closed = false;
    // The references are passed as parameters and not captured: captures live in the lambda
    // object, which is gone after this statement, while the coroutine is still suspended. Both
    // locals outlive the task.
    auto shown = [](WidgetDialogs &dialogs, bool &closed) -> QCoro::Task<void> {
        co_await dialogs.message(QStringLiteral("Saved"), QStringLiteral("The rota is saved."));
        closed = true;
    }(dialogs, closed);
    ActionDialog *dialog = openDialog(host);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->actionButtons().size(), 1);
    EXPECT_EQ(dialog->actionButtons().at(0)->text(), QStringLiteral("OK"));
    // Gives the coroutine every chance to run on, so that closed being false afterwards means it
    // really waits for the click.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_FALSE(closed) << "a message waits for its button";
    QTest::mouseClick(dialog->actionButtons().at(0), Qt::LeftButton);
    // The flag is set in the coroutine after the message completes, so the coroutine has to finish
    // before the flag is read.
    awaitTask(std::move(shown));
    EXPECT_TRUE(closed);
}

TEST(WidgetDialogs, AChoiceListsItsOptionsAndAnswersTheOneClicked)
{
    struct Case
    {
        const char *press;
        std::optional<int> answer;
    };
    // The answer is the option's position in the list, so "Photo library" gives 1. The added
    // Cancel button has no position and gives an empty answer.
    const Case cases[] = {{"Photo library", 1}, {"Camera", 0}, {"Cancel", std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.press);
        QWidget host;
        host.show();
        WidgetDialogs dialogs(&host);
        auto answer = dialogs.choose(QStringLiteral("Add photo"),
                                     {QStringLiteral("Camera"), QStringLiteral("Photo library")});
        ActionDialog *dialog = openDialog(host);
        ASSERT_NE(dialog, nullptr);
        const QList<QPushButton *> buttons = dialog->actionButtons();
        // Two options plus Cancel, which comes last.
        ASSERT_EQ(buttons.size(), 3);
        // Equal x with rising y means a column; buttons in a row would share y instead.
        EXPECT_EQ(buttons[0]->x(), buttons[1]->x()) << "options stand one below the other";
        EXPECT_LT(buttons[0]->y(), buttons[1]->y());
        EXPECT_LT(buttons[1]->y(), buttons[2]->y());
        QTest::mouseClick(button(dialog, QString::fromLatin1(c.press)), Qt::LeftButton);
        EXPECT_EQ(awaitTask(std::move(answer)), c.answer);
    }
}

TEST(WidgetDialogs, AChoiceTicksTheOptionThatHoldsNowAndStillAnswersIt)
{
    QWidget host;
    host.show();
    WidgetDialogs dialogs(&host);
    // The last argument is the index of the option in force now, here "Major".
    auto answer = dialogs.choose(QStringLiteral("Change severity"),
                                 {QStringLiteral("Minor"), QStringLiteral("Major")}, 1);
    ActionDialog *dialog = openDialog(host);
    ASSERT_NE(dialog, nullptr);
    const QList<QPushButton *> buttons = dialog->actionButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Minor"));
    EXPECT_FALSE(buttons[0]->property("currentOption").toBool());
    // The tick, two spaces and U+2713, is part of the visible text. The accessible name keeps the
    // bare label, so a screen reader is not given the symbol.
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Major  \u2713"));
    EXPECT_TRUE(buttons[1]->property("currentOption").toBool());
    EXPECT_EQ(buttons[1]->accessibleName(), QStringLiteral("Major"));
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Cancel"));
    // Picking the option already in force answers its index, 1, and is not treated as a dismissal.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(answer)), std::optional<int>(1));
}

TEST(ScriptedDialogs, AnswersByLabelAndRecordsTheQuestions)
{
    testsupport::ScriptedDialogs dialogs;
    // Replies are queued before anything is asked and used up in order: the first confirmation
    // gets the confirming label and is true, the second gets the dismissal and is false.
    dialogs.answer(QStringLiteral("Delete permanently"));
    dialogs.dismiss();
    EXPECT_TRUE(awaitTask(dialogs.confirm(deleteQuestion())));
    EXPECT_FALSE(awaitTask(dialogs.confirm(deleteQuestion())));
    // Both questions are recorded, the dismissed one included.
    ASSERT_EQ(dialogs.questions().size(), 2);
    EXPECT_EQ(dialogs.questions().at(0).title, QStringLiteral("Delete depot permanently?"));
}

namespace dialogs_test_forms {

TEST(OpenAndAwait, AFormDialogIsWindowModalAndAnswersWithItsResultOnceFinished)
{
    QWidget host;
    host.show();
    // The caller keeps ownership of the form: openAndAwait shows it and reports its result but
    // does not delete it, so its fields can be read afterwards.
    auto *form = new QDialog(&host);
    auto *field = new QLineEdit(form);
    auto answer = platform::ui::openAndAwait(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowModality(), Qt::WindowModal);
    // Keys are sent straight to the field, so the test does not depend on which widget has the
    // focus.
    QTest::keyClicks(field, QStringLiteral("odometer replaced"));
    form->accept();
    EXPECT_EQ(testsupport::awaitTask(std::move(answer)), QDialog::Accepted);
    EXPECT_EQ(field->text(), QStringLiteral("odometer replaced")) << "kept for the caller";
    delete form;

    auto *escaped = new QDialog(&host);
    auto rejected = platform::ui::openAndAwait(escaped);
    QTest::keyClick(escaped, Qt::Key_Escape);
    EXPECT_EQ(testsupport::awaitTask(std::move(rejected)), QDialog::Rejected);
    delete escaped;

    // A form destroyed while open gives an empty answer, which callers can tell apart from
    // QDialog::Rejected, the result of a form that was cancelled.
    auto *orphan = new QDialog(&host);
    auto gone = platform::ui::openAndAwait(orphan);
    delete orphan;
    EXPECT_EQ(testsupport::awaitTask(std::move(gone)), std::nullopt);
}

} // namespace dialogs_test_forms

TEST(WidgetDialogs, TheDatePickerKeepsToItsBoundsAndAnswersTheDayChosen)
{
    QWidget host;
    host.show();
    WidgetDialogs dialogs(&host);
    // The picker opens on the initial day, which lies inside the two bounds.
    auto picked = dialogs.pickDate({.initial = QDate(2026, 1, 6),
                                    .first = QDate(2020, 1, 1),
                                    .last = QDate(2100, 1, 1),
                                    .helpText = QStringLiteral("Select date (Pacific/Auckland)")});
    auto *calendar = host.findChild<QCalendarWidget *>(QStringLiteral("datePickCalendar"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 1, 6));
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(host.findChild<QLabel *>(QStringLiteral("datePickHelpLabel"))->text(),
              QStringLiteral("Select date (Pacific/Auckland)"));
    // One day before the lower bound, so the calendar moves the selection to the bound itself, 1
    // January 2020.
    calendar->setSelectedDate(QDate(2019, 12, 31));
    EXPECT_EQ(calendar->selectedDate(), QDate(2020, 1, 1));
    calendar->setSelectedDate(QDate(2026, 3, 9));
    auto *buttons = host.findChild<QDialogButtonBox *>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(picked)), QDate(2026, 3, 9));
    // The same host is used again below, so the old calendar has to be gone before a search for
    // the new one can be trusted to find it.
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return host.findChild<QCalendarWidget *>() == nullptr; }));

    auto dismissed = dialogs.pickDate(
        {.initial = QDate(2026, 1, 6), .first = QDate(2020, 1, 1), .last = QDate(2100, 1, 1)});
    testsupport::pumpUntil([&] { return host.findChild<QCalendarWidget *>() != nullptr; });
    // Escape goes to the top-level window that holds the calendar, since it is the dialog that
    // handles dismissal.
    QTest::keyClick(host.findChild<QCalendarWidget *>()->window(), Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
}

TEST(WidgetDialogs, TheTimePickerAnswersHoursAndMinutesOrNoneWhenCancelled)
{
    QWidget host;
    host.show();
    WidgetDialogs dialogs(&host);
    // The editor is changed in both passes, so the cancelled one also shows that an edited time is
    // discarded.
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        auto picked = dialogs.pickTime({.initial = QTime(17, 45)});
        QTimeEdit *edit = nullptr;
        // The editor is searched for again on each poll until it exists and is visible.
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            edit = host.findChild<QTimeEdit *>(QStringLiteral("pickerTimeEdit"));
            return edit != nullptr && edit->isVisible();
        }));
        EXPECT_EQ(edit->time(), QTime(17, 45));
        // The 30 seconds are there to be dropped: 01:07:30 in the editor has to come back as
        // 01:07.
        edit->setTime(QTime(1, 7, 30));
        auto *buttons = edit->window()->findChild<QDialogButtonBox *>();
        QTest::mouseClick(buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        EXPECT_EQ(awaitTask(std::move(picked)),
                  accept ? std::optional<QTime>(QTime(1, 7)) : std::nullopt);
        // Both passes share the host, so the next one must not find the editor of this one.
        testsupport::pumpUntil([&] { return host.findChild<QTimeEdit *>() == nullptr; });
    }
}

TEST(WidgetDialogs, DigitsTypedIntoTheTimePickerSetTheTime)
{
    QWidget host;
    host.show();
    WidgetDialogs dialogs(&host);
    auto picked = dialogs.pickTime({.initial = QTime(17, 45)});
    QTimeEdit *edit = nullptr;
    // Also waits for the focus, because the digits are meant for an editor that is ready for
    // typing as soon as the picker opens, with no click first.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        edit = host.findChild<QTimeEdit *>(QStringLiteral("pickerTimeEdit"));
        return edit != nullptr && edit->isVisible() && edit->hasFocus();
    }));
    // Typed without a separator: "09" fills the hours, the editor moves on by itself, and "30"
    // fills the minutes.
    QTest::keyClicks(edit, QStringLiteral("0930"));
    EXPECT_EQ(edit->time(), QTime(9, 30));
    // A click on the minutes and two digits change only the minutes.
    const QRect field = edit->rect();
    // The point is two pixels left of the editor's middle, at half its height, so it depends on
    // how the editor lays out its text. A change to its width, alignment or font can move the
    // click to another section.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier,
                      QPoint(field.width() / 2 - 2, field.height() / 2));
    QTest::keyClicks(edit, QStringLiteral("05"));
    // The hours stay at 9 from the first entry while the minutes go from 30 to 5.
    EXPECT_EQ(edit->time(), QTime(9, 5));
    auto *buttons = edit->window()->findChild<QDialogButtonBox *>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(picked)), std::optional<QTime>(QTime(9, 5)));
}

namespace dialogs_test_text_prompts {

TEST(WidgetDialogs, ATextPromptAnswersTheTypedTextOnlyWhenConfirmed)
{
    struct Case
    {
        const char *name;
        // One line and four lines both run through the same steps, so the two forms of the prompt
        // must share object names and behaviour.
        int lines;
        const char *button;
        std::optional<QString> answer;
    };
    const Case cases[] = {
        {"one line confirmed", 1, "textPromptConfirmButton", QStringLiteral("Workshop Dana")},
        {"a box confirmed", 4, "textPromptConfirmButton", QStringLiteral("Workshop Dana")},
        {"cancelled", 1, "textPromptCancelButton", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.show();
        WidgetDialogs dialogs(&host);
        auto answer = dialogs.promptText({.title = QStringLiteral("Assign"),
                                          .label = QStringLiteral("Assigned to"),
                                          .hint = QStringLiteral("e.g. Workshop — Dana"),
                                          .lines = c.lines,
                                          .text = QStringLiteral("Workshop")});
        // The prompt is looked up without pumping events, so it must exist when promptText returns
        // its task.
        auto *dialog = host.findChild<QDialog *>(QStringLiteral("textPromptDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        // Looked up as a plain QWidget, so the steps below do not depend on which editor class is
        // used for one line or several.
        auto *edit = dialog->findChild<QWidget *>(QStringLiteral("textPromptEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->accessibleName(), QStringLiteral("Assigned to"));
        // Puts the cursor after the initial text and clears any selection, so " Dana" is appended:
        // "Workshop" becomes "Workshop Dana". Typing over a selected text would replace it.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral(" Dana"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(c.button)),
                          Qt::LeftButton);
        // The cancelled case typed the same words, so its empty answer shows that they are
        // discarded.
        EXPECT_EQ(awaitTask(std::move(answer)), c.answer);
    }
}

TEST(ScriptedDialogs, TextPromptsAnswerFromTheirOwnQueue)
{
    testsupport::ScriptedDialogs dialogs;
    // The spaces come back as queued, so trimming is left to whoever asked.
    dialogs.answerText(QStringLiteral("  Dana  "));
    dialogs.answerText(std::nullopt);
    EXPECT_EQ(awaitTask(dialogs.promptText({.title = QStringLiteral("Assign")})),
              QStringLiteral("  Dana  "));
    EXPECT_EQ(awaitTask(dialogs.promptText({.title = QStringLiteral("Note")})), std::nullopt);
    // Text prompts are recorded in a list of their own, in the order asked, and the dismissed one
    // is kept too.
    ASSERT_EQ(dialogs.textQuestions().size(), 2);
    EXPECT_EQ(dialogs.textQuestions().at(1).title, QStringLiteral("Note"));
}

} // namespace dialogs_test_text_prompts
