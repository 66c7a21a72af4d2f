/*
 * Runs the editing of one boundary zone, from building the page to storing the result. m_form
 * holds the current input: the widgets' handlers write into it, and refresh() carries the page's
 * state back to the title, the save buttons and the boundary block. opened() has to build the
 * widgets before refresh() does anything. Saving goes through prepareSave(), store() and
 * whenStored() in turn, while locating and shape drawing write coordinates into the same form.
 * These three jobs are detached coroutines, so each checks that the page still exists and is open
 * before it goes on after a wait.
 */
#include "widgets/office_depot_editors/office_zone_editor_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <exception>

#include "attendance/location_permission_coordinator.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/transient_message.h"
#include "screens/office/depots/depot_polygon_editor_screen.h"
#include "sites/boundary_number_text.h"
#include "sites/polygon_geometry.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

namespace office_zone_editor_page_detail {

// A failure's sentence: the app's own message, else the exception's text.
QString zoneEditorFailureText(const std::exception &error)
{
    // The cast yields null for an exception that is not one of the app's, and its what() is then
    // read as UTF-8.
    const auto *known = dynamic_cast<const platform::Error *>(&error);
    return known ? known->message() : QString::fromUtf8(error.what());
}

} // namespace office_zone_editor_page_detail

namespace ozep = office_zone_editor_page_detail;

// m_firstForm copies m_form rather than the parameter, which has been moved from by then; this
// relies on m_form being declared first. The copy is the baseline for hasUnsavedChanges(). No
// input widgets are made here, that is left to opened().
OfficeZoneEditorPage::OfficeZoneEditorPage(Setup setup, Services services, BoundaryZoneForm form,
                                           QWidget *parent)
    : OfficeOverlayPage(parent)
    , m_setup(std::move(setup))
    , m_services(std::move(services))
    , m_form(std::move(form))
    , m_firstForm(m_form)
{
    // A QWidget subclass paints a style sheet background only with this attribute. The type
    // selector below also matches derived pages but leaves the child widgets alone.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("OfficeZoneEditorPage { background: %1; }")
                      .arg(AppPalette::css(officeDepotEditorsWorkspace())));
}

OfficeZoneEditorPage::~OfficeZoneEditorPage() = default;

// Brings the name in m_form up to date and returns the form itself, not a copy. It is needed
// because textEdited reports only the user's typing, so a name put in by setText() would otherwise
// be missed.
BoundaryZoneForm &OfficeZoneEditorPage::typedForm()
{
    // Before opened() there is no name field, and the form's own name stands.
    if (m_name)
        m_form.name = m_name->edit()->text();
    return m_form;
}

bool OfficeZoneEditorPage::hasUnsavedChanges()
{
    // Compares values, not events: a name changed from "North" to "South" and back to "North"
    // counts as unchanged.
    return !(typedForm() == m_firstForm) || extraDetailsChanged();
}

void OfficeZoneEditorPage::opened()
{
    QVBoxLayout *layout
        = officeDepotEditorsScrollColumn(this, m_setup.objectPrefix + QStringLiteral("Scroll"),
                                         m_setup.objectPrefix + QStringLiteral("Content"));
    layout->setSpacing(AppSpacing::lg);

    auto *headerSave = new QPushButton(QStringLiteral("Save"));
    headerSave->setObjectName(QStringLiteral("headerSaveButton"));
    // Decided once, while the page is being built; it picks the header's density and the
    // arrangement of the sections below.
    const bool desktop = OfficeShellScope::useDesktopChrome(parentWidget());
    OfficePageHeader::Options headerOptions;
    headerOptions.title = title();
    headerOptions.subtitle = m_setup.subtitle;
    headerOptions.actions = {headerSave};
    headerOptions.variant = OfficePageHeader::Variant::editor;
    headerOptions.compact = !desktop;
    headerOptions.editorPage = this;
    auto *header = new OfficePageHeader(std::move(headerOptions), this);
    // Kept so that refresh() can rewrite the heading, which is asked from title() anew each time.
    m_title = header->findChild<QLabel *>(QStringLiteral("headlineTitleLabel"));
    layout->addWidget(header);

    m_name = new OfficeDepotEditorField(QStringLiteral("Zone name"), m_form.name, m_setup.nameHint);
    m_name->edit()->setObjectName(QStringLiteral("zoneNameEdit"));
    connect(m_name->edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        m_form.name = text;
        if (m_setup.redrawOnName)
            refresh();
    });
    connect(m_name->edit(), &QLineEdit::returnPressed, this, &OfficeZoneEditorPage::startSave);

    OfficeDepotEditorsSwitchRow::Options active;
    active.title = QStringLiteral("Active");
    active.subtitle = m_setup.activeSubtitle;
    active.value = m_form.active;
    // Goes straight into the form without a refresh, since the switch already shows its new state.
    active.onChanged = [this](bool value) { m_form.active = value; };
    auto *activeRow = new OfficeDepotEditorsSwitchRow(std::move(active));
    activeRow->toggle()->setObjectName(QStringLiteral("activeSwitch"));

    auto *boundaryBody = new QWidget;
    m_boundaryStack = new QStackedLayout(boundaryBody);
    // The first call creates m_boundary, so it has to come before the block is put on the stack.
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
    detailsLayout->setSpacing(AppSpacing::md);
    detailsLayout->addWidget(m_name);
    if (QWidget *extra = extraDetails())
        detailsLayout->addWidget(extra);
    auto *save = new QPushButton(m_setup.editing ? QStringLiteral("Save zone")
                                                 : QStringLiteral("Add zone"));
    save->setObjectName(QStringLiteral("saveZoneButton"));
    // Filling this list also unlocks refresh(), which returns early while it is empty.
    m_saveButtons = {headerSave, save};
    for (QPushButton *button : m_saveButtons)
        connect(button, &QPushButton::clicked, this, &OfficeZoneEditorPage::startSave);
    const QMargins padding(16, 14, 16, 16);
    // With desktop chrome the switch joins the name in the details section, the boundary fills the
    // other column, and the save button goes under the details or below both columns. Otherwise
    // everything is stacked, and the switch gets a card of its own after the boundary.
    if (desktop) {
        detailsLayout->addWidget(activeRow);
        auto *section
            = new OfficeDepotEditorsSection(m_setup.sectionTitle, QString(), details, padding);
        QList<QWidget *> left{section};
        if (m_setup.saveUnderDetails)
            left.append(save);
        layout->addWidget(new OfficeDesktopColumns(left, {boundary}));
        if (!m_setup.saveUnderDetails)
            layout->addWidget(save);
    } else {
        layout->addWidget(
            new OfficeDepotEditorsSection(m_setup.sectionTitle, QString(), details, padding));
        layout->addWidget(boundary);
        layout->addWidget(officeDepotEditorsSurface(activeRow));
        layout->addWidget(save);
    }
    layout->addStretch(1);

    auto *submitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // Works while the focus is on the page or on a widget inside it, the name field included, and
    // not from elsewhere in the window.
    submitKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(submitKey, &QShortcut::activated, this, &OfficeZoneEditorPage::startSave);
    refresh();
    m_name->edit()->setFocus();
}

