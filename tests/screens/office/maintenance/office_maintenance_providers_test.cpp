/*
 * Drives the office page for external repair providers against a signed-in local backend, through
 * real key presses and mouse clicks, and checks both what the page shows and what it sends. A test
 * seeds rows first, then opens the screen, acts on it and waits for loading to end before it reads
 * the table again. Two records serve as evidence: the backend's request log, cleared just before
 * the step of interest, and the list of errors that escaped from detached tasks. Refusals are
 * staged by putting a throwing handler in place of a backend function.
 */
#include "screens/office/maintenance/office_maintenance_providers_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backend/user_facing_error.h"
#include "localbackend/functions/maintenance.h"
#include "localbackend/local_backend.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "widgets/async_state_card.h"
#include "widgets/elided_label.h"

namespace office_maintenance_providers_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

// The backend and the `office` user id come from the base fixture, so nothing here may use them
// before its SetUp has run.
class MaintenanceProvidersScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // An error thrown in a detached task has no caller to catch it, so this handler is where a
        // test can see it. It is stored as the text a user would read, which lets a test compare
        // it with UserFacingError::from of the error it staged.
        platform::setDetachedFailureHandler([this](std::exception_ptr error, const QString &) {
            escaped.append(UserFacingError::from(error));
        });
    }

    void TearDown() override
    {
        // The screen goes first, while the backend it talks to still stands. The handler is
        // cleared next because it captures this fixture and would otherwise outlive it.
        screen.reset();
        platform::setDetachedFailureHandler({});
        SignedInBackendFixture::TearDown();
    }

    // Adds a row straight to the table, without a request from the page. Call it before open() if
    // the first load is to show it. An archived provider gets both a time of archiving and active
    // set to false.
    void provider(const char *name, bool archived = false)
    {
        Json row{{"company_id", kCompany}, {"company_name", name}, {"created_by", office}};
        if (archived) {
            row["archived_at"] = "2026-12-01T08:00:00Z";
            row["active"] = false;
        }
        seed(QStringLiteral("external_repair_providers"), row);
    }

    void open()
    {
        screen = std::make_unique<OfficeMaintenanceProvidersScreen>();
        screen->resize(1400, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        settle();
    }

    void settle() const
    {
        // ASSERT_TRUE needs a function that returns void, and a failure here leaves only this
        // helper: the test body carries on with its next line.
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    }

    QLineEdit *search() const
    {
        return screen->findChild<QLineEdit *>(QStringLiteral("providersSearchField"));
    }

    QStringList names() const
    {
        QStringList shown;
        for (MaintenanceAdminTableRow *row : screen->findChildren<MaintenanceAdminTableRow *>(
                 QStringLiteral("maintenanceAdminRow")))
            if (row->property("companyName").isValid())
                shown.append(row->property("companyName").toString());
        return shown;
    }

    // Looks the row up afresh on each call, so call it again after a reload instead of keeping the
    // pointer. It gives null when no row has the name, and the first one when several do.
    MaintenanceAdminTableRow *rowOf(const char *name) const
    {
        for (MaintenanceAdminTableRow *row : screen->findChildren<MaintenanceAdminTableRow *>(
                 QStringLiteral("maintenanceAdminRow")))
            if (row->property("companyName").toString() == QLatin1String(name))
                return row;
        return nullptr;
    }

    QString emptyTitle() const
    {
        const auto *title = screen->findChild<QLabel *>(QStringLiteral("providersEmptyTitle"));
        return title ? title->text() : QString();
    }

    QList<QString> searchesSent()
    {
        QList<QString> sent;
        for (const auto &request : backend().requestLog()) {
            if (!request.path.endsWith(QLatin1String("list_external_repair_providers")))
                continue;
            // The false argument turns parse exceptions off: bad JSON gives a discarded value,
            // which fails is_object() below.
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            sent.append(body.is_object() && body.contains("p_search")
                                && body["p_search"].is_string()
                            ? QString::fromStdString(body["p_search"].get<std::string>())
                            : QStringLiteral("<none>"));
        }
        return sent;
    }

    // The dialog comes up some time after the click, so this pumps events until it exists and is
    // visible. It returns null when none turned up, which the caller must check.
    MaintenanceProviderEditorDialog *editor() const
    {
        MaintenanceProviderEditorDialog *found = nullptr;
        pumpUntil([&] {
            found = screen->findChild<MaintenanceProviderEditorDialog *>(
                QStringLiteral("providerEditorDialog"));
            return found != nullptr && found->isVisible();
        });
        return found;
    }

    static void type(QWidget *field, const QString &text)
    {
        // Keys go in at the cursor and add to what the field already holds, so a test that wants
        // new text clears the field first.
        QTest::keyClicks(field, text);
        QApplication::processEvents();
    }

    std::unique_ptr<OfficeMaintenanceProvidersScreen> screen;
    // Filled by the handler set in SetUp. A test that expects a refusal waits for this to stop
    // being empty.
    QStringList escaped;
};

