/*
 * Lays a page over its opener or the opener's window and lets a coroutine wait until it ends.
 * open() places and shows the page, then suspends; finish() and dismiss() both go through end(),
 * whose signal wakes the waiter with true or false. Destroying the page wakes it too, with false.
 * Event filters on the host and window keep the page fitted and end it when the window closes.
 */
#include "widgets/office_overlay_page.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <coroutine>
#include <memory>

#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"

namespace office_overlay_page_detail {

// Waits for the page to end; resumes from the event loop, never inside the page's own signal.
class OverlayPageEnded
{
public:
    explicit OverlayPageEnded(OfficeOverlayPage *page)
        : m_page(page)
    { }

    // A page already gone or not open emits no signal to wait for, so the coroutine carries on at
    // once with false.
    bool await_ready() const noexcept { return m_page.isNull() || !m_page->isOpen(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        // Receiver for both connections, owned by this awaiter. When the awaiter goes, the
        // connections go too, so `settle` is not called with a dead `this`.
        m_context = std::make_shared<QObject>();
        // Shared because each connection holds its own copy of `settle`. The first outcome wins: a
        // page that finishes and is destroyed before the queued resume still reports true.
        auto settled = std::make_shared<bool>(false);
        auto settle = [this, awaiting, settled](bool finished) {
            if (*settled)
                return;
            *settled = true;
            m_finished = finished;
            // Queued so that end() has returned before the waiting code runs, which may delete the
            // page.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [awaiting] { awaiting.resume(); },
                Qt::QueuedConnection);
        };
        OfficeOverlayPage *page = m_page.data();
        QObject::connect(page, &OfficeOverlayPage::ended, m_context.get(), settle);
        QObject::connect(page, &QObject::destroyed, m_context.get(), [settle] { settle(false); });
    }

    bool await_resume() const noexcept { return m_finished; }

private:
    QPointer<OfficeOverlayPage> m_page;
    std::shared_ptr<QObject> m_context;
    bool m_finished = false;
};

} // namespace office_overlay_page_detail

OfficeOverlayPage::OfficeOverlayPage(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // An explicit hide keeps the page from appearing along with its parent before open() shows it.
    hide();
}

OfficeOverlayPage::~OfficeOverlayPage()
{
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_window && m_window != m_host)
        m_window->removeEventFilter(this);
}

void OfficeOverlayPage::finish()
{
    end(true);
}

void OfficeOverlayPage::dismiss()
{
    end(false);
}

void OfficeOverlayPage::requestDismiss()
{
    if (!m_open || m_askingToLeave)
        return;
    if (!hasUnsavedChanges()) {
        dismiss();
        return;
    }
    platform::runDetached(askToLeave(), QStringLiteral("leave page"));
}

QCoro::Task<> OfficeOverlayPage::askToLeave()
{
    const QPointer<OfficeOverlayPage> self(this);
    m_askingToLeave = true;
    // Held in the coroutine's frame so that the dialogs made here outlive the await below.
    std::unique_ptr<platform::ui::WidgetDialogs> own;
    platform::ui::Dialogs *dialogs = leaveDialogs();
    if (dialogs == nullptr) {
        own = std::make_unique<platform::ui::WidgetDialogs>(this);
        dialogs = own.get();
    }
    platform::ui::ConfirmRequest question;
    question.title = QStringLiteral("Discard changes?");
    question.text = QStringLiteral("The changes on this page have not been saved.");
    question.confirmLabel = QStringLiteral("Discard");
    question.cancelLabel = QStringLiteral("Keep editing");
    const bool discard = co_await dialogs->confirm(question);
    // The page can be deleted while the question is up; its members are off limits from then on.
    if (!self)
        co_return;
    m_askingToLeave = false;
    if (discard)
        dismiss();
}

void OfficeOverlayPage::end(bool finished)
{
    if (!m_open)
        return;
    // Cleared first, so a second call arriving while the page hides or focus moves returns early.
    // The signal comes last, when the page is already hidden and focus is back.
    m_open = false;
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus();
    Q_EMIT ended(finished);
}

void OfficeOverlayPage::fitToHost()
{
    if (m_host)
        setGeometry(m_host->rect());
}

// Watches without consuming: events go on to the host and window as usual. A closing window calls
// dismiss(), not requestDismiss(), so the question about unsaved changes is skipped.
bool OfficeOverlayPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        fitToHost();
    // A closed window ends the page as Close would: nothing is handed back.
    if (watched == m_window && event->type() == QEvent::Close)
        dismiss();
    return QWidget::eventFilter(watched, event);
}

void OfficeOverlayPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        requestDismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<bool> OfficeOverlayPage::open(QPointer<OfficeOverlayPage> page, QWidget *opener,
                                          Presentation presentation)
{
    if (page.isNull() || opener == nullptr) {
        co_return false;
    }
    page->m_presentation = presentation;
    QWidget *host = presentation == Presentation::fullScreenDialog ? opener->window() : opener;
    page->m_host = host;
    page->m_window = opener->window();
    // Has to be read before setFocus() below moves the focus to the page.
    page->m_previousFocus = QApplication::focusWidget();
    page->setParent(host);
    // Leaving the opener takes what it opened with it.
    QObject::connect(opener, &QObject::destroyed, page.data(), &QObject::deleteLater);
    host->installEventFilter(page);
    // A full-screen dialog has its window as host, so the one filter already sees both Resize and
    // Close.
    if (page->m_window != host)
        page->m_window->installEventFilter(page);
    page->fitToHost();
    page->m_open = true;
    page->opened();
    page->show();
    page->raise();
    page->setFocus();
    office_overlay_page_detail::OverlayPageEnded ended(page.data());
    const bool finished = co_await ended;
    co_return finished;
}
