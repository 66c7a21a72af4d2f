#pragma once

#include <QString>
#include <optional>

#include "checks/defect.h"

// Which status changes the office may make, and which photos may be uploaded.
class DefectLifecycle
{
public:
    DefectLifecycle() = delete;

    static constexpr qint64 maxPhotoBytes = 10'485'760;

    // The sentence for a photo that must not be uploaded, or none.
    static std::optional<QString> photoUploadError(qint64 sizeBytes, const QString &mediaType);
    // A status may always stay as it is.
    static bool canTransition(DefectStatus from, DefectStatus to);
};
