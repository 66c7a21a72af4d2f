/*
 * Holds the wording, colours, date ranges, filters and form rules for the office compliance and
 * document screens, as free functions whose results come from their arguments. One table drives
 * the list of views with their labels and categories, and most other labels and colours come from
 * a switch with a fallback after it. Record and driver lists are narrowed by a trimmed search that
 * ignores letter case. For an upload, uploadStartFor fills the form, uploadRefusal checks it and
 * uploadRequest turns it into what is sent; the last does not check again, so the order matters.
 */
#include "documents/office_compliance_presentation.h"

#include <QDate>
#include <cmath>

#include "time/company_clock.h"
#include "time/company_date_time.h"

namespace OfficeCompliancePresentation {

namespace {

// A day as a fixed 86,400 seconds, used to step back from the company's midnight.
constexpr qint64 kComplianceDaySeconds = 24 * 60 * 60;

// One view with the text it shows and the compliance category it is about. The category is empty
// for views that do not belong to a single one.
struct ComplianceViewRow
{
    OfficeComplianceView view;
    const char *label;
    std::optional<ComplianceCategoryKey> category;
};

// The order of the rows is the order views() returns. The first row also serves as the fallback in
// complianceViewRow, so overview has to stay on top, and a new view needs a row or it will carry
// the label "Overview".
const ComplianceViewRow kComplianceViewRows[] = {
    {OfficeComplianceView::overview, "Overview", std::nullopt},
    {OfficeComplianceView::alerts, "Action centre", std::nullopt},
    {OfficeComplianceView::trends, "Trends", std::nullopt},
    {OfficeComplianceView::drivers, "Drivers", ComplianceCategoryKey::driverCompliance},
    {OfficeComplianceView::attendance, "Attendance", ComplianceCategoryKey::attendance},
    {OfficeComplianceView::plimsorras, "Plimsorras", ComplianceCategoryKey::plimsorra},
    {OfficeComplianceView::vehicles, "Vehicles", ComplianceCategoryKey::vehicleSafety},
    {OfficeComplianceView::maintenance, "Maintenance", ComplianceCategoryKey::maintenance},
    {OfficeComplianceView::documents, "Documents", ComplianceCategoryKey::documents},
    {OfficeComplianceView::incidents, "Incidents", ComplianceCategoryKey::incidents},
};

const ComplianceViewRow &complianceViewRow(OfficeComplianceView view)
{
    for (const ComplianceViewRow &row : kComplianceViewRows) {
        if (row.view == view)
            return row;
    }
    // Reached only by a view without a row. Returning a row keeps the reference valid, so
    // viewLabel and viewCategory need no test of their own.
    return kComplianceViewRows[0];
}

} // namespace

QList<OfficeComplianceView> views()
{
    QList<OfficeComplianceView> all;
    for (const ComplianceViewRow &row : kComplianceViewRows)
        all.append(row.view);
    return all;
}

QString viewLabel(OfficeComplianceView view)
{
    return QString::fromUtf8(complianceViewRow(view).label);
}

std::optional<ComplianceCategoryKey> viewCategory(OfficeComplianceView view)
{
    return complianceViewRow(view).category;
}

// Written out by hand, so a new preset must be added here as well as in periodLabel and
// periodRange.
QList<CompliancePeriodPreset> periods()
{
    return {CompliancePeriodPreset::today, CompliancePeriodPreset::last7Days,
            CompliancePeriodPreset::last30Days, CompliancePeriodPreset::currentMonth,
            CompliancePeriodPreset::previousMonth};
}

QString periodLabel(CompliancePeriodPreset period)
{
    switch (period) {
    case CompliancePeriodPreset::today:
        return QStringLiteral("Today");
    case CompliancePeriodPreset::last7Days:
        return QStringLiteral("Last 7 days");
    case CompliancePeriodPreset::last30Days:
        return QStringLiteral("Last 30 days");
    case CompliancePeriodPreset::currentMonth:
        return QStringLiteral("Current month");
    case CompliancePeriodPreset::previousMonth:
        return QStringLiteral("Previous month");
    }
    // Matches the fallback of periodRange, so an unknown value gets the label of the range it is
    // given.
    return QStringLiteral("Last 30 days");
}

// Gives the start and end instants of a preset, with days and months taken from the company's
// calendar. For a company on UTC at 10:30 on 15 March, today starts at 00:00 on 15 March,
// last7Days on 8 March and currentMonth on 1 March, each ending at 10:30; previousMonth runs from
// 1 February to 1 March, both at 00:00.
OfficeCompliancePeriodRange periodRange(CompliancePeriodPreset period, const CompanyClock &clock,
                                        const platform::DateTime &now)
{
    // The month must come from company time, not UTC. At 23:30 UTC on 31 March a company one hour
    // ahead is already in April, and its current month starts on 1 April.
    const CompanyDateTime local = clock.toLocal(now);
    const platform::DateTime startOfToday = clock.startOfDay(now).instant();
    const platform::DateTime end = now.toUtc();
    const QDate firstOfMonth(local.year(), local.month(), 1);
    switch (period) {
    case CompliancePeriodPreset::today:
        return {startOfToday, end};
    case CompliancePeriodPreset::last7Days:
        // Counts back from midnight, not from now, so the range holds seven full days plus the
        // part of today that has passed. The 30-day range is built the same way.
        return {startOfToday.addSeconds(-7 * kComplianceDaySeconds), end};
    case CompliancePeriodPreset::last30Days:
        return {startOfToday.addSeconds(-30 * kComplianceDaySeconds), end};
    case CompliancePeriodPreset::currentMonth:
        return {clock.combineLocal(firstOfMonth, 0, 0).instant(), end};
    case CompliancePeriodPreset::previousMonth:
        // Ends where the current month starts and not at now, so the two month ranges meet without
        // a gap. addMonths handles the turn of the year: from 1 January it gives 1 December of the
        // year before.
        return {clock.combineLocal(firstOfMonth.addMonths(-1), 0, 0).instant(),
                clock.combineLocal(firstOfMonth, 0, 0).instant()};
    }
    return {startOfToday.addSeconds(-30 * kComplianceDaySeconds), end};
}

// Some texts differ from the enumerator: announcements appears as "Communications" and fleetUsage
// as "Fleet usage quality". notIncludedText builds its sentence on these texts, so a change here
// shows there too.
QString categoryLabel(ComplianceCategoryKey key)
{
    switch (key) {
    case ComplianceCategoryKey::plimsorra:
        return QStringLiteral("Plimsorra compliance");
    case ComplianceCategoryKey::attendance:
        return QStringLiteral("Attendance");
    case ComplianceCategoryKey::vehicleSafety:
        return QStringLiteral("Vehicle safety");
    case ComplianceCategoryKey::maintenance:
        return QStringLiteral("Maintenance & PMI");
    case ComplianceCategoryKey::driverCompliance:
        return QStringLiteral("Driver compliance");
    case ComplianceCategoryKey::documents:
        return QStringLiteral("Documents");
    case ComplianceCategoryKey::announcements:
        return QStringLiteral("Communications");
    case ComplianceCategoryKey::incidents:
        return QStringLiteral("Incidents");
    case ComplianceCategoryKey::availability:
        return QStringLiteral("Availability");
    case ComplianceCategoryKey::fleetUsage:
        return QStringLiteral("Fleet usage quality");
    }
    return QString();
}

QString bandLabel(ComplianceScoreBand band)
{
    switch (band) {
    case ComplianceScoreBand::excellent:
        return QStringLiteral("Excellent");
    case ComplianceScoreBand::good:
        return QStringLiteral("Good");
    case ComplianceScoreBand::needsAttention:
        return QStringLiteral("Needs Attention");
    case ComplianceScoreBand::highRisk:
        return QStringLiteral("High Risk");
    case ComplianceScoreBand::critical:
        return QStringLiteral("Critical");
    }
    return QString();
}

// Five bands share three colours: excellent with good, and highRisk with critical. The colour
// alone cannot tell those pairs apart, which leaves it to bandLabel.
quint32 bandColor(ComplianceScoreBand band)
{
    switch (band) {
    case ComplianceScoreBand::excellent:
    case ComplianceScoreBand::good:
        return 0xFF16A34A;
    case ComplianceScoreBand::needsAttention:
        return 0xFFF59E0B;
    case ComplianceScoreBand::highRisk:
    case ComplianceScoreBand::critical:
        return 0xFFDC2626;
    }
    return 0xFF16A34A;
}

QString percentText(double score)
{
    // llround takes halves away from zero, so 89.5 shows as 90% and 89.4 as 89%.
    return QString::number(static_cast<qint64>(std::llround(score))) + QLatin1Char('%');
}

std::optional<QString> trendText(const std::optional<double> &trend)
{
    if (!trend)
        return std::nullopt;
    QString value = QString::number(*trend, 'f', 1);
    // Negative numbers bring their own sign, so only the plus has to be added: 2.34 gives "+2.3",
    // 0 gives "+0.0" and -1.26 gives "-1.3". No trend at all gives no text, which keeps it apart
    // from a trend of zero.
    if (*trend >= 0)
        value.prepend(QLatin1Char('+'));
    return value;
}

// The time is written in UTC, not in company or device time; a stale result keeps its time and
// gets a mark after it.
QString lastCalculatedText(const ComplianceDashboardFreshness &freshness)
{
    QString text = freshness.calculatedAt.toUtcIsoString();
    if (freshness.stale)
        text += QStringLiteral(" (stale)");
    return text;
}

// Returns a copy of the first score with this key, or nothing when the overview carries none. A
// missing category is therefore not the same as a score of 0.
std::optional<ComplianceCategoryScore> categoryScore(const ComplianceDashboardOverview &overview,
                                                     ComplianceCategoryKey key)
{
    for (const ComplianceCategoryScore &score : overview.categoryScores) {
        if (score.key == key)
            return score;
    }
    return std::nullopt;
}

QString notIncludedText(ComplianceCategoryKey key)
{
    return categoryLabel(key) + QStringLiteral(" is not included (module disabled or no data).");
}

QString trendPeriodText(const ComplianceTrendPoint &point)
{
    const QString iso = point.period.toIso8601String();
    // Keeps what stands before the "T": "2024-03-01T00:00:00" becomes "2024-03-01". Text without a
    // "T" would come back whole.
    return iso.section(QLatin1Char('T'), 0, 0);
}

// The filter all is left out because it has no tile; toggledFilter returns to it when the selected
// tile is tapped again.
QList<OfficeComplianceFilter> tileFilters()
{
    return {OfficeComplianceFilter::valid, OfficeComplianceFilter::expiringSoon,
            OfficeComplianceFilter::expired, OfficeComplianceFilter::awaitingVerification,
            OfficeComplianceFilter::missing};
}

QString filterLabel(OfficeComplianceFilter filter)
{
    switch (filter) {
    case OfficeComplianceFilter::all:
        return QStringLiteral("All");
    case OfficeComplianceFilter::valid:
        return QStringLiteral("Valid");
    case OfficeComplianceFilter::expiringSoon:
        return QStringLiteral("Expiring soon");
    case OfficeComplianceFilter::expired:
        return QStringLiteral("Expired");
    case OfficeComplianceFilter::awaitingVerification:
        return QStringLiteral("Awaiting verification");
    case OfficeComplianceFilter::missing:
        return QStringLiteral("Missing");
    }
    return QString();
}

std::optional<ComplianceRecordStatus> filterStatus(OfficeComplianceFilter filter)
{
    switch (filter) {
    case OfficeComplianceFilter::all:
        // No status means no restriction, so a caller must not treat it as a status that matches
        // nothing.
        return std::nullopt;
    case OfficeComplianceFilter::valid:
        return ComplianceRecordStatus::valid;
    case OfficeComplianceFilter::expiringSoon:
        return ComplianceRecordStatus::expiringSoon;
    case OfficeComplianceFilter::expired:
        return ComplianceRecordStatus::expired;
    case OfficeComplianceFilter::awaitingVerification:
        return ComplianceRecordStatus::awaitingVerification;
    case OfficeComplianceFilter::missing:
        return ComplianceRecordStatus::missing;
    }
    return std::nullopt;
}

OfficeComplianceFilter toggledFilter(OfficeComplianceFilter selected, OfficeComplianceFilter tapped)
{
    // With expired selected, tapping expired gives all, while tapping missing gives missing. One
    // filter at most is active at a time.
    return selected == tapped ? OfficeComplianceFilter::all : tapped;
}

// Keeps the records whose driver id, driver name, reference number or type name contains the
// search text, in their given order. The search " Smith " is trimmed and lowered to "smith", and
// one matching field is enough.
QList<DriverComplianceRecord> visibleRecords(const QList<DriverComplianceRecord> &records,
                                             const QString &search,
                                             const QHash<QString, QString> &driverNames)
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return records;
    QList<DriverComplianceRecord> shown;
    for (const DriverComplianceRecord &record : records) {
        // A driver without a known name, or a record without a reference or type name, yields
        // empty text here. That cannot contain the needle, which is not empty at this point, so
        // absent values never match.
        if (record.driverId.toLower().contains(needle)
            || driverNames.value(record.driverId).toLower().contains(needle)
            || record.referenceNumber.value_or(QString()).toLower().contains(needle)
            || record.complianceTypeName.value_or(QString()).toLower().contains(needle))
            shown.append(record);
    }
    return shown;
}

