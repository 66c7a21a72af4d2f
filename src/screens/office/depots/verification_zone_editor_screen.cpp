/*
 * Fits the shared zone editor page to verification zones: its wording, the form it starts from,
 * the "Used for" choice and the saving. The constructor builds the form from a stored zone or from
 * a depot's boundary. For a save, prepareSave() turns the form into m_prepared, store() sends that
 * to the service and keeps the answer in m_stored, and whenStored() hands it on as m_result and
 * ends the page. Each step uses what the one before it left behind, so their order must hold.
 */
#include "screens/office/depots/verification_zone_editor_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "widgets/office_style.h"

namespace verification_zone_editor_screen_detail {

OfficeZoneEditorPage::Setup verificationZoneSetup(bool editing)
{
    OfficeZoneEditorPage::Setup setup;
    setup.editing = editing;
    // The save button belongs to the zone's details; the permission comes before the message.
    setup.saveUnderDetails = true;
    setup.settingsBeforeMessage = true;
    setup.objectPrefix = QStringLiteral("zoneEditor");
    setup.subtitle = QStringLiteral("Set whether this area is for clock-in, clock-out, or both. "
                                    "Drivers never pick a zone themselves.");
    setup.sectionTitle = QStringLiteral("Verification zone");
    setup.nameHint = QStringLiteral("e.g. Quarry Lane Stand 1");
    setup.activeSubtitle
        = QStringLiteral("Inactive zones are ignored for attendance but kept for history.");
    setup.shapeNotDrawn = QStringLiteral("Draw the zone boundary on the map.");
    return setup;
}

// The name and the active flag come from the edited zone alone, whatever formFor() took from the
// source. A zone started from a depot template therefore opens unnamed and active. With neither a
// zone nor a template, formFor() gets an empty source.
BoundaryZoneForm verificationZoneForm(const VerificationZoneEditorScreen::Options &options)
{
    std::optional<DepotVerificationZone> source = options.zone;
    if (!source && options.depotTemplate)
        source = DepotVerificationZone::fromDepotTemplate(*options.depotTemplate, QString());
    BoundaryZoneForm form = BoundaryZoneRules::formFor(source);
    form.name = options.zone ? options.zone->name : QString();
    form.active = options.zone ? options.zone->active : true;
    return form;
}

} // namespace verification_zone_editor_screen_detail

namespace vzes = verification_zone_editor_screen_detail;

// The base reads options before m_options moves from them, because C++ initialises base classes
// before members.
VerificationZoneEditorScreen::VerificationZoneEditorScreen(Options options, QWidget *parent)
    : OfficeZoneEditorPage(vzes::verificationZoneSetup(options.zone.has_value()), options,
                           vzes::verificationZoneForm(options), parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("verificationZoneEditorScreen"));
    m_attendanceUse = m_options.zone ? m_options.zone->attendanceUse : AttendanceBoundaryUse::both;
    // The baseline for extraDetailsChanged(): picking another use and then the first one again
    // counts as unchanged.
    m_firstAttendanceUse = m_attendanceUse;
}

VerificationZoneEditorScreen::~VerificationZoneEditorScreen() = default;

QCoro::Task<std::optional<DepotVerificationZone>>
VerificationZoneEditorScreen::open(QWidget *opener, Options options)
{
    std::optional<DepotVerificationZone> result = co_await OfficeOverlayPage::openForResult(
        new VerificationZoneEditorScreen(std::move(options)), opener, Presentation::page);
    co_return result;
}

// Follows the name the page was opened with, not the one being typed. A stored name of spaces only
// is trimmed to nothing and gets the generic title.
QString VerificationZoneEditorScreen::title() const
{
    const bool editing = m_options.zone.has_value();
    const QString stored = editing ? m_options.zone->name.trimmed() : QString();
    if (!stored.isEmpty())
        return stored;
    return editing ? QStringLiteral("Edit verification zone")
                   : QStringLiteral("Add verification zone");
}

QWidget *VerificationZoneEditorScreen::extraDetails()
{
    auto *useHolder = new QWidget;
    auto *useLayout = new QVBoxLayout(useHolder);
    useLayout->setContentsMargins(0, 0, 0, 0);
    useLayout->setSpacing(AppSpacing::xs);
    useLayout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Used for"), AppType::label,
                                                   AppWeight::semiBold, AppPalette::ink));
    m_use = new QComboBox;
    m_use->setObjectName(QStringLiteral("attendanceUseCombo"));
    m_use->setAccessibleName(QStringLiteral("Used for"));
    m_use->addItem(QStringLiteral("Clock in"), int(AttendanceBoundaryUse::clockIn));
    m_use->addItem(QStringLiteral("Clock out"), int(AttendanceBoundaryUse::clockOut));
    m_use->addItem(QStringLiteral("Clock in and out"), int(AttendanceBoundaryUse::both));
    m_use->setCurrentIndex(m_use->findData(int(m_attendanceUse)));
    // activated reports only the user's own choice, not an index set from code.
    connect(m_use, &QComboBox::activated, this, [this](int index) {
        m_attendanceUse = AttendanceBoundaryUse(m_use->itemData(index).toInt());
    });
    useLayout->addWidget(m_use);
    useLayout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Clock-in, clock-out, or both."),
                                                   AppType::caption, AppWeight::regular,
                                                   AppPalette::slate));
    return useHolder;
}

// Answers the refusal text, or none when the zone may be stored. A refused attempt also clears the
// zone prepared by an earlier one.
std::optional<QString> VerificationZoneEditorScreen::prepareSave()
{
    BoundaryZoneOutcome<DepotVerificationZone> outcome = BoundaryZoneRules::verificationZone(
        form(), m_attendanceUse, m_options.zone, m_options.companyId, m_options.depotId);
    m_prepared = std::move(outcome.zone);
    if (!m_prepared)
        return outcome.refusal;
    return std::nullopt;
}

QCoro::Task<> VerificationZoneEditorScreen::store()
{
    // The page may be closed while the request runs. The service and the zone are therefore copied
    // into the coroutine, and m_stored is written only if the page still exists.
    QPointer<VerificationZoneEditorScreen> self(this);
    DepotVerificationZoneService service = m_options.zoneService;
    const DepotVerificationZone zone = *m_prepared;
    DepotVerificationZone saved = co_await service.saveZone(zone);
    if (self)
        m_stored = std::move(saved);
}

QCoro::Task<> VerificationZoneEditorScreen::whenStored()
{
    setSaving(false);
    // The only place that fills m_result, so a page left in any other way has no result.
    m_result = m_stored;
    finish();
    co_return;
}
