/*
 * Carries announcement calls to the backend's functions and turns the JSON answers into typed
 * records. The usual path is to check the profile where one is demanded, build the parameters,
 * pass them through inWorkplace, await the call and map the answer. Listing for a driver adds a
 * step: callers asking for the same list on one turn of the event loop share a single read, held
 * in a process-wide map that the first caller fills and clears. Saving a draft takes two writes in
 * a fixed order, and a StateError from the second is rethrown with the stored draft's id.
 */
#include "comms/supabase_announcement_repository.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>
#include <coroutine>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "backend/repository_call.h"
#include "backend/supabase_row_mappers.h"
#include "comms/announcement_rows.h"
#include "platform/errors/errors.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

using RepositoryCall::call;
using SupabaseRowMappers::StrictColumns::orNull;

// The wall clock the value holds, with its offset, so that the backend reads the instant meant
// rather than its own zone's time of that name.
QString boundText(const platform::DateTime &value)
{
    if (value.isUtc())
        return value.toIso8601String();
    const int offset = value.offsetFromUtcSeconds();
    // The size is split from the sign, so that the hour and minute parts are never negative and
    // the sign is written once. An offset of -12600 seconds gives 210 minutes, then 3 and 30, each
    // padded to two digits: "-03:30".
    const int minutes = std::abs(offset) / 60;
    return value.toIso8601String()
        + QStringLiteral("%1%2:%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

AnnouncementReceipt announcementReceiptFrom(const Json &result)
{
    return SupabaseRowMappers::announcementReceiptFromRow(
        SupabaseRowMappers::asJsonObject(result, QStringLiteral("Announcement receipt")));
}

} // namespace

namespace supabase_announcement_repository_detail {

// One read of a driver's announcement list and those waiting for its answer.
struct SharedList
{
    // Set once, after value or failure is filled in; a joiner that finds it true reads the result
    // without suspending.
    bool done = false;
    QList<Announcement> value;
    // What the read threw, kept so that joiners can rethrow it. Null says the read succeeded only
    // once done is true.
    std::exception_ptr failure;
    std::vector<std::coroutine_handle<>> waiting;
};

// Awaiter that parks a coroutine until the shared read is over. It yields nothing itself: answerOf
// looks at the list afterwards, whether it had to wait or not.
struct JoinedList
{
    std::shared_ptr<SharedList> list;
    bool await_ready() const noexcept { return list->done; }
    void await_suspend(std::coroutine_handle<> waiter) { list->waiting.push_back(waiter); }
    void await_resume() const noexcept { }
};

// The reads asked for on this turn of the event loop, by user and parameters.
QHash<QString, std::shared_ptr<SharedList>> &openLists()
{
    // One map for the whole process, shared by all instances of the repository. It has no lock, so
    // its users must stay on one thread.
    static QHash<QString, std::shared_ptr<SharedList>> lists;
    return lists;
}

// Removes the entry only if it still holds this very list. Read A may be dropped at the end of its
// turn and read B stored under the same key before A finishes; A's second call here then finds B
// and leaves it in place.
void forgetList(const QString &key, const std::shared_ptr<SharedList> &list)
{
    if (openLists().value(key) == list)
        openLists().remove(key);
}

// Takes the pointer by value, so the coroutine frame keeps the list alive after the map has
// forgotten it. A joiner gets its own copy of the rows, or the stored failure rethrown.
QCoro::Task<QList<Announcement>> answerOf(std::shared_ptr<SharedList> list)
{
    JoinedList joining{list};
    co_await joining;
    if (list->failure)
        std::rethrow_exception(list->failure);
    QList<Announcement> answer = list->value;
    co_return answer;
}

} // namespace supabase_announcement_repository_detail

namespace sard = supabase_announcement_repository_detail;

// Reports that a draft was saved but setting its recipients failed. Being a StateError, it is
// still caught by handlers of that type, while m_draftId tells which draft to go on with.
AnnouncementAudienceError::AnnouncementAudienceError(QString message, QString draftId)
    : platform::StateError(std::move(message))
    , m_draftId(std::move(draftId))
{ }

SupabaseAnnouncementRepository::SupabaseAnnouncementRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

AnnouncementDetail SupabaseAnnouncementRepository::_detailFromRpc(const Json &result)
{
    return SupabaseRowMappers::announcementDetailFromRow(
        SupabaseRowMappers::asJsonObject(result, QStringLiteral("Announcement detail")));
}

// Callers name Record explicitly, since it cannot be deduced from a plain function pointer passed
// as std::function. An exception from the reader abandons the whole list.
template <typename Record>
QList<Record>
SupabaseAnnouncementRepository::_mapRows(const Json &result,
                                         const std::function<Record(const Json &)> &reader)
{
    QList<Record> records;
    if (result.is_null())
        return records;
    if (!result.is_array())
        throw platform::StateError(QStringLiteral("Expected a list of rows."));
    for (const Json &element : result) {
        if (element.is_object())
            records.append(reader(element));
    }
    return records;
}

QCoro::Task<QList<Announcement>>
SupabaseAnnouncementRepository::listDriverAnnouncements(std::optional<QString> filter)
{
    m_scope.requireDriverProfile();
    Json params = Json::object();
    params["p_filter"] = orNull(filter);
    params = RepositoryCall::inWorkplace(m_scope, params);
    // The home's task badge and its outstanding card ask for the same list as its load ends:
    // a caller on the same turn of the event loop joins the read already sent. One asking on a
    // later turn reads anew, so whatever changed since it was told of is always read.
    const std::optional<AppUser> user = m_scope.currentProfile();
    // Built from the parameters as they will be sent, after inWorkplace, so a different filter
    // makes a different key. The user's id keeps two accounts in one process apart; without a
    // profile that part is empty.
    const QString key
        = (user ? user->id : QString()) + QLatin1Char('|') + QString::fromStdString(params.dump());
    if (std::shared_ptr<sard::SharedList> open = sard::openLists().value(key)) {
        QList<Announcement> joined = co_await sard::answerOf(open);
        co_return joined;
    }
    const auto list = std::make_shared<sard::SharedList>();
    // Stored before the first co_await: another caller on this turn can run only once this
    // coroutine suspends, and must find the entry by then.
    sard::openLists().insert(key, list);
    // Fires when control is back in the event loop, closing the list to newcomers while the read
    // may still be out; joiners already waiting are unaffected. With no application object, the
    // entry stays until the read ends.
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [key, list] { sard::forgetList(key, list); });
    try {
        const Json result = co_await call(QStringLiteral("list_driver_announcements"), params);
        list->value = _mapRows<Announcement>(result, &SupabaseRowMappers::announcementFromRow);
    } catch (...) {
        // Kept rather than thrown on the spot, because the waiters must be resumed first; leaving
        // early would keep them suspended for good.
        list->failure = std::current_exception();
    }
    // The order matters: done comes first so that a joiner not yet parked will not suspend, and
    // the entry goes before the waiters run, so that one asking again does not get this finished
    // read.
    list->done = true;
    sard::forgetList(key, list);
    // The handles are moved out first, so the loop runs over its own vector whatever the resumed
    // coroutines do. Each runs inside resume() until it next suspends or ends.
    for (std::coroutine_handle<> waiter : std::exchange(list->waiting, {}))
        waiter.resume();
    if (list->failure)
        std::rethrow_exception(list->failure);
    QList<Announcement> answer = list->value;
    co_return answer;
}

