#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "support/backend/signed_in_backend_fixture.h"
#include "support/scripted_dialogs.h"
#include "widgets/office_shell_scope.h"

namespace testsupport {

// The checklist template, compliance settings and devices pages as the office shell shows them
// (desktop chrome, a 1400 by 900 window) over the signed-in local backend, Olive of Alpha
// Haulage signed in. Pushed locations are recorded instead of followed.
class CompanyAdminPagesFixture : public SignedInBackendFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    QWidget *host() const { return m_host.get(); }
    void place(QWidget *page);

    // The text of the transient message showing, empty when none.
    QString shownMessage() const;
    // Clicks the widget's centre once it shows; a test failure when it never does.
    void click(QWidget *widget);
    // Opens the menu behind the button and clicks the entry; a test failure when it is missing.
    void chooseMenuEntry(QWidget *menuButton, const QString &label);
    QStringList menuEntries(QWidget *menuButton) const;
    // The server functions called since the log was last cleared, by name.
    qsizetype rpcCalls(const QString &function);
    // The parameters of the last call of the server function.
    Json lastRpcParams(const QString &function);
    // The visible top-level dialog of that object name, or null.
    QWidget *openDialog(const char *name) const;

    ScriptedDialogs dialogs;
    QStringList pushed;

private:
    std::unique_ptr<QWidget> m_host;
    OfficeNavigation::GoHandler m_previousPush;
};

} // namespace testsupport
