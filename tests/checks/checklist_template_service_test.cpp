/*
 * Follows the choice of a vehicle's checklist from its possible sources to the items a driver
 * sees, first without a backend and then against a local one. A held document answers if there is
 * one; offline, the assigned template is otherwise tried, then the cached document for the type,
 * then the built-in catalog, while a vehicle without a type gets the legacy list. Online, the
 * published template is fetched and written to the cache, which a refresh can also fill. The
 * clock, the preferences and the template store are set through static calls, so set-up and
 * tear-down matter. Shorter tests cover display rules.
 */
#include "checks/checklist_template_service.h"

#include <gtest/gtest.h>

#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "checks/checklist_item_catalog.h"
#include "checks/checklist_presentation.h"
#include "checks/company_checklist_template_service.h"
#include "checks/submitted_check_kind.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/preferences_store.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/fake_session_state.h"

namespace checklist_template_service_test {

namespace {

using testsupport::awaitTask;

// The literal must stay a valid time, since the parsed optional is dereferenced without a check.
const platform::DateTime kNow = *platform::DateTime::parseIso8601("2026-12-15T08:00:00Z");

// Builds one section whose items use the same text as id, key and label, so expected lists can be
// written as short ids. The second half of each pair is the feature the item depends on. Status
// and version keep their defaults, published and 1, and the cache accepts the result.
ChecklistTemplateDocument documentWith(const QString &id, const QString &type,
                                       QList<std::pair<QString, std::optional<QString>>> items)
{
    ChecklistTemplateDocument document;
    document.templateId = id;
    document.vehicleType = type;
    document.name = QStringLiteral("Cached ") + type;
    ChecklistTemplateSection section;
    section.id = QStringLiteral("s1");
    section.sectionKey = QStringLiteral("outside");
    section.title = QStringLiteral("Outside the vehicle");
    for (const auto &[itemId, feature] : items) {
        ChecklistTemplateItem item;
        item.id = itemId;
        item.itemKey = itemId;
        item.label = itemId;
        item.conditionalFeatureKey = feature;
        section.items.append(item);
    }
    document.sections = {section};
    return document;
}

// Reads the ids through the flattened list, so the order follows the document and items that are
// readings would not appear.
QStringList itemIds(const ChecklistTemplateDocument &document)
{
    QStringList ids;
    for (const ResolvedChecklistItem &item : document.resolvedFaultCheckItems())
        ids.append(item.id);
    return ids;
}

// Each named feature becomes a true flag in a JSON object, which VehicleFeatures reads; a feature
// not named is absent, not false. Passing {} for the type means no type at all.
Vehicle vehicleOf(std::optional<VehicleType> type, QStringList features = {},
                  std::optional<QString> templateId = std::nullopt)
{
    Vehicle vehicle;
    vehicle.id = QStringLiteral("v1");
    vehicle.companyId = QStringLiteral("memory-company");
    vehicle.vehicleType = type;
    Json flags = Json::object();
    for (const QString &feature : features)
        flags[feature.toStdString()] = true;
    vehicle.features = VehicleFeatures::fromJson(flags);
    vehicle.checklistTemplateId = templateId;
    return vehicle;
}

// No backend configured: the device cache, the catalog and the legacy list answer.
class OfflineResolutionTest : public ::testing::Test
{
protected:
    // Clears the static configuration and the memory store first, so neither a backend nor
    // templates left by an earlier test can answer. The clock is fixed so that the cache's time
    // stamp can be compared exactly.
    void SetUp() override
    {
        SupabaseConfigService::resetForTests();
        CompanyChecklistTemplateService::resetMemoryStoreForTests();
        platform::Clock::setFixedNow(kNow);
        AppUser user;
        user.id = QStringLiteral("driver-user");
        user.role = UserRole::driver;
        // Matches the company in vehicleOf, so the user and the vehicles belong together.
        user.companyId = QStringLiteral("memory-company");
        session.user = user;
        session.membership = CompanyMembership::fromAppUser(user);
    }
    // Undoes the static state for the tests that follow; the members below go away with the
    // fixture.
    void TearDown() override
    {
        CompanyChecklistTemplateService::resetMemoryStoreForTests();
        platform::Clock::reset();
    }

