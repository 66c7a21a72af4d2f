/*
 * Draws the settings card where the office edits job types and their clock-out zones. The
 * constructor starts _load, which fills m_presets and m_zones, and render rebuilds the card from
 * those lists and the loading, saving and error fields. Clicks start detached coroutines: job type
 * writes go through _upsert, which holds m_saving while the service call runs, and zone edits go
 * through _editZone and the editor screen. The card can be destroyed during a wait, so a coroutine
 * that uses it afterwards keeps a QPointer and checks it first.
 */
#include "screens/office/settings/office_settings_job_types_card.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

#include "app/app_session.h"
#include "app/session_state.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/depots/job_clock_out_editor_screen.h"
#include "screens/office/settings/office_settings_views.h"
#include "widgets/flow_layout.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/shift_note_calendar_color_picker.h"

namespace office_settings_job_types_detail {

namespace P = AppPalette;

// Starts a write request for an existing job type from the values that should stay as they are.
// Colour and zone are left out on purpose: _setColour and _assignZone set theirs together with the
// matching update flag, so a plain active toggle sets neither.
ShiftNotePresetUpsert jobTypeUpsertOf(const ShiftNotePreset &preset)
{
    ShiftNotePresetUpsert upsert;
    upsert.name = preset.name;
    upsert.id = preset.id;
    upsert.active = preset.active;
    upsert.displayOrder = preset.displayOrder;
    return upsert;
}

// A polygon zone named Tarnwick reads "Tarnwick · Custom shape"; a zone of any other geofence type
// reads as a circle.
QString jobTypeZoneChipText(const JobClockOutZone &zone)
{
    return zone.name + QStringLiteral(" · ")
        + (zone.geofenceType == DepotGeofenceType::polygon ? QStringLiteral("Custom shape")
                                                           : QStringLiteral("Circle"));
}

// The button is made without a parent, so the caller has to add it to a layout, which gives it to
// the row's widget.
QToolButton *jobTypeIconButton(const char *objectName, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(MaterialIcons::icon(icon, 22, P::brandBlue));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace office_settings_job_types_detail

namespace ojtd = office_settings_job_types_detail;

// Builds the section frame and the entry row for a new job type once, then leaves the rest of the
// card to render. The entry row is not part of what render recreates; it is only taken out of the
// layout and put back.
OfficeJobTypesCard::OfficeJobTypesCard(ShiftService service, bool compact, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
{
    setObjectName(QStringLiteral("jobTypesCard"));
    m_content = OfficeSettingsViews::hostSectionCard(
        this, QStringLiteral("jobTypesSection"), QStringLiteral("Job types"),
        QStringLiteral("Draw named clock-out zones, then attach them to each job. Allocate a "
                       "run-out as that job so the driver clocks out there and is not clocked "
                       "out automatically while the run-out is open."),
        compact);

    m_newRow = new QWidget(this);
    m_newRow->setObjectName(QStringLiteral("newJobTypeRow"));
    auto *newLayout = OfficeLayouts::row(m_newRow, 12);
    m_newColourBox = new ShiftNoteCalendarColorBox(std::nullopt, [this] {
        platform::runDetached(_pickNewColour(), QStringLiteral("job type colour"));
    });
    m_newColourBox->setObjectName(QStringLiteral("newJobTypeColourBox"));
    m_newColourBox->setAccessibleName(QStringLiteral("Calendar colour"));
    newLayout->addWidget(m_newColourBox, 0, Qt::AlignVCenter);
    auto *field = new QWidget;
    auto *fieldLayout = OfficeLayouts::column(field, 4);
    auto *label = new QLabel(QStringLiteral("Job type"));
    OfficeFonts::apply(label, AppType::label, AppWeight::semiBold, AppPalette::slate);
    m_newName = new QLineEdit;
    m_newName->setObjectName(QStringLiteral("newJobTypeEdit"));
    m_newName->setPlaceholderText(QStringLiteral("e.g. Tarnwick"));
    m_newName->setAccessibleName(QStringLiteral("Job type"));
    label->setBuddy(m_newName);
    // Each word capitalised as typed.
    connect(m_newName, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A letter is raised when it comes first or follows a space: "heol fawr" becomes "Heol
        // Fawr", while the r in "3rd" stays small. Other letters are not lowered, so "ABC" stays
        // as typed.
        QString capitalised = text;
        for (qsizetype i = 0; i < capitalised.size(); ++i) {
            if (capitalised.at(i).isLetter() && (i == 0 || capitalised.at(i - 1).isSpace()))
                capitalised[i] = capitalised.at(i).toUpper();
        }
        // setText does not emit textEdited, so this handler does not call itself. It does move the
        // cursor to the end, so the position is saved and put back; without that, typing in the
        // middle of a name would jump to its end.
        if (capitalised != text) {
            const int cursor = m_newName->cursorPosition();
            m_newName->setText(capitalised);
            m_newName->setCursorPosition(cursor);
        }
    });
    connect(m_newName, &QLineEdit::returnPressed, this,
            [this] { platform::runDetached(_addPreset(), QStringLiteral("add job type")); });
    fieldLayout->addWidget(label);
    fieldLayout->addWidget(m_newName);
    newLayout->addWidget(field, 1);
    // The row belongs to the card but is in no layout yet, so if shown now it would sit over the
    // card's top left corner.
    m_newRow->hide();

    // m_loading starts as true, so this first draw shows the progress bar while _load waits for
    // its answers.
    render();
    platform::runDetached(_load(), QStringLiteral("job types"));
}

OfficeJobTypesCard::~OfficeJobTypesCard() = default;

// Reads the job types, then the zones, and redraws once when both reads are over. Only a failure
// of the first read counts as an error for the card, and it ends the load before the zones are
// asked for.
QCoro::Task<> OfficeJobTypesCard::_load()
{
    QPointer<OfficeJobTypesCard> self(this);
    // The services are copied into the coroutine, because the card's own members are gone if it is
    // destroyed while a read is waiting.
    ShiftService service = m_service;
    JobClockOutZoneService zoneService = m_zoneService;
    QList<ShiftNotePreset> presets;
    try {
        presets = co_await service.listShiftNotePresets(true);
    } catch (const std::exception &) {
        if (!self)
            co_return;
        m_loading = false;
        m_error = QStringLiteral("Unable to load job types.");
        render();
        co_return;
    }
    QList<JobClockOutZone> zones;
    bool zonesRead = false;
    try {
        zones = co_await zoneService.listZones(true);
        zonesRead = true;
    } catch (const std::exception &) {
        // Without the zones the card still works: no chips, and only "Depot default" to attach.
    }
    if (!self)
        co_return;
    m_presets = std::move(presets);
    // zonesRead tells an empty answer from a failed read: the first replaces m_zones, the second
    // leaves it untouched.
    if (zonesRead)
        m_zones = std::move(zones);
    m_loading = false;
    m_error.reset();
    render();
}

// Rebuilds the card from its fields: a progress bar while loading, the error text alone after a
// failed load, otherwise the zone button, chips, job rows and entry row. A write draws twice,
// first to disable the controls and then to show the outcome, so nothing that must survive may
// live only in the widgets made here.
void OfficeJobTypesCard::render()
{
    // The entry row has to leave the layout before the loop, which retires the widgets it still
    // finds there.
    m_content->removeWidget(m_newRow);
    // takeAt hands the layout item to the caller, so it is deleted here; that does not delete the
    // widget it wraps. The widget goes through retireWidget because render can run inside a click
    // or toggle signal from that same widget, where a plain delete would destroy the sender in
    // mid-signal.
    while (QLayoutItem *item = m_content->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    // Back under the card itself, the entry row stays alive and hidden when the loading or error
    // branch below returns early.
    m_newRow->setParent(this);
    m_newRow->hide();
    if (m_loading) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("jobTypesProgressBar"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        m_content->addWidget(bar);
        return;
    }
    if (m_error) {
        QLabel *error = OfficeFonts::wrappedLabel(*m_error, AppType::label, AppWeight::regular,
                                                  AppPalette::red);
        error->setObjectName(QStringLiteral("jobTypesErrorLabel"));
        m_content->addWidget(error);
        return;
    }
    auto *addZone
        = new OfficeBusyButton(QStringLiteral("Add clock-out zone"),
                               QStringLiteral("add_location_alt"), OfficeBusyButton::Variant::text);
    addZone->setObjectName(QStringLiteral("addClockOutZoneButton"));
    addZone->setAvailable(!m_saving);
    connect(addZone, &QPushButton::clicked, this, [this] {
        platform::runDetached(_editZoneOnly(std::nullopt), QStringLiteral("add clock-out zone"));
    });
    m_content->addWidget(addZone, 0, Qt::AlignLeft);
    if (!m_zones.isEmpty())
        m_content->addWidget(zoneChips());
    // Rows get a divider except the last: with three job types, indexes 0 and 1 pass the test and
    // index 2 fails it, since 3 < 3 is false.
    for (qsizetype index = 0; index < m_presets.size(); ++index)
        m_content->addWidget(presetRow(m_presets.at(index), index + 1 < m_presets.size()));
    m_content->addSpacing(AppSpacing::sm);
    // The name field still holds its own text, so only the colour and the enabled state are
    // brought up to date.
    m_newColourBox->setColor(m_newColour);
    m_newColourBox->setEnabled(!m_saving);
    m_newName->setEnabled(!m_saving);
    m_content->addWidget(m_newRow);
    // A widget that was hidden explicitly stays hidden when added to a layout, so it has to be
    // shown again here.
    m_newRow->show();
    auto *add = new OfficeBusyButton(QStringLiteral("Add job type"), QStringLiteral("add"),
                                     OfficeBusyButton::Variant::text);
    add->setObjectName(QStringLiteral("addJobTypeButton"));
    add->setAvailable(!m_saving);
    connect(add, &QPushButton::clicked, this,
            [this] { platform::runDetached(_addPreset(), QStringLiteral("add job type")); });
    m_content->addWidget(add, 0, Qt::AlignLeft);
}

// Makes one button per zone that opens the editor on it. The holder has no parent until render
// adds it to the card's layout.
QWidget *OfficeJobTypesCard::zoneChips()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("clockOutZoneChips"));
    auto *flow = new FlowLayout(holder, 8, 8);
    for (const JobClockOutZone &zone : m_zones) {
        auto *chip = new QPushButton(ojtd::jobTypeZoneChipText(zone));
        chip->setObjectName(QStringLiteral("clockOutZoneChip"));
        chip->setProperty("variant", QStringLiteral("outlined"));
        chip->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 12px; min-height: 0; "
                                           "border-radius: 14px; }"));
        chip->setEnabled(!m_saving);
        // The handler keeps its own copy of the zone, since the list element it came from may have
        // been replaced or moved by the time of the click.
        connect(chip, &QPushButton::clicked, this, [this, zone] {
            platform::runDetached(_editZoneOnly(zone), QStringLiteral("edit clock-out zone"));
        });
        flow->addWidget(chip);
    }
    return holder;
}

