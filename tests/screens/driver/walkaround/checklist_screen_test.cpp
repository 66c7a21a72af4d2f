/*
 * Drives the checklist screen through its widgets against a local backend and checks what reaches
 * the stored draft, the backend's request log and the router's location. The fixture builds a
 * router and a view over the app's route table; open() replaces both, so a second call within a
 * test plays an app restart, with the draft and the backend rows carried over. A test that needs a
 * given start time stores a draft before open(), because the submit button stays shut for the
 * first fifteen minutes. Clicks start asynchronous saves, so settle() has to run before draft()
 * reads them back. Failures are staged by replacing backend functions or the preferences, and the
 * working ones are put back afterwards.
 */
#include "screens/driver/walkaround/checklist_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "app/app_routes.h"
#include "app/ui/app_router.h"
#include "checks/checklist_presentation.h"
#include "checks/pending_operations_store.h"
#include "checks/tyre_checklist_helper.h"
#include "checks/tyre_tread_depth.h"
#include "checks/walkaround_draft.h"
#include "checks/walkaround_submit_gate.h"
#include "localbackend/functions/checks.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/storage/preferences_store.h"
#include "platform/time/clock.h"
#include "platform/ui/action_dialog.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/scripted_file_dialogs.h"
#include "widgets/checklist_views.h"
#include "widgets/defect_details_panel.h"
#include "widgets/defect_photo_tiles.h"
#include "widgets/driver_page_frame.h"
#include "widgets/tyre_defect_details_panel.h"

namespace checklist_screen_test {

namespace {

using checkstest::kCompanyA;
using testsupport::awaitTask;
using testsupport::pumpUntil;

// Ids of the two vans that SetUp seeds. Most tests walk round the first; the second exists so that
// a draft can belong to some other vehicle.
const QString kUntyped = QStringLiteral("5a000000-0000-4000-8000-0000000000c1");
const QString kOther = QStringLiteral("5a000000-0000-4000-8000-0000000000c2");

Json untypedVanRow(const QString &id, const char *registration)
{
    // Leaves out vehicle_type and fuel_type, which is what makes the van untyped. A test that
    // needs a typed vehicle adds those keys to the returned row before seeding it.
    return Json{{"id", id},
                {"company_id", kCompanyA},
                {"registration", registration},
                {"operational_status", "available"},
                {"odometer_unit", "miles"}};
}

// The device's preferences, but the walkaround draft cannot be written, as with a full disk.
class DraftRefusingPreferences final : public platform::PreferencesStore
{
public:
    // Shares the wrapped store rather than copying it, so the test can put the same object back
    // into the platform services later with its contents intact.
    explicit DraftRefusingPreferences(std::shared_ptr<platform::PreferencesStore> inner)
        : m_inner(std::move(inner))
    { }
    std::optional<QString> getString(const QString &key) const override
    {
        return m_inner->getString(key);
    }
    std::optional<QStringList> getStringList(const QString &key) const override
    {
        return m_inner->getStringList(key);
    }
    std::optional<bool> getBool(const QString &key) const override { return m_inner->getBool(key); }
    void setString(const QString &key, const QString &value) override
    {
        // Throws for the one key that holds the draft, before anything reaches the inner store.
        // Every other key is passed on, so the rest of the app keeps working and a failure seen in
        // the test comes from the draft alone.
        if (key == PendingOperationsStore::walkaroundDraftKey)
            throw std::runtime_error("disk full");
        m_inner->setString(key, value);
    }
    void setStringList(const QString &key, const QStringList &value) override
    {
        m_inner->setStringList(key, value);
    }
    void setBool(const QString &key, bool value) override { m_inner->setBool(key, value); }
    void remove(const QString &key) override { m_inner->remove(key); }
    bool contains(const QString &key) const override { return m_inner->contains(key); }
    QStringList keys() const override { return m_inner->keys(); }

private:
    std::shared_ptr<platform::PreferencesStore> m_inner;
};

// Holds the app's router and view, the scripted file picker and a store for reading the draft from
// outside the screen. An ASSERT that fails inside one of its helpers leaves just that helper: the
// test body carries on with its next line.
class ChecklistScreenTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because seed() writes to the backend it prepares.
        ChecksBackendFixture::SetUp();
        seed(QStringLiteral("vehicles"),
             Json::array({untypedVanRow(kUntyped, "CL12 AAA"), untypedVanRow(kOther, "CL12 BBB")}));
        ASSERT_TRUE(folder.isValid());
        // The fixture keeps its own pointer to this selector, so a helper can script the answer to
        // a file dialog that the screen opens later.
        platform::PlatformServices::setFileSelector(files);
    }
    void TearDown() override
    {
        // The view was built over a reference to the router, so it has to go first. Both go before
        // the base takes its own setup down, so no page outlives the backend it talks to.
        view.reset();
        router.reset();
        ChecksBackendFixture::TearDown();
    }

    // Writes small PNG files to pick from. The names carry the number of the call and the index,
    // so a first call for two gives p0-0.png and p0-1.png and the next one starts at p1-0.png,
    // without overwriting files picked earlier.
    QStringList imageFiles(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // The width grows with the index (120, 121, ...), so the images of one call differ in
            // content and a test can tell which of them was kept. Images with the same index in
            // two calls are alike apart from their names.
            QImage image(120 + i, 80, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            paths.append(
                QDir(folder.path()).filePath(QStringLiteral("p%1-%2.png").arg(picks).arg(i)));
            // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
            // returns a value.
            EXPECT_TRUE(image.save(paths.last(), "PNG"));
        }
        ++picks;
        return paths;
    }