    testsupport::FakeSessionState session;
    std::shared_ptr<platform::InMemoryPreferencesStore> prefs
        = std::make_shared<platform::InMemoryPreferencesStore>();
    // Must be declared after prefs, because members are initialised in order of declaration and
    // the cache takes the store. Tests also use prefs directly to inspect or spoil the raw entries
    // beneath the cache.
    ChecklistTemplateCache cache{prefs};
};

TEST_F(OfflineResolutionTest, AVehicleWithoutATypeGetsTheTwentyFourLegacyItems)
{
    ChecklistTemplateService service(cache);
    const ChecklistTemplateDocument document = awaitTask(service.resolveForVehicle(vehicleOf({})));
    EXPECT_EQ(document.templateId, QStringLiteral("legacy-local"));
    EXPECT_EQ(document.vehicleType, QStringLiteral("unknown"));
    // Version 0 sets the legacy list apart from a default document, which has version 1.
    EXPECT_EQ(document.version, 0);
    const QStringList ids = itemIds(document);
    ASSERT_EQ(ids.size(), 24);
    // One section title gives three spellings: the item id has lower case and dashes, with the
    // item's own title appended, the section key has underscores, and the section id keeps the
    // title as written. The ampersand survives in each.
    EXPECT_EQ(ids[4], QStringLiteral("wheels-&-tyres-tyre-condition"));
    EXPECT_EQ(document.sections[1].sectionKey, QStringLiteral("wheels_&_tyres"));
    EXPECT_EQ(document.sections[1].id, QStringLiteral("legacy-Wheels & Tyres"));
    EXPECT_EQ(document.sections[5].sortOrder, 60);
}

TEST_F(OfflineResolutionTest, SourcesAreTakenInTheirOrderAndFilteredByTheVehiclesFeatures)
{
    // One cached document of vans, whatever vehicle it was fetched for.
    ASSERT_TRUE(cache.save(documentWith(QStringLiteral("tpl-van"), QStringLiteral("van"),
                                        {{QStringLiteral("mirrors"), std::nullopt},
                                         {QStringLiteral("tail-lift"), QStringLiteral("tailLift")},
                                         {QStringLiteral("no-key"), QString()}})));
    // Templates made here reach the resolver without being passed to it, through the in-memory
    // store that the fixture resets.
    CompanyChecklistTemplateService office;
    // No coach template is created in this test, so the freshly reset store must already list one.
    const CompanyChecklistTemplate coach = [&] {
        for (const CompanyChecklistTemplate &t : awaitTask(office.listTemplates()))
            if (t.vehicleType == VehicleType::coach)
                return t;
        return CompanyChecklistTemplate{};
    }();
    // Created first because archiving works by id; a vehicle is then assigned this template to
    // show that it is passed over.
    CompanyChecklistTemplate archived
        = awaitTask(office.createTemplate(QStringLiteral("Old van"), VehicleType::van));
    archived = awaitTask(office.archiveTemplate(archived.id));
    const CompanyChecklistTemplate draft
        = awaitTask(office.createTemplate(QStringLiteral("Draft van"), VehicleType::van));

    struct Case
    {
        const char *name;
        Vehicle vehicle;
        QString templateId;
        QStringList items; // empty: not compared
    };
    // An assigned template is used even when it is a draft or made for another vehicle type, but
    // an archived or unknown one gives way to the cached van document. The tail-lift item goes
    // away when the vehicle lacks the feature, while no-key, whose feature is set but empty,
    // counts as unconditional.
    const std::vector<Case> cases{
        {"cached type, feature present",
         vehicleOf(VehicleType::van, {"tailLift"}),
         QStringLiteral("tpl-van"),
         {"mirrors", "tail-lift", "no-key"}},
        {"cached type, feature absent",
         vehicleOf(VehicleType::van),
         QStringLiteral("tpl-van"),
         {"mirrors", "no-key"}},
        {"archived assignment is skipped",
         vehicleOf(VehicleType::van, {}, archived.id),
         QStringLiteral("tpl-van"),
         {"mirrors", "no-key"}},
        {"draft assignment is used", vehicleOf(VehicleType::van, {}, draft.id), draft.id, {}},
        {"unknown assignment falls through",
         vehicleOf(VehicleType::van, {}, QStringLiteral("x")),
         QStringLiteral("tpl-van"),
         {"mirrors", "no-key"}},
        {"assigned template of another type",
         vehicleOf(VehicleType::van, {}, coach.id),
         coach.id,
         {}},
        {"never cached type gets the catalog",
         vehicleOf(VehicleType::minibus),
         QStringLiteral("builtin-local-minibus"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each row keeps anything held by one from answering the next; the cache
        // with its van document is shared by all rows.
        ChecklistTemplateService service(cache);
        const ChecklistTemplateDocument document = awaitTask(service.resolveForVehicle(c.vehicle));
        EXPECT_EQ(document.templateId, c.templateId);
        // Rows without a list still need at least one item, so a document with the right id but
        // nothing to check would fail.
        if (!c.items.isEmpty())
            EXPECT_EQ(itemIds(document), c.items);
        else
            EXPECT_FALSE(itemIds(document).isEmpty());
    }
    ChecklistTemplateService service(cache);
    const ChecklistTemplateDocument draftDocument
        = awaitTask(service.resolveForVehicle(vehicleOf(VehicleType::van, {}, draft.id)));
    // The template's own status is carried into the document, which does not fall back to the
    // published default.
    EXPECT_EQ(draftDocument.status, ChecklistTemplateStatus::draft);
}

TEST_F(OfflineResolutionTest, AHeldDocumentAnswersEveryLaterResolution)
{
    ChecklistTemplateService service(cache);
    const ChecklistTemplateDocument held
        = documentWith(QStringLiteral("held"), QStringLiteral("bus"), {{"a", std::nullopt}});
    service.holdDocument(held);
    // A van and a vehicle without a type both get the bus document back unchanged: neither the
    // type nor the usual sources take part once a document is held.
    EXPECT_EQ(awaitTask(service.resolveForVehicle(vehicleOf(VehicleType::van))), held);
    EXPECT_EQ(awaitTask(service.resolveForVehicle(vehicleOf({}))), held);
}

TEST_F(OfflineResolutionTest, TheCacheRefusesWhatCannotRunAndReadsNothingFromBrokenEntries)
{
    struct Case
    {
        const char *name;
        std::function<void(ChecklistTemplateDocument &)> change;
    };
    const std::vector<Case> refused{
        {"no id", [](ChecklistTemplateDocument &d) { d.templateId.clear(); }},
        {"no type", [](ChecklistTemplateDocument &d) { d.vehicleType.clear(); }},
        {"no sections", [](ChecklistTemplateDocument &d) { d.sections.clear(); }},
        {"draft", [](ChecklistTemplateDocument &d) { d.status = ChecklistTemplateStatus::draft; }},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        ChecklistTemplateDocument document
            = documentWith(QStringLiteral("t"), QStringLiteral("car"), {{"a", std::nullopt}});
        // Spoils one field of a document that is otherwise complete, so the refusal can be put
        // down to that field.
        c.change(document);
        EXPECT_FALSE(cache.save(document));
    }
    // A refusal comes before anything is written: neither a document nor an index entry is left
    // behind.
    EXPECT_TRUE(prefs->keys().isEmpty());

    // The texts are put under the cache's own key for cars, bypassing save. Text that does not
    // parse, an array, and objects without sections all read as no entry instead of throwing, so a
    // damaged entry looks the same to the caller as an absent one.
    for (const char *text : {"", "not json", "[1,2]", "{\"templateId\": 5}",
                             "{\"templateId\": \"t\", \"sections\": []}"}) {
        SCOPED_TRACE(text);
        prefs->setString(ChecklistTemplateCache::keyPrefix + QStringLiteral("car"),
                         QString::fromUtf8(text));
        EXPECT_FALSE(cache.load(QStringLiteral("car")).has_value());
    }
}

TEST_F(OfflineResolutionTest, ASavedDocumentIsStampedAndIndexedUnderItsOwnType)
{
    const ChecklistTemplateDocument document
        = documentWith(QStringLiteral("tpl-bus"), QStringLiteral("bus"), {{"a", std::nullopt}});
    ASSERT_TRUE(cache.save(document));
    const std::optional<ChecklistTemplateDocument> loaded = cache.load(QStringLiteral("bus"));
    ASSERT_TRUE(loaded.has_value());
    // The document went in without a fetch time, and save stamps the stored copy from the clock.
    // The two therefore differ as a whole, which is why the sections are compared on their own.
    EXPECT_EQ(loaded->fetchedAt, kNow);
    EXPECT_EQ(loaded->sections, document.sections);
    // The index is one object keyed by vehicle type, repeating the id, version and fetch time, so
    // these can be read without opening the document itself.
    const Json index = platform::json::parse(*prefs->getString(ChecklistTemplateCache::indexKey));
    EXPECT_EQ(index["bus"]["templateId"], "tpl-bus");
    EXPECT_EQ(index["bus"]["version"], 1);
    EXPECT_EQ(index["bus"]["fetchedAt"], kNow.toUtcIsoString().toStdString());

    // An index that is not an object fails the save after the document was written.
    prefs->setString(ChecklistTemplateCache::indexKey, QStringLiteral("[]"));
    const ChecklistTemplateDocument car
        = documentWith(QStringLiteral("tpl-car"), QStringLiteral("car"), {{"a", std::nullopt}});
    // This failure surfaces as an exception, while a refused document gives false, so a caller has
    // two outcomes to handle.
    EXPECT_ANY_THROW(cache.save(car));
    EXPECT_TRUE(cache.load(QStringLiteral("car")).has_value());
}

TEST(ChecklistDriverItems, EveryFaultCheckStartsClearWithItsFlags)
{
    // The legacy list can also be built for a named type through a static call, with the same
    // number of items as for a vehicle without one.
    const ChecklistTemplateDocument legacy
        = ChecklistTemplateService::legacyDocument(QStringLiteral("van"));
    const QList<ChecklistItem> items = ChecklistTemplateService::itemsForDriverUi(legacy);
    ASSERT_EQ(items.size(), 24);
    EXPECT_EQ(items[0].id, QStringLiteral("exterior-bodywork"));
    EXPECT_EQ(items[0].section, QStringLiteral("Exterior"));
    EXPECT_EQ(items[0].title, QStringLiteral("Bodywork"));
    EXPECT_EQ(items[0].sectionKey, QStringLiteral("exterior"));
    for (const ChecklistItem &item : items) {
        // Items start as clear with empty notes, so a list nobody has touched records no defect.
        EXPECT_EQ(item.status, ChecklistItemStatus::clear);
        EXPECT_TRUE(item.defectNotes.isEmpty());
        EXPECT_TRUE(item.required);
    }
}

TEST(SubmittedCheckKindOf, ItemsMakeAWalkaroundWhateverTheKeySays)
{
    struct Case
    {
        const char *name;
        bool hasItems;
        std::optional<QString> key;
        SubmittedCheckKind expected;
    };
    // The first two rows share a key and differ in having items: with items the tread key is
    // ignored. Without them the key decides, and a missing key gives the same kind as the daily
    // one.
    const std::vector<Case> cases{
        {"items and a tread key", true, QStringLiteral("tyre_tread_readings"),
         SubmittedCheckKind::plimsorra},
        {"no items, tread key", false, QStringLiteral("tyre_tread_readings"),
         SubmittedCheckKind::tread},
        {"no items, readings key", false, QStringLiteral("operational_readings"),
         SubmittedCheckKind::fuel},
        {"no items, daily key", false, QStringLiteral("daily_plimsorra"),
         SubmittedCheckKind::plimsorra},
        {"no items, no key", false, std::nullopt, SubmittedCheckKind::plimsorra},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WalkaroundCheck check;
        // A single default item is enough to count as having items.
        if (c.hasItems)
            check.items = {ChecklistItem{}};
        check.templateKey = c.key;
        EXPECT_EQ(SubmittedCheckKindX::of(check), c.expected);
    }
}

TEST(ChecklistPresentationRules, DatesReadInDeviceTimeAndMileagesGetThousands)
{
    // Fixing the zone keeps the result independent of the machine running the test, and a zone
    // with summer time lets the two dates show both offsets.
    platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    EXPECT_EQ(formatChecklistDateTime(*platform::DateTime::parseIso8601("2025-02-03T09:05:00Z")),
              QStringLiteral("Mon 3 Feb 2025 \u00b7 09:05"));
    // Summer time: an hour ahead of UTC.
    EXPECT_EQ(formatChecklistDateTime(*platform::DateTime::parseIso8601("2025-07-06T22:30:00Z")),
              QStringLiteral("Sun 6 Jul 2025 \u00b7 23:30"));
    // Put back here, since the zone is static state and would otherwise carry over into later
    // tests in the same process.
    platform::Clock::reset();

    struct Case
    {
        const char *text;
        OdometerUnit unit;
        const char *expected;
    };
    // Whole numbers are grouped in threes, and commas already present do no harm, so 12345 and
    // 12,345 end up alike. A value with a fraction is left ungrouped and just gets the unit added.
    for (const Case &c : {Case{"12345", OdometerUnit::miles, "12,345 mi"},
                          Case{"12,345", OdometerUnit::miles, "12,345 mi"},
                          Case{"12345.5", OdometerUnit::miles, "12345.5 mi"},
                          Case{"1234567", OdometerUnit::km, "1,234,567 km"},
                          Case{"987", OdometerUnit::km, "987 km"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChecklistPresentation::formatMileage(QString::fromLatin1(c.text), c.unit),
                  QString::fromUtf8(c.expected));
    }
}

TEST(ChecklistPresentationRules, ASectionTitlesFirstMatchingKeywordRowPicksItsIcon)
{
    struct Case
    {
        const char *title;
        ChecklistSectionIcon expected;
    };
    // Where a title holds words of two rows, the earlier row wins: in the first title wheels beats
    // lights, and in the second lamps beats brake, though Brakes alone gives the stop sign. Upper
    // case matches too. Reordering the rows can therefore change an icon without any keyword being
    // touched.
    for (const Case &c : {Case{"Wheels & lights", ChecklistSectionIcon::tyre},
                          Case{"Brake lamps", ChecklistSectionIcon::lightBulb},
                          Case{"OUTSIDE THE VEHICLE", ChecklistSectionIcon::car},
                          Case{"Cab and controls", ChecklistSectionIcon::driverSeat},
                          Case{"Engine bay", ChecklistSectionIcon::gear},
                          Case{"Brakes", ChecklistSectionIcon::stopSign},
                          Case{"Oil and fluids", ChecklistSectionIcon::fuelPump},
                          Case{"Emergency exits", ChecklistSectionIcon::healthAndSafety},
                          Case{"Documents", ChecklistSectionIcon::document},
                          Case{"Passenger equipment", ChecklistSectionIcon::checklist}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(checklistSectionIcon(QString::fromLatin1(c.title)), c.expected);
    }
}

// Against the local backend, signed in as Amy, a driver of workplace A.
class OnlineResolutionTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so nothing it installs can replace the preferences set on
        // the next line.
        ChecksBackendFixture::SetUp();
        platform::PlatformServices::setPreferences(prefs);
    }

    // Writes the row straight into the table instead of going through the office service. Version
    // 4 differs from the document default of 1, so a test can tell that the number came from this
    // row.
    void seedPublishedVanTemplate(Json items)
    {
        seed(QStringLiteral("company_checklist_templates"),
             Json{{"id", "tpl-van-a"},
                  {"company_id", checkstest::kCompanyA},
                  {"name", "Alpha vans"},
                  {"vehicle_type", "van"},
                  {"version", 4},
                  {"status", "published"},
                  {"items", items}});
    }

    // Shared with the platform services, so a test can open its own cache over the same store and
    // see what the service saved.
    std::shared_ptr<platform::InMemoryPreferencesStore> prefs
        = std::make_shared<platform::InMemoryPreferencesStore>();
};

// A null feature leaves the item unconditional, while a name such as tailLift makes it depend on
// the vehicle.
Json templateItem(const char *id, const char *category, Json feature = nullptr)
{
    return Json{{"id", id},        {"title", id},      {"category", category},
                {"enabled", true}, {"critical", true}, {"conditionalFeatureKey", feature}};
}

TEST_F(OnlineResolutionTest, ThePublishedTemplateIsCachedAndAnsweredWithTheServersFilter)
{
    seedPublishedVanTemplate(
        Json::array({templateItem("mirrors", "vehicleExterior"),
                     templateItem("tail-lift", "vehicleExterior", "tailLift")}));
    ChecklistTemplateService service;
    const ChecklistTemplateDocument document
        = awaitTask(service.resolveForVehicle(vehicle(checkstest::kVan)));
    EXPECT_EQ(document.templateId, QStringLiteral("tpl-van-a"));
    // Two items are stored and one comes back, because tail-lift depends on a feature that this
    // van is not given.
    EXPECT_EQ(itemIds(document), QStringList({"mirrors"}));
    EXPECT_EQ(requestsTo(QStringLiteral("rpc/resolve_published_checklist_template")), 1);
    ASSERT_TRUE(ChecklistTemplateCache(prefs).load(QStringLiteral("van")).has_value());
}

TEST_F(OnlineResolutionTest, ASectionlessAnswerIsNoDocumentAndNothingIsCached)
{
    seedPublishedVanTemplate(Json::array()); // every section left empty
    ChecklistTemplateService service;
    const ChecklistTemplateDocument document
        = awaitTask(service.resolveForVehicle(vehicle(checkstest::kVan)));
    // With no sections there would be nothing to check, so the resolver goes on to the built-in
    // van catalog. The unusable answer is kept out of the cache, where later resolutions would
    // look for it.
    EXPECT_EQ(document.templateId, QStringLiteral("builtin-local-van"));
    EXPECT_FALSE(ChecklistTemplateCache(prefs).load(QStringLiteral("van")).has_value());
}

TEST_F(OnlineResolutionTest, TheRefreshAsksForEveryBuiltInTypeInOneCallAndCachesWhatIsPublished)
{
    seedPublishedVanTemplate(
        Json::array({templateItem("mirrors", "vehicleExterior"),
                     templateItem("tail-lift", "vehicleExterior", "tailLift")}));
    // Emptied after seeding, so the counts below cover the refresh alone.
    backend().clearRequestLog();
    ChecklistTemplateService service;
    awaitTask(service.refreshPublishedTemplates());
    // One request in all, naming every built-in type.
    EXPECT_EQ(requestsTo(QStringLiteral("rpc/resolve_published_checklist_template")), 1);
    // Asserted because the next step reads the last logged request, which must exist and be this
    // call.
    ASSERT_EQ(requestsTo(QStringLiteral("rpc/resolve_published_checklist_templates")), 1);
    const Json sent = platform::json::parse(backend().requestLog().back().body);
    QStringList asked;
    for (const Json &type : sent.at("p_vehicle_types"))
        asked.append(QString::fromStdString(type.get<std::string>()));
    QStringList builtin;
    for (VehicleType type : CompanyChecklistTemplateService::builtinTypes())
        builtin.append(VehicleTypeX::name(type));
    // List comparison covers order too, so the types must be sent just as builtinTypes gives them.
    // Adding a built-in type also changes the count expected below.
    EXPECT_EQ(asked, builtin);
    EXPECT_EQ(builtin.size(), 11);
    // What is cached is the document the type's own resolution answers without features.
    const std::optional<ChecklistTemplateDocument> cached
        = ChecklistTemplateCache(prefs).load(QStringLiteral("van"));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->templateId, QStringLiteral("tpl-van-a"));
    EXPECT_EQ(cached->version, 4);
    EXPECT_EQ(itemIds(*cached), QStringList({"mirrors"}));
    // Car was among the types asked for, but no car template was seeded, so no entry appears for
    // it.
    EXPECT_FALSE(ChecklistTemplateCache(prefs).load(QStringLiteral("car")).has_value());
}

TEST_F(OnlineResolutionTest, ARefusedRefreshCachesNothingAndFailsNothing)
{
    seedPublishedVanTemplate(Json::array({templateItem("mirrors", "vehicleExterior")}));
    // Swaps the server function for one that throws, which must be in place before the refresh
    // runs.
    backend().registerRpc(QStringLiteral("resolve_published_checklist_templates"),
                          [](const localbackend::RpcCall &) -> Json {
                              throw platform::RestError(QStringLiteral("unavailable"),
                                                        QStringLiteral("XX000"));
                          });
    ChecklistTemplateService service;
    // Getting past this line is part of the test: the refresh has to deal with the server's error
    // itself, as an escaping exception would fail the test here.
    awaitTask(service.refreshPublishedTemplates());
    EXPECT_FALSE(ChecklistTemplateCache(prefs).load(QStringLiteral("van")).has_value());
}

TEST_F(OnlineResolutionTest, NobodySignedInRefreshesNothing)
{
    // The server refuses anonymous callers; start-up runs before anyone signs in.
    seedPublishedVanTemplate(Json::array({templateItem("mirrors", "vehicleExterior")}));
    // Signing out comes before the log is cleared, so what the log holds afterwards was sent by
    // the refresh.
    awaitTask(SupabaseClientProvider::client().auth().signOut());
    backend().clearRequestLog();
    ChecklistTemplateService service;
    awaitTask(service.refreshPublishedTemplates());
    EXPECT_EQ(requestsTo(QStringLiteral("rpc/resolve_published_checklist_template")), 0);
    // A published template is there to be found, so the empty cache comes from the missing user
    // and not from missing data.
    EXPECT_FALSE(ChecklistTemplateCache(prefs).load(QStringLiteral("van")).has_value());
}

} // namespace

} // namespace checklist_template_service_test
