#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "comms/announcement.h"

// The driver's announcement filters, in the order the selector shows them. The backend does the
// filtering, so each has the value it is sent as.
enum class DriverAnnouncementListFilter { current, unread, ackRequired };

// The rules of the driver's announcement list and detail; the count headline is shared by the
// other driver lists.
class DriverAnnouncementsPresentation
{
public:
    DriverAnnouncementsPresentation() = delete;

    // The zero text for none, "1 " and the singular for one, else the count and the plural.
    static QString countHeadline(int count, const QString &zeroText, const QString &singular,
                                 const QString &plural);

    static QString filterLabel(DriverAnnouncementListFilter filter);
    // None for the current filter: the backend then lists everything meant for the driver.
    static std::optional<QString> filterValue(DriverAnnouncementListFilter filter);

    // Required and not acknowledged; a missing read state is not an acknowledgement.
    static bool isPendingAcknowledgement(const Announcement &announcement);
    static bool isPendingAcknowledgement(bool requiresAcknowledgement,
                                         std::optional<DriverAnnouncementReadState> readState);

    // Callers pass an empty list while loading and after a failed load.
    static QString overviewHeadline(DriverAnnouncementListFilter filter, bool loading,
                                    const QList<Announcement> &announcements);
    static QString overviewSubtitle(DriverAnnouncementListFilter filter, bool loading,
                                    const QList<Announcement> &announcements);
    static QString emptyText(DriverAnnouncementListFilter filter);

    static QString readStateLabel(DriverAnnouncementReadState state);
    static QString severityLabel(AnnouncementSeverity severity);
    // The trimmed title, or "Announcement" when it has none.
    static QString tileTitle(const Announcement &announcement);
    // Category (or "Notice"), read state (none reads "Unread"), and the severity above info.
    static QString announcementMeta(const Announcement &announcement);
    // The detail's grey line: category (or "Announcement") and read state, where none reads
    // "Read" since opening the detail records the view.
    static QString detailMeta(const Announcement &announcement);
};
