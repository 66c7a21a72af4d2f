#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace platform::ui {
class Dialogs;
}

// A page without a route that a screen opens over itself and awaits: laid over the office
// content for an ordinary page, or over the whole window as a full-screen dialog page. The page
// hands its result back through its own fields and finish(); Close, Back, Escape, or its window
// closing or going away end it with none. A page holding changes of the user's own asks before
// Close, Back or Escape throw them away.
class OfficeOverlayPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeOverlayPage)

public:
    enum class Presentation { page, fullScreenDialog };

    explicit OfficeOverlayPage(QWidget *parent = nullptr);
    ~OfficeOverlayPage() override;

    Presentation presentation() const { return m_presentation; }
    // A full-screen dialog page offers "Close", an ordinary page "Back".
    bool showsClose() const { return m_presentation == Presentation::fullScreenDialog; }
    bool isOpen() const { return m_open; }

    // Ends the page handing its result back.
    void finish();
    // Ends the page with none.
    void dismiss();
    // Close, Back and Escape: ends the page with none, once the user agreed to lose the changes
    // it holds ("Discard changes?"); at once when it holds none. One question at a time.
    void requestDismiss();
    bool isAskingToLeave() const { return m_askingToLeave; }

    // Lays the page over the opener (page) or over the opener's window (full-screen dialog) and
    // completes when it ends: true when it finished with a result, false for none (also when the
    // page or the opener goes away first). The page stays alive, hidden, so the caller can read
    // its result; the caller deletes it.
    static QCoro::Task<bool> open(QPointer<OfficeOverlayPage> page, QWidget *opener,
                                  Presentation presentation);
    // Opens a new page of a kind that keeps its result, and hands the result back when the page
    // finished with one and still exists; the page is deleted afterwards either way.
    template <typename Page>
    static auto openForResult(Page *created, QWidget *opener, Presentation presentation)
        -> QCoro::Task<std::remove_cvref_t<decltype(created->result())>>
    {
        QPointer<Page> page = created;
        const bool saved
            = co_await open(QPointer<OfficeOverlayPage>(created), opener, presentation);
        std::remove_cvref_t<decltype(created->result())> result;
        if (page) {
            if (saved)
                result = page->result();
            page->deleteLater();
        }
        co_return result;
    }

Q_SIGNALS:
    void ended(bool finished);

protected:
    // Runs once the page knows how it is presented, just before it shows.
    virtual void opened() { }
    // Whether the page holds changes that leaving would throw away; none by default.
    virtual bool hasUnsavedChanges() { return false; }
    // The dialogs that ask before leaving; none takes the real ones over the page's window.
    virtual platform::ui::Dialogs *leaveDialogs() { return nullptr; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void end(bool finished);
    void fitToHost();
    QCoro::Task<> askToLeave();

    Presentation m_presentation = Presentation::page;
    bool m_open = false;
    bool m_askingToLeave = false;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_previousFocus;
};
