/*
 * Reads the backend's JSON rows into the announcement records, one function per record, with the
 * detail reader calling the others for its nested parts. Columns a record cannot do without go
 * through the required readers; the rest either stay unset, where absence means something, or take
 * a default. Enum texts pass through the parsers, so an unknown text becomes the first value
 * instead of failing the row. Nothing is shared between calls.
 */
#include "comms/announcement_rows.h"

#include <algorithm>
#include <limits>

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace SupabaseRowMappers {

namespace {

using StrictColumns::boolOr;
using StrictColumns::dateTime;
using StrictColumns::optionalBool;
using StrictColumns::optionalInt;
using StrictColumns::optionalInt32;
using StrictColumns::optionalText;
using StrictColumns::requiredInt;
using StrictColumns::requiredText;

// Clamps instead of casting straight away, so an oversized number keeps its sign: 3000000000
// becomes 2147483647, where a bare cast would give -1294967296. The template argument is spelled
// out because the value and the limits differ in type.
int toInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

std::optional<platform::DateTime> tolerantInstant(const Json &row, const char *column)
{
    return StrictColumns::tolerantInstant(row, column);
}

// A list of any elements, each as text in order; absent is empty, another kind a TypeError.
QStringList textList(const Json &row, const char *column)
{
    const Json &value = platform::json::valueAt(row, column);
    if (value.is_null())
        return {};
    if (!value.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list or null."));
    QStringList out;
    for (const Json &element : value)
        out << platform::json::textForm(element);
    return out;
}

// Reads an object of counts by key, such as {"d1": 3}. Anything other than an object, null
// included, gives an empty map, but inside an object a single member that is not a number throws
// and fails the whole row.
QMap<QString, int> countMap(const Json &row, const char *column)
{
    QMap<QString, int> counts;
    const Json &value = platform::json::valueAt(row, column);
    if (!value.is_object())
        return counts;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_number())
            throw platform::TypeError(QStringLiteral("Expected a number."));
        // optionalInt reads a column of a row, so the bare number is wrapped in a one-member
        // object to reuse it. The number check above is what allows the result to be dereferenced.
        const Json member{{"n", it.value()}};
        counts.insert(QString::fromStdString(it.key()), toInt(*optionalInt(member, "n")));
    }
    return counts;
}

// Also copes with an empty object, which the detail reader passes when no scope is stored: the id
// then comes from the argument, the type is all active drivers and the three lists are empty.
AnnouncementRecipientScope recipientScopeFromRow(const Json &row, const QString &announcementId)
{
    AnnouncementRecipientScope scope;
    const Json &id = platform::json::valueAt(row, "announcement_id");
    // The id may be of any JSON kind, as its text form is taken.
    scope.announcementId = id.is_null() ? announcementId : platform::json::textForm(id);
    const std::optional<QString> type = optionalText(row, "scope_type");
    scope.scopeType = type ? announcementRecipientScopeTypeFromString(*type)
                           : AnnouncementRecipientScopeType::allActiveDrivers;
    scope.driverIds = textList(row, "driver_ids");
    scope.depotIds = textList(row, "depot_ids");
    scope.shiftIds = textList(row, "shift_ids");
    return scope;
}

} // namespace

Announcement announcementFromRow(const Json &row)
{
    Announcement a;
    a.id = requiredText(row, "id");
    a.companyId = requiredText(row, "company_id");
    a.categoryId = requiredText(row, "category_id");
    const std::optional<QString> status = optionalText(row, "status");
    // An absent status and an unknown one both end as draft.
    a.status = status ? announcementPublicationStatusFromString(*status)
                      : AnnouncementPublicationStatus::draft;
    a.publishAt = tolerantInstant(row, "publish_at");
    a.expiresAt = tolerantInstant(row, "expires_at");
    a.requiresAcknowledgement = boolOr(row, "requires_acknowledgement", false);
    a.currentVersionId = optionalText(row, "current_version_id");
    a.archivedAt = tolerantInstant(row, "archived_at");
    a.createdBy = requiredText(row, "created_by");
    a.publishedBy = optionalText(row, "published_by");
    a.createdAt = dateTime(row, "created_at");
    a.updatedAt = dateTime(row, "updated_at");
    a.title = optionalText(row, "title");
    a.summary = optionalText(row, "summary");
    a.body = optionalText(row, "body");
    // Left unset when absent, unlike the status, so a list that gives no severity can be told from
    // one that says info. An unknown text still becomes info.
    if (const std::optional<QString> severity = optionalText(row, "severity"))
        a.severity = announcementSeverityFromString(*severity);
    a.categoryName = optionalText(row, "category_name");
    a.currentVersionNumber = optionalInt32(row, "current_version_number");
    a.hasAttachment = boolOr(row, "has_attachment", false);
    if (const std::optional<QString> type = optionalText(row, "recipient_scope_type"))
        a.recipientScopeType = announcementRecipientScopeTypeFromString(*type);
    // Absent must stay unset and not become unread: DriverAnnouncementSummary leaves an
    // announcement without a state out of its unread figures.
    if (const std::optional<QString> state = optionalText(row, "driver_read_state"))
        a.driverReadState = driverAnnouncementReadStateFromString(*state);
    return a;
}

