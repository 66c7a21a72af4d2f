/*
 * Answers the local backend's messaging calls: test notifications, office broadcasts to drivers,
 * and announcements from draft to acknowledgement. registerCommsFunctions binds the call names to
 * handlers; a handler settles which workplace the caller may act for, then reads and writes tables
 * through LocalBackend and answers JSON. The announcement row points to its wording through
 * current_version_id, while scope, attachment and receipts are separate rows found by id. Office
 * handlers draft, address, publish and archive; driver handlers pass through commsIsLive and
 * inAudience before they show or record anything. Code after a refuse call counts on it not
 * returning.
 */
#include "localbackend/functions/comms.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include "localbackend/functions/caller_workplace.h"
#include "localbackend/functions/driver_notices.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using platform::json::stringAt;
using workplace::findRow;
using workplace::firstRow;
using workplace::refuse;
using workplace::rowWithId;
using workplace::updateRowsWith;

// Scopes belong to an announcement by announcement_id, attachments to one version by version_id,
// and receipts to a version and a driver together.
const QString kCategories = QStringLiteral("announcement_categories");
const QString kAnnouncements = QStringLiteral("announcements");
const QString kVersions = QStringLiteral("announcement_versions");
const QString kScopes = QStringLiteral("announcement_recipient_scopes");
const QString kCommsAttachments = QStringLiteral("announcement_attachments");
const QString kReceipts = QStringLiteral("announcement_receipts");

// Times are stored as UTC ISO text. The announcement lists sort publish_at and updated_at by
// comparing that text, which gives time order only while the values share one format.
QString commsNowText()
{
    return platform::Clock::nowUtc().toUtcIsoString();
}

// For calls that take the company from p_company_id instead of the caller's own membership. It has
// to run before any row of that company is read, since the id is whatever the client sent. An
// empty id is refused without a lookup; 42501 is PostgreSQL's code for insufficient privilege.
void requireOfficeIn(const RpcCall &call, const QString &companyId)
{
    if (!companyId.isEmpty()
        && workplace::activeMembership(*call.backend, call.caller.userId, companyId, "office"))
        return;
    refuse(QStringLiteral("permission denied for this company"), "42501");
}

// Keeps the first character and everything from the @ on, so a local part of "anna" becomes "a***"
// before an unchanged domain. With no @, or with nothing in front of it, the whole text is
// replaced.
QString maskedEmail(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return QStringLiteral("***");
    return email.left(1) + QStringLiteral("***") + email.mid(at);
}

// Only the last three characters stay readable: 12345678 becomes ***678.
QString maskedMobile(const QString &mobile)
{
    return QStringLiteral("***") + mobile.right(3);
}

// ---- notification settings and test messages ----

Json requestTestNotification(const RpcCall &call)
{
    // No provider is called here. The handler checks that the channel has somewhere to go and then
    // stores an outbox row already marked as sent. A condition the office can mend itself answers
    // accepted false with the reason; an unknown channel is refused as a bad request.
    const QString companyId = workplace::callerCompanyId(call, "office");
    const QString channel = stringAt(call.params, "p_channel");
    // Accepted and declined requests share one shape. A declined one carries null for the
    // destination and the outbox id, because no row was stored for it.
    const auto answer = [&](bool accepted, const QString &message, const Json &destination,
                            const Json &outboxId) {
        return Json{{"accepted", accepted},
                    {"channel", channel},
                    {"message", message},
                    {"destination_masked", destination},
                    {"outbox_id", outboxId}};
    };
    QString destination;
    if (channel == QLatin1String("push")) {
        // The token must be active, belong to this user in this company, and come from ios or
        // android. A token of any other platform does not count as a phone.
        const bool hasPhone
            = findRow(*call.backend, QStringLiteral("device_tokens"), [&](const Json &token) {
                  const QString platformName = stringAt(token, "platform");
                  return stringAt(token, "user_id") == call.caller.userId
                      && stringAt(token, "company_id") == companyId
                      && token.value("is_active", false)
                      && (platformName == QLatin1String("ios")
                          || platformName == QLatin1String("android"));
              }).has_value();
        if (!hasPhone)
            return answer(false, QStringLiteral("No phone with notifications is registered."),
                          Json(), Json());
        destination = QStringLiteral("your phone");
    } else if (channel == QLatin1String("email") || channel == QLatin1String("sms")) {
        const std::optional<Json> settings
            = findRow(*call.backend, QStringLiteral("office_notification_settings"),
                      [&](const Json &row) { return stringAt(row, "company_id") == companyId; });
        const bool email = channel == QLatin1String("email");
        // With e-mail alerts off the workplace sends none, so a test would say nothing of
        // what its alerts will do.
        const std::optional<Json> company
            = findRow(*call.backend, QStringLiteral("companies"),
                      [&](const Json &row) { return stringAt(row, "id") == companyId; });
        // The switch governs email only, so an sms test passes it by. A missing company row counts
        // as alerts off. Since this runs before the address check, a workplace with alerts off and
        // no address is told about the switch first.
        if (email && !(company && company->value("enable_email_alerts", false) == true))
            return answer(false,
                          QStringLiteral("Email alerts are off in company settings. Turn them on "
                                         "to send a test email."),
                          Json(), Json());
        // No settings row and a blank address end the same way, with a request to add the contact
        // detail for the chosen channel.
        const QString address
            = settings ? stringAt(*settings, email ? "office_email" : "office_mobile") : QString();
        if (address.trimmed().isEmpty())
            return answer(false,
                          email ? QStringLiteral("Add an office email address first.")
                                : QStringLiteral("Add an office mobile number first."),
                          Json(), Json());
        destination = email ? maskedEmail(address) : maskedMobile(address);
    } else {
        refuse(QStringLiteral("Unknown notification channel."), "22023");
    }
    // The row is stored as finished, with one attempt and a processed_at, so a client that polls
    // get_test_notification_status with the returned id sees "sent" on its first try. Only the
    // masked destination is kept, not the address itself.
    const Json outbox
        = firstRow(call.backend->insertRows(QStringLiteral("notification_outbox"),
                                            Json{{"company_id", companyId},
                                                 {"recipient_user_id", call.caller.userId},
                                                 {"channel", channel},
                                                 {"title", "Test notification"},
                                                 {"status", "sent"},
                                                 {"destination_masked", destination},
                                                 {"attempt_count", 1},
                                                 {"event_key", "test_notification"},
                                                 {"processed_at", commsNowText()}}));
    return answer(true, QStringLiteral("Test notification sent."), destination, outbox["id"]);
}