QHash<QString, QString> driverNamesById(const QList<AppUser> &members)
{
    QHash<QString, QString> names;
    for (const AppUser &member : members) {
        const QString name = member.displayName.trimmed();
        // Members without an id or with a blank name are left out, which lets driverLabel fall
        // back to the id instead of showing nothing. If an id occurs twice, the later name
        // replaces the earlier one.
        if (!member.id.isEmpty() && !name.isEmpty())
            names.insert(member.id, name);
    }
    return names;
}

QString driverLabel(const QHash<QString, QString> &driverNames, const QString &driverId)
{
    return driverNames.value(driverId, driverId);
}

QString driverCountsLine(const ComplianceDashboardSummary &summary)
{
    return QStringLiteral("Fully compliant drivers: ")
        + QString::number(summary.fullyCompliantDrivers)
        + QStringLiteral(" · Drivers with issues: ") + QString::number(summary.driversWithIssues);
}

// The day is read in the zone the value carries, with no conversion, so a date held as local
// midnight keeps its day. The caller chooses the text for a missing date.
QString dateOr(const std::optional<platform::DateTime> &date, const QString &none)
{
    if (!date)
        return none;
    return platform::time::dateKey(date->year(), date->month(), date->day());
}

QString documentStatusLabel(DriverDocumentStatus status)
{
    switch (status) {
    case DriverDocumentStatus::newDocument:
        return QStringLiteral("New");
    case DriverDocumentStatus::viewed:
        return QStringLiteral("Viewed");
    case DriverDocumentStatus::acknowledged:
        return QStringLiteral("Acknowledged");
    case DriverDocumentStatus::expired:
        return QStringLiteral("Expired");
    }
    return QString();
}

