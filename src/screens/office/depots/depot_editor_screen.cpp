#include "screens/office/depots/depot_editor_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "sites/boundary_number_text.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

namespace depot_editor_screen_detail {

QString zoneUseLabel(AttendanceBoundaryUse use)
{
    switch (use) {
    case AttendanceBoundaryUse::clockIn:
        return QStringLiteral("Clock in");
    case AttendanceBoundaryUse::clockOut:
        return QStringLiteral("Clock out");
    case AttendanceBoundaryUse::both:
        break;
    }
    return QStringLiteral("Clock in and out");
}

// "<use> · <type> · <summary> • <state>".
QString zoneLine(const DepotVerificationZone &zone)
{
    return QStringLiteral("%1 · %2 · %3 • %4")
        .arg(zoneUseLabel(zone.attendanceUse), zone.boundaryTypeLabel(),
             DepotVerificationZoneService::geofenceSummary(zone),
             zone.active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
}

QLabel *editorTextLabel(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(OfficePalette::css(color)));
    return label;
}

const char *fieldObjectName(DepotEditorField field)
{
    switch (field) {
    case DepotEditorField::name:
        return "nameEdit";
    case DepotEditorField::grace:
        return "graceEdit";
    case DepotEditorField::clockInEarly:
        return "clockInEarlyEdit";
    case DepotEditorField::clockInLate:
        return "clockInLateEdit";
    case DepotEditorField::clockOutEarly:
        return "clockOutEarlyEdit";
    case DepotEditorField::clockOutLate:
        return "clockOutLateEdit";
    case DepotEditorField::radius:
        return "radiusEdit";
    case DepotEditorField::tolerance:
        return "toleranceEdit";
    case DepotEditorField::latitude:
        return "latitudeEdit";
    case DepotEditorField::longitude:
        break;
    }
    return "longitudeEdit";
}

} // namespace depot_editor_screen_detail

namespace des = depot_editor_screen_detail;

DepotEditorScreen::DepotEditorScreen(Options options, QWidget *parent)
    : OfficeOverlayPage(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("depotEditorScreen"));
    m_state.given = m_options.depot;
    m_state.fields
        = DepotEditorFields::forDepot(m_options.draft ? m_options.draft : m_options.depot);
    setStyleSheet(QStringLiteral("DepotEditorScreen { background: %1; }")
                      .arg(OfficePalette::css(officeDepotEditorsWorkspace())));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("depotEditorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("depotEditorList"));
    list->setStyleSheet(QStringLiteral("#depotEditorList { background: transparent; }"));
    m_contentLayout = new QVBoxLayout(list);
    m_contentLayout->setContentsMargins(24, 20, 24, 20);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);

    auto *save = new QPushButton(QStringLiteral("Save depot"));
    save->setObjectName(QStringLiteral("saveDepotButton"));
    connect(save, &QPushButton::clicked, this, &DepotEditorScreen::submit);
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(24, 8, 24, 16);
    bottom->addWidget(save);
    outer->addLayout(bottom);

    auto *submitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    submitKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(submitKey, &QShortcut::activated, this, &DepotEditorScreen::submit);

    if (m_state.isExisting())
        platform::runDetached(loadVerificationZones(m_state.given->id),
                              QStringLiteral("depot editor zones"));
}

DepotEditorScreen::~DepotEditorScreen() = default;

void DepotEditorScreen::opened()
{
    redraw();
}

DepotEditorState DepotEditorScreen::currentState()
{
    readFields();
    return m_state;
}