// Builds one job type's row: colour, name with zone, attach menu, zone editor button and active
// switch. The handlers capture the preset by value, so they act on the job type as it was when the
// row was drawn; the redraw after a write gives them fresh copies.
QWidget *OfficeJobTypesCard::presetRow(const ShiftNotePreset &preset, bool withDivider)
{
    const bool enabled = !m_saving;
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("jobTypeRow"));
    holder->setProperty("jobTypeName", preset.name);
    QHBoxLayout *row = OfficeAdminTable::rowLine(
        holder, QMargins(0, 8, 0, 8), 10, withDivider ? OfficeSettingsViews::divider() : nullptr);

    auto *colour = new ShiftNoteCalendarColorBox(preset.calendarColor, [this, preset] {
        platform::runDetached(_pickColour(preset), QStringLiteral("job type colour"));
    });
    colour->setObjectName(QStringLiteral("jobTypeColourBox"));
    colour->setAccessibleName(QStringLiteral("Calendar colour: %1").arg(preset.name));
    colour->setEnabled(enabled);
    row->addWidget(colour, 0, Qt::AlignVCenter);

    // The name area opens the zone editor for this job.
    auto *nameArea = new QPushButton;
    nameArea->setObjectName(QStringLiteral("jobTypeNameButton"));
    nameArea->setFlat(true);
    nameArea->setCursor(Qt::PointingHandCursor);
    nameArea->setEnabled(enabled);
    nameArea->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                           "text-align: left; padding: 0; }"));
    auto *texts = OfficeLayouts::column(nameArea, 2);
    auto *name = new QLabel(preset.name);
    name->setObjectName(QStringLiteral("jobTypeNameLabel"));
    const QColor nameColour = preset.active ? AppPalette::ink : AppPalette::grey;
    OfficeFonts::apply(name, 15, AppWeight::semiBold, nameColour);
    // The application's style sheet would otherwise draw every label in ink.
    name->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(nameColour)));
    texts->addWidget(name);
    // The zone is looked up in m_zones, so a job type whose zone is not in that list shows the
    // prompt text as if none were attached.
    const std::optional<JobClockOutZone> zone = _zoneFor(preset);
    QLabel *zoneText = OfficeSettingsViews::greyText(
        zone ? zone->name : QStringLiteral("Tap to set clock-out zone"));
    zoneText->setObjectName(QStringLiteral("jobTypeZoneLabel"));
    texts->addWidget(zoneText);
    // The labels lie on top of the button, so mouse events are passed through them and a click on
    // the text counts as a click on the button.
    for (QLabel *part : {name, zoneText})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameArea->setAccessibleName(preset.name);
    // A push button works out its size from its own text and icon, and this one has neither, so
    // without a minimum height the two labels could be cut off.
    nameArea->setMinimumHeight(texts->sizeHint().height());
    connect(nameArea, &QPushButton::clicked, this, [this, preset] {
        platform::runDetached(_editClockOut(preset), QStringLiteral("job clock-out zone"));
    });
    row->addWidget(nameArea, 1);

    QToolButton *attach = ojtd::jobTypeIconButton("attachZoneMenuButton", QStringLiteral("link"),
                                                  QStringLiteral("Attach clock-out zone"));
    attach->setAccessibleName(QStringLiteral("Attach clock-out zone: %1").arg(preset.name));
    attach->setEnabled(enabled);
    auto *menu = new QMenu(attach);
    menu->setObjectName(QStringLiteral("attachZoneMenu"));
    // This entry writes an empty zone id, which detaches the job type from its zone. It is there
    // even when no zones were loaded.
    QAction *depotDefault = menu->addAction(QStringLiteral("Depot default"));
    connect(depotDefault, &QAction::triggered, this, [this, preset] {
        platform::runDetached(_assignZone(preset, std::nullopt),
                              QStringLiteral("detach clock-out zone"));
    });
    for (const JobClockOutZone &choice : m_zones) {
        QAction *action = menu->addAction(choice.name);
        connect(action, &QAction::triggered, this, [this, preset, id = choice.id] {
            platform::runDetached(_assignZone(preset, id), QStringLiteral("attach clock-out zone"));
        });
    }
    // The point (0, height) is the button's bottom left corner, so the menu opens just below it.
    // The menu is a child of the button and is deleted with it.
    connect(attach, &QToolButton::clicked, menu,
            [attach, menu] { menu->popup(attach->mapToGlobal(QPoint(0, attach->height()))); });
    row->addWidget(attach, 0, Qt::AlignVCenter);

    // Icon and tooltip follow the preset's own answer, not the lookup in m_zones that the label
    // above uses. The button itself opens the same editor as the name area.
    const bool hasZone = preset.hasClockOutGeofence();
    QToolButton *edit = ojtd::jobTypeIconButton(
        "editClockOutZoneButton",
        hasZone ? QStringLiteral("location_on") : QStringLiteral("add_location_alt"),
        hasZone ? QStringLiteral("Edit clock-out zone") : QStringLiteral("Draw clock-out zone"));
    edit->setAccessibleName(edit->toolTip() + QStringLiteral(": ") + preset.name);
    edit->setEnabled(enabled);
    connect(edit, &QToolButton::clicked, this, [this, preset] {
        platform::runDetached(_editClockOut(preset), QStringLiteral("job clock-out zone"));
    });
    row->addWidget(edit, 0, Qt::AlignVCenter);

    auto *active = new QCheckBox;
    active->setObjectName(QStringLiteral("jobTypeActiveSwitch"));
    active->setAccessibleName(QStringLiteral("Active: %1").arg(preset.name));
    // The state is set before the signal is connected; the other way round, drawing an active job
    // type would emit toggled and start a write.
    active->setChecked(preset.active);
    active->setEnabled(enabled);
    connect(active, &QCheckBox::toggled, this, [this, preset](bool on) {
        platform::runDetached(_toggle(preset, on), QStringLiteral("job type active"));
    });
    row->addWidget(active, 0, Qt::AlignVCenter);

    return holder;
}

