#include "host/desktop_services.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/await_task.h"

namespace desktop_file_picker_test {

// The picker's dialog, once it shows: accepted with the file, or cancelled.
void answerPickerDialog(const QString &file)
{
    QTimer::singleShot(0, [file] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (dialog == nullptr || !dialog->isVisible())
                continue;
            if (file.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(file);
                QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            }
            return;
        }
        answerPickerDialog(file);
    });
}

TEST(DesktopFilePicker, AnAnsweredDialogEndsThePickWithTheFileOrNone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("mot.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 picked");
    file.close();

    host::DialogFilePicker picker;
    answerPickerDialog(path);
    const std::optional<platform::PickedFile> picked
        = testsupport::awaitTask(picker.pickFile({QStringLiteral("pdf")}));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->name.toStdString(), "mot.pdf");
    EXPECT_EQ(picked->bytes, QByteArray("%PDF-1.4 picked"));

    answerPickerDialog(QString());
    EXPECT_FALSE(testsupport::awaitTask(picker.pickFile({QStringLiteral("pdf")})).has_value());
}

} // namespace desktop_file_picker_test
