#include "comms/announcement.h"

namespace AnnouncementSeverityX {

QString wireValue(AnnouncementSeverity severity)
{
    switch (severity) {
    case AnnouncementSeverity::info:
        return QStringLiteral("info");
    case AnnouncementSeverity::important:
        return QStringLiteral("important");
    case AnnouncementSeverity::urgent:
        return QStringLiteral("urgent");
    case AnnouncementSeverity::critical:
        return QStringLiteral("critical");
    }
    return {};
}

} // namespace AnnouncementSeverityX

namespace AnnouncementPublicationStatusX {

QString wireValue(AnnouncementPublicationStatus status)
{
    switch (status) {
    case AnnouncementPublicationStatus::draft:
        return QStringLiteral("draft");
    case AnnouncementPublicationStatus::scheduled:
        return QStringLiteral("scheduled");
    case AnnouncementPublicationStatus::published:
        return QStringLiteral("published");
    case AnnouncementPublicationStatus::expired:
        return QStringLiteral("expired");
    case AnnouncementPublicationStatus::archived:
        return QStringLiteral("archived");
    }
    return {};
}

} // namespace AnnouncementPublicationStatusX

namespace AnnouncementRecipientScopeTypeX {

QString wireValue(AnnouncementRecipientScopeType type)
{
    switch (type) {
    case AnnouncementRecipientScopeType::allActiveDrivers:
        return QStringLiteral("all_active_drivers");
    case AnnouncementRecipientScopeType::selectedDrivers:
        return QStringLiteral("selected_drivers");
    case AnnouncementRecipientScopeType::selectedDepots:
        return QStringLiteral("selected_depots");
    case AnnouncementRecipientScopeType::selectedShifts:
        return QStringLiteral("selected_shifts");
    }
    return {};
}

} // namespace AnnouncementRecipientScopeTypeX

AnnouncementSeverity announcementSeverityFromString(const QString &text)
{
    for (auto severity : {AnnouncementSeverity::important, AnnouncementSeverity::urgent,
                          AnnouncementSeverity::critical}) {
        if (AnnouncementSeverityX::wireValue(severity) == text)
            return severity;
    }
    return AnnouncementSeverity::info;
}

AnnouncementPublicationStatus announcementPublicationStatusFromString(const QString &text)
{
    for (auto status :
         {AnnouncementPublicationStatus::scheduled, AnnouncementPublicationStatus::published,
          AnnouncementPublicationStatus::expired, AnnouncementPublicationStatus::archived}) {
        if (AnnouncementPublicationStatusX::wireValue(status) == text)
            return status;
    }
    return AnnouncementPublicationStatus::draft;
}

AnnouncementRecipientScopeType announcementRecipientScopeTypeFromString(const QString &text)
{
    for (auto type : {AnnouncementRecipientScopeType::selectedDrivers,
                      AnnouncementRecipientScopeType::selectedDepots,
                      AnnouncementRecipientScopeType::selectedShifts}) {
        if (AnnouncementRecipientScopeTypeX::wireValue(type) == text)
            return type;
    }
    return AnnouncementRecipientScopeType::allActiveDrivers;
}

DriverAnnouncementReadState driverAnnouncementReadStateFromString(const QString &text)
{
    if (text == QLatin1String("read"))
        return DriverAnnouncementReadState::read;
    if (text == QLatin1String("acknowledged"))
        return DriverAnnouncementReadState::acknowledged;
    if (text == QLatin1String("expired"))
        return DriverAnnouncementReadState::expired;
    return DriverAnnouncementReadState::unread;
}

DriverAnnouncementSummary
DriverAnnouncementSummary::fromAnnouncements(const QList<Announcement> &announcements)
{
    DriverAnnouncementSummary summary;
    for (const Announcement &announcement : announcements) {
        const bool unread = announcement.driverReadState == DriverAnnouncementReadState::unread;
        if (unread) {
            ++summary.unreadCount;
            if (announcement.severity == AnnouncementSeverity::urgent
                || announcement.severity == AnnouncementSeverity::critical)
                ++summary.urgentUnreadCount;
            if (announcement.severity == AnnouncementSeverity::critical)
                summary.criticalUnreadIds.append(announcement.id);
        }
        if (announcement.requiresAcknowledgement
            && announcement.driverReadState != DriverAnnouncementReadState::acknowledged)
            ++summary.acknowledgementOutstandingCount;
    }
    return summary;
}
