/*
 * These GoogleTest cases drive the checklist template editor the way a user would: through its
 * switches, drag handles, dialogs and header buttons. A test seeds one template row in the local
 * backend, opens the page on it, acts on widgets found by object name, and then compares three
 * views of the result: the widgets, the page's working items and the stored row. Edits stay in the
 * working items until Save or Reset writes a new version, so checks on the page and on the backend
 * are deliberately kept apart. Loading and writing finish asynchronously, which is why the helpers
 * pump events before a result is read.
 */
#include "screens/office/checklists/office_checklist_template_editor_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "checks/checklist_item_catalog.h"
#include "company_admin_pages_fixture.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/async_state_card.h"

namespace office_checklist_template_editor_screen_test {

using testsupport::pumpUntil;

// Shared by the seeded row, the default argument of open() and the lookup in storedTemplate(), so
// the three must keep using the same id.
const QString kEditedTemplate = QStringLiteral("tpl-coach-extras");

// Holds the seeding, the widget lookups and the dialog steps that the tests share. The lookups
// search the page again on each call, so they reflect the cards as they are after an edit, a drag
// or a delete.
class OfficeChecklistTemplateEditorScreenTest : public testsupport::CompanyAdminPagesFixture
{
protected:
    // One test fixes the clock. Resetting it here rather than in that test restores it even when
    // an ASSERT ends the test early.
    void TearDown() override
    {
        platform::Clock::reset();
        CompanyAdminPagesFixture::TearDown();
    }

