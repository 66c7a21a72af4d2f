/*
 * Covers the small parts that list pages share: the text made from a failed load, the header above
 * the filter pills, and the pill card itself. The header and pills are laid out in a real window,
 * because the test is about where they end up. The pill card reports a click through a signal and
 * leaves the selection to its owner, so the last test plays the owner.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/errors/errors.h"
#include "support/manual_time.h"
#include "widgets/driver_list_views.h"

namespace driver_list_views_test {

TEST(DriverListViews, AFailedLoadReadsAsItsOwnTextForm)
{
    struct Case
    {
        const char *name;
        std::exception_ptr failure;
        const char *text;
    };
    // A state error carries the prefix "Bad state: ", and a standard exception gives its bare
    // message. The thrown int has no message to read, so it must end in the general sentence.
    const Case cases[] = {
        {"state error", std::make_exception_ptr(platform::StateError(QStringLiteral("No rows."))),
         "Bad state: No rows."},
        {"standard exception", std::make_exception_ptr(std::runtime_error("socket closed")),
         "socket closed"},
        {"anything else", std::make_exception_ptr(42), "Something went wrong."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(driverListFailureText(c.failure), QString::fromUtf8(c.text));
    }
}

TEST(DriverListViews, ThePillsBelowTheHeaderStayPutAsItsHeadlineChanges)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *header = new DriverListHeader;
    auto *pills
        = new DriverFilterPillCard({{QStringLiteral("Current"), QStringLiteral("Unread")}}, 0);
    layout->addWidget(header);
    layout->addWidget(pills);
    layout->addStretch(1);
    page.resize(380, 600);
    header->setTexts(QStringLiteral("2 announcements to acknowledge"),
                     QStringLiteral("These announcements still need your acknowledgement."));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto pillsAt = [&] {
        // New texts change the layout only once the posted events have run, so reading the
        // position without draining them would give the old one.
        testsupport::drainEvents();
        return pills->mapTo(&page, QPoint()).y();
    };
    const int first = pillsAt();
    // A reload empties the headline, a long one wraps, a short one follows: none moves the pills
    // back up.
    const struct
    {
        const char *headline;
        const char *subtitle;
    } steps[] = {
        {"", "Loading announcements\u2026"},
        {"You have 12 announcements waiting for you to acknowledge them", "Read them soon."},
        {"No unread announcements", "You're up to date."},
    };
    // Holds the lowest position seen so far. The pills may move down when a headline wraps, but a
    // later short or empty headline must not pull them up again.
    int lowest = first;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.headline);
        header->setTexts(QString::fromUtf8(step.headline), QString::fromUtf8(step.subtitle));
        const int at = pillsAt();
        EXPECT_GE(at, lowest);
        lowest = std::max(lowest, at);
    }
    EXPECT_EQ(header->headline(), QStringLiteral("No unread announcements"));
}

TEST(DriverListViews, OnlyAnotherPillReportsAChoiceAndTheOwnerMovesTheSelection)
{
    // The pills stand in two rows but are numbered through both, so "Needs action" in the second
    // row has index 2. Its object name comes from its label.
    DriverFilterPillCard card(
        {{QStringLiteral("Upcoming"), QStringLiteral("Pending")}, {QStringLiteral("Needs action")}},
        0);
    QSignalSpy chosen(&card, &DriverFilterPillCard::chosen);
    ASSERT_EQ(card.pills().size(), 3);
    EXPECT_EQ(card.pills()[2]->objectName(), QStringLiteral("needsActionPill"));
    // Index 0 is already selected, so this click must neither send the signal nor uncheck the
    // pill.
    QTest::mouseClick(card.pills()[0], Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(card.pills()[0]->isChecked());
    QTest::mouseClick(card.pills()[2], Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 2);
    EXPECT_TRUE(card.pills()[0]->isChecked()) << "the selection moves only when the owner says";
    EXPECT_FALSE(card.pills()[2]->isChecked());
    card.setSelectedIndex(2);
    EXPECT_TRUE(card.pills()[2]->isChecked());
    EXPECT_FALSE(card.pills()[0]->isChecked());
}

} // namespace driver_list_views_test
