/*
 * Tests how a server function finds the workplace its caller acts for, and how company rows are
 * listed and updated, by calling the workplace helpers directly without HTTP. The fixture fills a
 * backend with one company and four members, active and former, and callAs builds the call a given
 * user would make. Lookups are checked in two forms: callerMembership answers with an optional,
 * callerCompanyId with an id or a thrown RestError. The last test covers updateCompanyRow,
 * including a change that the store refuses.
 */
#include "localbackend/functions/caller_workplace.h"

#include <gtest/gtest.h>

#include "localbackend/functions/functions.h"
#include "localbackend/local_backend.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace caller_workplace_test {

namespace {

using localbackend::AuthIdentity;
using localbackend::LocalBackend;
using localbackend::LocalBackendOptions;
using localbackend::RpcCall;
namespace workplace = localbackend::functions::workplace;

const QString kCompany = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kOffice = QStringLiteral("22222222-2222-4222-8222-222222222201");
const QString kFormerOffice = QStringLiteral("22222222-2222-4222-8222-222222222202");
const QString kDriver = QStringLiteral("22222222-2222-4222-8222-222222222203");
const QString kFormerDriver = QStringLiteral("22222222-2222-4222-8222-222222222204");

// GoogleTest builds a new fixture object for each test, so each starts with its own backend and
// the same four memberships, and rows added by one test are not seen by another.
class CallerWorkplace : public ::testing::Test
{
protected:
    CallerWorkplace()
        : backend(LocalBackendOptions::generated())
    {
        localbackend::functions::registerAll(backend);
        // The company and the profiles go in before the memberships, which refer to both by id.
        backend.insertRows(QStringLiteral("companies"),
                           Json{{"id", kCompany}, {"name", "Solent Freight"}});
        for (const QString &user : {kOffice, kFormerOffice, kDriver, kFormerDriver})
            backend.insertRows(QStringLiteral("profiles"), Json{{"id", user}});
        member(kOffice, "office", true);
        member(kFormerOffice, "office", false);
        member(kDriver, "driver", true);
        member(kFormerDriver, "driver", false);
    }

    void member(const QString &user, const char *role, bool active)
    {
        backend.insertRows(QStringLiteral("company_memberships"),
                           Json{{"company_id", kCompany},
                                {"user_id", user},
                                {"role", role},
                                {"is_active", active}});
    }

    // Builds the call by hand, with the identity already settled and no token involved. The
    // parameters start empty, so the call names no workplace until a test adds p_company_id. It
    // points at the fixture's backend and must not outlive it.
    RpcCall callAs(const QString &user)
    {
        AuthIdentity caller;
        caller.role = QStringLiteral("authenticated");
        caller.userId = user;
        return RpcCall{QStringLiteral("any"), Json::object(), caller, &backend};
    }