void DepotEditorScreen::readFields()
{
    DepotEditorFields &f = m_state.fields;
    const std::pair<DepotEditorField, QString *> texts[] = {
        {DepotEditorField::name, &f.name},
        {DepotEditorField::grace, &f.grace},
        {DepotEditorField::clockInEarly, &f.clockInEarly},
        {DepotEditorField::clockInLate, &f.clockInLate},
        {DepotEditorField::clockOutEarly, &f.clockOutEarly},
        {DepotEditorField::clockOutLate, &f.clockOutLate},
        {DepotEditorField::radius, &f.radius},
        {DepotEditorField::tolerance, &f.tolerance},
        {DepotEditorField::latitude, &f.latitude},
        {DepotEditorField::longitude, &f.longitude},
    };
    for (const auto &[which, text] : texts) {
        const QPointer<OfficeDepotEditorField> holder = m_fields.value(int(which));
        if (holder)
            *text = holder->edit()->text();
    }
    if (QLineEdit *address = findChild<QLineEdit *>(QStringLiteral("addressEdit")))
        f.address = address->text();
}

OfficeDepotEditorField *DepotEditorScreen::field(DepotEditorField which, const QString &label,
                                                 const QString &text, const QString &helper)
{
    auto *holder = new OfficeDepotEditorField(label, text, helper);
    holder->edit()->setObjectName(QLatin1String(des::fieldObjectName(which)));
    for (const DepotEditorFieldError &error : std::as_const(m_errors)) {
        if (error.field == which)
            holder->setError(error.message);
    }
    connect(holder->edit(), &QLineEdit::returnPressed, this, &DepotEditorScreen::submit);
    m_fields.insert(int(which), holder);
    return holder;
}

QWidget *DepotEditorScreen::detailsSection()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(field(DepotEditorField::name, QStringLiteral("Name"), m_state.fields.name));
    auto *address = new OfficeDepotEditorField(QStringLiteral("Address / location label"),
                                               m_state.fields.address);
    address->edit()->setObjectName(QStringLiteral("addressEdit"));
    connect(address->edit(), &QLineEdit::returnPressed, this, &DepotEditorScreen::submit);
    layout->addWidget(address);
    return new OfficeDepotEditorsSection(QStringLiteral("Depot details"), QString(), body,
                                         QMargins(16, 14, 16, 16));
}

QWidget *DepotEditorScreen::settingsSection()
{
    const DepotEditorFields &f = m_state.fields;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(16, 14, 16, 4);
    fields->setSpacing(12);
    fields->addWidget(
        field(DepotEditorField::grace, QStringLiteral("Grace period (min)"), f.grace));
    fields->addWidget(field(DepotEditorField::clockInEarly,
                            QStringLiteral("Clock-in opens (min before start)"), f.clockInEarly,
                            QStringLiteral("Blank uses the company early-arrival window.")));
    fields->addWidget(field(DepotEditorField::clockInLate,
                            QStringLiteral("Clock-in closes (min after start)"), f.clockInLate,
                            QStringLiteral("Blank keeps clock-in open until the shift ends.")));
    fields->addWidget(field(DepotEditorField::clockOutEarly,
                            QStringLiteral("Clock-out opens (min before end)"), f.clockOutEarly,
                            QStringLiteral("Blank uses 45 minutes.")));
    fields->addWidget(field(DepotEditorField::clockOutLate,
                            QStringLiteral("Clock-out closes (min after end)"), f.clockOutLate,
                            QStringLiteral("Blank uses 120 minutes.")));
    layout->addLayout(fields);
    OfficeDepotEditorsSwitchRow::Options require;
    require.title = QStringLiteral("Require geofence for automatic check-in");
    require.subtitle = QStringLiteral("Always required when a depot geofence is configured.");
    require.value = true;
    require.divider = true;
    layout->addWidget(new OfficeDepotEditorsSwitchRow(std::move(require)));
    OfficeDepotEditorsSwitchRow::Options active;
    active.title = QStringLiteral("Active");
    active.value = f.active;
    active.onChanged = [this](bool value) {
        readFields();
        m_state.fields.active = value;
        // Redrawn from the event loop: the switch that called is part of what is rebuilt.
        QMetaObject::invokeMethod(this, &DepotEditorScreen::redraw, Qt::QueuedConnection);
    };
    auto *activeRow = new OfficeDepotEditorsSwitchRow(std::move(active));
    activeRow->toggle()->setObjectName(QStringLiteral("activeSwitch"));
    layout->addWidget(activeRow);
    return new OfficeDepotEditorsSection(QStringLiteral("Depot settings"), QString(), body);
}