quint32 documentStatusColor(DriverDocumentStatus status)
{
    switch (status) {
    case DriverDocumentStatus::newDocument:
        return 0xFFF59E0B;
    case DriverDocumentStatus::viewed:
        return 0xFF1E88C7;
    case DriverDocumentStatus::acknowledged:
        return 0xFF16A34A;
    case DriverDocumentStatus::expired:
        return 0xFFDC2626;
    }
    // An unknown status takes the colour of a new document, while documentStatusLabel gives it
    // empty text.
    return 0xFFF59E0B;
}

QString reportCountsLine(const DocumentFamilyReport &report)
{
    // Each arg call fills the lowest placeholder still open, so the calls must follow the order of
    // the numbers in the text.
    return QStringLiteral("Assigned %1 · Viewed %2 · Acknowledged %3 · Outstanding %4 · Expired %5")
        .arg(report.assignedCount)
        .arg(report.viewedCount)
        .arg(report.acknowledgedCount)
        .arg(report.outstandingCount)
        .arg(report.expiredCount);
}

QString recipientStatusLine(const DocumentRecipientStatus &recipient)
{
    QString line = documentStatusLabel(recipient.status);
    // Depends on the time of acknowledgement and not on the status, so a document that was
    // acknowledged and has since expired shows both facts.
    if (recipient.acknowledgedAt)
        line += QStringLiteral(" · Ack ") + instantText(*recipient.acknowledgedAt);
    return line;
}

