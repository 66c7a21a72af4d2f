/*
 * Frames the driver's tab pages with navigation: a rail beside the page in a wide window, a bottom
 * bar and a slide-over drawer in a narrow one. build() makes these parts anew whenever the window
 * changes between the two forms and carries the same page over. A press goes through goToBranch()
 * to the navigator and does not select the button itself. The selection and the task dot come back
 * through refresh(), which reads the router's path and the badge count and is called on their
 * signals and at the end of build().
 */
#include "screens/driver/driver_scaffold.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/driver_primary_navigation.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

constexpr int railWidth = 88;
constexpr int driverBarHeight = 72;
constexpr int drawerWidth = 300;
constexpr int drawerTopSpace = 12;
constexpr int glyphSize = 24;
constexpr int dotSize = 8;

const QColor selectedColour = AppPalette::brandBlue;
const QColor unselectedColour = AppPalette::slate;

// One destination of the rail, the bottom bar or the drawer: its icon above its label (rail and
// bar) or beside it (drawer), on a pale pill when selected, with the task dot at the icon's
// upper right when marked.
class DriverDestinationButton final : public QAbstractButton
{
public:
    // Keeps its own copy of the destination. The height fixed here, 64 for the rail and bar or 56
    // for a drawer row, is what sizeHint() returns and the drawing builds on.
    DriverDestinationButton(const DriverPrimaryNavDestination &destination, bool vertical,
                            bool alwaysUnselectedIcon, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_destination(destination)
        , m_vertical(vertical)
        , m_alwaysUnselectedIcon(alwaysUnselectedIcon)
        , m_dot(new QWidget(this))
    {
        setObjectName(QStringLiteral("driverDestinationButton"));
        setText(destination.label);
        setAccessibleName(destination.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(vertical ? 64 : 56);
        m_dot->setObjectName(QStringLiteral("driverTaskDot"));
        m_dot->setFixedSize(dotSize, dotSize);
        m_dot->setAttribute(Qt::WA_StyledBackground);
        // The dot is a widget lying over the button, so it has to let presses through to it.
        m_dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dot->setStyleSheet(QStringLiteral("QWidget#driverTaskDot { background: %1; "
                                            "border-radius: %2px; }")
                                 .arg(AppPalette::css(AppPalette::red))
                                 .arg(dotSize / 2));
        m_dot->hide();
    }

    // refresh() calls this for each button on every signal, so an unchanged state returns without
    // a repaint. The button is not checkable, so screen readers learn of the selection from the
    // description.
    void setSelected(bool selected)
    {
        if (m_selected == selected)
            return;
        m_selected = selected;
        setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
        update();
    }
    bool isSelected() const { return m_selected; }

    void setMarked(bool marked)
    {
        m_dot->setVisible(marked);
        placeDot();
    }

    // A drawer row asks for 300 − 24 = 276 pixels, the drawer's width less its two side margins of
    // 12.
    QSize sizeHint() const override { return {m_vertical ? 72 : drawerWidth - 24, height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        placeDot();
    }

    // Paints from back to front: pill, icon, label, focus frame. The icon is a glyph of the icon
    // font, drawn as text, so the pen gives it its colour.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_selected ? selectedColour : unselectedColour;
        const QString glyph = m_selected && !m_alwaysUnselectedIcon ? m_destination.selectedIcon
                                                                    : m_destination.icon;
        const QColor pill = AppPalette::statusBackground(selectedColour, 0.16);
        if (m_selected) {
            QPainterPath path;
            path.addRoundedRect(pillRect(), pillRect().height() / 2.0, pillRect().height() / 2.0);
            painter.fillPath(path, pill);
        }
        painter.setFont(MaterialIcons::font(glyphSize));
        painter.setPen(colour);
        painter.drawText(iconRect(), Qt::AlignCenter, glyph);

        QFont labelFont = OfficeFonts::font(m_vertical ? 12 : 14,
                                            m_selected ? AppWeight::semiBold : AppWeight::medium);
        painter.setFont(labelFont);
        painter.setPen(m_selected ? AppPalette::ink : unselectedColour);
        // The upright icon covers rows 10 to 33, so the label starts at 33 + 8 = 41 and its 18
        // pixels end inside the height of 64.
        if (m_vertical) {
            painter.drawText(QRect(0, iconRect().bottom() + 8, width(), 18),
                             Qt::AlignHCenter | Qt::AlignTop, text());
        } else {
            painter.drawText(QRect(iconRect().right() + 14, 0, width(), height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text());
        }
        if (hasFocus()) {
            painter.setPen(QPen(selectedColour, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect().adjusted(1, 1, -2, -2), 8, 8);
        }
    }

private:
    // The selection pill: around the icon in the rail and the bar, the whole row in the drawer.
    QRect pillRect() const
    {
        // At a width of 72 the pill covers x 8 to 63 and y 6 to 37. iconRect() gives x 24 to 47
        // and y 10 to 33, the same centre; change the two together.
        if (m_vertical)
            return {width() / 2 - 28, 6, 56, 32};
        return rect().adjusted(0, 2, 0, -2);
    }

    QRect iconRect() const
    {
        if (m_vertical)
            return {width() / 2 - glyphSize / 2, 10, glyphSize, glyphSize};
        return {16, height() / 2 - glyphSize / 2, glyphSize, glyphSize};
    }

    // At a width of 72 the icon's right edge is 47 and its top 10, so the dot lands at x = 47 − 4
    // = 43, y = 9. In the upright form this depends on the width, hence the call from
    // resizeEvent().
    void placeDot()
    {
        const QRect icon = iconRect();
        m_dot->move(icon.right() - dotSize / 2, icon.top() - 1);
        m_dot->raise();
    }

    DriverPrimaryNavDestination m_destination;
    bool m_vertical;
    bool m_alwaysUnselectedIcon;
    bool m_selected = false;
    QWidget *m_dot;
};

// Covers the page while the drawer is open; a tap on it closes the drawer.
class DrawerScrim final : public QWidget
{
public:
    explicit DrawerScrim(DriverScaffold *scaffold)
        : QWidget(scaffold)
        , m_scaffold(scaffold)
    {
        setObjectName(QStringLiteral("driverDrawerScrim"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("QWidget#driverDrawerScrim { background: %1; }")
                          .arg(AppPalette::css(QColor::fromRgba(0x66000000))));
    }

protected:
    // This runs inside the scrim's own event handler, so closeDrawer() must hide the scrim and not
    // delete it.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_scaffold->closeDrawer();
    }

private:
    DriverScaffold *m_scaffold;
};

// The name serves as object name and as style selector, which keeps the rule off the children. The
// border argument is a CSS property: "driverRail" with "border-right" draws a line on the right
// side only. The result has no parent, so the caller must place it.
QWidget *barSurface(const char *objectName, const QString &border)
{
    auto *surface = new QWidget;
    surface->setObjectName(QString::fromLatin1(objectName));
    surface->setAttribute(Qt::WA_StyledBackground);
    surface->setStyleSheet(
        QStringLiteral("QWidget#%1 { background: white; %2: 1px solid %3; }")
            .arg(QString::fromLatin1(objectName), border, AppPalette::css(AppPalette::borderBlue)));
    return surface;
}

} // namespace

DriverScaffold::DriverScaffold(platform::ui::ShellNavigator &navigator, QWidget *body,
                               DriverTaskBadgeSource &badge, QWidget *parent)
    : QWidget(parent)
    , m_navigator(navigator)
    , m_badge(badge)
    , m_body(body)
{
    setObjectName(QStringLiteral("driverScaffold"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, AppPalette::workspace);
    setPalette(background);
    // build() adds the frame through layout(), so the scaffold needs its layout before the first
    // build.
    OfficeLayouts::column(this, 0);

    connect(&m_navigator, &platform::ui::ShellNavigator::currentChanged, this,
            &DriverScaffold::refresh);
    connect(&m_navigator.router(), &platform::Router::changed, this, &DriverScaffold::refresh);
    connect(&AppSession::instance(), &AppSession::changed, this, &DriverScaffold::refresh);
    connect(&m_badge, &DriverTaskBadgeSource::taskCountChanged, this, &DriverScaffold::refresh);

    // Set before build(), which chooses the form by it; from then on resizeEvent() rebuilds only
    // when the answer changes.
    m_wide = isWideWidth(width());
    build();
    // Opened on the home, the frame leaves the recount to the home's first load, which makes
    // one as it ends: a second collection beside that load would only hold its reads back.
    if (AppRoutes::Location::parse(m_navigator.router().currentLocation()).path
        != AppRoutes::driver)
        m_badge.startRefresh();
}

DriverScaffold::~DriverScaffold() = default;

// Returns the nearest scaffold above the widget. The search starts at the parent, so a scaffold
// passed in does not find itself, and null gives null.
DriverScaffold *DriverScaffold::of(const QWidget *widget)
{
    for (QWidget *at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget()) {
        if (auto *scaffold = qobject_cast<DriverScaffold *>(at))
            return scaffold;
    }
    return nullptr;
}

// A change of form is built first, so the geometry below goes to the new scrim and drawer. They
// lie outside the layout and must be sized by hand: a window 280 wide gives a drawer of 280, one
// of 500 gives 300.
void DriverScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWideWidth(event->size().width());
    if (wide != m_wide) {
        m_wide = wide;
        build();
    }
    if (m_scrim)
        m_scrim->setGeometry(rect());
    if (m_drawer)
        m_drawer->setGeometry(0, 0, std::min(drawerWidth, width()), height());
}

// The page is taken out of the old frame before that is deleted, because deleting a widget deletes
// its children too.
void DriverScaffold::build()
{
    // The tab pages outlive a change of frame.
    if (m_body)
        m_body->setParent(nullptr);
    delete m_frame;
    delete m_scrim;
    delete m_drawer;
    m_frame = nullptr;
    m_scrim = nullptr;
    m_drawer = nullptr;
    // The buttons went with their frame and drawer, so both lists must be emptied before refresh()
    // walks them.
    m_barButtons.clear();
    m_drawerButtons.clear();

    m_frame = new QWidget;
    if (m_wide) {
        auto *row = OfficeLayouts::row(m_frame, 0);
        row->addWidget(buildRail());
        if (m_body)
            row->addWidget(m_body, 1);
    } else {
        auto *column = OfficeLayouts::column(m_frame, 0);
        if (m_body)
            column->addWidget(m_body, 1);
        column->addWidget(buildBottomBar());
    }
    layout()->addWidget(m_frame);
    if (!m_wide)
        buildDrawer();
    // New buttons start unselected and without a dot.
    refresh();
}

// Buttons must be added in index order, because refresh() takes a button's place in its list for
// its destination index. The caller has to pass one of the two member lists itself: the drawer is
// recognised by the list's address, and a copy would leave it open after a press.
QAbstractButton *DriverScaffold::addDestination(QList<QAbstractButton *> &buttons, int index,
                                                bool vertical, bool alwaysUnselectedIcon)
{
    const DriverPrimaryNavDestination &destination
        = DriverPrimaryNavigation::destinations().at(index);
    auto *button = new DriverDestinationButton(destination, vertical, alwaysUnselectedIcon);
    button->setProperty("destinationIndex", index);
    button->setProperty("path", destination.path);
    const bool inDrawer = &buttons == &m_drawerButtons;
    connect(button, &QAbstractButton::clicked, this, [this, index, inDrawer] {
        if (inDrawer)
            closeDrawer();
        goToBranch(index);
    });
    buttons.append(button);
    return button;
}

QWidget *DriverScaffold::buildRail()
{
    QWidget *rail = barSurface("driverRail", QStringLiteral("border-right"));
    rail->setFixedWidth(railWidth);
    auto *column = new QVBoxLayout(rail);
    column->setContentsMargins(AppSpacing::xs, AppSpacing::md, 5, AppSpacing::md);
    column->setSpacing(AppSpacing::sm);
    const int count = static_cast<int>(DriverPrimaryNavigation::destinations().size());
    for (int i = 0; i < count; ++i)
        column->addWidget(addDestination(m_barButtons, i, true, false));
    // The destinations stay at the top; the rail never scrolls.
    column->addStretch(1);
    return rail;
}

QWidget *DriverScaffold::buildBottomBar()
{
    QWidget *bar = barSurface("driverBottomBar", QStringLiteral("border-top"));
    bar->setFixedHeight(driverBarHeight + 1);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(AppSpacing::xs, 5, AppSpacing::xs, AppSpacing::xs);
    row->setSpacing(0);
    // The drawer's own way in: a narrow window has no edge to swipe from with a mouse.
    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("driverDrawerButton"));
    menu->setIcon(MaterialIcons::icon(QStringLiteral("menu"), 24, AppPalette::slate));
    menu->setIconSize(QSize(24, 24));
    menu->setToolTip(QStringLiteral("Open navigation menu"));
    menu->setAccessibleName(QStringLiteral("Open navigation menu"));
    menu->setAutoRaise(true);
    menu->setCursor(Qt::PointingHandCursor);
    menu->setFixedSize(40, driverBarHeight - 9);
    connect(menu, &QToolButton::clicked, this, &DriverScaffold::openDrawer);
    row->addWidget(menu);
    const int count = static_cast<int>(DriverPrimaryNavigation::destinations().size());
    for (int i = 0; i < count; ++i)
        row->addWidget(addDestination(m_barButtons, i, true, false));
    return bar;
}

// Scrim and drawer are children of the scaffold but in no layout, so they float over the page
// instead of taking room from it. Both stay hidden until openDrawer().
void DriverScaffold::buildDrawer()
{
    m_scrim = new DrawerScrim(this);
    m_scrim->setGeometry(rect());
    m_scrim->hide();

    m_drawer = barSurface("driverDrawer", QStringLiteral("border-right"));
    m_drawer->setParent(this);
    m_drawer->setGeometry(0, 0, std::min(drawerWidth, width()), height());
    auto *column = new QVBoxLayout(m_drawer);
    column->setContentsMargins(12, drawerTopSpace, 12, 12);
    column->setSpacing(AppSpacing::xxs);
    const int count = static_cast<int>(DriverPrimaryNavigation::destinations().size());
    // Drawer rows have the label beside the icon and keep the unselected icon even when selected.
    for (int i = 0; i < count; ++i)
        column->addWidget(addDestination(m_drawerButtons, i, false, true));
    column->addStretch(1);
    m_drawer->hide();
}

// Does nothing in the wide form, which has no drawer. The scrim is raised first and the drawer
// after it; the other way round the scrim would cover the drawer and take its presses.
void DriverScaffold::openDrawer()
{
    if (!m_drawer || !m_scrim)
        return;
    m_scrim->setGeometry(rect());
    m_scrim->show();
    m_scrim->raise();
    m_drawer->setGeometry(0, 0, std::min(drawerWidth, width()), height());
    m_drawer->show();
    m_drawer->raise();
}

void DriverScaffold::closeDrawer()
{
    if (m_drawer)
        m_drawer->hide();
    if (m_scrim)
        m_scrim->hide();
}

// isHidden() tells whether the drawer itself was hidden, so an open drawer counts as open even
// while the window is not on screen.
bool DriverScaffold::isDrawerOpen() const
{
    return m_drawer && !m_drawer->isHidden();
}

void DriverScaffold::refresh()
{
    const QString path = AppRoutes::Location::parse(m_navigator.router().currentLocation()).path;
    const int last = static_cast<int>(DriverPrimaryNavigation::destinations().size()) - 1;
    // An index outside the list is pulled to the nearest end: with four destinations −1 becomes 0
    // and 9 becomes 3. This needs at least one destination, as std::clamp requires the lower bound
    // not to exceed the upper.
    m_selectedIndex = std::clamp(DriverPrimaryNavigation::selectedIndexForPath(path), 0, last);
    m_taskMark = m_badge.taskCount() > 0;
    const int tasks
        = DriverPrimaryNavigation::branchIndexForDestination(DriverPrimaryDestination::tasks);
    for (const QList<QAbstractButton *> *buttons : {&m_barButtons, &m_drawerButtons}) {
        for (qsizetype i = 0; i < buttons->size(); ++i) {
            // The cast holds because only addDestination() appends to these lists, and it appends
            // this type.
            auto *button = static_cast<DriverDestinationButton *>(buttons->at(i));
            button->setSelected(i == m_selectedIndex);
            button->setMarked(i == tasks && m_taskMark);
        }
    }
}

// With tab 2 showing, a press on 2 passes true and a press on 3 passes false.
void DriverScaffold::goToBranch(int index)
{
    // The tab already shown goes back to its first page as well.
    m_navigator.goBranch(index, index == m_navigator.currentIndex());
}