QWidget *DepotEditorScreen::zonesSection()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (m_zonesLoading) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("zonesProgressBar"));
        bar->setRange(0, 0);
        bar->setFixedHeight(4);
        bar->setTextVisible(false);
        layout->addWidget(bar);
    } else if (m_state.zones.isEmpty()) {
        layout->addWidget(des::editorTextLabel(
            QStringLiteral("No verification zones yet. Add a clock-in area and a clock-out area "
                           "(they can be the same zone used for both)."),
            13, QFont::Normal, OfficePalette::slate));
    } else {
        for (const DepotVerificationZone &zone : std::as_const(m_state.zones)) {
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("verificationZoneRow"));
            auto *texts = new QVBoxLayout(row);
            texts->setContentsMargins(0, 0, 0, 0);
            texts->setSpacing(2);
            texts->addWidget(
                des::editorTextLabel(zone.name, 14, QFont::DemiBold, OfficePalette::ink));
            QLabel *line = des::editorTextLabel(des::zoneLine(zone), 12, QFont::Normal,
                                                OfficePalette::slate);
            line->setObjectName(QStringLiteral("zoneSummaryLabel"));
            texts->addWidget(line);
            layout->addWidget(row);
        }
    }
    auto *section = new OfficeDepotEditorsSection(
        QStringLiteral("Verification Zones"),
        QStringLiteral("Configure one or more verification zones for this site. Drivers are "
                       "verified when they enter any active zone. When no active zones exist, "
                       "the legacy depot geofence is used temporarily."),
        body, QMargins(16, 12, 16, 14));
    section->setObjectName(QStringLiteral("verificationZonesSection"));
    return section;
}

QList<QWidget *> DepotEditorScreen::rightColumn()
{
    QList<QWidget *> blocks;
    const bool existing = m_state.isExisting();
    const bool legacy = DepotEditorRules::showLegacyCompatibilitySection(m_state);
    if (!existing) {
        blocks.append(officeDepotEditorsNotice(
            QStringLiteral("After saving this depot, add at least one verification zone so "
                           "drivers can be verified on arrival. Automatic attendance stays "
                           "unavailable until an active zone exists.")));
    } else {
        blocks.append(zonesSection());
    }
    if (legacy) {
        // The legacy block's own controls come with the boundary editors; until then the
        // section says what the depot still relies on.
        auto *summary = des::editorTextLabel(DepotEditorRules::locationSummary(m_state.fields), 13,
                                             QFont::Normal, OfficePalette::ink);
        summary->setObjectName(QStringLiteral("locationSummaryLabel"));
        auto *section = new OfficeDepotEditorsSection(
            QStringLiteral("LEGACY GEOFENCE (COMPATIBILITY)"),
            QStringLiteral("This depot still uses the previous single-depot geofence. Convert it "
                           "to a verification zone, or add new zones above. Legacy data is kept "
                           "until you convert."),
            summary, QMargins(16, 12, 16, 14));
        section->setObjectName(QStringLiteral("legacyGeofenceSection"));
        blocks.append(section);
    } else if (existing && m_state.zones.isEmpty()) {
        blocks.append(officeDepotEditorsNotice(
            QStringLiteral("No verification zones configured. Add at least one active zone "
                           "before drivers can be verified automatically."),
            QStringLiteral("info"), true));
    } else if (!m_state.zones.isEmpty()) {
        blocks.append(officeDepotEditorsNotice(
            QStringLiteral("Attendance areas are configured per verification zone above. "
                           "Legacy depot geofence data is retained for compatibility only.")));
    }
    return blocks;
}

