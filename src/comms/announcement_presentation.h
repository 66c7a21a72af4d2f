#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "comms/announcement.h"

// How the office announcement pages name and colour what they show. Colours are opaque ARGB
// values; the views turn them into their own colour type.
namespace AnnouncementPresentation {

struct Look
{
    QString label;
    quint32 color = 0;
    // The icon font's ligature; empty where the value has no icon of its own.
    QString icon;

    bool operator==(const Look &) const = default;
};

Look statusLook(AnnouncementPublicationStatus status);
// An announcement without a severity is drawn as info.
Look severityLook(std::optional<AnnouncementSeverity> severity);

QString titleOf(const std::optional<QString> &title);
QString categoryNameOf(const std::optional<QString> &categoryName);
// One without a stored scope goes to all active drivers.
QString audienceLabel(std::optional<AnnouncementRecipientScopeType> scopeType);
QString acknowledgementLabel(bool required);

// What the detail page offers: publishing while not yet out, archiving until archived.
struct Actions
{
    bool publish = false;
    bool archive = false;

    bool operator==(const Actions &) const = default;
};
Actions actionsFor(const Announcement &announcement);

// "v2 · Yard closed" and the mark beside it.
QString versionLine(const AnnouncementVersion &version);
QString versionMark(const AnnouncementVersion &version);
// "Viewed · Outstanding": outstanding whenever not acknowledged, whatever the announcement asks.
QString recipientStatusLine(const AnnouncementRecipientStatusRow &row);

// The six counters of the dashboard, in order. A tap on a filtering tile sets its status; the
// acknowledgement tile clears the filter; the severity tiles change nothing, since the office list
// cannot be narrowed by severity.
struct KpiTile
{
    enum class Tap { setStatus, clearFilter, nothing };

    QString label;
    int count = 0;
    Tap tap = Tap::nothing;
    std::optional<AnnouncementPublicationStatus> status;
    bool selected = false;
};
QList<KpiTile> kpiTiles(const AnnouncementDashboardSummary &summary,
                        std::optional<AnnouncementPublicationStatus> filter);

} // namespace AnnouncementPresentation
