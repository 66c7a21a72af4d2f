/*
 * Checks the announcements dashboard: six counter tiles above a list of rows, with one backend
 * call for the counters and another for the list. tap() presses a tile and waits for the page to
 * settle; the effect is then read from the selected tiles, the row titles and the last list call.
 * Counting the recorded calls before and after shows whether a tap or a key reloaded anything.
 * Refused or fixed replies have to be set before the load they are meant for.
 */
#include "screens/office/announcements/office_announcements_dashboard_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "announcement_screens_fixture.h"
#include "app/app_routes.h"
#include "platform/json/json.h"
#include "support/await_task.h"
#include "widgets/async_state_card.h"
#include "widgets/office_comms_chrome.h"

namespace office_announcements_dashboard_screen_test {

using testsupport::pumpUntil;

class OfficeAnnouncementsDashboardTest : public testsupport::AnnouncementScreensFixture
{
protected:
    void open()
    {
        go(AppRoutes::officeAnnouncements);
        ASSERT_TRUE(settled());
    }

    QList<OfficeCommsKpiTile *> tiles() const
    {
        return page()->findChildren<OfficeCommsKpiTile *>();
    }
    OfficeCommsKpiTile *tile(const char *label) const
    {
        for (OfficeCommsKpiTile *candidate : tiles()) {
            if (candidate->label() == QLatin1String(label))
                return candidate;
        }
        return nullptr;
    }
    QStringList selectedTiles() const
    {
        QStringList selected;
        for (OfficeCommsKpiTile *candidate : tiles()) {
            // All selected tiles are collected, not just the first, so that two selected at once
            // would show.
            if (candidate->isSelected())
                selected.append(candidate->label());
        }
        return selected;
    }
    QStringList rowTitles() const
    {
        QStringList titles;
        for (QWidget *row : page()->findChildren<QWidget *>(QStringLiteral("announcementRow")))
            titles.append(row->accessibleName());
        return titles;
    }
    QString stateMessage() const
    {
        const QList<AsyncStateCard *> cards = page()->findChildren<AsyncStateCard *>();
        // Only a single card gives its text; two cards, say one for each failed call, must not
        // pass for one.
        return cards.size() == 1 ? cards.front()->message() : QStringLiteral("<none or several>");
    }
    // Taps a tile and waits for what it loads.
    void tap(const char *label)
    {
        click(tile(label));
        ASSERT_TRUE(settled());
    }
    Json lastListCall() const
    {
        const QList<Json> calls = sentTo(QStringLiteral("list_office_announcements"));
        // A null value stands for no call yet, as an empty list has no last element.
        return calls.isEmpty() ? Json() : calls.back();
    }
};

TEST_F(OfficeAnnouncementsDashboardTest, StatusTilesFilterTheListAndOnlyTheChosenOneIsSelected)
{
    published("Yard closed");
    draft("Fuel card change");
    draft("Holiday rota");
    open();
    ASSERT_EQ(tiles().size(), 6);
    // One published announcement and two drafts were made, hence 2, 1 and three rows without a
    // filter.
    EXPECT_EQ(tile("Drafts")->count(), 2);
    EXPECT_EQ(tile("Published")->count(), 1);
    EXPECT_EQ(rowTitles().size(), 3);
    EXPECT_TRUE(selectedTiles().isEmpty());

    tap("Drafts");
    EXPECT_EQ(selectedTiles(), QStringList{QStringLiteral("Drafts")});
    EXPECT_EQ(rowTitles().size(), 2);
    EXPECT_FALSE(rowTitles().contains(QStringLiteral("Yard closed")));
    EXPECT_EQ(lastListCall()["p_status"], "draft");

    // Counted again here, so that the next tap is measured on its own.
    const qsizetype listCalls = sentTo(QStringLiteral("list_office_announcements")).size();
    const qsizetype summaryCalls
        = sentTo(QStringLiteral("get_announcement_dashboard_summary")).size();
    tap("Drafts");
    EXPECT_EQ(sentTo(QStringLiteral("list_office_announcements")).size(), listCalls + 1)
        << "the selected tile reloads";
    EXPECT_EQ(sentTo(QStringLiteral("get_announcement_dashboard_summary")).size(),
              summaryCalls + 1);
    EXPECT_EQ(lastListCall()["p_status"], "draft");
    EXPECT_EQ(selectedTiles(), QStringList{QStringLiteral("Drafts")});

    // This tile does not stand for a status: it drops the filter, so the call sends null and all
    // three announcements are back.
    tap("Ack outstanding");
    EXPECT_TRUE(selectedTiles().isEmpty());
    EXPECT_EQ(lastListCall()["p_status"], nullptr);
    EXPECT_EQ(rowTitles().size(), 3);

    // The two taps together must add no call; the waits inside tap() give one time to show up.
    const qsizetype before = sentTo(QStringLiteral("list_office_announcements")).size();
    tap("Urgent active");
    tap("Critical active");
    EXPECT_EQ(sentTo(QStringLiteral("list_office_announcements")).size(), before)
        << "the severity tiles only inform";
}

TEST_F(OfficeAnnouncementsDashboardTest, AnEmptyFilteredListKeepsTheCounters)
{
    draft("Fuel card change");
    open();
    // The draft exists but is not scheduled, so it is the filter that empties the list.
    tap("Scheduled");
    EXPECT_EQ(stateMessage(), QStringLiteral("No announcements match this filter."));
    EXPECT_EQ(tiles().size(), 6);
    EXPECT_EQ(selectedTiles(), QStringList{QStringLiteral("Scheduled")});
}

TEST_F(OfficeAnnouncementsDashboardTest, FailedLoadsShowTheirSentenceWhereTheyWouldHaveShown)
{
    draft("Fuel card change");
    refuse(QStringLiteral("list_office_announcements"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    open();
    EXPECT_EQ(tiles().size(), 6) << "a failed list keeps the counters";
    EXPECT_TRUE(rowTitles().isEmpty());
    // The wording is left open; it must only be some text from exactly one card.
    EXPECT_NE(stateMessage(), QString());
    EXPECT_NE(stateMessage(), QStringLiteral("<none or several>"));

    refuse(QStringLiteral("get_announcement_dashboard_summary"),
           QStringLiteral("permission denied"), QStringLiteral("42501"));
    // The summary was already loaded above, so the page is visited again to meet the refusal.
    go(AppRoutes::officeAnnouncements);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(tiles().isEmpty()) << "a failed summary hides the counters and the list";
    EXPECT_TRUE(rowTitles().isEmpty());
    EXPECT_EQ(page()->findChildren<AsyncStateCard *>().size(), 1);
}

TEST_F(OfficeAnnouncementsDashboardTest, ARowOpensItsAnnouncementOverTheDashboard)
{
    const QString id = published("Yard closed");
    open();
    QWidget *row = page()->findChild<QWidget *>(QStringLiteral("announcementRow"));
    ASSERT_NE(row, nullptr);
    click(row);
    ASSERT_TRUE(pumpUntil([&] { return location() == AppRoutes::officeAnnouncement(id); }));
    // The location is also written out, which fixes the path itself and not just the agreement
    // with AppRoutes.
    EXPECT_EQ(location(), QStringLiteral("/office/announcement/") + id);
    EXPECT_TRUE(canGoBack());
}

TEST_F(OfficeAnnouncementsDashboardTest, AnAnnouncementWithoutWordingIsListedAsUntitledInGrey)
{
    const QString id = draft("Fuel card change");
    // This reply has neither title nor severity nor category name. The row falls back to
    // "Untitled" for the title, "Announcement" for the category and the "campaign" icon in grey.
    answer(QStringLiteral("list_office_announcements"),
           Json::array({Json{{"id", id},
                             {"company_id", testsupport::kCompany},
                             {"category_id", categoryIds().value(0)},
                             {"status", "draft"},
                             {"requires_acknowledgement", false},
                             {"created_by", office},
                             {"created_at", "2026-12-15T09:00:00Z"},
                             {"updated_at", "2026-12-15T09:00:00Z"}}}));
    open();
    ASSERT_EQ(rowTitles(), QStringList{QStringLiteral("Untitled")});
    auto *category
        = page()->findChild<OfficeCommsElidedLabel *>(QStringLiteral("announcementCategoryLabel"));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->fullText(), QStringLiteral("Announcement"));
    auto *icon = page()->findChild<QLabel *>(QStringLiteral("severityIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("ligature").toString(), QStringLiteral("campaign"));
    // Alpha first, then red, green and blue: an opaque grey.
    EXPECT_EQ(icon->property("iconColor").toUInt(), 0xFF6B7280u);
}

TEST_F(OfficeAnnouncementsDashboardTest, SixTilesShareOneLineTwelvePixelsApart)
{
    open();
    QWidget *row = page()->findChild<QWidget *>(QStringLiteral("announcementTiles"));
    ASSERT_NE(row, nullptr);
    // Six tiles have five gaps of 12 pixels, 60 in all. A row of 1260 pixels gives 200 for each
    // tile; the pixel of tolerance takes up what the division drops.
    const int expected = (row->width() - 60) / 6;
    for (OfficeCommsKpiTile *candidate : tiles()) {
        SCOPED_TRACE(candidate->label().toStdString());
        EXPECT_NEAR(candidate->width(), expected, 1);
        // The same top edge for every tile means that none has wrapped to a second line.
        EXPECT_EQ(candidate->y(), tiles().front()->y());
    }
}

TEST_F(OfficeAnnouncementsDashboardTest, HeaderButtonsOpenCategoriesAndCreateOverTheDashboard)
{
    const struct
    {
        const char *button;
        QString location;
    } cases[] = {
        {"categoriesButton", AppRoutes::officeAnnouncementsCategories},
        {"createButton", AppRoutes::officeAnnouncementsCreate},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Starts over from the dashboard each time, so being able to go back is due to this button
        // and not to the case before it.
        open();
        click(page()->findChild<QPushButton *>(QString::fromLatin1(c.button)));
        ASSERT_TRUE(pumpUntil([&] { return location() == c.location; }));
        EXPECT_TRUE(canGoBack());
    }
}

TEST_F(OfficeAnnouncementsDashboardTest, F5ReloadsTheCountersAndTheListWithTheFilterKept)
{
    draft("Fuel card change");
    open();
    tap("Drafts");
    // Counted after the tap, which loads the summary as well.
    const qsizetype summaries = sentTo(QStringLiteral("get_announcement_dashboard_summary")).size();
    QTest::keyClick(page(), Qt::Key_F5);
    ASSERT_TRUE(settled());
    EXPECT_EQ(sentTo(QStringLiteral("get_announcement_dashboard_summary")).size(), summaries + 1);
    EXPECT_EQ(lastListCall()["p_status"], "draft");
    EXPECT_EQ(selectedTiles(), QStringList{QStringLiteral("Drafts")});
}

} // namespace office_announcements_dashboard_screen_test
