/*
 * Shows and edits one depot on an overlay page and manages its verification zones. m_state holds
 * the truth between redraws: readFields copies the widgets' texts into it, and redraw throws the
 * content away and builds it again from it. Code that changes the state therefore reads the fields
 * first and redraws afterwards. Depot edits wait for submit, which checks them and hands back a
 * depot, while zone changes go straight to the zone service and are followed by a reload. Each
 * coroutine that waits holds a QPointer to the screen, because the page can close or be destroyed
 * meanwhile.
 */
#include "screens/office/depots/depot_editor_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/depots/depot_polygon_editor_screen.h"
#include "screens/office/depots/verification_zone_editor_screen.h"
#include "sites/boundary_number_text.h"
#include "sites/plimsorra_map_tiles.h"
#include "sites/polygon_geometry.h"
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

namespace depot_editor_screen_detail {

// The both case leaves the switch and shares the final return, so every value yields a label.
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
    // One arg call fills all four places in a single pass, so a zone text that happens to contain
    // "%1" is not mistaken for a placeholder, as it could be with chained calls.
    return QStringLiteral("%1 · %2 · %3 • %4")
        .arg(zoneUseLabel(zone.attendanceUse), zone.boundaryTypeLabel(),
             DepotVerificationZoneService::geofenceSummary(zone),
             zone.active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
}

// The colour is repeated as the label's own style sheet, which in Qt takes precedence over a
// colour from a parent's sheet.
QLabel *editorTextLabel(const QString &text, int size, AppWeight::Weight weight,
                        const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(color)));
    return label;
}

// Gives each validated field a fixed object name by which it can be found in the widget tree. The
// address is not in the enum, so detailsSection names it itself.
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

// An error of the platform's own type carries a message made to be shown. For others the what()
// text is used, read as UTF-8.
QString editorFailureText(const std::exception &error)
{
    const auto *known = dynamic_cast<const platform::Error *>(&error);
    return known ? known->message() : QString::fromUtf8(error.what());
}

QToolButton *zoneIconButton(const QString &icon, const QString &name, const char *objectName)
{
    return officeDepotEditorsIconButton(icon, name, objectName, AppPalette::brandBlue, 32);
}

// The label is a plain character pointer so that the table below can be constexpr; it becomes a
// QString when the combo box is filled.
struct VerificationModeChoice
{
    DepotVerificationMode mode;
    const char *label;
};

// The order is the order in the combo box. Each item also carries its mode as data, so moving a
// row does not change what gets stored, but a mode missing here would leave the box with nothing
// selected.
constexpr VerificationModeChoice kVerificationModes[] = {
    {DepotVerificationMode::geofenceOnly, "Geofence only"},
    {DepotVerificationMode::geofenceOrBluetooth, "Geofence or Bluetooth"},
    {DepotVerificationMode::geofenceAndBluetooth,
     "Geofence and Bluetooth (both required when hardware available)"},
    {DepotVerificationMode::anyVerifiedMethod, "Any verified method"},
};

// The most active zones a depot may have.
constexpr qsizetype kMaximumActiveZones = 20;

} // namespace depot_editor_screen_detail

namespace des = depot_editor_screen_detail;

// Sets up the fixed frame only: scroll column, bottom button and shortcut. The sections are built
// by redraw, first called from opened. m_dialogs points at the caller's dialogs or at the screen's
// own, so later code uses it without a null check.
DepotEditorScreen::DepotEditorScreen(Options options, QWidget *parent)
    : OfficeOverlayPage(parent)
    , m_options(std::move(options))
    , m_ownDialogs(this)
    , m_dialogs(m_options.dialogs ? m_options.dialogs : &m_ownDialogs)
{
    setObjectName(QStringLiteral("depotEditorScreen"));
    m_state.given = m_options.depot;
    // A draft fills the fields, but given and m_storedFields come from the depot. A draft that
    // differs from the depot thus counts as unsaved from the start, and the title still shows the
    // stored name.
    m_state.fields
        = DepotEditorFields::forDepot(m_options.draft ? m_options.draft : m_options.depot);
    m_storedFields = DepotEditorFields::forDepot(m_options.depot);
    setStyleSheet(QStringLiteral("DepotEditorScreen { background: %1; }")
                      .arg(AppPalette::css(officeDepotEditorsWorkspace())));

    m_contentLayout = officeDepotEditorsScrollColumn(this, QStringLiteral("depotEditorScroll"),
                                                     QStringLiteral("depotEditorList"));
    // The cast is unchecked, so officeDepotEditorsScrollColumn has to give this page a
    // QVBoxLayout.
    auto *outer = static_cast<QVBoxLayout *>(layout());

    auto *save = new QPushButton(QStringLiteral("Save depot"));
    save->setObjectName(QStringLiteral("saveDepotButton"));
    connect(save, &QPushButton::clicked, this, &DepotEditorScreen::submit);
    // This button sits in the outer layout under the scroll area, so it stays in view while the
    // content scrolls and is not rebuilt by redraw.
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(AppSpacing::xl, AppSpacing::sm, AppSpacing::xl, AppSpacing::lg);
    bottom->addWidget(save);
    outer->addLayout(bottom);

    auto *submitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // Ctrl+S works while the focus is in this page or one of its children, so it does not fire for
    // another page in the same window.
    submitKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(submitKey, &QShortcut::activated, this, &DepotEditorScreen::submit);

    // Only a stored depot has an id to load zones for. The load can end before or after the page
    // opens: it redraws only an open page, and opened draws whatever has arrived by then.
    if (m_state.isExisting())
        platform::runDetached(loadVerificationZones(m_state.given->id),
                              QStringLiteral("depot editor zones"));
}

