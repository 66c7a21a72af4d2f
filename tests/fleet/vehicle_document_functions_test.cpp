/*
 * Exercises the office's vehicle document functions through VehicleDocumentService, with the
 * backend's clock held at 09:00 UTC on 16 December 2026 so that expiry rules give fixed results.
 * Set-up signs in as the office, seeds one vehicle and looks up the MOT type; tests then insert
 * document rows straight into the table and read them back through the service. What is compared
 * is therefore the status, summary, history or calendar worked out from the rows, and the refusals
 * for bad input or the wrong role.
 */
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "fleet/vehicle_document_service.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace vehicle_document_functions_test {

using testsupport::awaitTask;
using testsupport::kCompany;

// The office's vehicle document server functions over the local backend's tables.
class VehicleDocumentFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Signed in before the backend's clock is fixed: the session is issued for real time.
        signInAs(UserRole::office, office);
        backend().setClock(
            [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
        van = platform::json::stringAt(
            seed(QStringLiteral("vehicles"),
                 Json{{"company_id", kCompany}, {"registration", "SF23 VAN"}})
                .front(),
            "id");
        // Comes after the sign-in because the lookup goes through the service and needs the office
        // session.
        mot = typeId(QStringLiteral("mot_certificate"));
    }

    // Finds a type's id by its key, since documents refer to types by id. An unknown key is
    // recorded as a failure instead of passing unnoticed.
    QString typeId(const QString &key)
    {
        for (const VehicleDocumentType &type : awaitTask(service.listDocumentTypes(true))) {
            if (type.typeKey == key)
                return type.id;
        }
        ADD_FAILURE() << "no type " << key.toStdString();
        return {};
    }

    // Inserts a document for the seeded van and returns its id. Writing to the table directly lets
    // a test set states such as a past expiry or an archive time without going through the
    // service.
    QString document(const char *title, Json extra = Json::object())
    {
        Json row{{"company_id", kCompany},
                 {"vehicle_id", van},
                 {"document_type_id", mot},
                 {"title", title},
                 {"created_by", office}};
        // Entries in extra replace a default of the same key or add a new column, so a test names
        // just what differs.
        for (const auto &[key, value] : extra.items())
            row[key] = value;
        return platform::json::stringAt(seed(QStringLiteral("vehicle_documents"), row).front(),
                                        "id");
    }

    // Reads the document back through the list function, so its status is the one worked out on
    // reading and not simply the column as seeded.
    VehicleDocument listed(const QString &id)
    {
        for (const VehicleDocument &document : awaitTask(service.listDocuments())) {
            if (document.id == id)
                return document;
        }
        ADD_FAILURE() << "not listed";
        return {};
    }

    VehicleDocumentService service;
    QString van;
    QString mot;
};

// Today is 16 December. With the type's 30 reminder days, 15 January is exactly 30 days off and
// still expiring soon, while 16 January is 31 days off and current. A document's own 7 reminder
// days turn the 15 January one back to current. Expiry today is not yet expired. An archive time
// outranks a distant expiry, and superseded outranks a past one.
TEST_F(VehicleDocumentFunctionsTest, StatusIsWorkedOutFromTheExpiryAndTheReminderDays)
{
    struct Case
    {
        const char *name;
        Json extra;
        VehicleDocumentStatus expected;
    };
    using S = VehicleDocumentStatus;
    const QList<Case> cases = {
        {"no expiry", Json::object(), S::current},
        {"past expiry, stored current", Json{{"expiry_date", "2026-12-15"}}, S::expired},
        {"expires today", Json{{"expiry_date", "2026-12-16"}}, S::expiringSoon},
        {"inside the type's 30 days", Json{{"expiry_date", "2027-01-15"}}, S::expiringSoon},
        {"past the type's 30 days", Json{{"expiry_date", "2027-01-16"}}, S::current},
        {"its own reminder days win", Json{{"expiry_date", "2027-01-15"}, {"reminder_days", 7}},
         S::current},
        {"an archive time",
         Json{{"expiry_date", "2030-01-01"}, {"archived_at", "2026-12-01T08:00:00Z"}}, S::archived},
        {"superseded stays", Json{{"expiry_date", "2020-01-01"}, {"status", "superseded"}},
         S::superseded},
    };
    for (const Case &row : cases) {
        // Documents of earlier rows stay in the table, which does no harm because each row is
        // looked up by its own id.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(listed(document(row.name, row.extra)).status, row.expected);
    }
}

TEST_F(VehicleDocumentFunctionsTest, TheSummaryCountsStatesVisibilityAndMissingRequiredTypes)
{
    document("Current", Json{{"expiry_date", "2027-06-01"}, {"visibility", "driver_visible"}});
    document("Soon", Json{{"expiry_date", "2026-12-20"}});
    document("Old", Json{{"expiry_date", "2026-01-01"}});
    document("Gone",
             Json{{"archived_at", "2026-12-01T08:00:00Z"}, {"visibility", "driver_visible"}});
    // This vehicle has no documents at all, so it would raise the missing count if inactive
    // vehicles were included.
    seed(QStringLiteral("vehicles"),
         Json{{"company_id", kCompany}, {"registration", "SF20 OFF"}, {"is_active", false}});
    const VehicleDocumentDashboardSummary summary = awaitTask(service.getDashboardSummary());
    EXPECT_EQ(summary.current, 1);
    EXPECT_EQ(summary.expiringSoon, 1);
    EXPECT_EQ(summary.expired, 1);
    EXPECT_EQ(summary.archived, 1);
    // Two documents are marked visible to drivers, but the archived one is left out of the count.
    EXPECT_EQ(summary.driverVisible, 1);
    // The van's MOT is covered; its insurance and tachograph calibration are not (the V5C needs
    // no expiry and the inactive vehicle does not count).
    EXPECT_EQ(summary.missing, 2);
    // Unfiltered, archived documents are listed too; a status narrows to that status.
    EXPECT_EQ(awaitTask(service.listDocuments()).size(), 4);
    const QList<VehicleDocument> archived
        = awaitTask(service.listDocuments(std::nullopt, VehicleDocumentStatus::archived));
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived.front().title, QStringLiteral("Gone"));
    // The seeded row holds ids alone; the registration and type name are filled in by the list
    // function.
    EXPECT_EQ(archived.front().vehicleRegistration, QStringLiteral("SF23 VAN"));
    EXPECT_EQ(archived.front().documentTypeName, QStringLiteral("MOT certificate"));
}

