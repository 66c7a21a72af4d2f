#include "localbackend/functions/caller_workplace.h"

#include <gtest/gtest.h>

#include "localbackend/functions/functions.h"
#include "localbackend/local_backend.h"
#include "platform/errors/errors.h"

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

class CallerWorkplace : public ::testing::Test
{
protected:
    CallerWorkplace()
        : backend(LocalBackendOptions::generated())
    {
        localbackend::functions::registerAll(backend);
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
            try {
                workplace::callerCompanyId(call, c.role);
                ADD_FAILURE() << "granted";
            } catch (const platform::RestError &error) {
                EXPECT_EQ(error.code(), QStringLiteral("42501"));
            }
        }
    }
}

TEST_F(CallerWorkplace, TheWorkplacesActiveDriversLeaveOutTheDeactivated)
{
    const QList<Json> drivers = workplace::activeMemberships(backend, kCompany, "driver");
    ASSERT_EQ(drivers.size(), 1);
    EXPECT_EQ(drivers.front().value("user_id", QString()), kDriver);
    EXPECT_EQ(workplace::activeMemberships(backend, kCompany).size(), 2);
}

} // namespace

} // namespace caller_workplace_test
