#include "screens/office/depots/job_clock_out_editor_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "attendance/location_permission_coordinator.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/time/timer.h"
#include "platform/ui/transient_message.h"
#include "screens/office/depots/depot_polygon_editor_screen.h"
#include "sites/boundary_number_text.h"
#include "sites/plimsorra_map_tiles.h"
#include "sites/polygon_geometry.h"
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

namespace job_clock_out_editor_screen_detail {

QString clockOutFailureText(const std::exception &error)
{
    const auto *known = dynamic_cast<const platform::Error *>(&error);
    return known ? known->message() : QString::fromUtf8(error.what());
}

// After the next frame has been drawn.
QCoro::Task<> clockOutNextFrame()
{
    co_await platform::sleepFor(std::chrono::milliseconds(0));
}

} // namespace job_clock_out_editor_screen_detail

namespace jcoes = job_clock_out_editor_screen_detail;

QCoro::Task<std::optional<JobClockOutZone>>
JobClockOutEditorScreen::open(QWidget *caller, QString companyId,
                              JobClockOutZoneService zoneService, OpenArguments arguments)
{
    Options options;
    options.companyId = std::move(companyId);
    options.zoneService = std::move(zoneService);
    options.arguments = std::move(arguments);
    std::optional<JobClockOutZone> zone = co_await open(caller, std::move(options));
    co_return zone;
}

QCoro::Task<std::optional<JobClockOutZone>> JobClockOutEditorScreen::open(QWidget *caller,
                                                                          Options options)
{
    std::optional<JobClockOutZone> result = co_await OfficeOverlayPage::openForResult(
        new JobClockOutEditorScreen(std::move(options)), caller, Presentation::fullScreenDialog);
    co_return result;
}

JobClockOutEditorScreen::JobClockOutEditorScreen(Options options, QWidget *parent)
    : OfficeOverlayPage(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("jobClockOutEditorScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("JobClockOutEditorScreen { background: %1; }")
                      .arg(OfficePalette::css(officeDepotEditorsWorkspace())));
    m_form = BoundaryZoneRules::formFor(m_options.arguments.zone, m_options.arguments.initialName);
    m_firstForm = m_form;
}

JobClockOutEditorScreen::~JobClockOutEditorScreen() = default;

bool JobClockOutEditorScreen::hasUnsavedChanges()
{
    if (m_name)
        m_form.name = m_name->edit()->text();
    return !(m_form == m_firstForm);
}

QString JobClockOutEditorScreen::title() const
{
    const QString name = m_form.name.trimmed();
    if (!name.isEmpty())
        return name;
    return m_options.arguments.zone ? QStringLiteral("Edit clock-out zone")
                                    : QStringLiteral("Add clock-out zone");
}

void JobClockOutEditorScreen::opened()
{
    QVBoxLayout *layout = officeDepotEditorsScrollColumn(
        this, QStringLiteral("clockOutEditorScroll"), QStringLiteral("clockOutEditorContent"));
    layout->setSpacing(16);

    const bool editing = m_options.arguments.zone.has_value();
    m_headerSave = new QPushButton(QStringLiteral("Save"));
    m_headerSave->setObjectName(QStringLiteral("headerSaveButton"));
    connect(m_headerSave, &QPushButton::clicked, this, &JobClockOutEditorScreen::startSave);
    const bool desktop = OfficeShellScope::useDesktopChrome(parentWidget());
    auto *header = new OfficeDepotEditorsPageHeader(
        title(),
        QStringLiteral("Draw the exact finish area. Use a circle or a custom shape, then attach "
                       "this zone to a job type or a run-out."),
        {m_headerSave}, false, !desktop, this);
    m_title = header->findChild<QLabel *>(QStringLiteral("headlineTitleLabel"));
    layout->addWidget(header);

    m_name
        = new OfficeDepotEditorField(QStringLiteral("Zone name"), m_form.name,
                                     QStringLiteral("e.g. Fennmoor terminal, Quarry Lane stands"));
    m_name->edit()->setObjectName(QStringLiteral("zoneNameEdit"));
    connect(m_name->edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        m_form.name = text;
        refresh();
    });
    connect(m_name->edit(), &QLineEdit::returnPressed, this, &JobClockOutEditorScreen::startSave);

    OfficeDepotEditorsSwitchRow::Options active;
    active.title = QStringLiteral("Active");
    active.value = m_form.active;
    active.onChanged = [this](bool value) { m_form.active = value; };
    auto *activeRow = new OfficeDepotEditorsSwitchRow(std::move(active));
    activeRow->toggle()->setObjectName(QStringLiteral("activeSwitch"));

    auto *boundaryBody = new QWidget;
    m_boundaryStack = new QStackedLayout(boundaryBody);
    updateBoundary();
    m_boundaryStack->addWidget(m_boundary);
    auto *emptyMap = new QWidget;
    emptyMap->setObjectName(QStringLiteral("mapPlaceholder"));
    emptyMap->setFixedHeight(280);
    m_boundaryStack->addWidget(emptyMap);
    auto *boundary = new OfficeDepotEditorsSection(QStringLiteral("Boundary"), QString(),
                                                   boundaryBody, QMargins(16, 14, 16, 16));
    boundary->setObjectName(QStringLiteral("boundarySection"));

    auto *details = new QWidget;
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(12);
    detailsLayout->addWidget(m_name);
    m_save = new QPushButton(editing ? QStringLiteral("Save zone") : QStringLiteral("Add zone"));
    m_save->setObjectName(QStringLiteral("saveZoneButton"));
    connect(m_save, &QPushButton::clicked, this, &JobClockOutEditorScreen::startSave);
    if (desktop) {
        detailsLayout->addWidget(activeRow);
        auto *section = new OfficeDepotEditorsSection(QStringLiteral("Clock-out zone"), QString(),
                                                      details, QMargins(16, 14, 16, 16));
        layout->addWidget(new OfficeDesktopColumns({section}, {boundary}));
    } else {
        layout->addWidget(new OfficeDepotEditorsSection(QStringLiteral("Clock-out zone"), QString(),
                                                        details, QMargins(16, 14, 16, 16)));
        layout->addWidget(boundary);
        layout->addWidget(officeDepotEditorsSurface(activeRow));
    }
    layout->addWidget(m_save);
    layout->addStretch(1);

    auto *submitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    submitKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(submitKey, &QShortcut::activated, this, &JobClockOutEditorScreen::startSave);
    refresh();
    m_name->edit()->setFocus();
    if (!editing)
        platform::runDetached(seedMapCentre(), QStringLiteral("clock-out zone centre"));
}

