#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "platform/time/date_time.h"

class CompanyClock;

// Wire values "low", "normal", "high", "urgent".
enum class DriverNotePriority {
    low,
    normal,
    high,
    urgent,
};

// Exactly "low", "high" or "urgent"; anything else, no text included, is normal.
DriverNotePriority driverNotePriorityFromString(const std::optional<QString> &text);
QString driverNotePriorityWireValue(DriverNotePriority priority);

// Wire values "open", "in_progress", "completed", "archived", "cancelled".
enum class DriverNoteStatus {
    open,
    inProgress,
    completed,
    archived,
    cancelled,
};

// The exact wire text of any value but open; anything else, no text included, is open.
DriverNoteStatus driverNoteStatusFromString(const std::optional<QString> &text);
QString driverNoteStatusWireValue(DriverNoteStatus status);

// The history lists show an event by its value's name, so the names are seen by users.
enum class DriverNoteHistoryEventType {
    created,
    edited,
    archived,
    restored,
    completed,
    attachmentAdded,
    attachmentReplaced,
    meetingUpdated,
    followUpUpdated,
    statusChanged,
};

// The exact wire text of any value but created; anything else, no text included, is created.
DriverNoteHistoryEventType driverNoteHistoryEventTypeFromString(const std::optional<QString> &text);
QString driverNoteHistoryEventTypeWireValue(DriverNoteHistoryEventType type);
// The value's name as written in the enumeration ("attachmentAdded").
QString driverNoteHistoryEventTypeName(DriverNoteHistoryEventType type);

// The office's confidential record about one driver. Dates (meeting, follow-up, review) hold a
// calendar day as local midnight; rules on them use the year, month and day only.
struct DriverNote
{
    QString id;
    QString companyId;
    QString driverId;
    QString noteTypeId;
    std::optional<QString> categoryId;
    QString title;
    QString body;
    DriverNotePriority priority = DriverNotePriority::normal;
    DriverNoteStatus status = DriverNoteStatus::open;
    std::optional<platform::DateTime> meetingDate;
    // As the backend wrote it.
    std::optional<QString> meetingTime;
    std::optional<QString> meetingLocation;
    QStringList meetingAttendees;
    std::optional<QString> meetingOutcome;
    std::optional<QString> meetingNextAction;
    std::optional<platform::DateTime> followUpDate;
    std::optional<platform::DateTime> reviewDate;
    bool confidential = true;
    bool requiresFollowUp = false;
    QString createdBy;
    std::optional<platform::DateTime> archivedAt; // UTC
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
    // Joined by the backend.
    std::optional<QString> typeName;
    std::optional<QString> categoryName;
    std::optional<QString> driverName;
    bool hasAttachment = false;

    // The type's name mentions a commendation, in any letter case.
    bool isCommendation() const;
};

// One of the company's note categories.
struct DriverNoteCategory
{
    QString id;
    QString companyId;
    QString categoryKey;
    QString name;
    QString colourHex = QStringLiteral("#64748B");
    bool isBuiltin = false;
    bool active = true;
    int displayOrder = 0;
};

// One of the company's note types; the same shape as a category.
struct DriverNoteType
{
    QString id;
    QString companyId;
    QString typeKey;
    QString name;
    QString colourHex = QStringLiteral("#64748B");
    bool isBuiltin = false;
    bool active = true;
    int displayOrder = 0;
};

struct DriverNoteHistoryEntry
{
    QString noteId;
    DriverNoteHistoryEventType eventType = DriverNoteHistoryEventType::created;
    std::optional<QString> actorId;
    std::optional<QString> actorName;
    platform::DateTime occurredAt;
};

struct DriverNoteAttachment
{
    QString noteId;
    QString originalFilename;
    // A replaced file is no longer current.
    bool isCurrent = true;
    platform::DateTime uploadedAt;
};

// Scores recorded with a review note, on the backend's scale.
struct DriverReviewScores
{
    std::optional<int> attendance;
    std::optional<int> timekeeping;
    std::optional<int> conduct;
    std::optional<int> customerService;
    std::optional<int> vehicleCare;
    std::optional<int> overallRating;
};

// What the note detail loads in one call.
struct DriverNoteDetail
{
    DriverNote note;
    QList<DriverNoteAttachment> attachments;
    std::optional<DriverReviewScores> reviewScores;
};

// One dated event of the follow-up calendar.
struct DriverNoteFollowUpEntry
{
    QString noteId;
    QString driverName;
    QString noteTypeName;
    std::optional<QString> categoryName;
    QString title;
    platform::DateTime eventDate; // a calendar day, as local midnight
    // "meeting", "review", or anything else for a follow-up date.
    QString eventKind;

    // The event's day and the day of the value, each read in the zone it carries.
    bool isToday(const platform::DateTime &day) const;
    // Whether the event's day lies before the company day of the reference instant: an event
    // is overdue only from the day after it, whatever the device's zone.
    bool isOverdue(const platform::DateTime &day, const CompanyClock &clock) const;
};

// The notes dashboard's counts; 0 for whatever the backend leaves out.
struct DriverNotesDashboardSummary
{
    int open = 0;
    int inProgress = 0;
    int completed = 0;
    int archived = 0;
    int requiresFollowUp = 0;
    int meetingsUpcoming = 0;
    int reviewsUpcoming = 0;
    int warnings = 0;
    int commendations = 0;
    // Category name to note count, in the backend's order; the dashboard filters by the name.
    QList<std::pair<QString, int>> byCategory;
};
