#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "widgets/pull_to_refresh.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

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

    void setLeading(QWidget *control);
    // A page named by a vehicle's registration carries it centred in the bar.
    void setTitleCentred(bool centred);
    void addTrailing(QWidget *action);
    // The column the page fills.
    QVBoxLayout *content() const { return m_content; }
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
    QVBoxLayout *m_footer = nullptr;
    QWidget *m_column = nullptr;
    QWidget *m_footerColumn = nullptr;
    std::function<QCoro::Task<>()> m_reload;
    bool m_reloading = false;
    bool m_reloadsWhenShownAgain = true;
};