void JobClockOutEditorScreen::updateBoundary()
{
    GeofenceBoundaryEditor::Inputs inputs;
    inputs.boundaryType = m_form.geofenceType;
    inputs.onTypeChanged = [this](DepotGeofenceType type) {
        m_form.geofenceType = type;
        QMetaObject::invokeMethod(this, &JobClockOutEditorScreen::refresh, Qt::QueuedConnection);
    };
    inputs.texts = {&m_form.latitude, &m_form.longitude, &m_form.radius, &m_form.tolerance};
    inputs.vertices = m_form.vertices;
    inputs.onUseCurrentLocation = [this] {
        platform::runDetached(useCurrentLocation(), QStringLiteral("clock-out zone location"));
    };
    inputs.onEditShape = [this] {
        platform::runDetached(openPolygonEditor(), QStringLiteral("clock-out zone shape"));
    };
    inputs.locating = m_locating;
    inputs.locationConfigured = BoundaryZoneRules::locationConfigured(m_form);
    inputs.locationSummary = BoundaryZoneRules::locationSummary(
        m_form, QStringLiteral("Draw the finish area on the map."));
    inputs.onChanged = [this] { refresh(); };
    inputs.map = m_options.map;
    if (!m_boundary)
        m_boundary = new GeofenceBoundaryEditor(std::move(inputs));
    else
        m_boundary->setInputs(std::move(inputs));
}

void JobClockOutEditorScreen::refresh()
{
    if (!m_save)
        return;
    if (m_title)
        m_title->setText(title());
    m_headerSave->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving);
    if (m_mapShown) {
        updateBoundary();
        m_boundaryStack->setCurrentIndex(0);
    } else {
        m_boundaryStack->setCurrentIndex(1);
    }
}

void JobClockOutEditorScreen::startSave()
{
    if (m_saving || !isOpen())
        return;
    platform::runDetached(save(), QStringLiteral("clock-out zone save"));
}

QCoro::Task<> JobClockOutEditorScreen::save()
{
    if (m_saving)
        co_return;
    QPointer<JobClockOutEditorScreen> self(this);
    m_form.name = m_name->edit()->text();
    const QString zoneId = m_stored ? m_stored->id
        : m_options.arguments.zone  ? m_options.arguments.zone->id
                                    : QString();
    const BoundaryZoneOutcome<JobClockOutZone> outcome
        = BoundaryZoneRules::clockOutZone(m_form, zoneId, m_options.companyId);
    if (!outcome.zone) {
        platform::ui::showTransientMessage(window(), outcome.refusal);
        co_return;
    }
    m_saving = true;
    refresh();
    JobClockOutZoneService zones = m_options.zoneService;
    ShiftService shifts = m_options.shiftService;
    const std::optional<ShiftNotePreset> preset = m_options.arguments.attachToPreset;
    QString failure;
    std::optional<JobClockOutZone> stored;
    try {
        JobClockOutZone saved = co_await zones.saveZone(*outcome.zone);
        if (self)
            m_stored = saved;
        if (preset) {
            ShiftNotePresetUpsert attach;
            attach.name = preset->name;
            attach.active = preset->active;
            attach.id = preset->id;
            attach.displayOrder = preset->displayOrder;
            attach.clockOutZoneId = saved.id;
            attach.updateClockOutZoneId = true;
            co_await shifts.upsertShiftNotePreset(attach);
        }
        stored = saved;
    } catch (const std::exception &error) {
        failure = jcoes::clockOutFailureText(error);
    }
    if (!self || !isOpen())
        co_return;
    if (stored) {
        co_await popAfterMap(*stored);
        co_return;
    }
    platform::ui::showTransientMessage(window(), failure);
    if (m_mapShown) {
        m_saving = false;
        refresh();
    }
}

