#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::ui {
class Dialogs;
}

// Photos of a defect, from the camera or the library, shrunk at pick time so at most three
// modest JPEGs are held per defect. On the desktop there is no camera: that choice says so and
// points to the library, whose choice is the system's open dialog for images.
class DefectPhotoPicker
{
public:
    enum class Source { camera, library };

    static constexpr int maxPhotos = 3;
    static constexpr int maxWidth = 1600;
    static constexpr int jpegQuality = 70;
    // A picked photo larger than this is not read. A camera's original may well be over the
    // upload limit before it is shrunk.
    static constexpr qint64 maxPickedBytes = 20LL * 1024 * 1024;

    // The dialogs must outlive the picker.
    explicit DefectPhotoPicker(platform::ui::Dialogs &dialogs);

    // The picked photos, possibly none; never fails. The context is the page asking, which may
    // be gone by the time the pick ends.
    QCoro::Task<QList<QByteArray>> pickPhotos(QPointer<QWidget> context);

    // At most maxWidth pixels wide (never enlarged), as JPEG at jpegQuality; none for bytes that
    // are no image.
    static std::optional<QByteArray> shrunk(const QByteArray &image);

private:
    QCoro::Task<std::optional<Source>> _pickSource(QPointer<QWidget> context);

    platform::ui::Dialogs &m_dialogs;
};
