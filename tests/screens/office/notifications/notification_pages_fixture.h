#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "support/backend/signed_in_backend_fixture.h"

namespace testsupport {

class ManualTimers;

// The notification pages as the office shell shows them (desktop chrome, a 1400 by 900
// window) over the signed-in local backend, Olive of Alpha Haulage signed in.
class NotificationPagesFixture : public SignedInBackendFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The window the page is placed in; transient messages show over it.
    QWidget *host() const { return m_host.get(); }
    // Places the page in the window and shows it.
    void place(QWidget *page);
    // Deletes the page as leaving it does.
    void leave(QWidget *page);

    // The text of the transient message showing, empty when none.
    QString shownMessage() const;
    bool messageIsError() const;
    // Clicks the widget's centre; a test failure when it is hidden.
    void click(QWidget *widget);
    // Replaces the text of a line or plain-text field by typing.
    void typeInto(QWidget *field, const QString &text);
    // How many calls of the server function reached the backend since the log was cleared.
    qsizetype callsOf(const QString &function) const;
    // Moves manual time on in small steps, letting each backend round trip land, until the
    // condition holds; false when it still does not after the limit of manual time.
    static bool advanceUntil(ManualTimers &manual, const std::function<bool()> &condition,
                             std::chrono::milliseconds limit = std::chrono::seconds(40));
    // The paths of the requests, in order ("rpc/<name>" or the table), since the log was cleared.
    QStringList requestTrail() const;

private:
    std::unique_ptr<QWidget> m_host;
};

} // namespace testsupport
