/*
 * Tests the rules behind the driver's history list: which checks a filter and a search let
 * through, the headline and subtitle above them, the filter named in a query, and the name shown
 * for a vehicle. A small sample of four checks feeds the filter cases, which compare ids in order.
 * The headline cases pass an already filtered list, because those functions count what they are
 * given and do not filter again.
 */
#include <gtest/gtest.h>

#include "checks/driver_history_filters.h"

namespace driver_history_filters_test {

using Filters = DriverHistoryFilters;

namespace {

// Builds a check with status pass and no items or linked defects, so it does not count as a defect
// until a test changes it.
WalkaroundCheck historyCheck(const char *id, const char *registration, const char *driverId,
                             std::optional<QString> nickname = std::nullopt)
{
    WalkaroundCheck check;
    check.id = QString::fromLatin1(id);
    check.vehicle.registration = QString::fromLatin1(registration);
    check.vehicle.nickname = std::move(nickname);
    check.driverId = QString::fromLatin1(driverId);
    check.status = WalkaroundCheckStatus::pass;
    return check;
}

QStringList historyIds(const QList<WalkaroundCheck> &checks)
{
    QStringList ids;
    for (const WalkaroundCheck &check : checks)
        ids.append(check.id);
    return ids;
}

// Three of the four checks count as having a defect, each for a different reason: "reported" by
// its status, "linked" by a defect id and "item" by one answer. "clean" has an answered item that
// is ok and a nickname of spaces. Amy drove "reported" and "item", Ben the other two.
QList<WalkaroundCheck> historySample()
{
    WalkaroundCheck reported = historyCheck("reported", "AB12 CDE", "amy");
    reported.status = WalkaroundCheckStatus::defectReported;
    WalkaroundCheck linked = historyCheck("linked", "XY70 ZZZ", "ben");
    linked.defectIds = {QStringLiteral("defect-1")};
    WalkaroundCheck item = historyCheck("item", "LM05 OPQ", "amy", QStringLiteral("The Ab12 van"));
    ChecklistItem answered;
    answered.status = ChecklistItemStatus::defect;
    item.items = {answered};
    WalkaroundCheck clean = historyCheck("clean", "GH19 JKL", "ben", QStringLiteral("  "));
    ChecklistItem fine;
    fine.status = ChecklistItemStatus::ok;
    clean.items = {fine};
    return {reported, linked, item, clean};
}

} // namespace

TEST(DriverHistoryFilters, ApplyFiltersThenSearchesRegistrationAndNicknameOnly)
{
    struct Case
    {
        const char *name;
        std::optional<QString> userId;
        DriverHistoryFilter filter;
        const char *search;
        QStringList ids;
    };
    // The search is trimmed and ignores case: " ab12 " finds "AB12 CDE" by registration and "The
    // Ab12 van" by nickname. "ben" finds nothing although he drove two checks. The empty user id
    // is a present value holding an empty text, a different case from no user, and both leave "my
    // checks" empty. In the last case the filter first leaves Amy's two checks, and "lm05" then
    // keeps "item".
    const Case cases[] = {
        {"all, no search",
         QStringLiteral("amy"),
         DriverHistoryFilter::all,
         "",
         {"reported", "linked", "item", "clean"}},
        {"defects: status, linked id or an item answered defect",
         std::nullopt,
         DriverHistoryFilter::defects,
         "",
         {"reported", "linked", "item"}},
        {"my checks",
         QStringLiteral("amy"),
         DriverHistoryFilter::myChecks,
         "",
         {"reported", "item"}},
        {"my checks without a user", std::nullopt, DriverHistoryFilter::myChecks, "", {}},
        {"my checks with an empty id", QString(), DriverHistoryFilter::myChecks, "", {}},
        {"spaces are no search",
         std::nullopt,
         DriverHistoryFilter::all,
         "   ",
         {"reported", "linked", "item", "clean"}},
        {"registration or nickname, any case",
         std::nullopt,
         DriverHistoryFilter::all,
         " ab12 ",
         {"reported", "item"}},
        {"the driver's name is not searched", std::nullopt, DriverHistoryFilter::all, "ben", {}},
        {"search within a filter",
         QStringLiteral("amy"),
         DriverHistoryFilter::myChecks,
         "lm05",
         {"item"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(historyIds(Filters::apply(historySample(), c.userId, c.filter,
                                            QString::fromUtf8(c.search))),
                  c.ids);
    }
}

TEST(DriverHistoryFilters, HeadlineAndSubtitleCountTheVisibleChecks)
{
    const QList<WalkaroundCheck> one{historyCheck("a", "AB12 CDE", "amy")};
    // The first two of the sample, "reported" and "linked", which gives the plural headline.
    const QList<WalkaroundCheck> two = historySample().mid(0, 2);
    struct Case
    {
        DriverHistoryFilter filter;
        bool search;
        bool loading;
        QList<WalkaroundCheck> visible;
        const char *headline;
        const char *subtitle;
    };
    // Loading is looked at before the empty list, so the first case does not claim that there are
    // no walkarounds. With an empty list the search flag changes the subtitle but not the
    // headline. One check and two checks give singular and plural wording.
    const Case cases[] = {
        {DriverHistoryFilter::all, false, true, {}, "Plimsorra history", "Loading walkarounds…"},
        {DriverHistoryFilter::all,
         false,
         false,
         {},
         "No walkarounds yet.",
         "Completed walkarounds will appear here."},
        {DriverHistoryFilter::all,
         true,
         false,
         {},
         "No walkarounds yet.",
         "Try a different registration or clear the search."},
        {DriverHistoryFilter::all, false, false, one, "1 walkaround",
         "Search and filter company plimsorra history."},
        {DriverHistoryFilter::defects, false, false, two, "2 walkarounds with defects",
         "These checks include a reported or item-level defect."},
        {DriverHistoryFilter::defects,
         false,
         false,
         {},
         "No defects in history",
         "Walkarounds that reported a defect will show here."},
        {DriverHistoryFilter::myChecks, false, false, one, "1 check of yours",
         "Your completed walkarounds."},
        {DriverHistoryFilter::myChecks,
         false,
         false,
         {},
         "No checks of yours yet",
         "Only walkarounds you completed appear in this filter."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headline);
        // The texts are decoded as UTF-8 because the loading subtitle contains an ellipsis
        // character.
        EXPECT_EQ(Filters::overviewHeadline(c.filter, c.loading, c.visible),
                  QString::fromUtf8(c.headline));
        EXPECT_EQ(Filters::overviewSubtitle(c.filter, c.search, c.loading, c.visible),
                  QString::fromUtf8(c.subtitle));
    }
}

TEST(DriverHistoryFilters, TheQueryPicksAFilterOnlyForItsTwoValues)
{
    // The match is exact and case-sensitive. "all" gives no value, just as an unknown text does,
    // so the caller has to supply the default filter itself.
    EXPECT_EQ(Filters::fromQueryValue(QStringLiteral("my")), DriverHistoryFilter::myChecks);
    EXPECT_EQ(Filters::fromQueryValue(QStringLiteral("defects")), DriverHistoryFilter::defects);
    EXPECT_EQ(Filters::fromQueryValue(QStringLiteral("all")), std::nullopt);
    EXPECT_EQ(Filters::fromQueryValue(QStringLiteral("My")), std::nullopt);
}

TEST(DriverHistoryFilters, TheVehicleNameAddsANicknameOnlyWhenItDiffers)
{
    // One vehicle is changed step by step. Its registration is trimmed, and the nickname is
    // compared without regard to case, so "ab12 cde" adds nothing while " Big Blue " is trimmed
    // and joined on.
    Vehicle vehicle;
    vehicle.registration = QStringLiteral(" AB12 CDE ");
    EXPECT_EQ(Filters::vehicleName(vehicle), QStringLiteral("AB12 CDE"));
    vehicle.nickname = QStringLiteral("ab12 cde");
    EXPECT_EQ(Filters::vehicleName(vehicle), QStringLiteral("AB12 CDE"));
    vehicle.nickname = QStringLiteral(" Big Blue ");
    EXPECT_EQ(Filters::vehicleName(vehicle), QStringLiteral("AB12 CDE · Big Blue"));
    // With neither a registration nor a nickname, a general word stands in, so the name is not
    // left blank.
    EXPECT_EQ(Filters::vehicleName(Vehicle{}), QStringLiteral("Vehicle"));
}

} // namespace driver_history_filters_test