    // A coach template of kCompany at version 3: mirrors (critical, photo on failure), a
    // disabled horn and tyres; the last one a custom item when asked.
    void seedTemplate(const char *status, bool customLast = false)
    {
        Json items = Json::array();
        const struct
        {
            const char *id;
            const char *title;
            const char *category;
            bool enabled;
            bool critical;
            bool custom;
        } entries[] = {
            {"mirrors", "Mirrors", "driverSeat", true, true, false},
            {"horn", "Horn", "driverSeat", false, false, false},
            {"tyres", "Tyres", "vehicleExterior", true, false, customLast},
        };
        // Orders run 10, 20, 30, the same spacing the tests expect from the editor after a drag
        // (10, 20, 30) and for an added fourth item (40).
        int order = 10;
        for (const auto &entry : entries) {
            // The photo rule takes the value of the critical flag, so mirrors starts with both on,
            // and horn and tyres start with both off.
            items.push_back(Json{{"id", entry.id},
                                 {"title", entry.title},
                                 {"description", ""},
                                 {"category", entry.category},
                                 {"critical", entry.critical},
                                 {"enabled", entry.enabled},
                                 {"displayOrder", order},
                                 {"photoRequiredOnFailure", entry.critical},
                                 {"notesRequiredOnFailure", false},
                                 {"isCustom", entry.custom},
                                 {"supportedVehicleTypes", Json::array()}});
            order += 10;
        }
        // Version 3 is the base for the later expectations: the first write must give 4 and the
        // next one 5. The publish time is a fixed past value, so a test can tell whether
        // publishing replaced it.
        seed(QStringLiteral("company_checklist_templates"),
             Json{{"id", kEditedTemplate},
                  {"company_id", testsupport::kCompany},
                  {"name", "Coach extras"},
                  {"vehicle_type", "coach"},
                  {"version", 3},
                  {"status", status},
                  {"items", items},
                  {"published_at", "2026-01-02T08:00:00.000Z"}});
    }
    // Creates the page and returns once loading has ended, whether the template was found or not.
    // Seed the row first. A failed ASSERT here leaves only this helper, not the calling test.
    void open(const QString &id = kEditedTemplate)
    {
        OfficeChecklistTemplateEditorScreen::Options options;
        options.dialogs = &dialogs;
        page = new OfficeChecklistTemplateEditorScreen(id, options, host());
        place(page);
        ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
        testsupport::drainEvents();
    }
    // Reads the row from the backend rather than from the page, so it shows only what has been
    // written. Gives a default Json when the row is missing.
    Json storedTemplate()
    {
        for (const Json &row : backend().rows(QStringLiteral("company_checklist_templates"))) {
            if (platform::json::stringAt(row, "id") == kEditedTemplate)
                return row;
        }
        return Json();
    }
    // Only direct children of the list count as cards, and their position is used as the item
    // index throughout the tests. An absent list gives an empty result.
    QList<QWidget *> cards() const
    {
        const auto *list = page->findChild<QWidget *>(QStringLiteral("templateItemsList"));
        return list ? list->findChildren<QWidget *>(QStringLiteral("templateItemCard"),
                                                    Qt::FindDirectChildrenOnly)
                    : QList<QWidget *>();
    }
    QCheckBox *cardSwitch(qsizetype index, const char *name) const
    {
        // value() yields null for an index out of range, so at() is reached only with a valid one.
        return cards().value(index) ? cards().at(index)->findChild<QCheckBox *>(QLatin1String(name))
                                    : nullptr;
    }
    // Takes the order from the page's working items, not from the cards or the stored row.
    QStringList itemIds() const
    {
        QStringList ids;
        for (const CompanyChecklistTemplateItem &item : page->items())
            ids.append(item.id);
        return ids;
    }
    QPushButton *headerButton(const char *name) const
    {
        return page->findChild<QPushButton *>(QLatin1String(name));
    }
    // Searches inside the named section, so that a label with the same object name elsewhere on
    // the page is not picked up.
    QString subtitle(const char *section) const
    {
        const auto *holder = page->findChild<QWidget *>(QLatin1String(section));
        const auto *label = holder
            ? holder->findChild<QLabel *>(QStringLiteral("sectionSubtitleLabel"))
            : nullptr;
        return label ? label->text() : QString();
    }
    QString headerText(const char *name) const
    {
        const auto *label = page->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    }
    // Goes through the whole dialog: open it, type both texts, press add, wait for it to close. It
    // does not check that an item was added, because a blank title closes the dialog too; callers
    // check the item count themselves.
    void addCustomItem(const QString &title, const QString &description)
    {
        auto *add = page->findChild<QPushButton *>(QStringLiteral("addCustomItemButton"));
        click(add);
        QWidget *dialog = nullptr;
        ASSERT_TRUE(
            pumpUntil([&] { return (dialog = openDialog("addCustomItemDialog")) != nullptr; }));
        auto *category = dialog->findChild<QComboBox *>(QStringLiteral("itemCategoryCombo"));
        // The category is left at its preselected value, which is why an added item is later
        // expected under companyExtras.
        EXPECT_EQ(category->count(), 10);
        EXPECT_EQ(category->currentText(), "Company extras");
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("itemTitleEdit")), title);
        QTest::keyClicks(dialog->findChild<QWidget *>(QStringLiteral("itemDescriptionEdit")),
                         description);
        click(dialog->findChild<QPushButton *>(QStringLiteral("addButton")));
        ASSERT_TRUE(pumpUntil([this] { return openDialog("addCustomItemDialog") == nullptr; }));
        testsupport::drainEvents();
    }
    QStringList previewLines()
    {
        QWidget *preview = nullptr;
        // ASSERT_TRUE needs a void function and this one returns a list, so the wait uses
        // EXPECT_TRUE and the null case is handled by hand below.
        EXPECT_TRUE(
            pumpUntil([&] { return (preview = openDialog("templatePreviewDialog")) != nullptr; }));
        QStringList lines;
        if (!preview)
            return lines;
        for (const QLabel *line :
             preview->findChildren<QLabel *>(QStringLiteral("previewItemLineLabel")))
            lines.append(line->text());
        // The texts are copied before closing, so the result does not depend on the dialog staying
        // alive.
        preview->close();
        return lines;
    }

    // Becomes null by itself if the page is destroyed, so the fixture never holds a dangling
    // pointer to it.
    QPointer<OfficeChecklistTemplateEditorScreen> page;
};

