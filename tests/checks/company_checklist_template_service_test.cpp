/*
 * Exercises the checklist template service in its two modes: with no backend configured, where
 * templates live in a process-wide store, and against the local backend signed in as an office
 * member. The memory tests start from the eleven built-in templates and follow copying, creating,
 * archiving and resetting, with the clock fixed so that timestamps can be compared exactly. The
 * backend tests seed rows directly, call the service, then check the stored rows and the request
 * log. The two modes sort their lists in opposite directions, so expectations cannot be moved from
 * one fixture to the other unchanged.
 */
#include "checks/company_checklist_template_service.h"

#include <gtest/gtest.h>

#include "backend/supabase_config_service.h"
#include "checks/checklist_item_catalog.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/expect_error.h"
#include "support/fake_session_state.h"

namespace company_checklist_template_service_test {

namespace {

using testsupport::awaitTask;
using testsupport::stateFailureOf;

const platform::DateTime kNow = *platform::DateTime::parseIso8601("2026-12-15T08:00:00Z");
const QString kMemoryCompany = QStringLiteral("memory-company");

// The argument error's message, or a marker when the task ends otherwise.
template <typename T> QString argumentFailureOf(QCoro::Task<T> task)
{
    // Every outcome becomes a string, so a wrong exception or an unexpected success shows up as a
    // readable mismatch in the comparison instead of ending the test.
    try {
        // A QCoro task can be moved but not copied, so it is handed on with std::move.
        awaitTask(std::move(task));
    } catch (const platform::ArgumentError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("<not an ArgumentError: %1>").arg(QString::fromUtf8(error.what()));
    }
    return QStringLiteral("<no failure>");
}

// No backend configured: the templates live in the process's own store.
class MemoryTemplatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing the configuration selects the memory store. The configuration, the store and
        // the clock are all reached through static calls and outlive a single test, so each is put
        // into a known state here.
        SupabaseConfigService::resetForTests();
        CompanyChecklistTemplateService::resetMemoryStoreForTests();
        platform::Clock::setFixedNow(kNow);
        AppUser user;
        user.id = QStringLiteral("office-user");
        user.role = UserRole::office;
        user.officeAccess = true;
        user.companyId = kMemoryCompany;
        session.user = user;
        // The membership is derived from the same user, which keeps role and company consistent
        // between the two halves of the session.
        session.membership = CompanyMembership::fromAppUser(user);
    }
    void TearDown() override
    {
        // Leaves neither templates nor a fixed clock behind for whichever test runs next in the
        // process.
        CompanyChecklistTemplateService::resetMemoryStoreForTests();
        platform::Clock::reset();
    }

    // Looks a template up by source key because its id is not a fixed text. Archived templates are
    // searched too. A copy carries the same source key as its original, so call this before
    // duplicating if the original is wanted.
    CompanyChecklistTemplate builtin(VehicleType type)
    {
        for (const CompanyChecklistTemplate &t : awaitTask(service.listTemplates(true))) {
            if (t.sourceKey == ChecklistItemCatalog::builtinSourceKey(type))
                return t;
        }
        ADD_FAILURE() << "no built-in template of the type";
        return {};
    }

    testsupport::FakeSessionState session;
    CompanyChecklistTemplateService service;
};

TEST_F(MemoryTemplatesTest, AWorkplaceStartsWithTheElevenBuiltInsFromAToZ)
{
    // No template is created by the test itself: the first listing already holds the built-ins for
    // this company.
    const QList<CompanyChecklistTemplate> templates = awaitTask(service.listTemplates());
    ASSERT_EQ(templates.size(), 11);
    QStringList names;
    for (const CompanyChecklistTemplate &t : templates) {
        names.append(t.name);
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_TRUE(t.isBuiltinSeed);
        EXPECT_EQ(t.status, CompanyChecklistTemplateStatus::published);
        EXPECT_EQ(t.companyId, kMemoryCompany);
        EXPECT_TRUE(t.id.startsWith(QStringLiteral("tpl_") + VehicleTypeX::name(t.vehicleType)
                                    + QLatin1Char('_')))
            << t.id.toStdString();
        // Items are compared whole with the catalog's list for the type, so a change to the
        // catalog defaults needs no edit here.
        EXPECT_EQ(t.items, ChecklistItemCatalog::defaultItemsFor(t.vehicleType));
    }
    // QString's ordering compares character codes, so "A to Z" here is case-sensitive and
    // independent of locale.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    // The electric bus has a default template name in the catalog, yet no built-in is listed under
    // it.
    EXPECT_FALSE(
        names.contains(ChecklistItemCatalog::defaultTemplateName(VehicleType::electricBus)));
}

