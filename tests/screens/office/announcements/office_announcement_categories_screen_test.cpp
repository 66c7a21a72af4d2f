/*
 * Checks how the categories page lists what the backend returns, and what it shows in place of the
 * list. Each test prepares the backend first, by seeding a row or setting the reply of the list
 * call, and opens the page afterwards, because the page asks for its data on opening. The widgets
 * are then found by object name or type and compared as plain text.
 */
#include "screens/office/announcements/office_announcement_categories_screen.h"

#include <QLabel>
#include <gtest/gtest.h>

#include "announcement_screens_fixture.h"
#include "app/app_routes.h"
#include "platform/json/json.h"
#include "support/await_task.h"
#include "widgets/async_state_card.h"
#include "widgets/office_comms_chrome.h"
#include "widgets/status_chips.h"

namespace office_announcement_categories_screen_test {

using testsupport::kCompany;

class OfficeAnnouncementCategoriesTest : public testsupport::AnnouncementScreensFixture
{
protected:
    void open()
    {
        go(AppRoutes::officeAnnouncementsCategories);
        ASSERT_TRUE(settled());
    }
    QString stateMessage() const
    {
        // A page without a card gives a marker text, so a missing card fails the comparison with a
        // readable message instead of ending in a null pointer.
        auto *card = page()->findChild<AsyncStateCard *>();
        return card ? card->message() : QStringLiteral("<none>");
    }
};

TEST_F(OfficeAnnouncementCategoriesTest, EveryCategoryIsListedWithItsDefaultsAndAnInactiveOneAlike)
{
    // The ids are not needed, only the call: it runs before the custom row is added, and the three
    // built-in categories are expected ahead of that row.
    categoryIds();
    seed(QStringLiteral("announcement_categories"),
         Json{{"company_id", kCompany},
              {"category_key", "depot_notices"},
              {"name", "Depot notices"},
              {"default_severity", "urgent"},
              {"default_requires_acknowledgement", true},
              {"is_builtin", false},
              {"active", false},
              {"display_order", 10}});
    open();
    // The newest call is the one made by the page just opened, whatever went out before it.
    EXPECT_EQ(sentTo(QStringLiteral("list_announcement_categories")).back()["p_include_inactive"],
              true);
    const QList<QWidget *> rows = page()->findChildren<QWidget *>(QStringLiteral("categoryRow"));
    QStringList lines;
    for (QWidget *row : rows) {
        // Each row becomes one text, so a single comparison covers content and order. A row
        // without the built-in chip ends in the bare separator, as "Depot notices" does below.
        lines.append(
            row->findChild<OfficeCommsElidedLabel *>(QStringLiteral("categoryNameLabel"))
                ->fullText()
            + QStringLiteral(" | ")
            + row->findChild<QLabel *>(QStringLiteral("categorySeverityLabel"))->text()
            + QStringLiteral(" | ")
            + row->findChild<QLabel *>(QStringLiteral("categoryAcknowledgementLabel"))->text()
            + QStringLiteral(" | ")
            + (row->findChild<OfficeAvailabilityBuiltinChip *>() ? QStringLiteral("Built-in")
                                                                 : QString()));
    }
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("General | Info | No ack | Built-in"),
                           QStringLiteral("Safety | Important | Ack required | Built-in"),
                           QStringLiteral("Operations | Info | No ack | Built-in"),
                           QStringLiteral("Depot notices | Urgent | Ack required | ")}));
}

TEST_F(OfficeAnnouncementCategoriesTest, AnEmptyReplyAndAFailureShowTheirCards)
{
    answer(QStringLiteral("list_announcement_categories"), Json::array());
    open();
    EXPECT_EQ(stateMessage(), QStringLiteral("No announcement categories."));

    // The second opening has to load again, now against the refusal.
    refuse(QStringLiteral("list_announcement_categories"), QStringLiteral("Category list is down"),
           QStringLiteral("P0001"));
    open();
    EXPECT_EQ(stateMessage(), QStringLiteral("Category list is down"))
        << "the failure's own text, not a mapped sentence";
}

} // namespace office_announcement_categories_screen_test
