/*
 * Checks the page of one announcement: its facts, versions and recipients, the publish action, and
 * what remains when the announcement is archived or unknown or the backend refuses. Announcements
 * come either from rows seeded straight into the tables, where exact versions and receipts matter,
 * or from the calls behind draft() and published(). open() then waits until both the announcement
 * and its recipients are loaded. The helpers that turn rows and facts into texts read the page on
 * top, so they are meant for a loaded page.
 */
#include "screens/office/announcements/office_announcement_detail_screen.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "announcement_screens_fixture.h"
#include "app/app_routes.h"
#include "comms/announcement_service.h"
#include "platform/json/json.h"
#include "support/await_task.h"
#include "widgets/async_state_card.h"
#include "widgets/office_comms_chrome.h"

namespace office_announcement_detail_screen_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

// Fixed ids, because the rows refer to one another: the announcement names its current version
// before the versions are seeded.
const QString kTwoVersions = QStringLiteral("a1000000-0000-4000-8000-000000000001");
const QString kFirstVersion = QStringLiteral("a2000000-0000-4000-8000-000000000001");
const QString kSecondVersion = QStringLiteral("a2000000-0000-4000-8000-000000000002");

class OfficeAnnouncementDetailTest : public testsupport::AnnouncementScreensFixture
{
protected:
    void open(const QString &id)
    {
        go(AppRoutes::officeAnnouncements);
        push(AppRoutes::officeAnnouncement(id));
        ASSERT_TRUE(pumpUntil([this] { return loaded(); }));
    }
    bool loaded() const
    {
        // The recipients have a progress mark of their own, so the chip alone does not mean that
        // their rows can be read.
        return page() && page()->findChild<AnnouncementStatusChip *>() != nullptr
            && page()->findChild<QWidget *>(QStringLiteral("recipientsProgress")) == nullptr;
    }
    QStringList lines(const char *rowName) const
    {
        QStringList result;
        for (QWidget *row : page()->findChildren<QWidget *>(QString::fromLatin1(rowName))) {
            result.append(row->findChild<QLabel *>(QStringLiteral("rowMainLabel"))->text()
                          + QStringLiteral(" | ")
                          + row->findChild<QLabel *>(QStringLiteral("rowSideLabel"))->text());
        }
        return result;
    }
    QString fact(const char *label) const
    {
        for (OfficeCommsFactRow *row : page()->findChildren<OfficeCommsFactRow *>()) {
            if (row->label() == QLatin1String(label))
                return row->value();
        }
        // Marks a fact that is not on the page, as opposed to one shown with an empty value.
        return QStringLiteral("<absent>");
    }
    QPushButton *button(const char *name) const
    {
        return page()->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    AnnouncementPublicationStatus shownStatus() const
    {
        // The chip must be there, so waits ask loaded() first.
        return page()->findChild<AnnouncementStatusChip *>()->status();
    }

    // A published announcement at its second wording, without a stored audience, that Amy has
    // viewed and Ben has acknowledged.
    void seedTwoVersions()
    {
        // The second category in the backend's order, which the page shows as "Safety".
        const QString category = categoryIds().value(1);
        seed(QStringLiteral("announcements"),
             Json{{"id", kTwoVersions},
                  {"company_id", kCompany},
                  {"category_id", category},
                  {"status", "published"},
                  {"publish_at", "2026-12-14T08:00:00Z"},
                  {"requires_acknowledgement", true},
                  {"current_version_id", kSecondVersion},
                  {"created_by", office},
                  {"published_by", office}});
        // The two versions differ only in id, number, title and the current flag. That flag has to
        // agree with current_version_id above, which names the second one.
        const auto version = [&](const QString &id, int number, const char *title, bool current) {
            return Json{{"id", id},
                        {"company_id", kCompany},
                        {"announcement_id", kTwoVersions},
                        {"version_number", number},
                        {"title", title},
                        {"body", "Use the north gate until Friday."},
                        {"severity", "urgent"},
                        {"is_current", current},
                        {"created_by", office}};
        };
        seed(QStringLiteral("announcement_versions"),
             Json::array({version(kFirstVersion, 1, "Yard closed", false),
                          version(kSecondVersion, 2, "Yard closed until Friday", true)}));
        // A receipt stands for a view, and the acknowledgement is an added field. Amy's has the
        // first time only, Ben's has both, and Cal has no receipt at all, which gives the three
        // different recipient texts.
        const auto receipt = [&](const QString &driver, bool acknowledged) {
            Json row{{"company_id", kCompany},
                     {"announcement_id", kTwoVersions},
                     {"announcement_version_id", kSecondVersion},
                     {"driver_id", driver},
                     {"first_viewed_at", "2026-12-14T09:00:00Z"}};
            if (acknowledged)
                row["acknowledged_at"] = "2026-12-14T09:05:00Z";
            return row;
        };
        seed(QStringLiteral("announcement_receipts"),
             Json::array({receipt(amy, false), receipt(ben, true)}));
    }
};

TEST_F(OfficeAnnouncementDetailTest, ThePageShowsTheWordingAudienceVersionsAndEachRecipient)
{
    seedTwoVersions();
    open(kTwoVersions);
    EXPECT_EQ(fact("Category"), QStringLiteral("Safety"));
    EXPECT_EQ(fact("Severity"), QStringLiteral("Urgent"));
    EXPECT_EQ(fact("Status"), QStringLiteral("Published"));
    // No audience was stored, and the page reads that as all active drivers.
    EXPECT_EQ(fact("Audience"), QStringLiteral("All active drivers"));
    // In the backend's order, the newest first.
    EXPECT_EQ(lines("versionRow"),
              QStringList({QStringLiteral("v2 · Yard closed until Friday | Current"),
                           QStringLiteral("v1 · Yard closed | Superseded")}));
    // Looked up by content, since the order of the recipients is not what is tested.
    const QStringList recipients = lines("recipientRow");
    EXPECT_TRUE(recipients.contains(QStringLiteral("Amy Driver | Viewed · Outstanding")));
    EXPECT_TRUE(recipients.contains(QStringLiteral("Ben Driver | Viewed · Acknowledged")));
    EXPECT_TRUE(recipients.contains(QStringLiteral("Cal Driver | Not viewed · Outstanding")));
    EXPECT_EQ(button("publishButton"), nullptr) << "published: archive only";
    EXPECT_NE(button("archiveButton"), nullptr);
}

TEST_F(OfficeAnnouncementDetailTest, PublishingShowsTheLoadingViewThenTheReloadedAnnouncement)
{
    const QString id = draft(QStringLiteral("Yard closed"));
    open(id);
    EXPECT_EQ(shownStatus(), AnnouncementPublicationStatus::draft);
    EXPECT_EQ(lines("recipientRow").size(), 3);
    QStringList shown;
    auto *screen = qobject_cast<OfficeAnnouncementDetailScreen *>(page());
    // Connected after the first load, so only what publishing brings is recorded: the text of a
    // card, or "page" for anything else.
    QObject::connect(screen, &OfficeAnnouncementPage::contentChanged, screen,
                     [&shown](QWidget *content) {
                         auto *card = qobject_cast<AsyncStateCard *>(content);
                         shown.append(card ? card->message() : QStringLiteral("page"));
                     });
    click(button("publishButton"));
    // loaded() has to come first: while the loading card is up there may be no chip for
    // shownStatus() to read.
    ASSERT_TRUE(pumpUntil(
        [&] { return loaded() && shownStatus() == AnnouncementPublicationStatus::published; }));
    // Only the first two steps and the last are fixed; the reload may show further contents in
    // between.
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.at(0), QStringLiteral("page")) << "the busy page, buttons disabled";
    EXPECT_EQ(shown.at(1), QStringLiteral("Loading…"));
    EXPECT_EQ(shown.last(), QStringLiteral("page"));
    EXPECT_EQ(fact("Status"), QStringLiteral("Published"));
    EXPECT_EQ(lines("versionRow"), QStringList{QStringLiteral("v1 · Yard closed | Current")});
    EXPECT_EQ(lines("recipientRow").size(), 3);
    EXPECT_EQ(button("publishButton"), nullptr);
    // The screen is the same object as before publishing, as only its content was exchanged.
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(OfficeAnnouncementDetailTest, ARefusedPublishShowsItsSentenceAndCanBeTriedAgain)
{
    const QString id = draft(QStringLiteral("Yard closed"));
    refuse(QStringLiteral("publish_announcement"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    open(id);
    click(button("publishButton"));
    // Both signs are needed: the label tells that the call failed, the enabled button that the
    // page is no longer busy.
    ASSERT_TRUE(pumpUntil([&] {
        return page()->findChild<QLabel *>(QStringLiteral("errorLabel")) != nullptr
            && button("publishButton")->isEnabled();
    }));
    auto *error = page()->findChild<QLabel *>(QStringLiteral("errorLabel"));
    EXPECT_FALSE(error->text().isEmpty());
    // Compared without regard to case, as "#DC2626" is the same colour.
    EXPECT_TRUE(error->styleSheet().contains(QStringLiteral("#dc2626"), Qt::CaseInsensitive));
    EXPECT_EQ(shownStatus(), AnnouncementPublicationStatus::draft);
    EXPECT_TRUE(button("archiveButton")->isEnabled());
    click(button("publishButton"));
    // The first refusal must not block a second attempt; only the sending counts here, not its
    // result.
    ASSERT_TRUE(
        pumpUntil([&] { return sentTo(QStringLiteral("publish_announcement")).size() == 2; }));
}

TEST_F(OfficeAnnouncementDetailTest, AnArchivedAnnouncementOffersNoAction)
{
    const QString id = published(QStringLiteral("Yard closed"));
    // Waited for, so the page cannot load the announcement while it is still published.
    testsupport::awaitTask(service().archiveAnnouncement(id));
    open(id);
    EXPECT_EQ(shownStatus(), AnnouncementPublicationStatus::archived);
    EXPECT_EQ(button("publishButton"), nullptr);
    EXPECT_EQ(button("archiveButton"), nullptr);
}

TEST_F(OfficeAnnouncementDetailTest, AnUnknownAnnouncementShowsOnlyTheErrorCard)
{
    // Not through open(), whose wait for the status chip would not be met here.
    go(AppRoutes::officeAnnouncements);
    push(AppRoutes::officeAnnouncement(QStringLiteral("a1000000-0000-4000-8000-0000000000ff")));
    ASSERT_TRUE(settled());
    const QList<AsyncStateCard *> cards = page()->findChildren<AsyncStateCard *>();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_FALSE(cards.front()->message().isEmpty());
    // With one card and no section, none of the normal content is left around the error.
    EXPECT_EQ(page()->findChild<OfficeCommsSection *>(), nullptr);
}

} // namespace office_announcement_detail_screen_test