    // Taps the visible add-photo tile inside the widget and picks the files from the library.
    void pickPhotosIn(QWidget *host, int count)
    {
        // Tiles redrawn are replaced on the next turn of the event loop.
        testsupport::drainEvents();
        // Finds no tile when the defect already has its three photos, so this helper can't be used
        // to try a pick beyond the limit.
        AddPhotoTile *tile = host->findChild<AddPhotoTile *>();
        ASSERT_NE(tile, nullptr);
        // The answer is scripted before the tap, so it is ready by the time the library button
        // below opens the file dialog.
        files->answerOpen(imageFiles(count));
        QTest::mouseClick(tile, Qt::LeftButton);
        platform::ui::ActionDialog *question = nullptr;
        // Captures the dialog by reference, so once the wait ends question points at the visible
        // dialog and the loop below can use it.
        ASSERT_TRUE(pumpUntil([&] {
            question = screen()->findChild<platform::ui::ActionDialog *>();
            return question && question->isVisible();
        }));
        // The button is found by its text, not its place in the row. The helper returns without
        // waiting for the photos to be read, so callers pump until screen()->photos() has the
        // count they expect.
        for (QPushButton *button : question->actionButtons()) {
            if (button->text() == QLatin1String("Photo library"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    // The first item card, plain or positioned, with its section opened.
    ChecklistItemCard *firstCard(bool positioned)
    {
        // A card gives just its item's id, while the plain or positioned question needs the item
        // itself, so the two are matched by id. The section is opened if it was closed, because
        // the caller goes on to click inside the card. Answers null when no card is of the wanted
        // kind.
        for (ChecklistSectionCard *section : screen()->sectionCards()) {
            for (ChecklistItemCard *card : section->cards()) {
                for (const ChecklistItem &item : screen()->items()) {
                    if (item.id != card->itemId()
                        || TyreChecklistHelper::requiresPositionedDefect(item) != positioned)
                        continue;
                    if (!section->isExpanded())
                        QTest::mouseClick(section->headerButton(), Qt::LeftButton);
                    return card;
                }
            }
        }
        return nullptr;
    }

    // A draft begun long enough ago that the gate is open.
    void storeDraftStartedMinutesAgo(int minutes)
    {
        // Has to run before open(), which reads the draft while loading. With 20 minutes the start
        // lies five past the fifteen the gate asks for. The draft carries no answers, so the
        // screen still starts with nothing touched, and it belongs to the first van, so open()
        // must be given that vehicle.
        WalkaroundDraft stored;
        stored.vehicleId = kUntyped;
        stored.resumeStep = WalkaroundResumeStep::checklist;
        stored.startedAt = platform::DateTime::nowLocal().addMinutes(-minutes).toIso8601String();
        awaitTask(store.saveWalkaroundDraft(stored.toJson()));
    }

    // Every item "OK / N/A" but the first one that records its defect as notes, which gets
    // "Defect" and the notes typed; answers the id of that item.
    QString answerAllWithOneDefect(const char *notes)
    {
        // Stays empty until a card has taken the defect, which is how the loop below stops at one.
        // With the 24 items of the offline list the result is 23 passes and 1 defect, the counts
        // the summary's location is checked for.
        QString defectId;
        for (ChecklistSectionCard *section : screen()->sectionCards()) {
            if (!section->isExpanded())
                QTest::mouseClick(section->headerButton(), Qt::LeftButton);
            for (ChecklistItemCard *card : section->cards()) {
                // Starts as true so that a card whose item isn't found is passed rather than given
                // a defect.
                bool positioned = true;
                for (const ChecklistItem &item : screen()->items()) {
                    if (item.id == card->itemId())
                        positioned = TyreChecklistHelper::requiresPositionedDefect(item);
                }
                if (defectId.isEmpty() && !positioned) {
                    defectId = card->itemId();
                    QTest::mouseClick(card->answerControl()->defectButton(), Qt::LeftButton);
                    // The description field belongs to the defect panel, so the defect button has
                    // to be clicked before anything can be typed.
                    QTest::keyClicks(card->defectPanel()->descriptionEdit(), notes);
                } else {
                    QTest::mouseClick(card->answerControl()->okButton(), Qt::LeftButton);
                }
            }
        }
        // Lets the saves started by the clicks finish, so a draft() right after this call sees
        // every answer.
        settle();
        return defectId;
    }

    QString snack() const
    {
        // The bar is looked for from the window, not from the checklist page, so it is found after
        // the page has changed too. The text goes into failure messages, to show what the driver
        // was told when a submission did not go through; it is empty when no bar is up.
        auto *bar = view->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
        return bar ? bar->findChild<QLabel *>()->text() : QString();
    }

    void submit()
    {
        // The click marks the screen as submitting before it returns, so the wait can't end too
        // early on a submission that has started. It ends when the screen is gone, after a success
        // moved on to the summary, or when the screen is idle again, after a failure or when
        // nothing was sent.
        QTest::mouseClick(screen()->bottomBar()->submitButton(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return !screen() || !screen()->isSubmitting(); }));
    }

    // The pages under, bottom first, are those the walkaround was opened over.
    void open(const QString &vehicleId = kUntyped,
              const std::optional<QString> &shiftId = std::nullopt, const QStringList &under = {})
    {
        push(vehicleId, shiftId, under);
        // Loading ends before the saves it starts do, so the wait for the load is followed by
        // settle(). A test that wants to see the loading state calls push() instead.
        ASSERT_TRUE(pumpUntil([&] { return !screen()->isLoading(); }));
        settle();
    }

    // Opens the checklist and leaves it loading.
    void push(const QString &vehicleId = kUntyped,
              const std::optional<QString> &shiftId = std::nullopt, const QStringList &under = {})
    {
        // The old view refers to the old router, which the next line destroys, so the view must be
        // gone by then. Any card or screen pointer a test took earlier dies here; tests keep item
        // ids as strings and look widgets up again.
        view.reset();
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 900);
        AppRoutes::WalkaroundStepArgs args;
        args.vehicleId = vehicleId;
        // Any id other than the first van's gets the second van's registration, so the
        // registration in the route need not match the vehicle's row for a vehicle a test seeds
        // itself.
        args.registration
            = vehicleId == kUntyped ? QStringLiteral("CL12 AAA") : QStringLiteral("CL12 BBB");
        args.mileage = QStringLiteral("1200");
        // An empty value opens the checklist without a fuel reading, as the test of the missing
        // reading needs. The mileage and AdBlue level are the same for every test.
        args.fuelLevel = routeFuelLevel;
        args.adblueLevel = QStringLiteral("full");
        args.shiftId = shiftId;
        // The first location is set with go() and the others are pushed on it. For vehicle status
        // and the mileage step the stack becomes those two, and the checklist lands third, on top.
        for (const QString &location : under) {
            if (location == under.first())
                router->go(location);
            else
                router->push(location);
        }
        // With nothing under it the checklist is the router's first page and is in place before
        // the window shows. Otherwise the lower pages are shown first and the checklist is pushed
        // over a visible one, as when a driver moves on to it.
        if (under.isEmpty()) {
            router->go(AppRoutes::checklistFor(args));
            view->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        } else {
            view->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
            router->push(AppRoutes::checklistFor(args));
        }
        ASSERT_NE(screen(), nullptr);
    }

    void setCompanyColumn(const char *column, const Json &value)
    {
        // Changes a copy of the backend's data and puts the whole copy back, so nothing is changed
        // until restore(). Call it before open(), so that the screen loads with the new setting.
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["companies"]) {
            if (platform::json::stringAt(row, "id") == kCompanyA)
                row[column] = value;
        }
        backend().restore(snapshot);
    }

    QList<Json> usageRows() { return backend().rows(QStringLiteral("shift_vehicle_usage")); }

    // Looked up on each call rather than kept, since open() builds a new view and a completed
    // submission takes the page away. Null when no checklist is in the view, which submit() relies
    // on to notice a success.
    ChecklistScreen *screen() const { return view->findChild<ChecklistScreen *>(); }
    void settle()
    {
        // Needs a checklist in the view, so it can't be called once a submission has moved on to
        // the summary.
        ASSERT_TRUE(pumpUntil([&] { return screen()->workInFlight() == 0; }));
    }
    std::optional<WalkaroundDraft> draft()
    {
        // Reads what was stored on the device, not what the screen holds in memory, so it proves
        // that a change was saved. Empty when there is no draft, as after a successful submission.
        return WalkaroundDraft::tryParse(awaitTask(store.loadWalkaroundDraft()));
    }
    QString submitText() const { return screen()->bottomBar()->submitButton()->text(); }

    // Read by push(), so a test changes it before opening the screen.
    std::optional<QString> routeFuelLevel = QStringLiteral("half");
    QTemporaryDir folder;
    // Counts the calls of imageFiles(), to keep the file names of different picks apart.
    int picks = 0;
    std::shared_ptr<testsupport::ScriptedFileSelector> files
        = std::make_shared<testsupport::ScriptedFileSelector>();
    PendingOperationsStore store;
    // Declared before the view so that, with members destroyed in reverse order, the view still
    // goes first if TearDown did not run to its end.
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(ChecklistScreenTest, AnUntypedVehicleShowsTheOfflineListInSectionsAndSavesAChecklistDraft)
{
    open();
    EXPECT_EQ(screen()->items().size(), 24);
    // Adding up the cards of the sections shows that grouping the 24 items loses none of them and
    // repeats none.
    int shown = 0;
    for (ChecklistSectionCard *section : screen()->sectionCards())
        shown += section->cards().size();
    EXPECT_EQ(shown, 24);
    const std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->resumeStep, WalkaroundResumeStep::checklist);
    EXPECT_EQ(stored->vehicleId, kUntyped);
    EXPECT_EQ(stored->fuelLevel, QStringLiteral("half"));
    // An unanswered item has the status clear, the same as a passed one. The touched list is what
    // tells them apart, so it must be empty in a draft that was just begun.
    EXPECT_TRUE(stored->touched.isEmpty());
}

TEST_F(ChecklistScreenTest, ADefectAndAPassClickedAreStoredAndComeBackOnReopening)
{
    open();
    ChecklistSectionCard *section = screen()->sectionCards().first();
    if (!section->isExpanded())
        QTest::mouseClick(section->headerButton(), Qt::LeftButton);
    ASSERT_GE(section->cards().size(), 2);
    // Kept as strings because the cards are gone once open() is called again below.
    const QString defectId = section->cards().at(0)->itemId();
    const QString passId = section->cards().at(1)->itemId();
    QTest::mouseClick(section->cards().at(0)->answerControl()->defectButton(), Qt::LeftButton);
    QTest::mouseClick(section->cards().at(1)->answerControl()->okButton(), Qt::LeftButton);
    settle();

    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    // The order matters: ids are listed in the order the items were answered, defect first here.
    EXPECT_EQ(stored->touched, (QStringList{defectId, passId}));
    EXPECT_EQ(stored->itemStatuses.value(defectId), ChecklistItemStatus::fault);
    EXPECT_EQ(stored->itemStatuses.value(passId), ChecklistItemStatus::clear);
    // The draft remembers the section of the last answer, to return to it after a restart.
    EXPECT_EQ(stored->resumeSection, section->title());

    // A restart: the answers come back from the device, untouched items stay unanswered.
    open();
    EXPECT_EQ(screen()->touched(), (QStringList{defectId, passId}));
    EXPECT_EQ(screen()->statusMessage(),
              QStringLiteral("Restored in-progress checklist from this device."));
    for (const ChecklistItem &item : screen()->items()) {
        // The passed item and the untouched ones share the status clear, so this loop alone can't
        // show that nothing else counts as answered. The check of touched() above does that.
        if (item.id == defectId)
            EXPECT_EQ(item.status, ChecklistItemStatus::fault);
        else
            EXPECT_EQ(item.status, ChecklistItemStatus::clear) << item.id.toStdString();
    }
}

TEST_F(ChecklistScreenTest, ADraftOfAnotherVehicleIsNotRestoredAndItsStartIsNotTaken)
{
    WalkaroundDraft other;
    other.vehicleId = kOther;
    other.resumeStep = WalkaroundResumeStep::checklist;
    // An id no item has. It would turn up in touched() if the screen took over the other vehicle's
    // answers.
    other.touched = QStringList{QStringLiteral("x")};
    other.startedAt = QStringLiteral("2020-01-01T08:00:00");
    other.clientOperationId = QStringLiteral("op-other");
    awaitTask(store.saveWalkaroundDraft(other.toJson()));

    open();
    EXPECT_TRUE(screen()->touched().isEmpty());
    EXPECT_TRUE(screen()->statusMessage().isEmpty());
    const std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->vehicleId, kUntyped);
    // Taking over this old start would open the submit gate at once, so a new walkaround must get
    // a start of its own.
    EXPECT_NE(stored->startedAt, other.startedAt);
    // The id marks one submission across its retries, so it must not pass from one vehicle's check
    // to another's.
    EXPECT_EQ(stored->clientOperationId, std::nullopt);
}

