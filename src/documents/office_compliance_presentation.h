#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "documents/company_document.h"
#include "documents/compliance_score.h"
#include "documents/document_file_picker.h"
#include "documents/driver_compliance.h"
#include "platform/time/date_time.h"
#include "workplace/app_user.h"

class CompanyClock;

// The ten views of the compliance score page, in the order of its view bar.
enum class OfficeComplianceView {
    overview,
    alerts,
    trends,
    drivers,
    attendance,
    plimsorras,
    vehicles,
    maintenance,
    documents,
    incidents,
};

// The status filters of the driver compliance records page; all is no status.
enum class OfficeComplianceFilter {
    all,
    valid,
    expiringSoon,
    expired,
    awaitingVerification,
    missing,
};

// From (inclusive) to (exclusive).
struct OfficeCompliancePeriodRange
{
    platform::DateTime start;
    platform::DateTime end;
};

// What the upload form holds when Save is pressed.
struct OfficeDocumentUploadValues
{
    QString title;
    QString description;
    QString category;
    std::optional<PickedDocumentFile> file;
    bool requiresAcknowledgement = true;
    platform::DateTime publishedAt;
    std::optional<platform::DateTime> expiresAt;
    DocumentAssignmentScope scope = DocumentAssignmentScope::allDrivers;
    QStringList selectedDriverIds; // in selection order
    std::optional<QString> replaceFamilyId;
};

// The rules and texts of the office compliance score, driver compliance records and company
// documents pages.
namespace OfficeCompliancePresentation {

// Score page.
QList<OfficeComplianceView> views();
QString viewLabel(OfficeComplianceView view);
// The category a category view shows; none for the overview, alerts and trends.
std::optional<ComplianceCategoryKey> viewCategory(OfficeComplianceView view);
QList<CompliancePeriodPreset> periods();
QString periodLabel(CompliancePeriodPreset period);
// The period's bounds in the clock's company time, now being the moment the load starts. Day
// offsets are exact 24-hour steps back from local midnight, so across a clock change the start
// lands an hour off midnight.
OfficeCompliancePeriodRange periodRange(CompliancePeriodPreset period, const CompanyClock &clock,
                                        const platform::DateTime &now);
QString categoryLabel(ComplianceCategoryKey key);
QString bandLabel(ComplianceScoreBand band);
// 0xAARRGGBB of the overall score figure.
quint32 bandColor(ComplianceScoreBand band);
// "87%": rounded to a whole number.
QString percentText(double score);
// "+1.5", "+0.0", "-2.3"; none without a trend.
std::optional<QString> trendText(const std::optional<double> &trend);
// The calculation time as UTC ISO text, with " (stale)" when marked so.
QString lastCalculatedText(const ComplianceDashboardFreshness &freshness);
// The first score of the category; none when the overview has none.
std::optional<ComplianceCategoryScore> categoryScore(const ComplianceDashboardOverview &overview,
                                                     ComplianceCategoryKey key);
QString notIncludedText(ComplianceCategoryKey key);
// The date part (YYYY-MM-DD) of the point's ISO text.
QString trendPeriodText(const ComplianceTrendPoint &point);

// Records page.
QList<OfficeComplianceFilter> tileFilters();
QString filterLabel(OfficeComplianceFilter filter);
std::optional<ComplianceRecordStatus> filterStatus(OfficeComplianceFilter filter);
// Tapping the selected tile again clears the filter.
OfficeComplianceFilter toggledFilter(OfficeComplianceFilter selected,
                                     OfficeComplianceFilter tapped);
// The records whose driver id, driver's name (among those given), reference number or type name
// holds the trimmed search text, ignoring case; all of them for a blank search. Order kept.
QList<DriverComplianceRecord> visibleRecords(const QList<DriverComplianceRecord> &records,
                                             const QString &search,
                                             const QHash<QString, QString> &driverNames = {});
// The members' names by id (trimmed), for the records that carry only a driver's id; a member
// without a name is left out.
QHash<QString, QString> driverNamesById(const QList<AppUser> &members);
// The driver's name, or the id itself while the name is not known.
QString driverLabel(const QHash<QString, QString> &driverNames, const QString &driverId);
// "Fully compliant drivers: 3 · Drivers with issues: 2".
QString driverCountsLine(const ComplianceDashboardSummary &summary);
// YYYY-MM-DD of a record's date, or the text given for none.
QString dateOr(const std::optional<platform::DateTime> &date, const QString &none);

// Documents page.
QString documentStatusLabel(DriverDocumentStatus status);
quint32 documentStatusColor(DriverDocumentStatus status);
// "Assigned 3 · Viewed 2 · Acknowledged 1 · Outstanding 2 · Expired 0".
QString reportCountsLine(const DocumentFamilyReport &report);
// The status label, then " · Ack " and the acknowledgement time when there is one.
QString recipientStatusLine(const DocumentRecipientStatus &recipient);
// Device-local "YYYY-MM-DD HH:MM:SS.mmm", three more digits when there are microseconds.
QString instantText(const platform::DateTime &instant);
QString archiveQuestion(const CompanyDocument &document);

// Upload form: the first refusal, in the order the form checks them; none when it may save.
std::optional<QString> uploadRefusal(const OfficeDocumentUploadValues &values);
DocumentUploadRequest uploadRequest(const OfficeDocumentUploadValues &values);
// The active drivers, in the given order, whose display name holds the trimmed search text,
// ignoring case.
QList<AppUser> filteredDrivers(const QList<AppUser> &drivers, const QString &search);
// Exactly the ids of the drivers shown, in list order.
QStringList selectAllShown(const QList<AppUser> &shown);
// The selection with the id added at the end or taken out.
QStringList toggledSelection(const QStringList &selected, const QString &driverId, bool checked);

// Who a family goes to now, as a new version starts: all drivers when any assignment is for all
// of them (or there is none), else the selected drivers in the order of their assignments.
struct DocumentRecipients
{
    DocumentAssignmentScope scope = DocumentAssignmentScope::allDrivers;
    QStringList driverIds;
};
DocumentRecipients recipientsOf(const QList<DocumentAssignment> &assignments);
// The upload form's first values for a new version of the family whose current version is
// given: its title, description, category and acknowledgement; none starts a new family.
OfficeDocumentUploadValues uploadStartFor(const std::optional<CompanyDocument> &family);

} // namespace OfficeCompliancePresentation
