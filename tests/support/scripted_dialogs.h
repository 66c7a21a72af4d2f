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

    const QList<platform::ui::DialogRequest> &questions() const { return m_questions; }

    QCoro::Task<std::optional<int>> ask(platform::ui::DialogRequest request) override;

private:
    QList<std::optional<QString>> m_answers;
    QList<platform::ui::DialogRequest> m_questions;
};

} // namespace testsupport
