/*
 * Pins down how a checklist template document is read from JSON, written back, and flattened into
 * the list of checks to be answered. Reading is tried with absent, null and wrongly typed values,
 * and a filled document goes out through toJson and back through fromJson and must compare equal.
 * Later tests parse the status and item type names on their own, then follow a two-section
 * document through resolvedFaultCheckItems. Each test builds its own input, so no state is shared
 * between them.
 */
#include "checks/checklist_template_document.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"

namespace checklist_template_document_test {

using platform::DateTime;

namespace {

// Collects the keys in the order the object iterates them. Json arrays compare element by element,
// so checking the result against a literal array tests the order as well as the names.
Json keysOf(const Json &object)
{
    Json keys = Json::array();
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace

TEST(ChecklistTemplateDocument, MissingValuesTakeTheDefaults)
{
    const auto document = ChecklistTemplateDocument::fromJson(Json::object());
    EXPECT_EQ(document.templateId, QString());
    EXPECT_EQ(document.templateKey, QStringLiteral("daily_plimsorra"));
    EXPECT_EQ(document.version, 1);
    EXPECT_EQ(document.status, ChecklistTemplateStatus::published);
    EXPECT_TRUE(document.sections.isEmpty());
    EXPECT_EQ(document.publishedAt, std::nullopt);

    // Null counts as absent for these scalars, and a string where the section list belongs reads
    // as an empty list instead of an error.
    const auto nulls = ChecklistTemplateDocument::fromJson(
        Json::parse(R"({"templateKey": null, "version": null, "sections": "none"})"));
    EXPECT_EQ(nulls.templateKey, QStringLiteral("daily_plimsorra"));
    EXPECT_EQ(nulls.version, 1);
    EXPECT_TRUE(nulls.sections.isEmpty());
}

TEST(ChecklistTemplateDocument, TemplateIdWinsOverIdAndEitherMayBeANumber)
{
    EXPECT_EQ(ChecklistTemplateDocument::fromJson(Json::parse(R"({"id": "a"})")).templateId,
              QStringLiteral("a"));
    EXPECT_EQ(ChecklistTemplateDocument::fromJson(Json::parse(R"({"id": "a", "templateId": "b"})"))
                  .templateId,
              QStringLiteral("b"));
    // A null templateId does not win: the read falls back to id, and the number 7 becomes the text
    // 7.
    EXPECT_EQ(ChecklistTemplateDocument::fromJson(Json::parse(R"({"id": 7, "templateId": null})"))
                  .templateId,
              QStringLiteral("7"));
}

TEST(ChecklistTemplateDocument, WritesEveryKeyInOrderAndReadsItBack)
{
    ChecklistTemplateItem item;
    item.id = QStringLiteral("i1");
    item.itemKey = QStringLiteral("bus_horn");
    item.label = QStringLiteral("Horn");
    item.helpText = QStringLiteral("Horn works and is easily accessible from the driver’s seat.");
    // Fuel level, and required set to false below, differ from what a missing key would give
    // (fault check and true), so losing either on the way out or back would break the final
    // comparison.
    item.itemType = ChecklistItemType::fuelLevel;
    item.required = false;
    item.sortOrder = 50;
    item.conditionalFeatureKey = QStringLiteral("beacon");
    item.metadata = Json::parse(R"({"photoRequiredOnFailure": true, "category": "driverSeat"})");

    ChecklistTemplateSection section;
    section.id = QStringLiteral("s1");
    section.sectionKey = QStringLiteral("driverSeat");
    section.title = QStringLiteral("From the driver's seat");
    section.sortOrder = 10;
    // The list takes a copy, so the item must be complete before it goes into the section, and the
    // section before it goes into the document.
    section.items = {item};

    ChecklistTemplateDocument document;
    document.templateId = QStringLiteral("t1");
    document.name = QStringLiteral("Bus plimsorra");
    document.version = 3;
    document.vehicleType = QStringLiteral("bus");
    document.status = ChecklistTemplateStatus::retired;
    document.sections = {section};
    document.publishedAt = DateTime::utc(2024, 3, 5, 9, 15, 30);

    const Json json = document.toJson();
    EXPECT_EQ(keysOf(json),
              Json::parse(R"(["templateId","templateKey","name","version","vehicleType",
                              "status","publishedAt","fetchedAt","sections"])"));
    EXPECT_EQ(keysOf(json["sections"][0]),
              Json::parse(R"(["id","sectionKey","title","description","sortOrder","items"])"));
    EXPECT_EQ(keysOf(json["sections"][0]["items"][0]),
              Json::parse(R"(["id","itemKey","label","helpText","itemType","required",
                              "coreLocked","sortOrder","conditionalFeatureKey","metadata"])"));
    EXPECT_EQ(json["status"], "retired");
    // Times are written in UTC with three millisecond digits, even when the fraction is zero.
    EXPECT_EQ(json["publishedAt"], "2024-03-05T09:15:30.000Z");
    // Unset optional values are written as null, not dropped, which is why fetchedAt and
    // description still appear in the key lists above.
    EXPECT_TRUE(json["fetchedAt"].is_null());
    EXPECT_TRUE(json["sections"][0]["description"].is_null());
    EXPECT_EQ(json["sections"][0]["items"][0]["itemType"], "fuel_level");

    EXPECT_EQ(ChecklistTemplateDocument::fromJson(json), document);
    // This second round trip goes through text, so the values, including the typographic
    // apostrophe in the help text, must also survive encoding and parsing.
    EXPECT_EQ(ChecklistTemplateDocument::fromJson(Json::parse(json.dump())), document);
}

TEST(ChecklistTemplateDocument, ReadsSectionsAndItemsSkippingNonObjects)
{
    // The string in sections and the number 1 in items are passed over, leaving one section with
    // one item.
    const auto document = ChecklistTemplateDocument::fromJson(Json::parse(R"({
        "sections": [
            "junk",
            {"id": 4, "sortOrder": 20.9, "items": [1, {"id": "x", "sortOrder": -3.7,
                                                       "metadata": [1]}]}
        ]
    })"));
    // The size is asserted, not merely expected, because first() needs a non-empty list.
    ASSERT_EQ(document.sections.size(), 1);
    const ChecklistTemplateSection &section = document.sections.first();
    EXPECT_EQ(section.id, QStringLiteral("4"));
    EXPECT_EQ(section.sortOrder, 20);
    EXPECT_EQ(section.description, std::nullopt);
    ASSERT_EQ(section.items.size(), 1);
    // Fractions are cut toward zero: 20.9 gives 20 and -3.7 gives -3, where rounding down would
    // give -4.
    EXPECT_EQ(section.items.first().sortOrder, -3);
    EXPECT_TRUE(section.items.first().required);
    EXPECT_TRUE(section.items.first().coreLocked);
    // Metadata that is not an object is replaced by an empty object.
    EXPECT_EQ(section.items.first().metadata, Json::object());
}

TEST(ChecklistTemplateDocument, AValueOfTheWrongKindFailsTheWholeRead)
{
    // Each text holds one bad value, at document, section or item level. An error deep inside an
    // item must still escape fromJson instead of dropping that item, which sets these apart from
    // the skipped non-objects.
    const char *documents[] = {
        R"({"version": "2"})",
        R"({"name": 5})",
        R"({"status": true})",
        R"({"sections": [{"title": 1}]})",
        R"({"sections": [{"items": [{"required": "yes"}]}]})",
        R"({"sections": [{"items": [{"label": ["Horn"]}]}]})",
    };
    for (const char *text : documents) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ChecklistTemplateDocument::fromJson(Json::parse(text)), platform::TypeError);
    }
}

TEST(ChecklistTemplateDocument, UnparsableTimesReadAsNullAndOffsetsBecomeUtc)
{
    // A bad time costs just that field and does not throw. The offset is taken off: 10:15:30 at
    // +01:00 is 09:15:30 UTC.
    const auto document = ChecklistTemplateDocument::fromJson(
        Json::parse(R"({"publishedAt": "not a date", "fetchedAt": "2024-03-05T10:15:30+01:00"})"));
    EXPECT_EQ(document.publishedAt, std::nullopt);
    ASSERT_TRUE(document.fetchedAt);
    EXPECT_EQ(*document.fetchedAt, DateTime::utc(2024, 3, 5, 9, 15, 30));
}

TEST(ChecklistTemplateStatus, ParseTrimsAndFallsBackToPublished)
{
    EXPECT_EQ(ChecklistTemplateStatusX::parse(QStringLiteral(" draft ")),
              ChecklistTemplateStatus::draft);
    EXPECT_EQ(ChecklistTemplateStatusX::parse(QStringLiteral("retired")),
              ChecklistTemplateStatus::retired);
    // Matching is case-sensitive after trimming, so Draft is an unknown name and gives the same
    // result as a missing status.
    EXPECT_EQ(ChecklistTemplateStatusX::parse(QStringLiteral("Draft")),
              ChecklistTemplateStatus::published);
    EXPECT_EQ(ChecklistTemplateStatusX::parse(std::nullopt), ChecklistTemplateStatus::published);
}

TEST(ChecklistItemType, OnlySnakeCaseReadingTypesAreRecognised)
{
    struct Case
    {
        const char *text;
        ChecklistItemType expected;
    };
    // The five reading names match after trimming, while fault_check gives the same result as an
    // unknown name. The spelling fuelLevel is that of the enumerator, not of the stored text, so
    // it counts as unknown.
    const Case cases[] = {
        {"mileage_reading", ChecklistItemType::mileageReading},
        {" fuel_level ", ChecklistItemType::fuelLevel},
        {"adblue_level", ChecklistItemType::adblueLevel},
        {"battery_charge", ChecklistItemType::batteryCharge},
        {"custom_reading", ChecklistItemType::customReading},
        {"fault_check", ChecklistItemType::faultCheck},
        {"fuelLevel", ChecklistItemType::faultCheck},
        {"", ChecklistItemType::faultCheck},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChecklistItemTypeX::parse(QString::fromUtf8(c.text)), c.expected);
    }
    EXPECT_EQ(ChecklistItemTypeX::parse(std::nullopt), ChecklistItemType::faultCheck);
}