// Reads back the outbox row that requestTestNotification stored. The company is part of the match,
// so an id from another workplace is answered as not found, just like an unknown one. A null
// p_channel accepts an entry of any channel.
Json testNotificationStatus(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call, "office");
    const QString outboxId = stringAt(call.params, "p_outbox_id");
    // The status is of the channel asked about: another channel's entry is not the one meant.
    const Json &channel = platform::json::valueAt(call.params, "p_channel");
    const std::optional<Json> entry
        = findRow(*call.backend, QStringLiteral("notification_outbox"), [&](const Json &row) {
              return stringAt(row, "id") == outboxId && stringAt(row, "company_id") == companyId
                  && (channel.is_null() || row.value("channel", Json()) == channel);
          });
    if (!entry)
        refuse(QStringLiteral("Test notification not found."), "P0002");
    // The answer renames some columns: last_error becomes failure_message, provider_failure_code
    // becomes failure_code and processed_at becomes completed_at.
    return Json{{"status", (*entry)["status"]},
                {"failure_message", (*entry)["last_error"]},
                {"channel", (*entry)["channel"]},
                {"outbox_id", (*entry)["id"]},
                {"destination_masked", (*entry)["destination_masked"]},
                {"provider_message_id", (*entry)["provider_message_id"]},
                {"failure_code", (*entry)["provider_failure_code"]},
                {"created_at", (*entry)["created_at"]},
                {"completed_at", (*entry)["processed_at"]}};
}

// ---- broadcasts ----

Json countActiveDrivers(const RpcCall &call)
{
    // Uses the same membership query as sendBroadcast, so the number shown before sending equals
    // the recipient count afterwards unless memberships change in between.
    const QString companyId = stringAt(call.params, "p_company_id");
    requireOfficeIn(call, companyId);
    return Json(workplace::activeMemberships(*call.backend, companyId, "driver").size());
}

// The steps run in a fixed order: permission, input checks, search for an earlier send, store,
// notify. The search must come before the insert, or a retry would store a second broadcast and
// message the drivers again.
Json sendBroadcast(const RpcCall &call)
{
    const QString companyId = stringAt(call.params, "p_company_id");
    requireOfficeIn(call, companyId);
    // The key is trimmed before both the check and the lookup, so a key with stray spaces around
    // it still finds the earlier broadcast.
    const QString key = stringAt(call.params, "p_idempotency_key").trimmed();
    const QString message = stringAt(call.params, "p_message").trimmed();
    if (key.isEmpty())
        refuse(QStringLiteral("Idempotency key is required"), "22023");
    // The length is taken after trimming and counts UTF-16 units, as QString does. A character
    // outside the basic plane, such as most emoji, takes two, so 250 of them fill the limit and
    // 251 are refused.
    if (message.isEmpty() || message.size() > 500)
        refuse(QStringLiteral("Message must be between 1 and 500 characters."), "22023");
    const auto answer = [&](const Json &row, bool replay) {
        return Json{{"broadcastId", row["id"]},
                    {"companyId", row["company_id"]},
                    {"recipientCount", row["recipient_count"]},
                    {"idempotentReplay", replay},
                    {"sentAt", row["sent_at"]}};
    };
    // The key is unique per company, not globally: two workplaces may use the same one. The key
    // alone decides a replay; the repeat answers the first row's id, count and time with
    // idempotentReplay true and notifies nobody.
    const std::optional<Json> earlier
        = findRow(*call.backend, QStringLiteral("office_driver_broadcasts"), [&](const Json &row) {
              return stringAt(row, "company_id") == companyId
                  && stringAt(row, "idempotency_key") == key;
          });
    if (earlier)
        return answer(*earlier, true);
    // The list is read once and serves both the stored count and the loop below. With 12 active
    // drivers the row says 12 and notifyDriver runs 12 times; a second query could differ from the
    // first.
    const QList<Json> drivers = workplace::activeMemberships(*call.backend, companyId, "driver");
    const Json stored
        = firstRow(call.backend->insertRows(QStringLiteral("office_driver_broadcasts"),
                                            Json{{"company_id", companyId},
                                                 {"idempotency_key", key},
                                                 {"message", message},
                                                 {"recipient_count", drivers.size()},
                                                 {"sent_by", call.caller.userId}}));
    // The count the office is told is the number of inboxes the message reached.
    for (const Json &driver : drivers)
        notices::notifyDriver(*call.backend, companyId, stringAt(driver, "user_id"),
                              QStringLiteral("officeBroadcast"), QString(),
                              QStringLiteral("Message from office"), message);
    return answer(stored, false);
}

