#pragma once

#include <QString>

#include "platform/time/date_time.h"

// A reason the workplace lets drivers give for finishing late, kept by the office.
struct LateClockOutReason
{
    QString id;
    QString companyId;
    // Made from the name when the reason was created and never changed; empty when the row has
    // none.
    QString reasonKey;
    QString name;
    bool active = true; // inactive reasons are not offered to drivers
    int displayOrder = 0; // ascending
    bool countsAsOvertime = true; // choosing it asks for paid overtime
    bool requiresDetails = false; // choosing it requires a free-text detail
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
};

// Keys and default flags of late clock-out reasons.
class LateClockOutReasonDefaults
{
public:
    LateClockOutReasonDefaults() = delete;

    // Trimmed and lower-cased, every run of characters outside a-z and 0-9 (accented letters
    // included) one "_", none at either end; "reason" when nothing is left.
    static QString reasonKeyForName(const QString &name);
    // Exactly the key "other" (case-sensitive, untrimmed).
    static bool requiresDetailsForKey(const QString &key);
    // Every key but "other".
    static bool countsAsOvertimeForKey(const QString &key);
};

// The fixed late clock-in reasons of the driver's dialog.
class LateClockInReasonDefaults
{
public:
    LateClockInReasonDefaults() = delete;

    // The label, trimmed and lower-cased, is "other".
    static bool requiresDetails(const QString &label);
};