DepotEditorScreen::~DepotEditorScreen() = default;

void DepotEditorScreen::opened()
{
    redraw();
}

// The texts are read first because typing alone does not reach m_state; without that, fresh edits
// would go unnoticed.
bool DepotEditorScreen::hasUnsavedChanges()
{
    readFields();
    return DepotEditorRules::hasChanges(m_storedFields, m_state.fields);
}

// Returns a copy that includes what is typed at this moment, not the state as of the last redraw.
DepotEditorState DepotEditorScreen::currentState()
{
    readFields();
    return m_state;
}

// Copies the text of each field that has a live widget. A field that is not on the page keeps its
// last value in the state, which is how boundary values survive while the legacy section is
// hidden.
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
        // A field that was not registered, or whose widget has been destroyed, gives a null
        // pointer here and is skipped.
        const QPointer<OfficeDepotEditorField> holder = m_fields.value(int(which));
        if (holder)
            *text = holder->edit()->text();
    }
    // The address has no check and so no entry in m_fields; it is found by object name.
    if (QLineEdit *address = findChild<QLineEdit *>(QStringLiteral("addressEdit")))
        f.address = address->text();
}

// Builds one field, shows any message still due and registers it in m_fields, where readFields and
// submit find it. An earlier widget under the same key is replaced in the map.
OfficeDepotEditorField *DepotEditorScreen::field(DepotEditorField which, const QString &label,
                                                 const QString &text, const QString &helper)
{
    auto *holder = new OfficeDepotEditorField(label, text, helper);
    holder->edit()->setObjectName(QLatin1String(des::fieldObjectName(which)));
    holder->setError(errorFor(which));
    connect(holder->edit(), &QLineEdit::returnPressed, this, &DepotEditorScreen::submit);
    // Fields are checked on saving only, but a message the text no longer earns goes at once.
    connect(holder->edit(), &QLineEdit::textEdited, this, [this, which] {
        // The state has to be current before errorFor judges it. After a failed save with "abc" as
        // the grace period, "ab" still fails and the message stays, while "10" passes and clears
        // it.
        readFields();
        if (!errorFor(which).isEmpty())
            return;
        // Dropping the entry means that bad text typed later stays unmarked until the next save.
        m_errors.removeIf(
            [which](const DepotEditorFieldError &error) { return error.field == which; });
        if (const QPointer<OfficeDepotEditorField> shown = m_fields.value(int(which)))
            shown->setError(QString());
    });
    m_fields.insert(int(which), holder);
    return holder;
}

QString DepotEditorScreen::errorFor(DepotEditorField which) const
{
    // The message of the last save, while the field's text still fails its check: one the
    // user has since put right does not come back when the page is redrawn.
    bool failedOnSave = false;
    for (const DepotEditorFieldError &error : std::as_const(m_errors))
        failedOnSave = failedOnSave || error.field == which;
    if (!failedOnSave)
        return {};
    QString message;
    // The check runs again, so the message fits the present text: a radius that failed as "abc"
    // and now reads "5" is redrawn with the range message, not the one about entering a number.
    for (const DepotEditorFieldError &error : DepotEditorRules::fieldErrors(m_state)) {
        if (error.field == which)
            message = error.message;
    }
    return message;
}

