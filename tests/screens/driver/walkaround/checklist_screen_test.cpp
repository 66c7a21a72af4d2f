#include "screens/driver/walkaround/checklist_screen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/ui/app_router.h"
#include "checks/pending_operations_store.h"
#include "checks/tyre_checklist_helper.h"
#include "checks/walkaround_draft.h"
#include "checks/walkaround_submit_gate.h"
#include "localbackend/functions/checks.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "widgets/checklist_views.h"
#include "widgets/defect_details_panel.h"

namespace checklist_screen_test {

namespace {

using checkstest::kCompanyA;
using testsupport::awaitTask;
using testsupport::pumpUntil;

const QString kUntyped = QStringLiteral("5a000000-0000-4000-8000-0000000000c1");
const QString kOther = QStringLiteral("5a000000-0000-4000-8000-0000000000c2");

Json untypedVanRow(const QString &id, const char *registration)
{
    return Json{{"id", id},
                {"company_id", kCompanyA},
                {"registration", registration},
                {"operational_status", "available"},
                {"odometer_unit", "miles"}};
}

class ChecklistScreenTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        seed(QStringLiteral("vehicles"),
             Json::array({untypedVanRow(kUntyped, "CL12 AAA"), untypedVanRow(kOther, "CL12 BBB")}));
    }

    // A draft begun long enough ago that the gate is open.
    void storeDraftStartedMinutesAgo(int minutes)
    {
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
        QString defectId;
        for (ChecklistSectionCard *section : screen()->sectionCards()) {
            if (!section->isExpanded())
                QTest::mouseClick(section->headerButton(), Qt::LeftButton);
            for (ChecklistItemCard *card : section->cards()) {
                bool positioned = true;
                for (const ChecklistItem &item : screen()->items()) {
                    if (item.id == card->itemId())
                        positioned = TyreChecklistHelper::requiresPositionedDefect(item);
                }
                if (defectId.isEmpty() && !positioned) {
                    defectId = card->itemId();
                    QTest::mouseClick(card->answerControl()->defectButton(), Qt::LeftButton);
                    QTest::keyClicks(card->defectPanel()->descriptionEdit(), notes);
                } else {
                    QTest::mouseClick(card->answerControl()->okButton(), Qt::LeftButton);
                }
            }
        }
        settle();
        return defectId;
    }

    QString snack() const
    {
        auto *bar = view->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
        return bar ? bar->findChild<QLabel *>()->text() : QString();
    }

    void submit()
    {
        QTest::mouseClick(screen()->bottomBar()->submitButton(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return !screen() || !screen()->isSubmitting(); }));
    }

    void open(const QString &vehicleId = kUntyped)
    {
        view.reset();
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 900);
        AppRoutes::WalkaroundStepArgs args;
        args.vehicleId = vehicleId;
        args.registration
            = vehicleId == kUntyped ? QStringLiteral("CL12 AAA") : QStringLiteral("CL12 BBB");
        args.mileage = QStringLiteral("1200");
        args.fuelLevel = QStringLiteral("half");
        args.adblueLevel = QStringLiteral("full");
        router->go(AppRoutes::checklistFor(args));
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_NE(screen(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !screen()->isLoading(); }));
        settle();
    }

    ChecklistScreen *screen() const { return view->findChild<ChecklistScreen *>(); }
    void settle()
    {
        ASSERT_TRUE(pumpUntil([&] { return screen()->workInFlight() == 0; }));
    }
    std::optional<WalkaroundDraft> draft()
    {
        return WalkaroundDraft::tryParse(awaitTask(store.loadWalkaroundDraft()));
    }
    QString submitText() const { return screen()->bottomBar()->submitButton()->text(); }

    PendingOperationsStore store;
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(ChecklistScreenTest, AnUntypedVehicleShowsTheOfflineListInSectionsAndSavesAChecklistDraft)
{
    open();
    EXPECT_EQ(screen()->items().size(), 24);
    int shown = 0;
    for (ChecklistSectionCard *section : screen()->sectionCards())
        shown += section->cards().size();
    EXPECT_EQ(shown, 24);
    const std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->resumeStep, WalkaroundResumeStep::checklist);
    EXPECT_EQ(stored->vehicleId, kUntyped);
    EXPECT_EQ(stored->fuelLevel, QStringLiteral("half"));
    EXPECT_TRUE(stored->touched.isEmpty());
}

