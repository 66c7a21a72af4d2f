#include "screens/office/depots/verification_zone_editor_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "attendance/location_permission_coordinator.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/transient_message.h"
#include "screens/office/depots/depot_polygon_editor_screen.h"
#include "sites/boundary_number_text.h"
#include "sites/polygon_geometry.h"
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

namespace verification_zone_editor_screen_detail {

QString zoneEditorFailureText(const std::exception &error)
{
    const auto *known = dynamic_cast<const platform::Error *>(&error);
    return known ? known->message() : QString::fromUtf8(error.what());
}

} // namespace verification_zone_editor_screen_detail

namespace vzes = verification_zone_editor_screen_detail;

VerificationZoneEditorScreen::VerificationZoneEditorScreen(Options options, QWidget *parent)
    : OfficeOverlayPage(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("verificationZoneEditorScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("VerificationZoneEditorScreen { background: %1; }")
                      .arg(OfficePalette::css(officeDepotEditorsWorkspace())));
    std::optional<DepotVerificationZone> source = m_options.zone;
    if (!source && m_options.depotTemplate)
        source = DepotVerificationZone::fromDepotTemplate(*m_options.depotTemplate, QString());
    m_form = BoundaryZoneRules::formFor(source);
    m_form.name = m_options.zone ? m_options.zone->name : QString();
    m_form.active = m_options.zone ? m_options.zone->active : true;
    m_attendanceUse = m_options.zone ? m_options.zone->attendanceUse : AttendanceBoundaryUse::both;
    m_firstForm = m_form;
    m_firstAttendanceUse = m_attendanceUse;
}

bool VerificationZoneEditorScreen::hasUnsavedChanges()
{
    if (m_name)
        m_form.name = m_name->edit()->text();
    return !(m_form == m_firstForm) || m_attendanceUse != m_firstAttendanceUse;
}

VerificationZoneEditorScreen::~VerificationZoneEditorScreen() = default;

QCoro::Task<std::optional<DepotVerificationZone>>
VerificationZoneEditorScreen::open(QWidget *opener, Options options)
{
    std::optional<DepotVerificationZone> result = co_await OfficeOverlayPage::openForResult(
        new VerificationZoneEditorScreen(std::move(options)), opener, Presentation::page);
    co_return result;
}