void DepotEditorScreen::redraw()
{
    readFields();
    m_fields.clear();
    if (m_content) {
        m_contentLayout->removeWidget(m_content);
        platform::ui::retireWidget(m_content);
    }
    m_content = new QWidget;
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("headerSaveButton"));
    connect(save, &QPushButton::clicked, this, &DepotEditorScreen::submit);
    const bool desktop = OfficeShellScope::useDesktopChrome(parentWidget());
    auto *header = new OfficeDepotEditorsPageHeader(DepotEditorRules::title(m_state),
                                                    DepotEditorRules::subtitle(m_state), {save},
                                                    false, !desktop, this);
    layout->addWidget(header);
    QWidget *details = detailsSection();
    QWidget *settings = settingsSection();
    const QList<QWidget *> right = rightColumn();
    if (desktop) {
        layout->addWidget(new OfficeDesktopColumns({details, settings}, right));
    } else {
        layout->addWidget(details);
        for (QWidget *block : right)
            layout->addWidget(block);
        layout->addWidget(settings);
    }
    layout->addStretch(1);
    m_contentLayout->addWidget(m_content);
}

void DepotEditorScreen::submit()
{
    if (!isOpen())
        return;
    readFields();
    m_errors = DepotEditorRules::fieldErrors(m_state);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (!it.value())
            continue;
        QString message;
        for (const DepotEditorFieldError &error : std::as_const(m_errors)) {
            if (int(error.field) == it.key())
                message = error.message;
        }
        it.value()->setError(message);
    }
    if (!m_errors.isEmpty())
        return;
    DepotEditorSaveResult built = DepotEditorRules::buildDepot(m_state);
    if (!built.depot) {
        platform::ui::showTransientMessage(window(), built.refusal);
        return;
    }
    m_result = std::move(built.depot);
    finish();
}

QCoro::Task<> DepotEditorScreen::loadVerificationZones(QString depotId)
{
    QPointer<DepotEditorScreen> self(this);
    m_zonesLoading = true;
    if (isOpen())
        redraw();
    DepotVerificationZoneService service = m_zoneService;
    try {
        QList<DepotVerificationZone> zones = co_await service.getZonesForDepot(depotId);
        if (!self)
            co_return;
        m_state.zones = std::move(zones);
    } catch (const std::exception &) {
        // A failed load keeps the previous list; nothing is shown for it.
    }
    if (!self)
        co_return;
    m_zonesLoading = false;
    if (isOpen())
        redraw();
}

QCoro::Task<> DepotEditorScreen::useCurrentLocation()
{
    if (m_locating)
        co_return;
    QPointer<DepotEditorScreen> self(this);
    readFields();
    m_locating = true;
    m_state.fields.locationSummaryOverride.reset();
    m_lastLocationFailure.reset();
    if (isOpen())
        redraw();
    std::shared_ptr<LocationService> service = m_options.locationService
        ? std::shared_ptr<LocationService>(m_options.locationService())
        : std::shared_ptr<LocationService>(createDefaultLocationService());
    const LocationResult fix = co_await service->getCurrentLocation(250.0, std::chrono::seconds(8));
    if (!self || !isOpen())
        co_return;
    readFields();
    m_locating = false;
    if (!fix.isSuccess()) {
        m_state.fields.locationSummaryOverride = fix.userMessage();
        m_lastLocationFailure = fix;
        platform::ui::showTransientMessage(window(), fix.userMessage());
    } else {
        const GeoLocation &position = *fix.location();
        m_state.fields.latitude = BoundaryNumberText::coordinate(position.latitude);
        m_state.fields.longitude = BoundaryNumberText::coordinate(position.longitude);
        m_state.fields.locationSummaryOverride
            = DepotEditorRules::locationCapturedSummary(position.accuracyMetres);
        m_lastLocationFailure.reset();
    }
    // The texts were set in the state, so the redraw must not read the old ones back.
    m_fields.clear();
    redraw();
}
