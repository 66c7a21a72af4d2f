/*
 * Works out which documents belong under a filter and the texts shown with them, from the items'
 * status, acknowledgement flag and dates. The functions keep no state. The headline and subtitle
 * count the list they are given without filtering it again, so the numbers are right only for a
 * list already passed through the filter of the same name. Loading is tested before the list is
 * looked at, because an empty list would otherwise read as having no documents.
 */
#include "documents/driver_documents_presentation.h"

#include <algorithm>

#include "availability/driver_availability_presentation.h"
#include "comms/driver_announcements_presentation.h"

QString DriverDocumentsPresentation::filterLabel(DriverDocumentFilter filter)
{
    // The switch lists every filter and has no default, so compilers that warn about unhandled
    // enum values can point here when one is added. The current filter leaves the switch and takes
    // the final return; the other filter switches follow the same pattern.
    switch (filter) {
    case DriverDocumentFilter::acknowledged:
        return QStringLiteral("Acknowledged");
    case DriverDocumentFilter::expired:
        return QStringLiteral("Expired");
    case DriverDocumentFilter::current:
        break;
    }
    return QStringLiteral("Current");
}

bool DriverDocumentsPresentation::matches(const DriverDocumentItem &item,
                                          DriverDocumentFilter filter)
{
    // Only the status counts: a document whose expiry date has passed stays where it is until its
    // status says expired. The filters do not overlap, as each tests for different statuses.
    switch (filter) {
    case DriverDocumentFilter::acknowledged:
        return item.status == DriverDocumentStatus::acknowledged;
    case DriverDocumentFilter::expired:
        return item.status == DriverDocumentStatus::expired;
    case DriverDocumentFilter::current:
        break;
    }
    return item.status == DriverDocumentStatus::newDocument
        || item.status == DriverDocumentStatus::viewed;
}

QList<DriverDocumentItem>
DriverDocumentsPresentation::filtered(const QList<DriverDocumentItem> &items,
                                      DriverDocumentFilter filter)
{
    // The items keep their incoming order, and an empty list gives an empty list.
    QList<DriverDocumentItem> kept;
    for (const DriverDocumentItem &item : items) {
        if (matches(item, filter))
            kept.append(item);
    }
    return kept;
}

bool DriverDocumentsPresentation::needsAttention(const DriverDocumentItem &item)
{
    // A new document counts even when no acknowledgement is asked for; once viewed, it counts only
    // if one is. Acknowledged and expired documents do not count.
    return item.status == DriverDocumentStatus::newDocument
        || (item.status == DriverDocumentStatus::viewed && item.document.requiresAcknowledgement);
}

QString DriverDocumentsPresentation::overviewHeadline(DriverDocumentFilter filter,
                                                      const QList<DriverDocumentItem> &items,
                                                      bool loading)
{
    if (loading)
        return QStringLiteral("Documents");
    const int count = int(items.size());
    switch (filter) {
    case DriverDocumentFilter::expired:
        return DriverAnnouncementsPresentation::countHeadline(
            count, QStringLiteral("No expired documents"), QStringLiteral("expired document"),
            QStringLiteral("expired documents"));
    case DriverDocumentFilter::acknowledged:
        return DriverAnnouncementsPresentation::countHeadline(
            count, QStringLiteral("No acknowledged documents yet"),
            QStringLiteral("acknowledged document"), QStringLiteral("acknowledged documents"));
    case DriverDocumentFilter::current:
        break;
    }
    if (count == 0)
        return QStringLiteral("You're all caught up.");
    // Attention takes precedence over the plain count. With one new document, one viewed that asks
    // for acknowledgement and one viewed that does not, the result is 2 and the headline is "2
    // documents need attention"; with the last one alone it is 0 and the headline is "1 current
    // document".
    const auto attention = int(std::count_if(items.cbegin(), items.cend(), &needsAttention));
    if (attention == 1)
        return QStringLiteral("1 document needs attention");
    if (attention > 1)
        return QString::number(attention) + QStringLiteral(" documents need attention");
    return count == 1 ? QStringLiteral("1 current document")
                      : QString::number(count) + QStringLiteral(" current documents");
}

QString DriverDocumentsPresentation::overviewSubtitle(DriverDocumentFilter filter,
                                                      const QList<DriverDocumentItem> &items,
                                                      bool loading)
{
    if (loading)
        return QStringLiteral("Loading documents…");
    const bool empty = items.isEmpty();
    switch (filter) {
    case DriverDocumentFilter::expired:
        return empty ? QStringLiteral("Expired assignments will appear here.")
                     : QStringLiteral("These documents are no longer current.");
    case DriverDocumentFilter::acknowledged:
        return empty ? QStringLiteral("Documents you have acknowledged will appear here.")
                     : QStringLiteral("Previously acknowledged company documents.");
    case DriverDocumentFilter::current:
        break;
    }
    if (empty)
        return QStringLiteral("Nothing waiting on you right now.");
    // This is a different count from the headline's: it looks at the acknowledgement flag and
    // ignores the status. Two new documents of which one asks for acknowledgement give "2
    // documents need attention" above "1 document requires acknowledgement."
    const auto asking
        = int(std::count_if(items.cbegin(), items.cend(), [](const DriverDocumentItem &item) {
              return item.document.requiresAcknowledgement;
          }));
    if (asking == 0)
        return QStringLiteral("Tap a document below to open it.");
    if (asking == 1)
        return QStringLiteral("1 document requires acknowledgement.");
    return QString::number(asking) + QStringLiteral(" documents require acknowledgement.");
}

QString DriverDocumentsPresentation::emptyText(DriverDocumentFilter filter)
{
    switch (filter) {
    case DriverDocumentFilter::expired:
        return QStringLiteral("No expired documents.");
    case DriverDocumentFilter::acknowledged:
        return QStringLiteral("No acknowledged documents yet.");
    case DriverDocumentFilter::current:
        break;
    }
    return QStringLiteral("No current documents assigned to you.");
}

QString DriverDocumentsPresentation::statusLabel(DriverDocumentStatus status)
{
    // The label follows the status alone, so a document still waiting for acknowledgement reads
    // "Viewed" once opened; needsAttention is what tells it apart.
    switch (status) {
    case DriverDocumentStatus::viewed:
        return QStringLiteral("Viewed");
    case DriverDocumentStatus::acknowledged:
        return QStringLiteral("Acknowledged");
    case DriverDocumentStatus::expired:
        return QStringLiteral("Expired");
    case DriverDocumentStatus::newDocument:
        break;
    }
    return QStringLiteral("New");
}

QString DriverDocumentsPresentation::documentMeta(const CompanyDocument &document)
{
    QString meta = document.category + QStringLiteral(" · v") + QString::number(document.version)
        + QStringLiteral(" · Published ")
        + DriverAvailabilityPresentation::formatDate(document.publishedAt);
    // Without an expiry date the line simply ends after the publication date, as in "Safety · v2 ·
    // Published 05/03/2026". The test also guards the dereference below.
    if (document.expiresAt)
        meta += QStringLiteral(" · Expires ")
            + DriverAvailabilityPresentation::formatDate(*document.expiresAt);
    return meta;
}

QString DriverDocumentsPresentation::formatDateTime(const platform::DateTime &value)
{
    // The conversion to local time must come before formatting, as it can change the day: 23:30
    // UTC on 5 March shows as "06/03/2026 00:30" on a device one hour ahead. Case matters in the
    // pattern: MM is the month, mm the minutes, and HH the 24-hour clock.
    return value.toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}
