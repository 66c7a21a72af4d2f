/*
 * Names the places the application can go to, as constants and as functions that build a location
 * around an id or a set of query values. A constant whose name ends in Pattern holds a ":name"
 * segment for matching; where a builder exists for the same page, it puts a real id in that
 * segment, so the fixed text of the two has to change together. Location and the query functions
 * work in the other direction and take a location apart again. canonicalizeOfficePath brings an
 * older office path into the form used here.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// The locations of the application: fixed paths, the patterns the route table matches (path
// parameters written ":name") and the builders screens navigate with. A location is a path,
// optionally followed by a query of form-encoded components.
namespace AppRoutes {

// clang-format off
inline const QString root = QStringLiteral("/");
inline const QString login = QStringLiteral("/login");
inline const QString workplace = QStringLiteral("/workplace");
inline const QString deviceSetup = QStringLiteral("/device-setup");
inline const QString sharedDeviceRegister = QStringLiteral("/shared-device-register");
inline const QString sharedDriverSelect = QStringLiteral("/shared-driver-select");
// The counterpart of sharedDriverPassword, which puts the driver id where ":driverId" stands.
inline const QString authSharedDriverPattern = QStringLiteral("/auth/shared-driver/:driverId");
inline const QString driver = QStringLiteral("/driver");
inline const QString driverVehicle = QStringLiteral("/driver/vehicle");
inline const QString driverRota = QStringLiteral("/driver/rota");
inline const QString driverTasks = QStringLiteral("/driver/tasks");
inline const QString driverProfile = QStringLiteral("/driver/profile");
inline const QString driverProfileSettings = QStringLiteral("/driver/profile/settings");
inline const QString driverHours = QStringLiteral("/driver/hours");
inline const QString driverWorkAvailability = QStringLiteral("/driver/work-availability");
inline const QString driverHistory = QStringLiteral("/driver/history");
inline const QString driverDocuments = QStringLiteral("/driver/documents");
inline const QString driverVehicleStatus = QStringLiteral("/driver/vehicle-status");
inline const QString driverMileage = QStringLiteral("/driver/mileage");
inline const QString driverWalkaroundTread = QStringLiteral("/driver/walkaround-tread");
inline const QString driverChecklist = QStringLiteral("/driver/checklist");
inline const QString driverCheckComplete = QStringLiteral("/driver/check-complete");
// Matches what driverShift builds: "/driver/shift/7" has "7" where the pattern has ":shiftId".
inline const QString driverShiftPattern = QStringLiteral("/driver/shift/:shiftId");
inline const QString driverSelectVehicle = QStringLiteral("/driver/select-vehicle");
inline const QString driverReportDefect = QStringLiteral("/driver/report-defect");
inline const QString driverPortReadings = QStringLiteral("/driver/port-readings");
inline const QString driverRecordReadings = QStringLiteral("/driver/record-readings");
inline const QString driverPortTread = QStringLiteral("/driver/port-tread");
inline const QString driverRecordTread = QStringLiteral("/driver/record-tread");
inline const QString driverCheckPattern = QStringLiteral("/driver/check/:checkId");
// driverVehicleHistoryFor spells this prefix out itself and does not use the constant, so a change
// here has to be repeated there.
inline const QString driverHistoryVehiclePattern = QStringLiteral("/driver/history/vehicle/:vehicleId");
inline const QString driverDocumentPattern = QStringLiteral("/driver/document/:documentId");
inline const QString driverJobPattern = QStringLiteral("/driver/job/:jobId");
inline const QString driverCompliance = QStringLiteral("/driver/compliance");
inline const QString driverIncidents = QStringLiteral("/driver/incidents");
inline const QString driverIncidentReport = QStringLiteral("/driver/incident/report");
// The text of driverIncidentReport with an incident id added; driverReportIncidentEdit builds it.
inline const QString driverIncidentReportPattern = QStringLiteral("/driver/incident/report/:incidentId");
inline const QString driverVehicleDocuments = QStringLiteral("/driver/vehicle-documents");
inline const QString driverAnnouncements = QStringLiteral("/driver/announcements");
inline const QString driverAnnouncementPattern = QStringLiteral("/driver/announcement/:announcementId");
inline const QString driverAvailability = QStringLiteral("/driver/availability");
inline const QString driverAvailabilityNew = QStringLiteral("/driver/availability/new");
inline const QString driverFleetUsage = QStringLiteral("/driver/fleet-usage");
inline const QString office = QStringLiteral("/office");
inline const QString officeRota = QStringLiteral("/office/rota");
inline const QString officeDrivers = QStringLiteral("/office/drivers");
inline const QString officeDriversList = QStringLiteral("/office/drivers/list");
inline const QString officeDriverPattern = QStringLiteral("/office/driver/:driverId");
inline const QString officeSettings = QStringLiteral("/office/settings");
inline const QString officeSettingsNotifications = QStringLiteral("/office/settings/notifications");
inline const QString officeSettingsGeofenceDiagnostics = QStringLiteral("/office/settings/geofence-diagnostics");
inline const QString officeSettingsNotificationsDelivery = QStringLiteral("/office/settings/notifications/delivery");
inline const QString officeSendNotification = QStringLiteral("/office/send-notification");
inline const QString officeDriverJobsAllocate = QStringLiteral("/office/driver-jobs/allocate");
inline const QString officeDriverJobs = QStringLiteral("/office/driver-jobs");
// The singular "driver-job" marks one record, the plural "driver-jobs" the collection; several
// other office pages follow the same split.
inline const QString officeDriverJobPattern = QStringLiteral("/office/driver-job/:jobId");
inline const QString officeVehicles = QStringLiteral("/office/vehicles");
inline const QString officeDepots = QStringLiteral("/office/depots");
inline const QString officeDocuments = QStringLiteral("/office/documents");
inline const QString officeDevices = QStringLiteral("/office/devices");
inline const QString officeChecks = QStringLiteral("/office/checks");
inline const QString officeChecksPlimsorra = QStringLiteral("/office/checks/plimsorra");
inline const QString officeChecksFuel = QStringLiteral("/office/checks/fuel");
inline const QString officeChecksTread = QStringLiteral("/office/checks/tread");
inline const QString officeChecklistTemplates = QStringLiteral("/office/checklist-templates");
// An exception to the singular form for one record: the template id stands directly under the
// collection, and canonicalizeOfficePath has no rule that would rewrite it.
inline const QString officeChecklistTemplatesPattern = QStringLiteral("/office/checklist-templates/:templateId");
inline const QString officeFleet = QStringLiteral("/office/fleet");
inline const QString officeCalendar = QStringLiteral("/office/calendar");
inline const QString officeMore = QStringLiteral("/office/more");
// Stays as it is in canonicalizeOfficePath, whose rule for this prefix needs one more segment:
// "/office/defects/42" is rewritten to "/office/defect/42".
inline const QString officeDefects = QStringLiteral("/office/defects");
// Also the result for "/office/maintenance/items/" plus an id; the id is dropped.
inline const QString officeMaintenance = QStringLiteral("/office/maintenance");
inline const QString officeMaintenanceSettings = QStringLiteral("/office/maintenance/settings");
inline const QString officeMaintenanceProviders = QStringLiteral("/office/maintenance/providers");
inline const QString officeMaintenanceSchedules = QStringLiteral("/office/maintenance/schedules");
inline const QString officeMaintenanceRepairs = QStringLiteral("/office/maintenance/repairs");
inline const QString officeMaintenancePmi = QStringLiteral("/office/maintenance/pmi");
inline const QString officeDriverCompliance = QStringLiteral("/office/driver-compliance");
inline const QString officeCompliance = QStringLiteral("/office/compliance");
inline const QString officeComplianceSettings = QStringLiteral("/office/compliance/settings");
// The segment "types" is listed as reserved in the rule for "/office/driver-compliance". A new
// fixed page directly under that prefix must join the list, or canonicalizeOfficePath will take
// its name for a driver id: "settings", for example, would become
// "/office/driver-compliance/driver/settings".
inline const QString officeDriverComplianceTypes = QStringLiteral("/office/driver-compliance/types");
inline const QString officeDriverComplianceCalendar = QStringLiteral("/office/driver-compliance/calendar");
// Two segments below the collection, so the legacy rule passes over a path already in this form
// and running it twice changes nothing.
inline const QString officeDriverComplianceDriverPattern = QStringLiteral("/office/driver-compliance/driver/:driverId");
inline const QString officeDriverComplianceEvidencePattern = QStringLiteral("/office/driver-compliance/evidence/:recordId");
inline const QString officeIncidents = QStringLiteral("/office/incidents");
inline const QString officeIncidentPattern = QStringLiteral("/office/incident/:incidentId");
inline const QString officeVehicleDocuments = QStringLiteral("/office/vehicle-documents");
// Reserved in the "/office/vehicle-documents" rule together with "calendar"; that fills both
// places a rule has for such names.
inline const QString officeVehicleDocumentsTypes = QStringLiteral("/office/vehicle-documents/types");
inline const QString officeVehicleDocumentsCalendar = QStringLiteral("/office/vehicle-documents/calendar");
inline const QString officeVehicleDocumentPattern = QStringLiteral("/office/vehicle-document/:documentId");
inline const QString officeAnnouncements = QStringLiteral("/office/announcements");
inline const QString officeAnnouncementsCategories = QStringLiteral("/office/announcements/categories");
// Like "categories", reserved in the announcements rule, so that "create" is not taken for an
// announcement id.
inline const QString officeAnnouncementsCreate = QStringLiteral("/office/announcements/create");
inline const QString officeAnnouncementPattern = QStringLiteral("/office/announcement/:announcementId");
inline const QString officeDriverNotes = QStringLiteral("/office/driver-notes");
inline const QString officeDriverNotesTypes = QStringLiteral("/office/driver-notes/types");
inline const QString officeDriverNotesCategories = QStringLiteral("/office/driver-notes/categories");
inline const QString officeDriverNotesCalendar = QStringLiteral("/office/driver-notes/calendar");
inline const QString officeDriverNotesCreate = QStringLiteral("/office/driver-notes/create");
inline const QString officeDriverNotePattern = QStringLiteral("/office/driver-note/:noteId");
// Filled by officeDriverNoteTimeline. The extra "driver" segment keeps driver ids apart from fixed
// pages such as "types" and "create".
inline const QString officeDriverNotesDriverPattern = QStringLiteral("/office/driver-notes/driver/:driverId");
inline const QString officeDriverAvailability = QStringLiteral("/office/driver-availability");
inline const QString officeDriverAvailabilityTypes = QStringLiteral("/office/driver-availability/types");
inline const QString officeDriverAvailabilitySettings = QStringLiteral("/office/driver-availability/settings");
inline const QString officeDriverAvailabilityCalendar = QStringLiteral("/office/driver-availability/calendar");
// Also the destination for the older "/office/availability/" plus a request id.
inline const QString officeDriverAvailabilityRequestPattern = QStringLiteral("/office/driver-availability/request/:requestId");
inline const QString officeWorkAvailability = QStringLiteral("/office/work-availability");
inline const QString officeFleetUsage = QStringLiteral("/office/fleet-usage");
// canonicalizeOfficePath turns a path of this form into officeFleetUsage, so the alert id does not
// survive that call.
inline const QString officeFleetUsageAlertsPattern = QStringLiteral("/office/fleet-usage/alerts/:alertId");
inline const QString officeDefectPattern = QStringLiteral("/office/defect/:defectId");
inline const QString officeAlerts = QStringLiteral("/office/alerts");
inline const QString officeLive = QStringLiteral("/office/live");
inline const QString officeReports = QStringLiteral("/office/reports");
inline const QString officeReportsAttendance = QStringLiteral("/office/reports/attendance");
inline const QString officeReportsOvertime = QStringLiteral("/office/reports/overtime");
inline const QString officeReportsHours = QStringLiteral("/office/reports/hours");
inline const QString officeReportsWalkaround = QStringLiteral("/office/reports/walkaround");
inline const QString officeReportsDefects = QStringLiteral("/office/reports/defects");
inline const QString officeReportsVehicleUsage = QStringLiteral("/office/reports/vehicle-usage");
inline const QString officeReportsMileage = QStringLiteral("/office/reports/mileage");
inline const QString officeReportsHolidays = QStringLiteral("/office/reports/holidays");
inline const QString officeReportsJobs = QStringLiteral("/office/reports/jobs");
inline const QString officeReportsFuelLogs = QStringLiteral("/office/reports/fuel-logs");
inline const QString officeReportsTyreTread = QStringLiteral("/office/reports/tyre-tread");
inline const QString officeReportsIncidents = QStringLiteral("/office/reports/incidents");
inline const QString officeReportsCompliance = QStringLiteral("/office/reports/compliance");
inline const QString officeCheckPattern = QStringLiteral("/office/check/:checkId");
inline const QString officeVehiclePattern = QStringLiteral("/office/vehicle/:vehicleId");
// clang-format on

// ---- single records: the id is appended unchanged ----
QString driverShift(const QString &shiftId);
// Here and in the rest of this group the id must be a single plain path segment. Nothing is
// encoded, so a "?" in it would start the query when Location::parse reads the result, and an
// empty id leaves the path ending in "/".
QString driverCheck(const QString &checkId);
QString driverDocument(const QString &documentId);
QString driverJob(const QString &jobId);
QString driverAnnouncement(const QString &announcementId);
// Reopens a reported incident for editing.
QString driverReportIncidentEdit(const QString &incidentId);
// Builds the "/auth/shared-driver/" path from the driver id alone; no password takes part in it.
QString sharedDriverPassword(const QString &driverId);
QString officeDriver(const QString &driverId);
QString officeVehicle(const QString &vehicleId);
QString officeCheck(const QString &checkId);
// Also serves canonicalizeOfficePath as a rule's converter through a function pointer, as do
// several of its neighbours, so the signature has to stay one const QString reference in and a
// QString out.
QString officeDefect(const QString &defectId);
QString officeIncident(const QString &incidentId);
QString officeAnnouncement(const QString &announcementId);
QString officeVehicleDocument(const QString &documentId);
QString officeDriverJob(const QString &jobId);
QString officeDriverNote(const QString &noteId);
QString officeDriverNoteTimeline(const QString &driverId);
// The note form for the driver: "/office/driver-notes/create?driverId=" and the id
// percent-encoded, so an id holding "&" or "#" arrives whole; no driver: the bare form.
QString officeDriverNoteCreateFor(const QString &driverId);
QString officeChecklistTemplate(const QString &templateId);
QString officeDriverComplianceDriver(const QString &driverId);
QString officeDriverComplianceEvidence(const QString &recordId);
QString officeDriverAvailabilityRequest(const QString &requestId);

// ---- locations with query values ----
QString selectVehicleFor(const std::optional<QString> &shiftId = std::nullopt,
                         const std::optional<QString> &usageId = std::nullopt,
                         const std::optional<QString> &usageVehicleId = std::nullopt);
// Vehicle and registration are written even when empty, as bare keys; the two optional ids appear
// only with a value.
QString mileageFor(const QString &vehicleId, const QString &registration,
                   const std::optional<QString> &shiftId = std::nullopt,
                   const std::optional<QString> &shiftVehicleUsageId = std::nullopt);

// What the walkaround steps hand on from the mileage step.
struct WalkaroundStepArgs
{
    QString vehicleId;
    QString registration;
    // Text and not a number, passed on as given; an empty one becomes the bare key "mileage".
    QString mileage;
    // Here and in the optional texts below, none and an empty string give the same result: the key
    // is left out.
    std::optional<QString> shiftId{};
    std::optional<QString> shiftVehicleUsageId{};
    std::optional<QString> mileageOverrideReason{};
    // Written as "true" or left out, independently of whether a reason is given.
    bool mileageOverrideConfirmed = false;
    // A number, so it goes through realQueryValue: 48210 becomes "48210.0". Zero counts as a
    // reading and is written.
    std::optional<double> previousMileageRecorded{};
    std::optional<QString> fuelLevel{};
    std::optional<QString> adblueLevel{};
};
// Differs from checklistFor only in the path, so the same arguments can be handed to both steps.
QString walkaroundTreadFor(const WalkaroundStepArgs &args);
QString checklistFor(const WalkaroundStepArgs &args);

// The outcome of a check in the form it travels in the query. All fields but the last are written
// whatever their value, so a count of zero arrives as "0".
struct CheckCompleteArgs
{
    QString registration;
    QString mileage;
    QString status; // "Pass" or "Defect Reported"
    platform::DateTime submittedAt;
    platform::DateTime startedAt;
    // Passed in by the caller; checkCompleteFor neither derives it from the two times nor compares
    // it with them.
    qint64 durationSeconds = 0;
    int okCount = 0;
    int defectCount = 0;
    // The key is missing when this is false, so a reader cannot expect to find a "false" there.
    bool hasGeneralDefectNotes = false;
};
QString checkCompleteFor(const CheckCompleteArgs &args);

QString recordReadingsFor(const QString &vehicleId, const QString &registration,
                          std::optional<double> mileage = std::nullopt);
QString recordTreadFor(const QString &vehicleId, const QString &registration,
                       std::optional<double> mileage = std::nullopt);
QString driverVehicleHistoryFor(const QString &vehicleId, const QString &registration);
// An empty vehicle id or registration is left out, so two empty strings with lockVehicle false
// give the plain driverReportDefect path.
QString driverReportDefectFor(const QString &registration, const QString &vehicleId,
                              bool lockVehicle = false);
QString officeDriverJobsFor(const QString &kind);
QString officeDriverJobAllocateFor(const std::optional<QString> &kind = std::nullopt);

// The current form of a legacy office path (a record placed directly under its collection), or
// the path unchanged.
QString canonicalizeOfficePath(const QString &path);

// ---- query text ----
// A form query component: letters, digits and "-._~" unchanged, a space as "+", the rest
// percent-encoded (UTF-8).
QString encodeQueryComponent(const QString &value);
// Reverses encodeQueryComponent and also accepts "%20" for a space. Takes one key or one value,
// not a whole query, since a decoded "&" or "=" can no longer be told from a separator.
QString decodeQueryComponent(const QString &component);
// The shortest decimal text that reads back as the same number, always with a fractional digit.
QString realQueryValue(double value);

// A location split into its path and its query values, in order (a key without "=" has the
// empty value).
struct Location
{
    // Everything before the first "?", still as written.
    QString path;
    // A list and not a map, so repeated keys and their order survive.
    QList<QPair<QString, QString>> query;

    // Has no failure result: "/login" gives the path and no pairs, and
    // "/office/driver-jobs?kind=a+b" gives one pair, "kind" with "a b".
    static Location parse(const QString &location);
    // The first value of the key, or none.
    std::optional<QString> queryValue(const QString &key) const;
};

} // namespace AppRoutes
