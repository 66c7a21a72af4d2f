/*
 * Gives the shared zone editor page what a job clock-out zone needs: its texts, its title, the way
 * the form becomes a stored zone and what follows the store. prepareSave() has to succeed before
 * store(), which reads m_prepared, and store() has to set m_stored before whenStored() reads it. A
 * new zone also gets a starting map centre from a detached task. Every coroutine that touches the
 * page after a wait first checks that the page still exists.
 */
#include "screens/office/depots/job_clock_out_editor_screen.h"

#include <QPointer>

#include "platform/async/detached.h"
#include "platform/time/timer.h"
#include "sites/boundary_number_text.h"
#include "sites/plimsorra_map_tiles.h"

namespace job_clock_out_editor_screen_detail {

// After the next frame has been drawn.
QCoro::Task<> clockOutNextFrame()
{
    co_await platform::sleepFor(std::chrono::milliseconds(0));
}

OfficeZoneEditorPage::Setup clockOutZoneSetup(bool editing)
{
    OfficeZoneEditorPage::Setup setup;
    setup.objectPrefix = QStringLiteral("clockOutEditor");
    setup.subtitle = QStringLiteral("Draw the exact finish area. Use a circle or a custom shape, "
                                    "then attach this zone to a job type or a run-out.");
    setup.sectionTitle = QStringLiteral("Clock-out zone");
    setup.nameHint = QStringLiteral("e.g. Fennmoor terminal, Quarry Lane stands");
    // The title follows the name.
    setup.redrawOnName = true;
    setup.shapeNotDrawn = QStringLiteral("Draw the finish area on the map.");
    setup.timeoutPointsToTheMap = true;
    setup.editing = editing;
    return setup;
}

} // namespace job_clock_out_editor_screen_detail

namespace jcoes = job_clock_out_editor_screen_detail;

// Fills in the caller's choices and leaves shiftService and depotService at their defaults; the
// other overload lets the caller set those too.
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

// The base class is initialised before the members, so options is still whole while the base's
// arguments read it, and is moved from only afterwards.
JobClockOutEditorScreen::JobClockOutEditorScreen(Options options, QWidget *parent)
    : OfficeZoneEditorPage(
        jcoes::clockOutZoneSetup(options.arguments.zone.has_value()), options,
        BoundaryZoneRules::formFor(options.arguments.zone, options.arguments.initialName), parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("jobClockOutEditorScreen"));
}

JobClockOutEditorScreen::~JobClockOutEditorScreen() = default;

QString JobClockOutEditorScreen::title() const
{
    // A name of spaces alone counts as empty and falls through to the fixed titles.
    const QString name = form().name.trimmed();
    if (!name.isEmpty())
        return name;
    return m_options.arguments.zone ? QStringLiteral("Edit clock-out zone")
                                    : QStringLiteral("Add clock-out zone");
}

// The base builds the page first, since seedMapCentre() ends in a refresh(). A zone opened for
// editing is not seeded.
void JobClockOutEditorScreen::opened()
{
    OfficeZoneEditorPage::opened();
    if (!m_options.arguments.zone)
        platform::runDetached(seedMapCentre(), QStringLiteral("clock-out zone centre"));
}

std::optional<QString> JobClockOutEditorScreen::prepareSave()
{
    // The id from an earlier save wins over the zone handed in. Say a new zone is stored but
    // attaching it fails: the next save carries the stored id and updates that zone.
    const QString zoneId = m_stored ? m_stored->id
        : m_options.arguments.zone  ? m_options.arguments.zone->id
                                    : QString();
    BoundaryZoneOutcome<JobClockOutZone> outcome
        = BoundaryZoneRules::clockOutZone(form(), zoneId, m_options.companyId);
    // Also clears what an earlier attempt prepared, so after a refusal m_prepared is empty.
    m_prepared = std::move(outcome.zone);
    if (!m_prepared)
        return outcome.refusal;
    return std::nullopt;
}