QWidget *DepotEditorScreen::detailsSection()
{
    auto *body = new QWidget;
    QVBoxLayout *layout = OfficeLayouts::column(body, 12);
    layout->addWidget(field(DepotEditorField::name, QStringLiteral("Name"), m_state.fields.name));
    // Made without field() because the address is not validated; Return still submits as in the
    // other fields.
    auto *address = new OfficeDepotEditorField(QStringLiteral("Address / location label"),
                                               m_state.fields.address);
    address->edit()->setObjectName(QStringLiteral("addressEdit"));
    connect(address->edit(), &QLineEdit::returnPressed, this, &DepotEditorScreen::submit);
    layout->addWidget(address);
    return new OfficeDepotEditorsSection(QStringLiteral("Depot details"), QString(), body,
                                         QMargins(16, 14, 16, 16));
}

// The grace period must be filled in, while the four window fields may be blank; their helper
// texts say what applies then.
QWidget *DepotEditorScreen::settingsSection()
{
    const DepotEditorFields &f = m_state.fields;
    auto *body = new QWidget;
    QVBoxLayout *layout = OfficeLayouts::column(body, 12);
    auto *fields = new QVBoxLayout;
    fields->setContentsMargins(AppSpacing::lg, 14, AppSpacing::lg, AppSpacing::xs);
    fields->setSpacing(AppSpacing::md);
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
    // This row gets no onChanged handler and a fixed value: buildDepot writes true whatever
    // happens here, so the row only informs.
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

// Shows one of three bodies: a progress bar while loading, a hint when there are no zones, or the
// rows. The add button is left out during a load, so nobody starts a new zone against a list about
// to be replaced.
QWidget *DepotEditorScreen::zonesSection()
{
    auto *body = new QWidget;
    QVBoxLayout *layout = OfficeLayouts::column(body, 10);
    if (m_zonesLoading) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("zonesProgressBar"));
        // An equal minimum and maximum of 0 makes Qt show a busy bar without a percentage.
        bar->setRange(0, 0);
        bar->setFixedHeight(4);
        bar->setTextVisible(false);
        layout->addWidget(bar);
    } else if (m_state.zones.isEmpty()) {
        layout->addWidget(des::editorTextLabel(
            QStringLiteral("No verification zones yet. Add a clock-in area and a clock-out area "
                           "(they can be the same zone used for both)."),
            AppType::label, AppWeight::regular, AppPalette::slate));
    } else {
        for (qsizetype i = 0; i < m_state.zones.size(); ++i) {
            layout->addWidget(zoneRow(m_state.zones.at(i)));
            // Dividers go between rows only, so three zones get two.
            if (i + 1 < m_state.zones.size())
                layout->addWidget(OfficeAdminTable::divider());
        }
    }
    if (!m_zonesLoading) {
        // Only active zones count towards the limit. With 25 zones of which 19 are active the
        // button works; with 20 active it is disabled.
        const qsizetype active
            = std::count_if(m_state.zones.cbegin(), m_state.zones.cend(),
                            [](const DepotVerificationZone &zone) { return zone.active; });
        auto *add
            = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::brandBlue),
                              QStringLiteral("Add verification zone"));
        add->setObjectName(QStringLiteral("addZoneButton"));
        add->setAccessibleName(QStringLiteral("Add verification zone"));
        add->setEnabled(active < des::kMaximumActiveZones);
        // No zone means the editor starts a new one.
        connect(add, &QPushButton::clicked, this, [this] { editVerificationZone(std::nullopt); });
        layout->addWidget(add, 0, Qt::AlignLeft);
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

// A new depot gets only the notice about adding zones later. A stored one gets the zone list,
// followed by the legacy section while that applies, by a warning when there are neither zones nor
// a legacy boundary, or by the note on retained data once zones exist.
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
        blocks.append(legacySection());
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

