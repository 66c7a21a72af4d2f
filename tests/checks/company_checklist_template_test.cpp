/*
 * Pins down the template model and its logic without a service or backend: parsing of categories
 * and statuses, JSON writing and reading, conversion to the runtime document, and the reorder,
 * duplicate and copy operations. Templates are built in memory from makeItem, changed where a case
 * needs it, then passed through one operation and compared. Reading is lenient about absent values
 * and unknown names but strict about the kind of certain values. List order and displayOrder are
 * separate things throughout, and several cases deliberately make them disagree.
 */
#include "checks/company_checklist_template.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace company_checklist_template_test {

using platform::Clock;
using platform::DateTime;

namespace {

// Collects the keys into an array, because comparing arrays checks their order as well as their
// presence.
Json keysOf(const Json &object)
{
    Json keys = Json::array();
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Builds an item whose texts follow from its id, so "mine" gets "Title mine" and "Guidance mine".
// The catalog id equals the item id, which makes it a catalog item; tests wanting a custom one
// reset that field and set isCustom.
CompanyChecklistTemplateItem makeItem(const char *id, ChecklistItemCategory category,
                                      int displayOrder, bool enabled = true)
{
    CompanyChecklistTemplateItem item;
    item.id = QString::fromLatin1(id);
    item.catalogItemId = QString::fromLatin1(id);
    item.title = QStringLiteral("Title ") + item.id;
    item.description = QStringLiteral("Guidance ") + item.id;
    item.category = category;
    item.displayOrder = displayOrder;
    item.enabled = enabled;
    return item;
}

// Reduces a list to its ids, so an ordering failure prints a short, readable list.
QStringList idsOf(const QList<CompanyChecklistTemplateItem> &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids << item.id;
    return ids;
}

} // namespace

TEST(ChecklistItemCategory, ParseTrimsAndFallsBackToGeneral)
{
    EXPECT_EQ(ChecklistItemCategoryX::parse(QStringLiteral(" doubleDecker ")),
              ChecklistItemCategory::doubleDecker);
    // Matching is case-sensitive: "DriverSeat" is not "driverSeat", so it falls back to general.
    EXPECT_EQ(ChecklistItemCategoryX::parse(QStringLiteral("DriverSeat")),
              ChecklistItemCategory::general);
    EXPECT_EQ(ChecklistItemCategoryX::parse(std::nullopt), ChecklistItemCategory::general);
    EXPECT_EQ(ChecklistItemCategoryX::sectionTitle(ChecklistItemCategory::driverSeat),
              QStringLiteral("From the driver's seat"));
}

TEST(CompanyChecklistTemplateStatus, ParseTrimsAndFallsBackToPublished)
{
    EXPECT_EQ(CompanyChecklistTemplateStatusX::parse(QStringLiteral("archived ")),
              CompanyChecklistTemplateStatus::archived);
    EXPECT_EQ(CompanyChecklistTemplateStatusX::parse(QStringLiteral("draft")),
              CompanyChecklistTemplateStatus::draft);
    // An unknown status reads as published, not as draft, so a template with an unfamiliar status
    // counts as live.
    EXPECT_EQ(CompanyChecklistTemplateStatusX::parse(QStringLiteral("retired")),
              CompanyChecklistTemplateStatus::published);
}

TEST(CompanyChecklistTemplate, WritesKeysInOrderAndRoundTrips)
{
    CompanyChecklistTemplate tmpl;
    tmpl.id = QStringLiteral("t1");
    tmpl.companyId = QStringLiteral("c1");
    tmpl.name = QStringLiteral("Coach checks");
    tmpl.vehicleType = VehicleType::coach;
    tmpl.version = 4;
    tmpl.status = CompanyChecklistTemplateStatus::draft;
    tmpl.sourceKey = QStringLiteral("builtin_coach");
    // The last argument is milliseconds. The 6 must be written as ".006", padded to three digits.
    tmpl.createdAt = DateTime::utc(2024, 1, 2, 3, 4, 5, 6);
    tmpl.updatedAt = DateTime::utc(2024, 1, 3);

    CompanyChecklistTemplateItem featured = makeItem("a", ChecklistItemCategory::driverSeat, 10);
    featured.critical = true;
    featured.photoRequiredOnFailure = true;
    featured.supportedVehicleTypes = {VehicleType::doubleDeckerCoach, VehicleType::coach};
    featured.conditionalFeatureKey = QStringLiteral("toilet");
    // The second item differs from the first wherever the JSON treats values differently: no
    // catalog id, no feature key, disabled, and notes not required, which is the opposite of the
    // default.
    CompanyChecklistTemplateItem custom = makeItem("b", ChecklistItemCategory::general, 20, false);
    custom.catalogItemId.reset();
    custom.isCustom = true;
    custom.notesRequiredOnFailure = false;
    tmpl.items = {featured, custom};

    const Json json = tmpl.toJson();
    EXPECT_EQ(keysOf(json),
              Json::parse(R"(["id","companyId","name","vehicleType","version","status","items",
                              "sourceKey","isBuiltinSeed","createdAt","updatedAt","publishedAt"])"));
    EXPECT_EQ(keysOf(json["items"][0]),
              Json::parse(R"(["id","catalogItemId","title","description","category","critical",
                              "enabled","displayOrder","photoRequiredOnFailure",
                              "notesRequiredOnFailure","isCustom","supportedVehicleTypes",
                              "conditionalFeatureKey"])"));
    // The expected order, doubleDeckerCoach before coach, is not alphabetical; sorting the names
    // when writing would break this.
    EXPECT_EQ(json["items"][0]["supportedVehicleTypes"],
              Json::parse(R"(["doubleDeckerCoach","coach"])"));
    // Unset values are written in two ways. The feature key is left out altogether, while
    // catalogItemId and publishedAt stay present as null.
    EXPECT_FALSE(json["items"][1].contains("conditionalFeatureKey"));
    EXPECT_TRUE(json["items"][1]["catalogItemId"].is_null());
    EXPECT_EQ(json["vehicleType"], "coach");
    EXPECT_EQ(json["createdAt"], "2024-01-02T03:04:05.006Z");
    EXPECT_TRUE(json["publishedAt"].is_null());

    EXPECT_EQ(CompanyChecklistTemplate::fromJson(json), tmpl);
    // Going through text as well catches a value that survives only while it stays in the
    // in-memory Json object.
    EXPECT_EQ(CompanyChecklistTemplate::fromJson(Json::parse(json.dump())), tmpl);
}

TEST(CompanyChecklistTemplate, AnEmptyFeatureKeyIsNotWritten)
{
    CompanyChecklistTemplateItem item = makeItem("a", ChecklistItemCategory::general, 0);
    // The key is assigned but empty, and it is left out just as an unset one is.
    item.conditionalFeatureKey = QString();
    EXPECT_FALSE(item.toJson().contains("conditionalFeatureKey"));
}

TEST(CompanyChecklistTemplate, ReadingFillsDefaultsAndUnknownTypesBecomeBus)
{
    // Numeric ids are turned into text, 12 to "12" and 9 to "9". The bare 3 among the items is not
    // an object and is skipped, leaving one item.
    const auto tmpl = CompanyChecklistTemplate::fromJson(Json::parse(R"({
        "id": 12, "vehicleType": "spaceship", "items": [3, {"supportedVehicleTypes":
            ["van", "hovercraft", "van", 5], "catalogItemId": 9}]
    })"));
    EXPECT_EQ(tmpl.id, QStringLiteral("12"));
    EXPECT_EQ(tmpl.vehicleType, VehicleType::bus);
    EXPECT_EQ(tmpl.version, 1);
    EXPECT_EQ(tmpl.status, CompanyChecklistTemplateStatus::published);
    EXPECT_FALSE(tmpl.isBuiltinSeed);
    EXPECT_EQ(tmpl.sourceKey, std::nullopt);
    ASSERT_EQ(tmpl.items.size(), 1);

    const CompanyChecklistTemplateItem &item = tmpl.items.first();
    // From van, hovercraft, van and 5 only one van remains: the unknown name, the repeat and the
    // number are dropped. A single vehicleType behaves differently, since an unknown name there
    // becomes bus.
    EXPECT_EQ(item.supportedVehicleTypes, VehicleTypeSet{VehicleType::van});
    EXPECT_EQ(item.catalogItemId, QStringLiteral("9"));
    EXPECT_EQ(item.category, ChecklistItemCategory::general);
    EXPECT_TRUE(item.enabled);
    EXPECT_TRUE(item.notesRequiredOnFailure);
    EXPECT_FALSE(item.critical);
    // A missing vehicle type gives bus as well, the same as an unknown one.
    EXPECT_EQ(CompanyChecklistTemplate::fromJson(Json::object()).vehicleType, VehicleType::bus);
}

TEST(CompanyChecklistTemplate, AValueOfTheWrongKindFailsTheRead)
{
    // Each document has a single bad value, so each field is shown to fail by itself. Defaults
    // stand in for absent values but not for wrong ones: a numeric name throws, although a numeric
    // id is converted. The last three show that an error inside an item fails the whole template.
    const char *documents[] = {
        R"({"name": 1})",
        R"({"version": "1"})",
        R"({"isBuiltinSeed": "true"})",
        R"({"items": [{"enabled": 1}]})",
        R"({"items": [{"displayOrder": "10"}]})",
        R"({"items": [{"title": false}]})",
    };
    for (const char *text : documents) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CompanyChecklistTemplate::fromJson(Json::parse(text)), platform::TypeError);
    }
}

