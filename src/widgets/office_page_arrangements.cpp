/*
 * Arranges widgets by the width they get: a grid of tiles, parts that stand side by side or
 * stacked, and a strip that scrolls sideways. The split decides again on each resize and show,
 * through arrange(), and rebuilds its layout settings only when the answer changes. The target
 * platform and the shell's chrome weigh in along with the width.
 */
#include "widgets/office_page_arrangements.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "app/target_platform.h"
#include "widgets/flow_layout.h"
#include "widgets/office_shell_scope.h"

OfficeTileGrid::OfficeTileGrid(const QList<QWidget *> &tiles, Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeTileGrid"));
    std::function<int(int)> columns = options.columns;
    if (!columns)
        columns = [](int) { return 1; };
    // The callback is captured by copy because the layout calls it long after `options` is gone.
    // The lower bound of 1 keeps a callback that returns 0 for a narrow width from leaving no
    // column.
    m_grid = new ColumnGridLayout(
        this, [columns](int width) { return std::max(1, columns(width)); }, options.spacing,
        options.tileHeight);
    m_grid->setCellHeightPerWidth(options.heightPerWidth);
    m_grid->setRowGap(options.rowSpacing);
    for (QWidget *tile : tiles)
        m_grid->addWidget(tile);
    if (options.minimumWidth > 0)
        setMinimumWidth(options.minimumWidth);
}

OfficeTileGrid::~OfficeTileGrid() = default;

int OfficeTileGrid::columns() const
{
    return m_grid->columnsFor(width());
}

OfficeSplit::OfficeSplit(QWidget *first, QWidget *second, QWidget *parent)
    : OfficeSplit({first, second}, Options{}, parent)
{ }

OfficeSplit::OfficeSplit(const QList<QWidget *> &parts, Options options, QWidget *parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_options(options)
{
    setObjectName(QStringLiteral("officeSplit"));
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(stackedSpacing());
    for (QWidget *part : m_parts)
        m_layout->addWidget(part);
    // Asks for its side-by-side size from the start, so the page around it does not jump.
    if (buildTargetPlatform() == TargetPlatform::desktop)
        arrange(0);
}

OfficeSplit::~OfficeSplit() = default;

void OfficeSplit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void OfficeSplit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The chrome is looked up from the widget itself, so the answer may differ once the split sits
    // in its page, even when no resize follows.
    arrange(width());
}

int OfficeSplit::stackedSpacing() const
{
    // A negative value means "same as side by side", while 0 is a real gap: with spacing 16, -1
    // gives 16 and 0 gives 0.
    return m_options.stackedSpacing < 0 ? m_options.spacing : m_options.stackedSpacing;
}

bool OfficeSplit::sideBySideAt(const QWidget *split, int width, const Options &options)
{
    const bool desktopChrome = OfficeShellScope::useDesktopChrome(split);
    if (desktopChrome && buildTargetPlatform() == TargetPlatform::desktop)
        return true;
    // Width alone is not enough. With sideBySideFrom at 900, a split 950 wide without desktop
    // chrome still stacks unless sideBySideOnPhone is set.
    return width >= options.sideBySideFrom && (options.sideBySideOnPhone || desktopChrome);
}

void OfficeSplit::arrange(int width)
{
    const bool sideBySide = sideBySideAt(this, width, m_options);
    // The desktop build keeps the parts side by side in a narrower window: the page scrolls
    // sideways to them rather than squeezing their texts.
    const bool held = sideBySide && buildTargetPlatform() == TargetPlatform::desktop;
    setMinimumWidth(held ? m_options.sideBySideFrom : 0);
    // Resizes that keep the arrangement stop here, sparing the layout a new pass.
    if (sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    m_layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(sideBySide ? m_options.spacing : stackedSpacing());
    // An empty alignment lets each part fill the row's height, which is how equalHeights works;
    // top alignment leaves each at its own height.
    const Qt::Alignment align
        = sideBySide && !m_options.equalHeights ? Qt::AlignTop : Qt::Alignment();
    for (QWidget *part : m_parts) {
        m_layout->setStretchFactor(part, sideBySide ? 1 : 0);
        m_layout->setAlignment(part, align);
        // Side by side the parts share the width whatever their texts ask; stacked each takes
        // the whole width.
        QSizePolicy policy = part->sizePolicy();
        policy.setHorizontalPolicy(sideBySide ? QSizePolicy::Ignored : QSizePolicy::Preferred);
        part->setSizePolicy(policy);
    }
    updateGeometry();
}

QScrollArea *officeSidewaysStrip(QWidget *strip, const QString &name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (QLayout *row = strip->layout()) {
        // Room for the bar under the chips.
        const QMargins margins = row->contentsMargins();
        // Must happen before the height is measured below, since the margin counts in the strip's
        // size hint.
        row->setContentsMargins(margins.left(), margins.top(), margins.right(), 4);
    }
    scroll->setWidget(strip);
    // Measured as its style sheets draw it: measured before, the chips were cut at the bottom.
    strip->ensurePolished();
    // Room for the bar is reserved even while it is hidden, so the height stays put when it
    // appears. A strip asking for 36 with a bar of 14 gives 36 + 14 + 4 = 54.
    scroll->setFixedHeight(strip->sizeHint().height()
                           + scroll->horizontalScrollBar()->sizeHint().height() + 4);
    return scroll;
}
