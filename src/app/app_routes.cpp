/*
 * Turns screen arguments into location strings, rewrites legacy office paths and converts query
 * text in both directions. Builders for single records append an id to a fixed prefix, while those
 * with query values collect encoded pairs in a QueryWriter and finish with its location().
 * Location::parse reverses that: it splits first and decodes afterwards, so the keys and texts a
 * builder wrote come back unchanged. Nothing is remembered between calls apart from a constant
 * rule table.
 */
#include "app/app_routes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include <QByteArray>
#include <QStringList>
#include <QUrl>

namespace AppRoutes {

namespace {

// Keys in the order they are added; a key is added only when its builder's condition holds.
class QueryWriter
{
public:
    // Writes an empty value as the bare key without "=", which Location::parse reads back as an
    // empty value. Such a key is still present, whereas addIfPresent leaves it out and queryValue
    // then finds none. Keys go in unencoded, so they must be plain names.
    void add(const QString &key, const QString &value)
    {
        m_parts.append(value.isEmpty() ? key
                                       : key + QLatin1Char('=') + encodeQueryComponent(value));
    }
    // Only when given and not empty.
    void addIfPresent(const QString &key, const std::optional<QString> &value)
    {
        if (value && !value->isEmpty())
            add(key, *value);
    }
    // A cleared flag leaves no trace in the query, so the reader has to take a missing key as
    // false.
    void addFlag(const QString &key, bool set, const QString &value)
    {
        if (set)
            add(key, value);
    }
    // Tests for presence and not for zero: a reading of 0 is still written, as "0.0".
    void addReal(const QString &key, const std::optional<double> &value)
    {
        if (value)
            add(key, realQueryValue(*value));
    }

