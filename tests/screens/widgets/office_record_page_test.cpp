/*
 * Checks the frame that office record pages load and lay out their content through, together with
 * the column, list and table helpers. Two small pages stand in for real ones: the frame runs their
 * load, applies the commit it returns, and calls back into render() to lay out the loading, failed
 * or loaded state. Every load waits on a gate that the test opens, so a test decides the order in
 * which loads land and then waits on the page's settled count. The remaining tests build the
 * static helpers' widgets and inspect their geometry, names and dividers.
 */
#include "widgets/office_record_page.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

#include "platform/async/time_limit.h"
#include "support/await_task.h"
#include "support/desktop_build_form.h"
#include "support/phone_width.h"
#include "widgets/async_state_card.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_shell_scope.h"
#include "widgets/surface_cards.h"

namespace office_record_page_test {

namespace {

using testsupport::pumpUntil;

// A load that lasts until the test opens its gate, then brings its text or fails.
struct GatedFetch
{
    // The test opens the gate with notify(), which lets the coroutine waiting on the settled
    // signal go on.
    platform::detail::Settled gate;
    // Read after the gate has opened, so a test may set it at any moment before notify().
    bool fails = false;
};

// A page of records as the office frame holds it: its frame, the text its last good load
// brought, and the count of failed loads it forgot.
class RecordsPage final : public QWidget
{
public:
    explicit RecordsPage(QWidget *parent)
        : QWidget(parent)
    {
        OfficeRecordPage::Options options;
        // Empties the text when the frame forgets the last records, which lets a test tell a
        // failed load from one that left the old text standing.
        options.forget = [this] { text.clear(); };
        options.render = [this] { render(); };
        frame = new OfficeRecordPage(this, std::move(options));
    }

    // Starts a load through the frame. The coroutine itself changes nothing on the page: it
    // returns a commit that sets the text, and the frame decides whether to run it. That is how a
    // load overtaken by a newer one can finish without touching the page. The last argument counts
    // the loads that the frame reports as settled.
    void load(const std::shared_ptr<GatedFetch> &fetch, const QString &brought)
    {
        frame->load(
            [this, fetch, brought]() -> QCoro::Task<OfficeRecordPage::Commit> {
                platform::detail::Settled *waitOn = &fetch->gate;
                co_await qCoro(waitOn, &platform::detail::Settled::settled);
                // The exception's message is what the failed card shows later, so the tests
                // compare against this exact sentence.
                if (fetch->fails)
                    throw std::runtime_error("The records could not be read.");
                co_return [this, brought] { text = brought; };
            },
            QStringLiteral("records load"), [this] { ++settled; });
    }

    // Lays out one of three states. Loading is asked first and failure second, so the records
    // label is built only when the frame is neither loading nor failed.
    void render()
    {
        if (frame->isLoading()) {
            frame->showLoading(QStringLiteral("Loading records…"), QStringLiteral("loadingCard"));
        } else if (frame->failure()) {
            frame->showFailure(QStringLiteral("failedCard"));
        } else {
            auto *label = new QLabel(text);
            label->setObjectName(QStringLiteral("recordsLabel"));
            frame->show({label});
        }
    }

    // Gives null when the body holds no card of that name, so a lookup also tells which state is
    // being shown.
    AsyncStateCard *card(const QString &name) const
    {
        return frame->body()->findChild<AsyncStateCard *>(name);
    }
    QLabel *records() const
    {
        return frame->body()->findChild<QLabel *>(QStringLiteral("recordsLabel"));
    }

    OfficeRecordPage *frame = nullptr;
    // Starts with a value that no load brings, so an untouched text differs both from a loaded one
    // and from a cleared one.
    QString text = QStringLiteral("kept");
    int settled = 0;
};

// A page that lays its state through the frame under a heading it keeps, and its records only
// when the frame shows no state; loaded says whether its last load brought any.
class StatePage final : public QWidget
{
public:
    explicit StatePage(QWidget *parent)
        : QWidget(parent)
    {
        OfficeRecordPage::Options options;
        options.render = [this] { render(); };
        frame = new OfficeRecordPage(this, std::move(options));
    }

