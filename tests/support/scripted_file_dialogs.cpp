/*
 * Answers save and open requests from two first-in, first-out queues that a test fills beforehand.
 * An empty queue fails the running test and also throws, so the code that awaits the dialog ends
 * with an error instead of an invented answer.
 */
#include "support/scripted_file_dialogs.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"

namespace testsupport {

ScriptedFileSelector::~ScriptedFileSelector()
{
    EXPECT_TRUE(m_saveAnswers.isEmpty()) << "save dialog answers left over";
    EXPECT_TRUE(m_openAnswers.isEmpty()) << "open dialog answers left over";
}

QCoro::Task<std::optional<QString>> ScriptedFileSelector::getSaveLocation(QString suggestedName,
                                                                          QString mediaType)
{
    // Recorded before the queue is checked, so a save dialog that goes unanswered still appears in
    // saveQuestions().
    m_saveQuestions.append({suggestedName, mediaType});
    if (m_saveAnswers.isEmpty()) {
        ADD_FAILURE() << "unanswered save dialog for " << suggestedName.toStdString();
        throw platform::StateError(QStringLiteral("unanswered save dialog"));
    }
    co_return m_saveAnswers.takeFirst();
}

QCoro::Task<QStringList> ScriptedFileSelector::openImageFiles(bool)
{
    if (m_openAnswers.isEmpty()) {
        ADD_FAILURE() << "unanswered open dialog";
        throw platform::StateError(QStringLiteral("unanswered open dialog"));
    }
    co_return m_openAnswers.takeFirst();
}

} // namespace testsupport