TEST_F(MemoryTemplatesTest, OperationsRefuseWithTheirSentences)
{
    // The coach built-in serves two cases: it exists, so archiving it is refused for being
    // permanent and renaming it is refused for the blank name, not because the id is unknown.
    const QString coach = builtin(VehicleType::coach).id;
    struct Case
    {
        // Each case delays its call in a lambda, so the service runs inside the loop under the
        // case's trace name. The lambdas capture by reference, which holds because they run before
        // this test's locals go away.
        const char *name;
        std::function<QString()> run;
        QString expected;
    };
    const std::vector<Case> cases{
        {"archiving a built-in", [&] { return stateFailureOf(service.archiveTemplate(coach)); },
         QStringLiteral("Built-in plimsorra checklists stay on the system and cannot be removed.")},
        {"archiving an unknown id",
         [&] { return stateFailureOf(service.archiveTemplate(QStringLiteral("nope"))); },
         QStringLiteral("Template not found.")},
        {"resetting an unknown id",
         [&] { return stateFailureOf(service.resetToDefault(QStringLiteral("nope"))); },
         QStringLiteral("Template not found.")},
        {"duplicating an unknown id",
         [&] { return stateFailureOf(service.duplicateTemplate(QStringLiteral("nope"))); },
         QStringLiteral("Template not found.")},
        {"renaming to blanks",
         [&] { return argumentFailureOf(service.renameTemplate(coach, QStringLiteral("  "))); },
         QStringLiteral("Template name is required.")},
        {"saving without a name",
         [&] {
             // Starts from a valid template and blanks only the name, using a space and a tab, so
             // the name is the one thing that can cause the refusal.
             CompanyChecklistTemplate nameless = builtin(VehicleType::van);
             nameless.name = QStringLiteral(" \t");
             return argumentFailureOf(service.saveTemplate(nameless));
         },
         QStringLiteral("Template name is required.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
    }
    // A refused archive must leave the store as it was. The default listing hides archived
    // templates, so a built-in archived by mistake would lower the count to 10.
    EXPECT_EQ(awaitTask(service.listTemplates()).size(), 11) << "nothing was archived";
}

TEST_F(MemoryTemplatesTest, ACopyOfABuiltInKeepsItsSourceKeyAndStaysPermanent)
{
    const CompanyChecklistTemplate van = builtin(VehicleType::van);
    // Through the service, a copy of a built-in comes out published and flagged as a seed.
    // CompanyChecklistTemplateLogic::duplicate alone gives an unflagged draft, so the service
    // settles those two values itself.
    const CompanyChecklistTemplate copy = awaitTask(service.duplicateTemplate(van.id));
    EXPECT_NE(copy.id, van.id);
    EXPECT_TRUE(copy.id.startsWith(QStringLiteral("tpl_"))) << copy.id.toStdString();
    EXPECT_EQ(copy.name, van.name + QStringLiteral(" (copy)"));
    EXPECT_EQ(copy.sourceKey, van.sourceKey);
    EXPECT_EQ(copy.status, CompanyChecklistTemplateStatus::published);
    EXPECT_TRUE(copy.isBuiltinSeed);
    // The copy is as permanent as its original: archiving it gives the same refusal.
    EXPECT_EQ(stateFailureOf(service.archiveTemplate(copy.id)),
              QStringLiteral("Built-in plimsorra checklists stay on the system and cannot be "
                             "removed."));
    // Eleven built-ins plus the copy.
    EXPECT_EQ(awaitTask(service.listTemplates()).size(), 12);
}

TEST_F(MemoryTemplatesTest, ACreatedTemplateIsADraftThatCanBeArchivedAndThenHides)
{
    // A blank name is accepted on creation and replaced by the type's default name, while renaming
    // or saving with a blank name is an argument error.
    const CompanyChecklistTemplate created
        = awaitTask(service.createTemplate(QStringLiteral("   "), VehicleType::coach));
    EXPECT_EQ(created.name, ChecklistItemCatalog::defaultTemplateName(VehicleType::coach));
    EXPECT_EQ(created.status, CompanyChecklistTemplateStatus::draft);
    // Without a source key the template is not tied to a built-in, which is what lets the archive
    // below succeed.
    EXPECT_FALSE(created.sourceKey.has_value());
    EXPECT_FALSE(created.publishedAt.has_value());
    EXPECT_EQ(created.items, ChecklistItemCatalog::defaultItemsFor(VehicleType::coach));

    const CompanyChecklistTemplate archived = awaitTask(service.archiveTemplate(created.id));
    EXPECT_EQ(archived.status, CompanyChecklistTemplateStatus::archived);
    // Archiving hides the template but keeps it: 11 in the default listing, 12 when archived ones
    // are included.
    EXPECT_EQ(awaitTask(service.listTemplates()).size(), 11);
    EXPECT_EQ(awaitTask(service.listTemplates(true)).size(), 12);
}

TEST_F(MemoryTemplatesTest, AResetRaisesTheVersionAndRepublishesOnlyPublishedTemplates)
{
    // This copy is taken before the save below, and the later check expects its version plus one.
    // Saving the trimmed items must therefore leave the version alone; only the reset raises it.
    const CompanyChecklistTemplate draft
        = awaitTask(service.createTemplate(QStringLiteral("Night coach"), VehicleType::coach));
    CompanyChecklistTemplate trimmed = draft;
    // Cutting the list to one item gives the reset something to restore. Without it, the item
    // check would pass even if the reset never touched the items.
    trimmed.items = {draft.items.first()};
    awaitTask(service.saveTemplate(trimmed));
    const CompanyChecklistTemplate car = builtin(VehicleType::car);

    // Ten minutes on, 08:10 UTC. Moving the clock after the save means an updatedAt equal to this
    // value can only come from the reset.
    const platform::DateTime later = kNow.addSeconds(600);
    platform::Clock::setFixedNow(later);
    struct Case
    {
        const char *name;
        CompanyChecklistTemplate before;
        // Empty for the draft, since a reset does not publish it. The published car template gets
        // the time of the reset as its new publication time.
        std::optional<platform::DateTime> publishedAfter;
    };
    for (const Case &c : {Case{"draft", draft, std::nullopt}, Case{"published", car, later}}) {
        SCOPED_TRACE(c.name);
        const CompanyChecklistTemplate reset = awaitTask(service.resetToDefault(c.before.id));
        EXPECT_EQ(reset.version, c.before.version + 1);
        EXPECT_EQ(reset.status, c.before.status);
        EXPECT_EQ(reset.publishedAt, c.publishedAfter);
        EXPECT_EQ(reset.updatedAt, later);
        EXPECT_EQ(reset.items, ChecklistItemCatalog::defaultItemsFor(c.before.vehicleType));
    }
}

// Against the local backend, as the office member of workplace A.
class BackendTemplatesTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        // The base SetUp signs in as Amy, a driver. This replaces both the client's sign-in and
        // the session with Olive's, and clears the request log again.
        signInAs(UserRole::office, office);
    }

    // The name is a Json value so that a test can store null. Version 3 differs from 1, the value
    // read when a version is missing, so a test can tell that the stored number was used. With no
    // source key and no seed flag, the row is an ordinary custom template.
    Json templateRow(const char *id, Json name, const char *status, Json items = Json::array())
    {
        return Json{{"id", id},
                    {"company_id", checkstest::kCompanyA},
                    {"name", name},
                    {"vehicle_type", "van"},
                    {"version", 3},
                    {"status", status},
                    {"items", items},
                    {"source_key", nullptr},
                    {"is_builtin_seed", false}};
    }

    CompanyChecklistTemplateService service;
};

