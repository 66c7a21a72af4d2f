/*
 * Sorts a driver's compliance records under three filters and words the headline, subtitle, empty
 * text and record lines for them. Records pass through filtered() first; the overview texts then
 * count the list they are given without filtering it again, so they need the list that belongs to
 * the same filter. Everything is computed from the arguments, with no state kept between calls.
 */
#include "documents/driver_compliance_presentation.h"

#include <QStringList>
#include <algorithm>

#include "availability/driver_availability_presentation.h"
#include "comms/driver_announcements_presentation.h"

namespace {

// Counts every status but valid. On a list already filtered for current, that leaves expiring
// soon, missing and awaiting verification, the same statuses the action filter takes. An
// unfiltered list would also bring expired and archived records into the count.
int complianceAttentionCount(const QList<DriverComplianceRecord> &records)
{
    return int(
        std::count_if(records.cbegin(), records.cend(), [](const DriverComplianceRecord &record) {
            return record.status != ComplianceRecordStatus::valid;
        }));
}

} // namespace

QString DriverCompliancePresentation::filterLabel(DriverComplianceFilter filter)
{
    // Here and in the switches below, the last case breaks to the return after the switch, so a
    // value outside the enumeration still gets a text. Leaving out a default lets compilers warn
    // when a new enumerator is not handled.
    switch (filter) {
    case DriverComplianceFilter::action:
        return QStringLiteral("Action");
    case DriverComplianceFilter::expired:
        return QStringLiteral("Expired");
    case DriverComplianceFilter::current:
        break;
    }
    return QStringLiteral("Current");
}

// Action and expired never share a record, but current overlaps action: an expiring-soon record
// shows under both, a valid one under current alone, and an expired one under expired alone.
bool DriverCompliancePresentation::matches(const DriverComplianceRecord &record,
                                           DriverComplianceFilter filter)
{
    const ComplianceRecordStatus status = record.status;
    // Tested before the filter, because the current filter accepts whatever is not expired and
    // would otherwise let archived records in.
    if (status == ComplianceRecordStatus::archived)
        return false;
    switch (filter) {
    case DriverComplianceFilter::action:
        return status == ComplianceRecordStatus::expiringSoon
            || status == ComplianceRecordStatus::missing
            || status == ComplianceRecordStatus::awaitingVerification;
    case DriverComplianceFilter::expired:
        return status == ComplianceRecordStatus::expired;
    case DriverComplianceFilter::current:
        break;
    }
    return status != ComplianceRecordStatus::expired;
}

QList<DriverComplianceRecord>
DriverCompliancePresentation::filtered(const QList<DriverComplianceRecord> &records,
                                       DriverComplianceFilter filter)
{
    // Keeps the order of the incoming list, so any sorting has to be done before or after this
    // call.
    QList<DriverComplianceRecord> kept;
    for (const DriverComplianceRecord &record : records) {
        if (matches(record, filter))
            kept.append(record);
    }
    return kept;
}

QString DriverCompliancePresentation::overviewHeadline(DriverComplianceFilter filter, bool loading,
                                                       const QList<DriverComplianceRecord> &records)
{
    // Comes first because an empty list during loading would otherwise read as having nothing to
    // do.
    if (loading)
        return QStringLiteral("My compliance");
    const int count = int(records.size());
    // Under action and expired the whole list is the count. Under current the list mixes valid
    // records with ones needing attention, so those are counted separately below.
    switch (filter) {
    case DriverComplianceFilter::action:
        return DriverAnnouncementsPresentation::countHeadline(
            count, QStringLiteral("Nothing needs attention"),
            QStringLiteral("item needs attention"), QStringLiteral("items need attention"));
    case DriverComplianceFilter::expired:
        return DriverAnnouncementsPresentation::countHeadline(
            count, QStringLiteral("No expired records"), QStringLiteral("expired record"),
            QStringLiteral("expired records"));
    case DriverComplianceFilter::current:
        break;
    }
    if (count == 0)
        return QStringLiteral("You're all caught up.");
    // Attention takes precedence over the total: three records with one expiring soon give "1 item
    // needs attention", while three valid ones give "3 current records".
    const int attention = complianceAttentionCount(records);
    if (attention == 1)
        return QStringLiteral("1 item needs attention");
    if (attention > 1)
        return QString::number(attention) + QStringLiteral(" items need attention");
    return count == 1 ? QStringLiteral("1 current record")
                      : QString::number(count) + QStringLiteral(" current records");
}