TEST(CompanyChecklistTemplate, PermanentWhenSeededOrFromABuiltinSource)
{
    CompanyChecklistTemplate tmpl;
    EXPECT_FALSE(tmpl.isPermanentChecklist());
    // A source key starting with "builtin_" is enough without the seed flag.
    tmpl.sourceKey = QStringLiteral("builtin_van");
    EXPECT_TRUE(tmpl.isPermanentChecklist());
    // Here "builtin_" occurs inside the key but not at its start, so the key does not count.
    tmpl.sourceKey = QStringLiteral("copy_of_builtin_van");
    EXPECT_FALSE(tmpl.isPermanentChecklist());
    // The flag alone is enough too, since the source key still fails the test.
    tmpl.isBuiltinSeed = true;
    EXPECT_TRUE(tmpl.isPermanentChecklist());
}

TEST(CompanyChecklistTemplate, RuntimeDocumentNumbersOnlyNonEmptySectionsInCategoryOrder)
{
    // Fixes the time that the document reports as fetchedAt, so it can be compared exactly below.
    Clock::setFixedNow(DateTime::utc(2024, 6, 1, 12));
    CompanyChecklistTemplate tmpl;
    tmpl.id = QStringLiteral("t1");
    tmpl.name = QStringLiteral("Minibus checks");
    tmpl.vehicleType = VehicleType::minibus;
    tmpl.version = 2;
    tmpl.status = CompanyChecklistTemplateStatus::archived;
    tmpl.publishedAt = DateTime::utc(2024, 5, 1);

    // Its display order of 5 is lower than that of both driver's seat items, yet its section must
    // come second: sections follow category order, and displayOrder sorts only within a section.
    CompanyChecklistTemplateItem extra = makeItem("extra", ChecklistItemCategory::companyExtras, 5);
    CompanyChecklistTemplateItem custom = makeItem("mine", ChecklistItemCategory::driverSeat, 30);
    custom.catalogItemId.reset();
    custom.isCustom = true;
    custom.critical = true;
    custom.photoRequiredOnFailure = true;
    custom.conditionalFeatureKey = QStringLiteral("beacon");
    // The list is deliberately out of order. The disabled item is the only one in its category, so
    // that category must produce no section.
    tmpl.items = {
        custom,
        extra,
        makeItem("seat", ChecklistItemCategory::driverSeat, 20),
        makeItem("off", ChecklistItemCategory::vehicleInterior, 1, false),
    };

    const ChecklistTemplateDocument document = tmpl.toRuntimeDocument();
    EXPECT_EQ(document.templateId, QStringLiteral("t1"));
    EXPECT_EQ(document.templateKey, QStringLiteral("company_plimsorra"));
    EXPECT_EQ(document.name, QStringLiteral("Minibus checks"));
    EXPECT_EQ(document.version, 2);
    EXPECT_EQ(document.vehicleType, QStringLiteral("minibus"));
    // The runtime document has no archived outcome here: an archived template maps to draft, while
    // its publication time is still carried over.
    EXPECT_EQ(document.status, ChecklistTemplateStatus::draft);
    EXPECT_EQ(document.publishedAt, tmpl.publishedAt);
    EXPECT_EQ(document.fetchedAt, DateTime::utc(2024, 6, 1, 12));

    ASSERT_EQ(document.sections.size(), 2);
    const ChecklistTemplateSection &seat = document.sections[0];
    EXPECT_EQ(seat.id, QStringLiteral("section-driverSeat"));
    EXPECT_EQ(seat.sectionKey, QStringLiteral("driverSeat"));
    EXPECT_EQ(seat.title, QStringLiteral("From the driver's seat"));
    EXPECT_EQ(seat.description, std::nullopt);
    // Sections are numbered in steps of ten over those that are kept: 10 for the driver's seat and
    // 20 for the extras.
    EXPECT_EQ(seat.sortOrder, 10);
    ASSERT_EQ(seat.items.size(), 2);
    // "seat" at 20 comes before "mine" at 30, although "mine" was added first.
    EXPECT_EQ(seat.items[0].id, QStringLiteral("seat"));
    // coreLocked separates catalog items from custom ones, and required follows the critical flag.
    // This item is from the catalog and not critical, so it is locked but not required; "mine" is
    // the reverse in both.
    EXPECT_TRUE(seat.items[0].coreLocked);
    EXPECT_FALSE(seat.items[0].required);

    const ChecklistTemplateItem &mine = seat.items[1];
    EXPECT_EQ(mine.itemKey, QStringLiteral("mine"));
    EXPECT_FALSE(mine.coreLocked);
    EXPECT_TRUE(mine.required);
    EXPECT_EQ(mine.label, QStringLiteral("Title mine"));
    EXPECT_EQ(mine.helpText, QStringLiteral("Guidance mine"));
    EXPECT_EQ(mine.sortOrder, 30);
    EXPECT_EQ(mine.itemType, ChecklistItemType::faultCheck);
    EXPECT_EQ(mine.conditionalFeatureKey, QStringLiteral("beacon"));
    // Rules with no field of their own on the runtime item travel in metadata. The notes rule is
    // true because it is on by default.
    EXPECT_EQ(mine.metadata, Json::parse(R"({"critical": true, "photoRequiredOnFailure": true,
                                             "notesRequiredOnFailure": true,
                                             "category": "driverSeat"})"));
    // The names are checked again as an array, which fixes the order in which they are written.
    EXPECT_EQ(keysOf(mine.metadata),
              Json::parse(R"(["critical","photoRequiredOnFailure","notesRequiredOnFailure",
                              "category"])"));

    const ChecklistTemplateSection &extras = document.sections[1];
    EXPECT_EQ(extras.id, QStringLiteral("section-companyExtras"));
    EXPECT_EQ(extras.title, QStringLiteral("Company extras"));
    EXPECT_EQ(extras.sortOrder, 20);

    // The driver then answers every enabled item, with the photo rule carried in metadata.
    const auto resolved = document.resolvedFaultCheckItems();
    // Two items from the driver's seat and one from the extras. Index 1 is "mine", the only item
    // that requires a photo.
    ASSERT_EQ(resolved.size(), 3);
    EXPECT_TRUE(resolved[1].photoRequiredOnFailure);
}