// ---- announcements ----

} // namespace

// Gives a company its starting categories. One existing category row, builtin or not, is enough to
// stop it, so calling it before each listing adds nothing after the first time. It stands between
// two unnamed namespaces because it needs external linkage.
void ensureBuiltinAnnouncementCategories(LocalBackend &backend, const QString &companyId)
{
    if (findRow(backend, kCategories,
                [&](const Json &row) { return stringAt(row, "company_id") == companyId; }))
        return;
    Json rows = Json::array();
    // These are defaults for the category only. upsertDraft takes severity and acknowledgement
    // from its own parameters and does not read them from here.
    const struct
    {
        const char *key;
        const char *name;
        const char *severity;
        bool acknowledge;
    } builtins[] = {{"general", "General", "info", false},
                    {"safety", "Safety", "important", true},
                    {"operations", "Operations", "info", false}};
    // The rows get display_order 0, 1 and 2 in the order written above, and
    // list_announcement_categories sorts by that number. Moving an entry changes the order new
    // companies see.
    int order = 0;
    for (const auto &b : builtins)
        rows.push_back(Json{{"company_id", companyId},
                            {"category_key", b.key},
                            {"name", b.name},
                            {"default_severity", b.severity},
                            {"default_requires_acknowledgement", b.acknowledge},
                            {"is_builtin", true},
                            {"display_order", order++}});
    backend.insertRows(kCategories, rows);
}

namespace {

// The company is part of the match, so another workplace's announcement looks the same as one that
// does not exist. Handlers given an announcement id come through here, directly or by
// visibleToDriver, which makes this the check that keeps workplaces apart. P0002 is PostgreSQL's
// code for no data found.
Json announcementOf(LocalBackend &backend, const QString &companyId, const QString &id)
{
    const std::optional<Json> row = findRow(backend, kAnnouncements, [&](const Json &r) {
        return stringAt(r, "id") == id && stringAt(r, "company_id") == companyId;
    });
    if (!row)
        refuse(QStringLiteral("Announcement not found."), "P0002");
    return *row;
}

// Answers an empty object when the version row is not found, so listRow can fall back to null for
// the title, body and the rest, and the announcement still appears in lists.
Json currentVersionOf(LocalBackend &backend, const Json &announcement)
{
    return findRow(backend, kVersions, rowWithId(stringAt(announcement, "current_version_id")))
        .value_or(Json::object());
}

// An empty result is not an error: inAudience and listRow both take a missing scope to mean all
// active drivers. Keep the two in step if that default changes.
std::optional<Json> scopeOf(LocalBackend &backend, const QString &announcementId)
{
    return findRow(backend, kScopes, [&](const Json &row) {
        return stringAt(row, "announcement_id") == announcementId;
    });
}

std::optional<Json> attachmentOf(LocalBackend &backend, const QString &versionId)
{
    return findRow(backend, kCommsAttachments,
                   [&](const Json &row) { return stringAt(row, "version_id") == versionId; });
}

// An expiry that is absent or cannot be parsed means the announcement does not expire. At the
// exact moment of expires_at it still counts as current, because the comparison is strict.
bool hasExpired(const Json &announcement)
{
    const std::optional<platform::DateTime> expiresAt
        = platform::DateTime::parseIso8601(stringAt(announcement, "expires_at"));
    return expiresAt && *expiresAt < platform::Clock::nowUtc();
}

// Decides whether the scope reaches this driver. With no scope row, or a type other than the three
// handled below, the answer is yes. Membership is not checked here: callers pass a driver who has
// already been matched to the company.
bool inAudience(LocalBackend &backend, const Json &announcement, const QString &driverId)
{
    const std::optional<Json> scope = scopeOf(backend, stringAt(announcement, "id"));
    const QString type = scope ? stringAt(*scope, "scope_type") : QString();
    // Dereferences scope without a test, so it may be called only inside the branches below, where
    // a non-empty type proves the row exists. Ids that are not strings are skipped.
    const auto listed = [&](const char *column, const QString &value) {
        for (const Json &id : scope->value(column, Json::array()))
            if (id.is_string() && platform::json::string(id) == value)
                return true;
        return false;
    };
    if (type == QLatin1String("selected_drivers"))
        return listed("driver_ids", driverId);
    if (type == QLatin1String("selected_depots")) {
        // The depot is read from the driver's profile at the time of the call, so a driver whose
        // home depot changes moves in or out of the audience with it. Without a profile row the
        // driver is outside.
        const std::optional<Json> profile
            = findRow(backend, QStringLiteral("profiles"), rowWithId(driverId));
        return profile && listed("depot_ids", stringAt(*profile, "home_depot_id"));
    }
    if (type == QLatin1String("selected_shifts")) {
        // One match is enough: a driver with five shifts, one of them listed, is in the audience.
        // The shift's date plays no part.
        for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
            if (stringAt(shift, "driver_id") == driverId
                && listed("shift_ids", stringAt(shift, "id")))
                return true;
        }
        return false;
    }
    return true;
}

