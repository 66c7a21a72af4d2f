/*
 * Builds a populated local backend for checks tests and gives them helpers to change who is signed
 * in and to look at the result. SetUp writes companies, members, vehicles and shifts straight into
 * the backend, then configures the client and signs in through it. The user ids made along the way
 * tie the auth accounts, profiles, memberships and shifts together. Tests can then call the code
 * under test and read back stored rows or count the requests logged since the last sign-in.
 */
#pragma once

#include <QList>
#include <QString>

#include "backend/supabase_client_provider.h"
#include "fleet/vehicle_rows.h"
#include "localbackend/functions/functions.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/fake_session_state.h"

namespace checkstest {

inline const QString kCompanyA = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
inline const QString kCompanyB = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");
inline const QString kVan = QStringLiteral("5a000000-0000-4000-8000-000000000001");
inline const QString kRestrictedVan = QStringLiteral("5a000000-0000-4000-8000-000000000002");
inline const QString kBrokenVan = QStringLiteral("5a000000-0000-4000-8000-000000000003");
inline const QString kOtherWorkplaceVan = QStringLiteral("5a000000-0000-4000-8000-000000000004");
inline const QString kAmysShift = QStringLiteral("6b000000-0000-4000-8000-000000000001");
inline const QString kBensShift = QStringLiteral("6b000000-0000-4000-8000-000000000002");
inline const QString kPassword = QStringLiteral("correct horse battery");

// The local backend with every server function registered and the client configured: workplace
// A with an office member (Olive), two drivers (Amy, Ben), three vans (available, restricted,
// out of service) and a shift for each driver; workplace B with one van. The client is signed
// in as Amy and the session reports her in workplace A.
class ChecksBackendFixture : public testsupport::ConfiguredBackendFixture
{
protected:
    // The order matters: the backend functions are registered on what the base SetUp prepares,
    // shifts need the ids returned by member(), and signing in needs both a configured client and
    // an existing account.
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        localbackend::functions::registerAll(backend());
        seed(QStringLiteral("companies"),
             Json::array({Json{{"id", kCompanyA}, {"name", "Alpha Haulage"}},
                          Json{{"id", kCompanyB}, {"name", "Bravo Freight"}}}));
        office = member("olive@alpha.example", "Olive Office", "office", kCompanyA);
        amy = member("amy@alpha.example", "Amy Driver", "driver", kCompanyA);
        ben = member("ben@alpha.example", "Ben Driver", "driver", kCompanyA);
        seed(QStringLiteral("vehicles"),
             Json::array({vehicleRow(kVan, kCompanyA, "AB12 CDE", "available"),
                          vehicleRow(kRestrictedVan, kCompanyA, "RS12 TRC", "restricted"),
                          vehicleRow(kBrokenVan, kCompanyA, "OU75 SVC", "outOfService"),
                          vehicleRow(kOtherWorkplaceVan, kCompanyB, "BB99 BBB", "available")}));
        seed(QStringLiteral("shifts"),
             Json::array({shiftRow(kAmysShift, amy), shiftRow(kBensShift, ben)}));
        configureClient();
        signInAs(UserRole::driver, amy);
    }

    // Creates the auth account first, because its generated id keys both the profile and the
    // membership. Every account gets kPassword, which signInAs relies on. The role here goes into
    // the stored membership row.
    QString member(const char *email, const char *name, const char *role, const QString &company)
    {
        const QString id = createUser(QString::fromLatin1(email), kPassword);
        seed(QStringLiteral("profiles"),
             Json{{"id", id}, {"display_name", name}, {"email", email}});
        seed(QStringLiteral("company_memberships"),
             Json{{"company_id", company}, {"user_id", id}, {"role", role}});
        return id;
    }

    // The row has no checklist template column, so each seeded vehicle starts unassigned. The
    // template service tests depend on that.
    static Json vehicleRow(const QString &id, const QString &company, const char *registration,
                           const char *status)
    {
        return Json{{"id", id},
                    {"company_id", company},
                    {"registration", registration},
                    {"operational_status", status},
                    {"odometer_unit", "miles"},
                    {"vehicle_type", "van"}};
    }

    // The company is fixed to workplace A, so the driver passed in should be a member there. Each
    // shift lasts eight hours, 08:00 to 16:00 UTC.
    static Json shiftRow(const QString &id, const QString &driver)
    {
        return Json{{"id", id},
                    {"company_id", kCompanyA},
                    {"driver_id", driver},
                    {"scheduled_start", "2026-12-15T08:00:00Z"},
                    {"scheduled_end", "2026-12-15T16:00:00Z"}};
    }

    // The vehicle as the app reads it from its row.
    Vehicle vehicle(const QString &id)
    {
        for (const Json &row : backend().rows(QStringLiteral("vehicles"))) {
            if (platform::json::stringAt(row, "id") == id)
                return SupabaseRowMappers::vehicleFromRow(row);
        }
        // An unknown id marks the test as failed but does not stop it; the caller goes on with a
        // default Vehicle.
        ADD_FAILURE() << "no vehicle " << id.toStdString();
        return {};
    }

    // Signs the client in as the user and makes the session report them in workplace A.
    void signInAs(UserRole role, const QString &userId)
    {
        const std::optional<Json> account = backend().user(userId);
        // A fatal assertion returns from the enclosing function, which is why this helper returns
        // void.
        ASSERT_TRUE(account.has_value());
        testsupport::awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
            platform::json::stringAt(*account, "email"), kPassword));
        // Drops the sign-in traffic, so requestsTo counts only what the test does afterwards.
        backend().clearRequestLog();
        AppUser user;
        user.id = userId;
        user.role = role;
        user.companyId = kCompanyA;
        session.user = user;
        // The session role comes from the argument and not from the stored membership, so callers
        // pass the role the user was seeded with.
        CompanyMembership membership;
        membership.id = QStringLiteral("9d000000-0000-4000-8000-000000000001");
        membership.companyId = kCompanyA;
        membership.role = role;
        session.membership = membership;
    }

    // Matches any part of the path. Asking for "company_checklist_templates" also counts calls to
    // "rpc/seed_company_checklist_templates".
    qsizetype requestsTo(const QString &pathPart)
    {
        qsizetype count = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog())
            count += request.path.contains(pathPart) ? 1 : 0;
        return count;
    }

    testsupport::FakeSessionState session;
    QString office;
    QString amy;
    QString ben;
};

} // namespace checkstest
