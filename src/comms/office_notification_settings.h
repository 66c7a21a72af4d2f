#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// One escalation step for a driver who has not arrived: how long after the previous step it
// fires and by which channels.
struct MissedAttendanceStageSettings
{
    int delayMinutes = 0;
    bool pushEnabled = false;
    bool emailEnabled = false;
    bool smsEnabled = false;

    struct Changes
    {
        std::optional<int> delayMinutes{};
        std::optional<bool> pushEnabled{};
        std::optional<bool> emailEnabled{};
        std::optional<bool> smsEnabled{};
    };
    MissedAttendanceStageSettings copyWith(const Changes &changes) const;

    bool operator==(const MissedAttendanceStageSettings &) const = default;
};

// How the backend escalates a missed attendance for one workplace: after the grace period,
// three stages in order, to the office's own contacts and any extra recipients.
struct OfficeNotificationSettings
{
    QString companyId;
    int gracePeriodMinutes = 10;
    MissedAttendanceStageSettings stage1;
    MissedAttendanceStageSettings stage2;
    MissedAttendanceStageSettings stage3;
    std::optional<QString> officeEmail;
    std::optional<QString> officeMobile;
    QStringList additionalEmails;
    QStringList additionalMobiles;

    // What a workplace without stored settings works with.
    static OfficeNotificationSettings defaults(const QString &companyId);

    // The workplace never changes.
    struct Changes
    {
        std::optional<int> gracePeriodMinutes{};
        std::optional<MissedAttendanceStageSettings> stage1{};
        std::optional<MissedAttendanceStageSettings> stage2{};
        std::optional<MissedAttendanceStageSettings> stage3{};
        std::optional<QString> officeEmail{};
        std::optional<QString> officeMobile{};
        std::optional<QStringList> additionalEmails{};
        std::optional<QStringList> additionalMobiles{};
        // A clear flag wins over a value given for the same field.
        bool clearOfficeEmail = false;
        bool clearOfficeMobile = false;
    };
    OfficeNotificationSettings copyWith(const Changes &changes) const;

    bool operator==(const OfficeNotificationSettings &) const = default;
};
