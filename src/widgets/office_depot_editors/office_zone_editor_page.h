#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "sites/boundary_zone_form.h"
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_overlay_page.h"

class OfficeDepotEditorField;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The page every zone editor is: a header with Back and Save, a details section with the zone's
// name and Active switch (and whatever the zone adds), the boundary block with its map, a circle's
// radius or a custom shape drawn on the polygon page, and the save button under it all. Wide (the
// desktop chrome) the details and the boundary sit side by side; narrow they stack, the Active
// switch on a card of its own. The page keeps the form, the locating and saving flags and the
// map's place (kept at its height while the map is taken away), and runs the shared steps of a
// save; the zone itself decides what it checks, what it stores and what a stored zone does.
class OfficeZoneEditorPage : public OfficeOverlayPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeZoneEditorPage)

public:
    using Services = OfficeDepotEditorsServices;

    // The zone's own words and choices; fixed for the page's life.
    struct Setup
    {
        // Names the scroll area ("<prefix>Scroll") and its content ("<prefix>Content").
        QString objectPrefix;
        QString subtitle;
        // The details section's title; also the custom shape's name while the zone has none, and,
        // in lower case, what names the page's background work in logs.
        QString sectionTitle;
        QString nameHint;
        QString activeSubtitle;
        // The boundary's summary while a custom shape has fewer than 3 points.
        QString shapeNotDrawn;
        bool editing = false;
        // Wide: the save button under the details instead of under both columns.
        bool saveUnderDetails = false;
        // Every edit of the name redraws the page (a title that follows the name).
        bool redrawOnName = false;
        // A failed fix that asks for the system settings opens them before the message shows.
        bool settingsBeforeMessage = false;
        // A fix that timed out says to place the point on the satellite map instead: at a desk
        // the computer seldom has a position to give.
        bool timeoutPointsToTheMap = false;
    };

    ~OfficeZoneEditorPage() override;

    const BoundaryZoneForm &form() const { return m_form; }
    bool isSaving() const { return m_saving; }
    bool isMapShown() const { return m_mapShown; }
    GeofenceBoundaryEditor *boundary() const { return m_boundary; }

protected:
    OfficeZoneEditorPage(Setup setup, Services services, BoundaryZoneForm form, QWidget *parent);

    void opened() override;
    bool hasUnsavedChanges() override;
    platform::ui::Dialogs *leaveDialogs() override { return m_services.dialogs; }

    // The header's title, asked again on every redraw.
    virtual QString title() const = 0;
    // More fields under the name, built once; none by default.
    virtual QWidget *extraDetails() { return nullptr; }
    // Whether those fields changed since the page opened.
    virtual bool extraDetailsChanged() const { return false; }
    // Checks the form as typed and keeps the zone a save stores; the sentence that stops it, or
    // none.
    virtual std::optional<QString> prepareSave() = 0;
    // Stores the zone prepareSave() kept; a failure throws. The page may be gone when it returns.
    virtual QCoro::Task<> store() = 0;
    // Once stored, with the page still open and saving: ends the page with the stored zone.
    virtual QCoro::Task<> whenStored() = 0;
    // After a drawn shape has been taken into the form, with the page still open.
    virtual QCoro::Task<> whenShapeDrawn() { co_return; }

    // The form as typed, the name read from its field.
    BoundaryZoneForm &typedForm();
    // What the page opened with, to tell edits from it.
    BoundaryZoneForm &firstForm() { return m_firstForm; }
    void setSaving(bool saving);
    // Takes the map away, its place kept at the same height.
    void hideMap();
    void refresh();
    void startSave();
    QCoro::Task<> save();

private:
    void updateBoundary();
    QCoro::Task<> useCurrentLocation();
    QCoro::Task<> openPolygonEditor();

    bool m_locating = false;
    bool m_saving = false;
    bool m_mapShown = true;
    Setup m_setup;
    Services m_services;
    BoundaryZoneForm m_form;
    BoundaryZoneForm m_firstForm;
    // The header's Save and the one under the form, disabled together while saving.
    QList<QPushButton *> m_saveButtons;
    OfficeDepotEditorField *m_name = nullptr;
    QLabel *m_title = nullptr;
    QStackedLayout *m_boundaryStack = nullptr;
    QPointer<GeofenceBoundaryEditor> m_boundary;
};
