/*
 * Builds an attachment's storage path from company, driver and request ids, with the file name
 * reduced to a single path segment: "a/b?.pdf" ends up as "a_b_.pdf".
 */
#include "availability/driver_availability_attachment_paths.h"

namespace DriverAvailabilityAttachmentPaths {

namespace {

QString safeFileSegment(const QString &fileName)
{
    QString segment;
    segment.reserve(fileName.size());
    for (const QChar c : fileName) {
        const bool unsafe = c.category() == QChar::Other_Control || c == u'/' || c == u'\\'
            || c == u'%' || c == u'?' || c == u'#';
        segment.append(unsafe ? QChar(u'_') : c);
    }
    // Replacing a pair by a non-dot can never form a new pair.
    segment.replace(QStringLiteral(".."), QStringLiteral("_"));
    // Only an empty file name gets here empty, since each replacement leaves a character behind.
    if (segment.isEmpty())
        return QStringLiteral("attachment");
    // A lone dot means the current folder in a path; "..." has already become "_." above.
    if (segment == u".")
        return QStringLiteral("_");
    return segment;
}

} // namespace

QString forRequest(const QString &companyId, const QString &driverId, const QString &fileName,
                   const QString &requestId)
{
    return QStringLiteral("companies/") + companyId + QStringLiteral("/driver-availability/")
        + driverId + u'/' + requestId + u'/' + safeFileSegment(fileName);
}

} // namespace DriverAvailabilityAttachmentPaths
