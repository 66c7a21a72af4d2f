/*
 * Builds the widgets that the incident pages are put together from, so that they share one look.
 * The functions in OfficeIncidentsText make the small pieces, and the classes arrange them in
 * layouts of their own. What a widget shows is set in its constructor from the arguments, so a
 * changed value needs a new widget. Only the counter tile handles mouse and key events here, by
 * running the action it was given.
 */
#include "screens/office/incidents/office_incidents_views.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/elided_label.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

QWidget *officeIncidentsPageHeader(const QString &title, const QString &subtitle,
                                   const QList<QWidget *> &actions, QWidget *parent)
{
    OfficePageHeader::Options options;
    options.title = title;
    options.subtitle = subtitle;
    options.actions = actions;
    options.gapBeforeActions = !actions.isEmpty();
    auto *header = new OfficePageHeader(std::move(options), parent);
    header->setObjectName(QStringLiteral("incidentsPageHeader"));
    return header;
}

// A caller that needs a single line turns word wrap off on the returned label, as the tile's count
// does.
QLabel *OfficeIncidentsText::label(const QString &text, int size, AppWeight::Weight weight,
                                   const QColor &color)
{
    return OfficeDetailParts::text(text, size, weight, color);
}

QWidget *OfficeIncidentsText::rule()
{
    QFrame *line = OfficeDetailParts::rule();
    line->setObjectName(QStringLiteral("incidentsRule"));
    return line;
}

// The button has no parent until the caller adds it to a layout. min-height counts the content
// alone, so the 1px border above and below makes this at least 42 high.
QPushButton *OfficeIncidentsText::outlinedButton(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                       " border-radius: 10px; padding: 0 14px; min-height: 40px; }")
            .arg(AppPalette::css(AppPalette::actionBlue), AppPalette::css(AppPalette::borderBlue)));
    return button;
}

QPushButton *OfficeIncidentsText::filledButton(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 10px; padding: 0 16px; min-height: 40px;"
                                         " font-weight: 600; }")
                              .arg(AppPalette::css(AppPalette::brandBlue)));
    return button;
}

QPushButton *OfficeIncidentsText::textButton(const QString &objectName, const QString &text,
                                             const QString &icon)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // Without an icon name, which is the default, the button is text alone.
    if (!icon.isEmpty())
        button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::actionBlue));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                       " font-weight: 600; min-height: 36px; padding: 0 8px; }")
            .arg(AppPalette::css(AppPalette::actionBlue)));
    return button;
}

// Title, rule and content go into inner, which the surface card wraps and outer places in this
// widget. The layouts make content a child of inner. Without content, the title and rule stand
// alone.
OfficeIncidentsSection::OfficeIncidentsSection(const QString &title, QWidget *content, bool padded,
                                               QWidget *parent)
    : QWidget(parent)
{
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(18, 14, 18, AppSpacing::md);
    QLabel *heading = OfficeIncidentsText::label(title, 15, AppWeight::bold, AppPalette::ink);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    head->addWidget(heading);
    column->addLayout(head);
    column->addWidget(OfficeIncidentsText::rule());
    if (content) {
        auto *holder = new QVBoxLayout;
        // Unpadded content reaches the card's edges, which suits rows that have margins of their
        // own.
        holder->setContentsMargins(padded ? QMargins(18, 10, 18, 14) : QMargins());
        holder->addWidget(content);
        column->addLayout(holder);
    }
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(new OfficeHubSurfaceCard(inner, QMargins(0, 0, 0, 0), false, 20));
    setProperty("sectionTitle", title);
}

OfficeIncidentsSection::~OfficeIncidentsSection() = default;

OfficeIncidentsFactRow::OfficeIncidentsFactRow(const QString &label, const QString &value,
                                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("incidentFactRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, AppSpacing::sm, 0, AppSpacing::sm);
    QLabel *name = OfficeIncidentsText::label(label, AppType::caption, AppWeight::semiBold,
                                              AppPalette::slate);
    // A fixed width, not a share, lets the values of stacked rows begin at the same place whatever
    // the labels' lengths.
    name->setFixedWidth(140);
    row->addWidget(name, 0, Qt::AlignTop);
    QLabel *text
        = OfficeIncidentsText::label(value, AppType::label, AppWeight::regular, AppPalette::ink);
    text->setObjectName(QStringLiteral("factValue"));
    row->addWidget(text, 1);
}

OfficeIncidentsFactRow::~OfficeIncidentsFactRow() = default;

// The action is moved into m_onTap, so the code below must ask m_onTap and not the parameter.
// Whether it holds a function settles for good if the tile can be tapped.
OfficeIncidentsKpiTile::OfficeIncidentsKpiTile(const QString &label, int count, const QString &icon,
                                               std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_count(count)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("incidentKpiTile"));
    // A QWidget subclass needs this attribute to paint a style sheet background. The style selects
    // by object name, so the two names must match, and the border stays off the labels inside.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#incidentKpiTile { background: white; border: 1px solid %1;"
                                 " border-radius: 16px; }")
                      .arg(AppPalette::css(AppPalette::borderBlue)));
    // A tile without an action takes no focus, so the Tab key passes over it.
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    setAccessibleName(QStringLiteral("%1: %2").arg(label).arg(count));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, AppSpacing::md, 14, AppSpacing::md);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    // Eight tiles share one row at any window width: where the row is short of room, the label
    // wraps to two lines and ends in "…" rather than pushing the page past the window's edge.
    auto *name = new ElidedLabel(label, 2);
    OfficeFonts::apply(name, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    name->setObjectName(QStringLiteral("kpiLabel"));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1, Qt::AlignTop);
    top->addWidget(MaterialIcons::label(icon, 20, AppPalette::brandBlue), 0, Qt::AlignTop);
    column->addLayout(top);
    QLabel *value
        = OfficeIncidentsText::label(QString::number(count), 26, AppWeight::bold, AppPalette::ink);
    value->setObjectName(QStringLiteral("kpiCount"));
    value->setWordWrap(false);
    column->addWidget(value);
}

OfficeIncidentsKpiTile::~OfficeIncidentsKpiTile() = default;

// Acts on release inside the tile, so a press can be taken back by dragging off before letting go.
// The base class is called after the action, so the action must not destroy the tile on the spot.
// On the dashboard it leads to a render that replaces the tile.
void OfficeIncidentsKpiTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

// Return and Space do what a click does. A key used here goes no further, while the rest go to
// QWidget, which leaves them to the parent.
void OfficeIncidentsKpiTile::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Space)) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

OfficeIncidentsTableHeader::OfficeIncidentsTableHeader(const QList<QPair<int, QString>> &columns,
                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("incidentsTableHeader"));
    auto *row = new QHBoxLayout(this);
    // The same side margins and gap as a dashboard row, so that the titles line up with the cells
    // below.
    row->setContentsMargins(18, 10, 18, 10);
    row->setSpacing(AppSpacing::md);
    // A share is the column's stretch, so only its ratio to the others counts: 4 and 2 weigh the
    // same as 2 and 1.
    for (const auto &[share, title] : columns) {
        QLabel *heading = OfficeIncidentsText::label(title, AppType::caption, AppWeight::bold,
                                                     AppPalette::slate);
        heading->setObjectName(QStringLiteral("columnTitle"));
        row->addWidget(heading, share);
    }
}

OfficeIncidentsTableHeader::~OfficeIncidentsTableHeader() = default;

OfficeIncidentsStatusChip::~OfficeIncidentsStatusChip() = default;