void VerificationZoneEditorScreen::opened()
{
    QVBoxLayout *layout = officeDepotEditorsScrollColumn(this, QStringLiteral("zoneEditorScroll"),
                                                         QStringLiteral("zoneEditorContent"));
    layout->setSpacing(16);

    const bool editing = m_options.zone.has_value();
    const QString stored = editing ? m_options.zone->name.trimmed() : QString();
    const QString title = !stored.isEmpty() ? stored
        : editing                           ? QStringLiteral("Edit verification zone")
                                            : QStringLiteral("Add verification zone");
    m_headerSave = new QPushButton(QStringLiteral("Save"));
    m_headerSave->setObjectName(QStringLiteral("headerSaveButton"));
    connect(m_headerSave, &QPushButton::clicked, this, &VerificationZoneEditorScreen::startSave);
    const bool desktop = OfficeShellScope::useDesktopChrome(parentWidget());
    layout->addWidget(new OfficeDepotEditorsPageHeader(
        title,
        QStringLiteral("Set whether this area is for clock-in, clock-out, or both. Drivers never "
                       "pick a zone themselves."),
        {m_headerSave}, false, !desktop, this));

    m_name = new OfficeDepotEditorField(QStringLiteral("Zone name"), m_form.name,
                                        QStringLiteral("e.g. Quarry Lane Stand 1"));
    m_name->edit()->setObjectName(QStringLiteral("zoneNameEdit"));
    connect(m_name->edit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { m_form.name = text; });
    connect(m_name->edit(), &QLineEdit::returnPressed, this,
            &VerificationZoneEditorScreen::startSave);

    auto *useHolder = new QWidget;
    auto *useLayout = new QVBoxLayout(useHolder);
    useLayout->setContentsMargins(0, 0, 0, 0);
    useLayout->setSpacing(4);
    useLayout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Used for"), 13, QFont::DemiBold,
                                                   OfficePalette::ink));
    m_use = new QComboBox;
    m_use->setObjectName(QStringLiteral("attendanceUseCombo"));
    m_use->setAccessibleName(QStringLiteral("Used for"));
    m_use->addItem(QStringLiteral("Clock in"), int(AttendanceBoundaryUse::clockIn));
    m_use->addItem(QStringLiteral("Clock out"), int(AttendanceBoundaryUse::clockOut));
    m_use->addItem(QStringLiteral("Clock in and out"), int(AttendanceBoundaryUse::both));
    m_use->setCurrentIndex(m_use->findData(int(m_attendanceUse)));
    connect(m_use, &QComboBox::activated, this, [this](int index) {
        m_attendanceUse = AttendanceBoundaryUse(m_use->itemData(index).toInt());
    });
    useLayout->addWidget(m_use);
    useLayout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Clock-in, clock-out, or both."),
                                                   12, QFont::Normal, OfficePalette::slate));

    OfficeDepotEditorsSwitchRow::Options active;
    active.title = QStringLiteral("Active");
    active.subtitle
        = QStringLiteral("Inactive zones are ignored for attendance but kept for history.");
    active.value = m_form.active;
    active.onChanged = [this](bool value) { m_form.active = value; };
    auto *activeRow = new OfficeDepotEditorsSwitchRow(std::move(active));
    activeRow->toggle()->setObjectName(QStringLiteral("activeSwitch"));

    m_save = new QPushButton(editing ? QStringLiteral("Save zone") : QStringLiteral("Add zone"));
    m_save->setObjectName(QStringLiteral("saveZoneButton"));
    connect(m_save, &QPushButton::clicked, this, &VerificationZoneEditorScreen::startSave);

    auto *boundaryBody = new QWidget;
    auto *boundaryLayout = new QVBoxLayout(boundaryBody);
    boundaryLayout->setContentsMargins(0, 0, 0, 0);
    boundaryLayout->addWidget(boundaryBlock());
    auto *boundary = new OfficeDepotEditorsSection(QStringLiteral("Boundary"), QString(),
                                                   boundaryBody, QMargins(16, 14, 16, 16));
    boundary->setObjectName(QStringLiteral("boundarySection"));

    auto *details = new QWidget;
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(12);
    detailsLayout->addWidget(m_name);
    detailsLayout->addWidget(useHolder);
    if (desktop) {
        detailsLayout->addWidget(activeRow);
        auto *section = new OfficeDepotEditorsSection(QStringLiteral("Verification zone"),
                                                      QString(), details, QMargins(16, 14, 16, 16));
        layout->addWidget(new OfficeDesktopColumns({section, m_save}, {boundary}));
    } else {
        layout->addWidget(new OfficeDepotEditorsSection(
            QStringLiteral("Verification zone"), QString(), details, QMargins(16, 14, 16, 16)));
        layout->addWidget(boundary);
        layout->addWidget(officeDepotEditorsSurface(activeRow));
        layout->addWidget(m_save);
    }
    layout->addStretch(1);

    auto *submitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    submitKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(submitKey, &QShortcut::activated, this, &VerificationZoneEditorScreen::startSave);
    refresh();
    m_name->edit()->setFocus();
}

