/*
 * Drives the office compliance pages in a hosted shell against the local backend and checks what
 * each page shows, which requests it sends and which paths it pushes. A typical test seeds rows,
 * hands a page to show(), pumps events until loading ends, then clicks or types and reads the
 * backend's request log. The page last shown, the pushed paths and the failures of detached tasks
 * live in the fixture, and the row and menu helpers read that page, so they work only after
 * show(). Loads are asynchronous, so anything that depends on an answer waits on pumpUntil before
 * it is checked.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "documents/driver_compliance_service.h"
#include "platform/async/detached.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/services/outward_services.h"
#include "screens/office/compliance/office_compliance_dashboard_screen.h"
#include "screens/office/compliance/office_driver_compliance_calendar_screen.h"
#include "screens/office/compliance/office_driver_compliance_dashboard_screen.h"
#include "screens/office/compliance/office_driver_compliance_driver_screen.h"
#include "screens/office/compliance/office_driver_compliance_evidence_screen.h"
#include "screens/office/compliance/office_driver_compliance_types_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/window_clicks.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_weighted_table.h"
#include "widgets/status_chips.h"

namespace office_compliance_screens_test {

using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::pumpUntil;

// The office pages of compliance against the local backend, Olive signed in; pushed paths and
// what escapes detached tasks are kept.
class OfficeComplianceScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    // The base starts first, and the push handler that was in place is kept so that TearDown can
    // put it back. Both handlers capture this fixture and must not outlive it.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        previousPush = OfficeNavigation::setPushHandler(
            [this](const QString &where) { pushed.append(where); });
        platform::setDetachedFailureHandler([this](std::exception_ptr error, const QString &) {
            detachedFailures.append(UserFacingError::from(error));
        });
    }

    // The reverse of SetUp, with the page first: it is destroyed while the backend and both
    // handlers still exist, so whatever it does on the way out has somewhere to go. The handlers
    // that point into this fixture are then taken out before the base is torn down.
    void TearDown() override
    {
        page.reset();
        platform::setDetachedFailureHandler({});
        OfficeNavigation::setPushHandler(previousPush);
        SignedInBackendFixture::TearDown();
    }

    // Takes ownership and returns a plain pointer for the test to use. The size is set before the
    // page is shown, so its first layout already has 1400 by 1000. A second call in the same test
    // destroys the earlier page when the new one is stored, and every pointer into the earlier
    // page ends there.
    template <typename Page> Page *show(std::unique_ptr<Page> created)
    {
        Page *raw = created.get();
        raw->resize(1400, 1000);
        testsupport::standInOfficeShell(raw);
        raw->show();
        page = std::move(created);
        return raw;
    }

    // Seeds one compliance type and returns its id, which records need as their
    // compliance_type_id. The name doubles as the type_key, so two types of one test should be
    // given different names.
    QString typeOf(const char *name, int reminderDays = 30, bool builtin = false,
                   bool active = true)
    {
        return platform::json::stringAt(seed(QStringLiteral("compliance_types"),
                                             Json{{"company_id", kCompany},
                                                  {"type_key", name},
                                                  {"name", name},
                                                  {"is_builtin", builtin},
                                                  {"reminder_days", reminderDays},
                                                  {"active", active}})
                                            .front(),
                                        "id");
    }

    // Seeds a record straight into the table and returns its id. The status is stored as the
    // caller gives it and is not worked out here from the expiry, so the two must be chosen to fit
    // each other. Without a reference the column gets a JSON null rather than empty text.
    QString recordOf(const QString &driver, const QString &type, const char *status,
                     const char *reference = nullptr, const char *expiry = "2027-03-01")
    {
        return platform::json::stringAt(
            seed(QStringLiteral("driver_compliance_records"),
                 Json{{"company_id", kCompany},
                      {"driver_id", driver},
                      {"compliance_type_id", type},
                      {"reference_number", reference ? Json(reference) : Json()},
                      {"expiry_date", expiry},
                      {"status", status},
                      {"created_by", office}})
                .front(),
            "id");
    }

    // Rows are read through their accessible names, in the order findChildren meets them. An exact
    // comparison with a list therefore checks the order of the rows as well as their text.
    QStringList rowNames(const char *objectName) const
    {
        QStringList names;
        for (const QWidget *row : page->findChildren<QWidget *>(QString::fromLatin1(objectName)))
            names.append(row->accessibleName());
        return names;
    }

    // Triggers the menu item of the first row's menu button of that name.
    void chooseFromMenu(const char *buttonName, const QString &item, int rowIndex = 0)
    {
        const QList<QToolButton *> buttons
            = page->findChildren<QToolButton *>(QString::fromLatin1(buttonName));
        // An assertion in a helper leaves only the helper: the test goes on with the failure
        // recorded. The strict comparison is what makes the index valid, so row 2 needs at least
        // three buttons.
        ASSERT_GT(buttons.size(), rowIndex) << buttonName;
        QMenu *menu = buttons.at(rowIndex)->menu();
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            if (action->text() == item) {
                // Triggering the action directly runs its handler without opening the menu, so no
                // popup has to be found or closed. The loop ends at once, since the handler may
                // reload the page and with it replace the row that owns this menu.
                action->trigger();
                return;
            }
        }
        FAIL() << "no menu item " << item.toStdString();
    }

    // Looks from the window down rather than from the page, so a bar that hangs beside the page is
    // found too. Gives empty text while there is no bar, which lets callers poll it inside
    // pumpUntil.
    QString snack() const
    {
        // The newest bar: the one it replaces is deleted later.
        const QList<QFrame *> bars
            = page->window()->findChildren<QFrame *>(QStringLiteral("snackBar"));
        const QLabel *label = bars.isEmpty() ? nullptr : bars.last()->findChild<QLabel *>();
        return label ? label->text() : QString();
    }

    // Owns the page under test; the pointers the tests hold are borrowed from it.
    std::unique_ptr<QWidget> page;
    // Paths in the order they were pushed. The handler only notes them and opens nothing, so the
    // page stays up and a test can go on clicking in it.
    QStringList pushed;
    QStringList detachedFailures;
    OfficeNavigation::GoHandler previousPush;
};

// Finds a view chip by its exact text, or gives null when no chip bears it. The chips share one
// object name, so the text is all that tells them apart.
QPushButton *complianceViewChip(QWidget *page, const char *label)
{
    for (QPushButton *chip :
         page->findChildren<QPushButton *>(QStringLiteral("complianceViewChip"))) {
        if (chip->text() == QLatin1String(label))
            return chip;
    }
    return nullptr;
}

// Counts the overview requests after each step: one for the first load, still one after two view
// changes, two after a new period and three after the same period is chosen again.
TEST_F(OfficeComplianceScreensTest, AViewChangeSendsNothingAndEveryPeriodChoiceReloads)
{
    OfficeComplianceDashboardScreen::Options options;
    // A fixed clock makes the period bounds predictable. With 14 January 2027 as today, the
    // previous month is December 2026, which also takes the calculation across a year's end.
    options.now = [] { return platform::DateTime::utc(2027, 1, 14, 10); };
    auto *score = show(std::make_unique<OfficeComplianceDashboardScreen>(options));
    ASSERT_TRUE(pumpUntil([&] { return !score->isLoading(); }));
    EXPECT_EQ(sentTo(QStringLiteral("get_compliance_dashboard_overview")).size(), 1);
    EXPECT_NE(score->findChild<QWidget *>(QStringLiteral("complianceScoreCard")), nullptr);

    QTest::mouseClick(complianceViewChip(score, "Trends"), Qt::LeftButton);
    EXPECT_EQ(score->selectedView(), OfficeComplianceView::trends);
    // No trend was seeded, so the view shows its empty card. It does so in the same event turn as
    // the click, which is why nothing is pumped here.
    EXPECT_NE(score->findChild<AsyncStateCard *>(QStringLiteral("noTrendsCard")), nullptr);
    QTest::mouseClick(complianceViewChip(score, "Maintenance"), Qt::LeftButton);
    const AsyncStateCard *notice
        = score->findChild<AsyncStateCard *>(QStringLiteral("categoryNotIncludedCard"));
    EXPECT_EQ(notice, nullptr); // the local backend scores every category
    ASSERT_NE(score->findChild<QWidget *>(QStringLiteral("categoryPanel")), nullptr);
    EXPECT_EQ(sentTo(QStringLiteral("get_compliance_dashboard_overview")).size(), 1);

    auto *period = score->findChild<QComboBox *>(QStringLiteral("periodCombo"));
    ASSERT_NE(period, nullptr);
    period->setFocus();
    // End moves the focused combo to its last entry and, unlike setCurrentIndex, counts as a
    // choice by the user, so the activated signal is sent.
    QTest::keyClick(period, Qt::Key_End);
    // Both conditions are needed. The page may not be loading yet when the first check runs, and
    // the second request is logged before its answer has been shown.
    ASSERT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("get_compliance_dashboard_overview")).size() == 2
            && !score->isLoading();
    }));
    EXPECT_EQ(score->selectedPeriod(), CompliancePeriodPreset::previousMonth);
    const Json sent = sentTo(QStringLiteral("get_compliance_dashboard_overview")).last();
    // The range runs from the first instant of December to the first instant of January, so the
    // end is the start of the next month and not the last moment of the old one.
    EXPECT_EQ(platform::json::stringAt(sent, "p_from"), QStringLiteral("2026-12-01T00:00:00.000Z"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_to"), QStringLiteral("2027-01-01T00:00:00.000Z"));
    // The view chosen before the reload is the one shown after it.
    EXPECT_NE(score->findChild<QWidget *>(QStringLiteral("categoryPanel")), nullptr);

    // The signal is sent by hand because the combo already stands on its last entry: another End
    // key would change nothing and emit nothing. Choosing the current entry again must still
    // reload.
    Q_EMIT period->activated(period->currentIndex());
    EXPECT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("get_compliance_dashboard_overview")).size() == 3
            && !score->isLoading();
    }));
}

// The risk is changed through its row menu, and the page must then ask again for all three of its
// data sets, so that score, list and trends do not show different states.
TEST_F(OfficeComplianceScreensTest, AcknowledgingARiskReloadsOverviewRisksAndTrendsTogether)
{
    seed(QStringLiteral("compliance_risks"),
         Json{{"company_id", kCompany},
              {"category", "driver_compliance"},
              {"severity", "high"},
              {"title", "CPC expiring"},
              {"summary", "Renew it"},
              {"detected_at", "2026-01-01T08:00:00Z"},
              {"route_path", "/office/driver-compliance"}});
    auto *score = show(std::make_unique<OfficeComplianceDashboardScreen>());
    ASSERT_TRUE(pumpUntil([&] { return !score->isLoading(); }));
    QTest::mouseClick(complianceViewChip(score, "Action centre"), Qt::LeftButton);
    ASSERT_EQ(rowNames("riskRow"), QStringList({QStringLiteral("CPC expiring")}));

    chooseFromMenu("riskMenuButton", QStringLiteral("Acknowledge"));
    // Waits for the second trends request and for the page to come to rest. The counts of the
    // other two requests are read only after that, when the whole reload is over.
    ASSERT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("get_compliance_trends")).size() == 2 && !score->isLoading();
    }));
    EXPECT_EQ(sentTo(QStringLiteral("acknowledge_compliance_risk")).size(), 1);
    EXPECT_EQ(sentTo(QStringLiteral("get_compliance_dashboard_overview")).size(), 2);
    EXPECT_EQ(sentTo(QStringLiteral("list_compliance_risk_items")).size(), 2);
    EXPECT_EQ(platform::json::stringAt(backend().rows(QStringLiteral("compliance_risks")).front(),
                                       "status"),
              QStringLiteral("acknowledged"));
    // The seeded risk has a route_path, yet acknowledging it must not open that path.
    EXPECT_TRUE(pushed.isEmpty());
}

TEST_F(OfficeComplianceScreensTest, OpenRecordPushesOnlyAPathOfTheApp)
{
    const char *const paths[] = {"/office/documents", "https://example.test/phish", ""};
    int order = 0;
    for (const char *path : paths) {
        seed(QStringLiteral("compliance_risks"),
             Json{{"company_id", kCompany},
                  {"category", "documents"},
                  {"severity", "critical"},
                  {"title", QStringLiteral("Risk %1").arg(order)},
                  {"detected_at", QStringLiteral("2026-01-0%1T08:00:00Z").arg(3 - order)},
                  {"route_path", path}});
        ++order;
    }
    auto *score = show(std::make_unique<OfficeComplianceDashboardScreen>());
    ASSERT_TRUE(pumpUntil([&] { return !score->isLoading(); }));
    QTest::mouseClick(complianceViewChip(score, "Action centre"), Qt::LeftButton);
    ASSERT_EQ(rowNames("riskRow").size(), 3);
    for (int row = 0; row < 3; ++row)
        chooseFromMenu("riskMenuButton", QStringLiteral("Open record"), row);
    // All three rows were opened, yet the list holds a single path. Comparing the whole list
    // proves both that the app's own path went through and that the other two pushed nothing.
    EXPECT_EQ(pushed, QStringList({QStringLiteral("/office/documents")}));
}

TEST_F(OfficeComplianceScreensTest, AFailedScoreLoadShowsItsSentenceAndRefreshRetries)
{
    // 42501 is the PostgreSQL code for insufficient privilege. The refusal is set up before the
    // page is created, because its first load already has to meet it.
    refuse(QStringLiteral("get_compliance_dashboard_overview"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    auto *score = show(std::make_unique<OfficeComplianceDashboardScreen>());
    // Loading ends on a failure as well as on a success, so this wait does not tell the two apart;
    // the error card below does.
    ASSERT_TRUE(pumpUntil([&] { return !score->isLoading(); }));
    const auto *error = score->findChild<AsyncStateCard *>(QStringLiteral("complianceErrorCard"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message().contains(QStringLiteral("permission")))
        << error->message().toStdString();
    auto *refresh = score->findChild<QToolButton *>(QStringLiteral("refreshButton"));
    ASSERT_NE(refresh, nullptr);
    QTest::mouseClick(refresh, Qt::LeftButton);
    // Only the retry itself is checked: a second request went out and the page came to rest. What
    // the second answer shows is left open.
    EXPECT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("get_compliance_dashboard_overview")).size() == 2
            && !score->isLoading();
    }));
}

// Tells two kinds of filter apart. A tile changes p_status and asks the backend again, while the
// search box works on the rows already loaded and must leave the request count as it was.
TEST_F(OfficeComplianceScreensTest, TilesFilterOnTheBackendAndTheSearchOnlyNarrowsTheLoadedRows)
{
    const QString licence = typeOf("Driving licence");
    recordOf(amy, licence, "valid", "AMY-LIC-1");
    recordOf(ben, licence, "expired", "BEN-LIC-9");
    recordOf(cal, licence, "expired", "CAL-LIC-4");
    auto *records = show(std::make_unique<OfficeDriverComplianceDashboardScreen>());
    ASSERT_TRUE(pumpUntil([&] { return !records->isLoading(); }));
    ASSERT_EQ(rowNames("complianceRecordRow").size(), 3);
    const auto *counts = records->findChild<QLabel *>(QStringLiteral("driverCountsLabel"));
    ASSERT_NE(counts, nullptr);
    // Drivers are counted here, not records: Amy's valid licence makes one compliant driver, and
    // the expired ones of Ben and Cal make two with issues.
    EXPECT_EQ(counts->text(),
              QStringLiteral("Fully compliant drivers: 1 · Drivers with issues: 2"));

    // Looks the tile up afresh on each call and keeps no pointer, so it still holds if a reload
    // replaces the tiles.
    const auto tile = [&](const char *label) -> QPushButton * {
        for (QPushButton *button :
             records->findChildren<QPushButton *>(QStringLiteral("complianceTile"))) {
            if (button->accessibleName() == QLatin1String(label))
                return button;
        }
        return nullptr;
    };
    QTest::mouseClick(tile("Expired"), Qt::LeftButton);
    // The row count is part of the condition because the page may still be at rest with its old
    // three rows at the first check. Two rows can only be the filtered answer.
    ASSERT_TRUE(pumpUntil(
        [&] { return !records->isLoading() && rowNames("complianceRecordRow").size() == 2; }));
    EXPECT_EQ(platform::json::stringAt(
                  sentTo(QStringLiteral("list_driver_compliance_records")).last(), "p_status"),
              QStringLiteral("expired"));
    EXPECT_TRUE(tile("Expired")->isChecked());

    auto *search = records->findChild<QLineEdit *>(QStringLiteral("complianceSearchEdit"));
    ASSERT_NE(search, nullptr);
    // Taken after the tile's reload, so any difference at the end would come from the typing
    // alone.
    const qsizetype sentBefore = sentTo(QStringLiteral("list_driver_compliance_records")).size();
    // Lower case on purpose: the reference is BEN-LIC-9, so the match must ignore case. The search
    // runs over the two expired rows and leaves one.
    QTest::keyClicks(search, QStringLiteral("ben-lic"));
    EXPECT_EQ(rowNames("complianceRecordRow").size(), 1);
    search->clear();
    QTest::keyClicks(search, QStringLiteral("nobody"));
    EXPECT_TRUE(rowNames("complianceRecordRow").isEmpty());
    const auto *empty = records->findChild<QLabel *>(QStringLiteral("complianceEmptyTitle"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No records match this filter"));
    EXPECT_EQ(sentTo(QStringLiteral("list_driver_compliance_records")).size(), sentBefore);
    search->clear();

    // A click on the tile that is already chosen takes the filter away again and brings back all
    // three rows.
    QTest::mouseClick(tile("Expired"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil(
        [&] { return !records->isLoading() && rowNames("complianceRecordRow").size() == 3; }));
    // The fallback is a text, not null, so a request without the p_status key fails here too. The
    // key must be sent and its value must be null.
    EXPECT_TRUE(sentTo(QStringLiteral("list_driver_compliance_records"))
                    .last()
                    .value("p_status", Json("x"))
                    .is_null());
    EXPECT_EQ(records->filter(), OfficeComplianceFilter::all);

    // Fetched only now, since the reloads before may have replaced the rows. Amy's record comes
    // first in the unfiltered list, hence her id in the pushed path.
    auto *row
        = records->findChildren<OfficeWeightedTableRow *>(QStringLiteral("complianceRecordRow"))
              .front();
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(pushed, QStringList({QStringLiteral("/office/driver-compliance/driver/") + amy}));
}

// The share of the label's drawn pixels that are close to the colour: its count is drawn in it.
double shareDrawnIn(QLabel *label, const QColor &colour)
{
    const QImage image = label->grab().toImage();
    // The corner pixel stands for the background, which holds as long as nothing of the text
    // reaches the top left corner.
    const QColor ground = image.pixelColor(0, 0);
    int inked = 0;
    int close = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are added up, and below 60 a pixel counts as
            // background. On white, a faint grey of 240, 240, 240 differs by 45 and is left out.
            if (qAbs(pixel.red() - ground.red()) + qAbs(pixel.green() - ground.green())
                    + qAbs(pixel.blue() - ground.blue())
                < 60)
                continue;
            ++inked;
            // A wider tolerance than for the background. Against the red 220, 38, 38 a pixel of
            // 200, 60, 60 differs by 20 + 22 + 22 = 64 and counts as close.
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                    + qAbs(pixel.blue() - colour.blue())
                < 90)
                ++close;
        }
    }
    // A label with nothing drawn on it gives 0 instead of a division by zero, so a blank count
    // fails the caller's comparison.
    return inked == 0 ? 0.0 : double(close) / inked;
}

TEST_F(OfficeComplianceScreensTest, SummaryTilesShowTheirWholeCountsInTheirColoursUnderTheAppTheme)
{
    // The application's own style sheet is on, as in the running app: its button rules must not
    // squeeze the tiles below their counts and labels, nor take the counts' colours away.
    const QString before = qApp->styleSheet();
    // The sheet belongs to the whole application, so it would reach later tests as well; the old
    // one is kept above and put back at the end.
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    const QString licence = typeOf("Driving licence");
    recordOf(amy, licence, "valid", "AMY-LIC-1");
    recordOf(ben, licence, "expired", "BEN-LIC-9");
    auto *records = show(std::make_unique<OfficeDriverComplianceDashboardScreen>());
    records->resize(1030, 700);
    ASSERT_TRUE(pumpUntil([&] { return !records->isLoading(); }));
    const auto tile = [&](const QString &label) -> QPushButton * {
        for (QPushButton *button :
             records->findChildren<QPushButton *>(QStringLiteral("complianceTile"))) {
            if (button->accessibleName() == label)
                return button;
        }
        return nullptr;
    };
    ASSERT_NE(tile(QStringLiteral("Expired")), nullptr);
    // Picks the Expired tile so that the measurements below also cover a tile in its checked
    // state. One of the two seeded records is expired, hence the single row waited for.
    testsupport::clickInWindow(tile(QStringLiteral("Expired")));
    ASSERT_TRUE(pumpUntil(
        [&] { return !records->isLoading() && rowNames("complianceRecordRow").size() == 1; }));
    // Lets the layout and style changes still queued after the reload take effect before sizes and
    // pixels are read.
    QApplication::processEvents();

    // The expected colour of each tile's count. Expired and Missing share the same red, so the
    // label is what tells them apart.
    const struct
    {
        const char *label;
        QColor colour;
    } tiles[] = {{"Valid", QColor(0x16, 0xA3, 0x4A)},
                 {"Expiring soon", QColor(0xF5, 0x9E, 0x0B)},
                 {"Expired", QColor(0xDC, 0x26, 0x26)},
                 {"Awaiting verification", QColor(0x1E, 0x88, 0xC7)},
                 {"Missing", QColor(0xDC, 0x26, 0x26)}};
    for (const auto &expected : tiles) {
        SCOPED_TRACE(expected.label);
        QPushButton *button = tile(QString::fromLatin1(expected.label));
        ASSERT_NE(button, nullptr);
        for (QLabel *part : button->findChildren<QLabel *>()) {
            SCOPED_TRACE(part->text().toStdString());
            // A label lower than one line of its own font would cut its text. The next two checks
            // keep it from sticking out of the tile above or below.
            EXPECT_GE(part->height(), QFontMetrics(part->font()).height());
            EXPECT_GE(part->geometry().top(), 0);
            EXPECT_LE(part->geometry().bottom(), button->height());
        }
        auto *count = button->findChild<QLabel *>(QStringLiteral("complianceTileCount"));
        ASSERT_NE(count, nullptr);
        // Half is enough because smoothed edges are blends. On white, a pixel halfway to the red
        // 220, 38, 38 is about 238, 147, 147: it differs from the red by 236, so it counts as
        // drawn but not as close.
        EXPECT_GT(shareDrawnIn(count, expected.colour), 0.5);
    }
    testsupport::saveShotIfAsked(records, QStringLiteral("driver_compliance_tiles"));
    // The page goes before the sheet is put back, so its widgets are not styled once more just to
    // be destroyed.
    page.reset();
    qApp->setStyleSheet(before);
}

TEST_F(OfficeComplianceScreensTest, SummaryTilesKeepTheirWholeLabelsInAnEightHundredWideWindow)
{
    // The page as wide as an 800 window leaves it, with the shell's sidebar open and closed: the
    // tiles stay whole and the page scrolls sideways to them rather than cutting their labels.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    recordOf(amy, typeOf("Driving licence"), "valid", "AMY-LIC-1");
    auto *records = show(std::make_unique<OfficeDriverComplianceDashboardScreen>());
    ASSERT_TRUE(pumpUntil([&] { return !records->isLoading(); }));
    // The first width is the one with the sidebar open and leaves 800 - 552 = 248 pixels to the
    // shell; with the sidebar closed it is only 14.
    for (const int width : {552, 786}) {
        SCOPED_TRACE(width);
        records->resize(width, 600);
        // The resize only takes full effect once the layouts have run, so events are handled
        // before the labels are measured.
        QApplication::processEvents();
        const QWidget *strip
            = records->findChild<QWidget *>(QStringLiteral("complianceSummaryStrip"));
        ASSERT_NE(strip, nullptr);
        // Comparing the joined text instead of a count makes a failure print which labels were
        // cut.
        EXPECT_EQ(testsupport::silentlyCutLabels(strip).join(QStringLiteral("; ")).toStdString(),
                  "");
    }
    page.reset();
    qApp->setStyleSheet(before);
}

TEST_F(OfficeComplianceScreensTest, RecordCellsStayWholeInAnEightHundredWideWindowAndThePageScrolls)
{
    // As wide as an 800 window leaves the page with the sidebar open: the table keeps the width its
    // columns need at their ratio, so no type name or expiry date is cut and the page scrolls
    // sideways to the rest.
    recordOf(amy, typeOf("Driver Certificate of Professional Competence"), "valid", "AMY-CPC-1",
             "2026-12-31");
    auto *records = show(std::make_unique<OfficeDriverComplianceDashboardScreen>());
    ASSERT_TRUE(pumpUntil([&] { return !records->isLoading(); }));
    // Narrowed only after the rows are loaded, so the table has to hold its width against a
    // smaller page with its real contents. The wait that follows lets the layout come to rest.
    records->resize(552, 600);
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    const auto *table = records->findChild<QWidget *>(QStringLiteral("complianceRecordsTable"));
    ASSERT_NE(table, nullptr);
    QStringList cut;
    for (const auto *cell : table->findChildren<OfficeTableTextCell *>()) {
        // The cell's shown text is compared with what its full text would look like uncut; any
        // difference means the cell had to shorten it. The check for cut labels below is a
        // separate one.
        if (cell->text() != OfficeWeightedTable::cellText(cell->fullText()))
            cut.append(cell->text());
    }
    EXPECT_EQ(cut.join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(testsupport::silentlyCutLabels(table).join(QStringLiteral("; ")).toStdString(), "");
    const auto *header = table->findChild<OfficeWeightedTableHeader *>();
    const auto *row = table->findChild<OfficeWeightedTableRow *>();
    ASSERT_NE(header, nullptr);
    ASSERT_NE(row, nullptr);
    // The header and the rows are separate widgets, so the columns line up only if both are laid
    // out over the same width.
    EXPECT_EQ(header->width(), row->width());
    const auto *scroll = records->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // A maximum above zero means the content is wider than the visible area: the page has taken up
    // the lack of room, not the cells.
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
}

TEST_F(OfficeComplianceScreensTest, TheRecordsNameTheirDriversAndTheSearchFindsADriverByName)
{
    // Only Amy and Ben get a profile with a display name. The names come from these rows, not from
    // the compliance records, which hold just the driver's id.
    for (const auto &[driver, name] : {std::pair{amy, "Amy Driver"}, std::pair{ben, "Ben Driver"}})
        seed(QStringLiteral("company_user_profiles"),
             Json{{"company_id", kCompany},
                  {"user_id", driver},
                  {"role", "driver"},
                  {"display_name", name},
                  {"active", true}});
    const QString licence = typeOf("Driving licence");
    recordOf(amy, licence, "valid", "AMY-LIC-1");
    recordOf(ben, licence, "expired", "BEN-LIC-9");
    // Cal is no member the office can read: his record keeps his id.
    recordOf(cal, licence, "expired", "CAL-LIC-4");
    auto *records = show(std::make_unique<OfficeDriverComplianceDashboardScreen>());
    ASSERT_TRUE(pumpUntil([&] { return !records->isLoading(); }));
    const QString type = QStringLiteral("Driving licence, ");
    // A row's accessible name is the type, a comma and the driver. For Cal the id takes the name's
    // place, so his row stays and can still be told from the others.
    EXPECT_EQ(rowNames("complianceRecordRow"),
              QStringList({type + QStringLiteral("Amy Driver"), type + QStringLiteral("Ben Driver"),
                           type + cal}));
    // Gathers the text of every label on the page, so Ben's id is ruled out anywhere on it and not
    // just in his row.
    QStringList shown;
    for (const QLabel *label : records->findChildren<QLabel *>())
        shown.append(label->text());
    EXPECT_TRUE(shown.contains(QStringLiteral("Ben Driver")));
    EXPECT_FALSE(shown.contains(ben));

    auto *search = records->findChild<QLineEdit *>(QStringLiteral("complianceSearchEdit"));
    ASSERT_NE(search, nullptr);
    // Part of the name with a space and in lower case. The reference BEN-LIC-9 does not contain
    // it, so the match can only come from the driver's name.
    QTest::keyClicks(search, QStringLiteral("ben dr"));
    EXPECT_EQ(rowNames("complianceRecordRow"), QStringList({type + QStringLiteral("Ben Driver")}));

    auto *row
        = records->findChildren<OfficeWeightedTableRow *>(QStringLiteral("complianceRecordRow"))
              .front();
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_EQ(pushed, QStringList({QStringLiteral("/office/driver-compliance/driver/") + ben}));
    // The new page takes the place of the records page, which is destroyed here. From this point
    // records, search and row must not be used.
    auto *driver = show(std::make_unique<OfficeDriverComplianceDriverScreen>(ben));
    QLabel *name = nullptr;
    // The label is looked up on each turn, since it may not exist or may still be hidden until the
    // driver's name has arrived.
    ASSERT_TRUE(pumpUntil([&] {
        name = driver->findChild<QLabel *>(QStringLiteral("complianceDriverName"));
        return name != nullptr && name->isVisible();
    }));
    EXPECT_EQ(name->text(), QStringLiteral("Ben Driver"));
    // A wait of its own, because the name can be on show before the records have loaded.
    ASSERT_TRUE(pumpUntil([&] { return !driver->isLoading(); }));
    EXPECT_EQ(rowNames("driverRecordRow"), QStringList({QStringLiteral("Driving licence")}));
}

TEST_F(OfficeComplianceScreensTest, AddRecordWithoutActiveTypesOpensNothingAndWritesNothing)
{
    // The last argument makes the type inactive. The company so has a type, but none that a new
    // record could use.
    typeOf("Retired course", 30, false, false);
    auto *driver = show(std::make_unique<OfficeDriverComplianceDriverScreen>(amy));
    ASSERT_TRUE(pumpUntil([&] { return !driver->isLoading(); }));
    EXPECT_NE(driver->findChild<AsyncStateCard *>(QStringLiteral("recordsEmptyCard")), nullptr);
    // Connected before the click so that the signal cannot be missed. It gives a definite moment
    // at which to say that no dialog came; without it the check could simply run too early.
    bool settled = false;
    QObject::connect(driver, &OfficeDriverComplianceDriverScreen::actionSettled,
                     [&] { settled = true; });
    QTest::mouseClick(driver->findChild<QPushButton *>(QStringLiteral("addRecordButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    EXPECT_EQ(driver->findChild<QDialog *>(QStringLiteral("addComplianceRecordDialog")), nullptr);
    EXPECT_TRUE(sentTo(QStringLiteral("upsert_driver_compliance_record")).isEmpty());
}

TEST_F(OfficeComplianceScreensTest, AddRecordSendsTheChosenTypeAndAnEmptyReferenceThenReloads)
{
    typeOf("Driver CPC card");
    const QString tacho = typeOf("Tachograph card");
    auto *driver = show(std::make_unique<OfficeDriverComplianceDriverScreen>(amy));
    ASSERT_TRUE(pumpUntil([&] { return !driver->isLoading(); }));
    QTest::mouseClick(driver->findChild<QPushButton *>(QStringLiteral("addRecordButton")),
                      Qt::LeftButton);
    // The dialog does not open in the same turn as the click, so it is looked up again until it
    // exists and is visible.
    QDialog *dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = driver->findChild<QDialog *>(QStringLiteral("addComplianceRecordDialog"));
        return dialog && dialog->isVisible();
    }));
    auto *typeCombo = dialog->findChild<QComboBox *>(QStringLiteral("recordTypeCombo"));
    ASSERT_NE(typeCombo, nullptr);
    // Confirms the order of the list before index 1 is chosen, so that the entry picked below is
    // the tachograph card, the one that is not preselected.
    EXPECT_EQ(typeCombo->currentText(), QStringLiteral("Driver CPC card"));
    typeCombo->setCurrentIndex(1);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("createButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return rowNames("driverRecordRow").size() == 1; }));
    const Json sent = sentOnceTo(QStringLiteral("upsert_driver_compliance_record"));
    EXPECT_EQ(platform::json::stringAt(sent, "p_compliance_type_id"), tacho);
    EXPECT_EQ(platform::json::stringAt(sent, "p_driver_id"), amy);
    // The kind of the value is checked on its own, since null must not pass for a text here.
    EXPECT_TRUE(sent.at("p_reference_number").is_string());
    EXPECT_EQ(platform::json::stringAt(sent, "p_reference_number"), QString());
    EXPECT_EQ(rowNames("driverRecordRow"), QStringList({QStringLiteral("Tachograph card")}));
}

TEST_F(OfficeComplianceScreensTest, RowActionsWriteAndReloadAndEvidenceOpensItsPage)
{
    const QString cpc = typeOf("Driver CPC card");
    const QString record = recordOf(amy, cpc, "awaiting_verification", "CPC-1", "2029-05-01");
    auto *driver = show(std::make_unique<OfficeDriverComplianceDriverScreen>(amy));
    ASSERT_TRUE(pumpUntil([&] { return !driver->isLoading(); }));
    // Reads the status from the page afresh each time, because a reload may replace the chip.
    // Empty text stands for no chip at all.
    const auto chip = [&]() -> QString {
        const auto *found = driver->findChild<OfficeComplianceStatusChip *>();
        return found ? found->text() : QString();
    };
    const QString before = chip();

    chooseFromMenu("recordMenuButton", QStringLiteral("Approve"));
    // Waiting for a changed status rather than just for rest keeps the first check from passing
    // before the action has begun. The new text is then the starting point for the archive step.
    ASSERT_TRUE(pumpUntil([&] { return !driver->isLoading() && chip() != before; }));
    EXPECT_EQ(platform::json::stringAt(
                  sentOnceTo(QStringLiteral("verify_driver_compliance_record")), "p_action"),
              QStringLiteral("approve"));
    const QString approved = chip();

    chooseFromMenu("recordMenuButton", QStringLiteral("View evidence"));
    // Opening the evidence is plain navigation, so the path is there without pumping. The handler
    // only notes it, and the same driver page serves for the next action.
    EXPECT_EQ(pushed,
              QStringList({QStringLiteral("/office/driver-compliance/evidence/") + record}));

    chooseFromMenu("recordMenuButton", QStringLiteral("Archive"));
    ASSERT_TRUE(pumpUntil([&] { return !driver->isLoading() && chip() != approved; }));
    EXPECT_EQ(platform::json::stringAt(
                  backend().rows(QStringLiteral("driver_compliance_records")).front(), "status"),
              QStringLiteral("archived"));
    // Each write left its entry in the record's history.
    QStringList events;
    for (const Json &entry : backend().rows(QStringLiteral("driver_compliance_history")))
        events.append(platform::json::stringAt(entry, "event_type"));
    // Exactly two entries, in the order of the actions. The record itself was seeded into its
    // table and left no entry, and viewing the evidence left none either.
    EXPECT_EQ(events, QStringList({QStringLiteral("verified"), QStringLiteral("archived")}));
}

TEST_F(OfficeComplianceScreensTest, EvidenceRowsAskForALinkAndSayItIsUnavailable)
{
    const QString cpc = typeOf("Driver CPC card");
    const QString record = recordOf(amy, cpc, "awaiting_verification");
    // Only the evidence row is seeded; no object is stored under its path, so there is nothing to
    // link to. With is_current false, the row's line reads Replaced.
    seed(QStringLiteral("compliance_evidence"),
         Json{{"company_id", kCompany},
              {"record_id", record},
              {"driver_id", amy},
              {"storage_path", kCompany + QStringLiteral("/x")},
              {"original_filename", "cpc-front.pdf"},
              {"mime_type", "application/pdf"},
              {"file_size_bytes", 12},
              {"is_current", false},
              {"uploaded_by", amy}});
    auto *evidence = show(std::make_unique<OfficeDriverComplianceEvidenceScreen>(record));
    ASSERT_TRUE(pumpUntil([&] { return !evidence->isLoading(); }));
    const auto *line = evidence->findChild<QWidget *>(QStringLiteral("evidenceRow"))
                           ->findChild<QLabel *>(QStringLiteral("rowLine"));
    EXPECT_EQ(line->text(), QStringLiteral("application/pdf · Replaced"));
    // The seeded record has no history entries, so the page shows its label for that case.
    EXPECT_NE(evidence->findChild<QLabel *>(QStringLiteral("noHistoryLabel")), nullptr);
    QTest::mouseClick(evidence->findChild<QToolButton *>(QStringLiteral("evidenceLinkButton")),
                      Qt::LeftButton);
    // The answer about the link comes back asynchronously and shows up only as a snack bar, so its
    // text is what the wait polls.
    EXPECT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Evidence unavailable."); }));
}

TEST_F(OfficeComplianceScreensTest, AnUploadedEvidenceFileOpensThroughItsSignedLink)
{
    const QString cpc = typeOf("Driver CPC card");
    const QString record = recordOf(amy, cpc, "awaiting_verification");
    const QString path = kCompany + QStringLiteral("/") + amy + QStringLiteral("/cpc-front.pdf");
    const QByteArray scan("%PDF-1.4 the CPC card");
    // The object goes into the bucket under the very path that the evidence row below names as
    // storage_path. The two must agree for a link to be made.
    backend().putObject(QStringLiteral("driver-compliance-evidence"), path, scan,
                        QStringLiteral("application/pdf"));
    seed(QStringLiteral("compliance_evidence"),
         Json{{"company_id", kCompany},
              {"record_id", record},
              {"driver_id", amy},
              {"storage_path", path},
              {"original_filename", "cpc-front.pdf"},
              {"mime_type", "application/pdf"},
              {"file_size_bytes", scan.size()},
              {"is_current", true},
              {"uploaded_by", amy}});
    // Takes the place of the real launcher and keeps the address, so no browser opens. It is told
    // to accept the http scheme, and it is installed before the page is shown.
    const auto launcher = std::make_shared<platform::RecordingUrlLauncher>();
    launcher->allowScheme(QStringLiteral("http"));
    platform::PlatformServices::setUrlLauncher(launcher);
    auto *evidence = show(std::make_unique<OfficeDriverComplianceEvidenceScreen>(record));
    ASSERT_TRUE(pumpUntil([&] { return !evidence->isLoading(); }));
    QTest::mouseClick(evidence->findChild<QToolButton *>(QStringLiteral("evidenceLinkButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] {
        return snack() == QStringLiteral("Signed URL ready (expires in 1 hour).");
    })) << snack().toStdString();
    ASSERT_EQ(launcher->launched().size(), 1);
    const QUrl url = launcher->launched().first();
    // Follows the link without a network: the request is built from the address's path and query
    // and handed straight to the backend. Both are taken fully encoded, as they would travel, so
    // that the signature is checked against the same text.
    localbackend::HttpRequest request;
    request.method = "GET";
    request.path = url.path(QUrl::FullyEncoded).toLatin1();
    request.query = url.query(QUrl::FullyEncoded).toLatin1();
    const localbackend::HttpResponse response = backend().handle(request);
    EXPECT_EQ(response.status, 200);
    // The body must equal the bytes that were stored, which shows that the link leads to this file
    // and not just to some answer with status 200.
    EXPECT_EQ(response.body, scan);
    // The launcher is set for the whole program, not for this fixture, so it is taken out again
    // here.
    platform::PlatformServices::setUrlLauncher(nullptr);
}

TEST_F(OfficeComplianceScreensTest, EditingACustomTypeKeepsItsOwnReminderDays)
{
    // Sixty days differ from the 30 that the other types use, so a form that fell back to a
    // standard value would be noticed.
    const QString forklift = typeOf("Forklift", 60);
    typeOf("Licence", 30, true);
    auto *types = show(std::make_unique<OfficeDriverComplianceTypesScreen>());
    ASSERT_TRUE(pumpUntil([&] { return !types->isLoading(); }));
    ASSERT_EQ(rowNames("typeRow").size(), 2);
    // Only the custom type has an edit button.
    const QList<QToolButton *> edits
        = types->findChildren<QToolButton *>(QStringLiteral("editTypeButton"));
    ASSERT_EQ(edits.size(), 1);
    bool settled = false;
    QObject::connect(types, &OfficeDriverComplianceTypesScreen::saveSettled,
                     [&] { settled = true; });
    QTest::mouseClick(edits.front(), Qt::LeftButton);
    QDialog *editor = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        editor = types->findChild<QDialog *>(QStringLiteral("complianceTypeEditor"));
        return editor && editor->isVisible();
    }));
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("typeNameEdit"));
    // Only the name is touched. The reminder days in the request must therefore come from the type
    // as it was loaded into the editor.
    name->setText(QStringLiteral("Forklift (counterbalance)"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    const Json sent = sentOnceTo(QStringLiteral("upsert_compliance_type"));
    // The id in the request makes this a change to the existing type and not a second one with a
    // new name.
    EXPECT_EQ(platform::json::stringAt(sent, "p_id"), forklift);
    // The fallback of 0 makes a request without the key fail as well.
    EXPECT_EQ(sent.value("p_reminder_days", 0), 60);
    // Saving settles on its own, and the list may follow later, so the new name is waited for.
    ASSERT_TRUE(pumpUntil(
        [&] { return rowNames("typeRow").contains(QStringLiteral("Forklift (counterbalance)")); }));
}

TEST_F(OfficeComplianceScreensTest, AFailedTypeSaveShowsItsSentence)
{
    refuse(QStringLiteral("upsert_compliance_type"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    auto *types = show(std::make_unique<OfficeDriverComplianceTypesScreen>());
    ASSERT_TRUE(pumpUntil([&] { return !types->isLoading(); }));
    bool settled = false;
    QObject::connect(types, &OfficeDriverComplianceTypesScreen::saveSettled,
                     [&] { settled = true; });
    QTest::mouseClick(types->findChild<QPushButton *>(QStringLiteral("addTypeButton")),
                      Qt::LeftButton);
    QDialog *editor = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        editor = types->findChild<QDialog *>(QStringLiteral("complianceTypeEditor"));
        return editor && editor->isVisible();
    }));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    // The signal comes after a refused save too, so it marks the end of the attempt and not its
    // success.
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    // The request is logged even though it was refused. The editor was saved untouched, so 30 is
    // the value a new type starts with.
    EXPECT_EQ(sentOnceTo(QStringLiteral("upsert_compliance_type")).value("p_reminder_days", 0), 30);
    // The sentence of the failure, not the backend's raw text.
    EXPECT_TRUE(snack().startsWith(QStringLiteral("You do not have permission")))
        << snack().toStdString();
}

TEST_F(OfficeComplianceScreensTest, ACalendarRowOpensTheDriversRecords)
{
    const QString cpc = typeOf("Driver CPC card");
    // This page is given no fixed clock, so the date is counted from the real day; a fixed date
    // would sooner or later fall out of the calendar's range.
    const QString soon = QDate::currentDate().addDays(20).toString(Qt::ISODate);
    // The temporary bytes behind the pointer live until this statement ends, which is long enough
    // because recordOf copies the text into the row before it returns.
    recordOf(ben, cpc, "expiring_soon", "CPC-2", soon.toLatin1().constData());
    auto *calendar = show(std::make_unique<OfficeDriverComplianceCalendarScreen>());
    ASSERT_TRUE(pumpUntil([&] { return !calendar->isLoading(); }));
    const QList<OfficeWeightedTableRow *> rows
        = calendar->findChildren<OfficeWeightedTableRow *>(QStringLiteral("calendarRow"));
    ASSERT_EQ(rows.size(), 1);
    QTest::mouseClick(rows.front(), Qt::LeftButton);
    EXPECT_EQ(pushed, QStringList({QStringLiteral("/office/driver-compliance/driver/") + ben}));
}

// Calls the service directly without a page, to pin down the backend rules that the pages rely on.
TEST_F(OfficeComplianceScreensTest, TheBackendRefusesBuiltInTypesAndListsHistoryNewestFirst)
{
    const QString builtin = typeOf("Licence", 30, true);
    const QString cpc = typeOf("Driver CPC card");
    DriverComplianceService service;
    bool refused = false;
    // A refused call comes out of awaitTask as an exception. Any standard one counts, so the
    // stored name is checked afterwards to show that nothing was written.
    try {
        awaitTask(service.upsertComplianceType(true, std::nullopt, 0, builtin,
                                               QStringLiteral("Renamed"), 30, true, true));
    } catch (const std::exception &) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    // The built-in type was seeded first, so it is the front row of the table.
    EXPECT_EQ(platform::json::stringAt(backend().rows(QStringLiteral("compliance_types")).front(),
                                       "name"),
              QStringLiteral("Licence"));

    const DriverComplianceRecord created
        = awaitTask(service.upsertRecord(cpc, amy, QStringLiteral("CPC-9")));
    EXPECT_EQ(created.status, ComplianceRecordStatus::missing); // no expiry yet
    // Asking for evidence is a second event on the same record, so there are two entries whose
    // order can be told.
    awaitTask(service.verifyRecord(ComplianceVerificationAction::requestEvidence, created.id));
    const QList<DriverComplianceHistoryEntry> history = awaitTask(service.listHistory(created.id));
    ASSERT_EQ(history.size(), 2);
    // The later event is at 0 and the creation at 1. The actor of the creation is the signed-in
    // user, given by name and not by id.
    EXPECT_EQ(history.at(0).eventType, ComplianceHistoryEventType::evidenceRequested);
    EXPECT_EQ(history.at(1).eventType, ComplianceHistoryEventType::created);
    EXPECT_EQ(history.at(1).actorName, QStringLiteral("Olive Office"));

    // One record is all there is. It began as missing and counts as awaiting verification after
    // the request for evidence, so Amy is the one driver with issues and nobody is fully
    // compliant.
    const ComplianceDashboardSummary summary = awaitTask(service.getDashboardSummary());
    EXPECT_EQ(summary.awaitingVerification, 1);
    EXPECT_EQ(summary.driversWithIssues, 1);
    EXPECT_EQ(summary.fullyCompliantDrivers, 0);
}

} // namespace office_compliance_screens_test
