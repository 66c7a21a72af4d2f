/*
 * Asks where a photo should come from, lets the user pick files and turns them into small JPEGs.
 * pickPhotos runs the whole sequence: _pickSource, the file dialog, then shrunk for each file.
 * Cancelling and failing both end in an empty list, but only a failure shows a message.
 */
#include "widgets/defect_photo_picker.h"

#include <QBuffer>
#include <QImage>
#include <QScreen>
#include <exception>

#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/services/file_dialogs.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"

DefectPhotoPicker::DefectPhotoPicker(platform::ui::Dialogs &dialogs)
    : m_dialogs(dialogs)
{ }

std::optional<QByteArray> DefectPhotoPicker::shrunk(const QByteArray &image)
{
    QImage picture;
    if (!picture.loadFromData(image))
        return std::nullopt;
    // Only the width is limited: 4000 x 3000 becomes 1600 x 1200, while 1200 x 4000 keeps its
    // size. Either way the picture is encoded again below, so the result is JPEG whatever came in.
    if (picture.width() > maxWidth)
        picture = picture.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", jpegQuality))
        return std::nullopt;
    return out;
}

QCoro::Task<std::optional<DefectPhotoPicker::Source>>
DefectPhotoPicker::_pickSource(QPointer<QWidget> context)
{
    const QScreen *screen = context ? context->screen() : nullptr;
    const QSize size = screen ? screen->availableSize() : QSize();
    // The shorter side decides: 1920 x 1040 gets the dialog, 360 x 800 the list. Without a context
    // or screen the size is -1 x -1, which also leads to the list.
    if (std::min(size.width(), size.height()) >= 600) {
        platform::ui::DialogRequest request;
        request.title = QStringLiteral("Add photo");
        request.text = QStringLiteral("Attach a photo of the defect as evidence.");
        // The answer is an index into this order: 0 cancels, 1 is the library, 2 the camera. The
        // list further down has the camera first, so its indexes differ.
        request.actions = {{QStringLiteral("Cancel")},
                           {QStringLiteral("Photo library")},
                           {QStringLiteral("Take photo"), platform::ui::DialogActionStyle::filled}};
        const std::optional<int> chosen = co_await m_dialogs.ask(request);
        if (chosen == 1)
            co_return Source::library;
        if (chosen == 2)
            co_return Source::camera;
        co_return std::nullopt;
    }
    const QStringList rows{QStringLiteral("Take photo"), QStringLiteral("Choose from library")};
    const std::optional<int> chosen = co_await m_dialogs.choose(QStringLiteral("Add photo"), rows);
    if (chosen == 0)
        co_return Source::camera;
    if (chosen == 1)
        co_return Source::library;
    co_return std::nullopt;
}

QCoro::Task<QList<QByteArray>> DefectPhotoPicker::pickPhotos(QPointer<QWidget> context)
{
    const std::optional<Source> source = co_await _pickSource(context);
    if (!source)
        co_return QList<QByteArray>();
    QList<QByteArray> photos;
    bool failed = false;
    try {
        if (*source == Source::camera)
            throw platform::StateError(QStringLiteral("This device has no camera."));
        // Held in a local so the selector stays alive while the coroutine waits for the dialog.
        const std::shared_ptr<platform::FileSelector> selector
            = platform::PlatformServices::fileSelector();
        const QStringList paths = co_await selector->openImageFiles(true);
        // Of five picked files the first three are used. Photos the defect already has are not
        // counted here.
        for (const QString &path : paths.mid(0, maxPhotos)) {
            const std::optional<QByteArray> photo
                = shrunk(platform::readPickedFile(path, maxPickedBytes));
            // One unreadable picture fails the whole pick: photos converted before it are dropped
            // too.
            if (!photo)
                throw platform::StateError(QStringLiteral("A picked file is not an image."));
            photos.append(*photo);
        }
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed) {
        // Tested again because the page may have been destroyed while a dialog was open.
        if (context)
            platform::ui::showTransientMessage(
                context->window(),
                QStringLiteral("Could not open the camera. You can still "
                               "attach a photo from the library."));
        co_return QList<QByteArray>();
    }
    co_return photos;
}
