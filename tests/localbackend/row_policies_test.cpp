#include <QUuid>
#include <gtest/gtest.h>

#include "backend_http_test.h"

namespace row_policies_test {

namespace {

using localbackend::Column;
using localbackend::ColumnType;
using localbackend::TableSchema;

const QString kCompany = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kOtherCompany = QStringLiteral("11111111-1111-4111-8111-222222222222");

// Who may do what to one row of a workplace's table. The row belongs to the workplace's driver
// "d" where the table has a user's column; "o" is an office member of the workplace and "p"
// another of its drivers. Every other caller (a member of another workplace, a former office
// member, a user without a membership, the anon key) reaches nothing, and the service role
// everything.
struct TableAccess
{
    const char *table;
    const char *select;
    const char *insert;
    const char *update;
    const char *remove;
};

const TableAccess kAccess[] = {
    {"companies", "odp", "", "o", ""},
    {"profiles", "odp", "d", "od", ""},
    {"company_memberships", "od", "o", "o", "o"},
    {"company_user_profiles", "odp", "o", "o", "o"},
    {"driver_invites", "o", "o", "o", "o"},
    {"office_notification_settings", "odp", "o", "o", "o"},
    {"notification_outbox", "o", "o", "o", "o"},
    {"office_driver_broadcasts", "odp", "o", "o", "o"},
    {"announcement_categories", "odp", "o", "o", "o"},
    {"announcements", "odp", "o", "o", "o"},
    {"announcement_versions", "odp", "o", "o", "o"},
    {"announcement_recipient_scopes", "odp", "o", "o", "o"},
    {"announcement_attachments", "odp", "o", "o", "o"},
    {"announcement_receipts", "od", "od", "od", "o"},
    {"depots", "odp", "o", "o", "o"},
    {"vehicles", "odp", "o", "o", "o"},
    {"vehicle_maintenance_items", "odp", "o", "o", "o"},
    {"vehicle_maintenance_completions", "o", "o", "o", "o"},
    {"pmi_completions", "o", "o", "o", "o"},
    {"external_repair_providers", "o", "o", "o", "o"},
    {"vehicle_repairs", "o", "o", "o", "o"},
    {"maintenance_settings", "odp", "o", "o", "o"},
    {"incident_types", "odp", "o", "o", "o"},
    {"incidents", "odp", "odp", "o", "o"},
    {"incident_notes", "odp", "odp", "o", "o"},
    {"incident_attachments", "od", "o", "o", "o"},
    {"incident_witnesses", "od", "o", "o", "o"},
    {"incident_third_parties", "od", "o", "o", "o"},
    {"incident_history", "od", "o", "o", "o"},
    {"fleet_usage_events", "odp", "od", "o", "o"},
    {"vehicle_mileage_history", "odp", "odp", "o", "o"},
    {"driver_vehicle_jobs", "od", "o", "o", "o"},
    {"rota_weeks", "odp", "o", "o", "o"},
    {"shift_templates", "odp", "o", "o", "o"},
    {"company_checklist_templates", "odp", "o", "o", "o"},
    {"shifts", "od", "o", "o", "o"},
    {"shift_vehicle_usage", "odp", "od", "od", "o"},
    {"walkaround_checks", "odp", "od", "od", "o"},
    {"defects", "odp", "odp", "o", "o"},
    {"defect_events", "odp", "odp", "o", "o"},
    {"defect_attachments", "odp", "odp", "o", "o"},
    {"company_devices", "odp", "o", "o", "o"},
    {"device_setup_codes", "o", "o", "o", "o"},
    {"device_tokens", "od", "d", "d", "d"},
    {"depot_verification_zones", "odp", "o", "o", "o"},
    {"job_clock_out_zones", "odp", "o", "o", "o"},
    {"depot_devices", "odp", "o", "o", "o"},
    {"attendance", "od", "od", "od", "o"},
    {"late_clock_out_reasons", "odp", "o", "o", "o"},
    {"presence_evidence", "od", "od", "o", "o"},
    {"company_documents", "odp", "o", "o", "o"},
    {"document_assignments", "odp", "o", "o", "o"},
    {"document_receipts", "od", "od", "od", "o"},
    {"shift_note_presets", "odp", "o", "o", "o"},
    {"alerts", "od", "o", "o", "o"},
    {"driver_notifications", "od", "o", "od", "o"},
    {"driver_notification_preferences", "od", "d", "d", "d"},
    {"work_availability_offers", "od", "od", "od", "o"},
    {"compliance_risks", "o", "o", "o", "o"},
    {"compliance_score_snapshots", "o", "o", "o", "o"},
    {"compliance_dashboard_settings", "o", "o", "o", "o"},
    {"report_entry_hides", "o", "o", "o", "o"},
    {"attendance_office_deletes", "o", "o", "o", "o"},
    {"driver_compliance_records", "od", "o", "o", "o"},
    {"compliance_evidence", "od", "o", "o", "o"},
    {"driver_compliance_history", "od", "o", "o", "o"},
    {"compliance_types", "odp", "o", "o", "o"},
    {"availability_types", "odp", "o", "o", "o"},
    {"driver_availability_requests", "od", "od", "od", "o"},
    {"vehicle_document_types", "odp", "o", "o", "o"},
    {"vehicle_documents", "o", "o", "o", "o"},
    {"vehicle_document_versions", "o", "o", "o", "o"},
    {"vehicle_document_history", "o", "o", "o", "o"},
    {"fleet_usage_alerts", "o", "o", "o", "o"},
    {"driver_vehicle_notices", "odp", "o", "o", "o"},
    {"driver_availability_settings", "odp", "o", "o", "o"},
    {"driver_holiday_allowances", "od", "o", "o", "o"},
    {"driver_availability_attachments", "od", "od", "o", "o"},
    {"driver_availability_history", "o", "o", "o", "o"},
    {"driver_note_categories", "o", "o", "o", "o"},
    {"driver_note_types", "o", "o", "o", "o"},
    {"driver_notes", "o", "o", "o", "o"},
    {"driver_note_history", "o", "o", "o", "o"},
    {"driver_note_attachments", "o", "o", "o", "o"},
    {"driver_review_scores", "o", "o", "o", "o"},
};

void PrintTo(const TableAccess &access, std::ostream *out)
{
    *out << access.table;
}

// The callers every table is tried with; letter names the caller in TableAccess, or is '-' for
// one that reaches nothing and '*' for the service role.
struct Caller
{
    const char *name;
    char letter;
};

const Caller kCallers[] = {
    {"office member", 'o'},
    {"driver who owns the row", 'd'},
    {"another driver", 'p'},
    {"office member of another workplace", '-'},
    {"former office member", '-'},
    {"user without a workplace", '-'},
    {"anon key", '-'},
    {"service role", '*'},
};

// Columns naming the user a row belongs to (or is about).
bool namesRowUser(const QString &column)
{
    return column == QLatin1String("driver_id") || column == QLatin1String("user_id")
        || column == QLatin1String("recipient_user_id");
}

QString freshUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Json sampleValue(const Column &column)
{
    switch (column.type) {
    case ColumnType::Uuid:
        return freshUuid();
    case ColumnType::Integer:
    case ColumnType::Numeric:
        return 1;
    case ColumnType::Boolean:
        return true;
    case ColumnType::Timestamptz:
        return "2025-03-03T08:00:00+00:00";
    case ColumnType::Date:
        return "2025-03-03";
    case ColumnType::Time:
        return "08:00:00";
    case ColumnType::Jsonb:
        return Json::object();
    case ColumnType::TextArray:
        return Json::array();
    case ColumnType::Text:
        break;
    }
    return QStringLiteral("sample %1").arg(freshUuid());
}

class RowPolicies : public BackendHttpTest
{
protected:
    void SetUp() override
    {
        BackendHttpTest::SetUp();
        seed("companies",
             Json::array({{{"id", kCompany}, {"name", "Solent Freight"}},
                          {{"id", kOtherCompany}, {"name", "Tamar Haulage"}}}));
        office = user("office@solent.test", kCompany, "office", true);
        driver = user("driver@solent.test", kCompany, "driver", true);
        peer = user("peer@solent.test", kCompany, "driver", true);
        otherOffice = user("office@tamar.test", kOtherCompany, "office", true);
        formerOffice = user("former@solent.test", kCompany, "office", false);
        loner = user("loner@nowhere.test", {}, nullptr, false);
    }