// A receipt belongs to one version. Once current_version_id points to another version, receipts
// for the earlier one no longer count as read or acknowledged.
std::optional<Json> receiptOf(LocalBackend &backend, const QString &versionId,
                              const QString &driverId)
{
    return findRow(backend, kReceipts, [&](const Json &row) {
        return stringAt(row, "announcement_version_id") == versionId
            && stringAt(row, "driver_id") == driverId;
    });
}

// The order of the tests sets which state wins. An acknowledgement outlasts expiry, but a mere
// view does not: a notice viewed on Monday that expires on Tuesday reads "expired" on Wednesday,
// or "acknowledged" if the driver had confirmed it. Moving the expiry test up would hide
// confirmations from the driver.
QString readStateOf(LocalBackend &backend, const Json &announcement, const QString &driverId)
{
    const std::optional<Json> receipt
        = receiptOf(backend, stringAt(announcement, "current_version_id"), driverId);
    if (receipt && !(*receipt)["acknowledged_at"].is_null())
        return QStringLiteral("acknowledged");
    if (hasExpired(announcement))
        return QStringLiteral("expired");
    if (receipt && !(*receipt)["first_viewed_at"].is_null())
        return QStringLiteral("read");
    return QStringLiteral("unread");
}

// An announcement row as the lists answer it: the current version's wording flattened in.
Json listRow(LocalBackend &backend, const Json &announcement)
{
    // Works on a copy, so the added fields go into the answer and not into the table. Severity and
    // wording live on the version, which is why callers filter on them only after this call.
    Json row = announcement;
    const Json version = currentVersionOf(backend, announcement);
    row["title"] = version.value("title", Json());
    row["summary"] = version.value("summary", Json());
    row["body"] = version.value("body", Json());
    row["severity"] = version.value("severity", Json());
    row["current_version_number"] = version.value("version_number", Json());
    const std::optional<Json> category
        = findRow(backend, kCategories, rowWithId(stringAt(announcement, "category_id")));
    row["category_name"] = category ? (*category)["name"] : Json();
    row["has_attachment"] = attachmentOf(backend, stringAt(version, "id")).has_value();
    const std::optional<Json> scope = scopeOf(backend, stringAt(announcement, "id"));
    // States the same default that inAudience applies when no scope has been saved.
    row["recipient_scope_type"] = scope ? (*scope)["scope_type"] : Json("all_active_drivers");
    return row;
}

// Builds the full page that the office and driver detail calls and the office's editing calls
// share. Related rows are read afresh, so a handler should finish its writes before calling it.
Json detailOf(LocalBackend &backend, const Json &announcement)
{
    const QString id = stringAt(announcement, "id");
    const Json current = currentVersionOf(backend, announcement);
    Json versions = Json::array();
    QList<Json> all = backend.rows(kVersions);
    // Highest version number first; a version without a number sorts as 0. The table holds
    // versions of all announcements, so the loop below picks out the ones for this id.
    std::sort(all.begin(), all.end(), [](const Json &a, const Json &b) {
        return a.value("version_number", 0) > b.value("version_number", 0);
    });
    for (const Json &version : all) {
        if (stringAt(version, "announcement_id") == id)
            versions.push_back(version);
    }
    const std::optional<Json> scope = scopeOf(backend, id);
    const std::optional<Json> attachment = attachmentOf(backend, stringAt(current, "id"));
    // With no saved scope, recipient_scope is null while recipient_scope_type inside the
    // announcement still says all_active_drivers.
    return Json{{"announcement", listRow(backend, announcement)},
                {"current_version", current},
                {"recipient_scope", scope.value_or(Json())},
                {"attachment", attachment.value_or(Json())},
                {"versions", versions}};
}

// The clock is not consulted: a scheduled announcement is not live, whatever its publish_at, until
// its status is "published". Expiry is not tested either, so each caller decides what to do with
// expired ones.
bool commsIsLive(const Json &announcement)
{
    return stringAt(announcement, "status") == QLatin1String("published")
        && announcement["archived_at"].is_null();
}

// Driver calls that name an announcement go through here. Drafts, archived ones and those meant
// for other drivers get the same refusal as an unknown id, so the answer does not reveal that they
// exist. An expired announcement can still be opened.
Json visibleToDriver(const RpcCall &call, const QString &companyId, const QString &id)
{
    const Json announcement = announcementOf(*call.backend, companyId, id);
    if (!commsIsLive(announcement) || !inAudience(*call.backend, announcement, call.caller.userId))
        refuse(QStringLiteral("Announcement not found."), "P0002");
    return announcement;
}

Json listDriverAnnouncements(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call, "driver");
    const Json &filter = call.param("p_filter");
    Json rows = Json::array();
    QList<Json> all = call.backend->rows(kAnnouncements);
    // Newest publish_at first. changeStatus fills publish_at when it is missing, so announcements
    // published through it have a value to sort by.
    std::sort(all.begin(), all.end(), [](const Json &a, const Json &b) {
        return stringAt(a, "publish_at") > stringAt(b, "publish_at");
    });
    for (const Json &announcement : all) {
        if (stringAt(announcement, "company_id") != companyId || !commsIsLive(announcement)
            || !inAudience(*call.backend, announcement, call.caller.userId))
            continue;
        Json row = listRow(*call.backend, announcement);
        const QString state = readStateOf(*call.backend, announcement, call.caller.userId);
        row["driver_read_state"] = state;
        // Unread, read, acknowledged and expired exclude each other, so this filter also drops an
        // expired announcement the driver has never opened.
        if (filter == "unread" && state != QLatin1String("unread"))
            continue;
        // Expired announcements stay in this list while unacknowledged. One that needs confirming
        // and lapsed yesterday is therefore shown under "ack_required" but hidden under "unread"
        // and under no filter.
        if (filter == "ack_required"
            && (!announcement.value("requires_acknowledgement", false)
                || state == QLatin1String("acknowledged")))
            continue;
        // Only a null filter hides expired ones here. A filter text other than the two above lets
        // everything through, expired included.
        if (filter.is_null() && state == QLatin1String("expired"))
            continue;
        rows.push_back(row);
    }
    return rows;
}

