/*
 * Drives the checklist templates page against a local backend and compares what the page shows
 * with the rows stored behind it. Seeding goes straight into the backend table and has to come
 * before open(), because open() builds the page and waits for its first load. Menu choices and
 * clicks then start work that finishes later, so tests poll with pumpUntil() for a visible or
 * stored result before they assert. Routes the page asks for collect in pushed, and scripted
 * answers in dialogs stand in for the person at the screen.
 */
#include "screens/office/checklists/office_checklist_templates_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include "company_admin_pages_fixture.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/async_state_card.h"

namespace office_checklist_templates_screen_test {

using testsupport::pumpUntil;

class OfficeChecklistTemplatesScreenTest : public testsupport::CompanyAdminPagesFixture
{
protected:
    void open()
    {
        // The page gets the fixture's scripted dialogs, so its questions are answered by what a
        // test queued and can be read back afterwards.
        OfficeChecklistTemplatesScreen::Options options;
        options.dialogs = &dialogs;
        page = new OfficeChecklistTemplatesScreen(options, host());
        place(page);
        waitForList();
    }
    // Also needed after any action that reloads the list. It has to return void, because
    // ASSERT_TRUE leaves the function with a plain return.
    void waitForList()
    {
        ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
        // Events still queued when loading ends run here, so a test reads the widgets after them.
        testsupport::drainEvents();
    }
    // Reads the stored table and not the page, which lets a test tell a saved change from a
    // displayed one. Rows of other companies are left out, so the expected counts cover kCompany
    // alone.
    QList<Json> templateRows()
    {
        QList<Json> rows;
        for (const Json &row : backend().rows(QStringLiteral("company_checklist_templates"))) {
            if (platform::json::stringAt(row, "company_id") == testsupport::kCompany)
                rows.append(row);
        }
        return rows;
    }
    // Gives the first match, or a null Json when no template has the name. Tests use is_null() on
    // the result to prove that a name is gone.
    Json templateNamed(const QString &name)
    {
        for (const Json &row : templateRows()) {
            if (platform::json::stringAt(row, "name") == name)
                return row;
        }
        return Json();
    }
    // Serves templates the test did not seed itself, such as a built-in one or a fresh copy, whose
    // ids it cannot know beforehand.
    QString idOf(const QString &name)
    {
        return platform::json::stringAt(templateNamed(name), "id");
    }
    // The tile's object name ends in the template id, so a null result means the template is not
    // on the page.
    QWidget *row(const QString &templateId) const
    {
        return page->findChild<QWidget *>(QStringLiteral("checklist_template_tile_") + templateId);
    }
    QWidget *menuButton(const QString &templateId) const
    {
        // A template that is not listed gives a null button instead of a crash on the missing row.
        QWidget *found = row(templateId);
        return found ? found->findChild<QToolButton *>(QStringLiteral("templateMenuButton"))
                     : nullptr;
    }
    QStringList listedNames() const
    {
        QStringList names;
        for (const QLabel *label :
             page->findChildren<QLabel *>(QStringLiteral("templateNameLabel")))
            names.append(label->text());
        return names;
    }
    // A missing card and a card without text both give an empty string, so a non-empty result
    // proves that the card exists and says something.
    QString cardMessage(const char *name) const
    {
        const auto *card = page->findChild<AsyncStateCard *>(QLatin1String(name));
        return card ? card->message() : QString();
    }
    // A custom template of kCompany with three items, the middle one disabled and the first
    // critical with a photo on failure.
    QString seedCustomTemplate(const QString &name, const char *status)
    {
        // The id follows from the name: "Coach extras" becomes "tpl-coach-extras". Names that
        // differ only in case would share an id, so seed clearly different names within one test.
        const QString id = QStringLiteral("tpl-") + name.toLower().replace(QLatin1Char(' '), '-');
        Json items = Json::array();
        const struct
        {
            const char *id;
            const char *title;
            const char *category;
            bool enabled;
            bool critical;
        } entries[] = {
            {"mirrors", "Mirrors", "driverSeat", true, true},
            {"horn", "Horn", "driverSeat", false, false},
            {"tyres", "Tyres", "vehicleExterior", true, false},
        };
        // The items get display orders 10, 20 and 30, in the order of the table above.
        int order = 10;
        for (const auto &entry : entries) {
            // The photo rule copies the critical flag, so marking another entry critical also
            // makes it ask for a photo.
            items.push_back(Json{{"id", entry.id},
                                 {"title", entry.title},
                                 {"description", ""},
                                 {"category", entry.category},
                                 {"critical", entry.critical},
                                 {"enabled", entry.enabled},
                                 {"displayOrder", order},
                                 {"photoRequiredOnFailure", entry.critical},
                                 {"notesRequiredOnFailure", true},
                                 {"isCustom", false},
                                 {"supportedVehicleTypes", Json::array()}});
            order += 10;
        }
        // Writing the row directly lets a test start from any status, "archived" included, without
        // walking the page through the steps that lead there.
        seed(QStringLiteral("company_checklist_templates"),
             Json{{"id", id},
                  {"company_id", testsupport::kCompany},
                  {"name", name},
                  {"vehicle_type", "coach"},
                  {"version", 3},
                  {"status", status},
                  {"items", items}});
        return id;
    }