    // With no pair added the path comes back bare. The path must not hold a "?" of its own, since
    // parse splits at the first one.
    QString location(const QString &path) const
    {
        if (m_parts.isEmpty())
            return path;
        return path + QLatin1Char('?') + m_parts.join(QLatin1Char('&'));
    }

private:
    QStringList m_parts;
};

// Shared by the tread and checklist steps, so both receive the same keys in the same order. With
// vehicle "v1", registration "AB 1", an empty mileage and nothing else set, the query is
// "vehicleId=v1&registration=AB+1&mileage".
QString walkaroundStep(const QString &path, const WalkaroundStepArgs &args)
{
    QueryWriter query;
    query.add(QStringLiteral("vehicleId"), args.vehicleId);
    query.add(QStringLiteral("registration"), args.registration);
    query.add(QStringLiteral("mileage"), args.mileage);
    query.addIfPresent(QStringLiteral("shiftId"), args.shiftId);
    query.addIfPresent(QStringLiteral("shiftVehicleUsageId"), args.shiftVehicleUsageId);
    query.addIfPresent(QStringLiteral("mileageOverrideReason"), args.mileageOverrideReason);
    query.addFlag(QStringLiteral("mileageOverrideConfirmed"), args.mileageOverrideConfirmed,
                  QStringLiteral("true"));
    query.addReal(QStringLiteral("previousMileageRecorded"), args.previousMileageRecorded);
    query.addIfPresent(QStringLiteral("fuelLevel"), args.fuelLevel);
    query.addIfPresent(QStringLiteral("adblueLevel"), args.adblueLevel);
    return query.location(path);
}

// Here the mileage is a number and may be missing, unlike the text the walkaround steps carry: 120
// arrives as "mileage=120.0", and none leaves the key out.
QString readingsStep(const QString &path, const QString &vehicleId, const QString &registration,
                     std::optional<double> mileage)
{
    QueryWriter query;
    query.add(QStringLiteral("vehicleId"), vehicleId);
    query.add(QStringLiteral("registration"), registration);
    query.addReal(QStringLiteral("mileage"), mileage);
    return query.location(path);
}

struct LegacyRule
{
    const char *prefix;
    // Segments under the prefix that are pages of their own and must not be taken for a record id.
    std::array<const char *, 2> reserved; // unused entries are null
    QString (*toCanonical)(const QString &leaf);
};

// The rule applies to the prefix, "/" and one non-empty, non-reserved segment.
std::optional<QString> leaf(const QString &path, const LegacyRule &rule)
{
    const QString prefix = QLatin1String(rule.prefix) + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return std::nullopt;
    const QString rest = path.mid(prefix.size());
    // A further "/" means a deeper path, such as "/office/driver-compliance/driver/7", and that
    // one is already in its current form.
    if (rest.isEmpty() || rest.contains(QLatin1Char('/')))
        return std::nullopt;
    for (const char *reserved : rule.reserved) {
        if (reserved && rest == QLatin1String(reserved))
            return std::nullopt;
    }
    return rule.toCanonical(rest);
}

} // namespace

QString driverShift(const QString &shiftId)
{
    return QStringLiteral("/driver/shift/") + shiftId;
}
QString driverCheck(const QString &checkId)
{
    return QStringLiteral("/driver/check/") + checkId;
}
QString driverDocument(const QString &documentId)
{
    return QStringLiteral("/driver/document/") + documentId;
}
QString driverJob(const QString &jobId)
{
    return QStringLiteral("/driver/job/") + jobId;
}
QString driverAnnouncement(const QString &announcementId)
{
    return QStringLiteral("/driver/announcement/") + announcementId;
}
QString driverReportIncidentEdit(const QString &incidentId)
{
    return QStringLiteral("/driver/incident/report/") + incidentId;
}
QString sharedDriverPassword(const QString &driverId)
{
    return QStringLiteral("/auth/shared-driver/") + driverId;
}
QString officeDriver(const QString &driverId)
{
    return QStringLiteral("/office/driver/") + driverId;
}
QString officeVehicle(const QString &vehicleId)
{
    return QStringLiteral("/office/vehicle/") + vehicleId;
}
QString officeCheck(const QString &checkId)
{
    return QStringLiteral("/office/check/") + checkId;
}
QString officeDefect(const QString &defectId)
{
    return QStringLiteral("/office/defect/") + defectId;
}
QString officeIncident(const QString &incidentId)
{
    return QStringLiteral("/office/incident/") + incidentId;
}
QString officeAnnouncement(const QString &announcementId)
{
    return QStringLiteral("/office/announcement/") + announcementId;
}
QString officeVehicleDocument(const QString &documentId)
{
    return QStringLiteral("/office/vehicle-document/") + documentId;
}
QString officeDriverJob(const QString &jobId)
{
    return QStringLiteral("/office/driver-job/") + jobId;
}
QString officeDriverNote(const QString &noteId)
{
    return QStringLiteral("/office/driver-note/") + noteId;
}
QString officeDriverNoteTimeline(const QString &driverId)
{
    return QStringLiteral("/office/driver-notes/driver/") + driverId;
}
QString officeDriverNoteCreateFor(const QString &driverId)
{
    QueryWriter query;
    query.addIfPresent(QStringLiteral("driverId"), driverId);
    return query.location(officeDriverNotesCreate);
}
QString officeChecklistTemplate(const QString &templateId)
{
    return QStringLiteral("/office/checklist-templates/") + templateId;
}
QString officeDriverComplianceDriver(const QString &driverId)
{
    return QStringLiteral("/office/driver-compliance/driver/") + driverId;
}
QString officeDriverComplianceEvidence(const QString &recordId)
{
    return QStringLiteral("/office/driver-compliance/evidence/") + recordId;
}
QString officeDriverAvailabilityRequest(const QString &requestId)
{
    return QStringLiteral("/office/driver-availability/request/") + requestId;
}

QString selectVehicleFor(const std::optional<QString> &shiftId,
                         const std::optional<QString> &usageId,
                         const std::optional<QString> &usageVehicleId)
{
    QueryWriter query;
    query.addIfPresent(QStringLiteral("shiftId"), shiftId);
    query.addIfPresent(QStringLiteral("usageId"), usageId);
    query.addIfPresent(QStringLiteral("usageVehicleId"), usageVehicleId);
    return query.location(driverSelectVehicle);
}

QString mileageFor(const QString &vehicleId, const QString &registration,
                   const std::optional<QString> &shiftId,
                   const std::optional<QString> &shiftVehicleUsageId)
{
    QueryWriter query;
    query.add(QStringLiteral("vehicleId"), vehicleId);
    query.add(QStringLiteral("registration"), registration);
    query.addIfPresent(QStringLiteral("shiftId"), shiftId);
    query.addIfPresent(QStringLiteral("shiftVehicleUsageId"), shiftVehicleUsageId);
    return query.location(driverMileage);
}

QString walkaroundTreadFor(const WalkaroundStepArgs &args)
{
    return walkaroundStep(driverWalkaroundTread, args);
}

QString checklistFor(const WalkaroundStepArgs &args)
{
    return walkaroundStep(driverChecklist, args);
}

// The counts and the duration are written even when zero; only the notes flag can be missing. A
// plus sign in a timestamp is encoded as "%2B", so an offset does not come back as a space.
QString checkCompleteFor(const CheckCompleteArgs &args)
{
    QueryWriter query;
    query.add(QStringLiteral("registration"), args.registration);
    query.add(QStringLiteral("mileage"), args.mileage);
    query.add(QStringLiteral("status"), args.status);
    query.add(QStringLiteral("submittedAt"), args.submittedAt.toIso8601String());
    query.add(QStringLiteral("startedAt"), args.startedAt.toIso8601String());
    query.add(QStringLiteral("durationSeconds"), QString::number(args.durationSeconds));
    query.add(QStringLiteral("okCount"), QString::number(args.okCount));
    query.add(QStringLiteral("defectCount"), QString::number(args.defectCount));
    query.addFlag(QStringLiteral("hasGeneralDefectNotes"), args.hasGeneralDefectNotes,
                  QStringLiteral("true"));
    return query.location(driverCheckComplete);
}

QString recordReadingsFor(const QString &vehicleId, const QString &registration,
                          std::optional<double> mileage)
{
    return readingsStep(driverRecordReadings, vehicleId, registration, mileage);
}

QString recordTreadFor(const QString &vehicleId, const QString &registration,
                       std::optional<double> mileage)
{
    return readingsStep(driverRecordTread, vehicleId, registration, mileage);
}

QString driverVehicleHistoryFor(const QString &vehicleId, const QString &registration)
{
    QueryWriter query;
    query.add(QStringLiteral("registration"), registration);
    return query.location(QStringLiteral("/driver/history/vehicle/") + vehicleId);
}

// The registration comes before the vehicle id here, the reverse of the other builders. Both are
// plain strings, so the compiler does not notice swapped arguments.
QString driverReportDefectFor(const QString &registration, const QString &vehicleId,
                              bool lockVehicle)
{
    QueryWriter query;
    query.addIfPresent(QStringLiteral("vehicleId"), vehicleId);
    query.addIfPresent(QStringLiteral("registration"), registration);
    query.addFlag(QStringLiteral("lockVehicle"), lockVehicle, QStringLiteral("1"));
    return query.location(driverReportDefect);
}

QString officeDriverJobsFor(const QString &kind)
{
    QueryWriter query;
    query.addIfPresent(QStringLiteral("kind"), kind);
    return query.location(officeDriverJobs);
}

QString officeDriverJobAllocateFor(const std::optional<QString> &kind)
{
    QueryWriter query;
    query.addIfPresent(QStringLiteral("kind"), kind);
    return query.location(officeDriverJobsAllocate);
}

// Expects the path without its query, since leaf() would take "42?x=1" as the whole last segment.
QString canonicalizeOfficePath(const QString &path)
{
    if (!path.startsWith(QLatin1String("/office/")))
        return path;
    // Built once, on the first call. No prefix followed by "/" is the start of another, so at most
    // one rule can match and their order does not matter. The alert and maintenance item rules
    // discard the id and lead to a fixed path.
    static const std::array<LegacyRule, 8> rules{{
        {"/office/fleet-usage/alerts",
         {nullptr, nullptr},
         [](const QString &) { return officeFleetUsage; }},
        {"/office/defects", {nullptr, nullptr}, &officeDefect},
        {"/office/maintenance/items",
         {nullptr, nullptr},
         [](const QString &) { return officeMaintenance; }},
        {"/office/driver-compliance", {"types", "calendar"}, &officeDriverComplianceDriver},
        {"/office/vehicle-documents", {"types", "calendar"}, &officeVehicleDocument},
        {"/office/announcements", {"categories", "create"}, &officeAnnouncement},
        {"/office/incidents", {nullptr, nullptr}, &officeIncident},
        {"/office/availability", {nullptr, nullptr}, &officeDriverAvailabilityRequest},
    }};
    for (const LegacyRule &rule : rules) {
        if (const std::optional<QString> canonical = leaf(path, rule))
            return *canonical;
    }
    return path;
}

QString encodeQueryComponent(const QString &value)
{
    QByteArray encoded = QUrl::toPercentEncoding(value);
    // A literal plus sign is already "%2B" at this point and a literal percent sign "%25", so each
    // "%20" left stands for a space: "a b+c" becomes "a+b%2Bc".
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

QString decodeQueryComponent(const QString &component)
{
    QByteArray bytes = component.toUtf8();
    // Must come before the percent decoding; the other way round a "%2B" would first turn into a
    // plus sign and then into a space.
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

QString realQueryValue(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The largest finite double has 309 digits before the point and the smallest ones need fewer
    // than 330 characters in fixed notation, so 400 is enough.
    std::array<char, 400> buffer{};
    // Without a precision argument std::to_chars gives the shortest digits that read back exactly,
    // and the fixed format rules out an exponent. A whole number has no point yet: 12000 gives
    // "12000" and gets its ".0" below.
    const std::to_chars_result result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                                      value, std::chars_format::fixed);
    QString text = result.ec == std::errc()
        ? QString::fromLatin1(buffer.data(), result.ptr - buffer.data())
        : QString::number(value, 'f');
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Splits at the first "?", so later ones belong to the query. The path is not decoded, which
// matches the builders: they append ids unencoded.
Location Location::parse(const QString &location)
{
    Location result;
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    result.path = mark < 0 ? location : location.left(mark);
    if (mark < 0)
        return result;
    const QString query = location.mid(mark + 1);
    // Splitting happens on the raw text, before decoding, so an encoded "&" or "=" inside a value
    // cannot break it apart. Skipping empty parts makes "a=1&&b" two entries: "a" with "1" and "b"
    // with an empty value.
    for (const QString &part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            result.query.append({decodeQueryComponent(part), QString()});
        else
            result.query.append({decodeQueryComponent(part.left(equals)),
                                 decodeQueryComponent(part.mid(equals + 1))});
    }
    return result;
}

std::optional<QString> Location::queryValue(const QString &key) const
{
    // Searches in written order, so with "a=1&a=2" the answer is "1". An empty value is returned
    // as such and not as none.
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

} // namespace AppRoutes
