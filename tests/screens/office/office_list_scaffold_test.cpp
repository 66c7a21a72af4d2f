/*
 * Checks the pieces office list pages are built from: the load step that drops outdated results,
 * the table model base and the table widget. The load test holds a read behind a timer, so a case
 * can start a newer load or destroy the page before the read answers. Warnings go through a
 * message handler into a list reached by a global pointer, which must be set while the handler is
 * installed. The table test shows a real window, because the click and the height checks need a
 * laid-out view.
 */
#include <QCoreApplication>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

#include "platform/async/generation.h"
#include "platform/errors/errors.h"
#include "support/await_task.h"
#include "support/timer_gate.h"
#include "widgets/office_list_page.h"
#include "widgets/office_list_table_model.h"
#include "widgets/office_page_load.h"

namespace office_list_scaffold_test {

Q_LOGGING_CATEGORY(lcScaffoldTest, "plimsorra.test.scaffold")

QStringList *scaffoldWarnings = nullptr;

// Qt takes a plain function pointer as its handler, so the target list has to come from the global
// pointer. Nothing is passed on to the former handler while this one is installed.
void captureScaffoldWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (scaffoldWarnings && type == QtWarningMsg)
        scaffoldWarnings->append(text);
}

// A read that answers once the gate's timer fires: the test decides what happens meanwhile.
QCoro::Task<int> gatedRead(QTimer *gate, bool fails)
{
    co_await testsupport::nextTimeout(gate);
    if (fails)
        throw platform::StateError(QStringLiteral("read refused"));
    co_return 7;
}

TEST(OfficePageLoadTest, OnlyALoadStillCurrentIsShownAndOnlyItsFailureIsLogged)
{
    struct Case
    {
        const char *name;
        bool fails;
        bool newerLoad;
        bool pageCloses;
        bool current;
        bool logged;
    };
    const Case cases[] = {
        {"read", false, false, false, true, false},
        {"failed", true, false, false, true, true},
        {"overtaken", false, true, false, false, false},
        {"overtaken failure", true, true, false, false, false},
        {"page closed", true, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::Generation loads;
        auto page = std::make_unique<QWidget>();
        QTimer gate;
        gate.setSingleShot(true);
        QStringList warnings;
        scaffoldWarnings = &warnings;
        const QtMessageHandler previous = qInstallMessageHandler(captureScaffoldWarning);
        QCoro::Task<OfficePageLoaded<int>> load
            = officePageLoad(page.get(), loads.next(), gatedRead(&gate, c.fails), lcScaffoldTest(),
                             "Test not loaded:");
        // Taking another generation makes the one already given to the load outdated. In
        // "overtaken failure" the read still throws, but no failure comes back and no warning is
        // logged.
        if (c.newerLoad)
            loads.next();
        if (c.pageCloses)
            page.reset();
        // Started only after the newer load or the page's end, so both come before the read's
        // answer.
        gate.start(0);
        const OfficePageLoaded<int> loaded = testsupport::awaitTask(std::move(load));
        // Put back before the checks: a failed ASSERT returns from the test, and the global
        // pointer must not outlive this iteration's list.
        qInstallMessageHandler(previous);
        scaffoldWarnings = nullptr;

        EXPECT_EQ(loaded.current, c.current);
        // A stale load hands back nothing, so no page can show a part of it.
        const bool read = c.current && !c.fails;
        EXPECT_EQ(loaded.data.has_value(), read);
        if (read) {
            EXPECT_EQ(*loaded.data, 7);
        }
        EXPECT_EQ(loaded.failure != nullptr, c.current && c.fails);
        ASSERT_EQ(warnings.size(), c.logged ? 1 : 0)
            << warnings.join(QLatin1Char('\n')).toStdString();
        if (c.logged) {
            EXPECT_TRUE(warnings.first().startsWith(QLatin1String("Test not loaded: StateError")))
                << warnings.first().toStdString();
        }
    }
}

class ScaffoldTestModel final : public OfficeListTableModel
{
public:
    explicit ScaffoldTestModel(int rows)
        : OfficeListTableModel({QStringLiteral("Vehicle"), QStringLiteral("Status")}, nullptr)
        , m_rows(rows)
    { }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QStringLiteral("row %1").arg(index.row());
    }

protected:
    qsizetype entryCount() const override { return m_rows; }

private:
    int m_rows;
};

TEST(OfficeListScaffoldTest, AListTableTitlesItsColumnsShowsEveryRowAndOpensTheRowClicked)
{
    ScaffoldTestModel model(5);
    // The model and this list are declared before the host, so they outlive the table, which the
    // host deletes as its child.
    QList<int> opened;
    QWidget host;
    host.resize(640, 200);
    QTableView *table = OfficeListPage::table(
        QStringLiteral("scaffoldTable"), &model, 40,
        [&opened](const QModelIndex &index) { opened.append(index.row()); });
    table->setParent(&host);
    table->resize(600, 120);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    EXPECT_EQ(table->objectName(), QStringLiteral("scaffoldTable"));
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.rowCount(), 5);
    // The model is flat: a valid parent index has no rows beneath it.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Status"));
    // Two columns give sections 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Row 2 is clicked in column 1, which shows that a click outside the first column opens the
    // row too.
    const QRect third = table->visualRect(model.index(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(opened, QList<int>{2});

    // Five rows of 40 do not fit in 120: inside a page that scrolls the table takes them all.
    EXPECT_LT(table->viewport()->height(), table->verticalHeader()->length());
    OfficeListPage::showAllRows(table);
    // Lets pending resize and layout events run before the heights are measured.
    QCoreApplication::processEvents();
    EXPECT_GE(table->viewport()->height(), table->verticalHeader()->length());
    EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

} // namespace office_list_scaffold_test