AnnouncementVersion announcementVersionFromRow(const Json &row)
{
    AnnouncementVersion v;
    v.id = requiredText(row, "id");
    v.companyId = requiredText(row, "company_id");
    v.announcementId = requiredText(row, "announcement_id");
    v.versionNumber = toInt(requiredInt(row, "version_number"));
    v.title = requiredText(row, "title");
    v.summary = optionalText(row, "summary");
    v.body = requiredText(row, "body");
    // A version always has a severity. A missing one is parsed as an empty text, which matches no
    // wire value and so comes out as info.
    v.severity = announcementSeverityFromString(optionalText(row, "severity").value_or(QString()));
    // Kept as an optional so that a version that does not say differs from one that says no.
    v.requiresAcknowledgement = optionalBool(row, "requires_acknowledgement");
    v.isCurrent = boolOr(row, "is_current", false);
    v.createdBy = requiredText(row, "created_by");
    v.createdAt = dateTime(row, "created_at");
    return v;
}

AnnouncementAttachment announcementAttachmentFromRow(const Json &row)
{
    // An empty object is refused up front with its own error. The detail reader filters that case
    // out before calling, so there it means no attachment.
    if (row.is_object() && row.empty())
        throw platform::StateError(QStringLiteral("Empty attachment row"));
    AnnouncementAttachment a;
    a.id = requiredText(row, "id");
    a.companyId = requiredText(row, "company_id");
    a.versionId = requiredText(row, "version_id");
    a.storagePath = requiredText(row, "storage_path");
    a.originalFilename = requiredText(row, "original_filename");
    a.mimeType = requiredText(row, "mime_type");
    // Stays 64-bit and skips toInt, so a file of 3000000000 bytes keeps its true size.
    a.fileSizeBytes = requiredInt(row, "file_size_bytes");
    a.uploadedAt = dateTime(row, "uploaded_at");
    return a;
}

AnnouncementDetail announcementDetailFromRow(const Json &row)
{
    AnnouncementDetail detail;
    // Read first because its id is the fallback for the recipient scope below.
    detail.announcement = announcementFromRow(
        asJsonObject(platform::json::valueAt(row, "announcement"), QStringLiteral("Announcement")));
    detail.currentVersion = announcementVersionFromRow(asJsonObject(
        platform::json::valueAt(row, "current_version"), QStringLiteral("Announcement version")));
    const std::optional<Json> scope
        = asJsonObjectOrNull(platform::json::valueAt(row, "recipient_scope"));
    // A missing scope is read as an empty object, so the defaults live in recipientScopeFromRow
    // alone.
    detail.recipientScope
        = recipientScopeFromRow(scope.value_or(Json::object()), detail.announcement.id);
    const std::optional<Json> attachment
        = asJsonObjectOrNull(platform::json::valueAt(row, "attachment"));
    // Both null and an empty object mean no attachment. Without the emptiness check, {} would
    // throw in the attachment reader and take the whole detail page down with it.
    if (attachment && !attachment->empty())
        detail.attachment = announcementAttachmentFromRow(*attachment);
    const Json &versions = platform::json::valueAt(row, "versions");
    // The history is read leniently: anything but an array gives an empty list and elements that
    // are not objects are skipped, with the order of the rest kept. An object that is a bad
    // version row still fails the whole detail.
    if (versions.is_array()) {
        for (const Json &element : versions) {
            if (element.is_object())
                detail.versions.append(announcementVersionFromRow(element));
        }
    }
    return detail;
}