// Sends one job type write and returns what the service stored. The result is nullopt when another
// write is running, when the call fails or when the card is gone, and callers treat these alike.
// Only a failed call shows a message, so a caller needs none of its own.
QCoro::Task<std::optional<ShiftNotePreset>>
OfficeJobTypesCard::_upsert(ShiftNotePresetUpsert upsert)
{
    if (m_saving)
        co_return std::nullopt;
    QPointer<OfficeJobTypesCard> self(this);
    // The flag is set before the first wait, so a second action started meanwhile stops at the
    // check above. The redraw disables the controls to match.
    m_saving = true;
    render();
    ShiftService service = m_service;
    std::optional<ShiftNotePreset> stored;
    std::optional<QString> failure;
    try {
        stored = co_await service.upsertShiftNotePreset(std::move(upsert));
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!self)
        co_return std::nullopt;
    // m_presets changes only on success. After a failure the redraw below therefore puts a switch
    // or colour back to its last stored value.
    if (stored)
        _remember(*stored);
    m_saving = false;
    render();
    // The message comes after the redraw, when the controls are enabled again and the action can
    // be repeated.
    if (failure)
        platform::ui::showTransientMessage(window(), *failure);
    co_return stored;
}

// Replaces the entry with the same id in place, so an edited job type keeps its position. An
// unknown id is taken as new and goes to the end, whatever its displayOrder.
void OfficeJobTypesCard::_remember(const ShiftNotePreset &preset)
{
    for (ShiftNotePreset &known : m_presets) {
        if (known.id == preset.id) {
            known = preset;
            return;
        }
    }
    m_presets.append(preset);
}