// Builds a full set of inputs from the form each time, so the block never has to be patched piece
// by piece. The handlers capture the page, and the texts are passed as pointers into m_form, so
// both rely on the page staying alive while the block is in use.
void OfficeZoneEditorPage::updateBoundary()
{
    GeofenceBoundaryEditor::Inputs inputs;
    inputs.boundaryType = m_form.geofenceType;
    inputs.onTypeChanged = [this](DepotGeofenceType type) {
        m_form.geofenceType = type;
        // From the event loop: the choice that called is the block's own.
        QMetaObject::invokeMethod(this, &OfficeZoneEditorPage::refresh, Qt::QueuedConnection);
    };
    inputs.texts = {&m_form.latitude, &m_form.longitude, &m_form.radius, &m_form.tolerance};
    inputs.vertices = m_form.vertices;
    inputs.onUseCurrentLocation = [this] {
        platform::runDetached(useCurrentLocation(),
                              m_setup.sectionTitle.toLower() + QStringLiteral(" location"));
    };
    inputs.onEditShape = [this] {
        platform::runDetached(openPolygonEditor(),
                              m_setup.sectionTitle.toLower() + QStringLiteral(" shape"));
    };
    inputs.locating = m_locating;
    inputs.locationConfigured = BoundaryZoneRules::locationConfigured(m_form);
    inputs.locationSummary = BoundaryZoneRules::locationSummary(m_form, m_setup.shapeNotDrawn);
    inputs.formMode = false;
    // A changed text can alter whether a location counts as configured and how it is summarised,
    // and both are computed anew through the refresh.
    inputs.onChanged = [this] { refresh(); };
    inputs.map = m_services.map;
    // Later calls update the same widget, so its place on the stack and the pointer to it stay
    // valid.
    if (!m_boundary)
        m_boundary = new GeofenceBoundaryEditor(std::move(inputs));
    else
        m_boundary->setInputs(std::move(inputs));
}

void OfficeZoneEditorPage::refresh()
{
    // The buttons are listed late in opened(), so a call from a handler before that finds a
    // half-built page and must do nothing.
    if (m_saveButtons.isEmpty())
        return;
    if (m_title)
        m_title->setText(title());
    for (QPushButton *button : m_saveButtons)
        button->setEnabled(!m_saving);
    // With the map hidden the block is left untouched and only the placeholder is shown.
    if (m_mapShown) {
        updateBoundary();
        m_boundaryStack->setCurrentIndex(0);
    } else {
        m_boundaryStack->setCurrentIndex(1);
    }
}

void OfficeZoneEditorPage::setSaving(bool saving)
{
    m_saving = saving;
    refresh();
}

void OfficeZoneEditorPage::hideMap()
{
    m_mapShown = false;
    refresh();
}

void OfficeZoneEditorPage::startSave()
{
    // Disabled buttons are not enough: Return in the name field and Ctrl+S also lead here, and
    // this check stops them during a save.
    if (m_saving || !isOpen())
        return;
    platform::runDetached(save(), m_setup.sectionTitle.toLower() + QStringLiteral(" save"));
}