QCoro::Task<> JobClockOutEditorScreen::popAfterMap(JobClockOutZone zone)
{
    QPointer<JobClockOutEditorScreen> self(this);
    if (!isOpen())
        co_return;
    // The map leaves first, its place kept; the page closes a frame later.
    m_mapShown = false;
    refresh();
    co_await jcoes::clockOutNextFrame();
    if (!self || !isOpen())
        co_return;
    m_result = std::move(zone);
    finish();
}

QCoro::Task<> JobClockOutEditorScreen::seedMapCentre()
{
    if (BoundaryNumberText::decimal(m_form.latitude)
        && BoundaryNumberText::decimal(m_form.longitude))
        co_return;
    QPointer<JobClockOutEditorScreen> self(this);
    m_seeding = true;
    DepotService depots = m_options.depotService;
    std::optional<Depot> first;
    try {
        const QList<Depot> all = co_await depots.getDepots();
        for (const Depot &depot : all) {
            if (depot.active) {
                first = depot;
                break;
            }
        }
    } catch (const std::exception &) {
        // The default centre stands in for a list that could not be read.
    }
    if (!self)
        co_return;
    m_seeding = false;
    if (!isOpen() || BoundaryNumberText::decimal(m_form.latitude))
        co_return;
    const GeoCoordinate centre = first ? GeoCoordinate{first->latitude, first->longitude}
                                       : PlimsorraMapTiles::defaultCentre;
    m_form.latitude = BoundaryNumberText::coordinate(centre.latitude);
    m_form.longitude = BoundaryNumberText::coordinate(centre.longitude);
    // The page's own start, not the user's edit: only a blank centre is seeded.
    if (!BoundaryNumberText::decimal(m_firstForm.latitude)) {
        m_firstForm.latitude = m_form.latitude;
        m_firstForm.longitude = m_form.longitude;
    }
    refresh();
}

QCoro::Task<> JobClockOutEditorScreen::useCurrentLocation()
{
    if (m_locating)
        co_return;
    QPointer<JobClockOutEditorScreen> self(this);
    m_locating = true;
    refresh();
    const LocationResult fix = co_await officeDepotEditorsLocate(m_options.locationService);
    if (!self || !isOpen())
        co_return;
    m_locating = false;
    if (fix.isSuccess()) {
        m_form.latitude = BoundaryNumberText::coordinate(fix.location()->latitude);
        m_form.longitude = BoundaryNumberText::coordinate(fix.location()->longitude);
        refresh();
        co_return;
    }
    refresh();
    platform::ui::showTransientMessage(window(), GeofenceBoundaryEditor::locationFailureText(fix));
    if (fix.errorType() == LocationErrorType::permissionPermanentlyDenied)
        co_await LocationPermissionCoordinator::openAppSettings();
}

QCoro::Task<> JobClockOutEditorScreen::openPolygonEditor()
{
    QPointer<JobClockOutEditorScreen> self(this);
    m_form.name = m_name->edit()->text();
    DepotPolygonEditorScreen::Options options;
    options.centre = BoundaryZoneRules::mapCentre(m_form);
    options.vertices = m_form.vertices;
    const QString name = m_form.name.trimmed();
    options.name = name.isEmpty() ? QStringLiteral("Clock-out zone") : name;
    options.locationService = m_options.locationService;
    options.map = m_options.map;
    options.dialogs = m_options.dialogs;
    const std::optional<QList<GeoCoordinate>> drawn = co_await DepotPolygonEditorScreen::open(
        this, std::move(options), Presentation::fullScreenDialog);
    if (!self || !isOpen() || !drawn)
        co_return;
    m_form.vertices = *drawn;
    const GeoCoordinate centre = PolygonGeometry::centroidOf(*drawn);
    m_form.latitude = BoundaryNumberText::coordinate(centre.latitude);
    m_form.longitude = BoundaryNumberText::coordinate(centre.longitude);
    refresh();
    co_await jcoes::clockOutNextFrame();
    if (!self || !isOpen())
        co_return;
    // A drawn shape is saved without pressing Save.
    co_await save();
}