// Adds the typed name as a new job type, reached from both the Return key and the add button. It
// does nothing while a write or the load is under way or after the load failed; a name of only
// spaces is trimmed to nothing and asks for input instead.
QCoro::Task<> OfficeJobTypesCard::_addPreset()
{
    if (m_saving || m_loading || m_error)
        co_return;
    QPointer<OfficeJobTypesCard> self(this);
    const QString name = m_newName->text().trimmed();
    if (name.isEmpty()) {
        platform::ui::showTransientMessage(window(),
                                           QStringLiteral("Enter a job type, such as Tarnwick."));
        co_return;
    }
    // No id is filled in, which sets this request apart from those built by jobTypeUpsertOf.
    ShiftNotePresetUpsert upsert;
    upsert.name = name;
    upsert.calendarColor = m_newColour;
    upsert.updateCalendarColor = true;
    const std::optional<ShiftNotePreset> stored = co_await _upsert(std::move(upsert));
    // A failed add keeps what was typed and chosen, so it can be tried again as it is.
    if (!self || !stored)
        co_return;
    m_newName->clear();
    m_newColour.reset();
    // _upsert has already redrawn the card with the chosen colour, so the box is cleared directly
    // instead of waiting for another redraw.
    m_newColourBox->setColor(std::nullopt);
}

