#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/field_message.h"

namespace {

// A form of one field, its message and a button below them, shown at a fixed size.
struct FieldMessageForm
{
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    FieldMessage *message = new FieldMessage(QStringLiteral("fieldMessage"));
    QPushButton *button = new QPushButton(QStringLiteral("Save"));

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
             combo->setCurrentIndex(-1);
             form.message->watch(combo, [combo] {
                 return combo->currentIndex() < 0 ? QStringLiteral("Select a vehicle") : QString();
             });
             return combo;
         },
         [](QWidget *field) {
             field->setFocus();
             QTest::keyClick(field, Qt::Key_Down);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldMessageForm form;
        QWidget *field = c.build(form);
        form.finish(field);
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
    form.message->watch(edit);
    form.finish(edit);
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

} // namespace
