/*
 * Shows how geofenced attendance is set up and what this device has recorded about it: the
 * workplace, one chosen depot with its zones and problems, the device's readiness and the stored
 * events. refresh() switches to the loading phase and starts load(), which lets readAll() gather
 * everything into one data object and then stores it whole. redraw() rebuilds the page body from
 * the phase and that object, so choosing another depot or a change of chrome needs no new read.
 * Each load carries a ticket, and one that has been overtaken leaves the page unchanged.
 */
#include "screens/office/depots/office_geofence_diagnostics_screen.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/driver_geofence_controller.h"
#include "app/session_state.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "sites/verification_zone_support.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

namespace office_geofence_diagnostics_screen_detail {

namespace P = AppPalette;
namespace G = GeofenceDiagnosticsPresentation;

QLabel *diagnosticsLabel(const QString &text, int size, AppWeight::Weight weight,
                         const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    // The app's style sheet overrides palette colours.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(P::css(color)));
    return label;
}

QWidget *diagnosticsSection(const QString &title, const char *name, QWidget *child)
{
    OfficeSubpageSection::Options options;
    options.title = title;
    options.child = child;
    options.childPadding = QMargins(14, 8, 14, 12);
    auto *section = new OfficeSubpageSection(std::move(options));
    section->setObjectName(QLatin1String(name));
    return section;
}

// Returns the holder widget and hands its layout back through the pointer, so the caller can fill
// the layout and pass the holder on as a section's child. Rows bring their own padding, which is
// why margins and spacing start at 0.
QWidget *diagnosticsColumnOf(QVBoxLayout **layout)
{
    auto *holder = new QWidget;
    *layout = new QVBoxLayout(holder);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(0);
    return holder;
}

// The divider flag belongs to the line under this row, so callers pass false for the last row of a
// section. An omitted colour is passed on as an empty optional.
QWidget *diagnosticsFactRow(const QString &label, const QString &value, bool divider,
                            std::optional<QColor> colour = std::nullopt)
{
    OfficeFactRow::Options options;
    options.label = label;
    // Ids run unbroken past a phone's column: they may break after each hyphen.
    options.value = QString(value).replace(u'-', QStringLiteral("-\u200B"));
    options.divider = divider;
    options.valueColor = colour;
    auto *row = new OfficeFactRow(std::move(options));
    row->setObjectName(QStringLiteral("factRow"));
    row->setProperty("factLabel", label);
    // The property keeps the value as it was given: for "ab-12" the row shows a zero-width space
    // after the hyphen, while factValue still equals "ab-12".
    row->setProperty("factValue", value);
    return row;
}

// A line of text for sections that have no rows to show, or a remark beside them.
QWidget *diagnosticsNote(const QString &text)
{
    QLabel *label = diagnosticsLabel(text, AppType::label, AppWeight::regular, P::slate);
    label->setObjectName(QStringLiteral("diagnosticsNoteLabel"));
    label->setContentsMargins(0, 6, 0, 6);
    return label;
}

// Draws one recorded event for both the latest section and the history. Which facts appear, and
// which of them are alerts, is decided by diagnosticFacts(); this function only lays them out.
QWidget *diagnosticFactsBlock(const GeofenceAttendanceDiagnostic &snapshot)
{
    const GeofenceDiagnosticFacts facts = G::diagnosticFacts(snapshot);
    QVBoxLayout *layout = nullptr;
    QWidget *block = diagnosticsColumnOf(&layout);
    block->setObjectName(QStringLiteral("diagnosticFacts"));
    QLabel *heading = diagnosticsLabel(facts.heading, AppType::label, AppWeight::semiBold, P::ink);
    heading->setObjectName(QStringLiteral("recordedLabel"));
    heading->setContentsMargins(0, 6, 0, AppSpacing::xs);
    layout->addWidget(heading);
    // The divider test leaves the last fact without a line: with 4 facts, indexes 0 to 2 have one
    // and index 3 gives 4 < 4, which is false. Alerts have their value in red.
    for (qsizetype index = 0; index < facts.facts.size(); ++index) {
        const GeofenceDiagnosticFact &fact = facts.facts.at(index);
        layout->addWidget(
            diagnosticsFactRow(fact.label, fact.value, index + 1 < facts.facts.size(),
                               fact.alert ? std::optional<QColor>(P::red) : std::nullopt));
    }
    return block;
}

QString enabledText(bool on)
{
    return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

// A platform::Error supplies its own message, other exceptions their what() text read as UTF-8.
// load() puts the result after "Unable to load diagnostics: ".
QString diagnosticsFailureText(const std::exception &error)
{
    const auto *known = dynamic_cast<const platform::Error *>(&error);
    return known ? known->message() : QString::fromUtf8(error.what());
}

} // namespace office_geofence_diagnostics_screen_detail

namespace ogd = office_geofence_diagnostics_screen_detail;

OfficeGeofenceDiagnosticsScreen::OfficeGeofenceDiagnosticsScreen(QWidget *parent)
    : OfficeGeofenceDiagnosticsScreen(Options{}, parent)
{ }

// Sets up only the frame. m_layout holds a single body widget at a time, which redraw() exchanges
// as a whole.
OfficeGeofenceDiagnosticsScreen::OfficeGeofenceDiagnosticsScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("officeGeofenceDiagnosticsScreen"));
    auto *holder = new QWidget;
    m_layout = new QVBoxLayout(holder);
    m_layout->setContentsMargins(0, 0, 0, 0);
    OfficeScaffold::Options scaffold;
    scaffold.children = {holder};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold), this));
    auto *refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 acts while the focus is on this page or on one of its children, and not from elsewhere in
    // the same window.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, &OfficeGeofenceDiagnosticsScreen::refresh);
    // Last, because refresh() redraws at once and needs m_layout.
    refresh();
}

