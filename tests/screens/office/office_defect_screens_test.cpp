/*
 * Runs the office defect detail page, its photo downloader and viewer, and the defect register as
 * real widgets against a test backend. A test seeds rows, opens a screen through its fixture,
 * waits until loading has ended, then clicks by object name and reads back labels, recorded
 * requests or recorded navigation. Prompts and save dialogs are scripted, so an answer has to be
 * queued before the click that asks for it. The register fixture builds on the detail page's
 * fixture and shares its sign-in, seeding and navigation log. Seeding comes before opening,
 * because a screen shows what the backend held when it loaded.
 */
#include "screens/office/defects/office_defect_detail_screen.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "checks/office_defect_photo_downloader.h"
#include "platform/registry/platform_services.h"
#include "screens/office/defects/office_defects_screen.h"
#include "screens/office/defects/office_defects_table_model.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/plain_labels.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_file_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/defect_chips.h"
#include "widgets/office_defect_photo_views.h"
#include "widgets/office_shell_scope.h"

namespace office_defect_screens_test {

using checkstest::kCompanyA;
using checkstest::kCompanyB;
using checkstest::kOtherWorkplaceVan;
using checkstest::kVan;
using testsupport::pumpUntil;

const QString kDefect = QStringLiteral("8d000000-0000-4000-8000-000000000001");
const QString kOtherDefect = QStringLiteral("8d000000-0000-4000-8000-000000000002");
const QString kPhoto = QStringLiteral("9e000000-0000-4000-8000-000000000001");

// Encodes a plain 40 by 20 picture in memory. The photo test calls it once for the stored object
// and once for the expected file, so the same colour has to give the same bytes both times.
QByteArray officeDefectPng(const QColor &colour)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Waits for the download and hands back the sentence of a platform::Error. Any other exception
// passes through and fails the test. A download that succeeds gives "<no failure>", which matches
// none of the expected sentences, so an unexpected success shows up as a mismatch.
QString photoFailureOf(const DefectAttachment &attachment)
{
    try {
        testsupport::awaitTask(OfficeDefectPhotoDownloader::download(attachment));
    } catch (const platform::Error &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

// Holds one detail page at a time together with the scripted answers it consumes. Navigation is
// diverted into a list, so a click on a link can be checked without another screen being opened.
class OfficeDefectScreensTest : public checkstest::ChecksBackendFixture
{
protected:
    // The base set-up runs first because signing in and seeding use its backend. The former
    // navigation handler is kept, since the replacement captures this fixture and must not outlive
    // it.
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        signInAs(UserRole::office, office);
        platform::PlatformServices::setFileSelector(files);
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
    }

    // Undoes SetUp in reverse. The page goes first, while the handler, the platform services and
    // the backend it may still use are in place; the base fixture goes last.
    void TearDown() override
    {
        detail.reset();
        OfficeNavigation::setGoHandler(previousGo);
        platform::PlatformServices::reset();
        ChecksBackendFixture::TearDown();
    }

    // Stores a complete open, major defect of company A with the caller's changes laid over it.
    // Several tests lean on these defaults: "open" brings both filled buttons and "major" is the
    // severity the list marks, so changing one here changes what they expect.
    void seedDefect(const QString &id, Json changes = Json::object())
    {
        Json row{{"id", id},
                 {"company_id", kCompanyA},
                 {"vehicle_id", kVan},
                 {"vehicle_registration_snapshot", "AB12 CDE"},
                 {"reported_by_name_snapshot", "Amy Driver"},
                 {"category", "Tyres"},
                 {"description", "Nearside front tyre cut"},
                 {"severity", "major"},
                 {"status", "open"},
                 {"vehicle_status", "available"},
                 {"reported_at", "2026-12-15T07:58:00Z"}};
        // Keys in the changes win and new ones are added: {"severity", "critical"} replaces
        // "major", while "check_id", which the default row lacks, is simply put in.
        row.update(changes);
        seed(QStringLiteral("defects"), row);
    }

    // Replaces any page opened earlier in the same test and waits until the state message no
    // longer starts with "Loading". An error message ends the wait just as content does, so tests
    // check stateMessage() themselves. A failed ASSERT here leaves only this helper, and the test
    // goes on after the call.
    void openDetail(const QString &id)
    {
        detail = std::make_unique<OfficeDefectDetailScreen>(
            id, OfficeDefectDetailScreen::Options{.dialogs = &dialogs}, nullptr);
        detail->resize(1280, 1400);
        testsupport::standInOfficeShell(detail.get());
        detail->show();
        ASSERT_TRUE(
            pumpUntil([&] { return !stateMessage().startsWith(QLatin1String("Loading")); }));
    }

    QString stateMessage() const
    {
        auto *card = detail->findChild<AsyncStateCard *>();
        return card ? card->message() : QStringLiteral("<none>");
    }

    QPushButton *button(const char *name) const
    {
        return detail->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // Reports which action buttons exist, whether or not they are enabled. The names come out in
    // the order of this list, filled ones first, and the status test compares against that order.
    QStringList offeredButtons() const
    {
        QStringList names;
        for (const char *name :
             {"acknowledgeButton", "rectifyButton", "changeStatusButton", "changeSeverityButton",
              "assignButton", "addNoteButton", "vehicleStatusButton"}) {
            if (button(name) != nullptr)
                names.append(QString::fromLatin1(name));
        }
        return names;
    }

    // The message along the bottom of the window, or "<none>".
    static QString snack(QWidget *window)
    {
        QString text = QStringLiteral("<none>");
        // With several bars present, the last one found that holds a label decides the text.
        for (QFrame *bar : window->findChildren<QFrame *>(QStringLiteral("snackBar"))) {
            if (auto *label = bar->findChild<QLabel *>())
                text = label->text();
        }
        return text;
    }

    // Performs one action to its end: the click, exactly one actionFinished, then any reload that
    // follows. Answers to the action's prompts must already be queued, or the wait has nothing to
    // finish on.
    void clickAndSettle(QPushButton *pressed)
    {
        ASSERT_NE(pressed, nullptr);
        // The spy is attached before the click so that a signal sent during the click itself is
        // counted too.
        QSignalSpy finished(detail.get(), &OfficeDefectDetailScreen::actionFinished);
        QTest::mouseClick(pressed, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return finished.size() == 1; }));
        ASSERT_TRUE(
            pumpUntil([&] { return !stateMessage().startsWith(QLatin1String("Loading")); }));
    }

    // The page is given a plain pointer to this object. It is declared ahead of the page so that
    // it is destroyed after it.
    testsupport::ScriptedDialogs dialogs;
    // Registered with the platform services in SetUp and kept here as well, so a test can queue
    // save answers and read which questions were asked.
    std::shared_ptr<testsupport::ScriptedFileSelector> files
        = std::make_shared<testsupport::ScriptedFileSelector>();
    std::unique_ptr<OfficeDefectDetailScreen> detail;
    OfficeNavigation::GoHandler previousGo;
    // Locations passed to the navigation handler, in the order of the clicks.
    QStringList visited;
};

TEST_F(OfficeDefectScreensTest, TheDefectPageShowsItsFactsChipsHistoryAndRelatedLinks)
{
    seedDefect(kDefect,
               Json{{"check_id", "7c000000-0000-4000-8000-000000000001"},
                    {"office_notes", "Booked in"},
                    {"severity", "critical"}});
    // The event carries a previous value but no new one, so its line has to fill the empty side
    // with a dash: "major → —".
    seed(QStringLiteral("defect_events"),
         Json{{"id", "ee000000-0000-4000-8000-000000000001"},
              {"company_id", kCompanyA},
              {"defect_id", kDefect},
              {"type", "severity_changed"},
              {"actor_name_snapshot", "Olive"},
              {"previous_value", "major"},
              {"occurred_at", "2026-12-15T09:00:00Z"}});
    openDetail(kDefect);
    EXPECT_EQ(stateMessage(), QStringLiteral("<none>"));
    QStringList facts;
    for (QWidget *row : detail->findChildren<QWidget *>(QStringLiteral("factRow")))
        facts.append(row->property("factLabel").toString());
    // Compared as a list, so the order of the facts matters as much as their presence.
    EXPECT_EQ(
        facts,
        (QStringList{"Category", "Office notes", "Vehicle", "Status", "Driver", "Reported at"}));
    EXPECT_EQ(detail->findChild<DefectSeverityBadge *>()->text(), QStringLiteral("Critical"));
    // The stored status "open" is worded as "Reported" on the chip.
    EXPECT_EQ(detail->findChild<DefectStatusChip *>()->text(), QStringLiteral("Reported"));
    EXPECT_TRUE(detail->findChild<QWidget *>(QStringLiteral("defectDetailsPanel"))
                    ->findChild<QWidget *>(QStringLiteral("sectionStrip"))
                    ->property("tinted")
                    .toBool());
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("lifecycleTitle"))->text(),
              QStringLiteral("Severity changed"));
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("lifecycleDetail"))->text(),
              QStringLiteral("Olive · major → —"));
    // Nothing pumps events between these clicks and the comparison below, so both buttons have to
    // navigate within the click itself.
    QTest::mouseClick(button("openCheckButton"), Qt::LeftButton);
    QTest::mouseClick(button("openVehicleButton"), Qt::LeftButton);
    EXPECT_EQ(visited,
              (QStringList{"/office/check/7c000000-0000-4000-8000-000000000001",
                           "/office/vehicle/" + kVan}));
}

