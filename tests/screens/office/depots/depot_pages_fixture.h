#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "support/backend/signed_in_backend_fixture.h"

namespace testsupport {

// The depot pages as the office shell shows them (desktop chrome, a 1400 by 900 window) over
// the signed-in local backend, Olive of Alpha Haulage signed in.
class DepotPagesFixture : public SignedInBackendFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    QWidget *host() const { return m_host.get(); }
    void place(QWidget *page);
    // Deletes the page as leaving it does.
    void leave(QWidget *page);

    // A depot row of kCompany with the given columns over the defaults (an active circle of
    // 150 m at 53.8, -1.55); its id.
    QString seedDepot(const QString &name, const Json &columns = Json::object());
    // The stored depot rows of kCompany, by name.
    Json depotRow(const QString &name);
    qsizetype depotCount();

    // The text of the transient message showing, empty when none.
    QString shownMessage() const;
    // Clicks the widget's centre; a test failure when it is hidden.
    void click(QWidget *widget);
    void typeInto(QWidget *field, const QString &text);
    // Opens the actions menu of the depot's row and clicks the entry; a test failure when the
    // row or the entry is missing.
    void chooseMenuEntry(QWidget *page, const QString &depotId, const QString &label);
    // The labels of the depot's actions menu.
    QStringList menuEntries(QWidget *page, const QString &depotId);
    // Makes every workplace read and write fail as with no workplace chosen, until restored.
    void loseWorkplace();
    void restoreWorkplace();
    // The depot editor showing over the window, or null.
    QWidget *openEditor() const;

private:
    std::unique_ptr<QWidget> m_host;
    QString m_companyId;
};

} // namespace testsupport