// Follows the same order of decisions as overviewHeadline, so the two lines agree when given the
// same filter, loading flag and records.
QString DriverCompliancePresentation::overviewSubtitle(DriverComplianceFilter filter, bool loading,
                                                       const QList<DriverComplianceRecord> &records)
{
    if (loading)
        return QStringLiteral("Loading records…");
    const bool empty = records.isEmpty();
    switch (filter) {
    case DriverComplianceFilter::action:
        return empty ? QStringLiteral("Expiry, missing evidence and unverified items appear here.")
                     : QStringLiteral("These records need evidence or will expire soon.");
    case DriverComplianceFilter::expired:
        return empty ? QStringLiteral("Expired records will appear here.")
                     : QStringLiteral("These records are past their expiry date.");
    case DriverComplianceFilter::current:
        break;
    }
    if (empty)
        return QStringLiteral("Nothing waiting on you right now.");
    // The same count as in the headline; using another rule here could let the subtitle contradict
    // it.
    const int attention = complianceAttentionCount(records);
    if (attention == 0)
        return QStringLiteral("Your assigned compliance records.");
    if (attention == 1)
        return QStringLiteral("1 record needs evidence or will expire soon.");
    return QString::number(attention)
        + QStringLiteral(" records need evidence or will expire soon.");
}

// The text for a filter's empty list. It takes no loading flag, so the caller has to know that
// loading has ended before showing it.
QString DriverCompliancePresentation::emptyText(DriverComplianceFilter filter)
{
    switch (filter) {
    case DriverComplianceFilter::action:
        return QStringLiteral("No compliance items need action.");
    case DriverComplianceFilter::expired:
        return QStringLiteral("No expired compliance records.");
    case DriverComplianceFilter::current:
        break;
    }
    return QStringLiteral("No compliance records assigned yet.");
}

QString DriverCompliancePresentation::statusLabel(ComplianceRecordStatus status)
{
    switch (status) {
    case ComplianceRecordStatus::expiringSoon:
        return QStringLiteral("Expiring soon");
    case ComplianceRecordStatus::expired:
        return QStringLiteral("Expired");
    case ComplianceRecordStatus::missing:
        return QStringLiteral("Missing");
    case ComplianceRecordStatus::awaitingVerification:
        return QStringLiteral("Awaiting verification");
    case ComplianceRecordStatus::archived:
        return QStringLiteral("Archived");
    case ComplianceRecordStatus::valid:
        break;
    }
    return QStringLiteral("Valid");
}

QString DriverCompliancePresentation::recordTitle(const DriverComplianceRecord &record)
{
    // A missing name, an empty one and one of blanks all end up as an empty string here, and so
    // get the generic title.
    const QString name = record.complianceTypeName.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Requirement") : name;
}

QString DriverCompliancePresentation::recordMeta(const DriverComplianceRecord &record)
{
    // Collects what the record has, in a fixed order: reference, expiry, verification. A record
    // with reference "A1" and a verification time but no expiry date reads "A1 · Verified".
    QStringList parts;
    // Trimmed so that a reference of blanks adds no empty part before the separator.
    const QString reference = record.referenceNumber.value_or(QString()).trimmed();
    if (!reference.isEmpty())
        parts.append(reference);
    if (record.expiryDate)
        parts.append(QStringLiteral("Expires ") + formatDate(*record.expiryDate));
    if (record.verifiedAt)
        parts.append(QStringLiteral("Verified"));
    // The status label stands in when none of the three parts exists, so the line is never blank.
    return parts.isEmpty() ? statusLabel(record.status) : parts.join(QStringLiteral(" · "));
}

QString DriverCompliancePresentation::formatDate(const platform::DateTime &date)
{
    // Uses the availability pages' format so dates look the same in both places; a change there
    // shows here too.
    return DriverAvailabilityPresentation::formatDate(date);
}