AnnouncementReceipt announcementReceiptFromRow(const Json &row)
{
    AnnouncementReceipt r;
    r.id = requiredText(row, "id");
    r.companyId = requiredText(row, "company_id");
    r.announcementId = requiredText(row, "announcement_id");
    r.announcementVersionId = requiredText(row, "announcement_version_id");
    r.driverId = requiredText(row, "driver_id");
    // These three instants may each be unset, so a receipt for a version viewed but not yet
    // acknowledged fits the same record; updatedAt is the one instant read as required.
    r.firstViewedAt = tolerantInstant(row, "first_viewed_at");
    r.lastViewedAt = tolerantInstant(row, "last_viewed_at");
    r.acknowledgedAt = tolerantInstant(row, "acknowledged_at");
    r.acknowledgementWordingSnapshot = optionalText(row, "acknowledgement_wording_snapshot");
    r.updatedAt = dateTime(row, "updated_at");
    r.driverName = optionalText(row, "driver_name");
    return r;
}

AnnouncementRecipientStatusRow announcementRecipientStatusFromRow(const Json &row)
{
    AnnouncementRecipientStatusRow s;
    s.driverId = requiredText(row, "driver_id");
    s.driverName = requiredText(row, "driver_name");
    s.assigned = optionalBool(row, "assigned");
    // Missing flags count as false, so such a row is shown as "Not viewed · Outstanding". The
    // optional flags around them keep missing apart from false.
    s.viewed = boolOr(row, "viewed", false);
    s.acknowledged = boolOr(row, "acknowledged", false);
    s.outstanding = optionalBool(row, "outstanding");
    s.expired = optionalBool(row, "expired");
    s.firstViewedAt = tolerantInstant(row, "first_viewed_at");
    s.acknowledgedAt = tolerantInstant(row, "acknowledged_at");
    return s;
}

AnnouncementCategory announcementCategoryFromRow(const Json &row)
{
    AnnouncementCategory c;
    c.id = requiredText(row, "id");
    c.companyId = requiredText(row, "company_id");
    c.categoryKey = requiredText(row, "category_key");
    c.name = requiredText(row, "name");
    c.description = optionalText(row, "description");
    c.defaultSeverity
        = announcementSeverityFromString(optionalText(row, "default_severity").value_or(QString()));
    c.defaultRequiresAcknowledgement = boolOr(row, "default_requires_acknowledgement", false);
    c.isBuiltin = boolOr(row, "is_builtin", false);
    // The one flag here that defaults to true: a row without the column is an active category, not
    // a hidden one.
    c.active = boolOr(row, "active", true);
    c.displayOrder = optionalInt32(row, "display_order").value_or(0);
    c.createdAt = dateTime(row, "created_at");
    c.updatedAt = dateTime(row, "updated_at");
    return c;
}

AnnouncementDashboardSummary announcementDashboardFromRow(const Json &row)
{
    AnnouncementDashboardSummary d;
    d.published = optionalInt32(row, "published").value_or(0);
    d.scheduled = optionalInt32(row, "scheduled").value_or(0);
    d.drafts = optionalInt32(row, "drafts").value_or(0);
    // Unset when the backend gives no figure, as is expiringSoon, so that "not counted" is not
    // mistaken for zero. The other counters fall back to 0.
    d.unread = optionalInt32(row, "unread");
    d.acknowledgementsOutstanding = optionalInt32(row, "acknowledgements_outstanding").value_or(0);
    d.urgentActive = optionalInt32(row, "urgent_active").value_or(0);
    d.criticalActive = optionalInt32(row, "critical_active").value_or(0);
    d.expiringSoon = optionalInt32(row, "expiring_soon");
    // A missing breakdown is an empty map, but a count of the wrong kind in any of the three
    // throws and loses the whole summary.
    d.byCategory = countMap(row, "by_category");
    d.byDepot = countMap(row, "by_depot");
    d.byDriver = countMap(row, "by_driver");
    return d;
}

} // namespace SupabaseRowMappers
