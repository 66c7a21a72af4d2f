#include "screens/office/checks/office_checks_screens.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "platform/registry/platform_services.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/pdf_text.h"
#include "support/scripted_file_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/elided_label.h"
#include "widgets/office_shell_scope.h"

namespace office_checks_screens_test {

using checkstest::kCompanyA;
using checkstest::kVan;
using testsupport::pumpUntil;

const QString kFullCheck = QStringLiteral("7c000000-0000-4000-8000-000000000001");
const QString kFuelCheck = QStringLiteral("7c000000-0000-4000-8000-000000000002");
const QString kTreadCheck = QStringLiteral("7c000000-0000-4000-8000-000000000003");

// Holds at most one open page at a time, along with the recorded locations and the scripted save
// dialog that the page's downloads run into.
class OfficeChecksScreensTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        signInAs(UserRole::office, office);
        // Installed before a page opens, so a download meets scripted answers in place of a real
        // dialog that would block the test.
        platform::PlatformServices::setFileSelector(files);
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
    }

    void TearDown() override
    {
        // The page is destroyed before the services and handlers it may still call are put back.
        page.reset();
        OfficeNavigation::setGoHandler(previousGo);
        platform::PlatformServices::reset();
        ChecksBackendFixture::TearDown();
    }

    // Seeds one passing check submitted the given number of hours ago; changes replaces whole
    // top-level keys. With no template_key the check is listed as a plimsorra. The registration
    // holds a space and an exclamation mark on purpose: the suggested file name must replace them,
    // while the table and PDF show them unchanged.
    void seedCheck(const QString &id, qint64 hoursAgo, Json changes)
    {
        // Times are counted back from the current moment so that the "past 24 hours" and "past 7
        // days" windows give the same result whenever the tests run. Two hours ago, for example,
        // is -7200 seconds.
        const QString at
            = platform::DateTime::nowUtc().addSeconds(-hoursAgo * 3600).toIso8601String();
        Json row{{"id", id},           {"company_id", kCompanyA},
                 {"vehicle_id", kVan}, {"registration_snapshot", "AB 12-CD!"},
                 {"driver_id", amy},   {"driver_name_snapshot", "Amy Driver"},
                 {"mileage", 84210},   {"started_at", at},
                 {"submitted_at", at}, {"status", "pass"}};
        row.update(changes);
        seed(QStringLiteral("walkaround_checks"), row);
    }

    // One check of each kind, aged 48, 2 and 1 hours. The ages matter: the plimsorra falls outside
    // a 24 hour window but inside 7 days, and the tread check, being the newest, is expected first
    // on the hub.
    void seedThreeKinds()
    {
        seedCheck(kFullCheck, 48,
                  Json{{"status", "defectReported"},
                       {"checklist_snapshot",
                        Json::array({Json{{"id", "horn"},
                                          {"section", "Cab"},
                                          {"title", "Horn"},
                                          {"status", "fault"},
                                          {"defectNotes", "Silent"}}})}});
        seedCheck(kFuelCheck, 2,
                  Json{{"template_key", "operational_readings"}, {"fuel_level", "threeQuarter"}});
        // The smaller reading, 2.46, is the one the list shows, rounded to "2.5 mm".
        seedCheck(kTreadCheck, 1,
                  Json{{"template_key", "tyre_tread_readings"},
                       {"tyre_tread_depths",
                        Json::array({Json{{"position", "Nearside front"}, {"mm", 3.0}},
                                     Json{{"position", "Offside front"}, {"mm", 2.46}}})}});
    }

    // Takes ownership of the screen and returns a typed pointer that stays valid until the next
    // open or TearDown. The wait uses EXPECT because gtest's fatal ASSERT macros cannot be used in
    // a function that returns a value.
    template <typename Screen> Screen *open(std::unique_ptr<Screen> screen)
    {
        Screen *raw = screen.get();
        raw->resize(1300, 900);
        testsupport::standInOfficeShell(raw);
        raw->show();
        // Storing the new page deletes the previous one, along with any list or table pointer a
        // test took from it.
        page = std::move(screen);
        EXPECT_TRUE(pumpUntil([&] {
            auto *card = page->findChild<AsyncStateCard *>();
            return card == nullptr || !card->isLoading();
        }));
        return raw;
    }

    // Joins the display text of each row's cells with "|", so a single contains() can match
    // several neighbouring columns, as in "Tread depth check|AB 12-CD!|Amy Driver".
    static QStringList rowsOf(OfficeChecksList *list)
    {
        QStringList rows;
        const OfficeChecksTableModel *model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells.append(model->index(row, column).data().toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

    // The last bar found wins. A test that expects silence therefore looks for the earlier message
    // still being returned.
    QString snack() const
    {
        QString text = QStringLiteral("<none>");
        for (QFrame *bar : page->findChildren<QFrame *>(QStringLiteral("snackBar"))) {
            if (auto *label = bar->findChild<QLabel *>())
                text = label->text();
        }
        return text;
    }

    // Triggers the menu action directly without opening the popup, whose own event loop could hold
    // up the test. A label that matches no action triggers nothing, and the caller's wait for
    // downloadFinished then times out.
    void chooseWindow(OfficeChecksScreen *screen, const char *label)
    {
        auto *menu = screen->findChild<QMenu *>(QStringLiteral("downloadWindowMenu"));
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String(label))
                action->trigger();
        }
    }

    // Shared with the platform services, so a test can queue answers and read the recorded
    // questions while a page is using the same object.
    std::shared_ptr<testsupport::ScriptedFileSelector> files
        = std::make_shared<testsupport::ScriptedFileSelector>();
    std::unique_ptr<QWidget> page;
    OfficeNavigation::GoHandler previousGo;
    QStringList visited;
    // The PDFs are written here, and the directory is removed along with the fixture.
    QTemporaryDir dir;
};

