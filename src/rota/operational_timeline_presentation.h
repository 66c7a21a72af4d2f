#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "rota/timeline_item.h"

// The entity a timeline entry opens when tapped.
enum class TimelineTapTarget { check, defect, shift, vehicle, driver };

// Which detail pages a host screen can open from its timeline.
struct TimelineTapTargets
{
    bool check = false;
    bool defect = false;
    bool shift = false;
    bool vehicle = false;
    bool driver = false;
};

struct TimelineTap
{
    TimelineTapTarget target = TimelineTapTarget::check;
    QString id;

    bool operator==(const TimelineTap &) const = default;
};

struct TimelineDay
{
    QDate date;
    QList<TimelineItem> items; // newest first

    bool operator==(const TimelineDay &) const = default;
};

// How a timeline is ordered, grouped and labelled. Times are taken as stored: a UTC record time
// is headed and labelled with its UTC date and clock time, whatever the company's zone.
class OperationalTimelinePresentation
{
public:
    OperationalTimelinePresentation() = delete;

    // Newest day first, newest entry first within a day.
    static QList<TimelineDay> days(QList<TimelineItem> items);
    // DD/MM/YYYY.
    static QString dayHeading(const QDate &date);
    // HH:MM, then " · " and the detail when there is one.
    static QString subtitle(const TimelineItem &item);
    // Check, defect, shift, vehicle, driver: the first the item carries and the host can open.
    static std::optional<TimelineTap> resolveTap(const TimelineItem &item,
                                                 const TimelineTapTargets &targets);
};