QCoro::Task<AnnouncementDetail>
SupabaseAnnouncementRepository::getDriverAnnouncement(QString announcementId)
{
    m_scope.requireDriverProfile();
    const Json params{{"p_announcement_id", announcementId}};
    const Json result = co_await call(QStringLiteral("get_driver_announcement"),
                                      RepositoryCall::inWorkplace(m_scope, params));
    co_return _detailFromRpc(result);
}

QCoro::Task<AnnouncementReceipt> SupabaseAnnouncementRepository::recordView(QString announcementId,
                                                                            QString versionId)
{
    m_scope.requireDriverProfile();
    const Json params{{"p_announcement_id", announcementId}, {"p_version_id", versionId}};
    const AnnouncementReceipt stored
        = co_await receipt(QStringLiteral("record_announcement_view"), params);
    co_return stored;
}

QCoro::Task<AnnouncementReceipt>
SupabaseAnnouncementRepository::acknowledge(QString announcementId, QString versionId,
                                            QString wordingSnapshot)
{
    m_scope.requireDriverProfile();
    const Json params{{"p_announcement_id", announcementId},
                      {"p_version_id", versionId},
                      {"p_wording_snapshot", wordingSnapshot}};
    const AnnouncementReceipt stored
        = co_await receipt(QStringLiteral("acknowledge_announcement"), params);
    co_return stored;
}