TEST_F(OfficeChecksScreensTest, EachListShowsItsKindWithItsReadingAndTheHubMixesThem)
{
    seedThreeKinds();
    struct Case
    {
        // An empty kind stands for the hub, which has the extra Type column and lists the three
        // kinds together.
        std::optional<SubmittedCheckKind> kind;
        QStringList headers;
        int rows;
        QString reading;
    };
    // The reading is looked for in the first row alone. The plimsorra case must stay last, because
    // the click after the loop lands on whatever page is then open. Its empty header belongs to
    // the download column.
    const Case cases[] = {
        {std::nullopt,
         {"Type", "Vehicle", "Driver", "Submitted", "Reading", "Status"},
         3,
         QStringLiteral("Tread depth check|AB 12-CD!|Amy Driver")},
        {SubmittedCheckKind::tread,
         {"Vehicle", "Driver", "Submitted", "Tread", "Status"},
         1,
         QStringLiteral("2.5 mm")},
        {SubmittedCheckKind::fuel,
         {"Vehicle", "Driver", "Submitted", "Fuel", "Status"},
         1,
         QStringLiteral("3/4")},
        {SubmittedCheckKind::plimsorra,
         {"Vehicle", "Driver", "Submitted", "Fuel", "Status", ""},
         1,
         QStringLiteral("Defect")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind ? SubmittedCheckKindX::label(*c.kind).toStdString() : "hub");
        OfficeChecksList *list = c.kind
            ? open(std::make_unique<OfficeChecksScreen>(*c.kind))->list()
            : open(std::make_unique<OfficeChecksHubScreen>())->list();
        QStringList headers;
        for (int column = 0; column < list->model()->columnCount(); ++column)
            headers.append(list->model()->headerData(column, Qt::Horizontal).toString());
        EXPECT_EQ(headers, c.headers);
        const QStringList rows = rowsOf(list);
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_TRUE(rows.first().contains(c.reading)) << rows.first().toStdString();
    }
    QTableView *table = page->findChild<QTableView *>(QStringLiteral("checksTable"));
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // table itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 0)).center());
    EXPECT_EQ(visited, QStringList{"/office/check/" + kFullCheck});
}