TEST(CompanyChecklistTemplate, OnlyAPublishedTemplateGivesAPublishedDocument)
{
    CompanyChecklistTemplate tmpl;
    tmpl.status = CompanyChecklistTemplateStatus::published;
    EXPECT_EQ(tmpl.toRuntimeDocument().status, ChecklistTemplateStatus::published);
    tmpl.status = CompanyChecklistTemplateStatus::draft;
    EXPECT_EQ(tmpl.toRuntimeDocument().status, ChecklistTemplateStatus::draft);
    // With no items there are no sections, and the conversion still succeeds.
    EXPECT_TRUE(tmpl.toRuntimeDocument().sections.isEmpty());
}

TEST(CompanyChecklistTemplate, EnabledItemsAreSortedByDisplayOrder)
{
    CompanyChecklistTemplate tmpl;
    // "off" has the lowest display order, 5, so it would come first if disabled items were not
    // filtered out. The other two are listed in reverse, so the sort has work to do.
    tmpl.items = {makeItem("c", ChecklistItemCategory::general, 30),
                  makeItem("off", ChecklistItemCategory::general, 5, false),
                  makeItem("a", ChecklistItemCategory::general, 10)};
    EXPECT_EQ(idsOf(tmpl.enabledItems()), (QStringList{"a", "c"}));
}

