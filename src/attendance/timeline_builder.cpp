/*
 * Turns records that are already loaded into lists for display: a timeline for a driver, one for a
 * vehicle, and a vehicle's mileage history. Each timeline walks its input lists one after another,
 * builds entries through the item helper and sorts them once at the end, newest first. The mileage
 * history is first sorted oldest first, since each reading is compared with the one before it, and
 * is reversed at the end. Nothing is kept between calls, and the results hold copies, not pointers
 * into the inputs.
 */
#include "attendance/timeline_builder.h"

#include <algorithm>
#include <cmath>

#include "checks/operational_readings_constants.h"

namespace {

// Turns an empty text into no value, so that a link such as a driver or shift id is either usable
// or absent, never an empty string.
std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The same rule for a text that may already be absent: missing and empty come out alike, which
// lets callers chain value_or for their fallback wording.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// The hour and minute fields of the value as it is given.
QString clockText(const platform::DateTime &value)
{
    // Both fields are padded to two digits, so hour 7 and minute 5 give "07:05".
    return QString::asprintf("%02d:%02d", value.hour(), value.minute());
}

// Whole readings without a decimal point, tenths as stored.
QString readingText(double value)
{
    // An infinity equals its own truncation, so without the isfinite test it would reach the
    // integer cast, which is undefined for it. A reading of 120345.0 gives "120345" and 120345.6
    // gives "120345.6".
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

// The unit is only a label taken from the vehicle; the number is not converted. Any unit other
// than km is shown as "mi".
QString mileageWithUnit(const WalkaroundCheck &check)
{
    const QString unit = check.vehicle.odometerUnit == OdometerUnit::km ? QStringLiteral("km")
                                                                        : QStringLiteral("mi");
    return readingText(check.mileage) + QLatin1Char(' ') + unit;
}

// A check that was not submitted still gets a place in time through its start. Both timelines and
// the mileage history use this, so a check stands at the same moment in each of them.
platform::DateTime timelineCheckTime(const WalkaroundCheck &check)
{
    return check.submittedAt.value_or(check.startedAt);
}

QString incidentStatusLabel(IncidentStatus status)
{
    return IncidentStatusX::label(status);
}

QString noteStatusLabel(DriverNoteStatus status)
{
    switch (status) {
    case DriverNoteStatus::open:
        return QStringLiteral("Open");
    case DriverNoteStatus::inProgress:
        return QStringLiteral("In progress");
    case DriverNoteStatus::completed:
        return QStringLiteral("Completed");
    case DriverNoteStatus::archived:
        return QStringLiteral("Archived");
    case DriverNoteStatus::cancelled:
        return QStringLiteral("Cancelled");
    }
    // Reached only by a value outside the cases above. The switch has no default label, which lets
    // a compiler warn when a new status is added without a text.
    return QStringLiteral("Open");
}

// Closed and archived incidents share one kind, and every other status counts as reported. Only
// the kind changes: both callers still place the entry at the time the incident occurred, so
// closing an incident does not move it in the timeline.
TimelineEventKind incidentKind(const Incident &incident)
{
    return incident.status == IncidentStatus::closed || incident.status == IncidentStatus::archived
        ? TimelineEventKind::incidentClosed
        : TimelineEventKind::incidentReported;
}

// An empty name counts as none, and each caller then supplies its own title: "Incident reported"
// for a driver, "Incident" for a vehicle.
std::optional<QString> incidentTypeName(const Incident &incident, const IncidentTypeNames &names)
{
    return nonEmpty(names.value(incident.incidentTypeId));
}

// Sets only the kind, time and title. Detail, severity and the links to driver, vehicle, shift,
// check or defect keep their defaults until the caller fills them in.
TimelineItem item(TimelineEventKind kind, const platform::DateTime &at, QString title)
{
    TimelineItem entry;
    entry.kind = kind;
    entry.occurredAt = at;
    entry.title = std::move(title);
    return entry;
}

void sortNewestFirst(QList<TimelineItem> &items)
{
    // Being stable, the sort keeps entries of the same instant in the order they were appended. A
    // check-in at exactly 08:00 for a shift scheduled at 08:00 therefore stays below "Shift
    // scheduled". The comparison must stay strict: answering true for equal times would break what
    // the sort requires.
    std::stable_sort(items.begin(), items.end(), [](const TimelineItem &a, const TimelineItem &b) {
        return a.occurredAt.isAfter(b.occurredAt);
    });
}

// Adds between one and five entries for a shift. The scheduled entry is always added; the others
// depend on the attendance record, which may be null, and on the missed status.
void appendShiftEntries(QList<TimelineItem> &items, const Shift &shift,
                        const AttendanceRecord *record)
{
    TimelineItem scheduled = item(TimelineEventKind::scheduledShift, shift.scheduledStart,
                                  QStringLiteral("Shift scheduled"));
    // Gives for example "08:00 – 16:30 · North", or just "08:00 – 16:30" when the shift has no
    // depot name.
    QString detail
        = clockText(shift.scheduledStart) + QStringLiteral(" – ") + clockText(shift.scheduledEnd);
    if (const auto depot = nonEmpty(shift.depotNameSnapshot))
        detail += QStringLiteral(" · ") + *depot;
    scheduled.detail = detail;
    scheduled.driverId = nonEmpty(shift.driverId);
    scheduled.shiftId = nonEmpty(shift.id);
    items.append(scheduled);

    if (record && record->actualStart) {
        TimelineItem checkIn
            = item(TimelineEventKind::checkIn, *record->actualStart, QStringLiteral("Checked in"));
        if (record->checkInMethod)
            checkIn.detail = attendanceMethodName(*record->checkInMethod);
        checkIn.driverId = nonEmpty(shift.driverId);
        checkIn.shiftId = nonEmpty(shift.id);
        items.append(checkIn);
        // Looked at only inside the check-in branch, so this entry always accompanies a "Checked
        // in" entry. It stands at the record's updatedAt, or at the check-in time when that is not
        // set.
        if (record->officeAdjusted) {
            TimelineItem adjusted = item(TimelineEventKind::attendanceAdjusted,
                                         record->updatedAt.value_or(*record->actualStart),
                                         QStringLiteral("Attendance adjusted by office"));
            adjusted.detail = nonEmpty(record->adjustmentReason);
            adjusted.shiftId = nonEmpty(shift.id);
            adjusted.severity = QStringLiteral("warning");
            items.append(adjusted);
        }
    }
    // Independent of the check-in: a record with an end but no start still gives "Shift ended".
    if (record && record->actualEnd) {
        TimelineItem ended
            = item(TimelineEventKind::checkOut, *record->actualEnd, QStringLiteral("Shift ended"));
        ended.shiftId = nonEmpty(shift.id);
        items.append(ended);
    }
    // Either the shift or its record may carry the missed status, and one entry is added even when
    // both do. The scheduled end serves as its time, as the moment by which the shift should have
    // been worked.
    if (shift.status == ShiftStatus::missed
        || (record && record->status == AttendanceStatus::missed)) {
        TimelineItem missed = item(TimelineEventKind::shiftMissed, shift.scheduledEnd,
                                   QStringLiteral("Shift missed"));
        missed.shiftId = nonEmpty(shift.id);
        missed.severity = QStringLiteral("critical");
        items.append(missed);
    }
}

// The vehicle id comes from the caller and not from the entry. Events without a kind of their own
// (created, updated, visibility changed) stay under "other" and are told apart by their title
// alone.
TimelineItem documentHistoryItem(const VehicleDocumentHistoryEntry &entry, const QString &vehicleId)
{
    TimelineEventKind kind = TimelineEventKind::other;
    QString title;
    switch (entry.eventType) {
    case VehicleDocumentHistoryEventType::created:
        title = QStringLiteral("Document created");
        break;
    case VehicleDocumentHistoryEventType::updated:
        title = QStringLiteral("Document updated");
        break;
    case VehicleDocumentHistoryEventType::uploaded:
        kind = TimelineEventKind::vehicleDocumentUploaded;
        title = QStringLiteral("Document uploaded");
        break;
    case VehicleDocumentHistoryEventType::replaced:
        kind = TimelineEventKind::vehicleDocumentReplaced;
        title = QStringLiteral("Document replaced");
        break;
    case VehicleDocumentHistoryEventType::expired:
        kind = TimelineEventKind::vehicleDocumentExpired;
        title = QStringLiteral("Document expired");
        break;
    case VehicleDocumentHistoryEventType::archived:
        kind = TimelineEventKind::vehicleDocumentArchived;
        title = QStringLiteral("Document archived");
        break;
    case VehicleDocumentHistoryEventType::restored:
        kind = TimelineEventKind::vehicleDocumentRestored;
        title = QStringLiteral("Document restored");
        break;
    case VehicleDocumentHistoryEventType::visibilityChanged:
        title = QStringLiteral("Document visibility changed");
        break;
    }
    TimelineItem result = item(kind, entry.occurredAt, title);
    result.detail = nonEmpty(entry.notes);
    result.vehicleId = nonEmpty(vehicleId);
    return result;
}

TimelineItem fleetEventItem(const FleetUsageEvent &event)
{
    // The starting kind already fits a fuel purchase, so that case sets only the title while the
    // others replace both.
    TimelineEventKind kind = TimelineEventKind::fuelAdded;
    QString title;
    switch (event.eventType) {
    case FleetUsageEventType::fuelPurchase:
        title = QStringLiteral("Fuel purchase");
        break;
    case FleetUsageEventType::adblueRefill:
        kind = TimelineEventKind::adblueAdded;
        title = QStringLiteral("AdBlue refill");
        break;
    case FleetUsageEventType::evCharge:
        kind = TimelineEventKind::evCharge;
        title = QStringLiteral("EV charge");
        break;
    case FleetUsageEventType::otherCost:
        kind = TimelineEventKind::vehicleCost;
        title = QStringLiteral("Vehicle cost");
        break;
    }
    TimelineItem result = item(kind, event.eventDate, title);
    // Falls back to the driver's id when the event has no driver name, so the detail can still
    // point to a person.
    const QString who = nonEmpty(event.driverName).value_or(event.driverId);
    result.detail = readingText(event.odometer) + QStringLiteral(" mi · ") + who;
    result.driverId = nonEmpty(event.driverId);
    result.vehicleId = nonEmpty(event.vehicleId);
    return result;
}

} // namespace

// Does not filter by driver: the lists must already be narrowed to the driver in question. The
// order of the loops matters only for entries of the same instant, where shifts come before
// usages, then checks, defects, incidents and notes.
QList<TimelineItem>
TimelineBuilder::forDriver(const QList<AttendanceRecord> &records,
                           const QList<WalkaroundCheck> &checks, const QList<Defect> &defects,
                           const QList<DriverNote> &notes, const QList<Incident> &incidents,
                           const QList<Shift> &shifts, const QList<ShiftVehicleUsage> &usages,
                           const IncidentTypeNames &incidentTypeNames)
{
    // Holds pointers into the records list, so the loop must bind by reference; a copy per round
    // would leave them dangling. If two records name the same shift, the later one in the list
    // replaces the earlier.
    QHash<QString, const AttendanceRecord *> recordByShift;
    for (const AttendanceRecord &record : records)
        recordByShift.insert(record.shiftId, &record);

    QList<TimelineItem> items;
    for (const Shift &shift : shifts) {
        // Skipping a cancelled shift also drops its attendance, because records are reached only
        // through their shift. A record whose shift is not in the list gives no entry either.
        if (shift.status == ShiftStatus::cancelled)
            continue;
        appendShiftEntries(items, shift, recordByShift.value(shift.id, nullptr));
    }

    for (const ShiftVehicleUsage &usage : usages) {
        if (usage.status == ShiftVehicleUsageStatus::cancelled)
            continue;
        TimelineItem started = item(TimelineEventKind::vehicleUsageStarted, usage.startedAt,
                                    QStringLiteral("Started ") + usage.vehicleRegistrationSnapshot);
        if (usage.startMileage)
            started.detail = QStringLiteral("Mileage ") + readingText(*usage.startMileage);
        started.driverId = nonEmpty(usage.driverId);
        started.vehicleId = nonEmpty(usage.vehicleId);
        started.shiftId = nonEmpty(usage.shiftId);
        items.append(started);
        // A usage that is still open has only its start entry. An end mileage without an end time
        // is not shown, as there is no moment to place it at.
        if (usage.endedAt) {
            TimelineItem ended = item(TimelineEventKind::vehicleUsageEnded, *usage.endedAt,
                                      QStringLiteral("Ended ") + usage.vehicleRegistrationSnapshot);
            if (usage.endMileage)
                ended.detail = QStringLiteral("Mileage ") + readingText(*usage.endMileage);
            ended.vehicleId = nonEmpty(usage.vehicleId);
            ended.shiftId = nonEmpty(usage.shiftId);
            items.append(ended);
        }
    }

    for (const WalkaroundCheck &check : checks) {
        TimelineItem entry
            = item(TimelineEventKind::walkaroundCompleted, timelineCheckTime(check),
                   QStringLiteral("Walkaround ") + WalkaroundCheckStatusX::name(check.status));
        // Gives for example "AB12 · 120345 mi": the registration stored with the check, then the
        // mileage in that vehicle's unit.
        entry.detail = check.vehicle.registration + QStringLiteral(" · ") + mileageWithUnit(check);
        entry.driverId = nonEmpty(check.driverId);
        entry.vehicleId = nonEmpty(check.vehicle.id);
        entry.shiftId = nonEmpty(check.shiftId);
        entry.checkId = nonEmpty(check.id);
        items.append(entry);
    }

    for (const Defect &defect : defects) {
        TimelineItem entry = item(TimelineEventKind::defectReported, defect.reportedAt,
                                  QStringLiteral("Defect: ") + defect.description);
        entry.detail = defect.vehicleRegistrationSnapshot + QStringLiteral(" · ")
            + DefectSeverityX::name(defect.severity);
        entry.driverId = nonEmpty(defect.reportedByDriverId);
        entry.vehicleId = nonEmpty(defect.vehicleId);
        entry.defectId = nonEmpty(defect.id);
        // Only a critical defect sets the severity. For the others it stays at its default, and
        // the severity name is still readable in the detail.
        if (defect.severity == DefectSeverity::critical)
            entry.severity = QStringLiteral("critical");
        items.append(entry);
    }

    for (const Incident &incident : incidents) {
        TimelineItem entry = item(incidentKind(incident), incident.occurredAt,
                                  incidentTypeName(incident, incidentTypeNames)
                                      .value_or(QStringLiteral("Incident reported")));
        entry.detail = incidentStatusLabel(incident.status);
        entry.driverId = nonEmpty(incident.reportedBy);
        entry.vehicleId = nonEmpty(incident.vehicleId);
        // Only an open investigation is raised to a warning. The vehicle timeline sets no severity
        // for incidents at all.
        if (incident.status == IncidentStatus::investigation)
            entry.severity = QStringLiteral("warning");
        items.append(entry);
    }

    for (const DriverNote &note : notes) {
        QString title;
        if (const auto category = nonEmpty(note.categoryName))
            title = *category + QStringLiteral(" · ");
        // Category "Payroll", no type name and title "Check hours" give "Payroll · Office note:
        // Check hours". Without a category the text starts at the type name.
        title += nonEmpty(note.typeName).value_or(QStringLiteral("Office note"))
            + QStringLiteral(": ") + note.title;
        TimelineItem entry = item(TimelineEventKind::officeNote, note.createdAt, title);
        entry.detail = noteStatusLabel(note.status);
        entry.driverId = nonEmpty(note.driverId);
        // Urgent maps to critical and high to warning; other priorities leave the severity at its
        // default.
        if (note.priority == DriverNotePriority::urgent)
            entry.severity = QStringLiteral("critical");
        else if (note.priority == DriverNotePriority::high)
            entry.severity = QStringLiteral("warning");
        items.append(entry);
    }

    sortNewestFirst(items);
    return items;
}

// Unlike the driver timeline, this one picks the entries of the given vehicle itself, so usages,
// checks, defects, incidents and fleet events may cover several vehicles. The document history is
// the exception.
QList<TimelineItem> TimelineBuilder::forVehicle(const QList<WalkaroundCheck> &checks,
                                                const QList<Defect> &defects,
                                                const QList<ShiftVehicleUsage> &usages,
                                                const QString &vehicleId,
                                                const VehicleTimelineExtras &extras)
{
    QList<TimelineItem> items;
    for (const ShiftVehicleUsage &usage : usages) {
        if (usage.vehicleId != vehicleId || usage.status == ShiftVehicleUsageStatus::cancelled)
            continue;
        TimelineItem started = item(TimelineEventKind::vehicleUsageStarted, usage.startedAt,
                                    QStringLiteral("Usage started by ") + usage.driverNameSnapshot);
        started.driverId = nonEmpty(usage.driverId);
        started.vehicleId = nonEmpty(usage.vehicleId);
        started.shiftId = nonEmpty(usage.shiftId);
        items.append(started);
        if (usage.endedAt) {
            TimelineItem ended = item(TimelineEventKind::vehicleUsageEnded, *usage.endedAt,
                                      QStringLiteral("Usage ended"));
            ended.vehicleId = nonEmpty(usage.vehicleId);
            items.append(ended);
        }
    }

    for (const WalkaroundCheck &check : checks) {
        if (check.vehicle.id != vehicleId)
            continue;
        TimelineItem entry = item(TimelineEventKind::walkaroundCompleted, timelineCheckTime(check),
                                  QStringLiteral("Walkaround by ") + check.driverNameSnapshot);
        entry.detail = WalkaroundCheckStatusX::name(check.status) + QStringLiteral(" · ")
            + mileageWithUnit(check);
        entry.driverId = nonEmpty(check.driverId);
        entry.vehicleId = nonEmpty(check.vehicle.id);
        entry.checkId = nonEmpty(check.id);
        items.append(entry);
    }

    for (const Defect &defect : defects) {
        if (defect.vehicleId != vehicleId)
            continue;
        TimelineItem entry
            = item(TimelineEventKind::defectReported, defect.reportedAt, defect.description);
        // Shows how far the defect has got next to its severity, for example its severity name, "
        // · " and its status name. The driver timeline shows the registration and severity
        // instead.
        entry.detail = DefectSeverityX::name(defect.severity) + QStringLiteral(" · ")
            + DefectStatusX::name(defect.status);
        entry.vehicleId = nonEmpty(defect.vehicleId);
        entry.defectId = nonEmpty(defect.id);
        if (defect.severity == DefectSeverity::critical)
            entry.severity = QStringLiteral("critical");
        items.append(entry);
    }

    for (const Incident &incident : extras.incidents) {
        if (incident.vehicleId != vehicleId)
            continue;
        TimelineItem entry = item(incidentKind(incident), incident.occurredAt,
                                  incidentTypeName(incident, extras.incidentTypeNames)
                                      .value_or(QStringLiteral("Incident")));
        entry.detail = incidentStatusLabel(incident.status);
        entry.driverId = nonEmpty(incident.reportedBy);
        entry.vehicleId = nonEmpty(incident.vehicleId);
        items.append(entry);
    }

    // Not filtered: each entry is stamped with the requested vehicle id, so the caller must pass
    // the history of that vehicle only.
    for (const VehicleDocumentHistoryEntry &entry : extras.documentHistory)
        items.append(documentHistoryItem(entry, vehicleId));

    for (const FleetUsageEvent &event : extras.fleetEvents) {
        if (event.vehicleId == vehicleId)
            items.append(fleetEventItem(event));
    }

    sortNewestFirst(items);
    return items;
}

// Collects readings from checks and from the start and end of usages, marks those that fall below
// the reading before them, and answers newest first. Checks must be walked before usages, because
// the usage loop looks up the end-of-use checks gathered here.
QList<MileageHistoryEntry> TimelineBuilder::mileageHistory(const QList<WalkaroundCheck> &checks,
                                                           const QList<ShiftVehicleUsage> &usages,
                                                           const QString &vehicleId)
{
    QList<MileageHistoryEntry> entries;
    // End-of-use checks by usage id. They add no entry of their own; the usage's end entry takes
    // over their check id, fuel level and AdBlue level, so the end of one use is not listed twice.
    // For two checks on the same usage the later in the list counts. The pointers refer to the
    // checks list.
    QHash<QString, const WalkaroundCheck *> endOfUseReadings;
    for (const WalkaroundCheck &check : checks) {
        if (check.vehicle.id != vehicleId)
            continue;
        const auto usageId = nonEmpty(check.shiftVehicleUsageId);
        // Both conditions are needed. An operational readings check without a usage id has no end
        // entry to join, so it is listed like any other check.
        if (check.templateKey == OperationalReadingsConstants::operationalReadingsKey && usageId) {
            endOfUseReadings.insert(*usageId, &check);
            continue;
        }
        MileageHistoryEntry entry;
        // The prefix keeps ids apart across sources, since one usage can give two entries: usage
        // "7" becomes "m_us_7" for its start and "m_ue_7" for its end.
        entry.id = QStringLiteral("m_chk_") + check.id;
        entry.vehicleId = vehicleId;
        entry.mileage = check.mileage;
        entry.recordedAt = timelineCheckTime(check);
        entry.source = MileageSource::walkaround;
        entry.driverId = nonEmpty(check.driverId);
        entry.driverName = nonEmpty(check.driverNameSnapshot);
        entry.checkId = nonEmpty(check.id);
        entry.fuelLevel = check.fuelLevel;
        entry.adblueLevel = check.adblueLevel;
        entries.append(entry);
    }

    for (const ShiftVehicleUsage &usage : usages) {
        if (usage.vehicleId != vehicleId || usage.status == ShiftVehicleUsageStatus::cancelled)
            continue;
        // The fields common to both entries of a usage. Start and end are copied from it, so a
        // value set on one does not leak into the other.
        MileageHistoryEntry base;
        base.vehicleId = vehicleId;
        base.driverId = nonEmpty(usage.driverId);
        base.driverName = nonEmpty(usage.driverNameSnapshot);
        base.usageId = nonEmpty(usage.id);
        if (usage.startMileage) {
            MileageHistoryEntry start = base;
            start.id = QStringLiteral("m_us_") + usage.id;
            start.source = MileageSource::usageStart;
            start.mileage = *usage.startMileage;
            start.recordedAt = usage.startedAt;
            entries.append(start);
        }
        // The end time is required as well as the mileage, because the entry is sorted by it.
        if (usage.endMileage && usage.endedAt) {
            MileageHistoryEntry end = base;
            end.id = QStringLiteral("m_ue_") + usage.id;
            end.source = MileageSource::usageEnd;
            end.mileage = *usage.endMileage;
            end.recordedAt = *usage.endedAt;
            // Compares the end with the usage's own start, whatever lies between them in time.
            // With a start of 1000, a check at 985 and an end of 990, the end is above its
            // neighbour but is still marked here.
            end.lowerThanPrevious = usage.startMileage && *usage.endMileage < *usage.startMileage;
            if (const WalkaroundCheck *readings = endOfUseReadings.value(usage.id, nullptr)) {
                end.checkId = nonEmpty(readings->id);
                end.fuelLevel = readings->fuelLevel;
                end.adblueLevel = readings->adblueLevel;
            }
            entries.append(end);
        }
    }

    // Oldest first, as the loop below needs. Of readings at the same instant, checks come before
    // usages and a usage's start before its end, following the order of appending.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MileageHistoryEntry &a, const MileageHistoryEntry &b) {
                         return a.recordedAt.isBefore(b.recordedAt);
                     });
    std::optional<double> previous;
    for (MileageHistoryEntry &entry : entries) {
        // Only ever sets the mark, so one made from the usage's own start survives. The comparison
        // is with the neighbour and not with the highest reading so far: 1000, 990, 995 marks 990
        // but not 995. The oldest reading has nothing before it and is not marked here.
        if (previous && entry.mileage < *previous)
            entry.lowerThanPrevious = true;
        previous = entry.mileage;
    }
    // Must come after the marking, which relies on ascending time. Reversing also turns round
    // readings of the same instant, so a usage that starts and ends at one moment shows its end
    // first.
    std::reverse(entries.begin(), entries.end());
    return entries;
}