QCoro::Task<AnnouncementReceipt> SupabaseAnnouncementRepository::receipt(QString function,
                                                                         Json params)
{
    return RepositoryCall::mappedCall(std::move(function),
                                      RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                      &announcementReceiptFrom);
}

QCoro::Task<DriverAnnouncementSummary> SupabaseAnnouncementRepository::getDriverSummary()
{
    m_scope.requireDriverProfile();
    // The summary is worked out from the unfiltered list, so it joins an unfiltered read already
    // sent on this turn instead of costing another.
    const QList<Announcement> announcements = co_await listDriverAnnouncements(std::nullopt);
    co_return DriverAnnouncementSummary::fromAnnouncements(announcements);
}

QCoro::Task<QList<AnnouncementRecipientStatusRow>>
SupabaseAnnouncementRepository::listRecipientStatus(QString announcementId)
{
    const Json params{{"p_announcement_id", announcementId}};
    const Json result = co_await call(QStringLiteral("list_announcement_recipient_status"),
                                      RepositoryCall::inWorkplace(m_scope, params));
    co_return _mapRows<AnnouncementRecipientStatusRow>(
        result, &SupabaseRowMappers::announcementRecipientStatusFromRow);
}

QCoro::Task<AnnouncementDashboardSummary> SupabaseAnnouncementRepository::getDashboardSummary()
{
    const Json result = co_await call(QStringLiteral("get_announcement_dashboard_summary"),
                                      RepositoryCall::inWorkplace(m_scope, Json::object()));
    co_return SupabaseRowMappers::announcementDashboardFromRow(
        SupabaseRowMappers::asJsonObject(result, QStringLiteral("Announcement dashboard")));
}

QCoro::Task<QList<Announcement>>
SupabaseAnnouncementRepository::listOfficeAnnouncements(OfficeAnnouncementFilter filter)
{
    Json params = Json::object();
    // An unset filter is sent as an explicit null rather than left out, so the same set of
    // parameter names goes out on every call. The date bounds pass through boundText to carry
    // their offset.
    params["p_status"]
        = filter.status ? Json(AnnouncementPublicationStatusX::wireValue(*filter.status)) : Json();
    params["p_category_id"] = orNull(filter.categoryId);
    params["p_severity"] = nullptr;
    params["p_search"] = orNull(filter.search);
    params["p_publish_from"] = orNull(filter.publishFrom, boundText);
    params["p_publish_to"] = orNull(filter.publishTo, boundText);
    params["p_expires_from"] = orNull(filter.expiryFrom, boundText);
    params["p_expires_to"] = orNull(filter.expiryTo, boundText);
    const Json result = co_await call(QStringLiteral("list_office_announcements"),
                                      RepositoryCall::inWorkplace(m_scope, params));
    co_return _mapRows<Announcement>(result, &SupabaseRowMappers::announcementFromRow);
}