// Keeps one receipt per version and driver, shared by viewing and acknowledging. The first call
// inserts the row, later ones update it, and the flag decides whether the acknowledgement fields
// are touched.
Json recordReceipt(const RpcCall &call, bool acknowledging)
{
    const QString companyId = workplace::callerCompanyId(call, "driver");
    const Json announcement
        = visibleToDriver(call, companyId, stringAt(call.params, "p_announcement_id"));
    const QString versionId = stringAt(call.params, "p_version_id");
    // The client names the version it showed. If the office has moved to another since, the
    // receipt would vouch for wording the driver has not seen, so the call is refused.
    if (stringAt(announcement, "current_version_id") != versionId)
        refuse(QStringLiteral("This announcement has changed. Open it again to see the latest "
                              "version."),
               "P0001");
    if (acknowledging && !announcement.value("requires_acknowledgement", false))
        refuse(QStringLiteral("This announcement does not need acknowledging."), "P0001");
    const QString now = commsNowText();
    const QString driverId = call.caller.userId;
    Json changes{{"last_viewed_at", now}, {"updated_at", now}};
    if (acknowledging) {
        changes["acknowledged_at"] = now;
        changes["acknowledgement_wording_snapshot"] = call.param("p_wording_snapshot");
    }
    Json receipt;
    if (const std::optional<Json> existing = receiptOf(*call.backend, versionId, driverId)) {
        // The first acknowledgement stands, with its time and wording. A driver who confirms at
        // 09:00 and again at 10:00 keeps acknowledged_at 09:00, and only last_viewed_at and
        // updated_at move to 10:00.
        if (acknowledging && !(*existing)["acknowledged_at"].is_null()) {
            changes.erase("acknowledged_at");
            changes.erase("acknowledgement_wording_snapshot");
        }
        receipt = updateRowsWith(*call.backend, kReceipts, rowWithId(stringAt(*existing, "id")),
                                 changes);
    } else {
        // Acknowledging without an earlier view also lands here and gets first_viewed_at and
        // acknowledged_at with the same time, so a confirmed receipt made here also counts as
        // viewed.
        changes["company_id"] = companyId;
        changes["announcement_id"] = announcement["id"];
        changes["announcement_version_id"] = versionId;
        changes["driver_id"] = driverId;
        changes["first_viewed_at"] = now;
        receipt = firstRow(call.backend->insertRows(kReceipts, changes));
    }
    const std::optional<Json> profile
        = findRow(*call.backend, QStringLiteral("profiles"), rowWithId(driverId));
    // Added after the row is stored, so the name is part of the answer only.
    receipt["driver_name"] = profile ? (*profile)["display_name"] : Json();
    return receipt;
}

// Lists one row per active driver in the announcement's audience, including those with no receipt
// yet, which is why it starts from memberships and not from receipts.
Json recipientStatus(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call, "office");
    const Json announcement
        = announcementOf(*call.backend, companyId, stringAt(call.params, "p_announcement_id"));
    const QString versionId = stringAt(announcement, "current_version_id");
    const bool expired = hasExpired(announcement);
    const bool needsAcknowledgement = announcement.value("requires_acknowledgement", false);
    Json rows = Json::array();
    for (const Json &membership :
         workplace::activeMemberships(*call.backend, companyId, "driver")) {
        const QString driverId = stringAt(membership, "user_id");
        const std::optional<Json> profile
            = findRow(*call.backend, QStringLiteral("profiles"), rowWithId(driverId));
        const bool assigned = inAudience(*call.backend, announcement, driverId);
        // The office follows the announcement's audience; other drivers never receive it.
        if (!assigned)
            continue;
        const std::optional<Json> receipt = receiptOf(*call.backend, versionId, driverId);
        const bool acknowledged = receipt && !(*receipt)["acknowledged_at"].is_null();
        // Outstanding means a confirmation is still expected: needed, not given, and the
        // announcement not expired. A driver who has only viewed it is both viewed and
        // outstanding; once it expires the flag drops although no confirmation came.
        rows.push_back(
            Json{{"driver_id", driverId},
                 {"driver_name", profile ? Json(profile->value("display_name", "")) : Json("")},
                 {"assigned", assigned},
                 {"viewed", receipt && !(*receipt)["first_viewed_at"].is_null()},
                 {"acknowledged", acknowledged},
                 {"outstanding", assigned && needsAcknowledgement && !acknowledged && !expired},
                 {"expired", expired},
                 {"first_viewed_at", receipt ? (*receipt)["first_viewed_at"] : Json()},
                 {"acknowledged_at", receipt ? (*receipt)["acknowledged_at"] : Json()}});
    }
    return rows;
}