    // Works like the load of RecordsPage but brings no data: the test sets loaded by hand to say
    // whether there is something to show.
    void load(const std::shared_ptr<GatedFetch> &fetch)
    {
        frame->load(
            [fetch]() -> QCoro::Task<OfficeRecordPage::Commit> {
                platform::detail::Settled *waitOn = &fetch->gate;
                co_await qCoro(waitOn, &platform::detail::Settled::settled);
                if (fetch->fails)
                    throw std::runtime_error("The records could not be read.");
                // An empty commit: the load succeeds and there is nothing to apply to the page.
                co_return OfficeRecordPage::Commit{};
            },
            QStringLiteral("state load"), [this] { ++settled; });
    }

    void render()
    {
        auto *heading = new QLabel(QStringLiteral("Records"));
        heading->setObjectName(QStringLiteral("headingLabel"));
        // When showsState() returns true it has already laid out the heading with the state's
        // card, so rendering ends here. When it returns false the heading has not been placed yet
        // and goes into show() below with the records; carrying on after true would lay the body
        // out twice.
        if (frame->showsState(QStringLiteral("Loading records…"), QStringLiteral("failedCard"),
                              loaded, {heading}, QStringLiteral("loadingCard")))
            return;
        auto *records = new QLabel(QStringLiteral("records"));
        records->setObjectName(QStringLiteral("recordsLabel"));
        frame->show({heading, records});
    }

    // The names of the body's parts, top to bottom.
    QStringList parts() const
    {
        QStringList names;
        auto *layout = frame->body()->layout();
        // An item that is a spacer or a nested layout has no widget and is passed over, so the
        // list names widgets only.
        for (int index = 0; index < layout->count(); ++index)
            if (QWidget *part = layout->itemAt(index)->widget())
                names.append(part->objectName());
        return names;
    }

    OfficeRecordPage *frame = nullptr;
    // Tells render() whether there are records to show; false after a successful load gives the
    // failed card.
    bool loaded = true;
    int settled = 0;
};

// The page in a host of the frame's chrome, shown at the width.
std::unique_ptr<QWidget> hostAt(bool desktopChrome, int width)
{
    auto host = std::make_unique<QWidget>();
    // The scope belongs to the host and is in place before a test builds its page there, so the
    // page finds the chosen chrome from the start.
    new OfficeShellScope(desktopChrome, host.get());
    new QVBoxLayout(host.get());
    // Without margins the page gets the full width that the test asked for.
    host->layout()->setContentsMargins(0, 0, 0, 0);
    host->resize(width, 700);
    return host;
}

} // namespace

TEST(OfficeRecordPage, TheNewestLoadWinsAndAFailedOneShowsItsSentenceAndForgets)
{
    std::unique_ptr<QWidget> host = hostAt(true, 1280);
    auto *page = new RecordsPage(host.get());
    host->layout()->addWidget(page);
    host->show();

    const auto first = std::make_shared<GatedFetch>();
    const auto second = std::make_shared<GatedFetch>();
    // Two loads are started before either may finish, and the second is then let through first.
    page->load(first, QStringLiteral("first"));
    auto *loading = page->card(QStringLiteral("loadingCard"));
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isLoading());
    EXPECT_EQ(loading->message(), "Loading records…");
    page->load(second, QStringLiteral("second"));
    second->gate.notify();
    // The settled callback is the sign that the frame is done with a load, so the checks after it
    // look at the finished layout.
    ASSERT_TRUE(pumpUntil([&] { return page->settled == 1; }));
    ASSERT_NE(page->records(), nullptr);
    EXPECT_EQ(page->records()->text(), "second");

    // The older load lands late: nothing of it is committed or shown.
    first->gate.notify();
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    // The overtaken load does not even call its settled callback: the count stays at 1 and the
    // text stays at the second load's.
    EXPECT_EQ(page->settled, 1);
    EXPECT_EQ(page->text, "second");