TEST(CompanyChecklistTemplateLogic, ReorderCountsTheTargetBeforeRemovalAndRenumbers)
{
    // The starting display orders are arbitrary and do not follow the list. Reordering works by
    // position and then replaces them.
    const QList<CompanyChecklistTemplateItem> items = {
        makeItem("a", ChecklistItemCategory::general, 7),
        makeItem("b", ChecklistItemCategory::general, 3),
        makeItem("c", ChecklistItemCategory::general, 99),
        makeItem("d", ChecklistItemCategory::general, 1),
    };
    struct Case
    {
        qsizetype from;
        qsizetype to;
        QStringList expected;
    };
    // The target is a position in the list before the item is taken out. For 0 to 3, removing "a"
    // shifts the target to 2, giving b, c, a, d. For 1 to 4, the target equals the list size and
    // means the end. Moving up, as in 3 to 0, needs no shift.
    const Case cases[] = {
        {0, 3, {"b", "c", "a", "d"}},
        {3, 0, {"d", "a", "b", "c"}},
        {1, 4, {"a", "c", "d", "b"}},
        {2, 2, {"a", "b", "c", "d"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.from).arg(c.to).toStdString());
        const auto moved = CompanyChecklistTemplateLogic::reorder(items, c.from, c.to);
        EXPECT_EQ(idsOf(moved), c.expected);
        QList<int> orders;
        for (const auto &item : moved)
            orders << item.displayOrder;
        // Numbers are reassigned even when nothing moves, as in the case 2 to 2.
        EXPECT_EQ(orders, (QList<int>{10, 20, 30, 40}));
    }
    // The input list keeps its old numbers, so reorder returns a new list and leaves the caller's
    // alone.
    EXPECT_EQ(items[0].displayOrder, 7);
}