TEST_F(OfficeChecksScreensTest, TheTableTakesThePagesHeightAndAShortPageScrollsAsAWhole)
{
    seedThreeKinds();
    struct Case
    {
        const char *name;
        bool hub;
    };
    for (const Case c : {Case{"hub", true}, Case{"plimsorras", false}}) {
        SCOPED_TRACE(c.name);
        // The two branches yield different screen types; casting one to QWidget gives the
        // conditional a common type.
        QWidget *screen = c.hub
            ? static_cast<QWidget *>(open(std::make_unique<OfficeChecksHubScreen>()))
            : open(std::make_unique<OfficeChecksScreen>(SubmittedCheckKind::plimsorra));
        QTableView *table = nullptr;
        // The pointer is assigned inside the wait, so the table is known to exist before any
        // geometry is read.
        ASSERT_TRUE(pumpUntil([&] {
            table = screen->findChild<QTableView *>(QStringLiteral("checksTable"));
            return table != nullptr;
        }));
        // A tall window: the table runs down to the page's bottom padding, with no empty page
        // left under a box of its own.
        screen->resize(1032, 1400);
        testsupport::drainEvents();
        testsupport::saveShotIfAsked(screen, QStringLiteral("checks_%1_tall").arg(c.name));
        // The table's lower edge is mapped into page coordinates. With a page 1400 high it has to
        // lie below 1340, which leaves less than 60 pixels beneath it.
        const int bottom = table->mapTo(screen, QPoint(0, table->height())).y();
        EXPECT_GT(bottom, screen->height() - 60) << bottom << " of " << screen->height();
        // A short window: the page scrolls rather than squeezing the table away.
        screen->resize(1032, 300);
        testsupport::drainEvents();
        EXPECT_GE(table->height(), table->minimumHeight());
    }
}

TEST_F(OfficeChecksScreensTest, TheHubTilesKeepTheirTitlesReadableInANarrowWindow)
{
    QWidget *screen = open(std::make_unique<OfficeChecksHubScreen>());
    // These come to 1032 and 552 pixels, the widths given to the page itself.
    for (const int width : {1280 - 248, 800 - 248}) {
        SCOPED_TRACE(width);
        screen->resize(width, 700);
        testsupport::drainEvents();
        testsupport::saveShotIfAsked(screen, QStringLiteral("checks_hub_%1").arg(width));
        QWidget *tiles = screen->findChild<QWidget *>(QStringLiteral("checksHubTiles"));
        ASSERT_NE(tiles, nullptr);
        const QList<ElidedLabel *> titles
            = tiles->findChildren<ElidedLabel *>(QStringLiteral("hubTitleLabel"));
        ASSERT_EQ(titles.size(), 4);
        // The narrow window takes two across rather than squeezing every title to an icon; a
        // title still too long ends in "…" and shows whole as its tooltip.
        for (const ElidedLabel *title : titles) {
            // The limit adapts to short titles: one of 9 characters must show all 9, while one of
            // 30 may be cut but must keep at least 12.
            EXPECT_GE(title->text().size(), std::min<qsizetype>(title->fullText().size(), 12))
                << title->text().toStdString();
            if (title->isElided()) {
                EXPECT_EQ(title->toolTip(), title->fullText());
            }
        }
    }
}

TEST_F(OfficeChecksScreensTest, OnAPhoneTheHubTilesKeepOneLineTitlesAndTheirChevrons)
{
    // Two tiles to a row on a phone, as on the desktop: a title short of room ends in "…" (the
    // whole title is its tip) and every tile keeps its chevron.
    QWidget host;
    new OfficeShellScope(false, &host);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; adding it to the layout gives it to the host, which deletes it at
    // the end of the test.
    auto *screen = new OfficeChecksHubScreen;
    layout->addWidget(screen);
    host.resize(412, 800);
    host.show();
    // The hub's own list loads; the case waits for it so that nothing outlives it.
    ASSERT_TRUE(pumpUntil([&] {
        const auto *card = screen->findChild<AsyncStateCard *>();
        return card == nullptr || !card->isLoading();
    }));
    testsupport::drainEvents();
    QWidget *tiles = screen->findChild<QWidget *>(QStringLiteral("checksHubTiles"));
    ASSERT_NE(tiles, nullptr);
    const QList<ElidedLabel *> titles
        = tiles->findChildren<ElidedLabel *>(QStringLiteral("hubTitleLabel"));
    ASSERT_EQ(titles.size(), 4);
    for (const ElidedLabel *title : titles) {
        EXPECT_EQ(title->maxLines(), 1) << title->fullText().toStdString();
        // A height equal to the size hint shows that the row neither squashes nor stretches the
        // title.
        EXPECT_EQ(title->height(), title->sizeHint().height());
        if (title->isElided()) {
            EXPECT_EQ(title->toolTip(), title->fullText());
        }
    }
    const QList<QLabel *> chevrons = tiles->findChildren<QLabel *>(QStringLiteral("hubChevron"));
    ASSERT_EQ(chevrons.size(), 4);
    // isVisibleTo reports whether the chevron would show with the host, so one hidden for lack of
    // room fails here.
    for (const QLabel *chevron : chevrons)
        EXPECT_TRUE(chevron->isVisibleTo(&host));
    testsupport::saveShotIfAsked(&host, QStringLiteral("checks_hub_phone"));
}