TEST_F(ChecklistScreenTest, ADefectAndAPassClickedAreStoredAndComeBackOnReopening)
{
    open();
    ChecklistSectionCard *section = screen()->sectionCards().first();
    if (!section->isExpanded())
        QTest::mouseClick(section->headerButton(), Qt::LeftButton);
    ASSERT_GE(section->cards().size(), 2);
    const QString defectId = section->cards().at(0)->itemId();
    const QString passId = section->cards().at(1)->itemId();
    QTest::mouseClick(section->cards().at(0)->answerControl()->defectButton(), Qt::LeftButton);
    QTest::mouseClick(section->cards().at(1)->answerControl()->okButton(), Qt::LeftButton);
    settle();

    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->touched, (QStringList{defectId, passId}));
    EXPECT_EQ(stored->itemStatuses.value(defectId), ChecklistItemStatus::fault);
    EXPECT_EQ(stored->itemStatuses.value(passId), ChecklistItemStatus::clear);
    EXPECT_EQ(stored->resumeSection, section->title());

    // A restart: the answers come back from the device, untouched items stay unanswered.
    open();
    EXPECT_EQ(screen()->touched(), (QStringList{defectId, passId}));
    EXPECT_EQ(screen()->statusMessage(),
              QStringLiteral("Restored in-progress checklist from this device."));
    for (const ChecklistItem &item : screen()->items()) {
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
    EXPECT_NE(stored->startedAt, other.startedAt);
    EXPECT_EQ(stored->clientOperationId, std::nullopt);
}

TEST_F(ChecklistScreenTest, SendFromTurnsToSubmitCheckByItselfWhenTheFifteenMinutesPass)
{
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
    const std::string tyreKey = tyre->itemId().toStdString();
    ASSERT_TRUE(stored->tyreDefectEntries.contains(tyreKey));
    EXPECT_EQ(stored->tyreDefectEntries[tyreKey].size(), 1u) << "one empty entry to fill in";

    QTest::mouseClick(plain->answerControl()->okButton(), Qt::LeftButton);
    QTest::mouseClick(tyre->answerControl()->okButton(), Qt::LeftButton);
    QTest::mouseClick(plain->answerControl()->defectButton(), Qt::LeftButton);
    settle();
    stored = draft();
    ASSERT_TRUE(stored.has_value());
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
    refuse(QStringLiteral("submit_walkaround"), QStringLiteral("Server unavailable"),
           QStringLiteral("XX000"));
    submit();
    EXPECT_EQ(screen()->statusMessage(),
              QStringLiteral("Submit failed \u2014 checklist kept on this device. Try again."));
    std::optional<WalkaroundDraft> stored = draft();
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(stored->clientOperationId.has_value());
    // The defect stays a defect on the device, its notes with it.
    EXPECT_EQ(stored->itemStatuses.value(defectId), ChecklistItemStatus::fault);
    EXPECT_EQ(stored->itemNotes.value(defectId), QStringLiteral("Cracked lens"));
    EXPECT_EQ(stored->touched.size(), 24);

    // After a restart the answers come back and the retry goes through under the first id.
    open();
    for (const ChecklistItem &item : screen()->items())
        EXPECT_EQ(item.status,
                  item.id == defectId ? ChecklistItemStatus::fault : ChecklistItemStatus::clear);
    localbackend::functions::registerCheckFunctions(backend());
    submit();
    const QList<Json> sent = sentTo(QStringLiteral("submit_walkaround"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(platform::json::stringAt(sent.at(0), "p_client_operation_id"),
              *stored->clientOperationId);
    EXPECT_EQ(platform::json::stringAt(sent.at(1), "p_client_operation_id"),
              *stored->clientOperationId);
    EXPECT_TRUE(router->currentLocation().startsWith(QStringLiteral("/driver/check-complete")))
        << snack().toStdString();
    EXPECT_TRUE(router->currentLocation().contains(QStringLiteral("okCount=23")));
    EXPECT_TRUE(router->currentLocation().contains(QStringLiteral("defectCount=1")));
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
    const QString missing = stored->touched.takeLast();
    stored->itemStatuses.remove(missing);
    awaitTask(store.saveWalkaroundDraft(stored->toJson()));
    open();
    for (ChecklistSectionCard *section : screen()->sectionCards()) {
        if (section->isExpanded())
            QTest::mouseClick(section->headerButton(), Qt::LeftButton);
    }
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

} // namespace

} // namespace checklist_screen_test
