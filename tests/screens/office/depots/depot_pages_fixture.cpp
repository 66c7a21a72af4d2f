/*
 * Gives tests of the depot pages a signed-in backend, a host window to show pages in, and helpers
 * that act on them as a user would. A test seeds rows, places a page in the host, drives it with
 * mouse and key events, then reads the outcome from the rows, the message bar or the open editor.
 * The helpers wait by running the event loop, and widgets must sit in the shown host before they
 * can be clicked.
 */
#include "depot_pages_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "localbackend/local_backend.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/office_shell_scope.h"

namespace testsupport {

void DepotPagesFixture::SetUp()
{
    SignedInBackendFixture::SetUp();
    m_host = std::make_unique<QWidget>();
    m_host->resize(1400, 900);
    new OfficeShellScope(true, m_host.get());
    // Constructing the layout with the host installs it there, which place() and leave() rely on
    // when they ask the host for its layout.
    auto *layout = new QVBoxLayout(m_host.get());
    layout->setContentsMargins(0, 0, 0, 0);
}

void DepotPagesFixture::TearDown()
{
    // Destroying the host takes the placed pages with it. This and the event drain come before the
    // base teardown, so that work the pages left queued runs while the base fixture is still up.
    m_host.reset();
    drainEvents();
    SignedInBackendFixture::TearDown();
}

// Adding the page to the layout makes the host its parent, so the caller must not delete it; use
// leave() to remove it early.
void DepotPagesFixture::place(QWidget *page)
{
    m_host->layout()->addWidget(page);
    m_host->show();
}

// Deletes at once rather than on a later event loop turn, so the caller's pointer is dead on
// return.
void DepotPagesFixture::leave(QWidget *page)
{
    m_host->layout()->removeWidget(page);
    delete page;
}

QString DepotPagesFixture::seedDepot(const QString &name, const Json &columns)
{
    Json row{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
             {"company_id", kCompany},
             {"name", name},
             {"address_label", QString()},
             {"latitude", 53.8},
             {"longitude", -1.55},
             {"geofence_type", "radius"},
             {"geofence_radius_metres", 150},
             {"geofence_tolerance_metres", 20},
             {"attendance_grace_minutes", 10},
             {"automatic_attendance_enabled", true},
             {"is_active", true}};
    // Given columns replace the defaults above or add to them. The id is read back from the merged
    // row, so a caller who supplies one gets that same id returned.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        row[it.key()] = it.value();
    seed(QStringLiteral("depots"), row);
    return row.at("id").get<QString>();
}

Json DepotPagesFixture::depotRow(const QString &name)
{
    for (const Json &row : backend().rows(QStringLiteral("depots"))) {
        // Looks for the key first because at() throws when it is absent. The first match wins if
        // names repeat, and a null Json means none was found.
        if (row.contains("name") && row.at("name").get<QString>() == name)
            return row;
    }
    return Json();
}

qsizetype DepotPagesFixture::depotCount()
{
    return backend().rows(QStringLiteral("depots")).size();
}

QString DepotPagesFixture::shownMessage() const
{
    const QList<QFrame *> bars
        = m_host->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (bars.isEmpty())
        return QString();
    // With several bars up, the last in child order is taken. An empty result can also mean a bar
    // without a label.
    const QLabel *label = bars.last()->findChild<QLabel *>();
    return label ? label->text() : QString();
}

void DepotPagesFixture::click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    // Copied before the wait, so the failure message does not have to touch the widget after
    // events have run.
    const std::string name = widget->objectName().toStdString();
    ASSERT_TRUE(testsupport::pumpUntilShown(widget)) << name;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void DepotPagesFixture::typeInto(QWidget *field, const QString &text)
{
    auto *line = qobject_cast<QLineEdit *>(field);
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // Replaces the old text through key events, which make the line edit report a user edit;
    // setText() would not emit textEdited.
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

namespace {
// Returns null when no row or card carries the id, which the callers check.
QToolButton *depotPagesActionsButton(QWidget *page, const QString &depotId)
{
    // A table row on a desktop frame, a card on a phone.
    for (const QString &name : {QStringLiteral("depotRow"), QStringLiteral("depotCard")}) {
        for (QWidget *row : page->findChildren<QWidget *>(name)) {
            if (row->property("depotId").toString() == depotId)
                return row->findChild<QToolButton *>(QStringLiteral("depotActionsButton"));
        }
    }
    return nullptr;
}
} // namespace

QStringList DepotPagesFixture::menuEntries(QWidget *page, const QString &depotId)
{
    QStringList labels;
    QToolButton *button = depotPagesActionsButton(page, depotId);
    if (!button)
        return labels;
    const auto *menu = button->findChild<QMenu *>(QStringLiteral("depotActionsMenu"));
    for (const QAction *action : menu->actions())
        labels.append(action->text());
    return labels;
}

void DepotPagesFixture::chooseMenuEntry(QWidget *page, const QString &depotId, const QString &label)
{
    QToolButton *button = depotPagesActionsButton(page, depotId);
    ASSERT_NE(button, nullptr) << depotId.toStdString();
    // Rows laid into a shown page show on a later turn of the event loop.
    ASSERT_TRUE(pumpUntil([button] { return button->isVisible(); }));
    click(button);
    auto *menu = button->findChild<QMenu *>(QStringLiteral("depotActionsMenu"));
    ASSERT_TRUE(pumpUntil([menu] { return menu->isVisible(); }));
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == label)
            chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << label.toStdString();
    // The entry's rectangle is in menu coordinates, hence the click on the menu itself once it is
    // visible. Draining events lets the chosen action's effects run before the test continues.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    drainEvents();
}

// Pair each call with restoreWorkplace(): a second call in between would overwrite the remembered
// id with the cleared one.
void DepotPagesFixture::loseWorkplace()
{
    ASSERT_TRUE(session.membership.has_value());
    // An active membership with no workplace does not fall back to the user's.
    m_companyId = session.membership->companyId;
    session.membership->companyId.clear();
}

void DepotPagesFixture::restoreWorkplace()
{
    ASSERT_TRUE(session.membership.has_value());
    session.membership->companyId = m_companyId;
}

// Hidden editors may remain in the tree, so only a visible one counts; null means none is open.
QWidget *DepotPagesFixture::openEditor() const
{
    for (QWidget *editor : m_host->findChildren<QWidget *>(QStringLiteral("depotEditorScreen"))) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

} // namespace testsupport
