/*
 * Hosts an office page in a shown window over the signed-in backend and drives it as a user would,
 * with real mouse clicks. A test places a page, clicks through it, and then reads back the visible
 * message or dialog, the pushed locations, or the server calls found in the backend's request log.
 * Set-up and tear-down mirror each other, as the navigation handler is global and the page must go
 * before the backend does.
 */
#include "company_admin_pages_fixture.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "support/await_task.h"
#include "support/manual_time.h"

namespace testsupport {

void CompanyAdminPagesFixture::SetUp()
{
    SignedInBackendFixture::SetUp();
    m_host = std::make_unique<QWidget>();
    m_host->resize(1400, 900);
    new OfficeShellScope(true, m_host.get());
    auto *layout = new QVBoxLayout(m_host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The handler captures this fixture, so the previous one is kept and put back in TearDown.
    m_previousPush
        = OfficeNavigation::setPushHandler([this](const QString &where) { pushed.append(where); });
}

void CompanyAdminPagesFixture::TearDown()
{
    OfficeNavigation::setPushHandler(m_previousPush);
    // The page goes and its pending events run while the backend still exists; the base class
    // takes that down last.
    m_host.reset();
    drainEvents();
    SignedInBackendFixture::TearDown();
}

void CompanyAdminPagesFixture::place(QWidget *page)
{
    m_host->layout()->addWidget(page);
    m_host->show();
}

QString CompanyAdminPagesFixture::shownMessage() const
{
    const QList<QFrame *> bars
        = m_host->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (bars.isEmpty())
        return QString();
    // Several bars can exist at once; the last child is the one read.
    const QLabel *label = bars.last()->findChild<QLabel *>();
    return label ? label->text() : QString();
}

void CompanyAdminPagesFixture::click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    // Widgets laid into a shown page show on a later turn of the event loop.
    ASSERT_TRUE(pumpUntil([widget] { return widget->isVisible(); }))
        << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

QStringList CompanyAdminPagesFixture::menuEntries(QWidget *menuButton) const
{
    QStringList labels;
    // A null button, or one without a menu, gives an empty list.
    if (const auto *menu = menuButton ? menuButton->findChild<QMenu *>() : nullptr) {
        for (const QAction *action : menu->actions())
            labels.append(action->text());
    }
    return labels;
}

void CompanyAdminPagesFixture::chooseMenuEntry(QWidget *menuButton, const QString &label)
{
    ASSERT_NE(menuButton, nullptr);
    click(menuButton);
    auto *menu = menuButton->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    // The entry's position is read from the menu's geometry, so the menu has to be on screen
    // first.
    ASSERT_TRUE(pumpUntil([menu] { return menu->isVisible(); }));
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == label)
            chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << label.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    drainEvents();
}

qsizetype CompanyAdminPagesFixture::rpcCalls(const QString &function)
{
    qsizetype calls = 0;
    for (const localbackend::LoggedRequest &request : backend().requestLog()) {
        // The slash before the name keeps a function whose name merely ends in this one from
        // matching.
        if (request.path.endsWith(QStringLiteral("/rest/v1/rpc/") + function))
            ++calls;
    }
    return calls;
}

Json CompanyAdminPagesFixture::lastRpcParams(const QString &function)
{
    // Later matches overwrite earlier ones. Without a call, the default-constructed value is
    // returned.
    Json params;
    for (const localbackend::LoggedRequest &request : backend().requestLog()) {
        if (request.path.endsWith(QStringLiteral("/rest/v1/rpc/") + function))
            params = platform::json::parse(QString::fromUtf8(request.body));
    }
    return params;
}

QWidget *CompanyAdminPagesFixture::openDialog(const char *name) const
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace testsupport