QString instantText(const platform::DateTime &instant)
{
    return platform::time::deviceTimestampText(instant);
}

QString archiveQuestion(const CompanyDocument &document)
{
    return QStringLiteral("Archive \"") + document.title
        + QStringLiteral("\"? Drivers will no longer see it, but history is retained.");
}

// Returns the sentence for the first problem found, or nothing when the form can be sent. The
// checks run title, file, drivers, so a form with several gaps reports them one at a time.
std::optional<QString> uploadRefusal(const OfficeDocumentUploadValues &values)
{
    if (values.title.trimmed().isEmpty())
        return QStringLiteral("Enter a document title.");
    // A file needs content, a name and a MIME type; an empty file is refused like a missing one.
    if (!values.file || values.file->bytes.isEmpty() || values.file->fileName.isEmpty()
        || values.file->mimeType.isEmpty())
        return QStringLiteral("Choose a file to upload.");
    // An empty selection matters only when the scope asks for selected drivers.
    if (values.scope == DocumentAssignmentScope::selectedDrivers
        && values.selectedDriverIds.isEmpty())
        return QStringLiteral("Select at least one active driver.");
    return std::nullopt;
}

// Builds the request from the form without refusing anything, so call uploadRefusal first: without
// a file the request simply keeps its default bytes, name and type.
DocumentUploadRequest uploadRequest(const OfficeDocumentUploadValues &values)
{
    DocumentUploadRequest request;
    request.title = values.title.trimmed();
    const QString description = values.description.trimmed();
    // A description of blanks only is left unset instead of being sent as empty text.
    if (!description.isEmpty())
        request.description = description;
    request.category = values.category.trimmed();
    if (values.file) {
        request.bytes = values.file->bytes;
        request.fileName = values.file->fileName;
        request.mimeType = values.file->mimeType;
    }
    request.requiresAcknowledgement = values.requiresAcknowledgement;
    // The form's times may be in another zone; they are sent in UTC. An unset expiry stays unset.
    request.publishedAt = values.publishedAt.toUtc();
    if (values.expiresAt)
        request.expiresAt = values.expiresAt->toUtc();
    request.assignmentScope = values.scope;
    request.driverIds = values.selectedDriverIds;
    // Carries the family chosen in uploadStartFor, which ties the upload to the document it
    // replaces.
    request.familyId = values.replaceFamilyId;
    return request;
}