// Puts the same markup sample into every free-text field of the defect and into the actor and
// notes of an event, then looks for labels that would render it instead of printing it.
TEST_F(OfficeDefectScreensTest, WhatDriversAndTheOfficeTypedShowsAsWrittenNeverAsMarkup)
{
    const std::string typed = testsupport::kTypedMarkup.toStdString();
    seedDefect(kDefect,
               Json{{"description", typed},
                    {"category", typed},
                    {"office_notes", typed},
                    {"reported_by_name_snapshot", typed}});
    seed(QStringLiteral("defect_events"),
         Json{{"id", "ee000000-0000-4000-8000-000000000002"},
              {"company_id", kCompanyA},
              {"defect_id", kDefect},
              {"type", "note_added"},
              {"actor_name_snapshot", typed},
              {"notes", typed},
              {"occurred_at", "2026-12-15T09:00:00Z"}});
    openDetail(kDefect);
    EXPECT_EQ(stateMessage(), QStringLiteral("<none>"));
    const QStringList labels = testsupport::labelsHolding(detail.get(), testsupport::kTypedMarkup);
    // Guards the next check: if no label held the sample, the list of offenders would be empty and
    // the test would pass without having looked at anything.
    EXPECT_GE(labels.size(), 3) << labels.join(QStringLiteral(", ")).toStdString();
    // Joining the offenders into one string makes a failure print their names.
    EXPECT_EQ(labels.filter(QStringLiteral("(as markup)")).join(QStringLiteral(", ")).toStdString(),
              "");
}

