/*
 * Builds the page where a depot perimeter is drawn on a map and hands the finished vertices to
 * whoever awaits open(). Map gestures and the editing buttons ask m_draft for the next draft and
 * give it to apply(), which stores it and redraws through refresh(), so what the widgets show
 * follows from m_draft. The widgets are made in opened(), not in the constructor, so the member
 * pointers are null until then. save() is the one place that sets m_result; a refused save keeps
 * the page open and shows the draft's error.
 */
#include "screens/office/depots/depot_polygon_editor_screen.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/ui/transient_message.h"
#include "widgets/flow_layout.h"
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace depot_polygon_editor_screen_detail {

// The button is made without a parent; it gets one when opened() adds it to the footer's layout.
QPushButton *polygonFooterButton(const QString &text, const QString &icon, const char *name)
{
    auto *button = new QPushButton(MaterialIcons::icon(icon, 18, AppPalette::brandBlue), text);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    return button;
}

QToolButton *polygonZoomButton(const QString &icon, const QString &name, const char *objectName)
{
    return officeDepotEditorsIconButton(icon, name, objectName, AppPalette::ink, 36);
}

} // namespace depot_polygon_editor_screen_detail

namespace dpes = depot_polygon_editor_screen_detail;

// Leaves the widgets to opened() and sets up just the draft and the page background, so draft()
// can be read before the page is shown while map() is still null.
DepotPolygonEditorScreen::DepotPolygonEditorScreen(Options options, QWidget *parent)
    : OfficeOverlayPage(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("depotPolygonEditorScreen"));
    // Read from m_options because options has already been moved from. The draft starts with the
    // given vertices, so hasUnsavedChanges() answers false until the points differ from them.
    m_draft.vertices = m_options.vertices;
    // The selector is the class name, which Qt matches through the meta-object, so the background
    // stays on the page and does not pass down to its child widgets.
    setStyleSheet(QStringLiteral("DepotPolygonEditorScreen { background: %1; }")
                      .arg(AppPalette::css(officeDepotEditorsWorkspace())));
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
}

DepotPolygonEditorScreen::~DepotPolygonEditorScreen() = default;

// options is taken by value, so the coroutine owns it and can move it into the new page.
QCoro::Task<std::optional<QList<GeoCoordinate>>>
DepotPolygonEditorScreen::open(QWidget *opener, Options options, Presentation presentation)
{
    std::optional<QList<GeoCoordinate>> result = co_await OfficeOverlayPage::openForResult(
        new DepotPolygonEditorScreen(std::move(options)), opener, presentation);
    co_return result;
}

