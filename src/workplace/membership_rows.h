#pragma once

#include <QList>
#include <QString>

#include "platform/json/json.h"
#include "workplace/company_membership.h"
#include "workplace/membership_session_bootstrap.h"

// Readers of the session bootstrap: company_memberships rows (with the embedded company name)
// and the profiles row.
namespace SupabaseRowMappers {

// Fails with a StateError for a missing or invalid role, company id or id, checked in that order.
CompanyMembership membershipFromRow(const Json &row);
// Text columns must hold text or null (a TypeError otherwise).
MembershipSessionBootstrap sessionBootstrapFromProfileRow(const QString &userId,
                                                          const Json &profileRow,
                                                          QList<CompanyMembership> memberships);

} // namespace SupabaseRowMappers
