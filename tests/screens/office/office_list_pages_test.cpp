#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "checks/check_formatters.h"
#include "screens/office/checks/office_checks_screens.h"
#include "screens/office/defects/office_defects_screen.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "widgets/office_list_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_tinted_row.h"

namespace office_list_pages_test {

using checkstest::kCompanyA;
using checkstest::kVan;
using testsupport::pumpUntil;

const QString kListFullCheck = QStringLiteral("7c000000-0000-4000-8000-0000000000a1");
const QString kListFuelCheck = QStringLiteral("7c000000-0000-4000-8000-0000000000a2");
const QString kListTreadCheck = QStringLiteral("7c000000-0000-4000-8000-0000000000a3");
const QString kListDefect = QStringLiteral("8d000000-0000-4000-8000-0000000000a1");
const platform::DateTime kListCheckTime = platform::DateTime::utc(2026, 12, 14, 7, 45);

// A list page as the office frame holds it: in a host carrying the frame's chrome flag, at the
// width the case gives.
class OfficeListPagesTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        signInAs(UserRole::office, office);
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
        seedCheck(kListFullCheck,
                  Json{{"status", "defectReported"},
                       {"checklist_snapshot",
                        Json::array({Json{{"id", "horn"},
                                          {"section", "Cab"},
                                          {"title", "Horn"},
                                          {"status", "fault"}}})}});
        seedCheck(kListFuelCheck,
                  Json{{"template_key", "operational_readings"}, {"fuel_level", "threeQuarter"}});
        seedCheck(kListTreadCheck,
                  Json{{"template_key", "tyre_tread_readings"},
                       {"tyre_tread_depths",
                        Json::array({Json{{"position", "Nearside front"}, {"mm", 3.0}},
                                     Json{{"position", "Offside front"}, {"mm", 2.46}}})}});
        seed(QStringLiteral("defects"),
             Json{{"id", kListDefect},
                  {"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"vehicle_registration_snapshot", "AB12 CDE"},
                  {"reported_by_name_snapshot", "Amy Driver"},
                  {"category", "Tyres"},
                  {"description", "Nearside front tyre cut"},
                  {"severity", "major"},
                  {"status", "open"},
                  {"vehicle_status", "outOfService"},
                  {"reported_at", "2026-12-15T07:58:00Z"}});
    }

    void TearDown() override
    {
        host.reset();
        OfficeNavigation::setGoHandler(previousGo);
        ChecksBackendFixture::TearDown();
    }

    void seedCheck(const QString &id, Json changes)
    {
        const QString at = kListCheckTime.toIso8601String();
        Json row{{"id", id},           {"company_id", kCompanyA},
                 {"vehicle_id", kVan}, {"registration_snapshot", "AB12 CDE"},
                 {"driver_id", amy},   {"driver_name_snapshot", "Amy Driver"},
                 {"mileage", 84210},   {"started_at", at},
                 {"submitted_at", at}, {"status", "pass"}};
        row.update(changes);
        seed(QStringLiteral("walkaround_checks"), row);
    }

    // The page in a host of the frame's chrome, shown at the width, once its list has loaded.
    OfficeListPage *open(QWidget *page, bool desktopChrome, int width)
    {
        host = std::make_unique<QWidget>();
        new OfficeShellScope(desktopChrome, host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        host->resize(width, 800);
        host->show();
        OfficeListPage *list = nullptr;
        const bool loaded = pumpUntil([&] {
            list = page->findChild<OfficeListPage *>();
            return list && list->state() == OfficeListPage::State::list && list->width() > 0;
        });
        EXPECT_TRUE(loaded);
        testsupport::drainEvents();
        return loaded ? list : nullptr;
    }

    // The row's texts in order, badges' included.
    static QStringList labelsOf(const QWidget *row)
    {
        QStringList texts;
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            if (label->isVisibleTo(row) && !label->text().isEmpty()
                && label->font().family() != QLatin1String("Material Icons"))
                texts.append(label->text());
        }
        return texts;
    }

    std::unique_ptr<QWidget> host;
    QStringList visited;
    OfficeNavigation::GoHandler previousGo;
};

enum class ListPage { checksHub, plimsorras, defects };

QWidget *makeListPage(ListPage kind)
{
    switch (kind) {
    case ListPage::checksHub:
        return new OfficeChecksHubScreen;
    case ListPage::plimsorras:
        return new OfficeChecksScreen(SubmittedCheckKind::plimsorra);
    case ListPage::defects:
        return new OfficeDefectsScreen;
    }
    return nullptr;
}

