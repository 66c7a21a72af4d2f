/*
 * Stands in for the user in tests by answering dialogs, date and time pickers and text prompts
 * from queues filled beforehand. Each kind has its own queue, taken from the front, so answers
 * must be queued in the order the questions of that kind come. Requests are recorded before the
 * queue is checked, which keeps unanswered ones too. A missing answer records a test failure and
 * also throws, so the case fails even if the calling code swallows the exception.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"

namespace testsupport {

// An answer left in a queue means an expected question was never asked, which fails the test at
// destruction.
ScriptedDialogs::~ScriptedDialogs()
{
    EXPECT_TRUE(m_answers.isEmpty()) << "dialog answers left over";
    EXPECT_TRUE(m_dates.isEmpty()) << "date answers left over";
    EXPECT_TRUE(m_timeAnswers.isEmpty()) << "time picker answers left over";
    EXPECT_TRUE(m_textAnswers.isEmpty()) << "text prompt answers left over";
}

QCoro::Task<std::optional<int>> ScriptedDialogs::ask(platform::ui::DialogRequest request)
{
    m_questions.append(request);
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "unanswered dialog " << request.title.toStdString();
        throw platform::StateError(QStringLiteral("unanswered dialog"));
    }
    // An empty optional in the queue is itself an answer: the dialog closes with no action chosen.
    const std::optional<QString> label = m_answers.takeFirst();
    if (!label.has_value())
        co_return std::nullopt;
    // Answers name the label and the caller gets its position: with actions "Keep" and "Delete",
    // "Delete" returns 1. Of equal labels the first wins.
    for (int index = 0; index < request.actions.size(); ++index) {
        if (request.actions.at(index).label == *label)
            co_return index;
    }
    ADD_FAILURE() << "dialog " << request.title.toStdString() << " has no action "
                  << label->toStdString();
    throw platform::StateError(QStringLiteral("no such dialog action"));
}

QCoro::Task<std::optional<QDate>> ScriptedDialogs::pickDate(platform::ui::DatePickRequest request)
{
    m_dateQuestions.append(request);
    if (m_dates.isEmpty()) {
        ADD_FAILURE() << "unanswered date question " << request.title.toStdString();
        throw platform::StateError(QStringLiteral("unanswered date question"));
    }
    co_return m_dates.takeFirst();
}

QCoro::Task<std::optional<QTime>> ScriptedDialogs::pickTime(platform::ui::TimePickRequest request)
{
    m_timePicks.append(request);
    if (m_timeAnswers.isEmpty()) {
        ADD_FAILURE() << "unanswered time picker";
        throw platform::StateError(QStringLiteral("unanswered time picker"));
    }
    co_return m_timeAnswers.takeFirst();
}

QCoro::Task<std::optional<QString>>
ScriptedDialogs::promptText(platform::ui::TextPromptRequest request)
{
    m_textQuestions.append(request);
    if (m_textAnswers.isEmpty()) {
        ADD_FAILURE() << "unanswered text prompt " << request.title.toStdString();
        throw platform::StateError(QStringLiteral("unanswered text prompt"));
    }
    co_return m_textAnswers.takeFirst();
}

} // namespace testsupport