TEST_F(VehicleDocumentFunctionsTest, ArchivingAndRestoringWriteTheHistoryWithTheActor)
{
    const QString id = document("MOT", Json{{"expiry_date", "2027-06-01"}});
    const VehicleDocument archived = awaitTask(service.archiveDocument(id));
    EXPECT_TRUE(archived.archivedAt.has_value());
    EXPECT_EQ(archived.status, VehicleDocumentStatus::archived);
    // A second archive is refused, and the history size of 2 further down shows that it left no
    // entry.
    EXPECT_THROW(awaitTask(service.archiveDocument(id)), std::exception);
    const VehicleDocument restored = awaitTask(service.restoreDocument(id));
    EXPECT_FALSE(restored.archivedAt.has_value());
    EXPECT_EQ(restored.status, VehicleDocumentStatus::current);
    const QList<VehicleDocumentHistoryEntry> history = awaitTask(service.listHistory(id));
    ASSERT_EQ(history.size(), 2);
    // The newest entry comes first, so the restore is at 0 and the archive before it at 1.
    EXPECT_EQ(history.at(0).eventType, VehicleDocumentHistoryEventType::restored);
    EXPECT_EQ(history.at(1).eventType, VehicleDocumentHistoryEventType::archived);
    EXPECT_EQ(history.at(1).previousStatus, QStringLiteral("current"));
    EXPECT_EQ(history.at(1).newStatus, QStringLiteral("archived"));
    EXPECT_EQ(history.at(1).actorName, QStringLiteral("Olive Office"));
}

TEST_F(VehicleDocumentFunctionsTest, BuiltInTypesAreLaidOnceAndKeepTheirNames)
{
    // Set-up has already listed the types once, so a function that added the built-in ones on each
    // call would show a growing list.
    const QList<VehicleDocumentType> first = awaitTask(service.listDocumentTypes(true));
    EXPECT_EQ(awaitTask(service.listDocumentTypes(true)).size(), first.size());
    // The draft carries an existing built-in id. The new name is ignored, but the change to
    // requiresExpiry is kept.
    VehicleDocumentTypeDraft renamed;
    renamed.id = mot;
    renamed.name = QStringLiteral("Something else");
    renamed.requiresExpiry = false;
    const VehicleDocumentType kept = awaitTask(service.upsertDocumentType(renamed));
    EXPECT_EQ(kept.name, QStringLiteral("MOT certificate"));
    EXPECT_FALSE(kept.requiresExpiry);

    // Without an id the draft adds a custom type, which gets 30 reminder days by default. Sending
    // the same name again is refused, not treated as an update, and so is a draft with no name.
    VehicleDocumentTypeDraft custom;
    custom.name = QStringLiteral("Operator licence");
    const VehicleDocumentType added = awaitTask(service.upsertDocumentType(custom));
    EXPECT_FALSE(added.isBuiltin);
    EXPECT_EQ(added.reminderDays, 30);
    EXPECT_THROW(awaitTask(service.upsertDocumentType(custom)), std::exception);
    custom.name = QString();
    EXPECT_THROW(awaitTask(service.upsertDocumentType(custom)), std::exception);
}

// The range from 16 December to 16 March spans 90 days. 20 March and 1 December fall outside it,
// and the 1 January document is inside but archived. "Later" is inserted before "Soon", so the
// expected order shows sorting by expiry date.
TEST_F(VehicleDocumentFunctionsTest, TheCalendarHoldsUnarchivedExpiriesOfTheNextNinetyDays)
{
    document("Later", Json{{"expiry_date", "2027-03-01"}});
    document("Soon", Json{{"expiry_date", "2026-12-20"}});
    document("Beyond", Json{{"expiry_date", "2027-03-20"}});
    document("Past", Json{{"expiry_date", "2026-12-01"}});
    document("Shelved",
             Json{{"expiry_date", "2027-01-01"}, {"archived_at", "2026-12-01T08:00:00Z"}});
    QStringList titles;
    for (const VehicleDocumentCalendarEntry &entry : awaitTask(service.listExpiryCalendar(
             platform::DateTime::utc(2026, 12, 16), platform::DateTime::utc(2027, 3, 16))))
        titles.append(entry.title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Soon"), QStringLiteral("Later")}));
}

TEST_F(VehicleDocumentFunctionsTest, DriversAreRefusedTheOfficeList)
{
    // Replaces the office session from set-up; the same calls succeed for the office in the tests
    // above.
    signInAs(UserRole::driver, amy);
    EXPECT_THROW(awaitTask(service.listDocuments()), std::exception);
    EXPECT_THROW(awaitTask(service.getDashboardSummary()), std::exception);
}

} // namespace vehicle_document_functions_test