// Counts the office's announcements in one pass. Drafts and scheduled ones are tallied by status
// alone; the remaining figures cover only published announcements that have not expired.
Json dashboardSummary(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call, "office");
    int published = 0, scheduled = 0, drafts = 0, outstanding = 0, urgent = 0, critical = 0;
    int expiringSoon = 0;
    Json byCategory = Json::object();
    const platform::DateTime soon = platform::Clock::nowUtc().addDays(7);
    for (const Json &announcement : call.backend->rows(kAnnouncements)) {
        if (stringAt(announcement, "company_id") != companyId)
            continue;
        const QString status = stringAt(announcement, "status");
        if (status == QLatin1String("draft"))
            ++drafts;
        if (status == QLatin1String("scheduled"))
            ++scheduled;
        // Archived announcements leave the pass here too, because changeStatus replaces their
        // status.
        if (status != QLatin1String("published") || hasExpired(announcement))
            continue;
        ++published;
        const Json row = listRow(*call.backend, announcement);
        if (row["severity"] == "urgent")
            ++urgent;
        if (row["severity"] == "critical")
            ++critical;
        const std::string category = stringAt(row, "category_name").toStdString();
        byCategory[category] = byCategory.value(category, 0) + 1;
        const std::optional<platform::DateTime> expiresAt
            = platform::DateTime::parseIso8601(stringAt(announcement, "expires_at"));
        // Expired ones are already gone at this point, so this counts expiries within the next
        // seven days: one due in 3 days counts, one due in 8 does not, and one with no expiry is
        // left out.
        if (expiresAt && *expiresAt < soon)
            ++expiringSoon;
        if (!announcement.value("requires_acknowledgement", false))
            continue;
        for (const Json &membership :
             workplace::activeMemberships(*call.backend, companyId, "driver")) {
            const QString driverId = stringAt(membership, "user_id");
            const std::optional<Json> receipt
                = receiptOf(*call.backend, stringAt(announcement, "current_version_id"), driverId);
            // Adds one per driver and announcement, not per driver. Two announcements that each
            // wait for the same 5 drivers give 10.
            if (inAudience(*call.backend, announcement, driverId)
                && (!receipt || (*receipt)["acknowledged_at"].is_null()))
                ++outstanding;
        }
    }
    return Json{{"published", published},
                {"scheduled", scheduled},
                {"drafts", drafts},
                {"acknowledgements_outstanding", outstanding},
                {"urgent_active", urgent},
                {"critical_active", critical},
                {"expiring_soon", expiringSoon},
                {"by_category", byCategory},
                {"by_depot", Json::object()},
                {"by_driver", Json::object()}};
}

// Tests a half-open range: from is included, to is not. With 08:00 to 09:00, a value of 08:00
// passes and 09:00 does not, so adjoining ranges never return the same announcement twice. A null
// bound is open, and with both null even a missing date passes. Once a bound is set, a missing or
// unreadable value or bound fails the test.
bool withinBound(const Json &value, const Json &from, const Json &to)
{
    const std::optional<platform::DateTime> at
        = platform::DateTime::parseIso8601(platform::json::string(value));
    const auto bound = [](const Json &text) {
        return platform::DateTime::parseIso8601(platform::json::string(text));
    };
    if (!from.is_null() && (!at || !bound(from) || *at < *bound(from)))
        return false;
    if (!to.is_null() && (!at || !bound(to) || !(*at < *bound(to))))
        return false;
    return true;
}

// The filters add up: an announcement must pass each one that is given, and a null filter is
// ignored.
Json listOfficeAnnouncements(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call, "office");
    const Json &p = call.params;
    const QString search = stringAt(p, "p_search").trimmed().toLower();
    QList<Json> all = call.backend->rows(kAnnouncements);
    std::sort(all.begin(), all.end(), [](const Json &a, const Json &b) {
        return stringAt(a, "updated_at") > stringAt(b, "updated_at");
    });
    Json rows = Json::array();
    for (const Json &announcement : all) {
        if (stringAt(announcement, "company_id") != companyId)
            continue;
        if (!call.param("p_status").is_null() && announcement["status"] != call.param("p_status"))
            continue;
        if (!call.param("p_category_id").is_null()
            && announcement["category_id"] != call.param("p_category_id"))
            continue;
        // Status and category sit on the announcement row and are tested before this call, which
        // saves its several lookups for rows already ruled out. Severity and title come from the
        // version and have to wait for it.
        const Json row = listRow(*call.backend, announcement);
        if (!call.param("p_severity").is_null() && row["severity"] != call.param("p_severity"))
            continue;
        // Matches part of the title without regard to case; the body and summary are not searched.
        // A search of only spaces was trimmed to nothing and filters nothing.
        if (!search.isEmpty() && !stringAt(row, "title").toLower().contains(search))
            continue;
        if (!withinBound(announcement["publish_at"], call.param("p_publish_from"),
                         call.param("p_publish_to"))
            || !withinBound(announcement["expires_at"], call.param("p_expires_from"),
                            call.param("p_expires_to")))
            continue;
        rows.push_back(row);
    }
    return rows;
}