    const auto failing = std::make_shared<GatedFetch>();
    failing->fails = true;
    // The text given here must not appear anywhere, because the load throws before it returns its
    // commit.
    page->load(failing, QStringLiteral("never"));
    failing->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return page->settled == 2; }));
    auto *failed = page->card(QStringLiteral("failedCard"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message(), "The records could not be read.");
    EXPECT_FALSE(page->frame->isLoading());
    EXPECT_EQ(page->text, QString()) << "a failed load leaves none of the last records behind";
    EXPECT_EQ(page->records(), nullptr);
}

TEST(OfficeRecordPage, ALoadThatLandsAfterItsPageIsGoneCommitsNothing)
{
    std::unique_ptr<QWidget> host = hostAt(true, 1280);
    auto *page = new RecordsPage(host.get());
    host->layout()->addWidget(page);
    const auto fetch = std::make_shared<GatedFetch>();
    page->load(fetch, QStringLiteral("late"));
    // Destroys the page and its frame while the load still waits. The commit captures the page by
    // plain pointer, so running it now would write into a deleted object. The test still shares
    // ownership of the fetch and can open the gate afterwards. With no page left to inspect, what
    // is checked is that the event loop comes to rest.
    host.reset();
    fetch->gate.notify();
    EXPECT_TRUE(testsupport::pumpUntilAtRest());
}

// Each side stacks two cards; where the page has room the sides stand next to each other.
TEST(OfficeRecordPage, DetailColumnsStackOnAPhoneAndStandSideBySideOnTheDesktopAtEveryWidth)
{
    struct Case
    {
        const char *name;
        bool desktopChrome;
        int width;
        bool sideBySide;
    };
    for (const Case &c :
         {Case{"phone", false, testsupport::kPhoneWidth, false},
          Case{"narrow desktop window", true, 700, true}, Case{"800 px window", true, 800, true},
          Case{"1280 px window", true, 1280, true}}) {
        SCOPED_TRACE(c.name);
        // Passes over a combination of chrome and width that the helper reserves for the desktop
        // build.
        if (testsupport::onlyTheDesktopBuildsFormAt(c.desktopChrome, c.width))
            continue;
        std::unique_ptr<QWidget> host = hostAt(c.desktopChrome, c.width);
        auto *page = new RecordsPage(host.get());
        host->layout()->addWidget(page);
        auto *facts = new QLabel(QStringLiteral("Driver: Amy Driver, Status: Submitted"));
        facts->setWordWrap(true);
        auto *history = new QLabel(QStringLiteral("Submitted by Amy Driver · 14 Dec 2026"));
        history->setWordWrap(true);
        auto *conflicts = new QLabel(QStringLiteral("No rota conflicts detected."));
        // The content is shown directly, without a load. The first list fills one side and the
        // second list the other, stacked in the order given.
        page->frame->show({OfficeRecordPage::columns({facts}, {conflicts, history})});
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        auto *split = page->frame->body()->findChild<OfficeSplit *>();
        ASSERT_NE(split, nullptr);
        // The split may choose its arrangement only once layout events have run, so the test waits
        // for it before it measures.
        ASSERT_TRUE(pumpUntil([&] { return split->sideBySide() == c.sideBySide; }));
        // The labels have different parents, so their positions are brought into the host's
        // coordinates before they are compared.
        const QPoint factsAt = facts->mapTo(host.get(), QPoint(0, 0));
        const QPoint conflictsAt = conflicts->mapTo(host.get(), QPoint(0, 0));
        if (c.sideBySide) {
            EXPECT_EQ(factsAt.y(), conflictsAt.y());
            // Side by side means no overlap: a facts label at 20 that is 300 wide covers 20 to
            // 319, so the conflicts label has to start at 320 or further right.
            EXPECT_GT(conflictsAt.x(), factsAt.x() + facts->width() - 1);
        } else {
            EXPECT_EQ(factsAt.x(), conflictsAt.x());
            // Stacked, the second side starts at or below the first one's lower edge, at the same
            // left edge.
            EXPECT_GE(conflictsAt.y(), factsAt.y() + facts->height());
        }
        // The last card of the second side has to begin within the 700 px of the host's height,
        // without scrolling down.
        EXPECT_LT(history->mapTo(host.get(), QPoint(0, 0)).y(), host->height());
        // A desktop window narrower than the two columns scrolls sideways to them.
        if (c.width >= 800) {
            EXPECT_EQ(testsupport::sidewaysOverflow(host.get()), "");
        }
        EXPECT_EQ(testsupport::cutOnTheRight(host.get(), true), "");
    }
}