TEST(CompanyChecklistTemplateLogic, ReorderRefusesIndicesOutsideTheList)
{
    const QList<CompanyChecklistTemplateItem> items = {
        makeItem("a", ChecklistItemCategory::general, 0),
        makeItem("b", ChecklistItemCategory::general, 0),
    };
    // With two items the source must be 0 or 1, while the target may be 0 to 2 because 2 means the
    // end. An empty list has no valid source, so even 0 to 0 is refused.
    EXPECT_THROW(CompanyChecklistTemplateLogic::reorder(items, 2, 0), platform::ArgumentError);
    EXPECT_THROW(CompanyChecklistTemplateLogic::reorder(items, -1, 0), platform::ArgumentError);
    EXPECT_THROW(CompanyChecklistTemplateLogic::reorder(items, 0, 3), platform::ArgumentError);
    EXPECT_THROW(CompanyChecklistTemplateLogic::reorder({}, 0, 0), platform::ArgumentError);
}

TEST(CompanyChecklistTemplateLogic, DuplicateGivesAFreshDraftWithPrefixedItemIds)
{
    CompanyChecklistTemplate source;
    source.id = QStringLiteral("t1");
    source.companyId = QStringLiteral("c1");
    source.name = QStringLiteral("Van checks");
    source.vehicleType = VehicleType::van;
    // The version, status, seed flag and dates are all set to values that a fresh copy must not
    // inherit, so a field carried over by mistake shows up.
    source.version = 5;
    source.status = CompanyChecklistTemplateStatus::published;
    source.sourceKey = QStringLiteral("builtin_van");
    source.isBuiltinSeed = true;
    source.createdAt = DateTime::utc(2023, 1, 1);
    source.publishedAt = DateTime::utc(2023, 2, 1);
    CompanyChecklistTemplateItem item = makeItem("van_horn", ChecklistItemCategory::driverSeat, 50);
    item.critical = true;
    source.items = {item};

    const DateTime now = DateTime::utc(2024, 7, 1, 8);
    // The new id, name and time are passed in, so the function needs neither a clock nor an id
    // generator and its result can be predicted in full.
    const auto copy = CompanyChecklistTemplateLogic::duplicate(
        QStringLiteral("t2"), QStringLiteral("Van copy"), now, source);
    EXPECT_EQ(copy.id, QStringLiteral("t2"));
    EXPECT_EQ(copy.name, QStringLiteral("Van copy"));
    EXPECT_EQ(copy.companyId, QStringLiteral("c1"));
    EXPECT_EQ(copy.vehicleType, VehicleType::van);
    EXPECT_EQ(copy.version, 1);
    EXPECT_EQ(copy.status, CompanyChecklistTemplateStatus::draft);
    // The source key survives although the seed flag is cleared. Since a "builtin_" key alone
    // makes a template permanent, this copy still counts as permanent.
    EXPECT_EQ(copy.sourceKey, QStringLiteral("builtin_van"));
    EXPECT_FALSE(copy.isBuiltinSeed);
    EXPECT_EQ(copy.createdAt, now);
    EXPECT_EQ(copy.updatedAt, now);
    EXPECT_EQ(copy.publishedAt, std::nullopt);
    ASSERT_EQ(copy.items.size(), 1);
    // Prefixing with the new template id keeps item ids distinct between original and copy:
    // "van_horn" becomes "t2_van_horn". The catalog id stays the same, so the copy still points to
    // the same catalog entry.
    EXPECT_EQ(copy.items[0].id, QStringLiteral("t2_van_horn"));
    EXPECT_EQ(copy.items[0].catalogItemId, QStringLiteral("van_horn"));
    EXPECT_TRUE(copy.items[0].critical);
}

