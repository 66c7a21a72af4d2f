/*
 * Exercises the office check detail page against a seeded backend, judging it by the labels, rows
 * and buttons it builds, which are looked up by object name. Cases put their database rows in
 * place before a page is created, because the page loads its check as it opens. They then pump the
 * event loop until loading ends and compare texts, geometry, the requests sent or the locations
 * visited. The fixture signs in an office user and swaps the global navigation handler for one
 * that records, so the handler has to be put back after each case.
 */
#include "screens/office/checks/office_check_detail_screen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "widgets/async_state_card.h"
#include "widgets/check_status_badges.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_defect_photo_views.h"
#include "widgets/office_shell_scope.h"

namespace office_check_detail_screen_test {

using checkstest::kCompanyA;
using checkstest::kVan;
using testsupport::pumpUntil;

const QString kCheck = QStringLiteral("7c000000-0000-4000-8000-000000000011");
const QString kDefect = QStringLiteral("8d000000-0000-4000-8000-000000000011");
// No defect row is seeded under this id, so a check that lists it holds a reference that resolves
// to nothing.
const QString kGoneDefect = QStringLiteral("8d000000-0000-4000-8000-0000000000ee");

// Builds one entry of a checklist snapshot. Leaving out the notes still writes a defectNotes key,
// holding an empty string.
Json checkDetailItem(const char *id, const char *section, const char *title, const char *status,
                     const char *notes = "")
{
    return Json{{"id", id},
                {"section", section},
                {"title", title},
                {"status", status},
                {"defectNotes", notes}};
}

class OfficeCheckDetailTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the sign-in on the next line works on the backend it
        // prepares.
        ChecksBackendFixture::SetUp();
        signInAs(UserRole::office, office);
        // setGoHandler hands back the handler it replaces, which TearDown needs. The lambda
        // captures this, so it must not stay installed once the fixture is gone.
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
    }

    void TearDown() override
    {
        // The screen goes first, while the recording handler and the backend it was opened on are
        // still in place. Resetting an empty pointer is harmless, which covers the case that
        // builds its own page and leaves this member unset.
        screen.reset();
        OfficeNavigation::setGoHandler(previousGo);
        ChecksBackendFixture::TearDown();
    }

    // Seeds a check with five checklist items in two sections, two tread readings and two defect
    // ids, the first of which has no row. Tests depend on these defaults, so changing an item here
    // shifts the expected totals, badges and notes below.
    void seedFullCheck(Json changes = Json::object())
    {
        Json row{
            {"id", kCheck},
            {"company_id", kCompanyA},
            {"vehicle_id", kVan},
            {"registration_snapshot", "AB12 CDE"},
            {"driver_id", amy},
            {"driver_name_snapshot", "Amy Driver"},
            {"mileage", 84210},
            {"started_at", "2026-12-15T07:40:00Z"},
            {"submitted_at", "2026-12-15T07:58:00Z"},
            {"status", "defectReported"},
            {"office_note", "Chased workshop"},
            {"defect_ids", Json::array({kGoneDefect, kDefect})},
            {"tyre_tread_depths",
             Json::array({Json{{"position", "Nearside front"}, {"mm", 4.5}},
                          Json{{"position", "Offside front"}, {"na", true}}})},
            {"checklist_snapshot",
             Json::array({checkDetailItem("m1", "Outside", "Mirrors", "fault", "Cracked glass"),
                          checkDetailItem("m2", "Outside", "Lights", "defect", "   "),
                          checkDetailItem("m3", "Outside", "Wipers", "clear"),
                          checkDetailItem("c1", "Cab", "Horn", "ok"),
                          checkDetailItem("c2", "Cab", "Seat belt", "notApplicable")})}};
        // update replaces whole top-level keys and does not merge nested values: passing an empty
        // defect_ids array drops both ids, and passing tread depths discards the two default
        // readings.
        row.update(changes);
        seed(QStringLiteral("walkaround_checks"), row);
    }

    // Seeds the defect that the full check points at, plus one photo attachment tied to it by
    // defect_id. The attachment is a table row alone; no image bytes are stored here.
    void seedLinkedDefect()
    {
        seed(QStringLiteral("defects"),
             Json{{"id", kDefect},
                  {"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"check_id", kCheck},
                  {"description", "Cracked nearside glass"},
                  {"severity", "major"},
                  {"status", "awaitingParts"},
                  {"reported_at", "2026-12-15T07:58:00Z"}});
        seed(QStringLiteral("defect_attachments"),
             Json{{"id", "9e000000-0000-4000-8000-000000000011"},
                  {"company_id", kCompanyA},
                  {"defect_id", kDefect},
                  {"storage_path", kCompanyA + "/defects/" + kDefect + "/photo_0.jpg"},
                  {"file_name", "photo_0.jpg"},
                  {"content_type", "image/jpeg"},
                  {"uploaded_by", amy},
                  {"uploaded_at", "2026-12-15T08:00:00Z"}});
    }

    // Shows a screen and waits for loading to finish, whether that ends in content (no state card
    // left) or in a card holding a message. Calling it again replaces the earlier screen, so
    // widget pointers taken from that one become invalid. The ASSERT leaves this helper and not
    // the calling test, which carries on after a timeout.
    void open(const QString &id)
    {
        screen = std::make_unique<OfficeCheckDetailScreen>(id);
        screen->resize(1300, 1600);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] {
            // The card is looked up again on each pass because it can be deleted when the content
            // takes its place.
            auto *card = screen->findChild<AsyncStateCard *>();
            return card == nullptr || !card->isLoading();
        }));
    }

    QString stateMessage() const
    {
        auto *card = screen->findChild<AsyncStateCard *>();
        return card ? card->message() : QStringLiteral("<none>");
    }

    // The texts come back in the order findChildren walks the widget tree, so comparing whole
    // lists checks the order on the page as well as the wording.
    QStringList textsOf(const QString &objectName) const
    {
        QStringList texts;
        for (QLabel *label : screen->findChildren<QLabel *>(objectName))
            texts.append(label->text());
        return texts;
    }

    // Reads the label and value from dynamic properties on the row and not from its child labels.
    // "<absent>" keeps a row that was never built apart from one that is there and says "Not
    // recorded".
    QString factValue(const QString &label) const
    {
        for (QWidget *row : screen->findChildren<QWidget *>(QStringLiteral("factRow"))) {
            if (row->property("factLabel").toString() == label)
                return row->property("factValue").toString();
        }
        return QStringLiteral("<absent>");
    }

    // When several bars exist the last one found wins, so an old message is still returned if
    // nothing newer was shown.
    QString snack() const
    {
        QString text = QStringLiteral("<none>");
        for (QFrame *bar : screen->findChildren<QFrame *>(QStringLiteral("snackBar"))) {
            if (auto *label = bar->findChild<QLabel *>())
                text = label->text();
        }
        return text;
    }

    std::unique_ptr<OfficeCheckDetailScreen> screen;
    OfficeNavigation::GoHandler previousGo;
    QStringList visited;
};