TEST(OfficeRecordPage, ItsStateStandsBelowTheKeptPartsInPlaceOfTheRecords)
{
    std::unique_ptr<QWidget> host = hostAt(true, 1280);
    auto *page = new StatePage(host.get());
    host->layout()->addWidget(page);
    host->show();

    const auto loading = std::make_shared<GatedFetch>();
    page->load(loading);
    // Read straight after load(), with no events pumped: the loading state has to be laid out
    // before load() returns.
    EXPECT_EQ(page->parts(), QStringList({"headingLabel", "loadingCard"}));
    loading->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return page->settled == 1; }));
    EXPECT_EQ(page->parts(), QStringList({"headingLabel", "recordsLabel"}));

    // A load that brought nothing to show reads as failed, in the frame's own words.
    page->loaded = false;
    const auto empty = std::make_shared<GatedFetch>();
    page->load(empty);
    empty->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return page->settled == 2; }));
    EXPECT_EQ(page->parts(), QStringList({"headingLabel", "failedCard"}));
    auto *failed = page->frame->body()->findChild<AsyncStateCard *>(QStringLiteral("failedCard"));
    ASSERT_NE(failed, nullptr);
    // Not the sentence the fetch throws, since nothing was thrown: this is the frame's fallback
    // text.
    EXPECT_EQ(failed->message(), "Something went wrong.");

    // Set back to true, so the failed card at the end comes from the thrown error and not from
    // missing records.
    page->loaded = true;
    const auto failing = std::make_shared<GatedFetch>();
    failing->fails = true;
    page->load(failing);
    failing->gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return page->settled == 3; }));
    EXPECT_EQ(page->parts(), QStringList({"headingLabel", "failedCard"}));
    // Looked up again, since the earlier pointer belongs to a layout that has been replaced since.
    failed = page->frame->body()->findChild<AsyncStateCard *>(QStringLiteral("failedCard"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message(), "The records could not be read.");
}

