#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/location_service.h"
#include "sites/geo_coordinate.h"
#include "sites/polygon_draft.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_overlay_page.h"
#include "widgets/tile_map_view.h"

class QLabel;
class QPushButton;

// The full map on which office staff draw a custom-shape boundary point by point. It stores
// nothing: "Save perimeter" ends the page with the vertices (read through result()) only when
// they make a valid perimeter; the opener stores them. Leaving any other way hands back none.
class DepotPolygonEditorScreen final : public OfficeOverlayPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DepotPolygonEditorScreen)

public:
    // The services: the location service, the map's tile source and what asks before Back
    // throws a changed shape away.
    struct Options : OfficeDepotEditorsServices
    {
        // Where the map opens and where "Centre depot" returns.
        GeoCoordinate centre = PlimsorraMapTiles::defaultCentre;
        QList<GeoCoordinate> vertices;
        // In the title: "<name> perimeter"; none gives "Custom perimeter".
        std::optional<QString> name;
    };

    explicit DepotPolygonEditorScreen(Options options, QWidget *parent = nullptr);
    ~DepotPolygonEditorScreen() override;

    const std::optional<QList<GeoCoordinate>> &result() const { return m_result; }
    const PolygonDraft &draft() const { return m_draft; }
    TileMapView *map() const { return m_map; }

    // Opens the page over the opener (or its whole window) and answers the saved vertices, or none.
    static QCoro::Task<std::optional<QList<GeoCoordinate>>> open(QWidget *opener, Options options,
                                                                 Presentation presentation);

protected:
    void opened() override;
    // The points differ from those the page was given.
    bool hasUnsavedChanges() override { return m_draft.vertices != m_options.vertices; }
    platform::ui::Dialogs *leaveDialogs() override { return m_options.dialogs; }

private:
    void apply(const PolygonDraft &next);
    void refresh();
    void save();
    QCoro::Task<> centreOnCurrentLocation();

    Options m_options;
    PolygonDraft m_draft;
    std::optional<QList<GeoCoordinate>> m_result;
    TileMapView *m_map = nullptr;
    QLabel *m_help = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_deselect = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_footerSave = nullptr;
};
