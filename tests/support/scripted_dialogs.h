#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/ui/dialogs.h"

namespace testsupport {

// Dialogs answered from a queue, by the label of the action to choose. A question with no answer
// left, an answer naming an action the question lacks, or answers left over when it goes, fail
// the running test.
class ScriptedDialogs final : public platform::ui::Dialogs
{
public:
    ~ScriptedDialogs() override;

    // The next question is answered by its action with this label.
    void answer(QString actionLabel) { m_answers.append(std::move(actionLabel)); }
    // The next question is dismissed without an answer.
    void dismiss() { m_answers.append(std::nullopt); }

    // The next date question is answered with this day (none: cancelled).
    void answerDate(std::optional<QDate> day) { m_dates.append(day); }

    const QList<platform::ui::DialogRequest> &questions() const { return m_questions; }
    const QList<platform::ui::DatePickRequest> &dateQuestions() const { return m_dateQuestions; }

    // The next time picker answers this time; none: it is dismissed.
    void answerTime(std::optional<QTime> time) { m_timeAnswers.append(time); }
    const QList<platform::ui::TimePickRequest> &timePicks() const { return m_timePicks; }

    // The next text prompt is confirmed with this text, or cancelled with none.
    void answerText(std::optional<QString> text) { m_textAnswers.append(std::move(text)); }
    const QList<platform::ui::TextPromptRequest> &textQuestions() const { return m_textQuestions; }

    QCoro::Task<std::optional<int>> ask(platform::ui::DialogRequest request) override;
    QCoro::Task<std::optional<QDate>> pickDate(platform::ui::DatePickRequest request) override;
    QCoro::Task<std::optional<QTime>> pickTime(platform::ui::TimePickRequest request) override;
    QCoro::Task<std::optional<QString>>
    promptText(platform::ui::TextPromptRequest request) override;

private:
    QList<std::optional<QDate>> m_dates;
    QList<platform::ui::DatePickRequest> m_dateQuestions;
    QList<std::optional<QTime>> m_timeAnswers;
    QList<platform::ui::TimePickRequest> m_timePicks;
    QList<std::optional<QString>> m_answers;
    QList<platform::ui::DialogRequest> m_questions;
    QList<std::optional<QString>> m_textAnswers;
    QList<platform::ui::TextPromptRequest> m_textQuestions;
};

} // namespace testsupport