QList<AppUser> filteredDrivers(const QList<AppUser> &drivers, const QString &search)
{
    const QString needle = search.trimmed().toLower();
    QList<AppUser> shown;
    for (const AppUser &driver : drivers) {
        // Inactive drivers are dropped before the search is looked at, so an empty search lists
        // the active drivers and not the whole input.
        if (!driver.isActive)
            continue;
        if (needle.isEmpty() || driver.displayName.toLower().contains(needle))
            shown.append(driver);
    }
    return shown;
}

// Takes just the list it is given. Drivers picked earlier but hidden by the search are not in the
// result, so a caller that wants to keep them must merge the two.
QStringList selectAllShown(const QList<AppUser> &shown)
{
    QStringList ids;
    for (const AppUser &driver : shown)
        ids.append(driver.id);
    return ids;
}

QStringList toggledSelection(const QStringList &selected, const QString &driverId, bool checked)
{
    QStringList next = selected;
    // Removing first keeps an id from appearing twice. Checking "a" in [a, b] gives [b, a], and
    // unchecking an id that is not there changes nothing.
    next.removeAll(driverId);
    if (checked)
        next.append(driverId);
    return next;
}

// Works out from the stored assignments who receives a document. One assignment to all drivers
// outweighs any to single drivers, wherever it stands in the list.
DocumentRecipients recipientsOf(const QList<DocumentAssignment> &assignments)
{
    DocumentRecipients recipients;
    QStringList selected;
    for (const DocumentAssignment &assignment : assignments) {
        // The ids gathered so far sit in a separate list, so this return gives untouched default
        // recipients: driver A followed by an all-drivers assignment does not leave A behind.
        if (assignment.scope == DocumentAssignmentScope::allDrivers)
            return recipients;
        // Skips assignments that name no driver and ids already taken, and keeps the order of
        // first appearance.
        if (assignment.driverId && !selected.contains(*assignment.driverId))
            selected.append(*assignment.driverId);
    }
    // When no driver was named, the default scope stays; otherwise the result would be a selection
    // with nobody in it.
    if (!selected.isEmpty()) {
        recipients.scope = DocumentAssignmentScope::selectedDrivers;
        recipients.driverIds = selected;
    }
    return recipients;
}

// Gives the starting values of the upload form, either for a new document or for a replacement. A
// replacement takes over the texts and the acknowledgement setting, but the file, dates and
// recipients stay at their defaults and have to be set separately.
OfficeDocumentUploadValues uploadStartFor(const std::optional<CompanyDocument> &family)
{
    OfficeDocumentUploadValues values;
    values.category = QStringLiteral("General");
    if (family) {
        values.title = family->title;
        values.description = family->description.value_or(QString());
        values.category = family->category;
        values.requiresAcknowledgement = family->requiresAcknowledgement;
        // Set only for a replacement; uploadRequest copies it into the request's familyId.
        values.replaceFamilyId = family->familyId;
    }
    return values;
}

} // namespace OfficeCompliancePresentation