// Rebuilds the page from m_state. The order matters: texts are read while the old widgets are
// still registered, the boundary block is lifted out before the old content goes, and it is
// deleted at the end only if the new content did not take it back. Callers that put new texts into
// the state clear m_fields first, which keeps readFields from overwriting them.
void DepotEditorScreen::redraw()
{
    readFields();
    // The holders belong to the content about to be retired; the sections built below register new
    // ones.
    m_fields.clear();
    // The boundary block outlives the redraw, so its map keeps its view.
    if (m_boundary)
        m_boundary->setParent(nullptr);
    // On the first call there is no content yet. Later the old content leaves the layout before
    // its replacement is added, so the two do not share the column.
    if (m_content) {
        m_contentLayout->removeWidget(m_content);
        platform::ui::retireWidget(m_content);
    }
    m_content = new QWidget;
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::lg);
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("headerSaveButton"));
    connect(save, &QPushButton::clicked, this, &DepotEditorScreen::submit);
    // Decides both the header form and the arrangement below, so the two always match.
    const bool desktop = OfficeShellScope::useDesktopChrome(parentWidget());
    OfficePageHeader::Options headerOptions;
    headerOptions.title = DepotEditorRules::title(m_state);
    headerOptions.subtitle = DepotEditorRules::subtitle(m_state);
    headerOptions.actions = {save};
    headerOptions.variant = OfficePageHeader::Variant::editor;
    headerOptions.compact = !desktop;
    headerOptions.editorPage = this;
    auto *header = new OfficePageHeader(std::move(headerOptions), this);
    layout->addWidget(header);
    QWidget *details = detailsSection();
    QWidget *settings = settingsSection();
    const QList<QWidget *> right = rightColumn();
    // Wide pages put details and settings in one column and the zone blocks in the other. Narrow
    // pages have a single column with the zone blocks between details and settings.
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
    // Still without a parent means that legacySection was not built this time. No widget owns the
    // block then, so it has to be deleted here, and the next legacy section makes a new one.
    if (m_boundary && m_boundary->parent() == nullptr) {
        delete m_boundary.data();
        m_boundary = nullptr;
    }
}

// Reached from both save buttons, Return in a field and Ctrl+S. The open check keeps a late signal
// from finishing a page that has already closed.
void DepotEditorScreen::submit()
{
    if (!isOpen())
        return;
    readFields();
    m_errors = DepotEditorRules::fieldErrors(m_state);
    // Every registered field is set, including those that passed: an empty message clears what an
    // earlier save left behind.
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
    // A refusal concerns the boundary as a whole and has no field of its own, so it is shown as a
    // passing message and the page stays open with its edits.
    if (!built.depot) {
        platform::ui::showTransientMessage(window(), built.refusal);
        return;
    }
    // The result is stored before finish() closes the page, so that it is in place by then.
    m_result = std::move(built.depot);
    finish();
}

// Loads the zones and redraws at the start and at the end, each time only if the page is open. The
// id is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> DepotEditorScreen::loadVerificationZones(QString depotId)
{
    QPointer<DepotEditorScreen> self(this);
    m_zonesLoading = true;
    if (isOpen())
        redraw();
    // A copy of the service lives in the coroutine's own frame, so the call does not depend on the
    // screen's member while it waits.
    DepotVerificationZoneService service = m_zoneService;
    try {
        QList<DepotVerificationZone> zones = co_await service.getZonesForDepot(depotId);
        if (!self)
            co_return;
        // The flag is raised together with the list; canConvertLegacyGeofence relies on it to know
        // that the list is real and not merely empty.
        m_state.zones = std::move(zones);
        m_zonesLoaded = true;
    } catch (const std::exception &error) {
        // The previous list stays; with the list unknown nothing may be converted.
        if (!self)
            co_return;
        m_zonesLoaded = false;
        if (isOpen())
            platform::ui::showTransientMessage(window(), des::editorFailureText(error));
    }
    if (!self)
        co_return;
    // Success and failure both come through here, so the progress bar goes away either way.
    m_zonesLoading = false;
    if (isOpen())
        redraw();
}