TEST_F(ChecklistScreenTest, SendFromTurnsToSubmitCheckByItselfWhenTheFifteenMinutesPass)
{
    // Installed before open(), so that the timer the screen sets for its gate runs under the
    // test's control.
    testsupport::ManualTimers timers;
    const platform::DateTime started = platform::DateTime::nowLocal().addMinutes(-12);
    WalkaroundDraft stored;
    stored.vehicleId = kUntyped;
    stored.resumeStep = WalkaroundResumeStep::checklist;
    stored.startedAt = started.toIso8601String();
    awaitTask(store.saveWalkaroundDraft(stored.toJson()));

    open();
    EXPECT_EQ(submitText(), WalkaroundSubmitGate::readyAtLabel(started));
    EXPECT_TRUE(submitText().startsWith(QStringLiteral("Send from ")));
    // Twelve of the fifteen minutes have gone, which leaves three; the extra second puts the time
    // past the edge. Nothing is clicked in between, so the new text comes from the gate's own
    // timer.
    timers.advance(std::chrono::minutes(3) + std::chrono::seconds(1));
    EXPECT_EQ(submitText(), QStringLiteral("Submit check"));
}

TEST_F(ChecklistScreenTest, APassDropsTheDefectsNotesAndTyreEntriesAndADefectAgainStartsClean)
{
    open();
    ChecklistItemCard *plain = nullptr;
    ChecklistItemCard *tyre = nullptr;
    for (ChecklistSectionCard *section : screen()->sectionCards()) {
        if (!section->isExpanded())
            QTest::mouseClick(section->headerButton(), Qt::LeftButton);
        for (ChecklistItemCard *card : section->cards()) {
            for (const ChecklistItem &item : screen()->items()) {
                if (item.id != card->itemId())
                    continue;
                // A reference to one of the two pointers above, chosen by the kind of item. It is
                // filled while still null, so both end up at the first card of their kind.
                ChecklistItemCard *&slot
                    = TyreChecklistHelper::requiresPositionedDefect(item) ? tyre : plain;
                if (!slot)
                    slot = card;
            }
        }
    }
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(tyre, nullptr);
    QTest::mouseClick(plain->answerControl()->defectButton(), Qt::LeftButton);
    QTest::keyClicks(plain->defectPanel()->descriptionEdit(), "Scratched");
    QTest::mouseClick(tyre->answerControl()->defectButton(), Qt::LeftButton);
    settle();
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->itemNotes.value(plain->itemId()), QStringLiteral("Scratched"));
    // The tyre entries are keyed by std::string, unlike the notes and statuses, which take a
    // QString.
    const std::string tyreKey = tyre->itemId().toStdString();
    ASSERT_TRUE(stored->tyreDefectEntries.contains(tyreKey));
    EXPECT_EQ(stored->tyreDefectEntries[tyreKey].size(), 1u) << "one empty entry to fill in";

    QTest::mouseClick(plain->answerControl()->okButton(), Qt::LeftButton);
    QTest::mouseClick(tyre->answerControl()->okButton(), Qt::LeftButton);
    // The defect is chosen again without typing anything. Notes found in the draft after this
    // could only be the old ones, left over from before the pass. The tyre item stays passed, to
    // show that its entries go as well.
    QTest::mouseClick(plain->answerControl()->defectButton(), Qt::LeftButton);
    settle();
    stored = draft();
    ASSERT_TRUE(stored.has_value());
    // Checks that the key itself is gone; a value() lookup would read the same for a missing note
    // and an empty one.
    EXPECT_FALSE(stored->itemNotes.contains(plain->itemId()));
    EXPECT_FALSE(stored->tyreDefectEntries.contains(tyreKey));
    EXPECT_EQ(stored->itemStatuses.value(plain->itemId()), ChecklistItemStatus::fault);
    EXPECT_EQ(stored->itemStatuses.value(tyre->itemId()), ChecklistItemStatus::clear);
}