// Changes the colour only on the card; it is sent when _addPreset runs. Closing the dialog without
// a selection keeps the earlier colour.
QCoro::Task<> OfficeJobTypesCard::_pickNewColour()
{
    QPointer<OfficeJobTypesCard> self(this);
    const std::optional<ShiftNoteCalendarColorSelection> selection
        = co_await showShiftNoteCalendarColorDialog(this, QStringLiteral("Calendar colour"),
                                                    m_newColour);
    if (!self || !selection)
        co_return;
    m_newColour = selection->color;
    m_newColourBox->setColor(m_newColour);
}

// Asks for a colour and writes it at once. The preset is taken by value because the list may
// change while the dialog is open.
QCoro::Task<> OfficeJobTypesCard::_pickColour(ShiftNotePreset preset)
{
    QPointer<OfficeJobTypesCard> self(this);
    const std::optional<ShiftNoteCalendarColorSelection> selection
        = co_await showShiftNoteCalendarColorDialog(this, preset.name, preset.calendarColor);
    if (!self || !selection)
        co_return;
    co_await _setColour(std::move(preset), selection->color);
}

// The update flag goes with the colour even when the colour is empty, so that clearing it is a
// change too and not a value left out.
QCoro::Task<> OfficeJobTypesCard::_setColour(ShiftNotePreset preset, std::optional<quint32> colour)
{
    ShiftNotePresetUpsert upsert = ojtd::jobTypeUpsertOf(preset);
    upsert.calendarColor = colour;
    upsert.updateCalendarColor = true;
    co_await _upsert(std::move(upsert));
}