    // A signed-in user with a profile and, when a company is named, a membership of it.
    QString user(const QString &email, const QString &company, const char *role, bool active)
    {
        const QString id = createUser(email, QStringLiteral("password-1"));
        seed("profiles", {{"id", id}, {"email", email}});
        if (!company.isEmpty())
            seed("company_memberships",
                 {{"company_id", company}, {"user_id", id}, {"role", role}, {"is_active", active}});
        tokens.insert(id, backend().signIn(id).at("access_token").get<QString>());
        return id;
    }

    Headers as(const Caller &caller, const QByteArray &prefer = "return=representation")
    {
        const QString name = QString::fromLatin1(caller.name);
        QString token = anonKey();
        if (name == QLatin1String("service role"))
            token = backend().serviceRoleKey();
        else if (name != QLatin1String("anon key"))
            token = tokens.value(callerId(name));
        return {bearer(token), {"Prefer", prefer}};
    }

    QString callerId(const QString &name) const
    {
        if (name == QLatin1String("office member"))
            return office;
        if (name == QLatin1String("driver who owns the row"))
            return driver;
        if (name == QLatin1String("another driver"))
            return peer;
        if (name == QLatin1String("office member of another workplace"))
            return otherOffice;
        if (name == QLatin1String("former office member"))
            return formerOffice;
        return loner;
    }

