#include "widgets/mock_mode_banner.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include "backend/demo_mode.h"
#include "support/await_task.h"

TEST(MockModeBanner, OnTheDemoWorkplaceShowsTheSeededSignInAboveThePage)
{
    DemoMode::activate({QStringLiteral("office@depot.demo"), QStringLiteral("k7Pq2mXw9TzR4n")});
    auto *page = new QLabel(QStringLiteral("page"));
    MockModeBanner banner(page);
    banner.resize(800, 600);
    banner.show();
    DemoMode::resetForTests();

    const QLabel *band = banner.findChild<QLabel *>(QStringLiteral("mockModeBand"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    EXPECT_TRUE(band->text().contains(QStringLiteral("office@depot.demo")));
    EXPECT_TRUE(band->text().contains(QStringLiteral("k7Pq2mXw9TzR4n")));
    EXPECT_LT(band->geometry().bottom(), page->geometry().top() + 1);
    EXPECT_EQ(banner.child(), page);
}

TEST(MockModeBanner, OffTheDemoShowsThePageAloneAndReplacesItWhole)
{
    auto *first = new QLabel(QStringLiteral("first"));
    MockModeBanner banner(first);
    banner.resize(400, 300);
    banner.show();
    EXPECT_EQ(banner.findChild<QLabel *>(QStringLiteral("mockModeBand")), nullptr);
    EXPECT_TRUE(banner.bannerText().isEmpty());
    EXPECT_EQ(first->geometry(), banner.rect());

    QPointer<QLabel> old(first);
    auto *second = new QLabel(QStringLiteral("second"));
    banner.setChild(second);
    EXPECT_EQ(banner.child(), second);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return old.isNull(); }));
}
