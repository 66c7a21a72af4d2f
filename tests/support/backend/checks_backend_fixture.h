#pragma once

#include <QString>

#include "fleet/vehicle.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace checkstest {

inline const QString &kCompanyA = testsupport::kCompany;
inline const QString kCompanyB = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");
inline const QString kVan = QStringLiteral("5a000000-0000-4000-8000-000000000001");
inline const QString kRestrictedVan = QStringLiteral("5a000000-0000-4000-8000-000000000002");
inline const QString kBrokenVan = QStringLiteral("5a000000-0000-4000-8000-000000000003");
inline const QString kOtherWorkplaceVan = QStringLiteral("5a000000-0000-4000-8000-000000000004");
inline const QString kAmysShift = QStringLiteral("6b000000-0000-4000-8000-000000000001");
inline const QString kBensShift = QStringLiteral("6b000000-0000-4000-8000-000000000002");

// The signed-in workplace (A) with three vans (available, restricted, out of service) and a
// shift for Amy and for Ben; workplace B with one van. The client is signed in as Amy and the
// session reports her in workplace A.
class ChecksBackendFixture : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override;
    void seedWorkplace() override;

    // The vehicle as the app reads it from its row.
    Vehicle vehicle(const QString &id);
    // How many requests since the log was last cleared had the text in their path.
    qsizetype requestsTo(const QString &pathPart);
};

} // namespace checkstest