TEST(ChecklistTemplateDocument, FlatteningKeepsOnlyFaultChecksInListOrder)
{
    const auto document = ChecklistTemplateDocument::fromJson(Json::parse(R"({
        "sections": [
            {"sectionKey": "outside", "title": "Outside the vehicle", "sortOrder": 20, "items": [
                {"id": "m", "itemKey": "mileage", "itemType": "mileage_reading"},
                {"id": "", "itemKey": "tyres", "label": "Tyres", "sortOrder": 99,
                 "metadata": {"notesRequiredOnFailure": null, "photoRequiredOnFailure": "true"}},
                {"id": "lights", "itemKey": "lights", "sortOrder": 1, "required": false,
                 "metadata": {"photoRequiredOnFailure": true, "notesRequiredOnFailure": false}}
            ]},
            {"sectionKey": "cab", "title": "Cab", "sortOrder": 10, "items": [
                {"id": "horn", "itemKey": "horn", "itemType": "fuelLevel", "coreLocked": false}
            ]}
        ]
    })"));

    // Four items go in and three come out, as the mileage reading is left out. Nothing is sorted:
    // the outside section with order 20 stays ahead of the cab with 10, and tyres with 99 ahead of
    // lights with 1.
    const QList<ResolvedChecklistItem> items = document.resolvedFaultCheckItems();
    ASSERT_EQ(items.size(), 3);

    // An empty id is replaced by the section key, a dot and the item key.
    EXPECT_EQ(items[0].id, QStringLiteral("outside.tyres"));
    EXPECT_EQ(items[0].sectionTitle, QStringLiteral("Outside the vehicle"));
    EXPECT_EQ(items[0].label, QStringLiteral("Tyres"));
    // A null flag leaves notes required, while the string "true" does not switch the photo on, so
    // the two flags fall back to different defaults when the value is not a boolean.
    EXPECT_TRUE(items[0].notesRequiredOnFailure);
    EXPECT_FALSE(items[0].photoRequiredOnFailure);

    EXPECT_EQ(items[1].id, QStringLiteral("lights"));
    EXPECT_FALSE(items[1].required);
    EXPECT_TRUE(items[1].photoRequiredOnFailure);
    EXPECT_FALSE(items[1].notesRequiredOnFailure);

    // A camel-case type name is read as a fault check, so it is answered.
    EXPECT_EQ(items[2].id, QStringLiteral("horn"));
    EXPECT_EQ(items[2].sectionKey, QStringLiteral("cab"));
    EXPECT_FALSE(items[2].coreLocked);
}

} // namespace checklist_template_document_test
