/*
 * Paints rounded card surfaces that hold a single child inside a padded layout. The base class
 * fills its own rounded shape, choosing the colour from the highlight flag, and attaches a shadow
 * with the same corner radius at construction. The subclasses pass a radius to the base and then
 * set an object name and the highlight.
 */
#include "widgets/surface_cards.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "widgets/card_shadow.h"
#include "widgets/office_style.h"

SurfaceCard::SurfaceCard(QWidget *child, QMargins padding, double cornerRadius, QWidget *parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
    , m_cornerRadius(cornerRadius)
{
    // paintEvent fills the rounded shape itself, so no style background is requested for the full
    // rectangle.
    setAttribute(Qt::WA_StyledBackground, false);
    m_layout->setContentsMargins(padding);
    m_layout->setSpacing(0);
    // The shadow gets the radius that paintEvent uses. The radius has no setter, so the two stay
    // in step.
    CardShadow::attach(this, {AppPalette::cardShadow, QPoint(0, 6), 18, cornerRadius});
    setChild(child);
}

SurfaceCard::~SurfaceCard() = default;

void SurfaceCard::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QColor SurfaceCard::fillColor() const
{
    return m_highlighted ? AppPalette::paleBlue : AppPalette::white;
}

void SurfaceCard::setChild(QWidget *child)
{
    // Without this check, passing the current child again would delete it and then add the dead
    // pointer to the layout.
    if (m_child == child)
        return;
    // The old child dies at once, not on the next event loop turn, so do not call this from a
    // handler running inside that child. Deleting a null pointer does nothing.
    delete m_child;
    m_child = child;
    // Adding to the layout makes the card the child's parent and owner. Null leaves the card
    // empty.
    if (m_child)
        m_layout->addWidget(m_child);
}

void SurfaceCard::paintEvent(QPaintEvent *event)
{
    // The QFrame painting is not called, so no frame line appears, and the corners outside the
    // path stay unpainted.
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, fillColor());
}

OfficeDashboardSurfaceCard::OfficeDashboardSurfaceCard(QWidget *child, QMargins padding,
                                                       bool highlighted, bool expand,
                                                       QWidget *parent)
    : SurfaceCard(child, padding, 20, parent)
{
    setObjectName(QStringLiteral("officeDashboardSurfaceCard"));
    setHighlighted(highlighted);
    // Without expand the size policy is left as the base class set it.
    if (expand)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

OfficeDashboardSurfaceCard::~OfficeDashboardSurfaceCard() = default;

// Differs from the dashboard card in taking the radius from the caller and in having no expand
// choice.
OfficeHubSurfaceCard::OfficeHubSurfaceCard(QWidget *child, QMargins padding, bool highlighted,
                                           double cornerRadius, QWidget *parent)
    : SurfaceCard(child, padding, cornerRadius, parent)
{
    setObjectName(QStringLiteral("officeHubSurfaceCard"));
    setHighlighted(highlighted);
}

OfficeHubSurfaceCard::~OfficeHubSurfaceCard() = default;
