/*
 * Builds a form block for picking a circular or drawn boundary and keeps it in step with the
 * inputs its parent supplies. The constructor creates and wires the widgets once and then calls
 * refresh(), which setInputs() calls again for each new set of inputs. Typing, the presets and the
 * circle map write straight into the parent's texts. The radio buttons and the shape button only
 * call back, so the visible part changes once the parent answers with new inputs. refresh() itself
 * reports nothing, which lets a parent call setInputs() from inside a callback without starting a
 * loop.
 */
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "attendance/location_permission_coordinator.h"
#include "platform/async/detached.h"
#include "sites/boundary_number_text.h"
#include "sites/plimsorra_map_tiles.h"
#include "widgets/flow_layout.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_style.h"

namespace geofence_boundary_editor_detail {

// The button comes back without a parent; the caller has to add it to a layout, which takes it
// over. An empty icon name leaves it without an icon.
QPushButton *boundaryWideButton(const QString &text, const QString &icon, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    if (!icon.isEmpty())
        button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::brandBlue));
    button->setAccessibleName(text);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// The name may be empty, as it is for the lines under the radio buttons.
QLabel *boundaryText(const QString &text, int size, QFont::Weight weight, const QColor &colour,
                     const char *name)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, colour);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A status line: the icon beside a title and a second line.
QWidget *boundaryStatusRow(QLabel *&icon, QLabel *&title, QLabel *&summary, const char *iconName,
                           const char *titleName, const char *summaryName)
{
    // The three labels go back through the reference parameters, so the caller's members are set
    // by this call. The row itself has no parent until it is added to a layout.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    icon = new QLabel;
    icon->setObjectName(QLatin1String(iconName));
    icon->setFixedSize(24, 24);
    // Aligned to the top so that the icon stays beside the title when the second line wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    // Both texts start empty, as refresh() fills them in from the inputs.
    title = boundaryText(QString(), AppType::body, AppWeight::semiBold, AppPalette::ink, titleName);
    summary = boundaryText(QString(), AppType::caption, AppWeight::regular, AppPalette::slate,
                           summaryName);
    texts->addWidget(title);
    texts->addWidget(summary);
    layout->addLayout(texts, 1);
    return row;
}

// A pixmap does not tell which icon it was made from, so the name is kept beside it as a property.
// The 22 pixel picture fits the 24 pixel label that boundaryStatusRow() makes.
void boundarySetIcon(QLabel *label, const QString &icon, const QColor &colour)
{
    label->setPixmap(MaterialIcons::icon(icon, 22, colour).pixmap(22, 22));
    label->setProperty("iconName", icon);
}

} // namespace geofence_boundary_editor_detail

namespace gbe = geofence_boundary_editor_detail;

// An empty optional means that no number could be read. It is passed on rather than replaced, so
// the caller decides what stands in for a missing coordinate.
std::optional<double> GeofenceBoundaryEditor::parsedCoordinate(const QString &text)
{
    return BoundaryNumberText::decimal(text);
}

// Only an unreadable text is replaced; the limits are not applied. A readable 10 comes back as 10
// although minRadiusMetres is 25.
double GeofenceBoundaryEditor::parsedRadius(const QString &text)
{
    return BoundaryNumberText::decimal(text).value_or(150.0);
}

