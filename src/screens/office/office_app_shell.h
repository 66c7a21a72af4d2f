#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app/office_primary_navigation.h"
#include "widgets/elided_label.h"

class QAbstractButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;
class OfficeShellScope;
class SessionAppSwitchButton;

// The company's name in the office frame: the session's at once, then the loaded company's; a
// name longer than the frame has room for ends in "…" and shows whole as its tooltip.
class OfficeCompanyNameText final : public ElidedLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeCompanyNameText)

public:
    explicit OfficeCompanyNameText(QWidget *parent = nullptr);
    ~OfficeCompanyNameText() override;

    // The session's company name, else the active membership's, trimmed; else empty.
    static QString sessionName();

private:
    QCoro::Task<> load();
};

// Switch app (where allowed and the session can), switch workplace (with two or more
// memberships) and sign out, rebuilt on every session change. The app switch follows the session
// on its own and is kept across rebuilds, so a switch it started can still move on.
class OfficeAccountActions final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAccountActions)

public:
    explicit OfficeAccountActions(bool allowAppSwitch, QWidget *parent = nullptr);
    ~OfficeAccountActions() override;

Q_SIGNALS:
    // A sign-out that failed, as the sentence to show.
    void failed(const QString &message);

private:
    void rebuild();
    QCoro::Task<> signOut();

    bool m_allowAppSwitch;
    SessionAppSwitchButton *m_appSwitch = nullptr;
};

// The persistent office frame around the routed office page: sidebar, header and account
// controls on desktop chrome; a top bar and a bottom bar of five destinations otherwise. The
// sidebar's open state and scroll offset survive moving between pages.
class OfficeAppShell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAppShell)

public:
    explicit OfficeAppShell(QWidget *parent = nullptr);
    ~OfficeAppShell() override;

    // The router's current location and the page it built for it. The shell takes the page
    // and deletes the one it replaces.
    void setCurrentPath(const QString &path);
    void setPage(QWidget *page);
    QWidget *page() const { return m_page; }
    // The body given to setPage now shows a page made just now, for the frame as it stands: it
    // lies on that frame's ground, whatever the page carried over a change of frame lay on.
    void showsNewPage();

    QString currentPath() const { return m_path; }
    bool isDesktopChrome() const { return m_desktop; }
    bool isSidebarOpen() const { return m_sidebarOpen; }
    int selectedIndex() const { return m_selectedIndex; }
    // The label in the desktop header.
    QString sectionLabel() const;

    // The header label for a path (a few pages are named more precisely than their destination).
    static QString officeSectionLabel(const QList<OfficePrimaryNavDestination> &destinations,
                                      const QString &path, int selectedIndex);
    // The checks sub-lists lead back to the checks hub.
    static bool checksListShowsBack(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildDesktop();
    QWidget *buildCompact();
    QWidget *buildSidebar();
    QWidget *buildDesktopHeader();
    void refreshSelection();
    void toggleSidebar();
    void showSidebarToggleState();
    void showTransient(const QString &message);

    QString m_path;
    bool m_desktop = true;
    // The chrome the shown page was made for.
    bool m_pageDesktop = true;
    bool m_sidebarOpen = true;
    int m_selectedIndex = 0;
    // The rail's scroll offset, kept across frames like the open state.
    int m_sidebarScroll = 0;
    bool m_restoringSidebarScroll = false;
    QPointer<QWidget> m_page;
    QWidget *m_frame = nullptr;
    QWidget *m_contentHost = nullptr;
    QStackedLayout *m_contentLayout = nullptr;
    OfficeShellScope *m_scope = nullptr;
    QWidget *m_sidebarPanel = nullptr;
    QScrollArea *m_sidebarScrollArea = nullptr;
    QVariantAnimation *m_sidebarAnimation = nullptr;
    QToolButton *m_sidebarToggle = nullptr;
    QToolButton *m_backButton = nullptr;
    ElidedLabel *m_sectionLabel = nullptr;
    // The header's side groups, which the centred section label keeps clear of.
    QWidget *m_headerLeft = nullptr;
    QWidget *m_headerActions = nullptr;
    // The compact top bar's company name and the account controls it keeps clear of.
    ElidedLabel *m_compactName = nullptr;
    QWidget *m_compactActions = nullptr;
    QLabel *m_transientLabel = nullptr;
    QList<QAbstractButton *> m_destinationButtons;
};
