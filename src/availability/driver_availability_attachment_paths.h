#pragma once

#include <QString>

// Object paths in the "driver-availability-evidence" storage bucket.
namespace DriverAvailabilityAttachmentPaths {

// companies/<company>/driver-availability/<driver>/<request>/<file name>. The file name is
// picked by the user, so it is made into one harmless segment first: separators, "..",
// control characters and "%", "?", "#" become "_". The same name for the same request
// addresses the same object.
QString forRequest(const QString &companyId, const QString &driverId, const QString &fileName,
                   const QString &requestId);

} // namespace DriverAvailabilityAttachmentPaths
