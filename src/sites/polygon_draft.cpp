/*
 * Edits a perimeter as a chain of drafts: an operation copies the current draft, changes the copy
 * and returns it, so the caller has to keep the result. The selection is an index into the
 * vertices, so operations that shorten the list also clear or move it. Drawing accepts any shape;
 * save and isValid leave the verdict to PolygonGeometry.
 */
#include "sites/polygon_draft.h"

#include "sites/map_projection.h"
#include "sites/polygon_geometry.h"

namespace polygon_draft_detail {

bool validIndex(const PolygonDraft &draft, int index)
{
    return index >= 0 && index < draft.vertices.size();
}

} // namespace polygon_draft_detail

PolygonDraft PolygonDraft::addPoint(const GeoCoordinate &position) const
{
    PolygonDraft next = *this;
    next.vertices.append(position);
    next.selected.reset();
    next.error.reset();
    return next;
}

PolygonDraft PolygonDraft::toggleSelect(int index) const
{
    PolygonDraft next = *this;
    // An empty selection equals no index, so a first tap selects. An index out of range leaves the
    // selection as it was, unless it is the selected one.
    if (selected == index)
        next.selected.reset();
    else if (polygon_draft_detail::validIndex(*this, index))
        next.selected = index;
    next.error.reset();
    return next;
}

PolygonDraft PolygonDraft::select(int index) const
{
    PolygonDraft next = *this;
    if (polygon_draft_detail::validIndex(*this, index))
        next.selected = index;
    return next;
}

PolygonDraft PolygonDraft::deleteSelected() const
{
    if (!selected)
        return *this;
    PolygonDraft next = *this;
    if (polygon_draft_detail::validIndex(*this, *selected))
        next.vertices.removeAt(*selected);
    next.selected.reset();
    next.error.reset();
    return next;
}

PolygonDraft PolygonDraft::deselect() const
{
    PolygonDraft next = *this;
    next.selected.reset();
    return next;
}

PolygonDraft PolygonDraft::undoLast() const
{
    if (vertices.isEmpty())
        return *this;
    PolygonDraft next = *this;
    next.vertices.removeLast();
    // With 4 vertices and index 3 selected, 3 vertices remain and the selection moves to 2; a
    // selected index 1 would stay.
    if (next.selected && *next.selected >= next.vertices.size()) {
        if (next.vertices.isEmpty())
            next.selected.reset();
        else
            next.selected = int(next.vertices.size()) - 1;
    }
    next.error.reset();
    return next;
}

PolygonDraft PolygonDraft::clear() const
{
    return PolygonDraft{};
}

PolygonDraft PolygonDraft::longPress(int index) const
{
    if (!polygon_draft_detail::validIndex(*this, index))
        return *this;
    // The index was checked above, so deleteSelected removes this vertex, whichever one was
    // selected before.
    PolygonDraft next = *this;
    next.selected = index;
    return next.deleteSelected();
}

PolygonDraft PolygonDraft::nudgeSelected(const QPointF &movement, double zoom) const
{
    if (!selected || !polygon_draft_detail::validIndex(*this, *selected))
        return *this;
    PolygonDraft next = *this;
    // Works from the vertex as this draft holds it, so a movement applied to the returned draft
    // adds to the earlier ones.
    next.vertices[*selected] = MapProjection::nudgedVertex(vertices.at(*selected), movement, zoom);
    next.error.reset();
    return next;
}

PolygonDraft::SaveOutcome PolygonDraft::save() const
{
    const PolygonValidationResult result = PolygonGeometry::validatePolygon(vertices);
    if (result.isValid)
        return {vertices, std::nullopt};
    // The refusal is only returned: this draft keeps its old error until the caller stores the new
    // one.
    return {std::nullopt, result.message.value_or(QStringLiteral("Draw a valid perimeter."))};
}

bool PolygonDraft::isValid() const
{
    return PolygonGeometry::validatePolygon(vertices).isValid;
}

QString PolygonDraft::countLine() const
{
    return isValid() ? QStringLiteral("%1 points — perimeter ready to save").arg(vertices.size())
                     : QStringLiteral("%1 points — add at least 3 points").arg(vertices.size());
}

QString PolygonDraft::helpLine() const
{
    if (!selected)
        return QStringLiteral("Tap the map to add boundary points around your site. Pinch or use "
                              "+/− to zoom.");
    // Indexes count from 0 and the text from 1, so index 0 reads as point 1.
    return QStringLiteral("Point %1 selected — drag it to adjust.").arg(*selected + 1);
}