OfficeGeofenceDiagnosticsScreen::~OfficeGeofenceDiagnosticsScreen() = default;

// The phase is set before the redraw so that the loading card appears at once. The Refresh button
// is gone in that phase, but F5 can still start another load, whose ticket then replaces this
// one's.
void OfficeGeofenceDiagnosticsScreen::refresh()
{
    m_phase = Phase::loading;
    redraw();
    platform::runDetached(load(m_loads.next()), QStringLiteral("geofence diagnostics"));
}

// Gathers the data without changing the page; load() decides whether the result is used. Errors in
// the company, depot, zone or store reads leave as exceptions, and only the readiness read is
// allowed to fail.
QCoro::Task<GeofenceDiagnosticsData> OfficeGeofenceDiagnosticsScreen::readAll()
{
    // Services, store and readiness function are copied before the first wait, and nothing of the
    // page is read after it, so the coroutine does not depend on the page's members once it has
    // been suspended.
    CompanyService companies = m_companyService;
    DepotService depots = m_depotService;
    DepotVerificationZoneService zones = m_zoneService;
    const GeofenceAttendanceDiagnosticsStore store = m_store;
    const std::function<QCoro::Task<GeofenceReadiness>()> readiness = m_options.readiness;
    GeofenceDiagnosticsData data;
    // The company and its depots need nothing of each other; the zones of every depot shown
    // come in one read after them.
    QCoro::Task<platform::Settled<Company>> companyRead
        = platform::settle(companies.getCurrentCompany());
    // Both tasks exist before either is awaited, so the two reads can overlap instead of running
    // one after the other.
    QCoro::Task<platform::Settled<QList<Depot>>> depotsRead = platform::settle(depots.getDepots());
    platform::Settled<Company> company = co_await std::move(companyRead);
    platform::Settled<QList<Depot>> all = co_await std::move(depotsRead);
    // Stands after both waits and before either take(): an error then leaves no read running
    // behind it, and no value is taken from a read that failed.
    platform::raiseFirstFailure(company, all);
    data.company = company.take();
    data.depots = GeofenceDiagnosticsPresentation::activeDepotsByName(all.take());
    QStringList depotIds;
    for (const Depot &depot : std::as_const(data.depots)) {
        depotIds.append(depot.id);
        // Gives every listed depot an entry, so a depot without zones maps to an empty list
        // instead of being absent.
        data.zonesByDepot.insert(depot.id, {});
    }
    const QList<DepotVerificationZone> shown = co_await zones.getZonesForDepots(depotIds);
    for (const DepotVerificationZone &zone : shown)
        data.zonesByDepot[zone.depotId].append(zone);
    data.latest = co_await store.latest();
    data.history = co_await store.history();
    try {
        // A function supplied in the options takes the place of the app's geofence controller;
        // with none set, the controller's single instance is asked.
        if (readiness) {
            data.readiness = co_await readiness();
        } else {
            data.readiness = co_await DriverGeofenceController::instance().readiness();
        }
    } catch (const std::exception &) {
        // Not an error of the page: the device section says it is unavailable.
        data.readiness.reset();
    }
    co_return data;
}