TEST_F(BackendTemplatesTest, TheListRunsFromZToAWithNamelessRowsLastAndArchivedOnlyWhenAsked)
{
    seed(QStringLiteral("company_checklist_templates"),
         Json::array({templateRow("t-a", "Alpha", "published"),
                      templateRow("t-none", nullptr, "draft"), templateRow("t-z", "Zulu", "draft"),
                      templateRow("t-m", "Mike", "archived")}));
    // A row from workplace B, which must appear in neither listing, even though it is published.
    seed(QStringLiteral("company_checklist_templates"),
         Json{{"id", "t-other"},
              {"company_id", checkstest::kCompanyB},
              {"name", "Other workplace"},
              {"vehicle_type", "van"},
              {"status", "published"}});
    const auto ids = [](const QList<CompanyChecklistTemplate> &templates) {
        QStringList list;
        for (const CompanyChecklistTemplate &t : templates)
            list.append(t.id);
        return list;
    };
    // By name the order is Zulu, Alpha, then the row whose name is null. Mike is archived and
    // joins only in the second call, between Zulu and Alpha.
    EXPECT_EQ(ids(awaitTask(service.listTemplates())), QStringList({"t-z", "t-a", "t-none"}));
    EXPECT_EQ(ids(awaitTask(service.listTemplates(true))),
              QStringList({"t-z", "t-m", "t-a", "t-none"}));
}