TEST_F(MaintenanceProvidersScreenTest, OnlyEnterAppliesTheSearchAndBlanksCountAsNone)
{
    provider("Solent Truck Services");
    provider("100% Tyres");
    open();
    // Drops the request that open() made, so the log holds only what the search field causes.
    backend().clearRequestLog();
    type(search(), QStringLiteral("%"));
    EXPECT_TRUE(searchesSent().isEmpty()) << "typing alone sends nothing";
    QTest::keyClick(search(), Qt::Key_Return);
    settle();
    EXPECT_EQ(searchesSent(), QList<QString>({"%"}));
    EXPECT_EQ(names(), QStringList({"100% Tyres"})) << "a percent sign matches only itself";

    search()->clear();
    type(search(), QStringLiteral("zzz"));
    QTest::keyClick(search(), Qt::Key_Return);
    settle();
    EXPECT_EQ(emptyTitle(), QStringLiteral("No matching providers"));
    // With a search applied, an empty result means no match, so the card doesn't offer to add a
    // provider.
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("providersEmptyAddButton")), nullptr);

    search()->clear();
    type(search(), QStringLiteral("   "));
    QTest::keyClick(search(), Qt::Key_Return);
    settle();
    EXPECT_EQ(searchesSent().last(), QStringLiteral("   ")) << "sent as typed";
    // Both seeded providers come back, so the three blanks went out as typed and yet narrowed
    // nothing.
    EXPECT_EQ(names().size(), 2);

    backend().clearTable(QStringLiteral("external_repair_providers"));
    search()->clear();
    // "Sol" is typed but never entered. Refresh must therefore repeat the three blanks applied
    // before, not read the field.
    type(search(), QStringLiteral("Sol"));
    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("providersRefresh")),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(searchesSent().last(), QStringLiteral("   ")) << "Refresh keeps the applied text";
    // The applied text is blank, which counts as no search, so the empty table is described as
    // having no providers and the add button is offered.
    EXPECT_EQ(emptyTitle(), QStringLiteral("No repair providers yet"));
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("providersEmptyAddButton")), nullptr);
}

TEST_F(MaintenanceProvidersScreenTest, AnArchivedRowIsGreyAndRestoresOthersArchive)
{
    provider("Active Garage");
    provider("Closed Garage", true);
    open();
    EXPECT_EQ(names(), QStringList({"Active Garage"}));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("providersIncludeArchived")),
                      Qt::LeftButton);
    settle();
    MaintenanceAdminTableRow *archived = rowOf("Closed Garage");
    ASSERT_NE(archived, nullptr);
    EXPECT_TRUE(archived->tint().isValid());
    EXPECT_FALSE(rowOf("Active Garage")->tint().isValid());
    const auto *badge = archived->findChild<StatusBadge *>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->label(), QStringLiteral("Archived"));
    QMenu *menu = archived->findChild<QToolButton *>(QStringLiteral("providerActions"))->menu();
    QStringList entries;
    for (QAction *action : menu->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, QStringList({"Edit", "Restore"}));
    // Restore is the last entry, as the check above has just shown. Adding an entry after it would
    // make this trigger something else.
    menu->actions().last()->trigger();
    // Not loading is also true before the restore has begun, so the wait asks for the lost tint as
    // well. The row is looked up each time because a reload may have replaced it.
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading() && rowOf("Closed Garage") != nullptr
            && !rowOf("Closed Garage")->tint().isValid();
    }));

    const platform::RestError refusal(QStringLiteral("Archive refused."), QStringLiteral("P0001"));
    // From here on the archive call throws. The lambda holds its own copy of the refusal, so it
    // doesn't depend on the local variable.
    backend().registerRpc(QStringLiteral("archive_external_repair_provider"),
                          [refusal](const localbackend::RpcCall &) -> Json { throw refusal; });
    rowOf("Active Garage")
        ->findChild<QToolButton *>(QStringLiteral("providerActions"))
        ->menu()
        ->actions()
        .last()
        ->trigger();
    ASSERT_TRUE(pumpUntil([&] { return !escaped.isEmpty(); }));
    EXPECT_EQ(escaped, QStringList({UserFacingError::from(refusal)}));
    EXPECT_FALSE(screen->isLoading()) << "the list stays";
    EXPECT_EQ(names().size(), 2);
}

