#pragma once

#include <QWidget>
#include <functional>

#include "sites/geo_coordinate.h"
#include "widgets/tile_map_view.h"

class QLabel;
class QSlider;
class QToolButton;

// The map inside the boundary block for a circle: the ring, a draggable centre pin, zoom
// buttons and a radius slider. It works on its own copy of centre and radius while the user
// taps, drags or slides, and reports every change at once.
class GeofenceCircleMapEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeofenceCircleMapEditor)

public:
    struct Circle
    {
        double latitude = 0;
        double longitude = 0;
        double radiusMetres = 150;
    };

    struct Options
    {
        Circle circle;
        std::function<void(const Circle &)> onChanged;
        double minRadiusMetres = 25;
        double maxRadiusMetres = 5000;
        TileMapView::Options map;
    };

    explicit GeofenceCircleMapEditor(Options options, QWidget *parent = nullptr);
    ~GeofenceCircleMapEditor() override;

    // New values from the parent: taken unless a drag is under way, when any of the three differs
    // from the previous inputs (a value that is not a number always differs). The view stays,
    // unless the new centre lies outside it (a centre filled in after the map opened on the
    // default one, or typed in far away): then the view follows, or the map would show nothing.
    void setInputs(const Circle &circle);

    GeoCoordinate centre() const { return m_centre; }
    double radiusMetres() const { return m_radiusMetres; }
    bool isDragging() const { return m_dragging; }
    TileMapView *map() const { return m_map; }
    QSlider *slider() const { return m_slider; }

    // The slider's positions: 99 steps between the bounds.
    static constexpr int sliderSteps = 99;

private:
    void zoomBy(double step);
    void redraw();
    void notify();
    double sliderRadius(int position) const;
    int sliderPosition(double radius) const;

    Options m_options;
    Circle m_inputs;
    GeoCoordinate m_centre;
    double m_radiusMetres = 150;
    bool m_dragging = false;
    TileMapView *m_map = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_radiusLabel = nullptr;
};
