/*
 * Checks that a validation sentence appears under its field, goes once the field is corrected, and
 * leaves the buttons below where they were. The first tests use a plain window with one field; the
 * dialog test opens a small form through the shell over a main window, at a desktop and a phone
 * size. In both, watch() ties the message to a field, optionally with a check that returns the
 * sentence to show or an empty string when the value is good. Positions are recorded before the
 * sentence shows and compared after pending events have run.
 */
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "platform/ui/dialog_shell.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/field_message.h"

namespace {

// A form of one field, its message and a button below them, shown at a fixed size.
struct FieldMessageForm
{
    // Declared first because the layout's initialiser takes its address. The window owns the
    // layout, and finish() hands it the message and button too, so nothing here is deleted by
    // hand.
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    FieldMessage *message = new FieldMessage(QStringLiteral("fieldMessage"));
    QPushButton *button = new QPushButton(QStringLiteral("Save"));

    // Call it once, after the field has been built and watched. The stretch at the end takes up
    // the spare height, so the rows stay packed at the top.
    void finish(QWidget *field)
    {
        layout->addWidget(field);
        layout->addWidget(message);
        layout->addWidget(button);
        layout->addStretch(1);
        window.resize(360, 240);
        window.show();
        testsupport::pumpUntil([&] { return window.isVisible(); });
    }
};

TEST(FieldMessage, ASentenceGoesAsSoonAsItsFieldBecomesValid)
{
    struct Case
    {
        const char *name;
        // Makes the field in an invalid state and attaches its check; correct() then acts on it as
        // a user would, through key events.
        std::function<QWidget *(FieldMessageForm &)> build;
        std::function<void(QWidget *)> correct;
    };
    const Case cases[] = {
        {"line edit",
         [](FieldMessageForm &form) -> QWidget * {
             auto *edit = new QLineEdit;
             form.message->watch(edit, [edit] {
                 return edit->text().contains(QLatin1Char('@')) ? QString()
                                                                : QStringLiteral("Enter an e-mail");
             });
             return edit;
         },
         [](QWidget *field) {
             // A half-typed address keeps the sentence; the whole one clears it.
             QTest::keyClicks(field, QStringLiteral("dana"));
             EXPECT_EQ(field->window()->findChild<FieldMessage *>()->message(),
                       QStringLiteral("Enter an e-mail"));
             QTest::keyClicks(field, QStringLiteral("@example.com"));
         }},
        {"text box",
         [](FieldMessageForm &form) -> QWidget * {
             auto *edit = new QPlainTextEdit;
             form.message->watch(edit, [edit] {
                 return edit->toPlainText().trimmed().isEmpty()
                     ? QStringLiteral("Description is required")
                     : QString();
             });
             return edit;
         },
         [](QWidget *field) { QTest::keyClicks(field, QStringLiteral("Cracked mirror")); }},
        {"choice",
         [](FieldMessageForm &form) -> QWidget * {
             auto *combo = new QComboBox;
             combo->addItems({QStringLiteral("AB12 CDE"), QStringLiteral("CD34 EFG")});
             // Adding items to an empty combo box selects the first one, which would already be
             // valid, so the selection is cleared.
             combo->setCurrentIndex(-1);
             form.message->watch(combo, [combo] {
                 return combo->currentIndex() < 0 ? QStringLiteral("Select a vehicle") : QString();
             });
             return combo;
         },
         [](QWidget *field) {
             field->setFocus();
             // Down moves the index from -1 to 0, the first vehicle, which satisfies the check.
             QTest::keyClick(field, Qt::Key_Down);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldMessageForm form;
        QWidget *field = c.build(form);
        form.finish(field);
        // The field is already invalid here, yet no sentence shows until validate() is called.
        // That call returns false and makes the message visible; from then on the edits in
        // correct() clear it without another call.
        EXPECT_FALSE(form.message->hasMessage());
        EXPECT_FALSE(form.message->validate());
        EXPECT_TRUE(form.message->isVisible());
        c.correct(field);
        EXPECT_FALSE(form.message->hasMessage());
        EXPECT_TRUE(form.message->isHidden());
        EXPECT_TRUE(form.message->validate());
    }
}

TEST(FieldMessage, ShowingASentenceDoesNotMoveTheButtonBelow)
{
    FieldMessageForm form;
    auto *edit = new QLineEdit;
    // No check is passed, so the sentence has to be set by hand with setMessage().
    form.message->watch(edit);
    form.finish(edit);
    // Mapped to the window, so the comparison does not depend on where the window stands on
    // screen.
    const QPoint before = form.button->mapTo(&form.window, QPoint());
    form.message->setMessage(QStringLiteral("Enter a name"));
    testsupport::drainEvents();
    EXPECT_TRUE(form.message->isVisible());
    EXPECT_EQ(form.button->mapTo(&form.window, QPoint()), before);
    // Any edit clears a sentence that has no check of its own.
    QTest::keyClicks(edit, QStringLiteral("D"));
    testsupport::drainEvents();
    EXPECT_FALSE(form.message->hasMessage());
    EXPECT_EQ(form.button->mapTo(&form.window, QPoint()), before);
}

// A small form as the office dialogs build it: a heading that wraps, a field with its message
// under it, and a row of buttons last, opened in the shell over a program window.
struct ShellForm
{
    // The field, message and button already exist when this body runs, as they have initialisers
    // of their own; adding them to the layout makes them children of the dialog.
    explicit ShellForm(QSize windowSize)
    {
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.setCentralWidget(new QWidget);
        window.resize(windowSize);
        window.show();
        // An ASSERT returns from its function and cannot be used in a constructor, so a failure
        // here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        dialog = new QDialog(window.centralWidget());
        dialog->setObjectName(QStringLiteral("shellFormDialog"));
        auto *column = new QVBoxLayout(dialog);
        auto *heading = new QLabel(QStringLiteral("Invite a driver to join this company. The "
                                                  "invite is joined by its e-mail address."));
        heading->setWordWrap(true);
        column->addWidget(heading);
        column->addWidget(new QLabel(QStringLiteral("Driver email")));
        column->addWidget(field);
        column->addWidget(message);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(save);
        column->addLayout(row);
        dialog->setFixedWidth(420);
        // Saving does nothing but run the check, which is what brings the sentence up.
        QObject::connect(save, &QPushButton::clicked, message, &FieldMessage::validate);
    }

    // Runs before the members are destroyed, so the dialog goes while the window still stands,
    // whichever parent it has by then. The QPointer turns null if the dialog was deleted earlier,
    // and deleting null does nothing.
    ~ShellForm() { delete dialog.data(); }
    Q_DISABLE_COPY_MOVE(ShellForm)

    QMainWindow window;
    QLineEdit *field = new QLineEdit;
    FieldMessage *message = new FieldMessage(QStringLiteral("shellFormMessage"));
    QPushButton *save = new QPushButton(QStringLiteral("Save"));
    QPointer<QDialog> dialog;
};

} // namespace

TEST(DialogShell, AFieldMessageShownOrClearedInADialogMovesNoButton)
{
    struct Case
    {
        const char *name;
        QSize window;
        QString sentence;
        int lines;
    };
    // Each sentence length is tried at both window sizes. The lines value is the number of text
    // lines the sentence must wrap to in the dialog.
    const Case cases[] = {
        {"one line, desktop", QSize(800, 700), QStringLiteral("Enter a valid email address."), 1},
        {"one line, phone", QSize(412, 800), QStringLiteral("Enter a valid email address."), 1},
        {"two lines, desktop", QSize(800, 700),
         QStringLiteral("Enter the address the driver reads their mail at, such as "
                        "dee@example.com, so the invite can reach them."),
         2},
        {"two lines, phone", QSize(412, 800),
         QStringLiteral("Enter the address the driver reads their mail at, such as "
                        "dee@example.com, so the invite can reach them."),
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellForm form(c.window);
        const QString sentence = c.sentence;
        // The check reads the field through the form, so the form has to outlive the message; the
        // sentence is captured by value.
        form.message->watch(form.field, [&form, sentence] {
            return form.field->text().contains(QLatin1Char('@')) ? QString() : sentence;
        });
        platform::ui::openInShell(form.dialog);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return form.save->isVisible(); }));
        testsupport::drainEvents();
        // Taken twice because the two can differ: the dialog itself may shift on screen while the
        // button moves inside it.
        const QPoint onScreen = form.save->mapToGlobal(QPoint());
        const QPoint inDialog = form.save->mapTo(form.dialog, QPoint());

        QTest::keyClicks(form.field, QStringLiteral("dee"));
        QTest::mouseClick(form.save, Qt::LeftButton);
        testsupport::drainEvents();
        ASSERT_TRUE(form.message->isVisible());
        const int lineSpacing = form.message->fontMetrics().lineSpacing();
        // The height must be at least the expected lines and less than one more. With a line
        // spacing of 16, a two-line sentence must stand from 32 up to but not including 48 pixels
        // high.
        EXPECT_GE(form.message->height(), c.lines * lineSpacing) << "the sentence is shown whole";
        EXPECT_LT(form.message->height(), (c.lines + 1) * lineSpacing);
        // One pixel of difference is allowed on each axis.
        EXPECT_NEAR(form.save->mapToGlobal(QPoint()).y(), onScreen.y(), 1);
        EXPECT_NEAR(form.save->mapToGlobal(QPoint()).x(), onScreen.x(), 1);
        // Two lines may push the button down inside the dialog, so for them only its place on
        // screen is held fixed.
        if (c.lines == 1) {
            EXPECT_NEAR(form.save->mapTo(form.dialog, QPoint()).y(), inDialog.y(), 1)
                << "a one-line sentence stands on the line kept for it";
        }

        QTest::keyClicks(form.field, QStringLiteral("@example.com"));
        testsupport::drainEvents();
        EXPECT_FALSE(form.message->hasMessage());
        EXPECT_NEAR(form.save->mapToGlobal(QPoint()).y(), onScreen.y(), 1);
        EXPECT_NEAR(form.save->mapToGlobal(QPoint()).x(), onScreen.x(), 1);
    }
}