TEST_F(ChecklistScreenTest, ARefusedSubmissionKeepsTheWholeDraftAndTheRetrySendsTheSameId)
{
    storeDraftStartedMinutesAgo(20);
    open();
    const QString defectId = answerAllWithOneDefect("Cracked lens");
    // From here the backend answers the submission with an error, while its other functions go on
    // working.
    refuse(QStringLiteral("submit_walkaround"), QStringLiteral("Server unavailable"),
           QStringLiteral("XX000"));
    submit();
    EXPECT_EQ(screen()->statusMessage(),
              QStringLiteral("Submit failed \u2014 checklist kept on this device. Try again."));
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    // The id is stored even though the submission failed. Without it a retry after a restart would
    // go out as a new check.
    ASSERT_TRUE(stored->clientOperationId.has_value());
    // The defect stays a defect on the device, its notes with it.
    EXPECT_EQ(stored->itemStatuses.value(defectId), ChecklistItemStatus::fault);
    EXPECT_EQ(stored->itemNotes.value(defectId), QStringLiteral("Cracked lens"));
    // All 24 answers are still there, the 23 passes as well as the defect.
    EXPECT_EQ(stored->touched.size(), 24);

    // After a restart the answers come back and the retry goes through under the first id.
    open();
    for (const ChecklistItem &item : screen()->items())
        EXPECT_EQ(item.status,
                  item.id == defectId ? ChecklistItemStatus::fault : ChecklistItemStatus::clear);
    // Registers the working functions again in place of the refusing one, so the next attempt can
    // succeed.
    localbackend::functions::registerCheckFunctions(backend());
    submit();
    // The log holds the refused attempt too, so two requests are expected: the first from the
    // earlier screen, the second from the reopened one.
    const QList<Json> sent = sentTo(QStringLiteral("submit_walkaround"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(platform::json::stringAt(sent.at(0), "p_client_operation_id"),
              *stored->clientOperationId);
    EXPECT_EQ(platform::json::stringAt(sent.at(1), "p_client_operation_id"),
              *stored->clientOperationId);
    EXPECT_TRUE(router->currentLocation().startsWith(QStringLiteral("/driver/check-complete")))
        << snack().toStdString();
    // 24 items less the one defect.
    EXPECT_TRUE(router->currentLocation().contains(QStringLiteral("okCount=23")));
    EXPECT_TRUE(router->currentLocation().contains(QStringLiteral("defectCount=1")));
    // The draft is dropped only once the check is in; a draft left behind would be offered as an
    // unfinished walkaround.
    EXPECT_FALSE(draft().has_value());
}

TEST_F(ChecklistScreenTest, AnUnansweredItemIsOpenedAndNothingIsSent)
{
    storeDraftStartedMinutesAgo(20);
    open();
    answerAllWithOneDefect("Cracked lens");
    // One item taken back: a fresh screen over a draft without the last item's answer.
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    // Removed from the touched list and from the statuses, so no trace of the answer is left for
    // the screen to restore.
    const QString missing = stored->touched.takeLast();
    stored->itemStatuses.remove(missing);
    awaitTask(store.saveWalkaroundDraft(stored->toJson()));
    open();
    // Closes whatever is open, so that a section found open afterwards was opened by the attempt
    // to submit.
    for (ChecklistSectionCard *section : screen()->sectionCards()) {
        if (section->isExpanded())
            QTest::mouseClick(section->headerButton(), Qt::LeftButton);
    }
    // No request is started for an incomplete list, so the wait inside submit() ends straight
    // away.
    submit();
    EXPECT_TRUE(sentTo(QStringLiteral("submit_walkaround")).isEmpty());
    bool opened = false;
    for (ChecklistSectionCard *section : screen()->sectionCards()) {
        for (ChecklistItemCard *card : section->cards()) {
            if (card->itemId() == missing)
                opened = section->isExpanded();
        }
    }
    EXPECT_TRUE(opened);
}

TEST_F(ChecklistScreenTest, ADefectKeepsTheFirstThreePhotosPickedAndRemovingOneKeepsTheRest)
{
    open();
    ChecklistItemCard *card = firstCard(false);
    ASSERT_NE(card, nullptr);
    const QString id = card->itemId();
    QTest::mouseClick(card->answerControl()->defectButton(), Qt::LeftButton);
    settle();
    pickPhotosIn(card->defectPanel(), 2);
    ASSERT_TRUE(pumpUntil([&] { return screen()->photos().value(id).size() == 2; }));
    // A copy of the two pictures, compared below after more are added and one is removed.
    const QList<QByteArray> firstTwo = screen()->photos().value(id);
    pickPhotosIn(card->defectPanel(), 2);
    // Two more are picked but only one place is free, so 2 + 2 ends at 3: the first two stay in
    // front and one of the new ones is dropped.
    ASSERT_TRUE(pumpUntil([&] { return screen()->photos().value(id).size() == 3; }));
    EXPECT_EQ(screen()->photos().value(id).mid(0, 2), firstTwo);
    // The tiles are redrawn on the next turn of the event loop, so without this the add tile of
    // the earlier state could still be found.
    testsupport::drainEvents();
    EXPECT_EQ(card->defectPanel()->findChild<AddPhotoTile *>(), nullptr) << "three is the most";
    const QList<PhotoThumbnail *> thumbnails
        = card->defectPanel()->findChildren<PhotoThumbnail *>();
    ASSERT_EQ(thumbnails.size(), 3);
    QTest::mouseClick(thumbnails.at(0)->removeButton(), Qt::LeftButton);
    EXPECT_EQ(screen()->photos().value(id), screen()->photos().value(id).mid(0, 2));
    // With the first photo removed the second moves to the front. The two were made with different
    // widths, so the comparison tells them apart.
    EXPECT_EQ(screen()->photos().value(id).first(), firstTwo.at(1));
    QTest::mouseClick(
        card->defectPanel()->findChild<QPushButton *>(QStringLiteral("removeAllPhotosButton")),
        Qt::LeftButton);
    // The item's key is gone from the map, not left there with an empty list.
    EXPECT_FALSE(screen()->photos().contains(id));

    // A pass takes photos picked for the defect with it.
    pickPhotosIn(card->defectPanel(), 1);
    ASSERT_TRUE(pumpUntil([&] { return screen()->photos().contains(id); }));
    // The photos are dropped as part of the click itself, so the check below needs no wait.
    QTest::mouseClick(card->answerControl()->okButton(), Qt::LeftButton);
    EXPECT_FALSE(screen()->photos().contains(id));
}

TEST_F(ChecklistScreenTest, AfterARestartTheItemsWhosePhotosWereLostAreNamedToAddThemAgain)
{
    open();
    ChecklistItemCard *card = firstCard(false);
    ASSERT_NE(card, nullptr);
    const QString id = card->itemId();
    // The banner names the item by its title, so the title is looked up now and used to build the
    // expected text.
    QString title;
    for (const ChecklistItem &item : screen()->items()) {
        if (item.id == id)
            title = item.title;
    }
    QTest::mouseClick(card->answerControl()->defectButton(), Qt::LeftButton);
    QTest::keyClicks(card->defectPanel()->descriptionEdit(), "Mirror cracked");
    settle();
    pickPhotosIn(card->defectPanel(), 1);
    ASSERT_TRUE(pumpUntil([&] { return screen()->photos().value(id).size() == 1; }));
    settle();
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    // Joining the list and comparing it with one id checks both the content and the length: a
    // second entry would add a comma.
    EXPECT_EQ(stored->itemsWithPhotos.join(u','), id);

    // The restart keeps the answer and the notes; the photo is gone and the banner says where.
    const QString restored = QStringLiteral("Restored in-progress checklist from this device. "
                                            "Photos are not kept on the device: add them again "
                                            "to ")
        + title + QLatin1Char('.');
    open();
    EXPECT_TRUE(screen()->photos().isEmpty());
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(screen()->statusMessage().toStdString(), restored.toStdString());
    for (const ChecklistItem &item : screen()->items()) {
        if (item.id == id) {
            EXPECT_EQ(item.status, ChecklistItemStatus::fault);
            EXPECT_EQ(item.defectNotes, QStringLiteral("Mirror cracked"));
        }
    }
    // Until the photo is picked again a second restart still names the item; a pass ends it.
    open();
    EXPECT_EQ(screen()->statusMessage().toStdString(), restored.toStdString());
    // Looked up again, because the earlier card was destroyed with its view. The next line makes
    // sure it is the same item before it is answered.
    card = firstCard(false);
    ASSERT_EQ(card->itemId(), id);
    // A passed item needs no photos, so the pass takes it off the list and a further restart would
    // have nothing to ask for.
    QTest::mouseClick(card->answerControl()->okButton(), Qt::LeftButton);
    settle();
    stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->itemsWithPhotos.isEmpty());
}

TEST_F(ChecklistScreenTest, TyreEntriesAreAddedAndRemovedButTheLastOneStays)
{
    open();
    ChecklistItemCard *card = firstCard(true);
    ASSERT_NE(card, nullptr);
    const QString id = card->itemId();
    QTest::mouseClick(card->answerControl()->defectButton(), Qt::LeftButton);
    ASSERT_NE(card->tyreDefectPanel(), nullptr);
    // Choosing the defect gives one empty entry to start with, so one press of the add button
    // makes two.
    QTest::mouseClick(
        card->tyreDefectPanel()->findChild<QPushButton *>(QStringLiteral("addEntryButton")),
        Qt::LeftButton);
    settle();
    EXPECT_EQ(screen()->tyreEntries().value(id).size(), 2);
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->tyreDefectEntries[id.toStdString()].size(), 2u);

    // Typed into the second entry, then the first removed: the typed one is what is left.
    QList<TyreDefectEntryCard *> entries = card->tyreDefectPanel()->cards();
    ASSERT_EQ(entries.size(), 2);
    // Typing in the second entry marks it. Were the wrong one removed below, the count would still
    // be right but the description would be missing.
    QTest::keyClicks(entries.at(1)->findChild<QPlainTextEdit *>(QStringLiteral("descriptionEdit")),
                     "Bulge");
    QTest::mouseClick(entries.at(0)->findChild<QToolButton *>(QStringLiteral("removeEntryButton")),
                      Qt::LeftButton);
    settle();
    ASSERT_EQ(screen()->tyreEntries().value(id).size(), 1);
    EXPECT_EQ(screen()->tyreEntries().value(id).first().description, QStringLiteral("Bulge"));
    stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->tyreDefectEntries[id.toStdString()].size(), 1u);
    // The entry cards are redrawn on the next turn of the event loop; before that the panel may
    // still list the removed one.
    testsupport::drainEvents();
    QList<TyreDefectEntryCard *> left;
    for (TyreDefectEntryCard *entry : card->tyreDefectPanel()->cards())
        left.append(entry);
    ASSERT_EQ(left.size(), 1);
    // Asks about visibility relative to the entry's own card, so the answer is about the button
    // being hidden and not about a closed section or a card scrolled out of sight.
    EXPECT_FALSE(left.first()
                     ->findChild<QToolButton *>(QStringLiteral("removeEntryButton"))
                     ->isVisibleTo(left.first()));
}