TEST_F(OfficeCheckDetailTest, AFullCheckShowsItsSectionsLinkedDefectNotesAndPhotos)
{
    seedLinkedDefect();
    seedFullCheck();
    open(kCheck);
    EXPECT_EQ(stateMessage(), QStringLiteral("<none>"));
    // Five items were seeded. The statuses "fault" and "defect" count as 2 defects, and "clear",
    // "ok" and "notApplicable" make up the other 3.
    EXPECT_EQ(textsOf(QStringLiteral("kpiValue")), (QStringList{"5", "3", "2"}));
    // Outside has three items but its badge counts the two defects. Cab has no defect, so its
    // badge falls back to the number of items.
    EXPECT_EQ(textsOf(QStringLiteral("sectionCountBadge")), (QStringList{"2 defect", "2 items"}));
    EXPECT_EQ(textsOf(QStringLiteral("itemNotesBox")), QStringList{"Cracked glass"})
        << "blank notes get no box";
    // The Lights item has notes of three spaces. They count as blank, so its evidence entry shows
    // the fallback sentence in place of an empty line.
    EXPECT_EQ(textsOf(QStringLiteral("evidenceNotes")),
              (QStringList{"Cracked glass", "No defect notes provided."}));
    EXPECT_EQ(textsOf(QStringLiteral("linkedDefectState")), QStringList{"Awaiting parts · Major"})
        << "the id that no longer resolves is skipped";
    EXPECT_TRUE(textsOf(QStringLiteral("sectionSubtitle")).contains("1 photo attached."));
    EXPECT_EQ(screen->findChildren<OfficeDefectPhotoThumbnail *>().size(), 1);
    EXPECT_EQ(factValue(QStringLiteral("Nearside front")), QStringLiteral("4.5 mm"));
    EXPECT_EQ(factValue(QStringLiteral("Offside front")), QStringLiteral("N/A"));
    // No reading was seeded for this wheel, yet its row still appears and says so, whereas the
    // spare wheel gets no row at all.
    EXPECT_EQ(factValue(QStringLiteral("Offside rear")), QStringLiteral("Not recorded"));
    EXPECT_EQ(factValue(QStringLiteral("Spare wheel")), QStringLiteral("<absent>"))
        << "no spare was asked about";
    // The seeded start and submit times lie 18 minutes apart, but the row carries no duration of
    // its own and the page is expected not to work one out from them.
    EXPECT_EQ(factValue(QStringLiteral("Duration")), QStringLiteral("Not recorded"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("linkedDefectTile")),
                      Qt::LeftButton);
    // Comparing the whole list also proves that opening and loading the page navigated nowhere
    // before the click.
    EXPECT_EQ(visited, QStringList{"/office/defect/" + kDefect});
}

