/*
 * Checks the page that writes a new announcement, from its fields to the calls the backend
 * receives. Saving takes two calls, one that stores the draft and one that sets its audience, and
 * the tests follow both. Blank input stops before the first, success leads on to the detail page,
 * and a failure of the second leaves a stored draft that the next attempt must use again.
 */
#include "screens/office/announcements/office_announcement_create_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "announcement_screens_fixture.h"
#include "app/app_routes.h"
#include "comms/announcement_service.h"
#include "localbackend/functions/comms.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "platform/routing/router.h"
#include "support/await_task.h"

namespace office_announcement_create_screen_test {

using testsupport::pumpUntil;

class OfficeAnnouncementCreateTest : public testsupport::AnnouncementScreensFixture
{
protected:
    // The create page over the dashboard, as the dashboard's button opens it.
    void open()
    {
        go(AppRoutes::officeAnnouncements);
        push(AppRoutes::officeAnnouncementsCreate);
        // The page has finished loading when the progress bar is gone and it offers either the
        // save button or a sentence saying why it cannot save. The missing bar alone would also be
        // true of a page that shows nothing yet.
        ASSERT_TRUE(pumpUntil([this] {
            return page()->findChild<QProgressBar *>() == nullptr
                && (saveButton() != nullptr || !infoText().isEmpty());
        }));
    }