TEST_F(MaintenanceProvidersScreenTest, SaveSendsTheFieldsUntrimmedAndARefusalKeepsTheEditor)
{
    open();
    // The table is empty, so the way in is the add button on the empty card.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("providersEmptyAddButton")),
                      Qt::LeftButton);
    MaintenanceProviderEditorDialog *dialog = editor();
    ASSERT_NE(dialog, nullptr);
    type(dialog->findChild<QLineEdit *>(QStringLiteral("providerCompanyField")),
         QStringLiteral("  Hamble Tyres "));
    type(dialog->findChild<QLineEdit *>(QStringLiteral("providerPhoneField")),
         QStringLiteral(" 023 8045 "));
    type(dialog->findChild<QPlainTextEdit *>(QStringLiteral("providerNotesField")),
         QStringLiteral("Nights only"));

    const platform::RestError refusal(QStringLiteral("Provider refused."), QStringLiteral("P0001"));
    backend().registerRpc(QStringLiteral("upsert_external_repair_provider"),
                          [refusal](const localbackend::RpcCall &) -> Json { throw refusal; });
    backend().clearRequestLog();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("providerSaveButton")),
                      Qt::LeftButton);
    // The editor isn't saving before the click takes effect either, so the visible failure label
    // is what proves that the attempt has ended.
    ASSERT_TRUE(pumpUntil([&] {
        return !dialog->isSaving()
            && dialog->findChild<QLabel *>(QStringLiteral("providerEditorFailure"))->isVisible();
    }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("providerEditorFailure"))->text(),
              UserFacingError::from(refusal));
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("providerCompanyField"))->text(),
              QStringLiteral("  Hamble Tyres "));
    // Starts as null and takes the last matching request, so the is_object() check below fails if
    // no save was sent.
    Json sent;
    for (const auto &request : backend().requestLog()) {
        if (request.path.endsWith(QLatin1String("upsert_external_repair_provider")))
            sent = Json::parse(request.body.toStdString(), nullptr, false);
    }
    ASSERT_TRUE(sent.is_object());
    EXPECT_EQ(sent["p_company_name"], "  Hamble Tyres ");
    EXPECT_EQ(sent["p_phone"], " 023 8045 ");
    EXPECT_EQ(sent["p_email"], "") << "an empty field is empty text, not absent";
    EXPECT_EQ(sent["p_notes"], "Nights only");

    // Takes the throwing handler away and registers the real functions again, so the second click
    // on the same open editor can succeed.
    backend().unregisterRpc(QStringLiteral("upsert_external_repair_provider"));
    localbackend::functions::registerMaintenanceFunctions(backend());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("providerSaveButton")),
                      Qt::LeftButton);
    // Waits for the dialog to be gone from the screen's children, not merely hidden. The `dialog`
    // pointer must not be used after this.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->findChild<MaintenanceProviderEditorDialog *>(
                   QStringLiteral("providerEditorDialog"))
            == nullptr;
    }));
    settle();
    EXPECT_EQ(names(), QStringList({"  Hamble Tyres "}));
}

} // namespace office_maintenance_providers_test

namespace office_maintenance_providers_test {

TEST_F(MaintenanceProvidersScreenTest,
       ANameLongerThanItsColumnEndsInAnEllipsisAndShowsWholeAsItsTip)
{
    const QString name
        = QStringLiteral("Hampshire Commercial Vehicle Repairs and Roadside Recovery Services Ltd");
    provider("Hampshire Commercial Vehicle Repairs and Roadside Recovery Services Ltd");
    provider("Kwik Fit");
    open();
    // Gives a width of 1032, the figure in the screenshot's name. The size changes after the load,
    // so the labels have to shorten on a resize.
    screen->resize(1280 - 248, 800);
    testsupport::drainEvents();
    testsupport::saveShotIfAsked(screen.get(), QStringLiteral("maintenance_providers_1032"));
    QMap<QString, const ElidedLabel *> byName;
    // Keyed by the full text, since text() of a shortened label no longer holds the name that the
    // test looks for.
    for (const ElidedLabel *label : screen->findChildren<ElidedLabel *>())
        byName.insert(label->fullText(), label);
    ASSERT_TRUE(byName.contains(name));
    EXPECT_TRUE(byName.value(name)->isElided());
    // U+2026 is the single ellipsis character, so three full stops would not pass.
    EXPECT_TRUE(byName.value(name)->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(byName.value(name)->toolTip(), name);
    ASSERT_TRUE(byName.contains(QStringLiteral("Kwik Fit")));
    EXPECT_FALSE(byName.value(QStringLiteral("Kwik Fit"))->isElided());
    EXPECT_TRUE(byName.value(QStringLiteral("Kwik Fit"))->toolTip().isEmpty());
    QWidget *table = screen->findChild<QWidget *>(QStringLiteral("providersTable"));
    ASSERT_NE(table, nullptr);
    // Covers the other labels in the table too: a text that doesn't fit must not be cut off
    // without a sign of it.
    EXPECT_EQ(testsupport::silentlyCutLabels(table), QStringList());
}

} // namespace office_maintenance_providers_test
