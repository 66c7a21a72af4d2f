/*
 * Lets the user place a circle on a tile map by tapping, dragging its pin or moving a radius
 * slider. The live circle is m_centre and m_radiusMetres, while m_inputs remembers the last one
 * accepted from the owner. A tap, a drag movement or a slider step changes the live circle, then
 * calls redraw() and last notify(). setInputs() ends in redraw() alone, so an owner's update is
 * not reported back to it.
 */
#include "widgets/geofence_circle_map_editor/geofence_circle_map_editor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "sites/boundary_number_text.h"
#include "sites/map_projection.h"
#include "widgets/office_style.h"

namespace geofence_circle_map_editor_detail {

// The 17 pixel corner radius is half of the fixed 34 pixel side, which makes the button round.
QToolButton *circleZoomButton(const QString &icon, const QString &name, const char *objectName)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::ink));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFixedSize(34, 34);
    button->setStyleSheet(
        AppTheme::sheet(QStringLiteral("QToolButton { background: white; border: 1px solid "
                                       "{borderBlue}; border-radius: 17px; }")));
    return button;
}

// Different unless both are the same number: a value that is not a number always differs.
bool circleInputDiffers(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

} // namespace geofence_circle_map_editor_detail

namespace gcme = geofence_circle_map_editor_detail;