    // The row of the workplace every case works on: the driver's own where the table names a
    // user, and for the tables of workplaces, users and memberships the driver's real ones.
    Json targetRow(const TableSchema &table)
    {
        if (table.name == QLatin1String("companies"))
            return backend().rows("companies").at(0);
        for (const Json &row : backend().rows(table.name)) {
            if (row.value("id", Json()) == Json(driver)
                || row.value("user_id", Json()) == Json(driver))
                return row;
        }
        Json row = Json::object();
        for (const Column &column : table.columns) {
            const std::string key = column.name.toStdString();
            if (column.name == QLatin1String("company_id"))
                row[key] = kCompany;
            else if (namesRowUser(column.name))
                row[key] = driver;
            else
                row[key] = sampleValue(column);
        }
        return row;
    }

    // A column an update may change without touching a key or what the rules read.
    static QString freeColumn(const TableSchema &table)
    {
        QStringList ruled = table.primaryKey;
        for (const auto &key : table.uniqueKeys)
            ruled += key.columns;
        for (const auto *expression :
             {&table.policy->select, &table.policy->insert, &table.policy->update})
            ruled += expression->columns();
        for (const Column &column : table.columns) {
            if (!ruled.contains(column.name) && column.type == ColumnType::Text)
                return column.name;
        }
        for (const Column &column : table.columns) {
            if (!ruled.contains(column.name) && column.type == ColumnType::Timestamptz)
                return column.name;
        }
        return {};
    }

    static QByteArray keyFilter(const TableSchema &table, const Json &row)
    {
        QByteArray filter;
        for (const QString &column : table.primaryKey) {
            filter += (filter.isEmpty() ? "?" : "&") + column.toUtf8() + "=eq."
                + enc(row.at(column.toStdString()).get<QString>());
        }
        return filter;
    }

    void restore(const QString &table, const QList<Json> &rows)
    {
        backend().clearTable(table);
        for (const Json &row : rows)
            backend().insertRows(table, row);
    }