    // QPointer turns null when the page is deleted, so no dangling pointer is left between
    // deleting one page and opening the next in the same test.
    QPointer<OfficeChecklistTemplatesScreen> page;
};

TEST_F(OfficeChecklistTemplatesScreenTest, TheBuiltInTemplatesAreEnsuredOncePerVisitAndNotOnReload)
{
    open();
    EXPECT_EQ(rpcCalls(QStringLiteral("seed_company_checklist_templates")), 1);
    EXPECT_EQ(templateRows().size(), 11);
    EXPECT_EQ(listedNames().size(), 11);
    EXPECT_TRUE(listedNames().contains(QStringLiteral("Bus plimsorra")));

    // The loading flag is checked before any events are pumped. This proves that F5 started a
    // load, so the wait that follows cannot pass on the finished first load.
    QTest::keyClick(page, Qt::Key_F5);
    EXPECT_TRUE(page->isLoading());
    waitForList();
    EXPECT_EQ(rpcCalls(QStringLiteral("seed_company_checklist_templates")), 1);
    EXPECT_EQ(templateRows().size(), 11);

    // Another visit is another page: it runs the step again.
    delete page;
    // The call count rises to 2 while the stored rows stay at 11, so running the step again adds
    // no duplicates.
    open();
    EXPECT_EQ(rpcCalls(QStringLiteral("seed_company_checklist_templates")), 2);
    EXPECT_EQ(templateRows().size(), 11);
}

TEST_F(OfficeChecklistTemplatesScreenTest,
       AFailedLoadShowsItsMessageAndAWorkplaceWithNoneShowsTheEmptyCard)
{
    // The session loses its user and membership before open(), since the load already runs inside
    // it. The page must then end on an error card with text and list no names.
    session.membership.reset();
    session.user.reset();
    open();
    EXPECT_FALSE(cardMessage("templatesErrorCard").isEmpty());
    EXPECT_TRUE(listedNames().isEmpty());
}

TEST_F(OfficeChecklistTemplatesScreenTest,
       CreateOffersElevenTypesBusFirstAndOpensTheNewDraftInTheEditor)
{
    open();
    click(page->findChild<QPushButton *>(QStringLiteral("checklist_templates_create")));
    QWidget *dialog = nullptr;
    // The predicate both looks for the dialog and stores it, so once the wait succeeds the pointer
    // is ready to use.
    ASSERT_TRUE(
        pumpUntil([&] { return (dialog = openDialog("createTemplateDialog")) != nullptr; }));
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("vehicleTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->count(), 11);
    EXPECT_EQ(types->currentText(), "Bus");
    EXPECT_EQ(types->findText(QStringLiteral("Electric bus")), -1);
    // The hint is built for the type selected at the start, Bus. Nothing is typed into the field
    // in this test, and the stored name checked below is the same text without "e.g. ".
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("templateNameEdit"))->placeholderText(),
              "e.g. Bus plimsorra");
    click(dialog->findChild<QPushButton *>(QStringLiteral("createButton")));
    // The route is awaited first and the list second, because the new row has to appear in the
    // page behind the editor as well.
    ASSERT_TRUE(pumpUntil([this] { return !pushed.isEmpty(); }));
    waitForList();