// The later members read m_options because options has been moved from by then. This needs
// m_options to be declared ahead of them in the class.
GeofenceCircleMapEditor::GeofenceCircleMapEditor(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_inputs(m_options.circle)
    , m_centre{m_options.circle.latitude, m_options.circle.longitude}
    , m_radiusMetres(m_options.circle.radiusMetres)
{
    setObjectName(QStringLiteral("geofenceCircleMapEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::sm);

    QLabel *banner = OfficeFonts::wrappedLabel(
        QStringLiteral("Drag the marker to move the centre. Use the slider to adjust the radius."),
        AppType::caption, AppWeight::regular, AppPalette::ink);
    banner->setObjectName(QStringLiteral("circleMapBannerLabel"));
    banner->setStyleSheet(AppTheme::sheet(
        QStringLiteral("background: {paleBlue}; border-radius: 8px; padding: 8px;")));
    layout->addWidget(banner);

    auto *frame = new QWidget;
    frame->setFixedHeight(280);
    auto *stack = new QGridLayout(frame);
    stack->setContentsMargins(0, 0, 0, 0);
    m_map = new TileMapView(m_options.map);
    m_map->setCamera({m_centre, 17});
    stack->addWidget(m_map, 0, 0);
    auto *zoomColumn = new QWidget;
    auto *zoomLayout = new QVBoxLayout(zoomColumn);
    zoomLayout->setContentsMargins(0, 0, 10, 10);
    zoomLayout->setSpacing(6);
    QToolButton *zoomIn
        = gcme::circleZoomButton(QStringLiteral("add"), QStringLiteral("Zoom in"), "zoomInButton");
    QToolButton *zoomOut = gcme::circleZoomButton(QStringLiteral("remove"),
                                                  QStringLiteral("Zoom out"), "zoomOutButton");
    zoomLayout->addWidget(zoomIn);
    zoomLayout->addWidget(zoomOut);
    // Shares the map's grid cell, so the buttons lie over its bottom right corner.
    stack->addWidget(zoomColumn, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    layout->addWidget(frame);
    connect(zoomIn, &QToolButton::clicked, this, [this] { zoomBy(1); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { zoomBy(-1); });

    auto *sliderRow = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("radiusSlider"));
    m_slider->setAccessibleName(QStringLiteral("Radius"));
    m_slider->setRange(0, sliderSteps);
    m_slider->setPageStep(1);
    sliderRow->addWidget(m_slider, 1);
    m_radiusLabel = new QLabel;
    m_radiusLabel->setObjectName(QStringLiteral("radiusValueLabel"));
    m_radiusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_radiusLabel->setMinimumWidth(64);
    OfficeFonts::apply(m_radiusLabel, AppType::label, AppWeight::semiBold, AppPalette::ink);
    sliderRow->addWidget(m_radiusLabel);
    layout->addLayout(sliderRow);
    // valueChanged also follows a setValue() from code, which is why redraw() blocks the slider's
    // signals. After a user's move redraw() computes the same radius from the same position and
    // leaves the handle alone.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        m_radiusMetres = sliderRadius(position);
        redraw();
        notify();
    });

    connect(m_map, &TileMapView::mapTapped, this, [this](const GeoCoordinate &position) {
        m_centre = position;
        redraw();
        notify();
    });
    // While this is set, setInputs() ignores the owner, so an answer to a reported movement cannot
    // pull the pin from under the pointer.
    connect(m_map, &TileMapView::markerDragStarted, this, [this](int) {
        m_dragging = true;
        redraw();
    });
    // The movement is in pixels, and how far that is on the ground depends on the current zoom.
    connect(m_map, &TileMapView::markerDragMoved, this, [this](int, const QPointF &movement) {
        m_centre = MapProjection::draggedCentre(m_centre, movement, m_map->camera().zoom);
        redraw();
        notify();
    });
    // Nothing is reported here, as the last movement already was.
    connect(m_map, &TileMapView::markerDragEnded, this, [this](int) {
        m_dragging = false;
        redraw();
    });
    redraw();
}

GeofenceCircleMapEditor::~GeofenceCircleMapEditor() = default;

// Compares with the last circle accepted, not the live one. If the owner gave 150, the user slid
// to 300 and the owner repeats 150, the circle stays at 300. A circle arriving during a drag is
// dropped without being remembered.
void GeofenceCircleMapEditor::setInputs(const Circle &circle)
{
    const Circle previous = m_inputs;
    if (m_dragging)
        return;
    m_inputs = circle;
    if (!gcme::circleInputDiffers(previous.latitude, circle.latitude)
        && !gcme::circleInputDiffers(previous.longitude, circle.longitude)
        && !gcme::circleInputDiffers(previous.radiusMetres, circle.radiusMetres))
        return;
    m_centre = {circle.latitude, circle.longitude};
    m_radiusMetres = circle.radiusMetres;
    // The camera moves only if the new centre is out of view, and then keeps its zoom.
    if (!QRectF(m_map->rect()).contains(m_map->pixelFor(m_centre)))
        m_map->setCamera({m_centre, m_map->camera().zoom});
    redraw();
}

void GeofenceCircleMapEditor::zoomBy(double step)
{
    m_map->zoomBy(step);
}

// The product is a floating-point number before the division, so steps are not truncated. Between
// 25 and 5000 the span is 4975, and the halfway position gives 2512.5.
double GeofenceCircleMapEditor::sliderRadius(int position) const
{
    const double span = m_options.maxRadiusMetres - m_options.minRadiusMetres;
    return m_options.minRadiusMetres + span * position / sliderSteps;
}

// The reverse of sliderRadius(), rounded to the nearest step. A radius that is not a number takes
// the minimum, since it can be neither clamped nor rounded, and 6000 with a maximum of 5000 gives
// the last step. The maximum must be above the minimum, or the division has no span.
int GeofenceCircleMapEditor::sliderPosition(double radius) const
{
    const double clamped = std::clamp(std::isnan(radius) ? m_options.minRadiusMetres : radius,
                                      m_options.minRadiusMetres, m_options.maxRadiusMetres);
    const double span = m_options.maxRadiusMetres - m_options.minRadiusMetres;
    return int(std::lround((clamped - m_options.minRadiusMetres) / span * sliderSteps));
}

void GeofenceCircleMapEditor::redraw()
{
    m_map->setRing(MapProjection::circleRing(m_centre, m_radiusMetres));
    m_map->setPin(m_centre);
    // Only a slider move of the user's own reports a new radius.
    if (sliderRadius(m_slider->value()) != m_radiusMetres) {
        // Unblocked, setValue() would run the slider's handler, which would replace the exact
        // radius with that of the nearest step and report it.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(sliderPosition(m_radiusMetres));
    }
    // Shows the live radius, which may lie between two steps or outside the slider's range.
    const QString label = BoundaryNumberText::wholeMetres(m_radiusMetres) + QStringLiteral(" m");
    m_radiusLabel->setText(label);
    m_slider->setToolTip(label);
    m_slider->setAccessibleDescription(label);
}

// The owner may call setInputs() from inside this call, so the handlers make it their last step.
void GeofenceCircleMapEditor::notify()
{
    if (m_options.onChanged)
        m_options.onChanged({m_centre.latitude, m_centre.longitude, m_radiusMetres});
}