// Creates a draft when p_id is null and edits an existing one otherwise. Title, message and
// category are checked before the first write, so refused input leaves no half-made announcement.
Json upsertDraft(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call, "office");
    const Json &p = call.params;
    const QString title = stringAt(p, "p_title").trimmed();
    const QString body = stringAt(p, "p_body").trimmed();
    if (title.isEmpty() || body.isEmpty())
        refuse(QStringLiteral("An announcement needs a title and a message."), "22023");
    const QString categoryId = stringAt(p, "p_category_id");
    // A category of another company is refused like an unknown one. 23503 is PostgreSQL's code for
    // a foreign key violation.
    if (!findRow(*call.backend, kCategories, [&](const Json &row) {
            return stringAt(row, "id") == categoryId && stringAt(row, "company_id") == companyId;
        }))
        refuse(QStringLiteral("Invalid announcement category for this company."), "23503");
    const QString now = commsNowText();
    Json announcement;
    if (call.param("p_id").is_null()) {
        // Inserted without current_version_id, since the version needs this row's id first. The
        // update at the end closes the circle.
        announcement = firstRow(call.backend->insertRows(
            kAnnouncements,
            Json{{"company_id", companyId},
                 {"category_id", categoryId},
                 {"status", "draft"},
                 {"expires_at", call.param("p_expires_at")},
                 {"requires_acknowledgement", call.param("p_requires_acknowledgement")},
                 {"created_by", call.caller.userId}}));
    } else {
        announcement = announcementOf(*call.backend, companyId, stringAt(p, "p_id"));
        // Published, scheduled and archived announcements keep their wording, so what drivers have
        // confirmed cannot change under their receipts.
        if (stringAt(announcement, "status") != QLatin1String("draft"))
            refuse(QStringLiteral("Only drafts can be edited."), "P0001");
    }
    const QString id = stringAt(announcement, "id");
    const Json version{
        {"company_id", companyId},
        {"announcement_id", id},
        {"version_number", 1},
        {"title", title},
        {"summary", call.param("p_summary")},
        {"body", body},
        {"severity", call.param("p_severity").is_null() ? Json("info") : call.param("p_severity")},
        {"requires_acknowledgement", call.param("p_requires_acknowledgement")},
        {"is_current", true},
        {"created_by", call.caller.userId}};
    QString versionId = stringAt(announcement, "current_version_id");
    // Empty for a newly inserted announcement. Otherwise the draft's version is rewritten in
    // place, so repeated saves do not pile up versions.
    if (versionId.isEmpty()) {
        versionId = stringAt(firstRow(call.backend->insertRows(kVersions, version)), "id");
    } else {
        Json changes = version;
        // The stored number stays as it is; without this line an edit would set it back to 1.
        changes.erase("version_number");
        updateRowsWith(*call.backend, kVersions, rowWithId(versionId), changes);
    }
    // Links the version and, for an edited draft, carries the category, expiry and acknowledgement
    // flag over as well. For a new one those three repeat what was just inserted.
    announcement = updateRowsWith(
        *call.backend, kAnnouncements, rowWithId(id),
        Json{{"category_id", categoryId},
             {"expires_at", call.param("p_expires_at")},
             {"requires_acknowledgement", call.param("p_requires_acknowledgement")},
             {"current_version_id", versionId},
             {"updated_at", now}});
    return detailOf(*call.backend, announcement);
}

// Sets who receives an announcement. inAudience reads the scope row on each call, so a saved
// change takes effect at once, for a published announcement as well.
Json setRecipientScope(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call, "office");
    const Json &p = call.params;
    const Json announcement
        = announcementOf(*call.backend, companyId, stringAt(p, "p_announcement_id"));
    const QString id = stringAt(announcement, "id");
    // Anything but an array becomes an empty list, so the stored columns can be iterated by
    // inAudience.
    const auto listOr = [](const Json &value) { return value.is_array() ? value : Json::array(); };
    // The recipients named are the workplace's own drivers, depots and shifts.
    for (const Json &driverId : listOr(call.param("p_driver_ids"))) {
        // One id that is not an active driver of this company refuses the whole call. The checks
        // all run before the scope is written, so the earlier audience stays intact.
        if (!driverId.is_string()
            || !workplace::activeMembership(*call.backend, platform::json::string(driverId),
                                            companyId, "driver"))
            refuse(QStringLiteral("Driver not found."), "P0002");
    }
    // Depots and shifts get the same test with a different parameter, table and message. Ids are
    // compared as JSON values, so a number does not match a text id with the same digits.
    for (const auto &[param, table, missing] :
         {std::tuple{"p_depot_ids", "depots", "Depot not found."},
          std::tuple{"p_shift_ids", "shifts", "Shift not found."}}) {
        for (const Json &recordId : listOr(call.param(param))) {
            const QList<Json> rows
                = workplace::companyRows(*call.backend, QLatin1String(table), companyId);
            if (std::none_of(rows.cbegin(), rows.cend(),
                             [&](const Json &row) { return row.value("id", Json()) == recordId; }))
                refuse(QString::fromLatin1(missing), "P0002");
        }
    }
    // All three lists are stored whatever the type, but inAudience reads only the one its type
    // names. With selected_depots, a driver_ids list is kept and has no effect.
    const Json scope{{"announcement_id", id},
                     {"company_id", companyId},
                     {"scope_type",
                      call.param("p_scope_type").is_null() ? Json("all_active_drivers")
                                                           : call.param("p_scope_type")},
                     {"driver_ids", listOr(call.param("p_driver_ids"))},
                     {"depot_ids", listOr(call.param("p_depot_ids"))},
                     {"shift_ids", listOr(call.param("p_shift_ids"))},
                     {"updated_at", commsNowText()}};
    // Keeps one scope row per announcement. scopeOf takes the first match, so a second row could
    // leave an old audience in force.
    if (scopeOf(*call.backend, id))
        updateRowsWith(
            *call.backend, kScopes,
            [&](const Json &row) { return stringAt(row, "announcement_id") == id; }, scope);
    else
        call.backend->insertRows(kScopes, scope);
    return detailOf(*call.backend, announcement);
}