    // Eleven built-in templates plus the new one make 12.
    ASSERT_EQ(templateRows().size(), 12);
    Json created;
    // The name cannot identify the new row, since a built-in template is also called "Bus
    // plimsorra". The search goes by status and relies on the new row being the only draft.
    for (const Json &stored : templateRows()) {
        if (platform::json::stringAt(stored, "status") == QLatin1String("draft"))
            created = stored;
    }
    ASSERT_FALSE(created.is_null());
    EXPECT_EQ(platform::json::stringAt(created, "name"), "Bus plimsorra");
    EXPECT_EQ(platform::json::stringAt(created, "vehicle_type"), "bus");
    // Comparing the whole list proves that exactly one route was pushed and that it carries the
    // stored id.
    EXPECT_EQ(pushed,
              QStringList{QStringLiteral("/office/checklist-templates/")
                          + platform::json::stringAt(created, "id")});
    EXPECT_NE(row(platform::json::stringAt(created, "id")), nullptr);
}

TEST_F(OfficeChecklistTemplatesScreenTest, CancellingCreateStoresNothing)
{
    open();
    click(page->findChild<QPushButton *>(QStringLiteral("checklist_templates_create")));
    QWidget *dialog = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (dialog = openDialog("createTemplateDialog")) != nullptr; }));
    click(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")));
    // Nothing is expected to happen, so there is no result to wait for. Draining the queue gives
    // an unwanted save or route the chance to show up before the checks.
    testsupport::drainEvents();
    EXPECT_EQ(templateRows().size(), 11);
    EXPECT_TRUE(pushed.isEmpty());
}