// Builds the page from top to bottom: header, help line, error row, map, footer. refresh() comes
// near the end because it writes to nearly all the member widgets made here.
void DepotPolygonEditorScreen::opened()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::xl, 20, AppSpacing::xl, AppSpacing::lg);
    layout->setSpacing(AppSpacing::md);

    // Kept in a local, so refresh() does not disable it as it does the footer's save button.
    // Pressing it with an invalid draft still reaches save(), which puts the reason in the error
    // row.
    auto *headerSave = new QPushButton(QStringLiteral("Save perimeter"));
    headerSave->setObjectName(QStringLiteral("headerSavePerimeterButton"));
    connect(headerSave, &QPushButton::clicked, this, &DepotPolygonEditorScreen::save);
    const QString title = m_options.name ? *m_options.name + QStringLiteral(" perimeter")
                                         : QStringLiteral("Custom perimeter");
    // Asked of the parent widget, not of this page. The answer picks the compact or full header
    // and decides whether the map frame draws a border.
    const bool desktop = OfficeShellScope::useDesktopChrome(parentWidget());
    OfficePageHeader::Options headerOptions;
    headerOptions.title = title;
    headerOptions.actions = {headerSave};
    headerOptions.variant = OfficePageHeader::Variant::editor;
    headerOptions.compact = !desktop;
    headerOptions.editorPage = this;
    layout->addWidget(new OfficePageHeader(std::move(headerOptions), this));

    m_help
        = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular, AppPalette::ink);
    m_help->setObjectName(QStringLiteral("polygonHelpLabel"));
    layout->addWidget(officeDepotEditorsSurface(m_help, QMargins(14, 10, 14, 10)));

    auto *errorBody = new QWidget;
    auto *errorLayout = new QHBoxLayout(errorBody);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->addWidget(MaterialIcons::label(QStringLiteral("error"), 20, AppPalette::red));
    m_error = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::semiBold,
                                        AppPalette::red);
    m_error->setObjectName(QStringLiteral("polygonErrorLabel"));
    m_error->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {red};")));
    errorLayout->addWidget(m_error, 1);
    // The surrounding surface is kept as the row, so hiding it removes the icon and the padding
    // together with the text.
    m_errorRow = officeDepotEditorsSurface(errorBody, QMargins(14, 10, 14, 10));
    m_errorRow->setObjectName(QStringLiteral("polygonErrorRow"));
    layout->addWidget(m_errorRow);

    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("polygonMapFrame"));
    if (desktop)
        frame->setStyleSheet(
            AppTheme::sheet(QStringLiteral("#polygonMapFrame { border: 1px solid {borderBlue}; "
                                           "border-radius: 12px; }")));
    auto *stack = new QGridLayout(frame);
    // One pixel on each side leaves room for the border that the desktop style draws; without it
    // the map would cover the line.
    stack->setContentsMargins(1, 1, 1, 1);
    m_map = new TileMapView(m_options.map);
    // The same centre and zoom as the "Centre depot" handler below, so change both together.
    m_map->setCamera({m_options.centre, 17});
    stack->addWidget(m_map, 0, 0);
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("polygonZoomPanel"));
    panel->setStyleSheet(QStringLiteral("#polygonZoomPanel { background: white; border-radius: "
                                        "8px; }"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(AppSpacing::xxs, AppSpacing::xxs, AppSpacing::xxs,
                                    AppSpacing::xxs);
    panelLayout->setSpacing(0);
    QToolButton *zoomIn
        = dpes::polygonZoomButton(QStringLiteral("add"), QStringLiteral("Zoom in"), "zoomInButton");
    QToolButton *zoomOut = dpes::polygonZoomButton(QStringLiteral("remove"),
                                                   QStringLiteral("Zoom out"), "zoomOutButton");
    panelLayout->addWidget(zoomIn);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {borderBlue};")));
    panelLayout->addWidget(divider);
    panelLayout->addWidget(zoomOut);
    // The holder exists for its margins, which keep the white panel off the top and right edges of
    // the map.
    auto *panelHolder = new QWidget;
    auto *panelHolderLayout = new QVBoxLayout(panelHolder);
    panelHolderLayout->setContentsMargins(0, AppSpacing::md, AppSpacing::md, 0);
    panelHolderLayout->addWidget(panel);
    // Shares cell 0,0 with the map and is added after it, so it lies on top. The alignment keeps
    // the holder at its own size in the corner; without it the holder would fill the cell and
    // cover the map.
    stack->addWidget(panelHolder, 0, 0, Qt::AlignRight | Qt::AlignTop);
    // The stretch of 1 gives the map the spare height, while the other rows keep the height they
    // need.
    layout->addWidget(frame, 1);
    connect(zoomIn, &QToolButton::clicked, this, [this] { m_map->zoomBy(1); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { m_map->zoomBy(-1); });

    connect(m_map, &TileMapView::mapTapped, this,
            [this](const GeoCoordinate &position) { apply(m_draft.addPoint(position)); });
    connect(m_map, &TileMapView::markerTapped, this,
            [this](int marker) { apply(m_draft.toggleSelect(marker)); });
    connect(m_map, &TileMapView::markerLongPressed, this,
            [this](int marker) { apply(m_draft.longPress(marker)); });
    // The drag handler below ignores the marker number it receives and moves the selected point,
    // so the dragged marker has to be selected first.
    connect(m_map, &TileMapView::markerDragStarted, this,
            [this](int marker) { apply(m_draft.select(marker)); });
    // The zoom is read afresh for every movement, since the ground that a screen distance covers
    // depends on it.
    connect(m_map, &TileMapView::markerDragMoved, this, [this](int, const QPointF &movement) {
        apply(m_draft.nudgeSelected(movement, m_map->camera().zoom));
    });

    auto *footer = new QWidget;
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(10);
    m_count = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::semiBold,
                                        AppPalette::ink);
    m_count->setObjectName(QStringLiteral("polygonCountLabel"));
    footerLayout->addWidget(m_count);
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8, 8);
    m_undo = dpes::polygonFooterButton(QStringLiteral("Undo last point"), QStringLiteral("undo"),
                                       "undoPointButton");
    m_clear = dpes::polygonFooterButton(QStringLiteral("Clear"), QStringLiteral("clear_all"),
                                        "clearPointsButton");
    m_deselect = dpes::polygonFooterButton(QStringLiteral("Deselect"), QStringLiteral("touch_app"),
                                           "deselectPointButton");
    m_delete = dpes::polygonFooterButton(QStringLiteral("Delete point"), QStringLiteral("delete"),
                                         "deletePointButton");
    // These two buttons move the camera and leave the draft alone, so refresh() has no state to
    // set on them and no member holds them.
    QPushButton *centre = dpes::polygonFooterButton(
        QStringLiteral("Centre depot"), QStringLiteral("business"), "centreDepotButton");
    QPushButton *locate = dpes::polygonFooterButton(
        QStringLiteral("My location"), QStringLiteral("my_location"), "myLocationButton");
    for (QPushButton *button : {m_undo, m_clear, m_deselect, m_delete, centre, locate})
        flow->addWidget(button);
    footerLayout->addWidget(buttons);
    m_footerSave = new QPushButton(QStringLiteral("Save perimeter"));
    m_footerSave->setObjectName(QStringLiteral("footerSavePerimeterButton"));
    m_footerSave->setAccessibleName(QStringLiteral("Save perimeter"));
    footerLayout->addWidget(m_footerSave);
    layout->addWidget(officeDepotEditorsSurface(footer, QMargins(14, 12, 14, 12)));

    connect(m_undo, &QPushButton::clicked, this, [this] { apply(m_draft.undoLast()); });
    connect(m_clear, &QPushButton::clicked, this, [this] { apply(m_draft.clear()); });
    connect(m_deselect, &QPushButton::clicked, this, [this] { apply(m_draft.deselect()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { apply(m_draft.deleteSelected()); });
    // Resets the zoom as well as the position, unlike "My location", which keeps the current zoom.
    connect(centre, &QPushButton::clicked, this, [this] {
        m_map->setCamera({m_options.centre, 17});
    });
    // A click handler cannot await, so the coroutine runs detached and must check for itself that
    // the page is still there.
    connect(locate, &QPushButton::clicked, this, [this] {
        platform::runDetached(centreOnCurrentLocation(), QStringLiteral("polygon my location"));
    });
    connect(m_footerSave, &QPushButton::clicked, this, &DepotPolygonEditorScreen::save);
    refresh();
    m_map->setFocus();
}

// Replaces the whole draft, selection and error included, so an error set by save() stays visible
// only if the next draft still carries it.
void DepotPolygonEditorScreen::apply(const PolygonDraft &next)
{
    m_draft = next;
    refresh();
}

void DepotPolygonEditorScreen::refresh()
{
    // The other widget pointers are also null until opened() has run, so this one check stands for
    // them all.
    if (!m_map)
        return;
    m_map->setPolygon(m_draft.vertices, m_draft.selected);
    m_help->setText(m_draft.helpLine());
    m_errorRow->setVisible(m_draft.error.has_value());
    m_error->setText(m_draft.error.value_or(QString()));
    m_count->setText(m_draft.countLine());
    const bool any = !m_draft.vertices.isEmpty();
    // With three points and none selected, Undo and Clear are enabled while Deselect and Delete
    // point are not.
    m_undo->setEnabled(any);
    m_clear->setEnabled(any);
    m_deselect->setEnabled(m_draft.selected.has_value());
    m_delete->setEnabled(m_draft.selected.has_value());
    m_footerSave->setEnabled(m_draft.isValid());
}

// Both save buttons lead here. The draft decides whether its points make a perimeter and answers
// with either vertices or an error.
void DepotPolygonEditorScreen::save()
{
    // A click that arrives after the page has closed must not change the result or finish it
    // again.
    if (!isOpen())
        return;
    const PolygonDraft::SaveOutcome outcome = m_draft.save();
    if (!outcome.vertices) {
        // The error is written into the draft itself because refresh() takes the row's text from
        // there; the points stay as drawn.
        m_draft.error = outcome.error;
        refresh();
        return;
    }
    // Set before finish(), which ends the page and with it the caller's wait for the result.
    m_result = outcome.vertices;
    finish();
}

QCoro::Task<> DepotPolygonEditorScreen::centreOnCurrentLocation()
{
    // The page may be destroyed while the location is awaited, and the guarded pointer turns null
    // when that happens.
    QPointer<DepotPolygonEditorScreen> self(this);
    const LocationResult fix = co_await officeDepotEditorsLocate(m_options.locationService);
    // The order matters: isOpen() is a call on this object, so it may run only once self is known
    // to be alive.
    if (!self || !isOpen())
        co_return;
    // On failure the user gets a passing message and the camera stays where it was.
    if (!fix.isSuccess()) {
        platform::ui::showTransientMessage(window(), fix.userMessage());
        co_return;
    }
    m_map->setCamera({{fix.location()->latitude, fix.location()->longitude}, m_map->camera().zoom});
}