// Stores the outcome of readAll() and redraws, unless the page has gone or a newer load has begun.
QCoro::Task<> OfficeGeofenceDiagnosticsScreen::load(platform::Generation::Ticket ticket)
{
    QPointer<OfficeGeofenceDiagnosticsScreen> self(this);
    try {
        GeofenceDiagnosticsData data = co_await readAll();
        // The page is tested first, because the members below may be touched only while it exists.
        if (!self || !ticket.isCurrent())
            co_return;
        // Data and phase are set with no wait between them, so the loaded phase is never drawn
        // with half of a new result.
        m_data = std::move(data);
        m_phase = Phase::loaded;
    } catch (const std::exception &error) {
        // An overtaken load's error is dropped just like its data, so a late failure cannot cover
        // a newer result.
        if (!self || !ticket.isCurrent())
            co_return;
        m_failure = ogd::diagnosticsFailureText(error);
        m_phase = Phase::failed;
    }
    redraw();
}

// Replaces the whole body on each call. It runs after a change of phase, of the chosen depot or of
// the chrome, and takes all it shows from members, so those have to be set beforehand.
void OfficeGeofenceDiagnosticsScreen::redraw()
{
    // There is no earlier body on the first call, which comes from the constructor.
    if (m_body) {
        m_layout->removeWidget(m_body);
        platform::ui::retireWidget(m_body);
    }
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<QWidget *> actions;
    // The button is offered only in the loaded phase; while loading or after a failure, F5 is the
    // page's own way to load again.
    if (m_phase == Phase::loaded) {
        auto *refresh = new QPushButton(QStringLiteral("Refresh"));
        refresh->setObjectName(QStringLiteral("refreshDiagnosticsButton"));
        refresh->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 18, AppPalette::brandBlue));
        refresh->setStyleSheet(AppTheme::sheet(QStringLiteral(
            "QPushButton { background: transparent; color: {brandBlue}; border: none;"
            " min-height: 32px; padding: 0 10px; font-weight: 600; }")));
        connect(refresh, &QPushButton::clicked, this, &OfficeGeofenceDiagnosticsScreen::refresh);
        actions.append(refresh);
    }
    QWidget *header = officeSubpageHeader(
        QStringLiteral("Geofence diagnostics"),
        QStringLiteral("Depot zones, device monitoring status and verify_arrival results."),
        actions, false, desktop, this);
    // Named as the office scaffold names a page's title, by which the shell finds it.
    if (auto *title = header->findChild<QLabel *>(QStringLiteral("headlineTitleLabel")))
        title->setObjectName(QStringLiteral("pageTitleLabel"));
    layout->addWidget(header);
    // A phone-sized frame keeps its gaps tighter.
    layout->addSpacing(desktop ? 16 : 12);
    // Only the loaded phase reads m_data. After a failed reload the earlier data may still be
    // held, but the error card is shown instead of it.
    switch (m_phase) {
    case Phase::loading:
        layout->addWidget(new AsyncStateCard(
            QStringLiteral("location_on"), QStringLiteral("Loading geofence diagnostics…"), true));
        break;
    case Phase::failed:
        layout->addWidget(
            new AsyncStateCard(QStringLiteral("error_outline"),
                               QStringLiteral("Unable to load diagnostics: ") + m_failure));
        break;
    case Phase::loaded:
        layout->addWidget(loadedContent(desktop));
        break;
    }
    // Takes up the spare height, so the content stays at the top of a tall frame.
    layout->addStretch(1);
    // The body and the form it was built in are recorded together; resizeEvent() compares the
    // second with the current chrome.
    m_body = body;
    m_shownDesktop = desktop;
    m_layout->addWidget(body);
}

// Rebuilding here uses the data already held. Without the comparison, every step of a window drag
// would rebuild the whole body.
void OfficeGeofenceDiagnosticsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Side by side or stacked, as the frame's chrome asks whenever that answer changes.
    if (m_body && OfficeShellScope::useDesktopChrome(this) != m_shownDesktop)
        redraw();
}