// The inputs are stored before any widget is built, because the radius hint below and refresh() at
// the end both read them.
GeofenceBoundaryEditor::GeofenceBoundaryEditor(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("geofenceBoundaryEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);

    layout->addWidget(gbe::boundaryStatusRow(m_statusIcon, m_statusTitle, m_statusSummary,
                                             "locationStatusIcon", "locationStatusTitleLabel",
                                             "locationSummaryLabel"));
    m_locate = gbe::boundaryWideButton(QStringLiteral("Centre on this device (optional)"),
                                       QStringLiteral("my_location"), "useCurrentLocationButton");
    // The callback is looked up in m_inputs at the click, not bound here, so the one from the
    // latest setInputs() is called. An empty one makes the click do nothing.
    connect(m_locate, &QPushButton::clicked, this, [this] {
        if (m_inputs.onUseCurrentLocation)
            m_inputs.onUseCurrentLocation();
    });
    layout->addWidget(m_locate);
    m_openSettings = gbe::boundaryWideButton(QStringLiteral("Open Settings"),
                                             QStringLiteral("settings"), "openAppSettingsButton");
    // The lambda captures nothing, so the work it starts gets no pointer to this block.
    connect(m_openSettings, &QPushButton::clicked, this, [] {
        platform::runDetached(LocationPermissionCoordinator::openAppSettings(),
                              QStringLiteral("boundary app settings"));
    });
    layout->addWidget(m_openSettings);
    m_openLocationSettings
        = gbe::boundaryWideButton(QStringLiteral("Open Location Settings"),
                                  QStringLiteral("location_on"), "openLocationSettingsButton");
    connect(m_openLocationSettings, &QPushButton::clicked, this, [] {
        platform::runDetached(LocationPermissionCoordinator::openLocationSettings(),
                              QStringLiteral("boundary location settings"));
    });
    layout->addWidget(m_openLocationSettings);

    layout->addWidget(gbe::boundaryText(QStringLiteral("Boundary type"), AppType::body,
                                        AppWeight::semiBold, AppPalette::ink,
                                        "boundaryTypeHeading"));
    auto *group = new QButtonGroup(this);
    // The helper takes locals by reference because it runs only inside this constructor. The click
    // handler within it outlives the constructor and therefore holds type by value.
    const auto choice
        = [&](const QString &title, const QString &line, const char *name, DepotGeofenceType type) {
              auto *radio = new QRadioButton(title);
              radio->setObjectName(QLatin1String(name));
              radio->setAccessibleName(title);
              radio->setAccessibleDescription(line);
              group->addButton(radio);
              layout->addWidget(radio);
              QLabel *sub = gbe::boundaryText(line, AppType::caption, AppWeight::regular,
                                              AppPalette::slate, "");
              sub->setContentsMargins(26, 0, 0, 0);
              layout->addWidget(sub);
              // Uses clicked rather than toggled, since the setChecked() calls in refresh() emit
              // toggled but not clicked. A click on the choice already in force is dropped by the
              // comparison with boundaryType.
              connect(radio, &QRadioButton::clicked, this, [this, type] {
                  if (m_inputs.boundaryType != type && m_inputs.onTypeChanged)
                      m_inputs.onTypeChanged(type);
              });
              return radio;
          };
    m_circleChoice
        = choice(QStringLiteral("Circle"), QStringLiteral("Circular area around a centre point"),
                 "circleTypeRadio", DepotGeofenceType::radius);
    m_shapeChoice = choice(QStringLiteral("Custom shape"),
                           QStringLiteral("Draw the stand, yard, or parking boundary"),
                           "polygonTypeRadio", DepotGeofenceType::polygon);

    // The circle: its map, the radius field and the presets.
    m_circlePart = new QWidget;
    auto *circleLayout = new QVBoxLayout(m_circlePart);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    circleLayout->setSpacing(10);
    m_circleHolder = new QWidget;
    // The holder stays empty until refresh() puts a circle map in it. It keeps the map's place
    // above the radius field each time the map is removed and made again.
    auto *holderLayout = new QVBoxLayout(m_circleHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    circleLayout->addWidget(m_circleHolder);
    // The hint is written once from the inputs given at construction, and refresh() does not touch
    // it. With the default maximum it runs from 25 to 5000.
    m_radius = new OfficeDepotEditorField(
        QStringLiteral("Radius (metres)"), QString(),
        QStringLiteral("%1–%2 m").arg(BoundaryNumberText::wholeMetres(minRadiusMetres),
                                      BoundaryNumberText::wholeMetres(m_inputs.maxRadiusMetres)));
    m_radius->edit()->setObjectName(QStringLiteral("radiusEdit"));
    circleLayout->addWidget(m_radius);
    // The presets wrap where a phone has no room for all five in one row.
    auto *presets = new QWidget;
    presets->setObjectName(QStringLiteral("radiusPresets"));
    auto *chips = new FlowLayout(presets, 8, 8);
    for (int preset : radiusPresets) {
        const QString label = QString::number(preset) + QStringLiteral("m");
        auto *chip = new QPushButton(label);
        chip->setObjectName(QStringLiteral("radiusPreset%1Button").arg(preset));
        chip->setAccessibleName(label);
        OfficeChips::applyChoiceStyle(chip);
        chips->addWidget(chip);
        // The bare number is stored, so 150 and not the chip's label 150m, because parsedRadius()
        // reads this text later. The map is not touched here; it follows when the parent hands
        // back inputs and refresh() reads the texts again.
        connect(chip, &QPushButton::clicked, this, [this, preset] {
            if (m_inputs.texts.radius)
                *m_inputs.texts.radius = QString::number(preset);
            updateField(m_radius, m_inputs.texts.radius);
            // Filling the field from code does not emit textEdited, so the change has to be
            // reported here. Unlike typing, a preset is reported in form mode too.
            changed();
        });
    }
    circleLayout->addWidget(presets);
    layout->addWidget(m_circlePart);

    // The custom shape: its status, the button to draw it and the tolerance.
    m_shapePart = new QWidget;
    auto *shapeLayout = new QVBoxLayout(m_shapePart);
    shapeLayout->setContentsMargins(0, 0, 0, 0);
    shapeLayout->setSpacing(10);
    shapeLayout->addWidget(gbe::boundaryStatusRow(m_shapeIcon, m_shapeTitle, m_shapeSummary,
                                                  "shapeStatusIcon", "shapeStatusTitleLabel",
                                                  "shapeSummaryLabel"));
    m_editShape = gbe::boundaryWideButton(QStringLiteral("Set custom shape"), QStringLiteral("map"),
                                          "editShapeButton");
    connect(m_editShape, &QPushButton::clicked, this, [this] {
        if (m_inputs.onEditShape)
            m_inputs.onEditShape();
    });
    shapeLayout->addWidget(m_editShape);
    m_tolerance = new OfficeDepotEditorField(
        QStringLiteral("Boundary tolerance (m)"), QString(),
        QStringLiteral("Small GPS buffer near the edge (default 20 m)."));
    m_tolerance->edit()->setObjectName(QStringLiteral("toleranceEdit"));
    shapeLayout->addWidget(m_tolerance);
    layout->addWidget(m_shapePart);

    // The raw coordinates, folded away: the map usually sets them.
    m_advancedToggle = new QToolButton;
    m_advancedToggle->setObjectName(QStringLiteral("advancedCoordinatesToggle"));
    m_advancedToggle->setText(
        QStringLiteral("Advanced coordinates\nOptional — usually set via the map"));
    m_advancedToggle->setAccessibleName(QStringLiteral("Advanced coordinates"));
    m_advancedToggle->setCheckable(true);
    m_advancedToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advancedToggle->setArrowType(Qt::RightArrow);
    m_advancedToggle->setAutoRaise(true);
    layout->addWidget(m_advancedToggle);
    m_advancedBody = new QWidget;
    auto *coordinates = new QHBoxLayout(m_advancedBody);
    coordinates->setContentsMargins(0, 0, 0, 0);
    coordinates->setSpacing(AppSpacing::md);
    m_latitude = new OfficeDepotEditorField(QStringLiteral("Latitude"), QString());
    m_latitude->edit()->setObjectName(QStringLiteral("latitudeEdit"));
    m_longitude = new OfficeDepotEditorField(QStringLiteral("Longitude"), QString());
    m_longitude->edit()->setObjectName(QStringLiteral("longitudeEdit"));
    coordinates->addWidget(m_latitude);
    coordinates->addWidget(m_longitude);
    // The toggled signal comes only with a change, so the folded state that matches the unchecked
    // toggle is set by hand.
    m_advancedBody->setVisible(false);
    layout->addWidget(m_advancedBody);
    connect(m_advancedToggle, &QToolButton::toggled, this, [this](bool open) {
        m_advancedToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_advancedBody->setVisible(open);
    });

    // The numbers index the two arrays in the handler below, and both must keep this order:
    // latitude, longitude, radius, tolerance. Inputs declares its validators in a different order.
    const std::pair<OfficeDepotEditorField *, int> fields[]
        = {{m_latitude, 0}, {m_longitude, 1}, {m_radius, 2}, {m_tolerance, 3}};
    for (const auto &[field, which] : fields) {
        field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // textEdited is emitted for the user's typing but not for setText(), so updateField()
        // cannot set this off. The arrays are built on each edit because setInputs() may have
        // replaced the text pointers and validators since the last one.
        connect(field->edit(), &QLineEdit::textEdited, this, [this, field = field, which = which] {
            QString *texts[] = {m_inputs.texts.latitude, m_inputs.texts.longitude,
                                m_inputs.texts.radius, m_inputs.texts.tolerance};
            const Validator *validators[]
                = {&m_inputs.validateLatitude, &m_inputs.validateLongitude,
                   &m_inputs.validateRadius, &m_inputs.validateTolerance};
            fieldEdited(field, texts[which], *validators[which]);
        });
    }
    // Has to come last, as it uses the widgets built above; it also creates the circle map when
    // the block starts with a circle.
    refresh();
}

GeofenceBoundaryEditor::~GeofenceBoundaryEditor() = default;

// Replaces the whole set, callbacks and text pointers included, so anything the caller leaves out
// falls back to its default. An omitted callback is no longer called.
void GeofenceBoundaryEditor::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    refresh();
}

// The text is stored exactly as typed, half-finished numbers included. When the parent then calls
// setInputs(), updateField() finds the same text in the field and leaves it alone.
void GeofenceBoundaryEditor::fieldEdited(OfficeDepotEditorField *field, QString *text,
                                         const Validator &validator)
{
    if (text)
        *text = field->edit()->text();
    if (m_inputs.formMode) {
        // A validated form field, checked when the page saves: typing only takes away a message
        // the text no longer earns, and the page hears nothing.
        if (validator && !validator(field->edit()->text()))
            field->setError(QString());
        return;
    }
    // The validator is a reference into m_inputs, which this call may lead the parent to replace,
    // so nothing may use it afterwards.
    changed();
}

// A null text counts as blank and empties the field. The comparison matters because setText()
// moves the cursor to the end: when a 2 typed into 150 makes 1250, the stored text already matches
// and the cursor stays behind the 2.
void GeofenceBoundaryEditor::updateField(OfficeDepotEditorField *field, const QString *text)
{
    const QString value = text ? *text : QString();
    if (field->edit()->text() != value)
        field->edit()->setText(value);
}

// Null texts are read as blank. With all of them blank the radius is 150, and the centre is what
// centreOrDefault() gives for two empty optionals, so the map gets a centre in either case.
GeofenceCircleMapEditor::Circle GeofenceBoundaryEditor::circleFromTexts() const
{
    const QString latitude = m_inputs.texts.latitude ? *m_inputs.texts.latitude : QString();
    const QString longitude = m_inputs.texts.longitude ? *m_inputs.texts.longitude : QString();
    const QString radius = m_inputs.texts.radius ? *m_inputs.texts.radius : QString();
    const GeoCoordinate centre = PlimsorraMapTiles::centreOrDefault(parsedCoordinate(latitude),
                                                                    parsedCoordinate(longitude));
    return {centre.latitude, centre.longitude, parsedRadius(radius)};
}

// Runs for each tap, marker movement and slider step on the map. The texts are written first,
// since the parent may read them as soon as changed() calls it.
void GeofenceBoundaryEditor::circleChanged(const GeofenceCircleMapEditor::Circle &circle)
{
    if (m_inputs.texts.latitude)
        *m_inputs.texts.latitude = BoundaryNumberText::coordinate(circle.latitude);
    if (m_inputs.texts.longitude)
        *m_inputs.texts.longitude = BoundaryNumberText::coordinate(circle.longitude);
    if (m_inputs.texts.radius)
        *m_inputs.texts.radius = BoundaryNumberText::wholeMetres(circle.radiusMetres);
    // The fields are filled here as well as in refresh(), so they show the new circle even if the
    // parent does not answer with new inputs.
    updateField(m_latitude, m_inputs.texts.latitude);
    updateField(m_longitude, m_inputs.texts.longitude);
    updateField(m_radius, m_inputs.texts.radius);
    changed();
}

// Works on a copy because setInputs() overwrites m_inputs, and with it the stored function, while
// the call is still running.
void GeofenceBoundaryEditor::changed()
{
    // The callback may redraw the parent, which hands this block new inputs.
    const std::function<void()> callback = m_inputs.onChanged;
    if (callback)
        callback();
}

// Brings the widgets into line with m_inputs and may run at any time after construction, including
// from within a callback.
void GeofenceBoundaryEditor::refresh()
{
    const bool configured = m_inputs.locationConfigured;
    gbe::boundarySetIcon(
        m_statusIcon, configured ? QStringLiteral("check_circle") : QStringLiteral("location_off"),
        configured ? AppPalette::green : AppPalette::slate);
    m_statusTitle->setText(configured ? QStringLiteral("Location configured")
                                      : QStringLiteral("No location set"));
    m_statusSummary->setText(m_inputs.locationSummary);
    // Hidden when empty so that the title is not followed by a blank line.
    m_statusSummary->setVisible(!m_inputs.locationSummary.isEmpty());

    // Stays disabled while a request is running, so a second one cannot be started from here.
    m_locate->setEnabled(!m_inputs.locating);
    m_locate->setText(m_inputs.locating ? QStringLiteral("Getting location…")
                                        : QStringLiteral("Centre on this device (optional)"));
    m_locate->setIcon(MaterialIcons::icon(m_inputs.locating ? QStringLiteral("hourglass_top")
                                                            : QStringLiteral("my_location"),
                                          18, AppPalette::brandBlue));
    // Without a failure this is an empty optional, which equals no error type, so both settings
    // buttons stay hidden. As it holds one type at most, the two are not shown together.
    const std::optional<LocationErrorType> failure
        = m_inputs.lastLocationFailure ? m_inputs.lastLocationFailure->errorType() : std::nullopt;
    m_openSettings->setVisible(failure == LocationErrorType::permissionPermanentlyDenied);
    m_openLocationSettings->setVisible(failure == LocationErrorType::serviceDisabled);

    // Any type other than polygon is shown as a circle.
    const bool circle = m_inputs.boundaryType != DepotGeofenceType::polygon;
    // An exclusive group ignores the unchecking of its checked button, so the switch is made by
    // whichever of these two calls checks the other one.
    m_circleChoice->setChecked(circle);
    m_shapeChoice->setChecked(!circle);
    m_circlePart->setVisible(circle);
    m_shapePart->setVisible(!circle);
    if (circle && !m_circle) {
        GeofenceCircleMapEditor::Options options;
        options.circle = circleFromTexts();
        options.minRadiusMetres = minRadiusMetres;
        options.maxRadiusMetres = m_inputs.maxRadiusMetres;
        options.map = m_inputs.map;
        // Capturing this is sound because the map becomes a child of m_circleHolder below and so
        // does not outlive the block.
        options.onChanged
            = [this](const GeofenceCircleMapEditor::Circle &value) { circleChanged(value); };
        m_circle = new GeofenceCircleMapEditor(std::move(options));
        m_circleHolder->layout()->addWidget(m_circle);
    } else if (circle) {
        // An existing map is given only the new circle, so it keeps its zoom.
        m_circle->setInputs(circleFromTexts());
    } else if (m_circle) {
        // Back to a circle later starts a new map from the texts, at zoom 17.
        m_circle->hide();
        // Deletion is put off because this can run inside one of the map's own signals:
        // circleChanged() calls the parent, which may answer with a polygon through setInputs().
        m_circle->deleteLater();
        // Cleared now rather than when the deletion happens, so that circleEditor() returns null
        // at once and a return to the circle makes a new map.
        m_circle = nullptr;
    }

    // Three points are the least that enclose an area. With 2 points the title says that no shape
    // is set, while the summary reads "2 boundary points" and the button already offers to edit.
    const qsizetype points = m_inputs.vertices.size();
    gbe::boundarySetIcon(m_shapeIcon,
                         points < 3 ? QStringLiteral("pentagon") : QStringLiteral("check_circle"),
                         points < 3 ? AppPalette::slate : AppPalette::green);
    m_shapeTitle->setText(points < 3 ? QStringLiteral("No custom shape set")
                                     : QStringLiteral("Custom shape configured"));
    m_shapeSummary->setText(points == 0 ? QStringLiteral("Draw the boundary on the map.")
                                        : QStringLiteral("%1 boundary points").arg(points));
    m_editShape->setText(points == 0 ? QStringLiteral("Set custom shape")
                                     : QStringLiteral("Edit custom shape"));
    // The name set at construction would otherwise keep saying "Set custom shape" after the label
    // has changed.
    m_editShape->setAccessibleName(m_editShape->text());

    // Done even while the coordinates are folded away, so opening them shows the current texts.
    updateField(m_latitude, m_inputs.texts.latitude);
    updateField(m_longitude, m_inputs.texts.longitude);
    updateField(m_radius, m_inputs.texts.radius);
    updateField(m_tolerance, m_inputs.texts.tolerance);
}