// Fills the centre from the device's position. m_locating turns away a second request while one is
// running, and it is also passed to the boundary block through its inputs.
QCoro::Task<> DepotEditorScreen::useCurrentLocation()
{
    if (m_locating)
        co_return;
    QPointer<DepotEditorScreen> self(this);
    readFields();
    m_locating = true;
    // An old outcome must not stand beside a new attempt, so the summary falls back to its
    // ordinary text until the fix arrives.
    m_state.fields.locationSummaryOverride.reset();
    m_lastLocationFailure.reset();
    if (isOpen())
        redraw();
    const LocationResult fix = co_await officeDepotEditorsLocate(m_options.locationService);
    if (!self || !isOpen())
        co_return;
    // The user may have typed while the position was being found. This is the last read of the
    // registered fields before m_fields is cleared below, so without it that typing would be lost.
    readFields();
    m_locating = false;
    if (!fix.isSuccess()) {
        // The failure text is shown twice on purpose: the passing message disappears, while the
        // override keeps the reason in the summary line. The coordinates stay as they were.
        const QString failure = fix.userMessage();
        m_state.fields.locationSummaryOverride = failure;
        m_lastLocationFailure = fix;
        platform::ui::showTransientMessage(window(), failure);
    } else {
        // The location is dereferenced without a test of its own, so it depends on isSuccess
        // having been checked above.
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

// Qt drops a queued call when its receiver is destroyed first, so no guard on the screen is
// needed.
void DepotEditorScreen::redrawLater()
{
    // From the event loop: the control that asked is part of what is rebuilt.
    QMetaObject::invokeMethod(this, &DepotEditorScreen::redraw, Qt::QueuedConnection);
}

// Builds one row with its edit, activate or deactivate, and delete buttons. The button handlers
// capture the zone by value, since a reload replaces m_state.zones while a handler may still be
// waiting to run.
QWidget *DepotEditorScreen::zoneRow(const DepotVerificationZone &zone)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("verificationZoneRow"));
    row->setProperty("zoneId", zone.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    QLabel *name
        = des::editorTextLabel(zone.name, AppType::body, AppWeight::semiBold, AppPalette::ink);
    name->setObjectName(QStringLiteral("zoneNameLabel"));
    texts->addWidget(name);
    QLabel *line = des::editorTextLabel(des::zoneLine(zone), AppType::caption, AppWeight::regular,
                                        AppPalette::slate);
    line->setObjectName(QStringLiteral("zoneSummaryLabel"));
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    QToolButton *edit = des::zoneIconButton(QStringLiteral("edit"), QStringLiteral("Edit zone"),
                                            "editZoneButton");
    // Icon and name tell what a click will do, not the present state: an active zone shows the
    // pause icon.
    QToolButton *toggle = zone.active
        ? des::zoneIconButton(QStringLiteral("pause_circle"), QStringLiteral("Deactivate zone"),
                              "toggleZoneButton")
        : des::zoneIconButton(QStringLiteral("play_circle"), QStringLiteral("Activate zone"),
                              "toggleZoneButton");
    QToolButton *remove = des::zoneIconButton(QStringLiteral("delete"),
                                              QStringLiteral("Delete zone"), "deleteZoneButton");
    layout->addWidget(edit);
    layout->addWidget(toggle);
    layout->addWidget(remove);
    connect(edit, &QToolButton::clicked, this, [this, zone] { editVerificationZone(zone); });
    connect(toggle, &QToolButton::clicked, this, [this, zone] {
        platform::runDetached(toggleZoneActive(zone), QStringLiteral("zone activation"));
    });
    connect(remove, &QToolButton::clicked, this, [this, zone] {
        platform::runDetached(deleteVerificationZone(zone), QStringLiteral("zone delete"));
    });
    return row;
}

// editZone reads the depot's id and company from given, so a depot that has not been stored yet
// stops here.
void DepotEditorScreen::editVerificationZone(std::optional<DepotVerificationZone> zone)
{
    if (!m_state.isExisting())
        return;
    platform::runDetached(editZone(std::move(zone)), QStringLiteral("zone editor"));
}

QCoro::Task<> DepotEditorScreen::editZone(std::optional<DepotVerificationZone> zone)
{
    QPointer<DepotEditorScreen> self(this);
    VerificationZoneEditorScreen::Options options;
    options.depotId = m_state.given->id;
    options.companyId = m_state.given->companyId;
    options.zone = zone;
    // Only a new zone gets the depot as a template; an existing one brings its own values.
    if (!zone)
        options.depotTemplate = m_state.given;
    options.zoneService = m_zoneService;
    options.locationService = m_options.locationService;
    options.map = m_options.map;
    options.dialogs = m_dialogs;
    const std::optional<DepotVerificationZone> saved
        = co_await VerificationZoneEditorScreen::open(this, std::move(options));
    // No zone comes back when the editor closed without saving, and then there is nothing to
    // reload.
    if (!self || !isOpen() || !saved)
        co_return;
    // The list is read again from the service instead of being patched here, so the rows show what
    // was stored.
    co_await loadVerificationZones(m_state.given->id);
}

// Asks first, then deletes, then reloads. The question differs for an active zone, where it
// suggests deactivating before deleting, but confirming deletes the zone in either case.
QCoro::Task<> DepotEditorScreen::deleteVerificationZone(DepotVerificationZone zone)
{
    QPointer<DepotEditorScreen> self(this);
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Delete verification zone?");
    request.text = zone.active
        ? QStringLiteral("Deactivate \"%1\" before deleting, or confirm deletion of this active "
                         "zone.")
              .arg(zone.name)
        : QStringLiteral("Delete \"%1\"? Historical attendance records keep their zone snapshot.")
              .arg(zone.name);
    request.confirmLabel = QStringLiteral("Delete");
    request.confirmStyle = platform::ui::DialogActionStyle::destructive;
    const bool confirmed = co_await m_dialogs->confirm(request);
    // The dialog may outlast the page, so the screen is tested before any member is used again.
    if (!self || !confirmed)
        co_return;
    DepotVerificationZoneService service = m_zoneService;
    try {
        co_await service.deleteZone(zone.id);
    } catch (const std::exception &error) {
        // After a failed delete the list is left as it is, since no reload follows; the message
        // appears only if the page is still there to show it.
        if (self && isOpen())
            platform::ui::showTransientMessage(window(), des::editorFailureText(error));
        co_return;
    }
    if (!self || !isOpen())
        co_return;
    co_await loadVerificationZones(zone.depotId);
}

// Saves the whole zone as it was when its row was drawn, with only the active flag reversed. The
// row changes after the reload, so a failed save leaves the old state on screen.
QCoro::Task<> DepotEditorScreen::toggleZoneActive(DepotVerificationZone zone)
{
    QPointer<DepotEditorScreen> self(this);
    DepotVerificationZoneService service = m_zoneService;
    DepotVerificationZone flipped = zone;
    flipped.active = !zone.active;
    try {
        co_await service.saveZone(flipped);
    } catch (const std::exception &error) {
        if (self && isOpen())
            platform::ui::showTransientMessage(window(), des::editorFailureText(error));
        co_return;
    }
    if (!self || !isOpen())
        co_return;
    co_await loadVerificationZones(zone.depotId);
}

// Conversion needs a stored depot with a valid geofence that no zone already represents. The zones
// have to be loaded to judge the last point: after a failed load, or during one, an empty list
// proves nothing.
bool DepotEditorScreen::canConvertLegacyGeofence() const
{
    if (!m_state.isExisting() || !m_zonesLoaded || m_zonesLoading)
        return false;
    return PolygonGeometry::depotHasValidGeofence(*m_state.given)
        && !DepotVerificationZoneService::hasConvertedLegacyGeofence(*m_state.given, m_state.zones);
}

// Converts the depot as given, so boundary edits that are typed but not saved are not part of the
// new zone. m_converting blocks a second start and keeps the button visible but disabled.
QCoro::Task<> DepotEditorScreen::convertLegacyGeofence()
{
    if (!m_state.isExisting() || m_converting)
        co_return;
    QPointer<DepotEditorScreen> self(this);
    readFields();
    m_converting = true;
    redraw();
    DepotVerificationZoneService service = m_zoneService;
    // Depot and zones are copied into the coroutine, because the state's own list may be replaced
    // while the service works.
    const Depot depot = *m_state.given;
    const QList<DepotVerificationZone> zones = m_state.zones;
    QString failure;
    try {
        co_await service.convertLegacyGeofenceToZone(depot, zones);
        if (self && isOpen())
            co_await loadVerificationZones(depot.id);
    } catch (const std::exception &error) {
        failure = des::editorFailureText(error);
    }
    if (!self || !isOpen())
        co_return;
    platform::ui::showTransientMessage(
        window(),
        failure.isEmpty() ? QStringLiteral("Legacy geofence converted to verification zone.")
                          : failure);
    readFields();
    m_converting = false;
    redraw();
}

// Opens the drawing page over this one and takes over the shape it returns. If none comes back,
// nothing in the fields changes.
QCoro::Task<> DepotEditorScreen::openPolygonEditor()
{
    QPointer<DepotEditorScreen> self(this);
    readFields();
    const DepotEditorFields &f = m_state.fields;
    DepotPolygonEditorScreen::Options options;
    // The coordinate texts may be blank or unreadable; centreOrDefault then gets empty values and
    // chooses the starting point itself.
    options.centre = PlimsorraMapTiles::centreOrDefault(BoundaryNumberText::decimal(f.latitude),
                                                        BoundaryNumberText::decimal(f.longitude));
    options.vertices = f.polygonVertices;
    // A blank name leaves the option unset instead of passing an empty title on.
    const QString name = f.name.trimmed();
    if (!name.isEmpty())
        options.name = name;
    options.locationService = m_options.locationService;
    options.map = m_options.map;
    options.dialogs = m_dialogs;
    const std::optional<QList<GeoCoordinate>> drawn = co_await DepotPolygonEditorScreen::open(
        this, std::move(options), Presentation::fullScreenDialog);
    if (!self || !isOpen() || !drawn)
        co_return;
    readFields();
    m_state.fields.polygonVertices = *drawn;
    // The coordinate texts follow the shape's centre, so the map starts there when the drawing
    // page is opened again.
    const GeoCoordinate centre = PolygonGeometry::centroidOf(*drawn);
    m_state.fields.latitude = BoundaryNumberText::coordinate(centre.latitude);
    m_state.fields.longitude = BoundaryNumberText::coordinate(centre.longitude);
    m_state.fields.locationSummaryOverride
        = QStringLiteral("Custom perimeter saved (%1 points)").arg(drawn->size());
    // The coordinate fields on the page still hold the old centre; left registered, they would be
    // read back over the new one by the redraw.
    m_fields.clear();
    redraw();
}

// Passes the state to the boundary block and registers the block's four fields like the page's
// own. The block is made once and gets fresh inputs on later redraws.
GeofenceBoundaryEditor *DepotEditorScreen::legacyGeofenceFields()
{
    DepotEditorFields &f = m_state.fields;
    GeofenceBoundaryEditor::Inputs inputs;
    inputs.boundaryType = f.geofenceType;
    // The typed texts are read before the type changes, because the fields on show may differ
    // after the redraw.
    inputs.onTypeChanged = [this](DepotGeofenceType type) {
        readFields();
        m_state.fields.geofenceType = type;
        redrawLater();
    };
    // These are pointers into m_state.fields, not copies, so the state has to outlive their use by
    // the block.
    inputs.texts = {&f.latitude, &f.longitude, &f.radius, &f.tolerance};
    inputs.vertices = f.polygonVertices;
    inputs.onUseCurrentLocation
        = [this] { platform::runDetached(useCurrentLocation(), QStringLiteral("depot location")); };
    inputs.onEditShape
        = [this] { platform::runDetached(openPolygonEditor(), QStringLiteral("depot shape")); };
    inputs.locating = m_locating;
    inputs.lastLocationFailure = m_lastLocationFailure;
    inputs.locationConfigured = DepotEditorRules::hasLocationConfigured(f);
    inputs.locationSummary = DepotEditorRules::locationSummary(f);
    // The block gets the same checks that fieldErrors runs, so a message shown while editing and
    // one shown on saving follow one rule.
    inputs.validateRadius = &DepotEditorRules::validateRadius;
    inputs.validateTolerance = &DepotEditorRules::validateTolerance;
    inputs.validateLatitude = &DepotEditorRules::validateOptionalLatitude;
    inputs.validateLongitude = &DepotEditorRules::validateOptionalLongitude;
    inputs.formMode = true;
    inputs.onChanged = [this] { redrawLater(); };
    inputs.map = m_options.map;
    inputs.maxRadiusMetres = DepotEditorRules::maxRadiusMetres;
    if (!m_boundary)
        m_boundary = new GeofenceBoundaryEditor(std::move(inputs));
    else
        m_boundary->setInputs(std::move(inputs));
    const std::pair<DepotEditorField, OfficeDepotEditorField *> fields[] = {
        {DepotEditorField::latitude, m_boundary->latitudeField()},
        {DepotEditorField::longitude, m_boundary->longitudeField()},
        {DepotEditorField::radius, m_boundary->radiusField()},
        {DepotEditorField::tolerance, m_boundary->toleranceField()},
    };
    // Registering these fields lets readFields and submit treat them like the others. All four
    // have to exist for either boundary type, since setError is called without a null test.
    for (const auto &[which, holder] : fields) {
        holder->setError(errorFor(which));
        m_fields.insert(int(which), holder);
    }
    return m_boundary;
}

// Builds the section for a depot that still relies on its own geofence: conversion, boundary, the
// two hardware switches and the verification mode. Each control reads the fields, changes one
// choice in the state and asks for a later redraw.
QWidget *DepotEditorScreen::legacySection()
{
    auto *body = new QWidget;
    QVBoxLayout *layout = OfficeLayouts::column(body, 12);
    // During a conversion the reload makes canConvertLegacyGeofence false, so m_converting is
    // tested as well to keep the button in place.
    if (canConvertLegacyGeofence() || m_converting) {
        auto *convert
            = new QPushButton(QStringLiteral("Convert existing geofence to verification zone"));
        convert->setObjectName(QStringLiteral("convertLegacyButton"));
        convert->setAccessibleName(convert->text());
        convert->setIcon(MaterialIcons::icon(m_converting ? QStringLiteral("hourglass_top")
                                                          : QStringLiteral("transform"),
                                             18, AppPalette::brandBlue));
        convert->setEnabled(!m_converting);
        connect(convert, &QPushButton::clicked, this, [this] {
            platform::runDetached(convertLegacyGeofence(), QStringLiteral("legacy conversion"));
        });
        layout->addWidget(convert);
    }
    // Adding the block to this layout gives it a parent again, which is how redraw knows that it
    // is still in use.
    layout->addWidget(legacyGeofenceFields());
    // Taken out of the last redraw's content, which hid it.
    m_boundary->show();
    layout->addWidget(OfficeAdminTable::divider());
    auto *note = new QWidget;
    note->setObjectName(QStringLiteral("automaticAttendanceRow"));
    auto *noteLayout = new QHBoxLayout(note);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->addWidget(
        MaterialIcons::label(QStringLiteral("location_on"), 20, AppPalette::brandBlue));
    auto *noteTexts = new QVBoxLayout;
    noteTexts->addWidget(des::editorTextLabel(QStringLiteral("Automatic attendance"), AppType::body,
                                              AppWeight::semiBold, AppPalette::ink));
    noteTexts->addWidget(des::editorTextLabel(
        QStringLiteral("Legacy fallback only when no active verification zones exist."),
        AppType::caption, AppWeight::regular, AppPalette::slate));
    noteLayout->addLayout(noteTexts, 1);
    // The tick is fixed and reflects no setting.
    noteLayout->addWidget(MaterialIcons::label(QStringLiteral("check"), 20, AppPalette::green));
    layout->addWidget(note);

    OfficeDepotEditorsSwitchRow::Options bluetooth;
    bluetooth.title = QStringLiteral("Bluetooth verification (future)");
    bluetooth.subtitle
        = QStringLiteral("Beacon scanning is not live on phones. Geofence and manual "
                         "check-in still work. Hardware QA is required first.");
    bluetooth.value = m_state.fields.bluetooth;
    bluetooth.divider = true;
    // Keeps switch and mode consistent. Switching on moves "Geofence only" to "Geofence or
    // Bluetooth"; switching off moves "Geofence and Bluetooth" back to "Geofence only", since that
    // mode would demand a method now turned off. Other modes are left alone.
    bluetooth.onChanged = [this](bool value) {
        readFields();
        DepotEditorFields &f = m_state.fields;
        f.bluetooth = value;
        if (value && f.verificationMode == DepotVerificationMode::geofenceOnly)
            f.verificationMode = DepotVerificationMode::geofenceOrBluetooth;
        else if (!value && f.verificationMode == DepotVerificationMode::geofenceAndBluetooth)
            f.verificationMode = DepotVerificationMode::geofenceOnly;
        redrawLater();
    };
    auto *bluetoothRow = new OfficeDepotEditorsSwitchRow(std::move(bluetooth));
    bluetoothRow->toggle()->setObjectName(QStringLiteral("bluetoothSwitch"));
    layout->addWidget(bluetoothRow);

    OfficeDepotEditorsSwitchRow::Options gateway;
    gateway.title = QStringLiteral("Tea-hut / depot gateway (future)");
    gateway.subtitle = QStringLiteral("Always-on depot hardware is not shipping in this release. "
                                      "Phones cannot create trusted gateway presence events.");
    gateway.value = m_state.fields.depotDevice;
    gateway.divider = true;
    // Only the flag changes; unlike the Bluetooth switch, this one does not touch the verification
    // mode.
    gateway.onChanged = [this](bool value) {
        readFields();
        m_state.fields.depotDevice = value;
        redrawLater();
    };
    auto *gatewayRow = new OfficeDepotEditorsSwitchRow(std::move(gateway));
    gatewayRow->toggle()->setObjectName(QStringLiteral("depotDeviceSwitch"));
    layout->addWidget(gatewayRow);

    layout->addWidget(des::editorTextLabel(QStringLiteral("Verification mode"), AppType::label,
                                           AppWeight::semiBold, AppPalette::ink));
    auto *mode = new QComboBox;
    mode->setObjectName(QStringLiteral("verificationModeCombo"));
    mode->setAccessibleName(QStringLiteral("Verification mode"));
    for (const des::VerificationModeChoice &choice : des::kVerificationModes)
        mode->addItem(QString::fromUtf8(choice.label), int(choice.mode));
    // The selection is found by the mode's stored value, not its position in the table.
    mode->setCurrentIndex(mode->findData(int(m_state.fields.verificationMode)));
    // activated is sent only for a choice by the user, so setting the index from code during a
    // redraw does not cause another redraw.
    connect(mode, &QComboBox::activated, this, [this, mode](int index) {
        if (index < 0)
            return;
        readFields();
        m_state.fields.verificationMode = DepotVerificationMode(mode->itemData(index).toInt());
        redrawLater();
    });
    layout->addWidget(mode);

    auto *section = new OfficeDepotEditorsSection(
        QStringLiteral("LEGACY GEOFENCE (COMPATIBILITY)"),
        QStringLiteral("This depot still uses the previous single-depot geofence. Convert it to a "
                       "verification zone, or add new zones above. Legacy data is kept until you "
                       "convert."),
        body, QMargins(16, 12, 16, 14));
    section->setObjectName(QStringLiteral("legacyGeofenceSection"));
    return section;
}