// Puts the sections together for the chosen depot. The sections are built the same way for both
// forms, apart from the zone rows, which are given more height without desktop chrome.
QWidget *OfficeGeofenceDiagnosticsScreen::loadedContent(bool desktop)
{
    namespace G = GeofenceDiagnosticsPresentation;
    // The choice is kept as an id and looked up again on each redraw, since a reload may have
    // changed the list.
    const std::optional<Depot> depot = G::shownDepot(m_data.depots, m_chosenDepotId);
    // Both a missing depot and an id without an entry end in an empty list, so the sections below
    // need no special case for the zones.
    const QList<DepotVerificationZone> zones
        = depot ? m_data.zonesByDepot.value(depot->id) : QList<DepotVerificationZone>();
    // The zones section and the depot's count use only the active zones, while problems() is given
    // the full list.
    const QList<DepotVerificationZone> active = VerificationZoneSupport::activeZones(zones);
    // The order of the pairs is also the reading order when stacked: workplace, depot, zones,
    // validation, device, latest. On a desktop each pair shares one line.
    const QList<std::pair<QWidget *, QWidget *>> pairs = {
        {workplaceSection(), depotSection(depot, int(active.size()))},
        {zonesSection(active, !desktop),
         validationSection(G::problems(m_data.company, depot, zones))},
        {deviceSection(), latestSection()},
    };
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);
    for (const auto &[left, right] : pairs) {
        if (desktop) {
            layout->addWidget(new OfficeDesktopColumns({left}, {right}));
        } else {
            layout->addWidget(left);
            layout->addWidget(right);
        }
    }
    // historySection() returns null when there is nothing recent, and the page then ends with the
    // last pair.
    if (QWidget *history = historySection())
        layout->addWidget(history);
    return content;
}

// Reads the company from m_data, so it may only be called in the loaded phase.
QWidget *OfficeGeofenceDiagnosticsScreen::workplaceSection()
{
    const Company &company = m_data.company;
    QVBoxLayout *layout = nullptr;
    QWidget *rows = ogd::diagnosticsColumnOf(&layout);
    layout->addWidget(ogd::diagnosticsFactRow(QStringLiteral("Company"), company.name, true));
    layout->addWidget(ogd::diagnosticsFactRow(QStringLiteral("Company ID"), company.id, true));
    layout->addWidget(ogd::diagnosticsFactRow(QStringLiteral("Attendance"),
                                              ogd::enabledText(company.attendanceEnabled), true));
    layout->addWidget(ogd::diagnosticsFactRow(QStringLiteral("Geofence"),
                                              ogd::enabledText(company.geofenceEnabled), true));
    // The closing row, hence no divider; a row added after it would need this flag changed to
    // true.
    layout->addWidget(ogd::diagnosticsFactRow(
        QStringLiteral("Early arrival window"),
        QStringLiteral("%1 min").arg(company.earlyArrivalWindowMinutes), false));
    return ogd::diagnosticsSection(QStringLiteral("Workplace"), "workplaceSection", rows);
}