    static void expectRefusal(const RawReply &reply, const QString &table, bool authenticated)
    {
        EXPECT_EQ(reply.status, authenticated ? 403 : 401) << reply.body.toStdString();
        EXPECT_EQ(reply.json(),
                  Json({{"code", "42501"},
                        {"details", nullptr},
                        {"hint", nullptr},
                        {"message",
                         QStringLiteral("new row violates row-level security policy for table "
                                        "\"%1\"")
                             .arg(table)}}));
    }

    QString office, driver, peer, otherOffice, formerOffice, loner;
    QHash<QString, QString> tokens;
};

bool grants(const char *who, char letter)
{
    return letter == '*' || (letter != '-' && QByteArray(who).contains(letter));
}

TEST_F(RowPolicies, EveryTableDeclaresItsRules)
{
    for (const TableSchema &table : backend().schema().tables()) {
        bool listed = false;
        for (const TableAccess &access : kAccess)
            listed = listed || table.name == QLatin1String(access.table);
        EXPECT_TRUE(table.policy) << table.name.toStdString() << " has no row-level rules";
        EXPECT_TRUE(listed) << table.name.toStdString() << " is not in the access table";
    }
}

// Each table on its own fresh workplace: a table's rules read no other table's rows but the
// memberships, which every case leaves as it found them.
class RowPolicyOfEachTable : public RowPolicies, public ::testing::WithParamInterface<TableAccess>
{ };

TEST_P(RowPolicyOfEachTable, EachCallerReadsAndWritesOnlyWhatItsWorkplaceAndRoleAllow)
{
    const TableAccess &access = GetParam();
    const QString tableName = QString::fromLatin1(access.table);
    const TableSchema *table = backend().schema().table(tableName);
    ASSERT_TRUE(table) << access.table;
    const Json target = targetRow(*table);
    QList<Json> before = backend().rows(tableName);
    if (!before.contains(target)) {
        backend().insertRows(tableName, target);
        before = backend().rows(tableName);
    }
    const QByteArray path = "/rest/v1/" + tableName.toUtf8();
    const QByteArray filter = keyFilter(*table, target);
    const QString column = freeColumn(*table);
    for (const Caller &caller : kCallers) {
        SCOPED_TRACE(std::string(access.table) + " as " + caller.name);
        const bool authenticated = QByteArray(caller.name) != "anon key";
        const Headers headers = as(caller);

        const RawReply read = send("GET", path + filter, {}, headers);
        ASSERT_EQ(read.status, 200) << read.body.toStdString();
        EXPECT_EQ(read.json().size(), grants(access.select, caller.letter) ? 1u : 0u);

        if (!column.isEmpty()) {
            Json change = Json::object();
            change[column.toStdString()] = sampleValue(*table->column(column));
            const RawReply update
                = send("PATCH", path + filter, platform::json::dump(change), headers);
            ASSERT_EQ(update.status, 200) << update.body.toStdString();
            const bool updates = grants(access.update, caller.letter);
            EXPECT_EQ(update.json().size(), updates ? 1u : 0u);
            if (!updates) {
                EXPECT_EQ(backend().rows(tableName), before);
            }
            restore(tableName, before);
        }

        const RawReply removal = send("DELETE", path + filter, {}, headers);
        ASSERT_EQ(removal.status, 200) << removal.body.toStdString();
        const bool removes = grants(access.remove, caller.letter);
        EXPECT_EQ(removal.json().size(), removes ? 1u : 0u);
        EXPECT_EQ(backend().rows(tableName).size(), before.size() - (removes ? 1 : 0));
        restore(tableName, before);

        // An upsert onto the row needs both the insert and the update right.
        Json upserted = target;
        if (!column.isEmpty())
            upserted[column.toStdString()] = sampleValue(*table->column(column));
        const RawReply upsert
            = send("POST", path, platform::json::dump(upserted),
                   as(caller, "return=representation,resolution=merge-duplicates"));
        const bool inserts = grants(access.insert, caller.letter);
        if (inserts && grants(access.update, caller.letter)) {
            EXPECT_EQ(upsert.status, 201) << upsert.body.toStdString();
        } else {
            EXPECT_EQ(upsert.status, authenticated ? 403 : 401) << upsert.body.toStdString();
            EXPECT_EQ(upsert.json().value("code", Json()), "42501");
            EXPECT_EQ(backend().rows(tableName), before);
        }
        restore(tableName, before);

        // The same row inserted afresh, once it is gone.
        QList<Json> without = before;
        without.removeAll(target);
        restore(tableName, without);
        const RawReply insert = send("POST", path, platform::json::dump(target), headers);
        if (inserts) {
            EXPECT_EQ(insert.status, 201) << insert.body.toStdString();
        } else {
            expectRefusal(insert, tableName, authenticated);
            EXPECT_EQ(backend().rows(tableName), without);
        }
        restore(tableName, before);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTable, RowPolicyOfEachTable, ::testing::ValuesIn(kAccess),
                         [](const ::testing::TestParamInfo<TableAccess> &info) {
                             return std::string(info.param.table);
                         });

TEST_F(RowPolicies, ARowClaimingAnotherUserIsRefused)
{
    struct Case
    {
        const char *table;
        const char *column;
    };
    const Case cases[] = {{"walkaround_checks", "driver_id"},
                          {"attendance", "driver_id"},
                          {"device_tokens", "user_id"},
                          {"driver_availability_requests", "driver_id"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const TableSchema *table = backend().schema().table(QString::fromLatin1(c.table));
        Json row = targetRow(*table);
        row[c.column] = peer;
        const RawReply reply = send("POST", QByteArray("/rest/v1/") + c.table,
                                    platform::json::dump(row), {bearer(tokens.value(driver))});
        expectRefusal(reply, QString::fromLatin1(c.table), true);
    }
}

TEST_F(RowPolicies, ADriverCannotMoveTheirRowIntoAnotherWorkplace)
{
    const TableSchema *table = backend().schema().table(QStringLiteral("walkaround_checks"));
    const Json check = targetRow(*table);
    backend().insertRows("walkaround_checks", check);
    const RawReply reply = send(
        "PATCH", "/rest/v1/walkaround_checks?id=eq." + enc(check.at("id").get<QString>()),
        platform::json::dump(Json{{"company_id", kOtherCompany}}), {bearer(tokens.value(driver))});
    expectRefusal(reply, QStringLiteral("walkaround_checks"), true);
    EXPECT_EQ(backend().rows("walkaround_checks").at(0).at("company_id"), Json(kCompany));
}

TEST_F(RowPolicies, AnUpsertOntoARowOfAnotherWorkplaceIsRefusedNotMerged)
{
    const Json vehicle
        = seed("vehicles", {{"company_id", kOtherCompany}, {"registration", "TAMAR 1"}}).at(0);
    Json takeover = vehicle;
    takeover["company_id"] = kCompany;
    const RawReply reply
        = send("POST", "/rest/v1/vehicles?on_conflict=id", platform::json::dump(takeover),
               {bearer(tokens.value(office)), {"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
    EXPECT_EQ(reply.json().value("message", Json()),
              "new row violates row-level security policy (USING expression) for table "
              "\"vehicles\"");
    EXPECT_EQ(backend().rows("vehicles").at(0), vehicle);
}

TEST_F(RowPolicies, EmbeddedRowsFollowTheirOwnTablesRules)
{
    // A driver sees the vehicles of the workplace but only their own shifts.
    const Json van = seed("vehicles", {{"company_id", kCompany}, {"registration", "VAN 1"}}).at(0);
    seed("shifts",
         Json::array({{{"company_id", kCompany},
                       {"driver_id", driver},
                       {"scheduled_start", "2025-03-03T08:00:00Z"},
                       {"scheduled_end", "2025-03-03T16:00:00Z"}},
                      {{"company_id", kCompany},
                       {"driver_id", peer},
                       {"scheduled_start", "2025-03-03T08:00:00Z"},
                       {"scheduled_end", "2025-03-03T16:00:00Z"}}}));
    const QList<Json> shifts = backend().rows("shifts");
    for (const Json &shift : shifts)
        seed("shift_vehicle_usage",
             {{"company_id", kCompany},
              {"shift_id", shift.at("id")},
              {"driver_id", shift.at("driver_id")},
              {"vehicle_id", van.at("id")}});
    const RawReply reply = send(
        "GET",
        "/rest/v1/shift_vehicle_usage?select=driver_id,shifts(driver_id),vehicles(registration)",
        {}, {bearer(tokens.value(driver))});
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    ASSERT_EQ(reply.json().size(), 2u);
    for (const Json &usage : reply.json()) {
        EXPECT_EQ(usage.at("vehicles"), Json({{"registration", "VAN 1"}}));
        if (usage.at("driver_id") == Json(driver)) {
            EXPECT_EQ(usage.at("shifts"), Json({{"driver_id", driver}}));
        } else {
            EXPECT_TRUE(usage.at("shifts").is_null());
        }
    }
    const RawReply inner = send("GET", "/rest/v1/shift_vehicle_usage?select=id,shifts!inner(id)",
                                {}, {bearer(tokens.value(driver))});
    EXPECT_EQ(inner.json().size(), 1u);
}

TEST_F(RowPolicies, ASharedDeviceFindsItsOwnRegistrationOnlyByTheIdentifierItHolds)
{
    seed("company_devices",
         Json::array({{{"company_id", kCompany},
                       {"device_identifier", "yard-tablet-secret"},
                       {"friendly_name", "Yard tablet"}},
                      {{"company_id", kOtherCompany},
                       {"device_identifier", "tamar-secret"},
                       {"friendly_name", "Tamar tablet"}}}));
    struct Case
    {
        const char *query;
        size_t rows;
    };
    const Case cases[] = {
        {"device_identifier=eq.yard-tablet-secret", 1},
        {"", 0},
        {"device_identifier=eq.guess", 0},
        {"device_identifier=neq.guess", 0},
        {"device_identifier=like.*", 0},
        {"or=(device_identifier.eq.yard-tablet-secret)", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const RawReply reply
            = send("GET", QByteArray("/rest/v1/company_devices?select=friendly_name&") + c.query,
                   {}, {bearer(anonKey())});
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        EXPECT_EQ(reply.json().size(), c.rows);
    }
    // Knowing the identifier reads nothing else and writes nothing.
    const RawReply update = send(
        "PATCH", "/rest/v1/company_devices?device_identifier=eq.yard-tablet-secret",
        R"({"friendly_name":"Mine"})", {bearer(anonKey()), {"Prefer", "return=representation"}});
    EXPECT_EQ(update.json(), Json::array());
}

TEST(RowPolicyDeclaration, AMistakenRuleStopsTheSchemaInsteadOfOpeningTheTable)
{
    struct Case
    {
        const char *name;
        const char *policies;
    };
    const Case cases[] = {
        {"unknown term", R"json({"select": "member(company_id) or owner(company_id)"})json"},
        {"unknown column", R"json({"select": "member(workplace_id)"})json"},
        {"unknown command", R"json({"read": "member(company_id)"})json"},
        {"term without a column", R"json({"select": "self()"})json"},
        {"rule that is not text", R"json({"select": true})json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json declaration = Json::parse(R"({"tables": {"vehicles": {"columns": {
            "id": "uuid primary default=uuid", "company_id": "uuid not null"}}}})");
        declaration["tables"]["vehicles"]["policies"] = Json::parse(c.policies);
        EXPECT_THROW(localbackend::Schema::fromDeclaration(declaration), std::invalid_argument);
    }
}

} // namespace

} // namespace row_policies_test