QCoro::Task<> OfficeZoneEditorPage::save()
{
    // Repeated here for a caller that awaits save() without going through startSave().
    if (m_saving)
        co_return;
    // Becomes null if the page is destroyed during a wait, which the coroutine cannot otherwise
    // notice.
    QPointer<OfficeZoneEditorPage> self(this);
    // Called for its effect on m_form, so that prepareSave() and store() see the name as it stands
    // in the field.
    typedForm();
    // A returned text means the form is refused; it is shown and the page stays editable, because
    // the saving state has not been set yet.
    if (const std::optional<QString> refusal = prepareSave()) {
        platform::ui::showTransientMessage(window(), *refusal);
        co_return;
    }
    setSaving(true);
    QString failure;
    // Success has its own flag, since an exception may carry an empty text and would then look
    // like a stored zone.
    bool stored = false;
    try {
        co_await store();
        stored = true;
    } catch (const std::exception &error) {
        failure = ozep::zoneEditorFailureText(error);
    }
    // The pointer is tested first, as isOpen() may not be called on a destroyed page. If the page
    // has gone or closed, the outcome is dropped: no message and no whenStored().
    if (!self || !isOpen())
        co_return;
    // The saving state is not cleared on this path, so the buttons do not come back while
    // whenStored() runs.
    if (stored) {
        co_await whenStored();
        co_return;
    }
    platform::ui::showTransientMessage(window(), failure);
    // Once the map has left, the page is on its way out: the buttons stay as they are.
    if (m_mapShown)
        setSaving(false);
}

QCoro::Task<> OfficeZoneEditorPage::useCurrentLocation()
{
    // One request at a time; a second press while waiting is ignored.
    if (m_locating)
        co_return;
    QPointer<OfficeZoneEditorPage> self(this);
    m_locating = true;
    // Passes the locating state on to the boundary block before the wait begins.
    refresh();
    const LocationResult fix = co_await officeDepotEditorsLocate(m_services.locationService);
    if (!self || !isOpen())
        co_return;
    // Cleared before the result is looked at, so success and failure alike refresh the block out
    // of its locating state.
    m_locating = false;
    if (fix.isSuccess()) {
        // Replaces only the two coordinates, written as text like the typed ones; radius,
        // tolerance and vertices stay.
        m_form.latitude = BoundaryNumberText::coordinate(fix.location()->latitude);
        m_form.longitude = BoundaryNumberText::coordinate(fix.location()->longitude);
        refresh();
        co_return;
    }
    refresh();
    // Only a permanent denial leads to the app's settings. The setup decides whether they open
    // before or after the message.
    const bool openSettings = fix.errorType() == LocationErrorType::permissionPermanentlyDenied;
    if (openSettings && m_setup.settingsBeforeMessage) {
        co_await LocationPermissionCoordinator::openAppSettings();
        // Opening the settings is another wait, so the page has to be checked again before
        // window() is used.
        if (!self || !isOpen())
            co_return;
    }
    const QString message
        = m_setup.timeoutPointsToTheMap && fix.errorType() == LocationErrorType::timeout
        ? QStringLiteral("Could not get this computer’s location. Use the satellite map instead.")
        : fix.userMessage();
    platform::ui::showTransientMessage(window(), message);
    // Nothing after this wait touches the page, so no further check is needed.
    if (openSettings && !m_setup.settingsBeforeMessage)
        co_await LocationPermissionCoordinator::openAppSettings();
}

QCoro::Task<> OfficeZoneEditorPage::openPolygonEditor()
{
    QPointer<OfficeZoneEditorPage> self(this);
    // A reference to m_form, used only to fill the options before the wait.
    const BoundaryZoneForm &form = typedForm();
    DepotPolygonEditorScreen::Options options;
    options.centre = BoundaryZoneRules::mapCentre(form);
    options.vertices = form.vertices;
    const QString name = form.name.trimmed();
    // A name of blanks alone is trimmed to nothing, and the section title then takes its place.
    options.name = name.isEmpty() ? m_setup.sectionTitle : name;
    // Assigns just the Services base of the options, so the drawing screen works with the same
    // services as this page while the centre, vertices and name set above are kept.
    static_cast<Services &>(options) = m_services;
    const std::optional<QList<GeoCoordinate>> drawn
        = co_await DepotPolygonEditorScreen::open(this, std::move(options), presentation());
    // No value means the screen returned no shape, and the form then keeps its old vertices and
    // coordinates.
    if (!self || !isOpen() || !drawn)
        co_return;
    m_form.vertices = *drawn;
    // The zone's coordinates follow the new shape: its centroid overwrites whatever latitude and
    // longitude were typed or located before.
    const GeoCoordinate centre = PolygonGeometry::centroidOf(*drawn);
    m_form.latitude = BoundaryNumberText::coordinate(centre.latitude);
    m_form.longitude = BoundaryNumberText::coordinate(centre.longitude);
    refresh();
    // Comes last, so it finds the form and the block already showing the new shape.
    co_await whenShapeDrawn();
}
