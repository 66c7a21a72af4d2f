#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

#include "sites/geo_coordinate.h"

// The shape a user is drawing point by point on the polygon map: the vertices in drawing order
// (closed implicitly from the last back to the first), the one selected vertex and the last
// save refusal. Every operation is pure: it answers the next draft.
struct PolygonDraft
{
    QList<GeoCoordinate> vertices;
    std::optional<int> selected;
    std::optional<QString> error;

    bool operator==(const PolygonDraft &) const = default;

    // Appends a vertex; clears the selection and the error.
    PolygonDraft addPoint(const GeoCoordinate &position) const;
    // Selects the vertex, or clears the selection when it was selected; clears the error.
    PolygonDraft toggleSelect(int index) const;
    // Selects the vertex without touching the error (a drag starts on it).
    PolygonDraft select(int index) const;
    // Removes the selected vertex; clears the selection and the error. Nothing without one.
    PolygonDraft deleteSelected() const;
    PolygonDraft deselect() const;
    // Removes the last vertex; a selection at or past the new end moves to the new last vertex
    // (none when nothing is left); clears the error. Nothing without vertices.
    PolygonDraft undoLast() const;
    // Removes every vertex at once; clears the selection and the error.
    PolygonDraft clear() const;
    // A long press on a marker: that vertex is selected, then removed.
    PolygonDraft longPress(int index) const;
    // Moves the selected vertex by the pointer movement at the zoom; clears the error. Nothing
    // without a valid selection.
    PolygonDraft nudgeSelected(const QPointF &movement, double zoom) const;

    // The vertices when they make a valid perimeter; otherwise none, and the draft after with
    // the refusal as its error.
    struct SaveOutcome
    {
        std::optional<QList<GeoCoordinate>> vertices;
        std::optional<QString> error;
    };
    SaveOutcome save() const;

    // "<n> points — perimeter ready to save" or "<n> points — add at least 3 points".
    QString countLine() const;
    // The help line over the map.
    QString helpLine() const;
    bool isValid() const;
};