// A defect stored under company B and an empty id must end in the same sentence, so the page gives
// no hint that the other company's row exists. Without a defect there is no refresh button either.
TEST_F(OfficeDefectScreensTest, AnotherWorkplacesDefectOrNoIdIsNotFound)
{
    seed(QStringLiteral("defects"),
         Json{{"id", kOtherDefect},
              {"company_id", kCompanyB},
              {"vehicle_id", kOtherWorkplaceVan},
              {"status", "open"},
              {"reported_at", "2026-12-15T07:58:00Z"}});
    for (const QString &id : {kOtherDefect, QString()}) {
        SCOPED_TRACE(id.toStdString());
        openDetail(id);
        EXPECT_EQ(stateMessage(), QStringLiteral("No matching defect exists."));
        EXPECT_EQ(detail->findChild<QToolButton *>(QStringLiteral("refreshButton")), nullptr);
    }
}

TEST_F(OfficeDefectScreensTest, TheFilledActionsFollowTheStatusAndTheOutlinedOnesAlwaysStand)
{
    // Has to keep the order used in offeredButtons(), because the expected list is the filled
    // names followed by these. For "acknowledged" that makes rectifyButton and then these five.
    const QStringList outlined{"changeStatusButton", "changeSeverityButton", "assignButton",
                               "addNoteButton", "vehicleStatusButton"};
    struct Case
    {
        const char *status;
        QStringList filled;
    };
    const Case cases[] = {
        {"open", {"acknowledgeButton", "rectifyButton"}},
        {"acknowledged", {"rectifyButton"}},
        {"repaired", {}},
        {"verified", {}},
        {"closed", {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // Each status gets a row of its own, with ids ending in 0101 to 0105, so the table needs
        // no clearing between cases.
        const QString id = QStringLiteral("8d000000-0000-4000-8000-00000000010%1").arg(++n);
        seedDefect(id, Json{{"status", c.status}});
        openDetail(id);
        EXPECT_EQ(offeredButtons(), c.filled + outlined);
    }
}

TEST_F(OfficeDefectScreensTest, EachActionSendsItsChangeShowsDefectUpdatedAndReloads)
{
    // One action and the single argument checked in its request. A choice answers a list prompt, a
    // text answers a typed prompt, and an action with neither asks nothing.
    struct Case
    {
        const char *button;
        const char *choice;
        std::optional<QString> text;
        const char *function;
        const char *key;
        Json value;
    };
    // Typed text is sent trimmed ("  New tyre  " becomes "New tyre") and a chosen label is sent as
    // its stored name ("Awaiting parts" becomes "awaitingParts"). The defect is already major, so
    // the severity case also shows that choosing the current value still sends a request.
    const Case cases[] = {
        {"acknowledgeButton", nullptr, std::nullopt, "acknowledge_defect", "p_defect_id",
         Json(kDefect)},
        {"rectifyButton", nullptr, QStringLiteral("  New tyre  "), "update_defect_status",
         "p_notes", Json("New tyre")},
        {"changeStatusButton", "Awaiting parts", std::nullopt, "update_defect_status", "p_status",
         Json("awaitingParts")},
        {"changeSeverityButton", "Major", std::nullopt, "update_defect_severity", "p_severity",
         Json("major")},
        {"assignButton", nullptr, QStringLiteral(" Workshop — Dana "), "assign_defect",
         "p_assigned_to", Json("Workshop — Dana")},
        {"addNoteButton", nullptr, QStringLiteral("Parts ordered"), "add_defect_note", "p_note",
         Json("Parts ordered")},
        {"vehicleStatusButton", "Out of service", std::nullopt, "update_vehicle_status_on_defect",
         "p_vehicle_status", Json("outOfService")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Every case seeds the same id again, so the previous row has to go first.
        backend().clearTable(QStringLiteral("defects"));
        seedDefect(kDefect);
        openDetail(kDefect);
        if (c.choice != nullptr)
            dialogs.answer(QString::fromLatin1(c.choice));
        if (c.text)
            dialogs.answerText(*c.text);
        // Two cases call update_defect_status, and sentOnceTo expects a single request; without
        // this, the second would find the first one's request in the log as well.
        backend().clearRequestLog();
        clickAndSettle(button(c.button));
        EXPECT_EQ(snack(detail.get()), QStringLiteral("Defect updated."));
        EXPECT_EQ(sentOnceTo(QString::fromLatin1(c.function))[c.key], c.value);
        EXPECT_EQ(stateMessage(), QStringLiteral("<none>")) << "reloaded";
        EXPECT_FALSE(detail->isBusy());
    }
    // Rectified without a note sends none.
    backend().clearTable(QStringLiteral("defects"));
    seedDefect(kDefect);
    openDetail(kDefect);
    // Spaces trim down to nothing, yet rectifying goes ahead and sends a null note. Assigning
    // treats the same answer as a cancelled prompt, as a later test shows.
    dialogs.answerText(QStringLiteral("   "));
    backend().clearRequestLog();
    clickAndSettle(button("rectifyButton"));
    EXPECT_TRUE(sentOnceTo(QStringLiteral("update_defect_status"))["p_notes"].is_null());
}

TEST_F(OfficeDefectScreensTest, AnActionsReloadKeepsThePageWhereTheUserHadScrolledIt)
{
    seedDefect(kDefect);
    openDetail(kDefect);
    // openDetail makes the page 1400 high. Shrinking it to 600 gives it something to scroll, and
    // draining the events lets the new layout set the scroll range.
    detail->resize(1280, 600);
    testsupport::drainEvents();
    auto *page = detail->findChild<QScrollArea *>(QStringLiteral("officePageScroll"));
    ASSERT_NE(page, nullptr);
    QScrollBar *bar = page->verticalScrollBar();
    // With a maximum of 0 the bar would stand at 0 before and after the reload, and the comparison
    // would prove nothing.
    ASSERT_GT(bar->maximum(), 0) << "the page is taller than its window";
    // Down to the actions at the bottom, as the wheel takes the user there.
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    dialogs.answerText(QStringLiteral("Parts ordered"));
    clickAndSettle(button("addNoteButton"));
    ASSERT_EQ(snack(detail.get()), QStringLiteral("Defect updated."));
    testsupport::drainEvents();
    EXPECT_EQ(bar->value(), scrolled);
    // Looked up again after the action rather than kept from before it, since a reload may build
    // new buttons.
    QPushButton *note = button("addNoteButton");
    ASSERT_NE(note, nullptr);
    // The button's rectangle in the viewport's coordinates. It must lie wholly inside, so a button
    // cut off at the edge fails even if the bar's value is unchanged.
    const QRect shown(note->mapTo(page->viewport(), QPoint(0, 0)), note->size());
    EXPECT_TRUE(page->viewport()->rect().contains(shown)) << "the actions are still in view";
}

TEST_F(OfficeDefectScreensTest, TheSeverityListMarksTheCurrentSeverity)
{
    seedDefect(kDefect);
    openDetail(kDefect);
    // A dismissed list is still recorded with its actions, so the marks can be read without
    // sending a change.
    dialogs.dismiss();
    QTest::mouseClick(button("changeSeverityButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return dialogs.questions().size() == 1; }));
    QStringList marked;
    for (const platform::ui::DialogAction &action : dialogs.questions().front().actions) {
        if (action.current)
            marked.append(action.label);
    }
    EXPECT_EQ(marked, QStringList({"Major"}));
    // Lets the dismissed action run to its end before TearDown destroys the page.
    EXPECT_TRUE(pumpUntil([&] { return !detail->isBusy(); }));
}

// Covers three ways of backing out: text of spaces only, a cancelled text prompt (nullopt) and a
// dismissed list. Each answer is queued just before the click that uses it, and all three prompts
// must have been asked before anything is judged.
TEST_F(OfficeDefectScreensTest, ABlankOrCancelledPromptSendsNothingAndLeavesThePageAlone)
{
    seedDefect(kDefect);
    openDetail(kDefect);
    backend().clearRequestLog();
    dialogs.answerText(QStringLiteral("   "));
    QTest::mouseClick(button("assignButton"), Qt::LeftButton);
    dialogs.answerText(std::nullopt);
    QTest::mouseClick(button("addNoteButton"), Qt::LeftButton);
    dialogs.dismiss();
    QTest::mouseClick(button("changeStatusButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil(
        [&] { return dialogs.textQuestions().size() == 2 && dialogs.questions().size() == 1; }));
    // One more turn of the event loop, so that whatever follows the last answer has run before the
    // page's state is read.
    QTest::qWait(0);
    EXPECT_FALSE(detail->isBusy());
    EXPECT_EQ(snack(detail.get()), QStringLiteral("<none>"));
    EXPECT_TRUE(sentTo(QStringLiteral("assign_defect")).isEmpty());
    EXPECT_TRUE(sentTo(QStringLiteral("add_defect_note")).isEmpty());
    EXPECT_EQ(dialogs.textQuestions().at(0).hint, QStringLiteral("e.g. Workshop — Dana"));
    EXPECT_EQ(dialogs.questions().at(0).actions.size(), 8) << "seven statuses and Cancel";
}

TEST_F(OfficeDefectScreensTest, AFailedActionShowsItsSentenceKeepsThePageAndFreesTheButtons)
{
    // The three ways acknowledging can fail here: a null reply, a refusal by the backend, and a
    // reply whose id cannot be used to read the defect again.
    enum class Fault { noId, refusal, badReread };
    struct Case
    {
        const char *name;
        Fault fault;
        // Empty when the wording is left open. The test then asks only for some message other than
        // the success one.
        QString message;
    };
    const Case cases[] = {
        {"a defect failure", Fault::noId, QStringLiteral("Defect operation returned no id.")},
        {"a refusal", Fault::refusal,
         QStringLiteral("You do not have permission for this action.")},
        // The change is made but the reread fails outside the defect rules: still a sentence.
        {"a failed reread", Fault::badReread, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seedDefect(kDefect);
        openDetail(kDefect);
        if (c.fault == Fault::noId)
            answer(QStringLiteral("acknowledge_defect"), Json());
        else if (c.fault == Fault::badReread)
            answer(QStringLiteral("acknowledge_defect"), Json("not-a-uuid"));
        else
            refuse(QStringLiteral("acknowledge_defect"), QStringLiteral("permission denied"),
                   QStringLiteral("42501"));
        clickAndSettle(button("acknowledgeButton"));
        const QString shown = snack(detail.get());
        if (c.message.isEmpty()) {
            EXPECT_NE(shown, QStringLiteral("<none>"));
            EXPECT_NE(shown, QStringLiteral("Defect updated."));
        } else {
            EXPECT_EQ(shown, c.message);
        }
        EXPECT_EQ(stateMessage(), QStringLiteral("<none>")) << "not reloaded";
        // The button has to work again after the failure so that the user can retry.
        EXPECT_TRUE(button("acknowledgeButton")->isEnabled());
        backend().clearTable(QStringLiteral("defects"));
    }
}

TEST_F(OfficeDefectScreensTest, PhotosShowFromStorageAndDownloadOnceAtATime)
{
    seedDefect(kDefect);
    // The stored object and the attachment row must carry the same path, as the row is the page's
    // only pointer to the picture.
    const QString path = kCompanyA + QStringLiteral("/defects/") + kDefect + "/photo_0.png";
    backend().putObject(QStringLiteral("defect-evidence"), path, officeDefectPng(Qt::red),
                        QStringLiteral("image/png"));
    seed(QStringLiteral("defect_attachments"),
         Json{{"id", kPhoto},
              {"company_id", kCompanyA},
              {"defect_id", kDefect},
              {"storage_path", path},
              {"file_name", "photo_0.png"},
              {"content_type", "image/png"},
              {"uploaded_by", office},
              {"uploaded_at", "2026-12-15T08:00:00Z"}});
    openDetail(kDefect);
    auto *thumbnail = detail->findChild<OfficeDefectPhotoThumbnail *>();
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return thumbnail->loadState() == DefectPhotoLoad::loaded; }));
    EXPECT_EQ(thumbnail->toolTip(), QStringLiteral("View and download"));
    QTest::mouseClick(thumbnail, Qt::LeftButton);
    OfficeDefectPhotoViewerDialog *viewer = nullptr;
    // The viewer and its picture arrive some time after the click, so each poll searches for the
    // dialog again and the wait ends only once the photo has loaded.
    ASSERT_TRUE(pumpUntil([&] {
        viewer = detail->findChild<OfficeDefectPhotoViewerDialog *>();
        return viewer != nullptr && viewer->loadState() == DefectPhotoLoad::loaded;
    }));
    QTemporaryDir dir;
    // Queued before the click, because the download asks where to save as part of its run.
    files->answerSave(dir.filePath(QStringLiteral("saved.png")));
    QSignalSpy finished(viewer, &OfficeDefectPhotoViewerDialog::downloadFinished);
    QTest::mouseClick(viewer->findChild<QToolButton *>(QStringLiteral("photoDownloadButton")),
                      Qt::LeftButton);
    auto *second = viewer->findChild<QPushButton *>(QStringLiteral("photoDownloadImageButton"));
    // The viewer has two download buttons sharing one download. No events are pumped after the
    // first click, so the second button must be disabled within that click; pressing it anyway
    // must not bring up another save question.
    EXPECT_FALSE(second->isEnabled());
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(files->saveQuestions().size(), 1) << "one download at a time";
    EXPECT_EQ(files->saveQuestions().at(0).suggestedName, QStringLiteral("photo_0.png"));
    EXPECT_EQ(snack(detail.get()),
              QStringLiteral("Downloaded ") + dir.filePath(QStringLiteral("saved.png")));
    // Declared after the temporary directory, so the file is closed before the directory is
    // removed.
    QFile saved(dir.filePath(QStringLiteral("saved.png")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Byte for byte the stored object, so nothing was lost or altered on the way to disk.
    EXPECT_EQ(saved.readAll(), officeDefectPng(Qt::red));
    EXPECT_TRUE(second->isEnabled());
    viewer->reject();
}

TEST_F(OfficeDefectScreensTest, APhotoFailureNamesTheStatusButNeverTheLink)
{
    // A link to an object that was not stored, with a token in its query. The word "secret" is the
    // marker searched for in every message afterwards.
    const QString missing = baseUrl().toString()
        + QStringLiteral("/storage/v1/object/sign/"
                         "defect-evidence/none.png?token=secret");
    struct Case
    {
        const char *name;
        std::optional<QString> url;
        QString message;
    };
    // A missing link and one of spaces get the same sentence. The missing object has no fixed
    // wording, so only its start is checked, and "HTTP 4" accepts any status in the 400s. The last
    // link points at a port where no server is expected to answer.
    const Case cases[] = {
        {"no link", std::nullopt, QStringLiteral("This photo is not available to download yet.")},
        {"blank link", QStringLiteral("  "),
         QStringLiteral("This photo is not available to download yet.")},
        {"a missing object", missing, QString()},
        {"no server", QStringLiteral("http://127.0.0.1:1/photo.png?token=secret"),
         OfficeDefectPhotoDownloader::networkFailureMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefectAttachment attachment;
        attachment.id = kPhoto;
        attachment.signedUrl = c.url;
        const QString message = photoFailureOf(attachment);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(message.startsWith(QLatin1String("Failed to download photo (HTTP 4")))
                << message.toStdString();
        } else {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_FALSE(message.contains(QLatin1String("secret")));
        EXPECT_FALSE(message.contains(QLatin1String("127.0.0.1")));
    }
    // None of the failures so far may have asked the user where to save.
    EXPECT_TRUE(files->saveQuestions().isEmpty());

    // Through the viewer: the photo shows as not loaded and the download names the status only.
    QWidget window;
    window.resize(1200, 1000);
    window.show();
    DefectAttachment gone;
    gone.id = kPhoto;
    gone.fileName = QStringLiteral("photo_0.jpg");
    gone.signedUrl = missing;
    auto *viewer = new OfficeDefectPhotoViewerDialog(gone, &window);
    viewer->show();
    // The picture has to fail first, so the download below starts from a viewer that already shows
    // its failure label.
    ASSERT_TRUE(pumpUntil([&] { return viewer->loadState() == DefectPhotoLoad::failed; }));
    EXPECT_TRUE(viewer->findChild<QLabel *>(QStringLiteral("photoLoadFailedLabel"))->isVisible());
    QSignalSpy finished(viewer, &OfficeDefectPhotoViewerDialog::downloadFinished);
    QTest::mouseClick(viewer->findChild<QPushButton *>(QStringLiteral("photoDownloadImageButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 1; }));
    const QString said = snack(&window);
    // The viewer puts its own opening words before the downloader's sentence, and the link must
    // stay out of the combined text too.
    EXPECT_TRUE(said.startsWith(
        QLatin1String("Could not download photo: Failed to download photo (HTTP 4")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1String("secret")));
    // Deleted by hand while its parent window still exists. Qt then takes it off the parent's
    // list, so the window does not delete it a second time.
    delete viewer;

    QWidget host;
    DefectAttachment blank;
    blank.signedUrl = QStringLiteral(" ");
    blank.fileName = QStringLiteral("photo_1.jpg");
    // A link of one space counts as no photo: the tile is disabled from the start and its state is
    // none, not failed. It is declared after its parent so that it is destroyed first.
    OfficeDefectPhotoThumbnail tile(blank, 140, &host);
    EXPECT_EQ(tile.toolTip(), QStringLiteral("Photo unavailable"));
    EXPECT_FALSE(tile.isEnabled()) << "a tap does nothing";
    EXPECT_EQ(tile.loadState(), DefectPhotoLoad::none);
}

TEST(OfficeDefectPhotoViewer, TheViewerKeepsClearOfTheWindowAndZoomsBetweenHalfAndFour)
{
    struct Case
    {
        QSize window;
        QSize most;
    };
    // The content is at most 900 by 800 and otherwise 48 less than the window each way. A 1200 by
    // 1000 window would leave 1152 by 952, so the cap applies; 800 by 600 gives 752 by 552.
    const Case cases[] = {{{1200, 1000}, {900, 800}}, {{800, 600}, {752, 552}}};
    for (const Case &c : cases)
        EXPECT_EQ(OfficeDefectPhotoViewerDialog::contentSizeFor(c.window), c.most);
    // Values outside the range are brought to the nearest limit rather than refused: 9 ends at
    // maxZoom and 0.1 at minZoom.
    DefectPhotoZoomView view;
    view.setZoom(9);
    EXPECT_EQ(view.zoom(), DefectPhotoZoomView::maxZoom);
    view.setZoom(0.1);
    EXPECT_EQ(view.zoom(), DefectPhotoZoomView::minZoom);
}

} // namespace office_defect_screens_test

namespace office_defect_register_test {

using office_defect_screens_test::kDefect;
using office_defect_screens_test::kOtherDefect;
using testsupport::pumpUntil;

// Adds the register screen to the detail fixture. The inherited detail page stays empty in these
// tests, while seeding and the navigation log are used as they are.
class OfficeDefectRegisterTest : public office_defect_screens_test::OfficeDefectScreensTest
{
protected:
    // The table exists only some time after the screen is shown, and its presence is taken as the
    // end of loading. Call this after all seeding and after setVehicleStatus.
    void openRegister()
    {
        registerScreen = std::make_unique<OfficeDefectsScreen>();
        registerScreen->resize(1300, 1000);
        testsupport::standInOfficeShell(registerScreen.get());
        registerScreen->show();
        ASSERT_TRUE(pumpUntil([&] { return registerScreen->table() != nullptr; }));
    }

    // An absent tile gives "<absent>", so a comparison fails with a readable value instead of
    // following a null pointer.
    QString tileCount(const char *tile) const
    {
        auto *card = registerScreen->findChild<QWidget *>(QString::fromLatin1(tile));
        return card ? card->findChild<QLabel *>(QStringLiteral("summaryCount"))->text()
                    : QStringLiteral("<absent>");
    }

    // The vehicle's own status, as the office sets it on the vehicle's page.
    void setVehicleStatus(const QString &vehicleId, const char *status)
    {
        // Edits a copy of the whole backend state and puts it back, which leaves the other rows as
        // they were. An id that matches no vehicle changes nothing and reports nothing.
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["vehicles"]) {
            if (platform::json::stringAt(row, "id") == vehicleId)
                row["operational_status"] = status;
        }
        backend().restore(snapshot);
    }

    // Reads the model rather than the painted table, so it gives the rows left after filtering, in
    // their order.
    QStringList shownRegistrations() const
    {
        QStringList result;
        for (const Defect &defect : registerScreen->model()->defects())
            result.append(defect.vehicleRegistrationSnapshot);
        return result;
    }

    // The register goes before the base fixture takes away the navigation handler, the services
    // and the backend.
    void TearDown() override
    {
        registerScreen.reset();
        OfficeDefectScreensTest::TearDown();
    }

    std::unique_ptr<OfficeDefectsScreen> registerScreen;
};

TEST_F(OfficeDefectRegisterTest, FiltersAndTheSearchNarrowTheTableWhileTheCountsStayAndARowOpens)
{
    seedDefect(kDefect, Json{{"severity", "critical"}, {"vehicle_status", "outOfService"}});
    setVehicleStatus(checkstest::kVan, "outOfService");
    // Closed and reported a day earlier, so it comes second in the list. Its closing time lies far
    // ahead so that the row does not age out of the resolved-recently count.
    seedDefect(kOtherDefect,
               Json{{"vehicle_id", checkstest::kRestrictedVan},
                    {"vehicle_registration_snapshot", "RS12 TRC"},
                    {"description", "Wiper blade split"},
                    {"category", "Wipers"},
                    {"status", "closed"},
                    {"closed_at", "2099-01-01T00:00:00Z"},
                    {"reported_at", "2026-12-14T07:00:00Z"}});
    openRegister();
    EXPECT_EQ(shownRegistrations(), (QStringList{"AB12 CDE", "RS12 TRC"})) << "newest first";
    const QStringList counts{tileCount("openTile"), tileCount("criticalTile"),
                             tileCount("outOfServiceTile"), tileCount("awaitingRepairTile"),
                             tileCount("resolvedRecentlyTile")};
    // The first defect alone accounts for open, critical and out of service, the closed one for
    // resolved recently, and neither is awaiting repair.
    EXPECT_EQ(counts, (QStringList{"1", "1", "1", "0", "1"}));

    auto *status = registerScreen->findChild<QComboBox *>(QStringLiteral("statusFilterCombo"));
    status->setCurrentIndex(status->findText(QStringLiteral("Closed")));
    EXPECT_EQ(shownRegistrations(), QStringList{"RS12 TRC"});
    auto *search = registerScreen->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    // "CDE" matches only the open defect while the list still shows closed ones, so both filters
    // together leave nothing.
    QTest::keyClicks(search, QStringLiteral("CDE"));
    EXPECT_TRUE(shownRegistrations().isEmpty());
    EXPECT_TRUE(registerScreen->findChild<QWidget *>(QStringLiteral("noMatchCard"))->isVisible());
    // The first entry lifts the status filter, which leaves the typed search to narrow the list by
    // itself.
    status->setCurrentIndex(0);
    EXPECT_EQ(shownRegistrations(), QStringList{"AB12 CDE"}) << "the search stays";
    EXPECT_EQ(tileCount("openTile"), QStringLiteral("1")) << "counts ignore the filters";

    QTableView *table = registerScreen->table();
    ASSERT_TRUE(table->isVisible());
    // visualRect answers in the viewport's coordinates, which is why the click goes to the
    // viewport and not to the table.
    const QRect cell = table->visualRect(registerScreen->model()->index(0, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(visited, QStringList{"/office/defect/" + kDefect});
}

} // namespace office_defect_register_test

namespace office_defect_register_test {

TEST_F(OfficeDefectRegisterTest, OutOfServiceIsTheVehiclesStatusNowNotTheOneADefectRecorded)
{
    // Two open defects of the van, reported while it was available; the office has since taken
    // it off the road on its own page. A defect of the restricted van recorded it out of service
    // once, and it has been put back on the road since.
    seedDefect(kDefect);
    seedDefect(kOtherDefect, Json{{"description", "Mirror loose"}});
    seedDefect(QStringLiteral("8d000000-0000-4000-8000-000000000009"),
               Json{{"vehicle_id", checkstest::kRestrictedVan},
                    {"vehicle_registration_snapshot", "RS12 TRC"},
                    {"vehicle_status", "outOfService"}});
    setVehicleStatus(checkstest::kVan, "outOfService");
    openRegister();
    // Both defects belong to the same van, so the tile counts defects and not vehicles. The third
    // one recorded "outOfService" itself but does not count, because its vehicle now stands at
    // restricted.
    EXPECT_EQ(tileCount("outOfServiceTile"), QStringLiteral("2"));
    for (const Defect &defect : registerScreen->model()->defects()) {
        SCOPED_TRACE(defect.description.toStdString());
        // The model carries the vehicle's present status in place of the recorded one: the van's
        // defects were seeded as "available" and must read outOfService here.
        EXPECT_EQ(defect.vehicleStatus,
                  defect.vehicleId == checkstest::kVan ? VehicleOperationalStatus::outOfService
                                                       : VehicleOperationalStatus::restricted);
    }
}

TEST_F(OfficeDefectRegisterTest, TheFiveTilesKeepTheirHeightWithFewRowsOrNone)
{
    seedDefect(kDefect, Json{{"severity", "critical"}});
    openRegister();
    ASSERT_TRUE(pumpUntil([&] { return registerScreen->model()->rowCount() == 1; }));
    // Far taller than one row needs, so there is spare height that a wrong layout would hand to
    // the tiles.
    registerScreen->resize(1032, 1400);
    const char *const tiles[] = {"openTile", "criticalTile", "outOfServiceTile",
                                 "awaitingRepairTile", "resolvedRecentlyTile"};
    // Lets the layout settle, then requires each tile to be no higher than its own size hint. A
    // failed ASSERT in here leaves the lambda, not the test.
    const auto expectTilesAtTheirHeight = [&] {
        testsupport::drainEvents();
        for (const char *name : tiles) {
            auto *tile = registerScreen->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(tile, nullptr) << name;
            EXPECT_LE(tile->height(), tile->sizeHint().height()) << name;
        }
    };
    SCOPED_TRACE("a short list");
    expectTilesAtTheirHeight();
    testsupport::saveShotIfAsked(registerScreen.get(), QStringLiteral("defect_register_few_rows"));
    // The table's lower edge in the screen's coordinates. It must end within 60 pixels of the
    // bottom, which shows that the spare height went to the list.
    const int tableBottom = registerScreen->table()->mapTo(registerScreen.get(), QPoint()).y()
        + registerScreen->table()->height();
    EXPECT_GT(tableBottom, registerScreen->height() - 60) << "the list takes the rest";

    SCOPED_TRACE("nothing matches");
    auto *search = registerScreen->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, QStringLiteral("no such vehicle"));
    // With no match the table is hidden and can no longer take up the spare height, so the tiles
    // are measured again in that state.
    ASSERT_TRUE(pumpUntil([&] { return !registerScreen->table()->isVisible(); }));
    expectTilesAtTheirHeight();
}

} // namespace office_defect_register_test
