/*
 * Checks the rules applied when a company edits its checklist template: building a custom item,
 * producing the next saved version, and composing the lines of text shown about a template. The
 * two helpers build items and templates with fixed ids and times, and the tests change the fields
 * they are about. The functions under test are static and take the current time as an argument, so
 * no clock or backend has to be set up.
 */
#include "checks/checklist_template_editing.h"

#include <gtest/gtest.h>

namespace checklist_template_editing_test {

using platform::DateTime;

namespace {

// Fields not set here keep the type's defaults; the item count test relies on a new item being
// enabled.
CompanyChecklistTemplateItem editingItem(const char *id, int displayOrder)
{
    CompanyChecklistTemplateItem item;
    item.id = QString::fromLatin1(id);
    item.title = QStringLiteral("Item ") + item.id;
    item.displayOrder = displayOrder;
    return item;
}

CompanyChecklistTemplate editingTemplate(CompanyChecklistTemplateStatus status, int version)
{
    CompanyChecklistTemplate checklist;
    checklist.id = QStringLiteral("tpl-1");
    checklist.name = QStringLiteral("Coach checks");
    checklist.vehicleType = VehicleType::coach;
    checklist.version = version;
    checklist.status = status;
    checklist.items = {editingItem("a", 10)};
    // Both times lie before the save time used in the version test, so a time carried over can be
    // told from a new one.
    checklist.publishedAt = DateTime::utc(2026, 1, 2, 8, 0);
    checklist.updatedAt = DateTime::utc(2026, 1, 2, 8, 0);
    return checklist;
}

} // namespace

TEST(ChecklistTemplateEditing, ACustomItemGoesTenAfterTheHighestAndCountsTheItemsInItsId)
{
    const qint64 micros = 1767225600123456;
    // The next order is the highest present plus ten, wherever that item stands: 240, 30 and 120
    // give 250, and an empty list gives 10. The id joins the microseconds and the item count, so
    // adding to a longer list at the same instant still gives a different id.
    const struct
    {
        const char *name;
        QList<CompanyChecklistTemplateItem> items;
        int displayOrder;
        QString id;
    } cases[] = {
        {"after 240",
         {editingItem("a", 240), editingItem("b", 30), editingItem("c", 120)},
         250,
         QStringLiteral("custom_1767225600123456_3")},
        {"empty list", {}, 10, QStringLiteral("custom_1767225600123456_0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyChecklistTemplateItem item = ChecklistTemplateEditing::customItem(
            QStringLiteral("  Tail lift  "), QStringLiteral(" Check the rails "),
            ChecklistItemCategory::vehicleExterior, c.items, micros);
        EXPECT_EQ(item.displayOrder, c.displayOrder);
        EXPECT_EQ(item.id, c.id);
        // Spaces around the title and description are trimmed away, while those between words
        // stay.
        EXPECT_EQ(item.title, "Tail lift");
        EXPECT_EQ(item.description, "Check the rails");
        EXPECT_EQ(item.category, ChecklistItemCategory::vehicleExterior);
        EXPECT_TRUE(item.isCustom);
        EXPECT_TRUE(item.enabled);
        EXPECT_FALSE(item.critical);
        EXPECT_TRUE(item.photoRequiredOnFailure);
        EXPECT_TRUE(item.notesRequiredOnFailure);
        EXPECT_FALSE(item.catalogItemId.has_value());
        EXPECT_FALSE(item.conditionalFeatureKey.has_value());
        EXPECT_TRUE(item.supportedVehicleTypes.isEmpty());
    }
}

TEST(ChecklistTemplateEditing, ASavedVersionKeepsItsStatusAndOnlyAPublishedOneGetsANewPublishTime)
{
    const DateTime now = DateTime::utc(2026, 3, 5, 9, 7);
    const QList<CompanyChecklistTemplateItem> edited{editingItem("b", 10), editingItem("a", 20)};
    const struct
    {
        CompanyChecklistTemplateStatus status;
        bool newPublishTime;
        QString message;
    } cases[] = {
        {CompanyChecklistTemplateStatus::published, true,
         QStringLiteral("Saved and published as v4.")},
        {CompanyChecklistTemplateStatus::draft, false, QStringLiteral("Saved as v4.")},
        {CompanyChecklistTemplateStatus::archived, false, QStringLiteral("Saved as v4.")},
    };
    for (const auto &c : cases) {
        const CompanyChecklistTemplate before = editingTemplate(c.status, 3);
        SCOPED_TRACE(ChecklistTemplateEditing::statusLabel(c.status).toStdString());
        const CompanyChecklistTemplate next
            = ChecklistTemplateEditing::nextVersion(before, edited, now);
        EXPECT_EQ(next.version, 4);
        EXPECT_EQ(next.status, c.status);
        // The edited list replaces the old one as given, b before a; it is not merged with the
        // previous items.
        EXPECT_EQ(next.items, edited);
        EXPECT_EQ(next.updatedAt, now);
        // A published template takes the save time, while a draft or archived one carries its old
        // publish time through, although updatedAt moves in all three cases.
        EXPECT_EQ(next.publishedAt, c.newPublishTime ? std::optional(now) : before.publishedAt);
        EXPECT_EQ(ChecklistTemplateEditing::savedMessage(
                      c.status == CompanyChecklistTemplateStatus::published, next.version),
                  c.message);
    }
}

TEST(ChecklistTemplateEditing, PreviewLinesListTheFailureRulesOnlyForTheEditor)
{
    CompanyChecklistTemplateItem item = editingItem("a", 10);
    item.category = ChecklistItemCategory::safetyEquipment;
    item.critical = true;
    item.photoRequiredOnFailure = true;
    item.notesRequiredOnFailure = true;
    // Both failure flags are on, yet this short form leaves them out: the second argument decides
    // whether they are listed.
    EXPECT_EQ(ChecklistTemplateEditing::previewLine(item, false), "Safety equipment · Critical");
    EXPECT_EQ(ChecklistTemplateEditing::previewLine(item, true),
              "Safety equipment · Critical · Photo on fail · Notes on fail");
    // Parts that do not apply vanish together with their separator, so no doubled dot is left
    // behind.
    item.critical = false;
    item.photoRequiredOnFailure = false;
    EXPECT_EQ(ChecklistTemplateEditing::previewLine(item, true),
              "Safety equipment · Notes on fail");
}

TEST(ChecklistTemplateEditing, TheSummaryAndItemCountsReadAsTheHeaderShowsThem)
{
    CompanyChecklistTemplate checklist = editingTemplate(CompanyChecklistTemplateStatus::draft, 2);
    checklist.vehicleType = VehicleType::rigidHgv;
    EXPECT_EQ(ChecklistTemplateEditing::summaryLine(checklist), "Lorry / HGV · v2 · Draft");
    QList<CompanyChecklistTemplateItem> items{editingItem("a", 10), editingItem("b", 20),
                                              editingItem("c", 30)};
    // A disabled item leaves the enabled figure but stays in the total, hence 2 and 3.
    items[1].enabled = false;
    EXPECT_EQ(ChecklistTemplateEditing::itemsSubtitle(items),
              "2 enabled · 3 total · drag to reorder");
    EXPECT_EQ(ChecklistTemplateEditing::resetQuestion(checklist),
              "Replace all items on \"Coach checks\" with the built-in Lorry / HGV checklist? "
              "Custom items will be removed.");
}

} // namespace checklist_template_editing_test
