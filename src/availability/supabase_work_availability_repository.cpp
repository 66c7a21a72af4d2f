/*
 * Lets drivers manage their own work availability offers and the office list them, with one server
 * function call per method. Each method checks the profile, builds its parameters, adds the
 * workplace from m_scope and awaits rpcList or rpcOne. Those two hand back the task of the shared
 * call helper with the offer mapper attached, so failures and row checks are the same for all
 * methods here.
 */
#include "availability/supabase_work_availability_repository.h"

#include "availability/work_availability_offer_rows.h"
#include "backend/repository_call.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

// Used for required instants only; an optional upper bound goes through orNull so that it can stay
// open.
Json instant(const platform::DateTime &value)
{
    return value.toUtcIsoString();
}

// Every failure, a wrong-shaped answer included, becomes the mapped sentence.
QCoro::Task<QList<WorkAvailabilityOffer>> rpcList(QString function, Json params)
{
    return RepositoryCall::mappedListCall(std::move(function), std::move(params),
                                          &SupabaseRowMappers::workAvailabilityOfferFromRow);
}

// An object, or the first of a non-empty list; an empty list has a sentence of its own.
QCoro::Task<WorkAvailabilityOffer> rpcOne(QString function, Json params)
{
    return RepositoryCall::writeFirstCall(std::move(function), std::move(params),
                                          &SupabaseRowMappers::workAvailabilityOfferFromRow);
}

} // namespace

// The role guards run before the first suspension; parameters are built before each await.

SupabaseWorkAvailabilityRepository::SupabaseWorkAvailabilityRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// For the driver's own offers, so no driver id is among the parameters built here. The lower bound
// is required and the upper one may be left open.
QCoro::Task<QList<WorkAvailabilityOffer>> SupabaseWorkAvailabilityRepository::listMyOffers(
    platform::DateTime from, std::optional<platform::DateTime> to, bool includeWithdrawn)
{
    m_scope.requireDriverProfile();
    Json params = Json::object();
    params["p_from"] = instant(from);
    params["p_to"] = orNull(to);
    params["p_include_withdrawn"] = includeWithdrawn;
    QList<WorkAvailabilityOffer> offers
        = co_await rpcList(QStringLiteral("list_my_work_availability_offers"),
                           RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return offers;
}

// The optional id is sent even when unset, as null, and the server function decides between a new
// offer and a change to an old one. Start and end are not compared here.
QCoro::Task<WorkAvailabilityOffer> SupabaseWorkAvailabilityRepository::upsertMyOffer(
    std::optional<QString> id, platform::DateTime start, platform::DateTime end, bool allDay,
    std::optional<QString> notes, WorkAvailabilityKind kind)
{
    m_scope.requireDriverProfile();
    Json params = Json::object();
    params["p_id"] = orNull(id);
    params["p_start_at"] = instant(start);
    params["p_end_at"] = instant(end);
    params["p_all_day"] = allDay;
    params["p_notes"] = orNull(notes);
    // The kind goes out as "available" or "unavailable", the same texts the row mapper reads back.
    params["p_kind"] = workAvailabilityKindWireValue(kind);
    WorkAvailabilityOffer offer
        = co_await rpcOne(QStringLiteral("upsert_my_work_availability_offer"),
                          RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return offer;
}

// Withdrawing returns the offer and not an empty result, so the caller can swap the row in its
// list without loading it again.
QCoro::Task<WorkAvailabilityOffer>
SupabaseWorkAvailabilityRepository::withdrawMyOffer(QString offerId)
{
    m_scope.requireDriverProfile();
    Json params = Json::object();
    params["p_id"] = offerId;
    WorkAvailabilityOffer offer
        = co_await rpcOne(QStringLiteral("withdraw_my_work_availability_offer"),
                          RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return offer;
}

// The office counterpart of listMyOffers. An unset driver id is sent as null. Mind the argument
// order: the upper bound comes last here, after includeWithdrawn.
QCoro::Task<QList<WorkAvailabilityOffer>>
SupabaseWorkAvailabilityRepository::listOffers(std::optional<QString> driverId,
                                               platform::DateTime from, bool includeWithdrawn,
                                               std::optional<platform::DateTime> to)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_from"] = instant(from);
    params["p_to"] = orNull(to);
    params["p_driver_id"] = orNull(driverId);
    params["p_include_withdrawn"] = includeWithdrawn;
    QList<WorkAvailabilityOffer> offers
        = co_await rpcList(QStringLiteral("list_work_availability_offers"),
                           RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return offers;
}