GeofenceBoundaryEditor *VerificationZoneEditorScreen::boundaryBlock()
{
    GeofenceBoundaryEditor::Inputs inputs;
    inputs.boundaryType = m_form.geofenceType;
    inputs.onTypeChanged = [this](DepotGeofenceType type) {
        m_form.geofenceType = type;
        // From the event loop: the choice that called is the block's own.
        QMetaObject::invokeMethod(this, &VerificationZoneEditorScreen::refresh,
                                  Qt::QueuedConnection);
    };
    inputs.texts = {&m_form.latitude, &m_form.longitude, &m_form.radius, &m_form.tolerance};
    inputs.vertices = m_form.vertices;
    inputs.onUseCurrentLocation = [this] {
        platform::runDetached(useCurrentLocation(), QStringLiteral("zone editor location"));
    };
    inputs.onEditShape = [this] {
        platform::runDetached(openPolygonEditor(), QStringLiteral("zone editor shape"));
    };
    inputs.locating = m_locating;
    inputs.locationConfigured = BoundaryZoneRules::locationConfigured(m_form);
    inputs.locationSummary = BoundaryZoneRules::locationSummary(
        m_form, QStringLiteral("Draw the zone boundary on the map."));
    inputs.formMode = false;
    inputs.onChanged = [this] { refresh(); };
    inputs.map = m_options.map;
    if (!m_boundary)
        m_boundary = new GeofenceBoundaryEditor(std::move(inputs));
    else
        m_boundary->setInputs(std::move(inputs));
    return m_boundary;
}

void VerificationZoneEditorScreen::refresh()
{
    if (!m_save)
        return;
    m_headerSave->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving);
    boundaryBlock();
}

void VerificationZoneEditorScreen::startSave()
{
    if (m_saving || !isOpen())
        return;
    platform::runDetached(save(), QStringLiteral("verification zone save"));
}

QCoro::Task<> VerificationZoneEditorScreen::save()
{
    QPointer<VerificationZoneEditorScreen> self(this);
    m_form.name = m_name->edit()->text();
    const BoundaryZoneOutcome<DepotVerificationZone> outcome = BoundaryZoneRules::verificationZone(
        m_form, m_attendanceUse, m_options.zone, m_options.companyId, m_options.depotId);
    if (!outcome.zone) {
        platform::ui::showTransientMessage(window(), outcome.refusal);
        co_return;
    }
    m_saving = true;
    refresh();
    DepotVerificationZoneService service = m_options.zoneService;
    QString failure;
    std::optional<DepotVerificationZone> stored;
    try {
        stored = co_await service.saveZone(*outcome.zone);
    } catch (const std::exception &error) {
        failure = vzes::zoneEditorFailureText(error);
    }
    if (!self || !isOpen())
        co_return;
    m_saving = false;
    if (stored) {
        m_result = std::move(stored);
        finish();
        co_return;
    }
    platform::ui::showTransientMessage(window(), failure);
    refresh();
}

QCoro::Task<> VerificationZoneEditorScreen::useCurrentLocation()
{
    if (m_locating)
        co_return;
    QPointer<VerificationZoneEditorScreen> self(this);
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
    if (fix.errorType() == LocationErrorType::permissionPermanentlyDenied) {
        co_await LocationPermissionCoordinator::openAppSettings();
        if (!self || !isOpen())
            co_return;
    }
    platform::ui::showTransientMessage(window(), GeofenceBoundaryEditor::locationFailureText(fix));
}

QCoro::Task<> VerificationZoneEditorScreen::openPolygonEditor()
{
    QPointer<VerificationZoneEditorScreen> self(this);
    m_form.name = m_name->edit()->text();
    DepotPolygonEditorScreen::Options options;
    options.centre = BoundaryZoneRules::mapCentre(m_form);
    options.vertices = m_form.vertices;
    const QString name = m_form.name.trimmed();
    options.name = name.isEmpty() ? QStringLiteral("Verification zone") : name;
    options.locationService = m_options.locationService;
    options.map = m_options.map;
    options.dialogs = m_options.dialogs;
    const std::optional<QList<GeoCoordinate>> drawn
        = co_await DepotPolygonEditorScreen::open(this, std::move(options), Presentation::page);
    if (!self || !isOpen() || !drawn)
        co_return;
    m_form.vertices = *drawn;
    const GeoCoordinate centre = PolygonGeometry::centroidOf(*drawn);
    m_form.latitude = BoundaryNumberText::coordinate(centre.latitude);
    m_form.longitude = BoundaryNumberText::coordinate(centre.longitude);
    refresh();
}
