#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

#include "platform/async/generation.h"
#include "widgets/pull_to_refresh.h"

class DriverHomeSurfaceCard;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace platform {
class Router;
}

// The frame of a driver page opened over the tabs: an app bar (a leading control, the title,
// trailing actions) over a scrolling column at most 720 wide, centred. With a reload given, F5
// and a downward pull at the top of the column reload, and so does coming back to the page (a
// page opened over it closed, its tab chosen again), so what was done elsewhere shows; the pull's
// indicator stays until the reload has finished, and a second reload does not start while one
// runs.
class DriverPageFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverPageFrame)

public:
    static constexpr int maxContentWidth = 720;
    static constexpr int appBarHeight = 56;
    static constexpr int titlePixelSize = 22;
    // How far a pull must travel before it reloads.
    static constexpr int pullDistance = PullToRefreshGesture::pullDistance;

    explicit DriverPageFrame(const QString &title, QWidget *parent = nullptr);
    ~DriverPageFrame() override;

    // The frame filling the whole of a page.
    static DriverPageFrame *fill(QWidget *page, const QString &title);
    // The usual way back: to the page under this one, else to the fallback route.
    static std::function<void()> backTo(platform::Router &router, const QString &fallback);

    void setLeading(QWidget *control);
    // The back control of the hub pages, a back arrow on a pale tile, as the leading control.
    void setBack(std::function<void()> back);
    // A plain back arrow ("backButton", Esc) as the leading control, for the pages of a flow.
    void setBackArrow(std::function<void()> back);
    // A page named by a vehicle's registration carries it centred in the bar.
    void setTitleCentred(bool centred);
    // For a page that stands its own header where the title was.
    void hideTitle();
    void addTrailing(QWidget *action);
    // The column the page fills.
    QVBoxLayout *content() const { return m_content; }
    // The part of the column each render of the page draws anew, below what stays (a header,
    // filters): the previous one goes and a fresh one, empty, takes its place at the column's end.
    // What is laid in it stays at its top, however tall the page.
    QVBoxLayout *renewBody(int spacing = 12, int bottomMargin = 0);
    // Below the scrolling column, always visible (a primary action).
    QVBoxLayout *footer() const { return m_footer; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // A page of wider content (the checklist) widens its column and footer beyond 720.
    void setMaxContentWidth(int width);

    void setReload(std::function<QCoro::Task<>()> reload);
    // For a page that decides itself what a return means (it reloads only after the page it
    // opened reports a save): coming back then leaves it as it was.
    void setReloadsWhenShownAgain(bool reloads) { m_reloadsWhenShownAgain = reloads; }
    bool isReloading() const { return m_reloading; }
    // Starts a reload unless one runs or none is set.
    void reload();

signals:
    void reloadFinished();

private:
    QCoro::Task<> runReload(std::function<QCoro::Task<>()> reload);

    QHBoxLayout *m_bar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_pullIndicator = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_content = nullptr;
    QPointer<QWidget> m_body;
    QVBoxLayout *m_footer = nullptr;
    QWidget *m_column = nullptr;
    QWidget *m_footerColumn = nullptr;
    std::function<QCoro::Task<>()> m_reload;
    bool m_reloading = false;
    bool m_reloadsWhenShownAgain = true;
};

// The scrolling column of a driver tab that draws its own header where a title bar would be
// (Home, Vehicle): the tab in the colour of the brand band's end, its name kept for assistive
// tools and the shell in a hidden "pageTitle", and a column at most 720 wide, centred, with room
// below it. F5 on the tab refreshes it.
struct DriverTabColumn
{
    // The tab's own layout; the scroll area is its last item.
    QVBoxLayout *outer = nullptr;
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = nullptr;
};
DriverTabColumn driverTabColumn(QWidget *tab, const QString &title, const QString &scrollName,
                                std::function<void()> refresh);

// A wrapping label of a driver page in its own colour, which the app's style sheet would
// otherwise paint in the body colour; named where a name is given.
QLabel *driverPageLabel(const QString &text, int size, QFont::Weight weight, const QColor &color,
                        const char *name = nullptr);

// The small spaced capitals over the title of a vehicle card ("ASSIGNED VEHICLE").
QLabel *driverEyebrowLabel(const QString &text);

// A driver card (DriverHomeSurfaceCard, padded as asked) over a body of its own: a column of
// lines, or a row (an icon or a mark beside lines), laid out without margins of their own.
struct DriverCardColumn
{
    DriverHomeSurfaceCard *card = nullptr;
    QVBoxLayout *lines = nullptr;
};
struct DriverCardRow
{
    DriverHomeSurfaceCard *card = nullptr;
    QHBoxLayout *row = nullptr;
};
DriverCardColumn driverCardColumn(int spacing, QMargins padding = QMargins(16, 16, 16, 16),
                                  bool highlighted = false);
DriverCardRow driverCardRow(int spacing, QMargins padding = QMargins(16, 16, 16, 16),
                            bool highlighted = false);

// The app bar's refresh action ("Refresh").
QToolButton *driverRefreshButton(std::function<void()> action, QObject *context);

// The loads of a driver page and the frame they show in. The page gives each load what it reads
// (a task that holds what it needs by value, since the page may close while it runs) and how to
// keep the result; the loader marks the page loading and draws it, and once the read ends keeps
// the result and draws it again, unless the page closed or a later load began meanwhile. The
// page's own render reads isLoading() and failure().
class DriverPageLoader : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverPageLoader)

public:
    // The frame fills the page; the loader lives as long as the page. A page whose states are
    // its own (a form, a record) uses the loader by itself; a list or a detail page its scaffold.
    DriverPageLoader(QWidget *page, const QString &title, std::function<void()> render);
    ~DriverPageLoader() override;

    DriverPageFrame *frame() const { return m_frame; }
    bool isLoading() const { return m_loading; }
    // What the last load that ended says of its failure; none when it succeeded.
    const std::optional<QString> &failure() const { return m_failure; }
    // What a failed load says: by default the failure's own text form.
    void setFailureText(std::function<QString(const std::exception_ptr &)> text);
    // The same sentence, whatever failed.
    void setFailureText(const QString &text);

    // A failure leaves what was kept before as it was; keep runs only with what was read.
    template <typename T>
    QCoro::Task<> load(QCoro::Task<T> read, std::function<void(std::type_identity_t<T>)> keep);

Q_SIGNALS:
    // A load ended and the page shows its outcome.
    void loaded();

protected:
    void render() const { m_render(); }

private:
    platform::Generation::Ticket beginLoad();
    void endLoad(const std::exception_ptr &failure);

    DriverPageFrame *m_frame = nullptr;
    std::function<void()> m_render;
    std::function<QString(const std::exception_ptr &)> m_failureText;
    platform::Generation m_loads;
    bool m_loading = true;
    std::optional<QString> m_failure;
};

template <typename T>
QCoro::Task<> DriverPageLoader::load(QCoro::Task<T> read,
                                     std::function<void(std::type_identity_t<T>)> keep)
{
    QPointer<DriverPageLoader> self(this);
    const platform::Generation::Ticket ticket = beginLoad();
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value = co_await read;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !ticket.isCurrent())
        co_return;
    if (value)
        keep(std::move(*value));
    endLoad(failure);
}