    QPushButton *saveButton() const
    {
        return page() ? page()->findChild<QPushButton *>(QStringLiteral("saveDraftButton"))
                      : nullptr;
    }
    QString infoText() const
    {
        for (const char *name : {"noCategoriesLabel", "categoriesErrorLabel"}) {
            if (auto *label = page()->findChild<QLabel *>(QString::fromLatin1(name)))
                return label->text();
        }
        return {};
    }
    QString errorText() const
    {
        auto *label = page()->findChild<QLabel *>(QStringLiteral("errorLabel"));
        // A label that exists but is hidden counts as no error.
        return label && label->isVisible() ? label->text() : QString();
    }
    void fill(const QString &title, const QString &message)
    {
        auto *titleEdit = page()->findChild<QLineEdit *>(QStringLiteral("titleEdit"));
        auto *messageEdit = page()->findChild<QPlainTextEdit *>(QStringLiteral("messageEdit"));
        ASSERT_NE(titleEdit, nullptr);
        ASSERT_NE(messageEdit, nullptr);
        // Typing adds to what is there, so without clearing the field a second fill would carry
        // the first title along.
        titleEdit->clear();
        QTest::keyClicks(titleEdit, title);
        // Typed keys stop at line breaks; the message is set as pasted.
        messageEdit->setPlainText(message);
    }
    bool saving() const
    {
        // Also false once another page is on top, so the end of saving does not by itself tell
        // success from failure.
        auto *screen = qobject_cast<OfficeAnnouncementCreateScreen *>(page());
        return screen && screen->isSaving();
    }
};

TEST_F(OfficeAnnouncementCreateTest, ABlankTitleOrMessageIsRefusedWithoutACall)
{
    // Each case leaves one field blank and fills the other, so the refusal can only come from the
    // blank one.
    const struct
    {
        const char *name;
        const char *title;
        const char *message;
    } cases[] = {
        {"a title of spaces", "   ", "Use the north gate."},
        {"a message of spaces", "Yard closed", "  \n "},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fill(QString::fromUtf8(c.title), QString::fromUtf8(c.message));
        click(saveButton());
        EXPECT_EQ(errorText(), QStringLiteral("Title and message are required."));
        EXPECT_TRUE(sentTo(QStringLiteral("upsert_announcement_draft")).isEmpty());
        EXPECT_TRUE(saveButton()->isEnabled());
    }
}

TEST_F(OfficeAnnouncementCreateTest, ASavedDraftIsTrimmedInTheFirstCategoryAndTakesThePagesPlace)
{
    const QStringList categories = categoryIds();
    ASSERT_EQ(categories.size(), 3);
    open();
    auto *combo = page()->findChild<QComboBox *>(QStringLiteral("categoryCombo"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    // The fields carry the keys that scripted runs and accessibility tools find them by.
    EXPECT_EQ(combo->property("key").toString(), QStringLiteral("office-announcement-category"));
    const auto *titleEdit = page()->findChild<QWidget *>(QStringLiteral("titleEdit"));
    const auto *messageEdit = page()->findChild<QWidget *>(QStringLiteral("messageEdit"));
    ASSERT_TRUE(titleEdit && messageEdit);
    EXPECT_EQ(titleEdit->property("key").toString(), QStringLiteral("office-announcement-title"));
    EXPECT_EQ(messageEdit->property("key").toString(),
              QStringLiteral("office-announcement-message"));
    fill(QStringLiteral("  Yard closed  "), QStringLiteral("  Use the north gate.\n"));
    click(saveButton());
    // Read before any wait: the button must be locked by the time the click returns, or a second
    // click could store a second draft.
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Saving…"));
    EXPECT_FALSE(saveButton()->isEnabled());
    // The id is not known yet, so the wait is for the prefix only; the whole location is compared
    // below.
    ASSERT_TRUE(pumpUntil([this] { return location().startsWith("/office/announcement/"); }));

    const Json sent = sentOnceTo(QStringLiteral("upsert_announcement_draft"));
    EXPECT_EQ(sent["p_title"], "Yard closed");
    EXPECT_EQ(sent["p_body"], "Use the north gate.");
    // Nothing was picked in the combo, so the first category goes out, along with the plain
    // severity and no acknowledgement.
    EXPECT_EQ(sent["p_category_id"], categories.front().toStdString());
    EXPECT_EQ(sent["p_requires_acknowledgement"], false);
    EXPECT_EQ(sent["p_severity"], "info");
    // The audience call names the announcement, which makes it the place to learn the id of the
    // new draft.
    const QString id = platform::json::stringAt(
        sentOnceTo(QStringLiteral("set_announcement_recipient_scope")), "p_announcement_id");
    EXPECT_EQ(location(), AppRoutes::officeAnnouncement(id));

    // The create page is not kept under the detail page.
    ASSERT_TRUE(router->pop());
    // One step back lands on the dashboard; had the detail page been pushed over the form instead
    // of replacing it, it would land on the form.
    EXPECT_EQ(location(), AppRoutes::officeAnnouncements);
}

TEST_F(OfficeAnnouncementCreateTest, WithoutCategoriesThePageAsksForOneAndCannotSave)
{
    answer(QStringLiteral("list_announcement_categories"), Json::array());
    open();
    EXPECT_EQ(infoText(),
              QStringLiteral("No announcement categories are set up yet. Add a "
                             "category first, then try again."));
    EXPECT_EQ(saveButton(), nullptr);
}

TEST_F(OfficeAnnouncementCreateTest, ARetryAfterAFailedAudienceCompletesTheSameDraft)
{
    // Only the second call fails, so the draft is already stored when the error shows.
    refuse(QStringLiteral("set_announcement_recipient_scope"), QStringLiteral("connection reset"),
           QStringLiteral("08006"));
    open();
    fill(QStringLiteral("Yard closed"), QStringLiteral("Use the north gate."));
    click(saveButton());
    ASSERT_TRUE(pumpUntil([this] { return !saving(); }));
    EXPECT_FALSE(errorText().isEmpty());
    EXPECT_EQ(saveButton()->text(), QStringLiteral("Save draft"));
    EXPECT_EQ(location(), AppRoutes::officeAnnouncementsCreate);
    const QString stored = platform::json::stringAt(
        sentOnceTo(QStringLiteral("set_announcement_recipient_scope")), "p_announcement_id");

    // Puts the backend's own functions back in place of the refusal, so that the second attempt
    // can go through.
    localbackend::functions::registerCommsFunctions(backend());
    click(saveButton());
    ASSERT_TRUE(pumpUntil([&] { return location() == AppRoutes::officeAnnouncement(stored); }));
    const QList<Json> drafts = sentTo(QStringLiteral("upsert_announcement_draft"));
    ASSERT_EQ(drafts.size(), 2);
    // Carrying the stored id makes the second call change the draft of the first rather than add
    // one.
    EXPECT_EQ(drafts.at(1)["p_id"], stored.toStdString());
    EXPECT_EQ(testsupport::awaitTask(service().listOfficeAnnouncements(std::nullopt)).size(), 1)
        << "one draft, not two";
}

} // namespace office_announcement_create_screen_test
