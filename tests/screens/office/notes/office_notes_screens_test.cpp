/*
 * Drives the office driver-note pages, from dashboard, timeline and create form to detail,
 * categories, types and calendar, against a local backend with a small seeded workplace. Screens
 * live under one host widget that carries the office shell scope. Besides the widgets themselves,
 * tests look at the requests the backend recorded, at the locations collected in pushed and went,
 * and at errors of detached tasks collected in failures. The clock is fixed at 09:00 UTC on 2 June
 * 2026, which the date expectations rest on. Loads are asynchronous, so a test opens a screen and
 * then pumps until it has settled.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <tuple>

#include "app/ui/office_route_pages.h"
#include "app/ui/office_routes.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/time/clock.h"
#include "screens/office/notes/office_driver_note_categories_screen.h"
#include "screens/office/notes/office_driver_note_create_screen.h"
#include "screens/office/notes/office_driver_note_detail_screen.h"
#include "screens/office/notes/office_driver_note_timeline_screen.h"
#include "screens/office/notes/office_driver_notes_dashboard_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "widgets/office_notes_chrome.h"
#include "widgets/office_shell_scope.h"

namespace office_notes_screens_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

// Fixed ids let tests open a given note or compare a sent id directly. The types begin with 7c,
// the category with 7d and the notes with 7e.
const QString kWarning = QStringLiteral("7c000000-0000-4000-8000-000000000001");
const QString kCommendation = QStringLiteral("7c000000-0000-4000-8000-000000000002");
const QString kConduct = QStringLiteral("7d000000-0000-4000-8000-000000000001");
const QString kOpenNote = QStringLiteral("7e000000-0000-4000-8000-000000000001");
const QString kDoneNote = QStringLiteral("7e000000-0000-4000-8000-000000000002");
const QString kArchivedNote = QStringLiteral("7e000000-0000-4000-8000-000000000003");

class OfficeNotesScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    // Lays down two note types, one inactive category and one note each in the open, completed and
    // archived states. The counts in the tests below depend on exactly these rows, so adding one
    // here changes them.
    void seedWorkplace() override
    {
        seed(QStringLiteral("driver_note_types"),
             Json::array({Json{{"id", kWarning},
                               {"company_id", kCompany},
                               {"type_key", "warning"},
                               {"name", "Warning"},
                               {"is_builtin", true},
                               {"display_order", 1}},
                          Json{{"id", kCommendation},
                               {"company_id", kCompany},
                               {"type_key", "commendation"},
                               {"name", "Commendation"},
                               {"display_order", 2}}}));
        // Built in but inactive: the dashboard does not offer it as a filter, while the categories
        // page and a note that already uses it still show it.
        seed(QStringLiteral("driver_note_categories"),
             Json{{"id", kConduct},
                  {"company_id", kCompany},
                  {"category_key", "conduct"},
                  {"name", "Conduct"},
                  {"is_builtin", true},
                  {"active", false}});
        // Builds a note from the shared columns and then lays the extra fields over it. A key in
        // extra would replace the shared value of the same name.
        const auto note
            = [&](const QString &id, const QString &driver, const QString &type, const char *title,
                  const char *status, const char *created, Json extra) {
                  Json row{{"id", id},
                           {"company_id", kCompany},
                           {"driver_id", driver},
                           {"note_type_id", type},
                           {"title", title},
                           {"body", "Spoke with the driver."},
                           {"status", status},
                           {"created_by", office},
                           {"created_at", created}};
                  for (auto field = extra.begin(); field != extra.end(); ++field)
                      row[field.key()] = field.value();
                  seed(QStringLiteral("driver_notes"), row);
              };
        // The meeting on 9 June is seven days after the fixed today, which decides its group in
        // the calendar test.
        note(kOpenNote, amy, kWarning, "Late twice", "open", "2026-06-01T08:00:00.000Z",
             Json{{"category_id", kConduct},
                  {"meeting_date", "2026-06-09"},
                  {"meeting_time", "10:30:00"}});
        // Created half an hour before midnight UTC, so the date differs in a zone ahead of UTC;
        // the timeline test uses this.
        note(kDoneNote, ben, kCommendation, "Helped a customer", "completed",
             "2026-05-30T23:30:00.000Z", Json::object());
        note(kArchivedNote, amy, kWarning, "Old warning", "archived", "2026-04-01T08:00:00.000Z",
             Json{{"archived_at", "2026-04-20T08:00:00.000Z"}});
    }

    // The base fixture comes first, then the clock, and the handlers are in place before a test
    // can open a screen.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        platform::Clock::setFixedNow(platform::DateTime::utc(2026, 6, 2, 9));
        platform::Clock::setDeviceTimeZone(QTimeZone::utc());
        previousPush = OfficeNavigation::setPushHandler(
            [this](const QString &location) { pushed.append(location); });
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { went.append(location); });
        // Tasks nobody awaits report their exceptions here. They are stored as the text a user
        // would see, which is why tests check failures and not a thrown error.
        platform::setDetachedFailureHandler([this](std::exception_ptr error, const QString &) {
            failures.append(UserFacingError::from(error));
        });
        host = std::make_unique<QWidget>();
        host->resize(1400, 1000);
        // Parented to the host, which deletes it; no pointer is kept because screens find it
        // through the widget tree.
        new OfficeShellScope(true, host.get());
    }

    // Destroying the host takes the screens with it while the clock and handlers are still those
    // they ran with. The handlers capture this fixture, so they are replaced before it goes away.
    void TearDown() override
    {
        host.reset();
        platform::setDetachedFailureHandler(nullptr);
        OfficeNavigation::setPushHandler(previousPush);
        OfficeNavigation::setGoHandler(previousGo);
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // Passes the host as the last constructor argument, so Screen must take its parent there. The
    // host owns the returned pointer, and the load has not been waited for.
    template <typename Screen, typename... Args> Screen *open(Args &&...args)
    {
        auto *screen = new Screen(std::forward<Args>(args)..., host.get());
        show(screen);
        return screen;
    }

    // Also takes a page built elsewhere, such as by the route table. Giving it a new parent hands
    // ownership to the host and hides it, so showing the screen has to come last.
    void show(QWidget *screen)
    {
        screen->setParent(host.get());
        screen->resize(1400, 1000);
        host->show();
        screen->show();
    }

    // Matches the complete label text, not a part of it. A label hidden by itself or by a parent
    // below root does not count, so stale or collapsed content is ignored.
    static bool shows(QWidget *root, const QString &text)
    {
        for (QLabel *label : root->findChildren<QLabel *>()) {
            if (label->isVisibleTo(root) && label->text() == text)
                return true;
        }
        return false;
    }

    // A page lays out what it loaded and shows it on the next turn of the event loop.
    static bool showsSoon(QWidget *root, const QString &text)
    {
        return pumpUntil([&] { return shows(root, text); });
    }

    // Null until a tile with that label exists, which lets tests use the result as part of a wait
    // condition.
    static OfficeNotesKpiTile *kpi(QWidget *root, const QString &label)
    {
        for (auto *tile : root->findChildren<OfficeNotesKpiTile *>()) {
            if (tile->label() == label)
                return tile;
        }
        return nullptr;
    }

    std::unique_ptr<QWidget> host;
    QStringList pushed;
    QStringList went;
    QStringList failures;
    OfficeNavigation::GoHandler previousPush;
    OfficeNavigation::GoHandler previousGo;
};

TEST_F(OfficeNotesScreensTest, TheOpenTileFiltersByOpenAndCountsInProgressToo)
{
    // A fourth note, in progress, so that the count on the Open tile and the result of its filter
    // differ.
    seed(QStringLiteral("driver_notes"),
         Json{{"company_id", kCompany},
              {"driver_id", ben},
              {"note_type_id", kWarning},
              {"title", "Tacho breaks"},
              {"status", "in_progress"},
              {"created_by", office}});
    auto *screen = open<OfficeDriverNotesDashboardScreen>();
    ASSERT_TRUE(
        pumpUntil([&] { return !screen->isLoading() && kpi(screen, QStringLiteral("Open")); }));
    // Counts Late twice, which is open, and Tacho breaks, which is in progress.
    EXPECT_EQ(kpi(screen, QStringLiteral("Open"))->count(), 2);
    EXPECT_EQ(kpi(screen, QStringLiteral("Archived"))->count(), 1);
    EXPECT_EQ(screen->notes().size(), 3); // archived notes are asked for by their status

    QTest::mouseClick(kpi(screen, QStringLiteral("Archived")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->notes().size() == 1; }));
    EXPECT_EQ(screen->notes().front().title, QStringLiteral("Old warning"));

    QTest::mouseClick(kpi(screen, QStringLiteral("Open")), Qt::LeftButton);
    // The archived list also held one note, so its size alone could not tell the new list from the
    // old one; the filter is part of the condition for that reason.
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading() && screen->statusFilter() == DriverNoteStatus::open
            && screen->notes().size() == 1;
    }));
    // The tile counted two, yet its filter asks for the open status alone, which leaves out the
    // note in progress.
    EXPECT_EQ(screen->notes().front().title, QStringLiteral("Late twice"));
    EXPECT_EQ(sentTo(QStringLiteral("list_driver_notes")).back()["p_status"], "open");

    // This tile leads to the calendar instead of filtering the list.
    QTest::mouseClick(kpi(screen, QStringLiteral("Follow-up due")), Qt::LeftButton);
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/office/driver-notes/calendar")});
    // Taken after the follow-up click and compared after the click on Warnings, to show that this
    // tile sends no list request.
    const int lists = int(sentTo(QStringLiteral("list_driver_notes")).size());
    QTest::mouseClick(kpi(screen, QStringLiteral("Warnings")), Qt::LeftButton);
    EXPECT_EQ(sentTo(QStringLiteral("list_driver_notes")).size(), lists);
}

TEST_F(OfficeNotesScreensTest, AtTheWidthOf1280NoTileLabelIsBrokenInsideAWord)
{
    auto *screen = open<OfficeDriverNotesDashboardScreen>();
    // The page beside the open sidebar of a 1280-pixel window.
    screen->window()->resize(1280 - 248, 800 - 110);
    screen->resize(1280 - 248, 800 - 110);
    ASSERT_TRUE(pumpUntil(
        [&] { return !screen->isLoading() && kpi(screen, QStringLiteral("Commendations")); }));
    // Lets pending layout work finish, since the label text depends on the width each tile ends up
    // with.
    testsupport::drainEvents();
    const QList<QLabel *> labels = screen->findChildren<QLabel *>(QStringLiteral("kpiLabel"));
    ASSERT_EQ(labels.size(), 8);
    for (const QLabel *label : labels) {
        // The accessible name holds the full label, while the text may carry line breaks or be
        // shortened to fit.
        const QString full = label->accessibleName();
        QString shown = label->text();
        // A break between words turns back into the original space, so the text equals the full
        // label again. A break inside a word, say Commen and dations, leaves a space that the full
        // label does not have and fails the check.
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Whole, or broken only between words and ended with "…" where it does not fit.
        EXPECT_TRUE(shown == full || shown.endsWith(QChar(0x2026)))
            << full.toStdString() << " shows " << label->text().toStdString();
    }
}

TEST_F(OfficeNotesScreensTest, SearchLoadsOnEnterOnlyAndBlanksSendNoTerm)
{
    auto *screen = open<OfficeDriverNotesDashboardScreen>();
    // Two of the three seeded notes: the archived one is left out of the unfiltered list.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->notes().size() == 2; }));
    auto *search = screen->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    ASSERT_NE(search, nullptr);
    // Counts the requests before typing, so the next check shows that keystrokes alone send none.
    const int before = int(sentTo(QStringLiteral("list_driver_notes")).size());
    QTest::keyClicks(search, QStringLiteral("  customer "));
    EXPECT_EQ(sentTo(QStringLiteral("list_driver_notes")).size(), before);
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->notes().size() == 1; }));
    // The blanks typed around the word are gone from the request.
    EXPECT_EQ(sentTo(QStringLiteral("list_driver_notes")).back()["p_search"], "customer");
    EXPECT_EQ(screen->notes().front().title, QStringLiteral("Helped a customer"));

    // Fetched again after the reload, so the test does not rely on the earlier field still being
    // the one on the page.
    search = screen->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    search->clear();
    QTest::keyClicks(search, QStringLiteral("   "));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->notes().size() == 2; }));
    // A term made of blanks goes out as null, not as an empty string, and the full list comes
    // back.
    EXPECT_TRUE(sentTo(QStringLiteral("list_driver_notes")).back()["p_search"].is_null());
    // The inactive category is not offered, so its chip cannot be chosen.
    EXPECT_EQ(screen->findChild<QComboBox *>(QStringLiteral("categoryCombo")), nullptr);
}

TEST_F(OfficeNotesScreensTest, CreatingFromATimelineWithAnAmpersandInTheIdLandsOnTheNote)
{
    // Put into a query string as it stands, this id would end at the ampersand and the rest would
    // read as a second parameter. It must therefore be escaped when the link is made and restored
    // when it is read.
    const QString driverId = QStringLiteral("drv&1=2");
    // No such driver exists in the seeded workplace, so the timeline gets a prepared empty answer.
    answer(QStringLiteral("list_driver_note_timeline"), Json::array());
    auto *timeline = open<OfficeDriverNoteTimelineScreen>(driverId);
    ASSERT_TRUE(pumpUntil([&] { return !timeline->isLoading(); }));
    EXPECT_TRUE(showsSoon(timeline, QStringLiteral("No notes for this driver yet.")));
    QTest::mouseClick(timeline->findChild<QPushButton *>(QStringLiteral("addNoteButton")),
                      Qt::LeftButton);
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.front(), QStringLiteral("/office/driver-notes/create?driverId=drv%261%3D2"));

    // Uses the very location the button produced, so escaping and reading back are tested as a
    // pair.
    QWidget *page = OfficeRoutePages::buildFor(pushed.front());
    ASSERT_NE(page, nullptr);
    show(page);
    auto *form = qobject_cast<OfficeDriverNoteCreateScreen *>(page);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !form->isLoading(); }));
    // A driver the workplace does not list is offered under the id the route gave.
    auto *driverCombo = form->findChild<QComboBox *>(QStringLiteral("driverCombo"));
    ASSERT_NE(driverCombo, nullptr);
    EXPECT_EQ(driverCombo->currentData().toString(), driverId);
    EXPECT_EQ(driverCombo->currentText(), driverId);
    form->findChild<QLineEdit *>(QStringLiteral("titleEdit"))->setText(QStringLiteral(" Late "));
    // The save is answered with a prepared note. Its id is what the page must navigate to, as the
    // form itself has no id for a new note.
    answer(QStringLiteral("upsert_driver_note"),
           Json{{"id", "7e000000-0000-4000-8000-0000000000aa"},
                {"company_id", kCompany},
                {"driver_id", driverId},
                {"note_type_id", kWarning},
                {"title", "Late"},
                {"created_by", office},
                {"created_at", "2026-06-02T09:00:00Z"},
                {"updated_at", "2026-06-02T09:00:00Z"}});
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !went.isEmpty(); }));
    EXPECT_EQ(
        went,
        QStringList{QStringLiteral("/office/driver-note/7e000000-0000-4000-8000-0000000000aa")});
    // Just the title was filled in, so the other values are what the form sends by default. The
    // type is Warning, which has the lower display order of the two, and the title has lost its
    // blanks.
    const Json sent = sentOnceTo(QStringLiteral("upsert_driver_note"));
    EXPECT_EQ(sent["p_driver_id"], driverId.toStdString());
    EXPECT_EQ(sent["p_title"], "Late");
    EXPECT_EQ(sent["p_note_type_id"], kWarning.toStdString());
    EXPECT_EQ(sent["p_priority"], "normal");
    EXPECT_EQ(sent["p_requires_follow_up"], false);
    EXPECT_EQ(sent["p_confidential"], true);
    EXPECT_TRUE(sent["p_category_id"].is_null());
}

TEST_F(OfficeNotesScreensTest, AFailedSaveKeepsTheFormAndReachesTheFailureHandler)
{
    // An empty optional opens the form with no driver chosen.
    auto *form = open<OfficeDriverNoteCreateScreen>(std::optional<QString>());
    ASSERT_TRUE(pumpUntil([&] { return !form->isLoading(); }));
    auto *save = form->findChild<QPushButton *>(QStringLiteral("saveButton"));
    // No driver: nothing is sent.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(sentTo(QStringLiteral("upsert_driver_note")).isEmpty());
    // Opened for a driver of another workplace, the backend refuses the note.
    form->deleteLater();
    form = open<OfficeDriverNoteCreateScreen>(
        std::optional<QString>(QStringLiteral("7f000000-0000-4000-8000-000000000009")));
    ASSERT_TRUE(pumpUntil([&] { return !form->isLoading(); }));
    save = form->findChild<QPushButton *>(QStringLiteral("saveButton"));
    form->findChild<QLineEdit *>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Late"));
    QTest::mouseClick(save, Qt::LeftButton);
    // The save runs as a detached task, so its error shows up in failures. After that the form
    // must be ready for another try: no navigation, not saving, button enabled and title kept.
    ASSERT_TRUE(pumpUntil([&] { return !failures.isEmpty(); }));
    EXPECT_FALSE(failures.front().isEmpty());
    EXPECT_TRUE(went.isEmpty());
    EXPECT_FALSE(form->isSaving());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("titleEdit"))->text(),
              QStringLiteral("Late"));
}

TEST_F(OfficeNotesScreensTest, FromTheDashboardTheDriverIsChosenByNameAndTheNoteIsRecorded)
{
    // Seeded out of name order, together with an office user and an inactive driver, so that both
    // the sorting and the filtering show in the offered list.
    for (const auto &[id, name, role, active] : {std::tuple{office, "Olive Office", "office", true},
                                                 std::tuple{ben, "Ben Driver", "driver", true},
                                                 std::tuple{amy, "Amy Driver", "driver", true},
                                                 std::tuple{cal, "Cal Driver", "driver", false}}) {
        seed(QStringLiteral("company_user_profiles"),
             Json{{"user_id", id},
                  {"company_id", kCompany},
                  {"role", role},
                  {"display_name", name},
                  {"active", active}});
    }
    auto *form = open<OfficeDriverNoteCreateScreen>(std::optional<QString>());
    ASSERT_TRUE(pumpUntil([&] { return !form->isLoading(); }));
    auto *driverCombo = form->findChild<QComboBox *>(QStringLiteral("driverCombo"));
    ASSERT_NE(driverCombo, nullptr);
    // With drivers to choose from, there is no field for typing an id.
    EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("driverIdEdit")), nullptr);
    QStringList offered;
    for (int i = 0; i < driverCombo->count(); ++i)
        offered.append(driverCombo->itemText(i));
    EXPECT_EQ(offered, QStringList({"Choose a driver", "Amy Driver", "Ben Driver"}))
        << "active drivers only, by name";
    driverCombo->setFocus();
    // Steps with the Down key as a user would: from the placeholder to Amy, then to Ben. The index
    // bound ends the loop if Ben is not offered, and the assertion after it then reports that.
    while (driverCombo->currentText() != QLatin1String("Ben Driver")
           && driverCombo->currentIndex() < driverCombo->count() - 1)
        QTest::keyClick(driverCombo, Qt::Key_Down);
    ASSERT_EQ(driverCombo->currentText(), QStringLiteral("Ben Driver"));
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("titleEdit")),
                     QStringLiteral("Helped at the depot"));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    // Ends on success or failure, so a refused save is reported with its text right away instead
    // of as a timeout.
    ASSERT_TRUE(pumpUntil([&] { return !went.isEmpty() || !failures.isEmpty(); }));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(went.size(), 1);
    // The backend's own function handles this save and chooses the id, so just the start of the
    // location can be checked.
    EXPECT_TRUE(went.front().startsWith(QStringLiteral("/office/driver-note/")));
    EXPECT_EQ(sentOnceTo(QStringLiteral("upsert_driver_note"))["p_driver_id"], ben.toStdString());
}

TEST_F(OfficeNotesScreensTest, AfterACategoryIsPickedTheFirstClickOnTitleTypesIntoTheTitle)
{
    // The seeded category is inactive, so an active one is added for the field to suggest.
    seed(QStringLiteral("driver_note_categories"),
         Json{{"id", QStringLiteral("7d000000-0000-4000-8000-000000000002")},
              {"company_id", kCompany},
              {"category_key", "punctuality"},
              {"name", "Punctuality"},
              {"active", true}});
    auto *form = open<OfficeDriverNoteCreateScreen>(std::optional<QString>());
    ASSERT_TRUE(pumpUntil([&] { return !form->isLoading(); }));
    // Widgets receive keyboard focus only in an active window; without this, focusWidget() below
    // could be null.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    auto *category = form->findChild<QLineEdit *>(QStringLiteral("categoryEdit"));
    auto *title = form->findChild<QLineEdit *>(QStringLiteral("titleEdit"));
    ASSERT_NE(category, nullptr);
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(testsupport::pumpUntilShown(title));
    QTest::mouseClick(category, Qt::LeftButton);
    // Keys go to whichever widget has focus, not to the category field by name, so the test
    // notices when focus is in the wrong place.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Pun"));
    QAbstractItemView *popup = category->completer()->popup();
    ASSERT_TRUE(pumpUntil([&] { return popup->isVisible(); }));
    const QModelIndex entry = popup->model()->index(0, 0);
    ASSERT_EQ(entry.data().toString(), QStringLiteral("Punctuality"));
    // An item view takes its mouse events on the viewport, and visualRect() is given in viewport
    // coordinates.
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(entry).center());
    ASSERT_TRUE(pumpUntil([&] { return !popup->isVisible(); }));

    ASSERT_EQ(category->text(), QStringLiteral("Punctuality"));
    // Lets focus changes that follow the closing of the popup finish before the title is clicked.
    testsupport::pumpUntilAtRest();

    // One click has to be enough. If the completer or the category field kept the focus, the typed
    // text would not reach the title, and the checks on both fields below would show it.
    QTest::mouseClick(title, Qt::LeftButton);
    testsupport::pumpUntilAtRest();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Missed check-in"));
    EXPECT_EQ(title->text(), QStringLiteral("Missed check-in"));
    EXPECT_EQ(category->text(), QStringLiteral("Punctuality"));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(OfficeNotesScreensTest, TheNotePageOffersActionsByStatusAndReloadsAfterOne)
{
    auto *screen = open<OfficeDriverNoteDetailScreen>(kOpenNote);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->detail(); }));
    // Date and time are stored in separate fields and shown joined by a space.
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("2026-06-09 10:30:00")));
    // The note keeps showing its category although that category is inactive.
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Conduct")));
    // An open note can be completed or archived but not restored.
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("completeButton")), nullptr);
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("archiveButton")), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("restoreButton")), nullptr);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("archiveButton")),
                      Qt::LeftButton);
    // Waits for the status in the page's own detail to change, which shows that the page loaded
    // the note again after the action.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->detail() && screen->detail()->note.status == DriverNoteStatus::archived;
    }));
    // Archiving swaps archive for restore, while complete stays on offer.
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("restoreButton")), nullptr);
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("completeButton")), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("archiveButton")), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shows(screen, QStringLiteral("archived")); }));

    // 42501 is PostgreSQL's code for insufficient privilege. The refusal is set up after the
    // archive has gone through, so it affects the restore alone.
    refuse(QStringLiteral("restore_driver_note"), QStringLiteral("nope"), QStringLiteral("42501"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("restoreButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(screen->detail()->note.status, DriverNoteStatus::archived);
}

TEST_F(OfficeNotesScreensTest, ACompletedNoteOffersOnlyArchive)
{
    auto *screen = open<OfficeDriverNoteDetailScreen>(kDoneNote);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->detail(); }));
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("completeButton")), nullptr);
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("archiveButton")), nullptr);
    // The note was seeded as a bare row with no history entries beside it.
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("No history yet.")));
}

TEST_F(OfficeNotesScreensTest, ACategoryAddedByNameIsSentTrimmedInTheNeutralColour)
{
    auto *screen = open<OfficeDriverNoteCategoriesScreen>();
    // The one entry is the inactive category, which this page lists although the dashboard does
    // not offer it.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->entries().size() == 1; }));
    // A built-in category shows "Built-in" even while inactive.
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Built-in")));
    EXPECT_FALSE(shows(screen, QStringLiteral("Inactive")));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")),
                      Qt::LeftButton);
    QDialog *dialog = nullptr;
    // The dialog opens after the click has returned, so it is looked for on each turn until it is
    // visible.
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<QDialog *>(QStringLiteral("noteCatalogDialog"));
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New category"));
    dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"))
        ->setText(QStringLiteral(" Welfare "));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->entries().size() == 2; }));
    // Just the name was entered, with blanks around it. The colour, icon, active flag and order
    // are the dialog's defaults.
    const Json sent = sentOnceTo(QStringLiteral("upsert_driver_note_category"));
    EXPECT_EQ(sent["p_name"], "Welfare");
    EXPECT_EQ(sent["p_colour_hex"], "#64748B");
    EXPECT_EQ(sent["p_icon_key"], "folder");
    EXPECT_EQ(sent["p_active"], true);
    EXPECT_EQ(sent["p_display_order"], 0);
    // The new category is not built in, so it gets its own label, and its active state is shown.
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Custom")));
    EXPECT_TRUE(showsSoon(screen, QStringLiteral("Active")));
}

TEST_F(OfficeNotesScreensTest, ARefusedTypeReachesTheFailureHandlerAndABlankNameSendsNothing)
{
    auto *screen = open<OfficeDriverNoteTypesScreen>();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->entries().size() == 2; }));
    // Counts finished adds whatever their outcome. A blank name leads to no request and no error,
    // so there would be nothing else to wait for.
    int settledAdds = 0;
    QObject::connect(screen, &OfficeDriverNoteCatalogScreen::addSettled, screen,
                     [&settledAdds] { ++settledAdds; });
    // Opens the dialog, saves under the given name and waits for the add to settle. The fatal
    // assertions inside return from this lambda alone, not from the test.
    const auto addWith = [&](const QString &name) {
        // Comparing with the count at the start makes each call wait for its own add and not for
        // an earlier one.
        const int before = settledAdds;
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addButton")),
                          Qt::LeftButton);
        QDialog *dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            dialog = screen->findChild<QDialog *>(QStringLiteral("noteCatalogDialog"));
            return dialog && dialog->isVisible();
        }));
        dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"))->setText(name);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                          Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return settledAdds > before; }));
    };
    addWith(QStringLiteral("   "));
    EXPECT_TRUE(sentTo(QStringLiteral("upsert_driver_note_type")).isEmpty());
    // Set up after the blank attempt, so that attempt is judged by the absence of a request and
    // not by a refusal.
    refuse(QStringLiteral("upsert_driver_note_type"), QStringLiteral("nope"),
           QStringLiteral("42501"));
    addWith(QStringLiteral("Coaching"));
    ASSERT_TRUE(pumpUntil([&] { return !failures.isEmpty(); }));
    // Exactly one request over both attempts: the blank name sent none and the refused one was not
    // repeated.
    EXPECT_EQ(sentOnceTo(QStringLiteral("upsert_driver_note_type"))["p_icon_key"], "note");
    EXPECT_EQ(screen->entries().size(), 2);
}

TEST_F(OfficeNotesScreensTest, TheTimelineGroupsNotesByTheirUtcDay)
{
    // Replaces the UTC zone from SetUp before the page opens. London is an hour ahead in May, so
    // the note made at 23:30 UTC falls at 00:30 on 31 May there.
    platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    auto *timeline = open<OfficeDriverNoteTimelineScreen>(ben);
    ASSERT_TRUE(pumpUntil([&] { return !timeline->isLoading(); }));
    // Ben has one note; the other two belong to Amy.
    ASSERT_EQ(timeline->notes().size(), 1);
    // 23:30 UTC on 30 May is after midnight in London; the group keeps the UTC date.
    EXPECT_TRUE(showsSoon(timeline, QStringLiteral("2026-05-30")));
    EXPECT_TRUE(showsSoon(timeline, QStringLiteral("Ben Driver")));
}

TEST_F(OfficeNotesScreensTest, TheCalendarAsksForThirtyDaysBackAndNinetyOnAndGroupsByToday)
{
    auto *calendar = open<OfficeDriverNoteCalendarScreen>();
    ASSERT_TRUE(pumpUntil([&] { return !calendar->isLoading(); }));
    const Json sent = sentTo(QStringLiteral("list_driver_note_follow_up_calendar")).back();
    // Thirty days before 2 June is 3 May. Ninety days after it is 31 August: 28 days to the end of
    // June, then 31 for July and 31 for August.
    EXPECT_EQ(sent["p_from"], "2026-05-03");
    EXPECT_EQ(sent["p_to"], "2026-08-31");
    // The open note is the one seeded with a meeting date. Its 9 June is exactly seven days ahead,
    // so it tests the near edge of the group checked below.
    ASSERT_EQ(calendar->entries().size(), 1);
    EXPECT_TRUE(showsSoon(calendar, QStringLiteral("Next 7+ days")));
    EXPECT_TRUE(showsSoon(calendar, QStringLiteral("2026-06-09")));
}

} // namespace office_notes_screens_test