TEST_F(OfficeChecksScreensTest, AKindWithoutChecksShowsItsEmptyText)
{
    // A check of another kind is seeded so that the empty text proves the list filters by kind,
    // and not merely that the table is empty.
    seedCheck(kFuelCheck, 2, Json{{"template_key", "operational_readings"}});
    open(std::make_unique<OfficeChecksScreen>(SubmittedCheckKind::tread));
    EXPECT_EQ(page->findChild<AsyncStateCard *>()->message(),
              QStringLiteral("No tread depth checks submitted yet."));
}

TEST_F(OfficeChecksScreensTest, OneCheckAndAWindowAreSavedAsPdfAndAnEmptyWindowSaysSo)
{
    seedThreeKinds();
    auto *screen = open(std::make_unique<OfficeChecksScreen>(SubmittedCheckKind::plimsorra));
    // One spy counts four downloads in a row: an empty window, a cancelled dialog, a single check
    // and a week. The signal is expected after each of them, so the running count shows which one
    // has ended.
    QSignalSpy finished(screen, &OfficeChecksScreen::downloadFinished);

    // The fuel and tread checks are recent enough for this window, but the only plimsorra is 48
    // hours old. The result is a message, and the save dialog is not opened.
    chooseWindow(screen, "Past 24 hours");
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(snack(), QStringLiteral("No plimsorras in the past 24 hours."));
    EXPECT_TRUE(files->saveQuestions().isEmpty());

    // An empty answer plays the part of a user who closes the save dialog. It is still recorded as
    // a question, at index 0, so the next two saves are found at 1 and 2.
    files->answerSave(std::nullopt);
    QTableView *table = page->findChild<QTableView *>(QStringLiteral("checksTable"));
    // The column is looked up by its role because its position depends on the kind of list.
    const int download
        = screen->list()->model()->columnOf(OfficeChecksTableModel::Column::download);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, download)).center());
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(snack(), QStringLiteral("No plimsorras in the past 24 hours.")) << "cancel is silent";
    EXPECT_FALSE(screen->isSaving());
    EXPECT_TRUE(visited.isEmpty()) << "the download cell does not open the check";

    const QString one = dir.filePath(QStringLiteral("one.pdf"));
    files->answerSave(one);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, download)).center());
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 3; }));
    EXPECT_EQ(snack(), QStringLiteral("Saved ") + one);
    // Repeats the 48 hours used when seeding to get the UTC date expected in the file name.
    const QString day = platform::DateTime::nowUtc()
                            .addSeconds(-48 * 3600)
                            .toUtc()
                            .date()
                            .toString(QStringLiteral("dd-MM-yyyy"));
    // In "AB 12-CD!" the space and the exclamation mark each become a dash, giving "AB-12-CD-".
    // The dash that joins on the date then makes two in a row.
    EXPECT_EQ(files->saveQuestions().at(1).suggestedName,
              QStringLiteral("Plimsorra-AB-12-CD--") + day + QStringLiteral(".pdf"));
    EXPECT_EQ(files->saveQuestions().at(1).mediaType, QStringLiteral("application/pdf"));

    const QString week = dir.filePath(QStringLiteral("week.pdf"));
    files->answerSave(week);
    chooseWindow(screen, "Past 7 days");
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 4; }));
    EXPECT_EQ(files->saveQuestions().at(2).suggestedName,
              QStringLiteral("Plimsorras-past-7-days.pdf"));
    // Both files must name the workplace and the vehicle. The last check works in both directions:
    // the window's label has to appear in the weekly file and be missing from the single check.
    for (const QString &path : {one, week}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = testsupport::pdfText(file.readAll());
        EXPECT_TRUE(text.contains(QLatin1String("Alpha Haulage"))) << "titled by the workplace";
        EXPECT_TRUE(text.contains(QLatin1String("AB 12-CD!")));
        EXPECT_EQ(text.contains(QLatin1String("Past 7 days")), path == week);
    }
}

} // namespace office_checks_screens_test