TEST_F(OfficeCheckDetailTest, TheCompactPageNarrowsItsFactLabelsAndPutsEachItemsBadgeUnderItsTitle)
{
    seedLinkedDefect();
    seedFullCheck();
    // Both layouts show the same check; the chrome flag and the width together pick which one is
    // built.
    struct Case
    {
        const char *name;
        bool desktopChrome;
        int width;
        int labelWidth;
        bool badgeUnderTitle;
    };
    const Case cases[] = {
        {"compact, on a phone", false, 412, 110, true},
        {"desktop", true, 1300, 140, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The host sits on the stack and owns the scope, the layout and the page, so each pass
        // tears its page down before the next begins.
        QWidget host;
        new OfficeShellScope(c.desktopChrome, &host);
        auto *layout = new QVBoxLayout(&host);
        // Without margins the page gets the full width of the case, so 412 really means 412.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new OfficeCheckDetailScreen(kCheck, &host);
        layout->addWidget(page);
        host.resize(c.width, 1600);
        host.show();
        ASSERT_TRUE(pumpUntil([&] {
            return page->findChild<QWidget *>(QStringLiteral("checkDetailContent")) != nullptr;
        }));
        // Geometry is read below, so pending layout events have to be handled first or the sizes
        // could be stale.
        testsupport::drainEvents();
        testsupport::saveShotIfAsked(&host, QStringLiteral("check_detail_%1").arg(c.width));
        const QList<QLabel *> labels = page->findChildren<QLabel *>(QStringLiteral("factLabel"));
        ASSERT_FALSE(labels.isEmpty());
        for (const QLabel *label : labels)
            EXPECT_EQ(label->width(), c.labelWidth) << label->text().toStdString();
        const QList<QWidget *> rows
            = page->findChildren<QWidget *>(QStringLiteral("checklistResultRow"));
        ASSERT_EQ(rows.size(), 5);
        for (const QWidget *row : rows) {
            const auto *badge = row->findChild<ChecklistItemStatusBadge *>();
            const auto *title = row->findChild<QLabel *>();
            ASSERT_NE(badge, nullptr);
            ASSERT_NE(title, nullptr);
            // Badge and title may sit in different nested parents, so both are mapped into the
            // row's coordinates before they are compared.
            const QRect badgeAt(badge->mapTo(row, QPoint(0, 0)), badge->size());
            const QRect titleAt(title->mapTo(row, QPoint(0, 0)), title->size());
            // QRect::bottom() is top + height - 1. A title at y 10 with height 20 has bottom 29,
            // so a badge starting at 30 counts as under it, while one beside it at y 10 does not.
            EXPECT_EQ(badgeAt.top() >= titleAt.bottom(), c.badgeUnderTitle)
                << title->text().toStdString();
        }
        EXPECT_EQ(testsupport::sidewaysOverflow(&host), "");
        EXPECT_EQ(testsupport::faintHeadings(&host), QStringList());
    }
}

// When a side reports just an outer rear wheel, the row drops the word and reads "Nearside rear".
// When inner and outer are both reported they keep their full names. A spare gets a row once the
// readings mention it, even as not applicable.
TEST_F(OfficeCheckDetailTest, TheTreadRowsAreTheTyresTheDriverWasAskedAboutNamedAsTheySawThem)
{
    const auto reading = [](const char *position, double mm) {
        return Json{{"position", position}, {"mm", mm}};
    };
    const struct
    {
        const char *name;
        Json readings;
        QStringList shown;
        QStringList absent;
    } cases[] = {
        {"single rear wheels",
         Json::array({reading("Nearside front", 5), reading("Nearside rear outer", 6),
                      reading("Offside front", 5.5), reading("Offside rear outer", 6.5)}),
         {"Nearside front", "Nearside rear", "Offside front", "Offside rear"},
         {"Nearside rear outer", "Nearside rear inner", "Offside rear inner", "Spare wheel"}},
        {"twin rear wheels and a spare",
         Json::array({reading("Nearside front", 5), reading("Nearside rear inner", 6),
                      reading("Nearside rear outer", 6), reading("Offside front", 5.5),
                      reading("Offside rear inner", 6.5), reading("Offside rear outer", 6.5),
                      Json{{"position", "Spare wheel"}, {"na", true}}}),
         {"Nearside front", "Nearside rear inner", "Nearside rear outer", "Offside front",
          "Offside rear inner", "Offside rear outer", "Spare wheel"},
         {"Nearside rear", "Offside rear"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases seed the same check id, so the previous row has to go before the next one is
        // added.
        backend().clearTable(QStringLiteral("walkaround_checks"));
        seedFullCheck(Json{{"tyre_tread_depths", c.readings}});
        open(kCheck);
        for (const QString &label : c.shown)
            EXPECT_NE(factValue(label), QStringLiteral("<absent>")) << label.toStdString();
        for (const QString &label : c.absent)
            EXPECT_EQ(factValue(label), QStringLiteral("<absent>")) << label.toStdString();
    }
    // The screen from the last case, with twin wheels, is still open here. A whole reading is
    // shown without decimals: 6.0 gives "6 mm", where 4.5 gives "4.5 mm".
    EXPECT_EQ(factValue(QStringLiteral("Nearside rear outer")), QStringLiteral("6 mm"));
}

TEST_F(OfficeCheckDetailTest, AReadingsCheckShowsOnlyItsFactsAndAnUnknownIdIsNotFound)
{
    // The base row's two tread readings stay in place, as this override does not name them, yet
    // the expected titles below include no section for them.
    seedFullCheck(Json{{"checklist_snapshot", Json::array()},
                       {"template_key", "operational_readings"},
                       {"fuel_level", "half"},
                       {"defect_ids", Json::array()}});
    open(kCheck);
    EXPECT_TRUE(textsOf(QStringLiteral("kpiValue")).isEmpty()) << "no summary strip";
    EXPECT_EQ(textsOf(QStringLiteral("sectionTitle")),
              (QStringList{"Check details", "Operational readings", "Internal Office Note"}));
    EXPECT_EQ(factValue(QStringLiteral("Fuel level")), QStringLiteral("1/2"));
    // No row has this id. The load then ends with a card that is no longer loading, which is what
    // lets open return.
    open(QStringLiteral("7c000000-0000-4000-8000-0000000000aa"));
    EXPECT_EQ(stateMessage(), QStringLiteral("No matching check exists for this record."));
}

TEST_F(OfficeCheckDetailTest, TheNoteSavesTrimmedAndAFailedSaveSaysSoAndKeepsTheText)
{
    seedFullCheck(Json{{"defect_ids", Json::array()}});
    open(kCheck);
    auto *note = screen->findChild<QPlainTextEdit *>(QStringLiteral("officeNoteEdit"));
    auto *save = screen->findChild<QPushButton *>(QStringLiteral("saveNoteButton"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Chased workshop"));
    // The spy must exist before the click, or a save that finished early would go uncounted.
    QSignalSpy finished(screen.get(), &OfficeCheckDetailScreen::noteSaveFinished);

    note->setPlainText(QStringLiteral("  Tyre booked Friday  "));
    QTest::mouseClick(save, Qt::LeftButton);
    // The click is delivered synchronously, so the disabled state can be seen here before the
    // event loop runs and the reply arrives.
    EXPECT_FALSE(save->isEnabled()) << "one save at a time";
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 1; }));
    // The request is examined before the second save below sends another to the same function.
    EXPECT_EQ(sentOnceTo(QStringLiteral("update_check_office_note"))["p_office_note"],
              Json("Tyre booked Friday"));
    EXPECT_EQ(snack(), QStringLiteral("<none>"));

    // 42501 is PostgreSQL's code for insufficient privilege. The user should see a readable
    // sentence and not the raw "permission denied".
    refuse(QStringLiteral("update_check_office_note"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    note->setPlainText(QStringLiteral("Second thoughts"));
    QTest::mouseClick(save, Qt::LeftButton);
    // The signal marks the end of a save whether it succeeded or was refused, so the count reaches
    // 2 here too.
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(snack(),
              QStringLiteral("You do not have permission for this action. Contact your "
                             "office."));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Second thoughts"));
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(OfficeCheckDetailTest, WhileANoteSavesItsButtonShowsASpinnerAndASaveEndsWithoutAWord)
{
    seedFullCheck(Json{{"defect_ids", Json::array()}});
    open(kCheck);
    auto *note = screen->findChild<QPlainTextEdit *>(QStringLiteral("officeNoteEdit"));
    // Looked up by its concrete type because the busy state is not part of QPushButton.
    auto *save = screen->findChild<OfficeBusyButton *>(QStringLiteral("saveNoteButton"));
    ASSERT_NE(save, nullptr);
    QSignalSpy finished(screen.get(), &OfficeCheckDetailScreen::noteSaveFinished);
    QTest::keyClicks(note, QStringLiteral(" Booked in"));
    QTest::mouseClick(save, Qt::LeftButton);
    // The spinner stands where the icon was; the label stays and the button cannot be pressed.
    EXPECT_TRUE(save->isBusy());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->text(), QStringLiteral("Save note"));
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 1; }));
    EXPECT_FALSE(save->isBusy());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->text(), QStringLiteral("Save note"));
    // Success is told by the button returning to normal alone: neither a "saved" label nor a snack
    // bar may appear.
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("noteSavedLabel")), nullptr);
    EXPECT_EQ(snack(), QStringLiteral("<none>"));
}

} // namespace office_check_detail_screen_test
