#include "checks/defect.h"

#include <array>
#include <utility>

namespace {

constexpr std::array kSeverities{
    std::pair{DefectSeverity::advisory, "advisory"},
    std::pair{DefectSeverity::minor, "minor"},
    std::pair{DefectSeverity::major, "major"},
    std::pair{DefectSeverity::critical, "critical"},
};

constexpr std::array kStatuses{
    std::pair{DefectStatus::open, "open"},
    std::pair{DefectStatus::reviewed, "reviewed"},
    std::pair{DefectStatus::assigned, "assigned"},
    std::pair{DefectStatus::acknowledged, "acknowledged"},
    std::pair{DefectStatus::inProgress, "inProgress"},
    std::pair{DefectStatus::awaitingParts, "awaitingParts"},
    std::pair{DefectStatus::repaired, "repaired"},
    std::pair{DefectStatus::verified, "verified"},
    std::pair{DefectStatus::closed, "closed"},
};

// Names first, then the backend's snake-case texts.
constexpr std::array kEventTypes{
    std::pair{DefectEventType::created, "created"},
    std::pair{DefectEventType::acknowledged, "acknowledged"},
    std::pair{DefectEventType::severityChanged, "severityChanged"},
    std::pair{DefectEventType::statusChanged, "statusChanged"},
    std::pair{DefectEventType::vehicleStatusChanged, "vehicleStatusChanged"},
    std::pair{DefectEventType::assigned, "assigned"},
    std::pair{DefectEventType::noteAdded, "noteAdded"},
    std::pair{DefectEventType::repaired, "repaired"},
    std::pair{DefectEventType::closed, "closed"},
    std::pair{DefectEventType::reopened, "reopened"},
    std::pair{DefectEventType::attachmentAdded, "attachmentAdded"},
    std::pair{DefectEventType::severityChanged, "severity_changed"},
    std::pair{DefectEventType::statusChanged, "status_changed"},
    std::pair{DefectEventType::vehicleStatusChanged, "vehicle_status_changed"},
    std::pair{DefectEventType::noteAdded, "note_added"},
    std::pair{DefectEventType::attachmentAdded, "attachment_added"},
};

template <typename Enum, std::size_t N>
QString nameIn(const std::array<std::pair<Enum, const char *>, N> &table, Enum value)
{
    for (const auto &[entry, wire] : table) {
        if (entry == value)
            return QString::fromLatin1(wire);
    }
    return {};
}

template <typename Enum, std::size_t N>
Enum parseIn(const std::array<std::pair<Enum, const char *>, N> &table,
             const std::optional<QString> &text, Enum fallback)
{
    if (!text)
        return fallback;
    for (const auto &[entry, wire] : table) {
        if (*text == QLatin1String(wire))
            return entry;
    }
    return fallback;
}

} // namespace

namespace DefectSeverityX {
QString name(DefectSeverity severity)
{
    return nameIn(kSeverities, severity);
}
} // namespace DefectSeverityX

namespace DefectStatusX {
QString name(DefectStatus status)
{
    return nameIn(kStatuses, status);
}
} // namespace DefectStatusX

DefectSeverity defectSeverityFromString(const std::optional<QString> &text)
{
    if (text == QStringLiteral("dangerous"))
        return DefectSeverity::critical;
    return parseIn(kSeverities, text, DefectSeverity::minor);
}

DefectStatus defectStatusFromString(const std::optional<QString> &text)
{
    if (text == QStringLiteral("reported"))
        return DefectStatus::open;
    if (text == QStringLiteral("in_repair"))
        return DefectStatus::inProgress;
    if (text == QStringLiteral("resolved"))
        return DefectStatus::repaired;
    return parseIn(kStatuses, text, DefectStatus::open);
}

DefectEventType defectEventTypeFromString(const std::optional<QString> &text)
{
    return parseIn(kEventTypes, text, DefectEventType::noteAdded);
}

QString DefectAttachment::supabasePathFor(const QString &companyId, const QString &defectId,
                                          const QString &fileName)
{
    return companyId + QStringLiteral("/defects/") + defectId + QLatin1Char('/') + fileName;
}