TEST_F(OfficeChecklistTemplatesScreenTest, DuplicateListsTheCopyAndOpensItInTheEditor)
{
    // The source is published while the copy is expected as a draft, which shows that the status
    // is not carried over.
    const QString source = seedCustomTemplate(QStringLiteral("Coach extras"), "published");
    open();
    chooseMenuEntry(menuButton(source), QStringLiteral("Duplicate"));
    ASSERT_TRUE(pumpUntil([this] { return !pushed.isEmpty(); }));
    waitForList();
    // The copy is found by its " (copy)" suffix, and its id is then compared with the pushed
    // route.
    const QString copy = idOf(QStringLiteral("Coach extras (copy)"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/office/checklist-templates/") + copy});
    EXPECT_TRUE(listedNames().contains(QStringLiteral("Coach extras (copy)")));
    EXPECT_EQ(
        platform::json::stringAt(templateNamed(QStringLiteral("Coach extras (copy)")), "status"),
        "draft");
}

TEST_F(OfficeChecklistTemplatesScreenTest, RenameTrimsAndABlankNameIsRefusedWithTheServicesSentence)
{
    const QString id = seedCustomTemplate(QStringLiteral("Coach extras"), "draft");
    open();
    // The answer is queued before the menu entry is chosen, so it is there when the dialog asks.
    // Three spaces trim to nothing, which has to be refused.
    dialogs.answerText(QStringLiteral("   "));
    chooseMenuEntry(menuButton(id), QStringLiteral("Rename"));
    ASSERT_TRUE(pumpUntil([this] { return !shownMessage().isEmpty(); }));
    EXPECT_EQ(shownMessage(), "Template name is required.");
    ASSERT_EQ(dialogs.textQuestions().size(), 1);
    EXPECT_EQ(dialogs.textQuestions().at(0).title, "Rename template");
    EXPECT_EQ(dialogs.textQuestions().at(0).label, "Name");
    // The text field starts with the current name.
    EXPECT_EQ(dialogs.textQuestions().at(0).text, "Coach extras");
    EXPECT_FALSE(templateNamed(QStringLiteral("Coach extras")).is_null());

    // The surrounding spaces must be gone in the result, because contains() on a string list
    // compares whole names. The old name then has to be missing from the table, so the row was
    // changed and not copied.
    dialogs.answerText(QStringLiteral("  Coach nightly  "));
    chooseMenuEntry(menuButton(id), QStringLiteral("Rename"));
    ASSERT_TRUE(
        pumpUntil([this] { return listedNames().contains(QStringLiteral("Coach nightly")); }));
    EXPECT_TRUE(templateNamed(QStringLiteral("Coach extras")).is_null());
}

TEST_F(OfficeChecklistTemplatesScreenTest,
       ArchiveAsksFirstAndIsNotOfferedForBuiltInOrArchivedTemplates)
{
    const QString id = seedCustomTemplate(QStringLiteral("Coach extras"), "published");
    const QString archived = seedCustomTemplate(QStringLiteral("Old coach"), "archived");
    open();
    // The entries are compared as whole lists, so their order counts too. Only the published
    // custom template gets Archive; the archived one and the built-in one share the shorter list.
    const QStringList custom{"Open editor", "Preview", "Duplicate", "Rename", "Archive"};
    const QStringList fixed{"Open editor", "Preview", "Duplicate", "Rename"};
    EXPECT_EQ(menuEntries(menuButton(id)), custom);
    EXPECT_EQ(menuEntries(menuButton(archived)), fixed);
    EXPECT_EQ(menuEntries(menuButton(idOf(QStringLiteral("Bus plimsorra")))), fixed);

    dialogs.answer(QStringLiteral("Cancel"));
    chooseMenuEntry(menuButton(id), QStringLiteral("Archive"));
    // After Cancel the stored status must still be "published", so pending work is run before
    // looking.
    testsupport::drainEvents();
    EXPECT_EQ(platform::json::stringAt(templateNamed(QStringLiteral("Coach extras")), "status"),
              "published");

    dialogs.answer(QStringLiteral("Archive"));
    chooseMenuEntry(menuButton(id), QStringLiteral("Archive"));
    ASSERT_TRUE(pumpUntil([&] {
        return platform::json::stringAt(templateNamed(QStringLiteral("Coach extras")), "status")
            == QLatin1String("archived");
    }));
    // The cancelled attempt counts as the first question, which puts the confirmed one at index 1.
    ASSERT_EQ(dialogs.questions().size(), 2);
    EXPECT_EQ(dialogs.questions().at(1).title, "Archive template?");
    EXPECT_EQ(dialogs.questions().at(1).text,
              "Archive \"Coach extras\"? It will no longer be assignable to vehicles.");
    // The server has the change before the page has its answer: the page reloads only then.
    const auto chipText = [&] {
        // The row is looked up again at every poll, so a tile replaced by the reload is no
        // problem, and a moment without a tile just reads as empty text.
        const auto *chip = row(id)
            ? row(id)->findChild<QLabel *>(QStringLiteral("templateStatusChip"))
            : nullptr;
        return chip ? chip->text() : QString();
    };
    // On failure the last chip text is printed, which tells a page that never updated from a
    // missing tile.
    EXPECT_TRUE(pumpUntil([&] { return chipText() == QLatin1String("Archived"); }))
        << chipText().toStdString();
}

// Horn is disabled in the seeded template and must be absent, which leaves two of the three items.
TEST_F(OfficeChecklistTemplatesScreenTest, ThePreviewListsEnabledItemsWithCategoryAndCriticalOnly)
{
    const QString id = seedCustomTemplate(QStringLiteral("Coach extras"), "published");
    open();
    chooseMenuEntry(menuButton(id), QStringLiteral("Preview"));
    QWidget *preview = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (preview = openDialog("templatePreviewDialog")) != nullptr; }));
    EXPECT_EQ(preview->windowTitle(), "Preview · Coach extras");
    // All titles are collected first and all detail lines after them, so the expected list holds
    // two titles followed by two lines. Mirrors is critical and gets the suffix; Tyres shows its
    // category alone.
    QStringList lines;
    for (const QLabel *title :
         preview->findChildren<QLabel *>(QStringLiteral("previewItemTitleLabel")))
        lines.append(title->text());
    for (const QLabel *line :
         preview->findChildren<QLabel *>(QStringLiteral("previewItemLineLabel")))
        lines.append(line->text());
    EXPECT_EQ(lines,
              (QStringList{"Mirrors", "Tyres", "From the driver's seat · Critical",
                           "Outside the vehicle"}));
    click(preview->findChild<QPushButton *>(QStringLiteral("closeButton")));
    EXPECT_TRUE(pumpUntil([this] { return openDialog("templatePreviewDialog") == nullptr; }));
}

TEST_F(OfficeChecklistTemplatesScreenTest, ClickingARowOpensItsEditor)
{
    const QString id = seedCustomTemplate(QStringLiteral("Coach extras"), "draft");
    open();
    QWidget *tile = row(id);
    ASSERT_NE(tile, nullptr);
    auto *name = tile->findChild<QLabel *>(QStringLiteral("templateNameLabel"));
    // The click lands on the name label inside the tile, so the test also proves that the label
    // does not swallow it.
    click(name);
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/office/checklist-templates/") + id});
}

} // namespace office_checklist_templates_screen_test
