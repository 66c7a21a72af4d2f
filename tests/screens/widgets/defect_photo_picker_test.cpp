/*
 * Runs the photo picker from the choice of source to the finished JPEG bytes, with scripted
 * answers in place of real dialogs. The dialogs supply the source and the file selector supplies
 * the paths; both must be scripted before pickPhotos() is awaited. The tests cover shrinking, the
 * limit of three, the ways a pick ends with nothing, and the memory used on an oversized file.
 */
#include "widgets/defect_photo_picker.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/registry/platform_services.h"
#include "support/await_task.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_file_dialogs.h"

namespace defect_photo_picker_test {

namespace {

using testsupport::awaitTask;

class DefectPhotoPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Replaces the selector in the shared platform services, while the test keeps its own
        // pointer for scripting the answers.
        platform::PlatformServices::setFileSelector(files);
        page.resize(420, 800);
        page.show();
    }

    // An image of the size, saved as PNG; its path.
    QString imageFile(const char *name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir folder;
    std::shared_ptr<testsupport::ScriptedFileSelector> files
        = std::make_shared<testsupport::ScriptedFileSelector>();
    testsupport::ScriptedDialogs dialogs;
    QWidget page;
    // Built from dialogs, so it must stay declared after it: members are constructed in that
    // order.
    DefectPhotoPicker picker{dialogs};
};

TEST_F(DefectPhotoPickerTest, TheLibraryGivesTheFirstThreeShrunkToJpeg)
{
    QStringList five;
    // Widths fall by 500 from 4000 to 2000, so all five are wider than the bound and the order of
    // picking can be told apart.
    for (int i = 0; i < 5; ++i)
        five.append(imageFile(qPrintable(QStringLiteral("p%1.png").arg(i)), 4000 - i * 500, 300));
    dialogs.answer(QStringLiteral("Photo library"));
    files->answerOpen(five);
    const QList<QByteArray> photos = awaitTask(picker.pickPhotos(&page));
    ASSERT_EQ(photos.size(), 3);
    // The kept ones are the first three picked: 4000, 3500 and 3000 wide, each cut to 1600.
    for (qsizetype i = 0; i < photos.size(); ++i) {
        SCOPED_TRACE(i);
        QImage image;
        // Naming the format makes a PNG passed through unchanged fail here.
        ASSERT_TRUE(image.loadFromData(photos[i], "JPEG"));
        EXPECT_EQ(image.width(), DefectPhotoPicker::maxWidth);
    }
}

TEST_F(DefectPhotoPickerTest, SmallPhotosKeepTheirSizeAndEveryOtherEndGivesNothing)
{
    const QString small = imageFile("small.png", 800, 600);
    dialogs.answer(QStringLiteral("Photo library"));
    files->answerOpen({small});
    const QList<QByteArray> one = awaitTask(picker.pickPhotos(&page));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(QImage::fromData(one.front()).width(), 800) << "never enlarged";

    struct Case
    {
        const char *name;
        std::function<void()> script;
    };
    // Has an image's extension but plain text inside, so only decoding can turn it away.
    const QString notAnImage = QDir(folder.path()).filePath(QStringLiteral("notes.png"));
    QFile text(notAnImage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    const std::vector<Case> cases{
        {"source dismissed", [&] { dialogs.dismiss(); }},
        {"cancelled source", [&] { dialogs.answer(QStringLiteral("Cancel")); }},
        {"no camera on the desktop", [&] { dialogs.answer(QStringLiteral("Take photo")); }},
        {"library cancelled",
         [&] {
             dialogs.answer(QStringLiteral("Photo library"));
             files->answerOpen({});
         }},
        {"a file that is no image",
         [&] {
             dialogs.answer(QStringLiteral("Photo library"));
             files->answerOpen({notAnImage});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts only the answers this case needs, just before its pick; a file answer is given
        // only when the library is chosen.
        c.script();
        EXPECT_TRUE(awaitTask(picker.pickPhotos(&page)).isEmpty());
    }
}

// Reads the peak resident size in kB. A line such as "VmHWM:  12345 kB" loses its six-character
// label, is trimmed and gives 12345. Where the file or the line is missing the result is 0, so the
// difference taken below is 0 too.
qint64 photoPickerPeakResidentKb()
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

TEST_F(DefectPhotoPickerTest, APhotoOverTheBoundIsLeftUnreadAndThePickGivesNothing)
{
    // Sparse: its size costs no disk.
    const QString huge = QDir(folder.path()).filePath(QStringLiteral("huge.jpg"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(256LL * 1024 * 1024));
    file.close();
    dialogs.answer(QStringLiteral("Photo library"));
    // The small photo is acceptable and comes first, yet the expected result is empty: one file
    // over the bound ends the whole pick.
    files->answerOpen({imageFile("small.png", 800, 600), huge});
    // The peak is first brought down to what is resident now, where the system allows it.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    // QFile buffers its writes, so the reset reaches the system at the latest here, before the
    // first reading.
    clearRefs.close();
    const qint64 before = photoPickerPeakResidentKb();
    EXPECT_TRUE(awaitTask(picker.pickPhotos(&page)).isEmpty());
    // The bound is in bytes and the readings in kB, hence the division by 1024.
    EXPECT_LT(photoPickerPeakResidentKb() - before, 2 * DefectPhotoPicker::maxPickedBytes / 1024);
}

} // namespace

} // namespace defect_photo_picker_test