// Publishes or archives, depending on the flag. Publishing needs a draft or scheduled
// announcement, which stops an archived one from returning; archiving accepts any status.
Json changeStatus(const RpcCall &call, bool publishing)
{
    const QString companyId = workplace::callerCompanyId(call, "office");
    const Json announcement
        = announcementOf(*call.backend, companyId, stringAt(call.params, "p_announcement_id"));
    const QString status = stringAt(announcement, "status");
    const QString now = commsNowText();
    Json changes{{"updated_at", now}};
    if (publishing) {
        if (status != QLatin1String("draft") && status != QLatin1String("scheduled"))
            refuse(QStringLiteral("Only drafts can be published."), "P0001");
        const std::optional<platform::DateTime> publishAt
            = platform::DateTime::parseIso8601(stringAt(announcement, "publish_at"));
        // A publish_at still ahead makes this a schedule. Called at 09:00 with publish_at 12:00
        // the status becomes "scheduled"; called again at 12:05 it becomes "published" and
        // publish_at stays 12:00. With no publish_at it is published now and stamped with the
        // present time.
        const bool later = publishAt && platform::Clock::nowUtc() < *publishAt;
        changes["status"] = later ? "scheduled" : "published";
        if (!publishAt)
            changes["publish_at"] = now;
        changes["published_by"] = call.caller.userId;
    } else {
        // Status and archived_at are set together, and commsIsLive tests both, so drivers lose
        // sight of the announcement at once.
        changes["status"] = "archived";
        changes["archived_at"] = now;
    }
    const Json updated = updateRowsWith(*call.backend, kAnnouncements,
                                        rowWithId(stringAt(announcement, "id")), changes);
    return detailOf(*call.backend, updated);
}

} // namespace

// Clients reach the handlers by these names, so a renamed string breaks its callers without any
// compile error.
void registerCommsFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("request_test_notification"), requestTestNotification);
    backend.registerRpc(QStringLiteral("get_test_notification_status"), testNotificationStatus);
    backend.registerRpc(QStringLiteral("count_active_company_drivers"), countActiveDrivers);
    backend.registerRpc(QStringLiteral("send_office_driver_broadcast"), sendBroadcast);

    backend.registerRpc(QStringLiteral("list_driver_announcements"), listDriverAnnouncements);
    // Opening the page does not record a view; the client reports that separately through
    // record_announcement_view.
    backend.registerRpc(QStringLiteral("get_driver_announcement"), [](const RpcCall &call) {
        const QString companyId = workplace::callerCompanyId(call, "driver");
        const Json announcement
            = visibleToDriver(call, companyId, stringAt(call.params, "p_announcement_id"));
        // The driver's page shows whether they still owe an acknowledgement.
        Json detail = detailOf(*call.backend, announcement);
        detail["announcement"]["driver_read_state"]
            = readStateOf(*call.backend, announcement, call.caller.userId);
        return detail;
    });
    backend.registerRpc(QStringLiteral("record_announcement_view"),
                        [](const RpcCall &call) { return recordReceipt(call, false); });
    backend.registerRpc(QStringLiteral("acknowledge_announcement"),
                        [](const RpcCall &call) { return recordReceipt(call, true); });
    backend.registerRpc(QStringLiteral("list_announcement_recipient_status"), recipientStatus);
    backend.registerRpc(QStringLiteral("get_announcement_dashboard_summary"), dashboardSummary);
    backend.registerRpc(QStringLiteral("list_office_announcements"), listOfficeAnnouncements);
    // Unlike the driver's call, this one skips the live and audience tests, so the office can open
    // drafts and archived announcements.
    backend.registerRpc(QStringLiteral("get_office_announcement"), [](const RpcCall &call) {
        const QString companyId = workplace::callerCompanyId(call, "office");
        return detailOf(
            *call.backend,
            announcementOf(*call.backend, companyId, stringAt(call.params, "p_announcement_id")));
    });
    backend.registerRpc(QStringLiteral("list_announcement_categories"), [](const RpcCall &call) {
        const QString companyId = workplace::callerCompanyId(call, "office");
        // This listing may write: the defaults must exist before the rows are read, or a new
        // company's first listing would come back empty.
        ensureBuiltinAnnouncementCategories(*call.backend, companyId);
        QList<Json> all = call.backend->rows(kCategories);
        std::sort(all.begin(), all.end(), [](const Json &a, const Json &b) {
            return a.value("display_order", 0) < b.value("display_order", 0);
        });
        const bool includeInactive = call.params.value("p_include_inactive", false);
        Json rows = Json::array();
        for (const Json &row : all) {
            // A row without an active column counts as active, and inactive ones appear only when
            // p_include_inactive is true.
            if (stringAt(row, "company_id") == companyId
                && (includeInactive || row.value("active", true)))
                rows.push_back(row);
        }
        return rows;
    });
    backend.registerRpc(QStringLiteral("upsert_announcement_draft"), upsertDraft);
    backend.registerRpc(QStringLiteral("set_announcement_recipient_scope"), setRecipientScope);
    backend.registerRpc(QStringLiteral("publish_announcement"),
                        [](const RpcCall &call) { return changeStatus(call, true); });
    backend.registerRpc(QStringLiteral("archive_announcement"),
                        [](const RpcCall &call) { return changeStatus(call, false); });
}

} // namespace localbackend::functions