QCoro::Task<> OfficeJobTypesCard::_toggle(ShiftNotePreset preset, bool active)
{
    ShiftNotePresetUpsert upsert = ojtd::jobTypeUpsertOf(preset);
    upsert.active = active;
    co_await _upsert(std::move(upsert));
}

// A zone id attaches that zone, and nullopt goes back to the depot default. The flag is set in
// both cases, because an empty id alone would look the same as a request that leaves the zone
// alone.
QCoro::Task<> OfficeJobTypesCard::_assignZone(ShiftNotePreset preset, std::optional<QString> zoneId)
{
    ShiftNotePresetUpsert upsert = ojtd::jobTypeUpsertOf(preset);
    upsert.clockOutZoneId = std::move(zoneId);
    upsert.updateClockOutZoneId = true;
    co_await _upsert(std::move(upsert));
}

// Looks for the company in the active membership, then the signed-in user, then the app session.
// An empty id counts as missing, so a membership with a blank companyId falls through to the
// user's.
std::optional<QString> OfficeJobTypesCard::_companyId() const
{
    const SessionState &session = SessionState::instance();
    if (const std::optional<CompanyMembership> membership = session.activeMembership();
        membership && !membership->companyId.isEmpty())
        return membership->companyId;
    if (const std::optional<AppUser> user = session.currentUser();
        user && !user->companyId.isEmpty())
        return user->companyId;
    if (const std::optional<Company> company = AppSession::instance().company();
        company && !company->id.isEmpty())
        return company->id;
    return std::nullopt;
}