TEST_F(BackendTemplatesTest, AnEmptiedBuiltInReadsWithTheCatalogItemsAndAnEmptyIdAsksNothing)
{
    // Both rows are van templates with empty item lists. Only the source key and the seed flag set
    // the first apart, and they decide whether catalog items fill the gap.
    Json row = templateRow("t-builtin", "Van plimsorra", "published");
    row["source_key"] = "builtin_van";
    row["is_builtin_seed"] = true;
    seed(QStringLiteral("company_checklist_templates"),
         Json::array({row, templateRow("t-custom", "Empty custom", "draft")}));

    const std::optional<CompanyChecklistTemplate> builtin
        = awaitTask(service.getTemplateById(QStringLiteral("t-builtin")));
    ASSERT_TRUE(builtin.has_value());
    EXPECT_EQ(builtin->items, ChecklistItemCatalog::defaultItemsFor(VehicleType::van));
    EXPECT_EQ(builtin->version, 3);
    const std::optional<CompanyChecklistTemplate> custom
        = awaitTask(service.getTemplateById(QStringLiteral("t-custom")));
    ASSERT_TRUE(custom.has_value());
    // An empty custom template stays empty, so items someone removed on purpose do not return.
    EXPECT_TRUE(custom->items.isEmpty());

    // The two reads above queried the templates, so the log is emptied before checking that an
    // empty id sends no request.
    backend().clearRequestLog();
    EXPECT_FALSE(awaitTask(service.getTemplateById(QString())).has_value());
    EXPECT_EQ(requestsTo(QStringLiteral("company_checklist_templates")), 0);
}

TEST_F(BackendTemplatesTest, DefaultsAreCreatedOnceAndEveryUnassignedVehicleGetsItsTypesTemplate)
{
    const QList<CompanyChecklistTemplate> created
        = awaitTask(service.ensureDefaultsAndAssignVehicles());
    ASSERT_EQ(created.size(), 11);
    // Compares the returned list with what was stored: eleven templates reported and eleven rows
    // present.
    EXPECT_EQ(backend().rows(QStringLiteral("company_checklist_templates")).size(), 11);
    QString vanTemplate;
    for (const CompanyChecklistTemplate &t : created) {
        // A UUID in text form is 32 hex digits and 4 hyphens. The memory store's ids start with
        // "tpl_" instead.
        EXPECT_EQ(t.id.size(), 36) << "a UUID: " << t.id.toStdString();
        if (t.vehicleType == VehicleType::van)
            vanTemplate = t.id;
    }
    EXPECT_EQ(requestsTo(QStringLiteral("rpc/seed_company_checklist_templates")), 1);
    // The eleven are written in one request.
    qsizetype writes = 0;
    // requestsTo would also count the rpc call, whose path contains the table name. Matching the
    // end of the path with its leading slash leaves that call out, and the method check leaves out
    // reads.
    for (const localbackend::LoggedRequest &request : backend().requestLog()) {
        if (request.path.endsWith(QLatin1String("/company_checklist_templates"))
            && request.method == "POST")
            ++writes;
    }
    EXPECT_EQ(writes, 1);
    // Vehicles were seeded without a template. The restricted van gets one as well as the
    // available van, so operational status does not hold back assignment here.
    EXPECT_EQ(vehicle(checkstest::kVan).checklistTemplateId, vanTemplate);
    EXPECT_EQ(vehicle(checkstest::kRestrictedVan).checklistTemplateId, vanTemplate);

    // The second run finds the defaults in place: it returns an empty list and the row count stays
    // at 11.
    EXPECT_TRUE(awaitTask(service.ensureDefaultsAndAssignVehicles()).isEmpty());
    EXPECT_EQ(backend().rows(QStringLiteral("company_checklist_templates")).size(), 11);
}

TEST_F(BackendTemplatesTest, AnArchivedTemplateCannotBeAssignedAndAnEmptyIdClearsWithoutALookup)
{
    seed(QStringLiteral("company_checklist_templates"),
         Json::array({templateRow("t-old", "Old", "archived")}));
    EXPECT_EQ(
        stateFailureOf(service.assignTemplateToVehicle(QStringLiteral("t-old"), checkstest::kVan)),
        QStringLiteral("Cannot assign an archived template."));
    // Both arguments are bad here, an archived template and an unknown vehicle. The vehicle error
    // is the one reported.
    EXPECT_EQ(stateFailureOf(service.assignTemplateToVehicle(
                  QStringLiteral("t-old"), QStringLiteral("5a000000-0000-4000-8000-0000000000ff"))),
              QStringLiteral("Vehicle not found."));

    // Gives the van a template first. Without this step, the check for a cleared assignment would
    // pass on a van that never had one.
    awaitTask(service.ensureDefaultsAndAssignVehicles());
    ASSERT_TRUE(vehicle(checkstest::kVan).checklistTemplateId.has_value());
    backend().clearRequestLog();
    awaitTask(service.assignTemplateToVehicle(QString(), checkstest::kVan));
    EXPECT_FALSE(vehicle(checkstest::kVan).checklistTemplateId.has_value());
    EXPECT_EQ(requestsTo(QStringLiteral("company_checklist_templates")), 0);
}

} // namespace

} // namespace company_checklist_template_service_test
