#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/services/file_dialogs.h"

namespace testsupport {

// Save and open dialogs answered from a queue. A question with no answer left, or answers left
// over when it goes, fails the running test.
class ScriptedFileSelector final : public platform::FileSelector
{
public:
    struct SaveQuestion
    {
        QString suggestedName;
        QString mediaType;
    };

    ~ScriptedFileSelector() override;

    // The next save dialog answers this place; nullopt: the user dismissed it.
    void answerSave(std::optional<QString> path) { m_saveAnswers.append(std::move(path)); }
    void answerOpen(QStringList paths) { m_openAnswers.append(std::move(paths)); }
    const QList<SaveQuestion> &saveQuestions() const { return m_saveQuestions; }

    QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName,
                                                        QString mediaType) override;
    QCoro::Task<QStringList> openImageFiles(bool multiple) override;

private:
    QList<std::optional<QString>> m_saveAnswers;
    QList<QStringList> m_openAnswers;
    QList<SaveQuestion> m_saveQuestions;
};

} // namespace testsupport