// Opens the zone editor and takes its result into m_zones. An empty zone means drawing a new one,
// for which initialName can suggest a name. It returns nullopt without a company or without a
// stored zone, and it does not itself attach the zone to a job type.
QCoro::Task<std::optional<JobClockOutZone>>
OfficeJobTypesCard::_editZone(std::optional<JobClockOutZone> zone,
                              std::optional<QString> initialName,
                              std::optional<ShiftNotePreset> attachToPreset)
{
    const std::optional<QString> companyId = _companyId();
    if (!companyId || companyId->isEmpty()) {
        platform::ui::showTransientMessage(
            window(), QStringLiteral("Sign in to the office app to draw a clock-out zone."));
        co_return std::nullopt;
    }
    QPointer<OfficeJobTypesCard> self(this);
    JobClockOutEditorScreen::OpenArguments arguments;
    arguments.zone = std::move(zone);
    arguments.initialName = std::move(initialName);
    arguments.attachToPreset = std::move(attachToPreset);
    const std::optional<JobClockOutZone> stored = co_await JobClockOutEditorScreen::open(
        this, *companyId, m_zoneService, std::move(arguments));
    // The zone is returned even when the card is gone, so a caller must check the card itself
    // before using it.
    if (!stored || !self)
        co_return stored;
    // The editor is still closing: take its result once this turn of the loop is over.
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(0);
    co_await frame;
    // The card may also have been destroyed during this short wait, so the first check does not
    // cover the code below.
    if (!self)
        co_return stored;
    // An edited zone replaces its old copy by id and a new one is appended. The redraw then
    // updates the chips, the attach menus and the zone names in the job rows.
    bool replaced = false;
    for (JobClockOutZone &known : m_zones) {
        if (known.id == stored->id) {
            known = *stored;
            replaced = true;
        }
    }
    if (!replaced)
        m_zones.append(*stored);
    render();
    co_return stored;
}

// Used by the add button with no zone and by the chips with theirs. It leaves the job types'
// attachments as they are.
QCoro::Task<> OfficeJobTypesCard::_editZoneOnly(std::optional<JobClockOutZone> zone)
{
    co_await _editZone(std::move(zone), std::nullopt, std::nullopt);
}

// Edits the zone of one job type and then attaches the result, as two separate writes. If the
// second fails, the zone stays in the list unattached. Leaving the editor without a stored zone
// skips the attach step.
QCoro::Task<> OfficeJobTypesCard::_editClockOut(ShiftNotePreset preset)
{
    std::optional<JobClockOutZone> zone = _zoneFor(preset);
    // With no attached zone, one that has the job's name is opened instead, so that a zone drawn
    // earlier is reused and not drawn twice. With no such zone either, the editor starts empty
    // under the job's name.
    if (!zone)
        zone = _namedZone(preset.name);
    QPointer<OfficeJobTypesCard> self(this);
    const std::optional<JobClockOutZone> stored
        = co_await _editZone(std::move(zone), preset.name, preset);
    if (!self || !stored)
        co_return;
    co_await _assignZone(std::move(preset), stored->id);
}

// Ignores case and outer spaces, so "Tarnwick " finds "tarnwick". The first match in list order
// wins.
std::optional<JobClockOutZone> OfficeJobTypesCard::_namedZone(const QString &name) const
{
    const QString wanted = name.trimmed().toLower();
    for (const JobClockOutZone &zone : m_zones) {
        if (zone.name.trimmed().toLower() == wanted)
            return zone;
    }
    return std::nullopt;
}

// Returns nullopt both for a job type without a zone id and for an id that is not in m_zones, for
// example after the zones could not be read.
std::optional<JobClockOutZone> OfficeJobTypesCard::_zoneFor(const ShiftNotePreset &preset) const
{
    if (!preset.clockOutZoneId || preset.clockOutZoneId->isEmpty())
        return std::nullopt;
    for (const JobClockOutZone &zone : m_zones) {
        if (zone.id == *preset.clockOutZoneId)
            return zone;
    }
    return std::nullopt;
}