    LocalBackend backend;
};

TEST_F(CallerWorkplace, OnlyAnActiveMembershipOfTheRoleGrantsTheWorkplace)
{
    struct Case
    {
        QString user;
        const char *role;
        bool granted;
    };
    // A null role means that any role will do. The driver is refused as "office" although the
    // membership is active, and the former members are refused even when no role is asked for. The
    // empty user id stands for a caller who is not signed in.
    const Case cases[] = {
        {kOffice, "office", true},        {kOffice, nullptr, true},
        {kFormerOffice, "office", false}, {kFormerOffice, nullptr, false},
        {kDriver, "office", false},       {kDriver, "driver", true},
        {kFormerDriver, nullptr, false},  {QString(), nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toStdString() + " as " + (c.role ? c.role : "any role"));
        const RpcCall call = callAs(c.user);
        if (c.granted) {
            EXPECT_EQ(workplace::callerCompanyId(call, c.role), kCompany);
        } else {
            // A refusal is a thrown RestError, so reaching the line after the call means that the
            // workplace was granted by mistake.
            try {
                workplace::callerCompanyId(call, c.role);
                ADD_FAILURE() << "granted";
            } catch (const platform::RestError &error) {
                EXPECT_EQ(error.code(), QStringLiteral("42501"));
            }
        }
    }
}

TEST_F(CallerWorkplace, ACallIsAnsweredForTheWorkplaceItNamesAndUnnamedOnlyWhereOneIsMeant)
{
    const QString sister = QStringLiteral("11111111-1111-4111-8111-111111111112");
    const QString stranger = QStringLiteral("11111111-1111-4111-8111-111111111113");
    const QString both = QStringLiteral("22222222-2222-4222-8222-222222222205");
    const QString mixed = QStringLiteral("22222222-2222-4222-8222-222222222206");
    const QString leftSister = QStringLiteral("22222222-2222-4222-8222-222222222207");
    for (const QString &company : {sister, stranger})
        backend.insertRows(QStringLiteral("companies"), Json{{"id", company}, {"name", "Other"}});
    // Does what member() does, but for a company of the test's choice, so that one user can belong
    // to two workplaces.
    const auto join = [&](const QString &user, const QString &company, const char *role,
                          bool active) {
        backend.insertRows(
            QStringLiteral("company_memberships"),
            Json{
                {"company_id", company}, {"user_id", user}, {"role", role}, {"is_active", active}});
    };
    for (const QString &user : {both, mixed, leftSister})
        backend.insertRows(QStringLiteral("profiles"), Json{{"id", user}});
    // Office in both workplaces; a driver of the first who runs the office of the second; an
    // office member whose membership of the second has ended.
    join(both, kCompany, "office", true);
    join(both, sister, "office", true);
    join(mixed, kCompany, "driver", true);
    join(mixed, sister, "office", true);
    join(leftSister, kCompany, "office", true);
    join(leftSister, sister, "office", false);

    struct Case
    {
        const char *name;
        QString user;
        QString named; // empty: the call names no workplace
        const char *role;
        QString answered; // empty: refused
    };
    // An unnamed call is answered only if exactly one active membership fits the role. For mixed,
    // "office" leaves just sister and "driver" just kCompany, but a null role fits both and is
    // refused. For leftSister the ended membership does not count, which leaves kCompany as the
    // only one. A named workplace must still be one where the caller holds the role, so mixed is
    // refused office work at kCompany.
    const Case cases[] = {
        {"a member of two names the first", both, kCompany, "office", kCompany},
        {"a member of two names the second", both, sister, "office", sister},
        {"a member of two names none", both, {}, "office", {}},
        {"a member of two names none for any role", both, {}, nullptr, {}},
        {"a member of two names a stranger", both, stranger, "office", {}},
        {"a member of one names none", kOffice, {}, "office", kCompany},
        {"a member of one names another", kOffice, sister, "office", {}},
        {"the driver names the office workplace", mixed, sister, "office", sister},
        {"the driver names the driving workplace for office work", mixed, kCompany, "office", {}},
        {"the driver names the driving workplace", mixed, kCompany, "driver", kCompany},
        {"the one office membership needs no name", mixed, {}, "office", sister},
        {"the one driver membership needs no name", mixed, {}, "driver", kCompany},
        {"two memberships of any role need a name", mixed, {}, nullptr, {}},
        {"an ended membership grants nothing when named", leftSister, sister, "office", {}},
        {"an ended membership leaves one to mean", leftSister, {}, "office", kCompany},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RpcCall call = callAs(c.user);
        // The parameter is left out altogether when no workplace is named, not sent as an empty
        // string.
        if (!c.named.isEmpty())
            call.params["p_company_id"] = c.named;
        const std::optional<Json> membership = workplace::callerMembership(call, c.role);
        // A missing membership is turned into an empty string, so that refusals and answers can
        // both be compared with the same column of the table.
        EXPECT_EQ(membership ? membership->value("company_id", QString()) : QString(), c.answered);
        // The same case is put to callerCompanyId, so the two functions cannot drift apart: where
        // one gives no membership, the other must throw.
        if (c.answered.isEmpty()) {
            try {
                workplace::callerCompanyId(call, c.role);
                ADD_FAILURE() << "granted";
            } catch (const platform::RestError &error) {
                EXPECT_EQ(error.code(), QStringLiteral("42501"));
            }
        } else {
            EXPECT_EQ(workplace::callerCompanyId(call, c.role), c.answered);
        }
    }
}

TEST_F(CallerWorkplace, TheWorkplacesActiveDriversLeaveOutTheDeactivated)
{
    // The fixture has two drivers and one of them is inactive, so a list that ignored is_active
    // would have two entries.
    const QList<Json> drivers = workplace::activeMemberships(backend, kCompany, "driver");
    ASSERT_EQ(drivers.size(), 1);
    EXPECT_EQ(drivers.front().value("user_id", QString()), kDriver);
    // With no role given, the active office member and the active driver are both listed, and the
    // two former members are not.
    EXPECT_EQ(workplace::activeMemberships(backend, kCompany).size(), 2);
}

} // namespace