TEST_F(ChecklistScreenTest, GeneralNotesAreSavedAsTypedComeBackAndAreSentAsADefect)
{
    storeDraftStartedMinutesAgo(20);
    open();
    // Typed with spaces at both ends to show that the stored text is trimmed. No answer is given
    // first, so the save has to come from the typing itself.
    QTest::keyClicks(screen()->generalNotesEdit(), "  Seat belt frayed  ");
    settle();
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->generalDefectNotes, QStringLiteral("Seat belt frayed"))
        << "the app may be closed before any other change";

    // Every item passes; the notes stay with the saves the answers make.
    for (ChecklistSectionCard *section : screen()->sectionCards()) {
        if (!section->isExpanded())
            QTest::mouseClick(section->headerButton(), Qt::LeftButton);
        for (ChecklistItemCard *card : section->cards())
            QTest::mouseClick(card->answerControl()->okButton(), Qt::LeftButton);
    }
    settle();
    stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->generalDefectNotes, QStringLiteral("Seat belt frayed"));

    // The restored draft keeps its start of 20 minutes ago, so the submit button is open on this
    // screen too.
    open();
    EXPECT_EQ(screen()->generalNotesEdit()->toPlainText(), QStringLiteral("Seat belt frayed"));
    submit();
    ASSERT_TRUE(router->currentLocation().startsWith(QStringLiteral("/driver/check-complete")))
        << snack().toStdString();
    const QString done = router->currentLocation();
    // The general notes are not counted as an item defect: 24 passes and 0 defects, with a flag of
    // their own. Even so the check is sent below with the status defectReported.
    EXPECT_TRUE(done.contains(QStringLiteral("okCount=24"))) << done.toStdString();
    EXPECT_TRUE(done.contains(QStringLiteral("defectCount=0"))) << done.toStdString();
    EXPECT_TRUE(done.contains(QStringLiteral("hasGeneralDefectNotes=true"))) << done.toStdString();
    const Json sent = sentOnceTo(QStringLiteral("submit_walkaround"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_status"), QStringLiteral("defectReported"));
    // Searched as text, so the test asks for the entry and its words to be in the snapshot without
    // fixing where they stand.
    const std::string snapshot = sent.value("p_checklist_snapshot", Json()).dump();
    EXPECT_NE(snapshot.find("general-defect-notes"), std::string::npos);
    EXPECT_NE(snapshot.find("Seat belt frayed"), std::string::npos);
}

TEST_F(ChecklistScreenTest, AVehicleWithoutATypeIsWarnedAboutAndOneWithoutAdBlueReadsNotApplicable)
{
    const QString electric = QStringLiteral("5a000000-0000-4000-8000-0000000000c3");
    // The same row as the other vans plus a type and a fuel. Those two keys are what separate the
    // two halves of this test.
    Json row = untypedVanRow(electric, "EV12 CCC");
    row["vehicle_type"] = "van";
    row["fuel_type"] = "electric";
    seed(QStringLiteral("vehicles"), row);
    open();
    ASSERT_TRUE(screen()->vehicleTypeWarning().has_value());
    EXPECT_TRUE(screen()->vehicleTypeWarning()->startsWith(
        QStringLiteral("This vehicle has no type set.")));
    auto *banner
        = screen()->findChild<ChecklistBanner *>(QStringLiteral("vehicleTypeWarningBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisibleTo(screen()));
    // This van's row names no fuel, so the level handed over by the route is kept.
    EXPECT_EQ(screen()->adblueLevel(), QStringLiteral("full"));

    // push() passes the AdBlue level full for this vehicle as well, so the value na below is the
    // screen's own, taken from the vehicle being electric.
    open(electric);
    EXPECT_FALSE(screen()->vehicleTypeWarning().has_value());
    EXPECT_FALSE(screen()
                     ->findChild<ChecklistBanner *>(QStringLiteral("vehicleTypeWarningBanner"))
                     ->isVisibleTo(screen()));
    EXPECT_EQ(screen()->adblueLevel(), QStringLiteral("na"));
    const std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->adblueLevel, QStringLiteral("na"));
}

TEST_F(ChecklistScreenTest, ReturningToTheForegroundOpensAGateThatRanOutMeanwhile)
{
    // Twelve minutes in, so three are left when the screen opens.
    const platform::DateTime started = platform::DateTime::nowLocal().addMinutes(-12);
    WalkaroundDraft stored;
    stored.vehicleId = kUntyped;
    stored.resumeStep = WalkaroundResumeStep::checklist;
    stored.startedAt = started.toIso8601String();
    awaitTask(store.saveWalkaroundDraft(stored.toJson()));
    open();
    EXPECT_TRUE(submitText().startsWith(QStringLiteral("Send from ")));
    EXPECT_FALSE(screen()->bottomBar()->submitButton()->isEnabled());
    // Suspended apps run no timers: the clock moves on without the gate's timer firing.
    platform::Clock::setFixedNow(platform::Clock::nowUtc().addSeconds(4 * 60));
    // The signals are emitted by hand to play the app leaving and returning. Leaving must not
    // refresh the button; returning must.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(submitText().startsWith(QStringLiteral("Send from ")));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(submitText(), QStringLiteral("Submit check"));
    EXPECT_TRUE(screen()->bottomBar()->submitButton()->isEnabled());
    // The fixed time holds for the whole process and would stop the clock for later tests. Between
    // setting it and this line there are only EXPECTs, so the reset is reached even when a check
    // fails.
    platform::Clock::reset();
}

TEST_F(ChecklistScreenTest, AnUnansweredItemIsScrolledToButAMissingReadingMovesNothing)
{
    struct Case
    {
        const char *name;
        std::optional<QString> fuelLevel;
        bool scrolls;
    };
    for (const Case &c : {Case{"unanswered item", QStringLiteral("half"), true},
                          Case{"missing fuel too", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        // A new set for each case, in place before open() so that the screen's timers are under
        // the test's control.
        testsupport::ManualTimers timers;
        storeDraftStartedMinutesAgo(20);
        // Set before open(), which hands it to the screen through the route. In the second case
        // both the fuel and an item are missing, and the reading takes precedence: the list stays
        // where it is.
        routeFuelLevel = c.fuelLevel;
        open();
        // The last card of the last section is the furthest down, so reaching it from the top
        // needs a real scroll.
        ChecklistItemCard *missing = screen()->sectionCards().last()->cards().last();
        for (ChecklistSectionCard *section : screen()->sectionCards()) {
            if (!section->isExpanded())
                QTest::mouseClick(section->headerButton(), Qt::LeftButton);
            for (ChecklistItemCard *card : section->cards()) {
                if (card != missing)
                    QTest::mouseClick(card->answerControl()->okButton(), Qt::LeftButton);
            }
        }
        settle();
        QScrollBar *bar = view->findChild<DriverPageFrame *>()->scrollArea()->verticalScrollBar();
        // Back to the top, so that any offset found later comes from the attempt to submit and not
        // from the clicks above.
        bar->setValue(0);
        QTest::mouseClick(screen()->bottomBar()->submitButton(), Qt::LeftButton);
        // The first drain lets the screen react to the click, the timers then carry the reveal
        // past its end, and the second drain handles what that set off. The reveal is checked to
        // have stopped before the offset is measured.
        testsupport::drainEvents();
        timers.advance(std::chrono::milliseconds(300));
        testsupport::drainEvents();
        EXPECT_TRUE(sentTo(QStringLiteral("submit_walkaround")).isEmpty());
        if (c.scrolls) {
            ASSERT_NE(screen()->revealAnimation(), nullptr);
            EXPECT_EQ(screen()->revealAnimation()->state(), QAbstractAnimation::Stopped);
            // The card sits 12% of the free height below the top of the view.
            QScrollArea *area = view->findChild<DriverPageFrame *>()->scrollArea();
            // Measured within the scrolled content, so the figure doesn't depend on where the list
            // stands now.
            const int top = missing->mapTo(area->widget(), QPoint(0, 0)).y();
            // The free height is what the view has left beside the card, or 0 for a card taller
            // than the view, which is then put right at the top.
            const int room = std::max(0, area->viewport()->height() - missing->height());
            EXPECT_GT(bar->value(), 0);
            // For example a card at 2000 and 200 high in a view of 700 has 500 free; 12% of that
            // is 60, so the list stands at 1940. The bounds keep the value in the bar's range,
            // which matters here because the last card may lie too near the end to be brought that
            // high.
            EXPECT_EQ(bar->value(), qBound(0, top - qRound(0.12 * room), bar->maximum()));
        } else {
            EXPECT_EQ(screen()->revealAnimation(), nullptr);
            EXPECT_EQ(bar->value(), 0);
        }
    }
}

TEST_F(ChecklistScreenTest, AStoredOffsetIsScrolledBackToAndWithoutOneTheResumeSection)
{
    storeDraftStartedMinutesAgo(20);
    open();
    // A section in the middle lies far enough down that returning to it has to move the list.
    const int middle = int(screen()->sectionCards().size() / 2);
    ChecklistSectionCard *section = screen()->sectionCards().at(middle);
    if (!section->isExpanded())
        QTest::mouseClick(section->headerButton(), Qt::LeftButton);
    QTest::mouseClick(section->cards().first()->answerControl()->okButton(), Qt::LeftButton);
    settle();
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->resumeSection, section->title());

    // Written into the draft by hand. The draft now has both an offset and a resume section, and
    // the offset is expected to win.
    stored->scrollOffset = 600;
    awaitTask(store.saveWalkaroundDraft(stored->toJson()));
    open();
    QScrollArea *area = view->findChild<DriverPageFrame *>()->scrollArea();
    ASSERT_TRUE(pumpUntil([&] { return area->verticalScrollBar()->value() > 0; }));
    // A list too short to scroll to 600 stops at its end.
    EXPECT_EQ(area->verticalScrollBar()->value(),
              std::min(600, area->verticalScrollBar()->maximum()));

    // The same draft without its offset. The resume section is still in it and becomes the place
    // to return to.
    stored->scrollOffset.reset();
    awaitTask(store.saveWalkaroundDraft(stored->toJson()));
    open();
    // Fetched again, since open() has replaced the view the earlier pointer belonged to.
    area = view->findChild<DriverPageFrame *>()->scrollArea();
    ASSERT_TRUE(pumpUntil([&] { return area->verticalScrollBar()->value() > 0; }));
    // The section's card sits 8% of the free height below the top of the view.
    ChecklistSectionCard *resumed = screen()->sectionCards().at(middle);
    const int top = resumed->mapTo(area->widget(), QPoint(0, 0)).y();
    const int room = std::max(0, area->viewport()->height() - resumed->height());
    // For example a section at 1500 and 300 high in a view of 700 has 400 free; 8% of that is 32,
    // so the list stands at 1468, unless its end comes first.
    EXPECT_EQ(area->verticalScrollBar()->value(),
              qBound(0, top - qRound(0.08 * room), area->verticalScrollBar()->maximum()));
}

TEST_F(ChecklistScreenTest, ASectionAnsweredInTheRestoredDraftStartsClosedUntilTapped)
{
    open();
    ChecklistSectionCard *section = screen()->sectionCards().first();
    ASSERT_TRUE(section->isExpanded());
    // Answers the whole first section and no other, so after the restart one section is complete
    // and the next is still open for work.
    for (ChecklistItemCard *card : section->cards())
        QTest::mouseClick(card->answerControl()->okButton(), Qt::LeftButton);
    settle();
    // Answering never closes the section the driver is working in.
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(section->summaryText(), QStringLiteral("Complete \u2014 tap to collapse"));

    open();
    ChecklistSectionCard *restored = screen()->sectionCards().first();
    EXPECT_FALSE(restored->isExpanded());
    EXPECT_EQ(restored->summaryText(), QStringLiteral("Complete \u2014 tap to review"));
    // The sections still to answer open as before.
    EXPECT_TRUE(screen()->sectionCards().at(1)->isExpanded());
    // Closing a complete section is just how it starts: a tap opens it again and its summary
    // changes to match.
    QTest::mouseClick(restored->headerButton(), Qt::LeftButton);
    EXPECT_TRUE(restored->isExpanded());
    EXPECT_EQ(restored->summaryText(), QStringLiteral("Complete \u2014 tap to collapse"));
}

TEST_F(ChecklistScreenTest, AScrollOfAnyKindIsSavedOnceTheListComesToRest)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough, as the lambdas below capture nothing. Each one moves
        // the list down in its own way.
        void (*scroll)(QScrollArea *area);
    };
    const Case cases[] = {
        {"mouse wheel",
         [](QScrollArea *area) {
             // The middle of the view, so the wheel event has a position inside the list.
             const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
             // A wheel notch is 120 units in Qt, so -360 is three notches, the minus sign meaning
             // down.
             QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(area->viewport(), &wheel);
         }},
        {"page down key", [](QScrollArea *area) { QTest::keyClick(area, Qt::Key_PageDown); }},
        // A touch flick moves the list through its scroll bar's value.
        {"touch flick",
         [](QScrollArea *area) {
             QScrollBar *bar = area->verticalScrollBar();
             // Five steps of 80, ending at 400 or at the end of the list if that comes first. The
             // values on the way must not be saved one by one.
             for (int step = 1; step <= 5; ++step)
                 bar->setValue(step * 80);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Installed before the screen opens, so its save delay passes only when the test advances
        // it.
        testsupport::ManualTimers timers;
        // Each case starts at the top, with no place of an earlier one to restore.
        awaitTask(store.clearWalkaroundDraft());
        open();
        QScrollArea *area = view->findChild<DriverPageFrame *>()->scrollArea();
        QScrollBar *bar = area->verticalScrollBar();
        // Until the list is laid out and longer than the view there is nothing to scroll, and the
        // gestures below would have no effect.
        ASSERT_TRUE(pumpUntil([&] { return bar->maximum() > 0; }));
        // Setting the bar may itself start the save delay, so the delay is run out and the save
        // finished here. What is saved after the gesture then belongs to the gesture.
        bar->setValue(0);
        timers.advance(ChecklistScreen::scrollSaveDelay);
        settle();
        c.scroll(area);
        const int reached = bar->value();
        ASSERT_GT(reached, 0);
        // Still moving: nothing is written yet.
        testsupport::drainEvents();
        settle();
        // The work in flight has settled and the delay has not passed, so the draft must not hold
        // the new place yet.
        EXPECT_NE(draft()->scrollOffset, std::optional<double>(reached));
        // One full delay with no further movement counts as rest, and the place is then written.
        timers.advance(ChecklistScreen::scrollSaveDelay);
        settle();
        EXPECT_EQ(draft()->scrollOffset, std::optional<double>(reached));
    }
}

TEST_F(ChecklistScreenTest,
       APhotoThatFailsToAttachKeepsEverythingAndTheRetryCompletesUnderTheSameId)
{
    storeDraftStartedMinutesAgo(20);
    open();
    const QString defectId = answerAllWithOneDefect("Cracked lens");
    // The helper answers with an id, so the card to add photos to is looked up by it.
    ChecklistItemCard *card = nullptr;
    for (ChecklistSectionCard *section : screen()->sectionCards()) {
        for (ChecklistItemCard *candidate : section->cards()) {
            if (candidate->itemId() == defectId)
                card = candidate;
        }
    }
    ASSERT_NE(card, nullptr);
    pickPhotosIn(card->defectPanel(), 2);
    ASSERT_TRUE(pumpUntil([&] { return screen()->photos().value(defectId).size() == 2; }));
    // The second photo's registration fails after its upload, as a dropped connection would.
    int registrations = 0;
    // Takes the place of the backend's own function and counts its calls. The first photo is
    // stored as a row and its id answered, the second call throws. The counter is captured by
    // reference, so it has to live for as long as this handler can be called.
    backend().registerRpc(QStringLiteral("register_defect_attachment"),
                          [&registrations, this](const localbackend::RpcCall &call) -> Json {
                              if (++registrations == 2)
                                  throw platform::RestError(QStringLiteral("network timeout"),
                                                            QStringLiteral("57014"));
                              Json row{{"company_id", kCompanyA},
                                       {"defect_id", call.params["p_defect_id"]},
                                       {"check_id", call.params["p_check_id"]},
                                       {"storage_path", call.params["p_storage_path"]},
                                       {"file_name", call.params["p_file_name"]}};
                              return seed(QStringLiteral("defect_attachments"), row).front()["id"];
                          });
    submit();
    EXPECT_EQ(screen()->statusMessage(),
              QStringLiteral("Submit failed \u2014 checklist kept on this device. Try again."));
    // Still on the checklist: the check itself was accepted, but the submission counts as failed
    // until its photos are attached too.
    EXPECT_TRUE(router->currentLocation().startsWith(QStringLiteral("/driver/checklist")));
    // Both photos stay with the screen, including the one already attached, so the retry has the
    // full set to work from.
    EXPECT_EQ(screen()->photos().value(defectId).size(), 2);
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(stored->clientOperationId.has_value());
    EXPECT_EQ(stored->itemStatuses.value(defectId), ChecklistItemStatus::fault);
    EXPECT_EQ(stored->itemNotes.value(defectId), QStringLiteral("Cracked lens"));
    // A second store object reads the same device preferences, so it sees what the screen recorded
    // there.
    PendingOperationsStore sentIds;
    // The id must not be marked as done while a photo is outstanding.
    EXPECT_FALSE(awaitTask(sentIds.hasClientOperation(*stored->clientOperationId)));
    ASSERT_EQ(backend().rows(QStringLiteral("defects")).size(), 1);
    EXPECT_EQ(platform::json::stringAt(backend().rows(QStringLiteral("defects")).front(),
                                       "checklist_item_id"),
              defectId);
    // The first photo went through before the failure, so the retry starts from a half finished
    // state.
    EXPECT_EQ(backend().rows(QStringLiteral("defect_attachments")).size(), 1);

    // Puts the backend's own attachment function back, along with the other check functions.
    localbackend::functions::registerCheckFunctions(backend());
    submit();
    ASSERT_TRUE(router->currentLocation().startsWith(QStringLiteral("/driver/check-complete")))
        << snack().toStdString();
    // The retry sends the whole check again under the first id. The backend holds one check and
    // one defect afterwards, so the repeated request did not create a second of either.
    const QList<Json> sent = sentTo(QStringLiteral("submit_walkaround"));
    ASSERT_EQ(sent.size(), 2);
    for (const Json &attempt : sent)
        EXPECT_EQ(platform::json::stringAt(attempt, "p_client_operation_id"),
                  *stored->clientOperationId);
    EXPECT_EQ(backend().rows(QStringLiteral("walkaround_checks")).size(), 1);
    EXPECT_EQ(backend().rows(QStringLiteral("defects")).size(), 1);
    QStringList names;
    for (const Json &row : backend().rows(QStringLiteral("defect_attachments")))
        names.append(platform::json::stringAt(row, "file_name"));
    // One row for each photo, in order. The first was attached in both attempts' reach, and a
    // duplicate would show here as a third name.
    EXPECT_EQ(names, (QStringList{"photo_0.jpg", "photo_1.jpg"}));
    EXPECT_TRUE(awaitTask(sentIds.hasClientOperation(*stored->clientOperationId)));
    EXPECT_FALSE(draft().has_value());
}

TEST_F(ChecklistScreenTest, TreadDepthsTravelOnlyWhereTheCompanyAsksForThemAndAreThenNeeded)
{
    struct Case
    {
        const char *name;
        bool required;
        bool readingsStored;
        bool sent;
        // How many readings the sent snapshot should hold; not looked at in a case where nothing
        // is sent.
        size_t treadSent;
    };
    // Tread checks are enabled in all three cases and only the requirement changes. Required with
    // readings sends four, required without readings stops the submission, and not required sends
    // the check but leaves the stored readings out.
    const Case cases[] = {
        {"asked for and taken", true, true, true, 4},
        {"asked for, none taken", true, false, false, 0},
        {"not asked for, some in the draft", false, true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setCompanyColumn("enable_tyre_tread_depth_checks", true);
        setCompanyColumn("require_tyre_tread_depth_on_walkaround", c.required);
        // Clears the check and the requests of the case before, so that the count below belongs to
        // this case alone.
        backend().clearTable(QStringLiteral("walkaround_checks"));
        backend().clearRequestLog();
        WalkaroundDraft stored;
        stored.vehicleId = kUntyped;
        stored.resumeStep = WalkaroundResumeStep::checklist;
        stored.startedAt = platform::DateTime::nowLocal().addMinutes(-20).toIso8601String();
        if (c.readingsStored) {
            // Gives each position of this layout the same reading, so nothing required is missing.
            // The four readings expected in the first case are these.
            for (const QString &position : TyreTreadDepth::positions(false, false))
                stored.tyreTreadDepths.append(TyreTreadReading{position, 5.5, false});
        }
        awaitTask(store.saveWalkaroundDraft(stored.toJson()));
        open();
        EXPECT_EQ(screen()->treadRequired(), c.required);
        answerAllWithOneDefect("Cracked lens");
        submit();
        const QList<Json> sent = sentTo(QStringLiteral("submit_walkaround"));
        ASSERT_EQ(sent.size(), c.sent ? 1 : 0) << snack().toStdString();
        if (!c.sent)
            continue;
        const Json snapshot = sent.front().value("p_checklist_snapshot", Json());
        // Falls back to an empty array when the snapshot or its tread key is absent, so that
        // leaving the key out and sending an empty list both count as 0.
        const Json tread = snapshot.is_object() ? snapshot.value("tyreTreadDepths", Json::array())
                                                : Json::array();
        EXPECT_EQ(tread.size(), c.treadSent);
    }
}

TEST_F(ChecklistScreenTest, ADraftStoreThatFailsWhileLoadingIsReportedInTheBanner)
{
    const std::shared_ptr<platform::PreferencesStore> real
        = platform::PlatformServices::preferences();
    // Swapped in before open(), so the failure strikes while the screen loads and first saves its
    // draft.
    platform::PlatformServices::setPreferences(std::make_shared<DraftRefusingPreferences>(real));
    open();
    // Put back before anything is checked, so the rest of the test and the teardown work on the
    // real store. A failed ASSERT inside open() returns from open() alone, so this line is still
    // reached.
    platform::PlatformServices::setPreferences(real);
    // The text of the exception, disk full, is not shown to the driver.
    EXPECT_EQ(screen()->statusMessage(),
              QStringLiteral("Could not load checklist template. Something went wrong."));
    auto *banner = screen()->findChild<ChecklistBanner *>(QStringLiteral("checklistStatusBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisibleTo(screen()));
    // The placeholder has to go after a failed load as well, or the banner would stand over a page
    // that seems to be loading still.
    EXPECT_FALSE(screen()->loadingSkeleton()->isVisibleTo(screen()));
}

TEST_F(ChecklistScreenTest, TheHeaderNamesTheVehicleWhenTheWalkaroundBeganAndItsMileage)
{
    // Earlier than the opening of the screen, so the chip can be seen to show when the walkaround
    // began and not when this step was opened.
    const platform::DateTime started = platform::DateTime::nowLocal().addMinutes(-5);
    WalkaroundDraft stored;
    stored.vehicleId = kUntyped;
    stored.resumeStep = WalkaroundResumeStep::checklist;
    stored.startedAt = started.toIso8601String();
    awaitTask(store.saveWalkaroundDraft(stored.toJson()));
    open();
    auto *header = screen()->findChild<ChecklistHeader *>();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isVisibleTo(screen()));
    EXPECT_EQ(header->findChild<QLabel *>(QStringLiteral("headerRegistrationLabel"))->text(),
              QStringLiteral("CL12 AAA"));
    EXPECT_EQ(header->startChip()->text(),
              QStringLiteral("Started ") + formatChecklistDateTime(started));
    // The route carries the bare figure 1200; the screen groups the thousands and adds the unit,
    // miles in this van's row.
    EXPECT_EQ(header->mileageChip()->text(), QStringLiteral("1,200 mi"));
}

TEST_F(ChecklistScreenTest, OnAWideWindowTheListIsAColumnOf1040CentredAndOnAPhoneItFills)
{
    open();
    struct Case
    {
        const char *name;
        int width;
        bool capped;
    };
    for (const Case &c : {Case{"wide window", 1600, true}, Case{"desktop window", 1000, false},
                          Case{"phone", 412, false}}) {
        SCOPED_TRACE(c.name);
        // The same screen is resized for each case, so the column also has to adapt when a window
        // changes size after opening.
        view->resize(c.width, 900);
        QWidget *column = screen()->findChild<QWidget *>(QStringLiteral("pageColumn"));
        ASSERT_NE(column, nullptr);
        // The scrolling page the column stands on, with its margins of 16 at each side.
        QWidget *canvas = column->parentWidget();
        // Works the width out afresh on each call, because the canvas may still be changing while
        // the layout settles. A canvas 412 wide gives 412 - 32 = 380, while in the wide window the
        // column stops at its cap.
        auto expected = [&] {
            return c.capped ? ChecklistScreen::checklistColumnWidth : canvas->width() - 32;
        };
        ASSERT_TRUE(pumpUntil([&] { return column->width() == expected(); }))
            << "column " << column->width() << " expected " << expected();
        // One pixel of slack, since centres are whole numbers and an odd difference in width can't
        // be split evenly.
        EXPECT_NEAR(column->geometry().center().x(), canvas->rect().center().x(), 1) << "centred";
        EXPECT_LE(screen()->findChild<ChecklistHeader *>()->width(), column->width());
    }
}

TEST_F(ChecklistScreenTest, ASubmissionOnAShiftStartsOneUsageThatEveryRetryReusesAndLinksTheCheck)
{
    // Switches on the step that the last check of this test counts the requests for.
    setCompanyColumn("enable_end_of_use_sweeping_mopping", true);
    // Drivers see the shifts of published weeks only.
    seed(QStringLiteral("rota_weeks"),
         Json{{"company_id", kCompanyA}, {"week_start_date", "2026-12-14"}, {"published", true}});
    storeDraftStartedMinutesAgo(20);
    open(kUntyped, checkstest::kAmysShift);
    answerAllWithOneDefect("Cracked lens");
    refuse(QStringLiteral("submit_walkaround"), QStringLiteral("Server unavailable"),
           QStringLiteral("XX000"));
    submit();
    // The usage is started before the check is sent, so it is there although the submission was
    // refused.
    ASSERT_EQ(usageRows().size(), 1);
    const Json usage = usageRows().front();
    const QString usageId = platform::json::stringAt(usage, "id");
    EXPECT_EQ(platform::json::stringAt(usage, "driver_id"), amy);
    EXPECT_EQ(platform::json::stringAt(usage, "shift_id"), checkstest::kAmysShift);
    EXPECT_EQ(platform::json::stringAt(usage, "vehicle_id"), kUntyped);
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    // The draft keeps the usage id, so a retry can name the same usage instead of starting
    // another.
    EXPECT_EQ(stored->shiftVehicleUsageId, usageId);
    EXPECT_EQ(platform::json::stringAt(sentTo(QStringLiteral("submit_walkaround")).at(0),
                                       "p_shift_vehicle_usage_id"),
              usageId);

    // A second refusal on the same screen, then a restart whose draft lost the usage id (as
    // when the usage started but the draft could not be written): the driver's active usage of
    // the vehicle on this shift is the one the check goes to.
    submit();
    EXPECT_EQ(usageRows().size(), 1);
    stored = draft();
    ASSERT_TRUE(stored.has_value());
    // Takes away the screen's own record of the usage. What is left to find it by is the row in
    // the backend.
    stored->shiftVehicleUsageId.reset();
    awaitTask(store.saveWalkaroundDraft(stored->toJson()));
    open(kUntyped, checkstest::kAmysShift);
    localbackend::functions::registerCheckFunctions(backend());
    submit();
    ASSERT_TRUE(router->currentLocation().startsWith(QStringLiteral("/driver/check-complete")))
        << snack().toStdString();
    ASSERT_EQ(usageRows().size(), 1);
    const QList<Json> sent = sentTo(QStringLiteral("submit_walkaround"));
    // Two refused attempts and the one that went through. The last one names the usage that the
    // first attempt started.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(platform::json::stringAt(sent.at(2), "p_shift_vehicle_usage_id"), usageId);
    const QList<Json> checks = backend().rows(QStringLiteral("walkaround_checks"));
    ASSERT_EQ(checks.size(), 1);
    // The link runs both ways: the check was sent with the usage's id, and the usage lists this
    // one check.
    EXPECT_EQ(usageRows().front().value("walkaround_check_ids", Json()),
              Json::array({platform::json::stringAt(checks.front(), "id").toStdString()}));
    // Three attempts, but a single allocation request.
    EXPECT_EQ(sentTo(QStringLiteral("allocate_end_of_use_sweeping_mopping")).size(), 1);
}

TEST_F(ChecklistScreenTest, WithoutAShiftNoUsageIsReadOrStarted)
{
    storeDraftStartedMinutesAgo(20);
    open();
    answerAllWithOneDefect("Cracked lens");
    // Drops what loading the screen asked for, so that the loop below looks at the requests of the
    // submission alone.
    backend().clearRequestLog();
    submit();
    ASSERT_TRUE(router->currentLocation().startsWith(QStringLiteral("/driver/check-complete")));
    EXPECT_TRUE(usageRows().empty());
    for (const localbackend::LoggedRequest &request : backend().requestLog())
        EXPECT_FALSE(request.path.contains(QStringLiteral("shift_vehicle_usage")))
            << request.path.toStdString();
}

TEST_F(ChecklistScreenTest, TheBackKeyLeavesWhileLoadingAsksOnceLoadedAndWaitsOutASubmission)
{
    // A page under the checklist, so that going back has somewhere to land.
    const QStringList under{AppRoutes::driverVehicleStatus};
    // Loading: nothing to lose yet, so back closes the step.
    push(kUntyped, std::nullopt, under);
    ASSERT_TRUE(screen()->isLoading());
    // The Escape key plays the back key here.
    QTest::keyClick(screen(), Qt::Key_Escape);
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverVehicleStatus);
    // Lets the load that was cut short run out before the next part replaces the view.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());

    // Loaded, with the readings of the earlier step: back is the cancel and asks first.
    open(kUntyped, std::nullopt, under);
    QTest::keyClick(screen(), Qt::Key_Escape);
    platform::ui::ActionDialog *asked = nullptr;
    // The question opens after the key press has been handled, so it is waited for. Until it is
    // answered the location must stay on the checklist.
    ASSERT_TRUE(pumpUntil([&] {
        asked = screen()->findChild<platform::ui::ActionDialog *>();
        return asked != nullptr && asked->isVisible();
    }));
    EXPECT_EQ(asked->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Cancel plimsorra?"));
    EXPECT_TRUE(router->currentLocation().startsWith(AppRoutes::driverChecklist));
    for (QPushButton *button : asked->actionButtons()) {
        if (button->text() == QLatin1String("Keep going"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // Waits for the question to close before the next part builds a new view and destroys this
    // dialog.
    ASSERT_TRUE(pumpUntil([&] { return !asked->isVisible(); }));

    // Submitting: back does nothing, and the driver sees the summary when it is in.
    storeDraftStartedMinutesAgo(20);
    open(kUntyped, std::nullopt, under);
    answerAllWithOneDefect("Cracked lens");
    // Clicked directly, because submit() would wait until the submission is over, and this part
    // needs the state in between.
    QTest::mouseClick(screen()->bottomBar()->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(screen()->isSubmitting());
    QTest::keyClick(screen(), Qt::Key_Escape);
    EXPECT_TRUE(router->currentLocation().startsWith(AppRoutes::driverChecklist));
    // No question is asked either: the key press is dropped, not put off until later.
    EXPECT_EQ(screen()->findChild<platform::ui::ActionDialog *>(), nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        return router->currentLocation().startsWith(AppRoutes::driverCheckComplete);
    })) << snack().toStdString();
}

TEST_F(ChecklistScreenTest, ASubmittedCheckTakesEveryWalkaroundStepAwaySoBackFromItsSummaryIsHome)
{
    storeDraftStartedMinutesAgo(20);
    const QString mileageStep = AppRoutes::mileageFor(kUntyped, QStringLiteral("CL12 AAA"));
    // Two pages lie under the checklist: the vehicle status page and an earlier step of the
    // walkaround. Only the second belongs to the walkaround and is to disappear with it.
    open(kUntyped, std::nullopt, {AppRoutes::driverVehicleStatus, mileageStep});
    answerAllWithOneDefect("Cracked lens");
    submit();
    ASSERT_TRUE(router->currentLocation().startsWith(AppRoutes::driverCheckComplete))
        << snack().toStdString();
    QStringList stack;
    // Cuts the query off, so that /driver/check-complete?okCount=23 becomes /driver/check-complete
    // and the comparison is about the pages alone.
    for (const platform::Router::Entry &entry : router->stack())
        stack << entry.location.section(QLatin1Char('?'), 0, 0);
    ASSERT_EQ(stack, (QStringList{AppRoutes::driverVehicleStatus, AppRoutes::driverCheckComplete}));
    // The summary's back is its Back to Home, which starts a fresh home with nothing under it.
    QTest::keyClick(view->currentPage(), Qt::Key_Escape);
    EXPECT_EQ(router->currentLocation(), AppRoutes::driver);
    // The vehicle status page has gone as well, so a further back can't return to it.
    EXPECT_EQ(router->stack().size(), 1);
    // Lets the new home page finish its work before TearDown removes the view and the backend.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

} // namespace

} // namespace checklist_screen_test