TEST(CompanyChecklistTemplate, CopyWithKeepsWhatIsNotGiven)
{
    CompanyChecklistTemplate tmpl;
    tmpl.name = QStringLiteral("Old");
    tmpl.vehicleType = VehicleType::car;
    tmpl.sourceKey = QStringLiteral("builtin_car");
    // Only the named members are given; the rest stay unset and mean "keep". C++ requires
    // designated initializers to follow the order in which the members are declared.
    const auto renamed = tmpl.copyWith({.name = QStringLiteral("New"), .version = 3});
    EXPECT_EQ(renamed.name, QStringLiteral("New"));
    EXPECT_EQ(renamed.version, 3);
    EXPECT_EQ(renamed.vehicleType, VehicleType::car);
    EXPECT_EQ(renamed.sourceKey, QStringLiteral("builtin_car"));

    const CompanyChecklistTemplateItem item = makeItem("a", ChecklistItemCategory::compliance, 10);
    // A given false must count as a value and not as "not given", or the item would stay enabled.
    const auto edited = item.copyWith({.enabled = false, .displayOrder = 40});
    EXPECT_FALSE(edited.enabled);
    EXPECT_EQ(edited.displayOrder, 40);
    EXPECT_EQ(edited.title, item.title);
    EXPECT_EQ(edited.category, ChecklistItemCategory::compliance);
}

} // namespace company_checklist_template_test