// A section's list rules off every line from the next, and reads its sentence when it has none.
TEST(OfficeRecordPage, ASectionListRulesItsLinesApartOrSaysItHasNone)
{
    // The first line fills every field; the second has only a title, which shows that the icon,
    // the colour and the detail may be left out.
    const std::unique_ptr<QWidget> list(OfficeRecordPage::lineList(
        {{QStringLiteral("warning_amber"), Qt::darkYellow, QStringLiteral("Early shift clash"),
          QStringLiteral("Published")},
         {QString(), QColor(), QStringLiteral("Submitted"), QString()}},
        QStringLiteral("conflictRow"), QStringLiteral("No rota conflicts detected."),
        QStringLiteral("noConflictsLabel")));
    const QList<QWidget *> rows
        = list->findChildren<QWidget *>(QStringLiteral("conflictRow"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 2);
    auto titleOf = [](QWidget *row) {
        return row->findChild<QLabel *>(QStringLiteral("lineTitleLabel"))->text();
    };
    EXPECT_EQ(titleOf(rows.at(0)), "Early shift clash");
    EXPECT_EQ(titleOf(rows.at(1)), "Submitted");
    EXPECT_EQ(rows.at(0)->findChild<QLabel *>(QStringLiteral("lineDetailLabel"))->text(),
              "Published");
    // An empty detail gives no label at all, rather than a label without text.
    EXPECT_EQ(rows.at(1)->findChild<QLabel *>(QStringLiteral("lineDetailLabel")), nullptr);
    // The rule is the row's last part: under the first line, not under the last.
    auto ruled = [](QWidget *row) {
        // A ruled row has two items in its layout and the second is a widget; a row with one item,
        // or with a spacer in second place, counts as not ruled.
        return row->layout()->count() == 2 && row->layout()->itemAt(1)->widget() != nullptr;
    };
    EXPECT_TRUE(ruled(rows.at(0)));
    EXPECT_FALSE(ruled(rows.at(1)));

    const std::unique_ptr<QWidget> none(OfficeRecordPage::lineList(
        {}, QStringLiteral("conflictRow"), QStringLiteral("No rota conflicts detected."),
        QStringLiteral("noConflictsLabel")));
    // With no lines the helper returns the sentence's label itself, not a list that contains it,
    // so the cast is made on the returned widget.
    auto *sentence = qobject_cast<QLabel *>(none.get());
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(sentence->objectName(), "noConflictsLabel");
    EXPECT_EQ(sentence->text(), "No rota conflicts detected.");
}

// The one table card of the office's record and admin pages: its surface, its name and a divider
// under every row but the last; a cell holds its widget at the start or, asked, at the end.
TEST(OfficeRecordPage, TheTableCardSitsOnItsSurfaceAndDividesAllButItsLastRow)
{
    // Each column is a title and a weight: the name column gets three parts of the width for every
    // one of the untitled menu column.
    const QList<OfficeTableColumn> columns{{QStringLiteral("Name"), 3}, {QString(), 1}};
    struct Case
    {
        const char *name;
        OfficeRecordTableSurface surface;
        double hubRadius; // 0: the dashboard card
    };
    for (const Case &c : {Case{"record page", OfficeRecordTableSurface::hub, 16},
                          Case{"admin page", OfficeRecordTableSurface::adminHub, 20},
                          Case{"compliance page", OfficeRecordTableSurface::dashboard, 0}}) {
        SCOPED_TRACE(c.name);
        QList<OfficeWeightedTableRow *> rows;
        for (const QString &name : {QStringLiteral("Forklift"), QStringLiteral("Van")}) {
            auto *menu = new QLabel(QStringLiteral("⋮"));
            menu->setObjectName(QStringLiteral("menuLabel"));
            // The name goes in as a bare widget, while the menu is wrapped in a cell that aligns
            // it to the right.
            rows.append(new OfficeWeightedTableRow(
                columns, {new QLabel(name), officeRecordCell(menu, Qt::AlignRight)}, {}));
        }
        const std::unique_ptr<QWidget> card(
            officeRecordTable(columns, rows, QStringLiteral("typesTable"), c.surface));
        EXPECT_EQ(card->objectName(), "typesTable");
        auto *hub = qobject_cast<OfficeHubSurfaceCard *>(card.get());
        // The two hub surfaces share one card class and differ in corner radius, 16 against 20;
        // the dashboard surface is another class, so the hub cast has to give null there.
        if (c.hubRadius > 0) {
            ASSERT_NE(hub, nullptr);
            EXPECT_EQ(hub->cornerRadius(), c.hubRadius);
        } else {
            EXPECT_EQ(hub, nullptr);
            EXPECT_NE(qobject_cast<OfficeDashboardSurfaceCard *>(card.get()), nullptr);
        }
        // The dividers are read after officeRecordTable() has taken the rows: with two rows, the
        // first has one and the second, being the last, has none.
        EXPECT_TRUE(rows.at(0)->hasDivider());
        EXPECT_FALSE(rows.at(1)->hasDivider());
        // The card needs a real size and has to be on screen before the cell geometry below means
        // anything.
        card->resize(600, card->sizeHint().height());
        card->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get()));
        auto *menu = rows.at(0)->findChild<QLabel *>(QStringLiteral("menuLabel"));
        ASSERT_NE(menu, nullptr);
        QWidget *cell = menu->parentWidget();
        // Both edges are in the cell's coordinates, as the cell is the menu label's parent.
        EXPECT_EQ(menu->geometry().right(), cell->contentsRect().right())
            << "an end cell holds its widget at its end";
        // A label stretched across the cell would also touch the right edge, so its width is
        // checked as well.
        EXPECT_LT(menu->width(), cell->width() / 2) << "not stretched";
    }
}

} // namespace office_record_page_test