// Saves the zone, then attaches it to the preset if there is one. Everything needed after the
// first wait is copied into locals, so the attach still goes ahead when the page is destroyed
// meanwhile.
QCoro::Task<> JobClockOutEditorScreen::store()
{
    QPointer<JobClockOutEditorScreen> self(this);
    JobClockOutZoneService zones = m_options.zoneService;
    ShiftService shifts = m_options.shiftService;
    const std::optional<ShiftNotePreset> preset = m_options.arguments.attachToPreset;
    const JobClockOutZone zone = *m_prepared;
    const JobClockOutZone saved = co_await zones.saveZone(zone);
    // Recorded before the attach, so the stored zone is remembered even if the attach throws.
    if (self)
        m_stored = saved;
    if (preset) {
        // The preset's own name, active state, id and order are passed back as they were; the zone
        // is the new part.
        ShiftNotePresetUpsert attach;
        attach.name = preset->name;
        attach.active = preset->active;
        attach.id = preset->id;
        attach.displayOrder = preset->displayOrder;
        // Taken from the service's answer and not from the zone sent, because a new zone was sent
        // without an id.
        attach.clockOutZoneId = saved.id;
        attach.updateClockOutZoneId = true;
        co_await shifts.upsertShiftNotePreset(attach);
    }
}

QCoro::Task<> JobClockOutEditorScreen::whenStored()
{
    QPointer<JobClockOutEditorScreen> self(this);
    // Copied before the wait, so the result does not depend on what m_stored holds a frame later.
    const JobClockOutZone zone = *m_stored;
    // The map leaves first, its place kept; the page closes a frame later.
    hideMap();
    co_await jcoes::clockOutNextFrame();
    // If the page was closed during that frame, m_result stays unset here.
    if (!self || !isOpen())
        co_return;
    m_result = zone;
    finish();
}

QCoro::Task<> JobClockOutEditorScreen::whenShapeDrawn()
{
    QPointer<JobClockOutEditorScreen> self(this);
    co_await jcoes::clockOutNextFrame();
    if (!self || !isOpen())
        co_return;
    // A drawn shape is saved without pressing Save.
    co_await save();
}

QCoro::Task<> JobClockOutEditorScreen::seedMapCentre()
{
    // A centre that already reads as two numbers is kept, and the depots are not loaded.
    if (BoundaryNumberText::decimal(form().latitude)
        && BoundaryNumberText::decimal(form().longitude))
        co_return;
    QPointer<JobClockOutEditorScreen> self(this);
    // isSeeding() answers true from here until the depot list has been read or has failed.
    m_seeding = true;
    DepotService depots = m_options.depotService;
    std::optional<Depot> first;
    try {
        const QList<Depot> all = co_await depots.getDepots();
        // Takes the first active depot in the order the service returns them, with no sorting by
        // name.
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
    // Cleared before the early return below, so the flag does not stay set when no centre is
    // written.
    m_seeding = false;
    BoundaryZoneForm &typed = typedForm();
    // The form is checked again because the user may have typed a latitude while the depots
    // loaded, and that entry must not be overwritten.
    if (!isOpen() || BoundaryNumberText::decimal(typed.latitude))
        co_return;
    // With no active depot, or after a failed read, first is none and the map's default centre is
    // used.
    const GeoCoordinate centre = first ? GeoCoordinate{first->latitude, first->longitude}
                                       : PlimsorraMapTiles::defaultCentre;
    typed.latitude = BoundaryNumberText::coordinate(centre.latitude);
    typed.longitude = BoundaryNumberText::coordinate(centre.longitude);
    // The page's own start, not the user's edit: only a blank centre is seeded.
    if (!BoundaryNumberText::decimal(firstForm().latitude)) {
        firstForm().latitude = typed.latitude;
        firstForm().longitude = typed.longitude;
    }
    // The form was changed in code and not through its fields, so the page has to be redrawn to
    // show the centre.
    refresh();
}
