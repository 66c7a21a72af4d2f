#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
namespace platform::ui {
class ShellNavigator;
}

// Where the driver frame reads the number of open tasks for the mark on its Tasks entry.
class DriverTaskBadgeSource : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverTaskBadgeSource)

public:
    explicit DriverTaskBadgeSource(QObject *parent = nullptr)
        : QObject(parent)
    { }
    ~DriverTaskBadgeSource() override = default;

    virtual int taskCount() const = 0;
    // Recounts in the background; taskCountChanged follows when the count moved.
    virtual void startRefresh() = 0;

Q_SIGNALS:
    void taskCountChanged();
};

// The frame around the driver app's tab pages: a navigation rail at the left from 900 wide,
// below that a bottom bar and a drawer with the same five destinations. The entry of the tab the
// current location belongs to is highlighted; Tasks carries a dot while tasks are open.
// Tapping the tab already shown also takes it back to its first page.
class DriverScaffold final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverScaffold)

public:
    static constexpr int railMinWidth = 900;

    // The frame places the shell's body (its tab pages) inside itself and starts a recount of
    // the badge.
    DriverScaffold(platform::ui::ShellNavigator &navigator, QWidget *body,
                   DriverTaskBadgeSource &badge, QWidget *parent = nullptr);
    ~DriverScaffold() override;

    // The frame around the widget, if it sits in one (a page opens the drawer through it).
    static DriverScaffold *of(const QWidget *widget);

    static bool isWideWidth(int width) { return width >= railMinWidth; }
    bool isWide() const { return m_wide; }
    // The highlighted destination, 0 to 4.
    int selectedIndex() const { return m_selectedIndex; }
    bool showsTaskMark() const { return m_taskMark; }

    // The drawer exists only below the rail's width; opening it there does nothing.
    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *buildRail();
    QWidget *buildBottomBar();
    void buildDrawer();
    QAbstractButton *addDestination(QList<QAbstractButton *> &buttons, int index, bool vertical,
                                    bool alwaysUnselectedIcon);
    void refresh();
    void goToBranch(int index);

    platform::ui::ShellNavigator &m_navigator;
    DriverTaskBadgeSource &m_badge;
    QPointer<QWidget> m_body;
    bool m_wide = false;
    int m_selectedIndex = 0;
    bool m_taskMark = false;
    QWidget *m_frame = nullptr;
    QWidget *m_scrim = nullptr;
    QWidget *m_drawer = nullptr;
    QList<QAbstractButton *> m_barButtons;
    QList<QAbstractButton *> m_drawerButtons;
};