// Shows the depot picker and the chosen depot's facts, or a single note if there is no depot. The
// number of active zones is counted by loadedContent(), so it matches the zones section.
QWidget *OfficeGeofenceDiagnosticsScreen::depotSection(const std::optional<Depot> &depot,
                                                       int activeZones)
{
    QVBoxLayout *layout = nullptr;
    QWidget *rows = ogd::diagnosticsColumnOf(&layout);
    if (!depot) {
        layout->addWidget(ogd::diagnosticsNote(QStringLiteral("No active depots configured.")));
    } else {
        auto *choice = new QComboBox;
        choice->setObjectName(QStringLiteral("depotCombo"));
        choice->setAccessibleName(QStringLiteral("Depot"));
        choice->setMinimumHeight(36);
        // Items are added in the order of m_data.depots, and the handler below depends on that to
        // turn an index back into a depot.
        for (const Depot &listed : std::as_const(m_data.depots)) {
            choice->addItem(listed.name, listed.id);
            // The item just added is the last one: if the third depot matches, count() is 3 and
            // index 2 is selected.
            if (listed.id == depot->id)
                choice->setCurrentIndex(choice->count() - 1);
        }
        // The activated signal comes from a choice by the user and not from setCurrentIndex(), so
        // filling the box does not set off a redraw.
        connect(choice, &QComboBox::activated, this, [this](int index) {
            // An index of -1, or one past the end of the list now held, leaves the earlier choice
            // in place.
            if (index < 0 || index >= m_data.depots.size())
                return;
            // Keeping the id makes the choice independent of the depot's position, which can
            // differ after a reload.
            m_chosenDepotId = m_data.depots.at(index).id;
            // Redrawn from the event loop: the list that called is part of what is rebuilt.
            QMetaObject::invokeMethod(this, &OfficeGeofenceDiagnosticsScreen::redraw,
                                      Qt::QueuedConnection);
        });
        QLabel *caption = ogd::diagnosticsLabel(QStringLiteral("Depot"), AppType::caption,
                                                AppWeight::semiBold, AppPalette::slate);
        caption->setBuddy(choice);
        layout->addWidget(caption);
        layout->addWidget(choice);
        layout->addSpacing(6);
        layout->addWidget(ogd::diagnosticsFactRow(QStringLiteral("Depot ID"), depot->id, true));
        layout->addWidget(
            ogd::diagnosticsFactRow(QStringLiteral("Automatic attendance"),
                                    ogd::enabledText(depot->automaticAttendanceEnabled), true));
        layout->addWidget(ogd::diagnosticsFactRow(
            QStringLiteral("Legacy geofence"),
            GeofenceDiagnosticsPresentation::legacyGeofenceLabel(*depot), true));
        layout->addWidget(ogd::diagnosticsFactRow(QStringLiteral("Active zones"),
                                                  QString::number(activeZones), false));
    }
    return ogd::diagnosticsSection(QStringLiteral("Depot"), "depotSection", rows);
}

// Expects zones that are already filtered to the active ones. compact is the opposite of desktop
// chrome and affects only the padding and spacing of the rows.
QWidget *OfficeGeofenceDiagnosticsScreen::zonesSection(const QList<DepotVerificationZone> &zones,
                                                       bool compact)
{
    QVBoxLayout *layout = nullptr;
    QWidget *rows = ogd::diagnosticsColumnOf(&layout);
    if (zones.isEmpty()) {
        layout->addWidget(ogd::diagnosticsNote(
            QStringLiteral("No active zones — legacy depot fallback applies.")));
    }
    // Does not run for an empty list, so the note above then stands alone.
    for (qsizetype index = 0; index < zones.size(); ++index) {
        const DepotVerificationZone &zone = zones.at(index);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("diagnosticsZoneRow"));
        auto *texts = new QVBoxLayout(row);
        // Taller on a phone, where a row is tapped past rather than pointed at.
        texts->setContentsMargins(0, compact ? 11 : 8, 0, compact ? 11 : 8);
        texts->setSpacing(compact ? 3 : 2);
        texts->addWidget(
            ogd::diagnosticsLabel(zone.name, AppType::body, AppWeight::semiBold, AppPalette::ink));
        QLabel *detail
            = ogd::diagnosticsLabel(GeofenceDiagnosticsPresentation::zoneDetail(zone),
                                    AppType::caption, AppWeight::regular, AppPalette::slate);
        detail->setObjectName(QStringLiteral("zoneDetailLabel"));
        texts->addWidget(detail);
        layout->addWidget(row);
        // Lines are drawn between zones only: 2 zones give one line, and a single zone gives none.
        if (index + 1 < zones.size()) {
            auto *line = new QFrame;
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                                    .arg(AppPalette::css(AppPalette::borderBlue)));
            layout->addWidget(line);
        }
    }
    return ogd::diagnosticsSection(QStringLiteral("Active verification zones"), "zonesSection",
                                   rows);
}

