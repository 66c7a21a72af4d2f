#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "attendance/location_service.h"
#include "sites/depot.h"
#include "sites/geo_coordinate.h"
#include "widgets/geofence_circle_map_editor/geofence_circle_map_editor.h"

class OfficeDepotEditorField;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

// The one form block with which office staff set an attendance boundary (a depot's legacy
// geofence, a verification zone, a job clock-out zone): a circle with its map and radius, or a
// custom shape drawn on the polygon map, and the raw coordinates. It owns no data: the four
// texts are the parent's, read on every update and written in place on every edit; every change
// made inside is reported through the change callback. The parent hands new inputs with
// setInputs() whenever it redraws; the block keeps its widgets (and the circle map's view) and
// only brings them up to date.
class GeofenceBoundaryEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeofenceBoundaryEditor)

public:
    // The parent's texts; they must outlive the block.
    struct Texts
    {
        QString *latitude = nullptr;
        QString *longitude = nullptr;
        QString *radius = nullptr;
        QString *tolerance = nullptr;
    };

    using Validator = std::function<std::optional<QString>(const QString &)>;

    struct Inputs
    {
        DepotGeofenceType boundaryType = DepotGeofenceType::radius;
        std::function<void(DepotGeofenceType)> onTypeChanged;
        Texts texts;
        QList<GeoCoordinate> vertices;
        std::function<void()> onUseCurrentLocation;
        std::function<void()> onEditShape;
        bool locating = false;
        std::optional<LocationResult> lastLocationFailure;
        bool locationConfigured = false;
        QString locationSummary;
        // Used only in form mode.
        Validator validateRadius;
        Validator validateTolerance;
        Validator validateLatitude;
        Validator validateLongitude;
        // Validated fields that do not report typing (the depot editor); otherwise every edit
        // reports.
        bool formMode = false;
        std::function<void()> onChanged;
        // The circle map's tile source (tests); none takes the default.
        TileMapView::Options map;
        // The largest radius the parent saves: the radius hint and the map's slider end there,
        // so the block never offers a circle its parent refuses. Fixed for the block's life.
        double maxRadiusMetres = 5000;
    };

    static constexpr double minRadiusMetres = 25;
    static inline const QList<int> radiusPresets{50, 100, 150, 250, 500};

    explicit GeofenceBoundaryEditor(Inputs inputs, QWidget *parent = nullptr);
    ~GeofenceBoundaryEditor() override;

    void setInputs(Inputs inputs);

    // The circle's map while the block shows a circle, else null.
    GeofenceCircleMapEditor *circleEditor() const { return m_circle; }
    OfficeDepotEditorField *latitudeField() const { return m_latitude; }
    OfficeDepotEditorField *longitudeField() const { return m_longitude; }
    OfficeDepotEditorField *radiusField() const { return m_radius; }
    OfficeDepotEditorField *toleranceField() const { return m_tolerance; }

    // What the block reads from the texts (the parents use the same rules).
    static std::optional<double> parsedCoordinate(const QString &text);
    // 150 when blank or unreadable.
    static double parsedRadius(const QString &text);

private:
    void refresh();
    void updateField(OfficeDepotEditorField *field, const QString *text);
    void fieldEdited(OfficeDepotEditorField *field, QString *text, const Validator &validator);
    void circleChanged(const GeofenceCircleMapEditor::Circle &circle);
    GeofenceCircleMapEditor::Circle circleFromTexts() const;
    void changed();

    Inputs m_inputs;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusTitle = nullptr;
    QLabel *m_statusSummary = nullptr;
    QPushButton *m_locate = nullptr;
    QPushButton *m_openSettings = nullptr;
    QPushButton *m_openLocationSettings = nullptr;
    QRadioButton *m_circleChoice = nullptr;
    QRadioButton *m_shapeChoice = nullptr;
    QWidget *m_circlePart = nullptr;
    QWidget *m_circleHolder = nullptr;
    QPointer<GeofenceCircleMapEditor> m_circle;
    QWidget *m_shapePart = nullptr;
    QLabel *m_shapeIcon = nullptr;
    QLabel *m_shapeTitle = nullptr;
    QLabel *m_shapeSummary = nullptr;
    QPushButton *m_editShape = nullptr;
    OfficeDepotEditorField *m_latitude = nullptr;
    OfficeDepotEditorField *m_longitude = nullptr;
    OfficeDepotEditorField *m_radius = nullptr;
    OfficeDepotEditorField *m_tolerance = nullptr;
    QToolButton *m_advancedToggle = nullptr;
    QWidget *m_advancedBody = nullptr;
};
