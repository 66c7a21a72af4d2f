#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/json/json.h"

// The company a new office account still has to create, kept until the account has a session.
struct PendingOfficeOnboarding
{
    QString email;
    QString companyName;
    QString displayName;

    Json toJson() const;
    // Null unless every key holds text or null and the e-mail and company name are non-empty.
    static std::optional<PendingOfficeOnboarding> fromJson(const Json &json);

    bool operator==(const PendingOfficeOnboarding &) const = default;
};

// The invite a new driver account still has to redeem, kept until the account has a session.
struct PendingDriverOnboarding
{
    QString email;
    QString inviteCode;
    QString displayName;

    Json toJson() const;
    // Null unless every key holds text or null and the e-mail and invite code are non-empty.
    static std::optional<PendingDriverOnboarding> fromJson(const Json &json);

    bool operator==(const PendingDriverOnboarding &) const = default;
};

// At most one pending office record and one pending driver record, as JSON text in the
// preferences, surviving the wait for an e-mail confirmation and restarts. Reading never fails:
// an unreadable record is no record.
class PendingAuthOnboardingStore
{
public:
    static inline const QString officeKey = QStringLiteral("plimsorra_pending_office_onboarding");
    static inline const QString driverKey = QStringLiteral("plimsorra_pending_driver_onboarding");

    QCoro::Task<> saveOffice(PendingOfficeOnboarding record);
    QCoro::Task<std::optional<PendingOfficeOnboarding>> loadOffice();
    QCoro::Task<> clearOffice();
    QCoro::Task<> saveDriver(PendingDriverOnboarding record);
    QCoro::Task<std::optional<PendingDriverOnboarding>> loadDriver();
    QCoro::Task<> clearDriver();
    // Removes each record whose e-mail, trimmed and lower-cased, is this one.
    QCoro::Task<> clearMatchingEmail(QString email);
};