TEST_F(OfficeChecklistTemplateEditorScreenTest,
       AnUnknownIdShowsTemplateNotFoundWithEveryActionDisabled)
{
    // No row is seeded in this test, so the lookup has nothing to find.
    open(QStringLiteral("no-such-template"));
    const auto *card = page->findChild<AsyncStateCard *>(QStringLiteral("templateErrorCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), "Template not found.");
    EXPECT_EQ(headerText("headlineTitleLabel"), "Checklist template");
    EXPECT_EQ(headerText("headlineSubtitleLabel"), "Edit checklist items");
    for (const char *name : {"previewButton", "resetButton", "saveButton"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(headerButton(name), nullptr);
        EXPECT_FALSE(headerButton(name)->isEnabled());
    }
    // isVisibleTo() asks whether the button would show if the page did, so the check does not
    // depend on the page itself being on screen.
    EXPECT_FALSE(
        page->findChild<QPushButton *>(QStringLiteral("addCustomItemButton"))->isVisibleTo(page));
}

TEST_F(OfficeChecklistTemplateEditorScreenTest, SwitchingAnItemOffGreysItAndLocksItsOtherSwitches)
{
    seedTemplate("published");
    open();
    EXPECT_EQ(headerText("headlineSubtitleLabel"), "Coach · v3 · Published");
    // Mirrors and tyres are enabled and horn is not, hence 2 of 3. Switching mirrors off below
    // brings it to 1.
    EXPECT_EQ(subtitle("templateItemsSection"), "2 enabled · 3 total · drag to reorder");
    ASSERT_EQ(cards().size(), 3);
    EXPECT_TRUE(cardSwitch(0, "criticalSwitch")->isEnabled());
    // The disabled horn: its switches keep their values and cannot be turned.
    EXPECT_FALSE(cardSwitch(1, "criticalSwitch")->isEnabled());
    EXPECT_TRUE(cardSwitch(1, "enabledSwitch")->isEnabled());

    click(cardSwitch(0, "enabledSwitch"));
    testsupport::drainEvents();
    EXPECT_FALSE(page->items().at(0).enabled);
    EXPECT_EQ(subtitle("templateItemsSection"), "1 enabled · 3 total · drag to reorder");
    for (const char *name : {"criticalSwitch", "photoSwitch", "notesSwitch"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cardSwitch(0, name)->isEnabled());
    }
    // Locking must not clear the values: mirrors was seeded critical with a photo rule, and both
    // have to survive being switched off.
    EXPECT_TRUE(cardSwitch(0, "criticalSwitch")->isChecked());
    EXPECT_TRUE(cardSwitch(0, "photoSwitch")->isChecked());
    const auto *title = cards().at(0)->findChild<QLabel *>(QStringLiteral("itemTitleLabel"));
    EXPECT_TRUE(title->styleSheet().contains(QStringLiteral("#9ca3af"), Qt::CaseInsensitive));
    EXPECT_TRUE(page->items().at(0).critical);
    // Nothing is written before Save.
    EXPECT_TRUE(storedTemplate().at("items").at(0).at("enabled").get<bool>());
}

TEST_F(OfficeChecklistTemplateEditorScreenTest, DraggingTheFirstItemBelowTheLastRenumbersThem)
{
    seedTemplate("published");
    open();
    const QList<QWidget *> shown = cards();
    ASSERT_EQ(shown.size(), 3);
    QWidget *handle = shown.at(0)->findChild<QWidget *>(QStringLiteral("dragHandle"));
    ASSERT_NE(handle, nullptr);
    // The drop point is computed from widget positions, so the handle has to be showing before
    // anything is mapped.
    ASSERT_TRUE(pumpUntil([handle] { return handle->isVisible(); }));
    // Aims 2 pixels above the bottom edge of the third card, in its lower half, so the drop lands
    // after it. The point goes through global coordinates into the handle's own, because the
    // handle receives all the mouse events, even those far outside its rectangle.
    const QPoint below
        = handle->mapFromGlobal(shown.at(2)->mapToGlobal(QPoint(20, shown.at(2)->height() - 2)));
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    QTest::mouseMove(handle, below);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, below);
    testsupport::drainEvents();
    EXPECT_EQ(itemIds(), (QStringList{"horn", "tyres", "mirrors"}));
    QList<int> orders;
    for (const CompanyChecklistTemplateItem &item : page->items())
        orders.append(item.displayOrder);
    // Numbers follow the new positions instead of travelling with the items: mirrors had 10 and
    // now holds 30.
    EXPECT_EQ(orders, (QList<int>{10, 20, 30}));

    // The keyboard moves one place at a time.
    QWidget *first = cards().at(0)->findChild<QWidget *>(QStringLiteral("dragHandle"));
    // Alt+Down on the first card, now horn, swaps it with tyres and leaves mirrors last.
    QTest::keyClick(first, Qt::Key_Down, Qt::AltModifier);
    testsupport::drainEvents();
    EXPECT_EQ(itemIds(), (QStringList{"tyres", "horn", "mirrors"}));
}

TEST_F(OfficeChecklistTemplateEditorScreenTest,
       CustomItemsAreAddedWithATitleOnlyAndOnlyTheyCanBeDeleted)
{
    seedTemplate("draft");
    open();
    EXPECT_TRUE(
        cards().at(0)->findChildren<QToolButton *>(QStringLiteral("deleteItemButton")).isEmpty());
    // The id of a custom item contains the current time in microseconds, so the clock must stand
    // still for the expected id to be computable.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 3, 5, 9, 7));
    // A title of spaces only counts as empty: the dialog closes, the description is dropped and no
    // message appears.
    addCustomItem(QStringLiteral("   "), QStringLiteral("Ignored"));
    EXPECT_EQ(page->items().size(), 3);
    EXPECT_TRUE(shownMessage().isEmpty());

    // The outer spaces are there to show that both texts are trimmed before they are kept.
    addCustomItem(QStringLiteral(" Tail lift "), QStringLiteral(" Rails and straps "));
    ASSERT_EQ(page->items().size(), 4);
    const CompanyChecklistTemplateItem &added = page->items().last();
    // The id is the prefix, the fixed time and a suffix of 3, which equals the number of items
    // present before this one was added.
    EXPECT_EQ(added.id,
              QStringLiteral("custom_%1_3")
                  .arg(platform::DateTime::utc(2026, 3, 5, 9, 7).microsecondsSinceEpoch()));
    EXPECT_EQ(added.title, "Tail lift");
    EXPECT_EQ(added.description, "Rails and straps");
    EXPECT_EQ(added.displayOrder, 40);
    EXPECT_EQ(added.category, ChecklistItemCategory::companyExtras);
    ASSERT_EQ(cards().size(), 4);
    EXPECT_NE(cards().at(3)->findChild<QLabel *>(QStringLiteral("itemCustomChip")), nullptr);

    auto *remove = cards().at(3)->findChild<QToolButton *>(QStringLiteral("deleteItemButton"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), "Delete custom item");
    click(remove);
    testsupport::drainEvents();
    EXPECT_EQ(itemIds(), (QStringList{"mirrors", "horn", "tyres"}));
}

TEST_F(OfficeChecklistTemplateEditorScreenTest,
       SavingAPublishedV3StoresV4PublishedWithANewPublishTime)
{
    seedTemplate("published");
    open();
    // Tyres was seeded as not critical, so this click turns the flag on, and the stored value is
    // checked after the save.
    click(cardSwitch(2, "criticalSwitch"));
    testsupport::drainEvents();
    click(headerButton("saveButton"));
    // Until the write ends nothing can be changed, so no edit is lost to the stored items.
    EXPECT_TRUE(page->isSaving());
    EXPECT_FALSE(headerButton("saveButton")->isEnabled());
    EXPECT_FALSE(cardSwitch(0, "enabledSwitch")->isEnabled());
    EXPECT_FALSE(cards().at(0)->findChild<QWidget *>(QStringLiteral("dragHandle"))->isEnabled());
    EXPECT_FALSE(
        page->findChild<QPushButton *>(QStringLiteral("addCustomItemButton"))->isEnabled());
    ASSERT_TRUE(pumpUntil([this] { return !page->isSaving(); }));
    EXPECT_EQ(shownMessage(), "Saved and published as v4.");
    const Json stored = storedTemplate();
    EXPECT_EQ(stored.at("version").get<int>(), 4);
    EXPECT_EQ(platform::json::stringAt(stored, "status"), "published");
    EXPECT_NE(platform::json::stringAt(stored, "published_at"), "2026-01-02T08:00:00.000Z");
    EXPECT_TRUE(stored.at("items").at(2).at("critical").get<bool>());
    EXPECT_EQ(headerText("headlineSubtitleLabel"), "Coach · v4 · Published");
    EXPECT_TRUE(headerButton("saveButton")->isEnabled());

    // A save with no change still makes a version.
    click(headerButton("saveButton"));
    ASSERT_TRUE(pumpUntil([this] { return !page->isSaving(); }));
    EXPECT_EQ(shownMessage(), "Saved and published as v5.");
}

// The version still goes from 3 to 4, but the status stays draft and the message leaves out
// "published".
TEST_F(OfficeChecklistTemplateEditorScreenTest, SavingADraftKeepsItADraft)
{
    seedTemplate("draft");
    open();
    click(headerButton("saveButton"));
    ASSERT_TRUE(pumpUntil([this] { return !page->isSaving(); }));
    EXPECT_EQ(shownMessage(), "Saved as v4.");
    EXPECT_EQ(platform::json::stringAt(storedTemplate(), "status"), "draft");
}

TEST_F(OfficeChecklistTemplateEditorScreenTest, ResetAsksAndReplacesUnsavedEditsWithTheBuiltInItems)
{
    // Passing true makes tyres a custom item, so the template holds one that the reset has to
    // drop.
    seedTemplate("published", true);
    open();
    click(cardSwitch(0, "enabledSwitch"));
    testsupport::drainEvents();
    // The answer is set before the click so that it is ready when the page asks its question.
    dialogs.answer(QStringLiteral("Reset"));
    click(headerButton("resetButton"));
    ASSERT_TRUE(pumpUntil(
        [this] { return shownMessage() == QLatin1String("Template reset to default."); }));
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions().at(0).title, "Reset to default?");
    EXPECT_EQ(dialogs.questions().at(0).text,
              "Replace all items on \"Coach extras\" with the built-in Coach checklist? Custom "
              "items will be removed.");
    // The expected count comes from the catalog itself, so changing the built-in coach items does
    // not break this test.
    const QList<CompanyChecklistTemplateItem> builtin
        = ChecklistItemCatalog::defaultItemsFor(VehicleType::coach);
    EXPECT_EQ(page->items().size(), builtin.size());
    // Save was never pressed: the reset writes on its own, raising version 3 to 4 and keeping the
    // published status.
    EXPECT_EQ(storedTemplate().at("version").get<int>(), 4);
    EXPECT_EQ(headerText("headlineSubtitleLabel"), "Coach · v4 · Published");
}

TEST_F(OfficeChecklistTemplateEditorScreenTest, ThePreviewShowsUnsavedEditsAndTheFailureRules)
{
    seedTemplate("published");
    open();
    click(cardSwitch(2, "notesSwitch"));
    testsupport::drainEvents();
    click(headerButton("previewButton"));
    // Three items give two lines because the disabled horn is left out. Tyres shows its notes rule
    // although nothing was saved, so the preview is built from the working items.
    EXPECT_EQ(previewLines(),
              (QStringList{"From the driver's seat · Critical · Photo on fail",
                           "Outside the vehicle · Notes on fail"}));
}

} // namespace office_checklist_template_editor_screen_test