TEST_F(CallerWorkplace, ARowUpdateStampsOnlyTablesThatKeepTheTimeAndNeverEmptiesOne)
{
    const QString document = QStringLiteral("33333333-3333-4333-8333-333333333301");
    const QString vehicle = QStringLiteral("33333333-3333-4333-8333-333333333302");
    // The rows are built up from vehicle to document to versions, each naming the id of the one
    // before.
    backend.insertRows(QStringLiteral("vehicles"),
                       Json{{"id", vehicle}, {"company_id", kCompany}, {"registration", "AB12"}});
    backend.insertRows(QStringLiteral("vehicle_documents"),
                       Json{{"id", document},
                            {"company_id", kCompany},
                            {"vehicle_id", vehicle},
                            {"document_type_id", document},
                            {"title", "MOT"},
                            {"created_by", kOffice}});
    // Both versions start out current and differ only in their id, so the flag shows later which
    // of them an update has touched.
    const QString first = QStringLiteral("44444444-4444-4444-8444-444444444401");
    const QString second = QStringLiteral("44444444-4444-4444-8444-444444444402");
    for (const QString &id : {first, second})
        backend.insertRows(QStringLiteral("vehicle_document_versions"),
                           Json{{"id", id},
                                {"company_id", kCompany},
                                {"document_id", document},
                                {"version_number", 1},
                                {"storage_path", "p"},
                                {"original_filename", "f.pdf"},
                                {"mime_type", "application/pdf"},
                                {"file_size_bytes", 1},
                                {"is_current", true},
                                {"uploaded_by", kOffice}});
    // The versions table keeps no time of change.
    const std::optional<Json> changed = workplace::updateCompanyRow(
        backend, QStringLiteral("vehicle_document_versions"), kCompany, first,
        [](Json &row) { row["is_current"] = false; });
    // The update hands back the changed row. It must not have gained an updated_at, since this
    // table has no such column to keep it in.
    ASSERT_TRUE(changed.has_value());
    EXPECT_FALSE(changed->contains("updated_at"));
    // An update that lost a row, or added a second copy of it, would show in this count.
    EXPECT_EQ(backend.rows(QStringLiteral("vehicle_document_versions")).size(), 2);

    // A change the store refuses leaves every row as it was.
    EXPECT_ANY_THROW(
        workplace::updateCompanyRow(backend, QStringLiteral("vehicle_document_versions"), kCompany,
                                    second, [](Json &row) { row["no_such_column"] = 1; }));
    // Read again after the refused update, which must neither have removed the row it was working
    // on nor left it half changed.
    const QList<Json> rows = backend.rows(QStringLiteral("vehicle_document_versions"));
    ASSERT_EQ(rows.size(), 2);
    for (const Json &row : rows) {
        SCOPED_TRACE(platform::json::stringAt(row, "id").toStdString());
        // Only the first version was changed successfully, so it alone is no longer current. For
        // the first id both sides are false, for the second both are true.
        EXPECT_EQ(row.value("is_current", true), platform::json::stringAt(row, "id") == second);
    }
}

} // namespace caller_workplace_test
