/*
 * Turns announcement records into the words, colours, icons and tiles the office pages show. Each
 * function works on its arguments alone and keeps no state, so they can be called in any order.
 * Values that may be missing are replaced here, so callers pass the optionals on untouched. The
 * colours below feed both the status and the severity looks, while the dashboard tiles are built
 * in one go from the counts and the current filter.
 */
#include "comms/announcement_presentation.h"

namespace AnnouncementPresentation {

namespace {

// Statuses and severities share some of these: slate is Draft and Info, blue is Scheduled and
// Important, amber is Expired and Urgent. Changing one recolours both.
constexpr quint32 kAnnouncementSlate = 0xFF6B7280;
constexpr quint32 kAnnouncementBlue = 0xFF1E88C7;
constexpr quint32 kAnnouncementGreen = 0xFF16A34A;
constexpr quint32 kAnnouncementAmber = 0xFFF59E0B;
constexpr quint32 kAnnouncementLightGrey = 0xFF9CA3AF;
constexpr quint32 kAnnouncementRed = 0xFFDC2626;

} // namespace

Look statusLook(AnnouncementPublicationStatus status)
{
    switch (status) {
    case AnnouncementPublicationStatus::draft:
        return {QStringLiteral("Draft"), kAnnouncementSlate, {}};
    case AnnouncementPublicationStatus::scheduled:
        return {QStringLiteral("Scheduled"), kAnnouncementBlue, {}};
    case AnnouncementPublicationStatus::published:
        return {QStringLiteral("Published"), kAnnouncementGreen, {}};
    case AnnouncementPublicationStatus::expired:
        return {QStringLiteral("Expired"), kAnnouncementAmber, {}};
    case AnnouncementPublicationStatus::archived:
        return {QStringLiteral("Archived"), kAnnouncementLightGrey, {}};
    }
    // Reached only by a value outside the enumerators; it gets the same look as a draft.
    return {QStringLiteral("Draft"), kAnnouncementSlate, {}};
}

Look severityLook(std::optional<AnnouncementSeverity> severity)
{
    // Info leaves the switch by break, so a missing severity, plain info and an out-of-range value
    // all share the final return.
    switch (severity.value_or(AnnouncementSeverity::info)) {
    case AnnouncementSeverity::info:
        break;
    case AnnouncementSeverity::important:
        return {QStringLiteral("Important"), kAnnouncementBlue, QStringLiteral("info_outline")};
    case AnnouncementSeverity::urgent:
        return {QStringLiteral("Urgent"), kAnnouncementAmber, QStringLiteral("priority_high")};
    case AnnouncementSeverity::critical:
        return {QStringLiteral("Critical"), kAnnouncementRed, QStringLiteral("error")};
    }
    return {QStringLiteral("Info"), kAnnouncementSlate, QStringLiteral("campaign")};
}

QString titleOf(const std::optional<QString> &title)
{
    // Only an absent title is replaced; one that is present but empty is returned empty.
    return title.value_or(QStringLiteral("Untitled"));
}

QString categoryNameOf(const std::optional<QString> &categoryName)
{
    return categoryName.value_or(QStringLiteral("Announcement"));
}

QString audienceLabel(std::optional<AnnouncementRecipientScopeType> scopeType)
{
    switch (scopeType.value_or(AnnouncementRecipientScopeType::allActiveDrivers)) {
    case AnnouncementRecipientScopeType::allActiveDrivers:
        break;
    case AnnouncementRecipientScopeType::selectedDrivers:
        return QStringLiteral("Selected drivers");
    case AnnouncementRecipientScopeType::selectedDepots:
        return QStringLiteral("Selected depots");
    case AnnouncementRecipientScopeType::selectedShifts:
        return QStringLiteral("Selected shifts");
    }
    return QStringLiteral("All active drivers");
}

QString acknowledgementLabel(bool required)
{
    return required ? QStringLiteral("Ack required") : QStringLiteral("No ack");
}

Actions actionsFor(const Announcement &announcement)
{
    Actions actions;
    // The two flags are worked out separately: publish from the status, archive from the timestamp
    // alone. An expired announcement with no archivedAt gives publish false and archive true.
    actions.publish = announcement.status == AnnouncementPublicationStatus::draft
        || announcement.status == AnnouncementPublicationStatus::scheduled;
    actions.archive = !announcement.archivedAt.has_value();
    return actions;
}

QString versionLine(const AnnouncementVersion &version)
{
    // The number is filled in first and the title last, so a title that itself contains "%1" or
    // "%2" is shown as typed and not taken for a placeholder.
    return QStringLiteral("v%1 · %2").arg(version.versionNumber).arg(version.title);
}

QString versionMark(const AnnouncementVersion &version)
{
    return version.isCurrent ? QStringLiteral("Current") : QStringLiteral("Superseded");
}

QString recipientStatusLine(const AnnouncementRecipientStatusRow &row)
{
    // Built from the two plain flags; the row's optional outstanding and expired values have no
    // influence on the wording.
    return (row.viewed ? QStringLiteral("Viewed") : QStringLiteral("Not viewed"))
        + QStringLiteral(" · ")
        + (row.acknowledged ? QStringLiteral("Acknowledged") : QStringLiteral("Outstanding"));
}

QList<KpiTile> kpiTiles(const AnnouncementDashboardSummary &summary,
                        std::optional<AnnouncementPublicationStatus> filter)
{
    // Comparing the optional filter with a status is false when no filter is set, so no tile is
    // selected then. With the filter on scheduled, only the Scheduled tile is.
    const auto filtering = [&](const char *label, int count, AnnouncementPublicationStatus status) {
        return KpiTile{QString::fromUtf8(label), count, KpiTile::Tap::setStatus, status,
                       filter == status};
    };
    // The list order is the tile order. The optional unread and expiringSoon counts get no tile.
    return {
        filtering("Published", summary.published, AnnouncementPublicationStatus::published),
        filtering("Scheduled", summary.scheduled, AnnouncementPublicationStatus::scheduled),
        filtering("Drafts", summary.drafts, AnnouncementPublicationStatus::draft),
        {QStringLiteral("Ack outstanding"), summary.acknowledgementsOutstanding,
         KpiTile::Tap::clearFilter, std::nullopt, false},
        {QStringLiteral("Urgent active"), summary.urgentActive, KpiTile::Tap::nothing, std::nullopt,
         false},
        {QStringLiteral("Critical active"), summary.criticalActive, KpiTile::Tap::nothing,
         std::nullopt, false},
    };
}

} // namespace AnnouncementPresentation
