/*
 * Gives tests of the notification pages a host window to live in, and helpers that act on it as a
 * user would and read back what was shown or sent. SetUp starts the backend before the host, and
 * TearDown undoes them in reverse. A page goes through place() before it is clicked, since click()
 * waits for the widget to be shown.
 */
#include "notification_pages_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/office_shell_scope.h"

namespace testsupport {

void NotificationPagesFixture::SetUp()
{
    SignedInBackendFixture::SetUp();
    m_host = std::make_unique<QWidget>();
    m_host->resize(1400, 900);
    new OfficeShellScope(true, m_host.get());
    auto *layout = new QVBoxLayout(m_host.get());
    layout->setContentsMargins(0, 0, 0, 0);
}

void NotificationPagesFixture::TearDown()
{
    // The host goes first, taking its pages along while the backend still exists. Events left over
    // from that are handled before the base class shuts down.
    m_host.reset();
    drainEvents();
    SignedInBackendFixture::TearDown();
}

void NotificationPagesFixture::place(QWidget *page)
{
    m_host->layout()->addWidget(page);
    m_host->show();
}

void NotificationPagesFixture::leave(QWidget *page)
{
    m_host->layout()->removeWidget(page);
    // Deleted at once, not through the event loop, so the caller's plain pointer is invalid on
    // return.
    delete page;
}

QString NotificationPagesFixture::shownMessage() const
{
    const QList<QFrame *> bars
        = m_host->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (bars.isEmpty())
        return QString();
    // Several bars can exist together; the last in child order is read.
    const QLabel *label = bars.last()->findChild<QLabel *>();
    return label ? label->text() : QString();
}

bool NotificationPagesFixture::messageIsError() const
{
    const QList<QFrame *> bars
        = m_host->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    // False also when there is no bar, so it does not prove that a message was shown.
    return !bars.isEmpty() && bars.last()->property("tone").toString() == QLatin1String("error");
}

void NotificationPagesFixture::click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    const std::string name = widget->objectName().toStdString();
    ASSERT_TRUE(testsupport::pumpUntilShown(widget)) << name;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void NotificationPagesFixture::typeInto(QWidget *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        line->clear();
        QTest::keyClicks(line, text);
        return;
    }
    auto *lines = qobject_cast<QPlainTextEdit *>(field);
    ASSERT_NE(lines, nullptr) << field->objectName().toStdString();
    lines->clear();
    // Line breaks are typed as the Return key: "a\nb" becomes a, Return, b, and a trailing break
    // gives an empty last part and so a final Return.
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < parts.size(); ++index) {
        if (index > 0)
            QTest::keyClick(lines, Qt::Key_Return);
        QTest::keyClicks(lines, parts.at(index));
    }
}

bool NotificationPagesFixture::advanceUntil(ManualTimers &manual,
                                            const std::function<bool()> &condition,
                                            std::chrono::milliseconds limit)
{
    using namespace std::chrono_literals;
    // A read goes out when a wait ends, and the next wait starts only once its answer is in:
    // a step taken while the answer travels must not carry the next wait past its end. So each
    // step waits for every answer in flight, and no longer.
    for (std::chrono::milliseconds passed{0}; passed <= limit; passed += 100ms) {
        if (pumpUntilOrAtRest(condition))
            return true;
        manual.advance(100ms);
    }
    return condition();
}

qsizetype NotificationPagesFixture::callsOf(const QString &function) const
{
    return sentTo(function).size();
}

QStringList NotificationPagesFixture::requestTrail() const
{
    QStringList trail;
    auto *self = const_cast<NotificationPagesFixture *>(this);
    for (const localbackend::LoggedRequest &request : self->backend().requestLog()) {
        const qsizetype rest = request.path.indexOf(QLatin1String("/rest/v1/"));
        // Nine is the length of "/rest/v1/", so "/rest/v1/rpc/x" is kept as "rpc/x". Requests
        // without that part are left out.
        if (rest >= 0)
            trail.append(request.path.mid(rest + 9));
    }
    return trail;
}

} // namespace testsupport
