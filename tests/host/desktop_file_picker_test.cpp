#include "host/desktop_services.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/await_task.h"
#include "support/sanitizer.h"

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
        = testsupport::awaitTask(picker.pickFile({QStringLiteral("pdf")}, 1024));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->name.toStdString(), "mot.pdf");
    EXPECT_EQ(picked->bytes, QByteArray("%PDF-1.4 picked"));

    answerPickerDialog(QString());
    EXPECT_FALSE(
        testsupport::awaitTask(picker.pickFile({QStringLiteral("pdf")}, 1024)).has_value());
}

qint64 pickerPeakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The pick's failure message, or none when it picked the file; how far the peak resident memory
// grew meanwhile, from what was resident when it began.
std::pair<std::optional<QString>, qint64> pickerFailure(const QString &path, qint64 maxBytes)
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    const qint64 before = pickerPeakResidentKb();
    std::optional<QString> failure;
    host::DialogFilePicker picker;
    answerPickerDialog(path);
    try {
        const std::optional<platform::PickedFile> picked
            = testsupport::awaitTask(picker.pickFile({}, maxBytes));
        if (!picked || picked->bytes.size() != QFileInfo(path).size())
            failure = QStringLiteral("(picked otherwise)");
    } catch (const platform::Error &error) {
        failure = error.message();
    }
    return {failure, pickerPeakResidentKb() - before};
}

TEST(DesktopFilePicker, AFileOverTheCallersBoundIsRefusedBeforeAnyOfItIsRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const qint64 bound = 20LL * 1024 * 1024;
    // Sparse files: their size costs no disk.
    const auto sized = [&](const char *name, qint64 size) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        return path;
    };
    const QString pipe = folder.filePath(QStringLiteral("pipe.xlsx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case
    {
        const char *name;
        QString path;
        std::optional<QString> failure;
    };
    const Case cases[] = {
        {"a file of the bound is read", sized("bound.pdf", bound), std::nullopt},
        {"a byte more is refused", sized("over.pdf", bound + 1),
         QStringLiteral("The selected file is larger than 20 MB.")},
        {"eight gigabytes are refused", sized("huge.pdf", 8LL * 1024 * 1024 * 1024),
         QStringLiteral("The selected file is larger than 20 MB.")},
        // Opening a pipe would wait for a writer, and it tells no size.
        {"a pipe is refused", pipe,
         QStringLiteral("Could not read the file: it is not a regular file.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [failure, growthKb] = pickerFailure(c.path, bound);
        EXPECT_EQ(failure, c.failure);
        // Nothing past the bound is read, so the peak grows by the bound at most. Under the
        // sanitizers every allocation carries their bookkeeping and freed blocks wait in
        // quarantine, so there the bound would weigh them, not the picker.
        if (!testsupport::underSanitizer()) {
            EXPECT_LT(growthKb, 2 * bound / 1024);
        }
    }
}

} // namespace desktop_file_picker_test