QCoro::Task<AnnouncementDetail>
SupabaseAnnouncementRepository::getOfficeAnnouncement(QString announcementId)
{
    const Json params{{"p_announcement_id", announcementId}};
    const Json result = co_await call(QStringLiteral("get_office_announcement"),
                                      RepositoryCall::inWorkplace(m_scope, params));
    co_return _detailFromRpc(result);
}

QCoro::Task<QList<AnnouncementCategory>>
SupabaseAnnouncementRepository::listCategories(bool includeInactive)
{
    const Json params{{"p_include_inactive", includeInactive}};
    const Json result = co_await call(QStringLiteral("list_announcement_categories"),
                                      RepositoryCall::inWorkplace(m_scope, params));
    co_return _mapRows<AnnouncementCategory>(result,
                                             &SupabaseRowMappers::announcementCategoryFromRow);
}

QCoro::Task<AnnouncementDetail> SupabaseAnnouncementRepository::upsertDraft(AnnouncementDraft draft)
{
    m_scope.requireOfficeProfile();
    Json draftParams = Json::object();
    draftParams["p_id"] = orNull(draft.id);
    draftParams["p_category_id"] = draft.categoryId;
    draftParams["p_title"] = draft.title;
    draftParams["p_summary"] = orNull(draft.summary);
    draftParams["p_body"] = draft.body;
    draftParams["p_severity"] = AnnouncementSeverityX::wireValue(draft.severity);
    draftParams["p_requires_acknowledgement"] = draft.requiresAcknowledgement;
    draftParams["p_expires_at"] = orNull(draft.expiresAt);
    // This write must come first, because its answer supplies the id that the scope write needs; a
    // new draft has none until then.
    const AnnouncementDetail draftDetail
        = co_await officeDetailWrite(QStringLiteral("upsert_announcement_draft"), draftParams);

    Json scopeParams = Json::object();
    scopeParams["p_announcement_id"] = draftDetail.announcement.id;
    scopeParams["p_scope_type"] = AnnouncementRecipientScopeTypeX::wireValue(draft.scopeType);
    scopeParams["p_driver_ids"] = platform::json::fromStringList(draft.driverIds);
    scopeParams["p_depot_ids"] = platform::json::fromStringList(draft.depotIds);
    scopeParams["p_shift_ids"] = platform::json::fromStringList(draft.shiftIds);
    try {
        // This answer is returned, not draftDetail, which was made before the recipients were set.
        const AnnouncementDetail scoped = co_await officeDetailWrite(
            QStringLiteral("set_announcement_recipient_scope"), scopeParams);
        co_return scoped;
    } catch (const platform::StateError &error) {
        // The draft is stored: the caller must know which, or a retry would make another.
        throw AnnouncementAudienceError(error.message(), draftDetail.announcement.id);
    }
}

QCoro::Task<Announcement>
SupabaseAnnouncementRepository::publishAnnouncement(QString announcementId)
{
    m_scope.requireOfficeProfile();
    const Json params{{"p_announcement_id", announcementId}};
    const AnnouncementDetail detail
        = co_await officeDetailWrite(QStringLiteral("publish_announcement"), params);
    co_return detail.announcement;
}

QCoro::Task<Announcement>
SupabaseAnnouncementRepository::archiveAnnouncement(QString announcementId)
{
    m_scope.requireOfficeProfile();
    const Json params{{"p_announcement_id", announcementId}};
    const AnnouncementDetail detail
        = co_await officeDetailWrite(QStringLiteral("archive_announcement"), params);
    co_return detail.announcement;
}

QCoro::Task<AnnouncementDetail> SupabaseAnnouncementRepository::officeDetailWrite(QString function,
                                                                                  Json params)
{
    return RepositoryCall::mappedCall(std::move(function),
                                      RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                      &_detailFromRpc);
}