// Lists the problems worked out by loadedContent(), one row each in the order given, or one note
// if there are none.
QWidget *OfficeGeofenceDiagnosticsScreen::validationSection(const QStringList &problems)
{
    QVBoxLayout *layout = nullptr;
    QWidget *rows = ogd::diagnosticsColumnOf(&layout);
    // Replaces the zero spacing of the shared column, because the problem rows have no vertical
    // margins of their own.
    layout->setSpacing(AppSpacing::sm);
    if (problems.isEmpty()) {
        layout->addWidget(
            ogd::diagnosticsNote(QStringLiteral("Configuration looks valid for monitoring.")));
    }
    for (const QString &problem : problems) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("problemRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(AppSpacing::sm);
        // The icon is held at the top so that it stays beside the first line when a long problem
        // wraps; the text takes the remaining width through its stretch of 1.
        line->addWidget(MaterialIcons::label(QStringLiteral("warning"), 18, AppPalette::amber), 0,
                        Qt::AlignTop);
        QLabel *text
            = ogd::diagnosticsLabel(problem, AppType::label, AppWeight::regular, AppPalette::ink);
        text->setObjectName(QStringLiteral("problemLabel"));
        line->addWidget(text, 1);
        layout->addWidget(row);
    }
    return ogd::diagnosticsSection(QStringLiteral("Configuration validation"), "validationSection",
                                   rows);
}

// The user row is shown in either case. Below it come the four readiness values, or a note when
// readAll() could not obtain them.
QWidget *OfficeGeofenceDiagnosticsScreen::deviceSection()
{
    QVBoxLayout *layout = nullptr;
    QWidget *rows = ogd::diagnosticsColumnOf(&layout);
    // Taken from the session at the time of drawing and not from m_data, so a redraw without a
    // load can already show a different user.
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    const bool known = m_data.readiness.has_value();
    // The divider is wanted only if fact rows follow, and that depends on readiness being known.
    layout->addWidget(ogd::diagnosticsFactRow(
        QStringLiteral("Signed-in user"), user ? user->id : QStringLiteral("Office user"), known));
    if (known) {
        const GeofenceReadiness &readiness = *m_data.readiness;
        layout->addWidget(
            ogd::diagnosticsFactRow(QStringLiteral("Permission"),
                                    geofencePermissionStateName(readiness.permissionState), true));
        // The desktop build's readiness always reports both as enabled.
        layout->addWidget(ogd::diagnosticsFactRow(
            QStringLiteral("Location services"),
            readiness.locationServicesEnabled ? QStringLiteral("On") : QStringLiteral("Off"),
            true));
        layout->addWidget(ogd::diagnosticsFactRow(
            QStringLiteral("Precise location"),
            readiness.preciseLocationEnabled ? QStringLiteral("On") : QStringLiteral("Off"), true));
        layout->addWidget(ogd::diagnosticsFactRow(
            QStringLiteral("Monitoring"),
            readiness.monitoringActive ? QStringLiteral("Active") : QStringLiteral("Inactive"),
            false));
    } else {
        layout->addWidget(
            ogd::diagnosticsNote(QStringLiteral("Readiness unavailable on this device.")));
    }
    return ogd::diagnosticsSection(QStringLiteral("This device (driver session)"), "deviceSection",
                                   rows);
}

// The stored event is optional, and is tested before it is dereferenced; without one a note fills
// the section.
QWidget *OfficeGeofenceDiagnosticsScreen::latestSection()
{
    QWidget *child = m_data.latest ? ogd::diagnosticFactsBlock(*m_data.latest)
                                   : ogd::diagnosticsNote(QStringLiteral(
                                       "No geofence diagnostics recorded on this device yet."));
    return ogd::diagnosticsSection(QStringLiteral("Latest geofence event"), "latestSection", child);
}

// Returns null instead of an empty section, so the caller must test the result before adding it to
// a layout.
QWidget *OfficeGeofenceDiagnosticsScreen::historySection()
{
    // recentHistory() picks the events to show; the emptiness test applies to that selection and
    // not to the whole stored history.
    const QList<GeofenceAttendanceDiagnostic> recent
        = GeofenceDiagnosticsPresentation::recentHistory(m_data.history);
    if (recent.isEmpty())
        return nullptr;
    QVBoxLayout *layout = nullptr;
    QWidget *rows = ogd::diagnosticsColumnOf(&layout);
    for (qsizetype index = 0; index < recent.size(); ++index) {
        // The line goes above each block except the first, so 3 events are separated by 2 lines
        // and none trails at the end.
        if (index > 0) {
            auto *line = new QFrame;
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                                    .arg(AppPalette::css(AppPalette::borderBlue)));
            layout->addWidget(line);
        }
        layout->addWidget(ogd::diagnosticFactsBlock(recent.at(index)));
    }
    return ogd::diagnosticsSection(QStringLiteral("Recent history"), "historySection", rows);
}