TEST_F(OfficeListPagesTest, EachListShowsRowsOnAPhoneAndInANarrowWindowAndATableOnlyWhenWide)
{
    struct Case
    {
        const char *name;
        ListPage page;
        bool desktopChrome;
        int width;
        OfficeListPage::Form form;
    };
    const Case cases[] = {
        {"checks hub on a phone", ListPage::checksHub, false, 412, OfficeListPage::Form::compact},
        {"checks hub at 800", ListPage::checksHub, true, 800, OfficeListPage::Form::narrow},
        {"checks hub at 1280", ListPage::checksHub, true, 1280, OfficeListPage::Form::wide},
        {"plimsorras on a phone", ListPage::plimsorras, false, 412, OfficeListPage::Form::compact},
        {"plimsorras at 800", ListPage::plimsorras, true, 800, OfficeListPage::Form::narrow},
        {"plimsorras at 1280", ListPage::plimsorras, true, 1280, OfficeListPage::Form::wide},
        {"defects on a phone", ListPage::defects, false, 412, OfficeListPage::Form::compact},
        {"defects at 800", ListPage::defects, true, 800, OfficeListPage::Form::narrow},
        {"defects at 1280", ListPage::defects, true, 1280, OfficeListPage::Form::wide},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *page = makeListPage(c.page);
        OfficeListPage *list = open(page, c.desktopChrome, c.width);
        ASSERT_NE(list, nullptr);
        testsupport::saveShotIfAsked(host.get(), QString::fromLatin1(c.name).replace(u' ', u'_'));
        EXPECT_EQ(list->form(), c.form);
        const bool wide = c.form == OfficeListPage::Form::wide;
        int tables = 0;
        for (const QTableView *table : page->findChildren<QTableView *>())
            tables += table->isVisibleTo(page) ? 1 : 0;
        EXPECT_EQ(tables, wide ? 1 : 0);
        EXPECT_EQ(list->rows().size(), wide ? 0 : list->count());
        EXPECT_GT(list->count(), 0);
        EXPECT_EQ(testsupport::sidewaysOverflow(host.get()), "");
        EXPECT_EQ(testsupport::silentlyCutLabels(host.get()), QStringList());
        host.reset();
    }
}

TEST_F(OfficeListPagesTest, ACompactCheckRowReadsItsKindDriverTimeAndReadingAndOpensTheCheck)
{
    const QString shown
        = CheckFormatters::date(kListCheckTime) + u' ' + CheckFormatters::time(kListCheckTime);
    auto *screen = new OfficeChecksHubScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 3);
    QStringList rows;
    for (const QWidget *row : list->rows())
        rows.append(labelsOf(row).join(u'|'));
    // Newest first; equal times keep the backend's order, so compare as a set.
    rows.sort();
    EXPECT_EQ(rows,
              QStringList({
                  "AB12 CDE|Fuel check · Amy Driver · " + shown + " · Fuel 3/4|Pass",
                  "AB12 CDE|Plimsorra · Amy Driver · " + shown + "|Defect",
                  "AB12 CDE|Tread depth check · Amy Driver · " + shown + " · Tread 2.5 mm|Pass",
              }));
    EXPECT_EQ(screen->findChild<QToolButton *>(QStringLiteral("refreshButton")), nullptr)
        << "the compact list has no refresh";
    QTest::mouseClick(list->rows().at(0), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_EQ(visited.size(), 1);
    EXPECT_TRUE(visited.front().startsWith(QStringLiteral("/office/check/")));
}

TEST_F(OfficeListPagesTest, APlimsorraRowDownloadsItsCheckFromItsOwnButtonWithoutOpeningIt)
{
    auto *screen = new OfficeChecksScreen(SubmittedCheckKind::plimsorra);
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1);
    const QStringList texts = labelsOf(list->rows().front());
    ASSERT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.at(1).startsWith(QStringLiteral("Plimsorra"))) << "one kind: none shown";
    QStringList asked;
    QObject::connect(screen->list(), &OfficeChecksList::downloadOneRequested, host.get(),
                     [&asked](const WalkaroundCheck &check) { asked.append(check.id); });
    auto *download
        = list->rows().front()->findChild<QToolButton *>(QStringLiteral("downloadCheckButton"));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->toolTip(), QStringLiteral("Download plimsorra"));
    // The download is answered by the save dialog; here only the request is looked at.
    screen->list()->disconnect(screen);
    QTest::mouseClick(download, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{kListFullCheck});
    EXPECT_TRUE(visited.isEmpty());
}

TEST_F(OfficeListPagesTest, ACompactDefectRowReadsItsLinesWithoutATintAndOpensTheDefect)
{
    auto *screen = new OfficeDefectsScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1);
    QWidget *row = list->rows().front();
    EXPECT_EQ(labelsOf(row),
              QStringList({"AB12 CDE", "Major", "Reported", "Nearside front tyre cut", "Tyres",
                           DefectFormatters::dateTime(platform::DateTime::utc(2026, 12, 15, 7, 58)),
                           "Amy Driver", "Out of service"}));
    EXPECT_FALSE(static_cast<OfficeTintedTapRow *>(row)->tint().isValid());
    // Drawn in its own colours: "Out of service" in red, not in the row's button text colour.
    QLabel *outOfService = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Out of service"))
            outOfService = label;
    }
    ASSERT_NE(outOfService, nullptr);
    const QImage drawn = outOfService->grab().toImage();
    bool red = false;
    for (int y = 0; y < drawn.height() && !red; ++y) {
        for (int x = 0; x < drawn.width() && !red; ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            red = pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90;
        }
    }
    EXPECT_TRUE(red);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(visited, QStringList({QStringLiteral("/office/defect/") + kListDefect}));
}

} // namespace office_list_pages_test
