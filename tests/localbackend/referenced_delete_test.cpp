/*
 * Checks that a delete over the REST interface respects the foreign key from walkaround checks to
 * vehicles. The fixture seeds one company, two vans and a check on one of them, and the tests then
 * send deletes and look at both the reply and the rows left in the backend. One test has a delete
 * refused, the other removes the rows in an order the key allows.
 */
#include <gtest/gtest.h>

#include "backend_http_test.h"

namespace referenced_delete_test {

namespace {

const QString kDeleteCompany = QStringLiteral("11111111-1111-4111-8111-1111111111d1");
const QString kCheckedVan = QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000d1");
const QString kSpareVan = QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000d2");
const QString kVanCheck = QStringLiteral("cccccccc-0000-4000-8000-0000000000d1");

// Two vans, one with a walkaround check, in one workplace; requests as an operator's script.
class ReferencedDeletes : public BackendHttpTest
{
protected:
    void SetUp() override
    {
        BackendHttpTest::SetUp();
        sendAsOperator();
        seed("companies", {{"id", kDeleteCompany}, {"name", "Acme Haulage"}});
        // Only kCheckedVan gets a check below, so one van is held by a reference and the other is
        // free.
        for (const auto &[id, registration] :
             {std::pair{kCheckedVan, "VAN 1"}, std::pair{kSpareVan, "VAN 2"}})
            seed("vehicles",
                 {{"id", id}, {"company_id", kDeleteCompany}, {"registration", registration}});
        seed("walkaround_checks",
             {{"id", kVanCheck}, {"company_id", kDeleteCompany}, {"vehicle_id", kCheckedVan}});
    }
};

TEST_F(ReferencedDeletes, AVehicleWithChecksIsRefusedAsAForeignKeyViolationAndNothingGoes)
{
    // The filter matches both vans though only one is referenced, so the delete must fail as a
    // whole. The count of 2 at the end shows that the spare van did not go on the way.
    const RawReply refused
        = send("DELETE", "/rest/v1/vehicles?company_id=eq." + enc(kDeleteCompany));

    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json(),
              Json({{"code", "23503"},
                    {"details",
                     QStringLiteral("Key (id)=(%1) is still referenced from table "
                                    "\"walkaround_checks\".")
                         .arg(kCheckedVan)},
                    {"hint", nullptr},
                    {"message",
                     "update or delete on table \"vehicles\" violates foreign key "
                     "constraint \"walkaround_checks_vehicle_id_fkey\" on table "
                     "\"walkaround_checks\""}}));
    EXPECT_EQ(backend().rows("vehicles").size(), 2);
}

TEST_F(ReferencedDeletes, AnUnreferencedRowAndOneWhoseReferencesAreGoneAreDeleted)
{
    EXPECT_EQ(send("DELETE", "/rest/v1/vehicles?id=eq." + enc(kSpareVan)).status, 204);
    EXPECT_EQ(send("DELETE", "/rest/v1/walkaround_checks?id=eq." + enc(kVanCheck)).status, 204);
    // This van can go now only because the line before removed the one check that referred to it.
    EXPECT_EQ(send("DELETE", "/rest/v1/vehicles?id=eq." + enc(kCheckedVan)).status, 204);
    EXPECT_TRUE(backend().rows("vehicles").isEmpty());
}

} // namespace

} // namespace referenced_delete_test
