/*
 * Shows one vehicle for a chosen week, month or custom period and lets the office change its
 * status, its checklist template or end its current use. refresh starts load, which has m_load run
 * readAll; the outcome reaches the screen through render, which replaces the whole content with a
 * state card, the wide page or the compact page. Both pages take their record sections from
 * buildSection and read the same loaded data, so switching section or layout needs no new read.
 * Each action is a detached coroutine that disables the page's recorded controls while it writes
 * and reloads on success. Because the page can be closed while a coroutine waits, each action
 * checks a guarded pointer before it touches the page again. The rest keeps the section chips at
 * the same spot in the view while content above them changes height.
 */
#include "screens/office/fleet/office_vehicle_detail_screen.h"

#include <algorithm>
#include <vector>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/ui/app_theme.h"
#include "attendance/timeline_builder.h"
#include "checks/check_formatters.h"
#include "checks/check_service.h"
#include "checks/company_checklist_template_service.h"
#include "checks/defect_service.h"
#include "checks/submitted_check_kind.h"
#include "fleet/shift_vehicle_usage_exception.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_document_service.h"
#include "fleet/vehicle_service.h"
#include "incidents/incident_service.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/fleet/office_vehicle_maintenance_section.h"
#include "screens/office/fleet/office_vehicles_rules.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/check_status_badges.h"
#include "widgets/defect_chips.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/operational_timeline.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"

Q_LOGGING_CATEGORY(lcOfficeVehicleDetail, "plimsorra.office.vehicle")

struct OfficeVehicleDetailServices
{
    // Each service is held by a shared pointer, so an action can keep just the one it is calling
    // alive after the page and this bundle are gone.
    std::shared_ptr<VehicleService> vehicles = std::make_shared<VehicleService>();
    std::shared_ptr<CheckService> checks = std::make_shared<CheckService>();
    std::shared_ptr<DefectService> defects = std::make_shared<DefectService>();
    std::shared_ptr<ShiftVehicleUsageService> usages = std::make_shared<ShiftVehicleUsageService>();
    std::shared_ptr<CompanyService> companies = std::make_shared<CompanyService>();
    std::shared_ptr<IncidentService> incidents = std::make_shared<IncidentService>();
    std::shared_ptr<VehicleDocumentService> documents = std::make_shared<VehicleDocumentService>();
    std::shared_ptr<CompanyChecklistTemplateService> templates
        = std::make_shared<CompanyChecklistTemplateService>();
};

namespace office_vehicle_detail_screen_detail {

// Makes the page's text labels. They wrap by default; short tags and facts that stand in a flow
// layout turn the wrapping off again at the call.
QLabel *vehicleText(const QString &text, int size = 14,
                    AppWeight::Weight weight = AppWeight::regular,
                    const QColor &colour = AppPalette::ink)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, colour);
    // Registrations, names and notes come from the backend and are never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A tappable surface sized by what it holds: a plain push button keeps its own one-line height,
// which clipped a row's wrapped title and subtitle into each other.
class VehicleRecordButton final : public QPushButton
{
public:
    VehicleRecordButton()
    {
        // Marks the height as depending on the width, in step with the two height-for-width
        // overrides below; wrapped titles need more height as the row gets narrower.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        // With a layout the size comes from the children plus the margins; a button that has none
        // yet falls back to the ordinary push button size.
        return layout() ? layout()->totalSizeHint() : QPushButton::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
    }
    bool hasHeightForWidth() const override { return layout() != nullptr; }
    int heightForWidth(int width) const override
    {
        // Without a layout the answer is -1, Qt's value for a height that does not depend on the
        // width, which agrees with hasHeightForWidth above.
        return layout() ? layout()->totalHeightForWidth(width) : -1;
    }
};

// A titled card of the page.
QWidget *vehiclePanel(const QString &objectName, const QString &title,
                      const QList<QWidget *> &children)
{
    // The title comes first, then the children in the order given. The stretch at the end takes up
    // spare height, so when the card is taller than its contents they stay together at the top
    // instead of spreading out.
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 8);
    column->addWidget(vehicleText(title, AppType::bodyLarge, AppWeight::bold));
    for (QWidget *child : children)
        column->addWidget(child);
    column->addStretch(1);
    auto *card = new OfficeDashboardSurfaceCard(inner);
    card->setObjectName(objectName);
    return card;
}

// The label column has a fixed width of 130, so the values of rows stacked in one card start at
// the same place; the value takes the rest of the width and wraps there.
QWidget *vehicleInfoRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *line = OfficeLayouts::row(row);
    auto *name = vehicleText(label, AppType::label, AppWeight::semiBold, AppPalette::slate);
    name->setFixedWidth(130);
    line->addWidget(name);
    line->addWidget(vehicleText(value, 13), 1);
    return row;
}

// One row of a record list: an icon, a title and a subtitle; tappable when it opens something.
QWidget *vehicleRecordRow(const QString &icon, const QString &title, const QString &subtitle,
                          std::function<void()> tap, std::optional<QColor> tint = std::nullopt)
{
    auto *row = new VehicleRecordButton;
    row->setObjectName(QStringLiteral("recordRow"));
    row->setAccessibleName(title);
    row->setProperty("title", title);
    row->setProperty("subtitle", subtitle);
    row->setFlat(true);
    // An empty tap is allowed and makes a row that only informs: it gets the arrow cursor here,
    // and further down neither a chevron nor a click handler.
    row->setCursor(tap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    row->setStyleSheet(
        QStringLiteral(
            "QPushButton#recordRow { background: white; border: none; border-bottom: 1px solid %1;"
            " min-height: 0; text-align: left; padding: 8px 12px; }")
            .arg(AppPalette::css(AppPalette::borderBlue)));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(AppSpacing::md, AppSpacing::sm, AppSpacing::md, AppSpacing::sm);
    line->addWidget(MaterialIcons::label(icon, 20, tint.value_or(AppPalette::slate)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *titleLabel = vehicleText(title, AppType::body, AppWeight::semiBold);
    // Both texts let the pointer through, so a press on them lands on the button beneath and the
    // whole row behaves as one target.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    auto *subtitleLabel
        = vehicleText(subtitle, AppType::caption, AppWeight::regular, AppPalette::slate);
    subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(subtitleLabel);
    line->addLayout(texts, 1);
    if (tap) {
        line->addWidget(
            MaterialIcons::label(QStringLiteral("chevron_right"), 20, AppPalette::grey));
        // The row itself is the connection's context, so the handler goes when the row does. The
        // tap is moved from only here, after the checks above have used it.
        QObject::connect(row, &QPushButton::clicked, row, std::move(tap));
    }
    // Keeps a row with a short title and subtitle tall enough to tap; longer texts still grow it
    // through its height for width.
    row->setMinimumHeight(56);
    return row;
}

// One check of the period as a card: what kind and when, its result, the facts, a line per
// faulty item and the office's note. Tapping anywhere on it opens the check.
QWidget *vehicleCheckCard(const WalkaroundCheck &check, const platform::DateTime &at,
                          std::function<void()> tap)
{
    auto *card = new VehicleRecordButton;
    card->setObjectName(QStringLiteral("checkCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("QPushButton#checkCard { background: white; border: 1px"
                                       " solid %1; border-radius: 12px; text-align: left; }")
                            .arg(AppPalette::css(AppPalette::borderBlue)));
    // The time is handed in by the caller, which passes checkTime, so the heading shows the same
    // moment the checks were filtered and sorted by: the submission, or the start of a check not
    // submitted yet.
    const QString heading = SubmittedCheckKindX::label(SubmittedCheckKindX::of(check))
        + QStringLiteral(" · ") + CheckFormatters::date(at) + QStringLiteral(" at ")
        + CheckFormatters::time(at);
    card->setAccessibleName(heading);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, AppSpacing::md, 14, AppSpacing::md);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *headingLabel = vehicleText(heading, AppType::body, AppWeight::semiBold);
    headingLabel->setObjectName(QStringLiteral("checkCardHeading"));
    top->addWidget(headingLabel, 1);
    top->addWidget(new CheckStatusBadge(check.status), 0, Qt::AlignTop);
    column->addLayout(top);

    // Holds pointers into the check's own item list, which is good only while the check lives;
    // they are used inside this function and not kept by the card or its click handler. Items
    // marked fault and items marked defect both count as faulty.
    QList<const ChecklistItem *> faulty;
    for (const ChecklistItem &item : check.items) {
        if (item.status == ChecklistItemStatus::fault || item.status == ChecklistItemStatus::defect)
            faulty.append(&item);
    }
    QStringList facts{QStringLiteral("Driver: ") + check.driverNameSnapshot,
                      QStringLiteral("Mileage: ") + platform::json::doubleText(check.mileage)};
    // Fuel and AdBlue appear only when the check recorded them, so a card has between three and
    // five facts. The defect figure counts this check's faulty items, not the defect records
    // listed in the defects section.
    if (check.fuelLevel)
        facts.append(QStringLiteral("Fuel: ") + CheckFormatters::fuelLevelDisplay(check.fuelLevel));
    if (check.adblueLevel)
        facts.append(QStringLiteral("AdBlue: ")
                     + CheckFormatters::adblueLevelDisplay(check.adblueLevel));
    facts.append(QStringLiteral("Defects: ") + QString::number(faulty.size()));
    auto *factHolder = new QWidget;
    auto *factFlow = new FlowLayout(factHolder, 16, 4);
    for (const QString &fact : std::as_const(facts)) {
        auto *label = vehicleText(fact, AppType::caption, AppWeight::regular, AppPalette::slate);
        // Each fact stays on one line, so the flow layout moves a whole fact to the next line when
        // the width runs out instead of breaking it in the middle.
        label->setWordWrap(false);
        label->setObjectName(QStringLiteral("checkCardFact"));
        factFlow->addWidget(label);
    }
    column->addWidget(factHolder);
    // One line per faulty item, in checklist order. Notes that are empty or only spaces are
    // worded, so an item titled Mirrors without notes reads "Mirrors: No notes".
    for (const ChecklistItem *item : std::as_const(faulty)) {
        const QString notes = item->defectNotes.trimmed();
        auto *line = vehicleText(item->title + QStringLiteral(": ")
                                     + (notes.isEmpty() ? QStringLiteral("No notes") : notes),
                                 AppType::caption, AppWeight::regular, AppPalette::ink);
        line->setObjectName(QStringLiteral("checkCardDefectLine"));
        column->addWidget(line);
    }
    // A missing note and one made of spaces are treated alike: neither the rule nor the note line
    // is built.
    const QString note = check.officeNote.value_or(QString()).trimmed();
    if (!note.isEmpty()) {
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
        column->addWidget(divider);
        auto *noteLine = new QHBoxLayout;
        noteLine->addWidget(
            MaterialIcons::label(QStringLiteral("sticky_note_2"), 16, AppPalette::slate), 0,
            Qt::AlignTop);
        auto *noteLabel = vehicleText(note, AppType::caption, AppWeight::regular, AppPalette::ink);
        noteLabel->setObjectName(QStringLiteral("checkCardOfficeNote"));
        noteLine->addWidget(noteLabel, 1);
        column->addLayout(noteLine);
    }
    // Runs after the last label has been added. The search goes through nested widgets too, so the
    // facts, the badge's labels if it has any, and the note icon all pass the pointer on to the
    // card; a label added below this loop would be left out.
    for (QLabel *label : card->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(card, &QPushButton::clicked, card, std::move(tap));
    return card;
}

QWidget *vehicleRecordList(const QList<QWidget *> &rows)
{
    auto *holder = new QFrame;
    holder->setObjectName(QStringLiteral("recordList"));
    holder->setStyleSheet(QStringLiteral("QFrame#recordList { background: white; border: 1px solid"
                                         " %1; border-radius: 12px; }")
                              .arg(AppPalette::css(AppPalette::borderBlue)));
    // Spacing is zero so the rows touch and the bottom border of each one serves as the line
    // between it and the next.
    auto *column = OfficeLayouts::column(holder, 0);
    for (QWidget *row : rows)
        column->addWidget(row);
    return holder;
}

// Makes a checkable choice chip in its starting state. A click flips the chip's own mark and no
// other, so keeping one choice marked is up to the code that handles the click.
QPushButton *vehicleChip(const QString &objectName, const QString &label, bool chosen)
{
    auto *chip = new QPushButton(label);
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    chip->setChecked(chosen);
    OfficeChips::applyChoiceStyle(chip);
    return chip;
}

// A text button, or an outlined one, with its icon in the brand colour.
QPushButton *vehicleTextButton(const QString &objectName, const QString &label, const QString &icon,
                               const char *variant = "text")
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setProperty("variant", QString::fromLatin1(variant));
    button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::brandBlue));
    return button;
}

// A flat button showing one icon of the icon font, its name as tooltip: the compact page's
// header and drill-down controls.
QPushButton *vehicleIconButton(const QString &objectName, const QString &icon, const QString &name)
{
    // The button's text is the icon's name, which the icon font draws as a picture. That text says
    // little to a screen reader, so the readable name is set separately as accessible name and
    // tooltip.
    auto *button = new QPushButton(icon);
    button->setObjectName(objectName);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setFont(AppTheme::iconFont(22));
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

// The range's latest check (the checks come newest first), for its fluid levels and date.
std::optional<WalkaroundCheck> vehicleNewestCheck(const VehicleDetailData &data)
{
    // Relies on checksIn having sorted the checks newest first. With no checks in the period there
    // is no answer, and callers leave the fluid figures out.
    if (data.checks.isEmpty())
        return std::nullopt;
    return data.checks.first();
}

QString vehicleMakeModelYear(const Vehicle &vehicle)
{
    // Joins only the parts that are set and not blank, with single spaces: a make of " Alpha ", no
    // model and the year 2019 give "Alpha 2019". With none of them the result is empty, which the
    // callers test to choose another subtitle.
    QStringList parts;
    for (const auto &part : {vehicle.make, vehicle.model}) {
        if (part && !part->trimmed().isEmpty())
            parts.append(part->trimmed());
    }
    if (vehicle.year)
        parts.append(QString::number(*vehicle.year));
    return parts.join(QLatin1Char(' '));
}

QString vehicleDocumentStatusText(VehicleDocumentStatus status)
{
    switch (status) {
    case VehicleDocumentStatus::current:
        return QStringLiteral("Current");
    case VehicleDocumentStatus::expiringSoon:
        return QStringLiteral("Expiring soon");
    case VehicleDocumentStatus::expired:
        return QStringLiteral("Expired");
    case VehicleDocumentStatus::archived:
        return QStringLiteral("Archived");
    case VehicleDocumentStatus::superseded:
        return QStringLiteral("Superseded");
    }
    // Only a value outside the enumerators gets here, and its row then has an empty subtitle.
    return {};
}

// Active or inactive, then the operational status: the same pair under the wide page's title
// and the compact header.
QHBoxLayout *vehicleBadges(const Vehicle &vehicle)
{
    // The returned layout has no parent yet. The caller must add it to a layout of the page, which
    // then takes over the layout and gives the badges their parent widget.
    auto *badges = new QHBoxLayout;
    auto *activeBadge = new StatusBadge(
        vehicle.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"), QString(),
        StatusBadgeColors::fromTone(vehicle.isActive ? AppPalette::green : AppPalette::slate));
    activeBadge->setObjectName(QStringLiteral("activeBadge"));
    badges->addWidget(activeBadge);
    badges->addWidget(new VehicleOperationalStatusChip(vehicle.operationalStatus));
    badges->addStretch(1);
    return badges;
}

} // namespace office_vehicle_detail_screen_detail

namespace ovdsd = office_vehicle_detail_screen_detail;
namespace ovdr = OfficeVehicleDetailRules;

OfficeVehicleDetailScreen::OfficeVehicleDetailScreen(QString vehicleId, QWidget *parent)
    : OfficeVehicleDetailScreen(std::move(vehicleId), Options{}, parent)
{ }

// Builds the frame first and starts the first read last. render, which m_load is given as its
// callback, puts its content into m_body, so the body and the scaffold around it have to exist
// before refresh is called.
OfficeVehicleDetailScreen::OfficeVehicleDetailScreen(QString vehicleId, Options options,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_vehicleId(std::move(vehicleId))
    , m_options(std::move(options))
    , m_action(this, m_options.dialogs)
    , m_load(this, [this] { render(); })
{
    m_load.setFailureLog(lcOfficeVehicleDetail(), "Vehicle not loaded:");
    setObjectName(QStringLiteral("officeVehicleDetailScreen"));
    m_body = new QWidget;
    OfficeLayouts::column(m_body);
    OfficeScaffold::Options scaffold;
    scaffold.children = {m_body};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    // The scroll area belongs to the scaffold and is found by its object name. If there is none,
    // the page still works and only the keeping of the chips' place is left out.
    if (auto *area = findChild<QScrollArea *>(QStringLiteral("officePageScroll"))) {
        QScrollBar *bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &OfficeVehicleDetailScreen::noteChipsPlace);
        // The page's height and the chips' place change in either order as it is laid out anew:
        // the chips are put back after each of the two (their move is watched below).
        connect(bar, &QScrollBar::rangeChanged, this, &OfficeVehicleDetailScreen::keepChipsInPlace);
    }
    officeReloadOnF5(this, [this] { refresh(); });
    refresh();
}

OfficeVehicleDetailScreen::~OfficeVehicleDetailScreen() = default;

platform::DateTime OfficeVehicleDetailScreen::now() const
{
    // A clock given in the options goes before the system's time. The period of a read and the
    // date picker's idea of today both come through here, so one replaced clock moves them
    // together.
    return m_options.now ? m_options.now() : platform::DateTime::nowUtc();
}

// Starts a read and returns at once; the result arrives later through render. A place in the view
// is remembered only when a loaded page is on screen, because the chips it is measured from do not
// exist on the loading or failure card.
void OfficeVehicleDetailScreen::refresh()
{
    // The chips of sections and periods are what a reload is mostly asked from: they stay
    // where they stood in the view.
    if (m_load.isLoaded())
        m_scrollPlace.remember(this, QStringLiteral("vehicleSectionBar"));
    else
        m_scrollPlace.forget();
    platform::runDetached(load(), QStringLiteral("office vehicle load"));
}

// Creates the services on first need and hands out the same bundle afterwards, so reads and
// actions of one page share them. Callers copy the pointer before they wait on anything.
std::shared_ptr<OfficeVehicleDetailServices> OfficeVehicleDetailScreen::services()
{
    if (!m_services)
        m_services = std::make_shared<OfficeVehicleDetailServices>();
    return m_services;
}

// Reads all the page needs for one period and returns it as a whole, or throws. The range and the
// custom dates are taken by value: the coroutine outlives the call that started it, and the page's
// own choice may change while it waits.
QCoro::Task<VehicleDetailData>
OfficeVehicleDetailScreen::readAll(VehicleDetailRange range,
                                   std::optional<std::pair<QDate, QDate>> custom)
{
    // The facades are held here, so a page left mid-load does not take them with it.
    const std::shared_ptr<OfficeVehicleDetailServices> held = services();
    // The id and the time are copied before the first wait. After it the code uses only locals and
    // parameters, so it does not depend on the page still being there, and one moment serves the
    // whole read.
    const QString vehicleId = m_vehicleId;
    const platform::DateTime at = now();

    VehicleDetailData data;
    // The page's own reads, and the incidents and documents its timeline takes, are asked for
    // together; every one has ended before a failure is raised. Those that need no period go
    // with the company's read, which the period needs; the documents go first among them:
    // their histories wait on them, and the client opens only so many connections to a host
    // at once.
    QCoro::Task<platform::Settled<Company>> companyRead
        = platform::settle(held->companies->getCurrentCompany());
    QCoro::Task<platform::Settled<QList<VehicleDocument>>> documentsRead
        = platform::settle(held->documents->listDocuments(vehicleId));
    QCoro::Task<platform::Settled<std::optional<Vehicle>>> vehicleRead
        = platform::settle(held->vehicles->getVehicleById(vehicleId));
    QCoro::Task<platform::Settled<QList<Defect>>> defectsRead
        = platform::settle(held->defects->getDefects(vehicleId));
    QCoro::Task<platform::Settled<std::optional<ShiftVehicleUsage>>> activeRead
        = platform::settle(held->usages->getActiveUsageForVehicle(vehicleId));
    QCoro::Task<platform::Settled<QList<Incident>>> incidentsRead
        = platform::settle(held->incidents->listIncidents(std::nullopt, vehicleId));
    // QCoro tasks begin running when they are created, so the five other reads are already under
    // way while the company is awaited. Only the company is needed first, since its time zone
    // decides where the period begins and ends.
    platform::Settled<Company> companySettled = co_await std::move(companyRead);
    // Without the company there is no period, so the read ends here. The other tasks are awaited
    // first so that none is still running when the exception leaves; their own failures are
    // dropped in favour of this one.
    if (companySettled.failure) {
        co_await std::move(documentsRead);
        co_await std::move(vehicleRead);
        co_await std::move(defectsRead);
        co_await std::move(activeRead);
        co_await std::move(incidentsRead);
        std::rethrow_exception(companySettled.failure);
    }
    const Company company = companySettled.take();
    data.clock = CompanyClock::forCompany(&company);
    // From here the bounds are known, and the two reads that ask for them can start. In the week
    // of a Monday they are that Monday's midnight and the midnight seven calendar days later, in
    // the company's zone.
    data.period = ovdr::periodFor(data.clock, range, at, custom);
    // The vehicle's own checks of the period, however busy the rest of the fleet was.
    QCoro::Task<platform::Settled<QList<WalkaroundCheck>>> checksRead
        = platform::settle(held->checks->getChecksInRange(data.period.start, data.period.end));
    // The uses of the period itself, so a past custom range shows its own records.
    QCoro::Task<platform::Settled<QList<ShiftVehicleUsage>>> usagesRead = platform::settle(
        held->usages->getUsagesForVehicle(vehicleId, data.period.start, data.period.end, 200));
    // Every document's history at once, as soon as the documents are in, and the vehicle's
    // checklist template as soon as the vehicle is.
    platform::Settled<QList<VehicleDocument>> documents = co_await std::move(documentsRead);
    // Tasks can be moved but not copied, which a std::vector accepts. If the documents could not
    // be read it stays empty, and their failure is raised further down with the others.
    std::vector<QCoro::Task<platform::Settled<QList<VehicleDocumentHistoryEntry>>>> historyReads;
    if (documents.value) {
        historyReads.reserve(std::size_t(documents.value->size()));
        for (const VehicleDocument &document : std::as_const(*documents.value))
            historyReads.push_back(platform::settle(held->documents->listHistory(document.id)));
    }
    platform::Settled<std::optional<Vehicle>> vehicle = co_await std::move(vehicleRead);
    // The id is empty when the vehicle read failed, when no such vehicle exists and when it has no
    // template. All three mean the same here: no template request is made.
    const QString templateId = vehicle.value && *vehicle.value
        ? (*vehicle.value)->checklistTemplateId.value_or(QString())
        : QString();
    std::optional<QCoro::Task<platform::Settled<std::optional<CompanyChecklistTemplate>>>>
        templateRead;
    if (!templateId.isEmpty())
        templateRead.emplace(platform::settle(held->templates->getTemplateById(templateId)));
    // Awaiting one after another costs no extra time, because these reads are already running side
    // by side; the total is about that of the slowest one.
    platform::Settled<QList<WalkaroundCheck>> periodChecks = co_await std::move(checksRead);
    platform::Settled<QList<Defect>> allDefects = co_await std::move(defectsRead);
    platform::Settled<QList<ShiftVehicleUsage>> periodUsages = co_await std::move(usagesRead);
    platform::Settled<std::optional<ShiftVehicleUsage>> active = co_await std::move(activeRead);
    platform::Settled<QList<Incident>> incidents = co_await std::move(incidentsRead);
    // The loop goes through every history even after one has failed, so no task is left running.
    // The first failure is kept for later, later ones are passed over, and the entries of those
    // that succeeded are joined in document order.
    std::exception_ptr historyFailure;
    QList<VehicleDocumentHistoryEntry> joinedHistory;
    for (auto &read : historyReads) {
        platform::Settled<QList<VehicleDocumentHistoryEntry>> history = co_await std::move(read);
        if (history.failure && !historyFailure)
            historyFailure = history.failure;
        else if (history.value)
            joinedHistory.append(*history.value);
    }
    // Two layers of optional: the outer one tells whether a template was asked for at all, the one
    // inside the settled value whether the service found it.
    std::optional<platform::Settled<std::optional<CompanyChecklistTemplate>>> checklist;
    if (templateRead)
        checklist = co_await std::move(*templateRead);
    // By now every task has ended. Past these two checks each settled read holds a value, which is
    // what the take calls below depend on. The template is deliberately absent from the list, as
    // its failure must not cost the whole page.
    platform::raiseFirstFailure(vehicle, periodChecks, allDefects, periodUsages, active, incidents,
                                documents);
    if (historyFailure)
        std::rethrow_exception(historyFailure);
    data.vehicle = vehicle.take();
    data.activeUsage = active.take();
    // The check request names only a period, so checksIn picks out this vehicle's. The defect
    // request names only the vehicle, so defectsIn applies the period. The active use and the
    // documents are kept whatever the period is.
    data.checks = ovdr::checksIn(periodChecks.take(), vehicleId, data.period);
    data.defects = ovdr::defectsIn(allDefects.take(), data.period);
    data.usages = ovdr::usagesIn(periodUsages.take(), data.period);
    data.documents = documents.take();
    // A template that could not be read leaves the card without one.
    if (checklist && checklist->failure) {
        // An exception pointer can only be looked into by throwing it again; this is done for the
        // log line alone, and nothing leaves the two handlers.
        try {
            std::rethrow_exception(checklist->failure);
        } catch (const std::exception &error) {
            qCDebug(lcOfficeVehicleDetail).noquote()
                << "Checklist template not read:" << platform::logSummaryOf(error);
        } catch (...) { }
    } else if (checklist) {
        // No failure means a value is present, but it may still be an empty optional. The page
        // then shows the vehicle as having no template assigned.
        data.checklistTemplate = std::move(*checklist->value);
    }
    VehicleTimelineExtras extras;
    extras.incidents = incidents.take();
    extras.documentHistory = std::move(joinedHistory);
    // The timeline and the mileage history are built from the lists just stored in data, so they
    // must come after the filtering above; built earlier they would be empty.
    data.timeline
        = TimelineBuilder::forVehicle(data.checks, data.defects, data.usages, vehicleId, extras);
    data.mileage = TimelineBuilder::mileageHistory(data.checks, data.usages, vehicleId);
    co_return data;
}

// Runs one read through m_load and puts the scrolled place back afterwards. The reader picks up
// the range and dates at the moment it is called, so setRange has to store them before it asks for
// a refresh.
QCoro::Task<> OfficeVehicleDetailScreen::load()
{
    PageLoad<VehicleDetailData>::Read read = [this] { return readAll(m_range, m_custom); };
    // A read that did not land returns without touching any member again, and so leaves the
    // remembered place alone.
    const bool landed = co_await m_load.load(std::move(read));
    if (!landed)
        co_return;
    // Only a loaded page has chips to line up with the remembered place. After a failure the
    // memory is cleared, so that it cannot move a page loaded later.
    if (m_load.isLoaded())
        m_scrollPlace.restore(this);
    else
        m_scrollPlace.forget();
}

// Rebuilds the content from m_load's present state without reading anything. It runs for a change
// of load state, for drilling in or out on the compact page and for a change of layout.
void OfficeVehicleDetailScreen::render()
{
    // The recorded buttons belong to the content about to be replaced; the builders below record
    // the new ones.
    m_busyControls.clear();
    QWidget *content = nullptr;
    // The order of the branches matters. Loading and failure are settled first, then the two ways
    // of having nothing to show, so the builders can rely on both the data and the vehicle being
    // present.
    if (m_load.isLoading())
        content = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                     QStringLiteral("Loading vehicle…"), true);
    else if (m_load.isFailed())
        content = new AsyncStateCard(QStringLiteral("error_outline"),
                                     QStringLiteral("Unable to load this vehicle."));
    else if (!m_load.data() || !m_load.data()->vehicle)
        content = new AsyncStateCard(QStringLiteral("search"),
                                     QStringLiteral("No matching vehicle exists."));
    else
        content = compact() ? buildCompact() : buildLoaded();
    // Noted so that resizeEvent can tell when the frame has changed kind since this content was
    // built.
    m_shownCompact = compact();
    // The old content may contain the very button whose click led here, as with the drill-down's
    // back button, so it is handed to retireWidget instead of being deleted in place.
    platform::ui::retireWidget(m_content);
    // The chips are placed anew: a reload gives the page back its scrolled place itself.
    m_chipsInView.reset();
    m_content = content;
    m_body->layout()->addWidget(content);
    // The body is usually visible already, and a widget added to a visible parent is not shown by
    // that alone.
    content->show();
    keepSectionRoom();
    // New buttons start out enabled. Applying the stored state again keeps them disabled when the
    // content is rebuilt while an action is still waiting.
    setBusy(m_busy);
    // Sent last, so whoever listens finds the new content in place with its buttons in their final
    // state.
    Q_EMIT stateShown();
}

void OfficeVehicleDetailScreen::setBusy(bool busy)
{
    // The state is stored as well as applied, because render needs it for buttons that do not
    // exist yet. The guarded pointers turn null when a button is destroyed, and such entries are
    // skipped.
    m_busy = busy;
    for (const QPointer<QPushButton> &control : std::as_const(m_busyControls)) {
        if (control)
            control->setEnabled(!busy);
    }
}

// Builds the wide page from top to bottom: toolbar, header, state and details, maintenance, choice
// chips and the chosen section. It dereferences the data and the vehicle without asking, so it may
// be called only where render has found both.
QWidget *OfficeVehicleDetailScreen::buildLoaded()
{
    const VehicleDetailData &data = *m_load.data();
    const Vehicle &vehicle = *data.vehicle;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("vehicleContent"));
    auto *column = OfficeLayouts::column(page, 16);

    // Toolbar.
    auto *toolbar = new QHBoxLayout;
    auto *back
        = ovdsd::vehicleTextButton(QStringLiteral("allVehiclesButton"),
                                   QStringLiteral("All vehicles"), QStringLiteral("arrow_back"));
    connect(back, &QPushButton::clicked, this,
            [] { OfficeNavigation::go(QStringLiteral("/office/vehicles")); });
    toolbar->addWidget(back);
    toolbar->addStretch(1);
    auto *refreshButton = ovdsd::vehicleTextButton(
        QStringLiteral("refreshButton"), QStringLiteral("Refresh"), QStringLiteral("refresh"));
    connect(refreshButton, &QPushButton::clicked, this, &OfficeVehicleDetailScreen::refresh);
    toolbar->addWidget(refreshButton);
    m_busyControls << back << refreshButton;
    column->addLayout(toolbar);

    // Header.
    auto *header = new QHBoxLayout;
    auto *headings = new QVBoxLayout;
    auto *headline = ovdsd::vehicleText(vehicle.registration, AppType::headline, AppWeight::bold);
    headline->setObjectName(QStringLiteral("vehicleHeadline"));
    headings->addWidget(headline);
    // The subtitle joins nickname, type and make with a dot, as in "Blue bus · Minibus · Alpha
    // 2019". When a vehicle has none of these, the summary of use and defects takes the place so
    // the line is not empty.
    QStringList subtitleParts;
    if (!vehicle.nickname.value_or(QString()).trimmed().isEmpty())
        subtitleParts.append(vehicle.nickname->trimmed());
    if (vehicle.vehicleType)
        subtitleParts.append(VehicleTypeX::label(*vehicle.vehicleType));
    const QString makeModelYear = ovdsd::vehicleMakeModelYear(vehicle);
    if (!makeModelYear.isEmpty())
        subtitleParts.append(makeModelYear);
    auto *subtitle
        = ovdsd::vehicleText(subtitleParts.isEmpty() ? ovdr::summaryLine(data)
                                                     : subtitleParts.join(QStringLiteral(" · ")),
                             AppType::body, AppWeight::regular, AppPalette::slate);
    subtitle->setObjectName(QStringLiteral("vehicleSubtitle"));
    headings->addWidget(subtitle);
    headings->addLayout(ovdsd::vehicleBadges(vehicle));
    // The second line of facts exists only if a VIN or an MOT date is known; with neither, no
    // empty label is added.
    QStringList facts;
    if (!vehicle.vin.value_or(QString()).isEmpty())
        facts.append(QStringLiteral("VIN: ") + *vehicle.vin);
    if (vehicle.motExpiry)
        facts.append(QStringLiteral("MOT: ") + CheckFormatters::date(*vehicle.motExpiry));
    if (!facts.isEmpty())
        headings->addWidget(ovdsd::vehicleText(facts.join(QStringLiteral("    ")), AppType::label,
                                               AppWeight::regular, AppPalette::slate));
    header->addLayout(headings, 1);
    auto *statusButton = ovdsd::vehicleTextButton(QStringLiteral("changeStatusButton"),
                                                  QStringLiteral("Change operational status"),
                                                  QStringLiteral("swap_horiz"), "outlined");
    // The vehicle is captured by value. The reference above points into the loaded data, which a
    // reload may replace before the button is clicked or while the action is waiting.
    connect(statusButton, &QPushButton::clicked, this, [this, vehicle] {
        platform::runDetached(changeOperationalStatus(vehicle),
                              QStringLiteral("vehicle operational status"));
    });
    m_busyControls << statusButton;
    header->addWidget(statusButton, 0, Qt::AlignTop);
    column->addLayout(header);

    // Current state and details.
    QList<QWidget *> stateRows;
    if (!data.activeUsage) {
        stateRows.append(ovdsd::vehicleText(QStringLiteral("Not currently in use.")));
    } else {
        // A copy, because the sign-off button keeps the use for its click handler beyond this
        // build.
        const ShiftVehicleUsage usage = *data.activeUsage;
        stateRows.append(
            ovdsd::vehicleText(QStringLiteral("In use by ") + usage.driverNameSnapshot));
        stateRows.append(ovdsd::vehicleText(QStringLiteral("Since ")
                                                + data.clock.formatDateTime(usage.startedAt),
                                            AppType::label, AppWeight::regular, AppPalette::slate));
        auto *buttons = new QWidget;
        auto *line = OfficeLayouts::row(buttons);
        line->addWidget(buildOpenDriverButton(usage));
        line->addWidget(buildSignOffButton(usage));
        line->addStretch(1);
        stateRows.append(buttons);
    }
    // The figure covers the defects reported within the shown period, since that is all
    // data.defects holds; choosing another period can change it.
    const int open = ovdr::openDefectCount(data.defects);
    auto *defectLine = open > 0
        ? ovdsd::vehicleText(OfficeVehiclesRules::defectCountText(open), AppType::body,
                             AppWeight::semiBold, AppPalette::amber)
        : ovdsd::vehicleText(QStringLiteral("No open defects."), AppType::body, AppWeight::regular,
                             AppPalette::slate);
    defectLine->setObjectName(QStringLiteral("openDefectsLine"));
    stateRows.append(defectLine);
    QList<QWidget *> infoRows;
    // Type and odometer unit have a row on every vehicle, the type as a dash when unknown. The
    // other rows are left out when there is nothing to put in them.
    infoRows.append(ovdsd::vehicleInfoRow(
        QStringLiteral("Type"),
        vehicle.vehicleType ? VehicleTypeX::label(*vehicle.vehicleType) : QStringLiteral("—")));
    if (!vehicle.nickname.value_or(QString()).isEmpty())
        infoRows.append(ovdsd::vehicleInfoRow(QStringLiteral("Nickname"), *vehicle.nickname));
    // The filter keeps only parts with at least one visible character, so a make without a model
    // gives just "Alpha", with no space after it, and two blanks give an empty text and no row.
    const QString makeModel
        = QStringList({vehicle.make.value_or(QString()), vehicle.model.value_or(QString())})
              .filter(QRegularExpression(QStringLiteral("\\S")))
              .join(QLatin1Char(' '));
    if (!makeModel.isEmpty())
        infoRows.append(ovdsd::vehicleInfoRow(QStringLiteral("Make / model"), makeModel));
    if (vehicle.year)
        infoRows.append(
            ovdsd::vehicleInfoRow(QStringLiteral("Year"), QString::number(*vehicle.year)));
    if (!vehicle.vin.value_or(QString()).isEmpty())
        infoRows.append(ovdsd::vehicleInfoRow(QStringLiteral("VIN"), *vehicle.vin));
    if (!vehicle.fuelType.value_or(QString()).isEmpty())
        infoRows.append(ovdsd::vehicleInfoRow(QStringLiteral("Fuel"), *vehicle.fuelType));
    infoRows.append(ovdsd::vehicleInfoRow(QStringLiteral("Odometer unit"),
                                          vehicle.odometerUnit == OdometerUnit::km
                                              ? QStringLiteral("Kilometres")
                                              : QStringLiteral("Miles")));
    if (vehicle.motExpiry)
        infoRows.append(ovdsd::vehicleInfoRow(QStringLiteral("MOT"),
                                              CheckFormatters::date(*vehicle.motExpiry)));
    if (const auto mileage = OfficeVehiclesRules::mileageText(vehicle))
        infoRows.append(ovdsd::vehicleInfoRow(QStringLiteral("Mileage"), *mileage));
    // Side by side on the desktop; stacked on a phone, and in a window too narrow for two.
    OfficeSplit::Options stateSplit;
    stateSplit.spacing = 16;
    auto *split
        = new OfficeSplit({ovdsd::vehiclePanel(QStringLiteral("currentStateCard"),
                                               QStringLiteral("Current state"), stateRows),
                           ovdsd::vehiclePanel(QStringLiteral("vehicleDetailsCard"),
                                               QStringLiteral("Vehicle details"), infoRows)},
                          stateSplit);
    split->setObjectName(QStringLiteral("vehicleStateSplit"));
    column->addWidget(split);

    column->addWidget(buildMaintenance(vehicle));

    // Section and period choices.
    auto *bar = new QWidget;
    auto *flow = new FlowLayout(bar, 8, 8);
    for (const VehicleDetailSection section : ovdr::sections()) {
        auto *chip = ovdsd::vehicleChip(QStringLiteral("sectionChip"), ovdr::sectionLabel(section),
                                        section == m_section);
        // A section is in the loaded data already, so the choice is carried out at once by
        // swapping the lower part of the page.
        connect(chip, &QPushButton::clicked, this, [this, section] { selectSection(section); });
        flow->addWidget(chip);
    }
    for (const VehicleDetailRange range :
         {VehicleDetailRange::week, VehicleDetailRange::month, VehicleDetailRange::custom}) {
        auto *chip = ovdsd::vehicleChip(QStringLiteral("rangeChip"), ovdr::rangeLabel(range),
                                        range == m_range);
        // A period needs a new read, and the custom one asks for two dates first, so the choice
        // runs as a detached coroutine. The range is captured by value, as the loop variable is
        // gone by the time of the click.
        connect(chip, &QPushButton::clicked, this, [this, range] {
            platform::runDetached(setRange(range), QStringLiteral("vehicle range"));
        });
        flow->addWidget(chip);
    }
    auto *barCard = new OfficeDashboardSurfaceCard(bar);
    barCard->setObjectName(QStringLiteral("vehicleSectionBar"));
    // The filter reports when the layout moves this card, which is how keepChipsInPlace learns
    // that something above it has grown or shrunk.
    barCard->installEventFilter(this);
    m_sectionBar = barCard;
    column->addWidget(barCard);

    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("vehicleSectionHolder"));
    auto *holderLayout = OfficeLayouts::column(holder);
    // Everything that depends on the chosen section lives inside this holder. selectSection
    // empties and refills it and leaves the chips, the header and the maintenance block as they
    // are.
    holderLayout->addWidget(buildSection());
    // The section keeps its own height; the room kept below the chips stays empty.
    holderLayout->addStretch(1);
    m_sectionHolder = holder;
    column->addWidget(holder);
    column->addStretch(1);
    return page;
}

QPushButton *OfficeVehicleDetailScreen::buildOpenDriverButton(const ShiftVehicleUsage &usage)
{
    auto *driver = new QPushButton(QStringLiteral("Open current driver"));
    driver->setObjectName(QStringLiteral("openDriverButton"));
    driver->setProperty("variant", QStringLiteral("text"));
    connect(driver, &QPushButton::clicked, this, [driverId = usage.driverId] {
        OfficeNavigation::go(AppRoutes::officeDriver(driverId));
    });
    return driver;
}

// Used by both layouts. The use is copied into the handler, since the loaded data may be replaced
// before the click. The button joins m_busyControls, which a second sign-off during the first one
// would otherwise get past.
QPushButton *OfficeVehicleDetailScreen::buildSignOffButton(const ShiftVehicleUsage &usage)
{
    auto *signOffButton = new QPushButton(QStringLiteral("Sign off for use"));
    signOffButton->setObjectName(QStringLiteral("signOffButton"));
    connect(signOffButton, &QPushButton::clicked, this, [this, usage] {
        platform::runDetached(signOff(usage), QStringLiteral("vehicle sign-off"));
    });
    m_busyControls << signOffButton;
    return signOffButton;
}

// Makes a new section on every rebuild and remembers it, because noteChipsPlace compares the
// scrolled position with its top edge. It uses the same dialogs as the page's own actions.
QWidget *OfficeVehicleDetailScreen::buildMaintenance(const Vehicle &vehicle)
{
    auto *maintenance
        = new OfficeVehicleMaintenanceSection(vehicle.id, vehicle.odometerUnit, m_action.dialogs());
    m_maintenanceBlock = maintenance;
    return maintenance;
}

// Changes the section on the wide page without rebuilding the rest. The choice is stored before
// the holder is checked, so when there is no holder the next build still opens on it.
void OfficeVehicleDetailScreen::selectSection(VehicleDetailSection section)
{
    m_section = section;
    if (!m_sectionHolder)
        return;
    // Every section chip is set again, because a click only flips the one it hits: the former
    // choice would stay marked, and clicking the current one would unmark it. Chips are matched by
    // their text, so the section labels must stay distinct.
    for (QPushButton *chip : m_content->findChildren<QPushButton *>(QStringLiteral("sectionChip")))
        chip->setChecked(chip->text() == ovdr::sectionLabel(section));
    QLayout *layout = m_sectionHolder->layout();
    // Emptying the layout takes the stretch at the end with it, which is why a new one is added
    // after the body.
    OfficeLayouts::clear(layout);
    QWidget *body = buildSection();
    layout->addWidget(body);
    static_cast<QVBoxLayout *>(layout)->addStretch(1);
    body->show();
    // Done in the same step as the swap, before the page is laid out with a section that may be
    // much shorter than the last one.
    keepSectionRoom();
}

void OfficeVehicleDetailScreen::keepSectionRoom()
{
    // The section below the chips is never shorter than the page's view: a short section would
    // otherwise shrink the page under a scrolled view, and the chips would jump away from the
    // pointer that chose it.
    if (!m_sectionHolder)
        return;
    auto *area = findChild<QScrollArea *>(QStringLiteral("officePageScroll"));
    // With a view 600 high and a section of 150, the holder stays 600 high and 450 of it is blank.
    // The view's height changes with the window, so resizeEvent sets this again.
    if (area)
        m_sectionHolder->setMinimumHeight(area->viewport()->height());
}

// Records, on each scroll, how far below the top of the view the chips stand, for keepChipsInPlace
// to return to. Scrolls made by that method itself are ignored: taking them up would replace the
// wanted distance with one measured in the middle of a layout change.
void OfficeVehicleDetailScreen::noteChipsPlace()
{
    if (m_keepingChips)
        return;
    // Cleared before the checks, so each early return leaves no distance behind, and
    // keepChipsInPlace then lets the page move freely.
    m_chipsInView.reset();
    auto *area = findChild<QScrollArea *>(QStringLiteral("officePageScroll"));
    if (!area || !area->widget() || !m_sectionBar || !m_maintenanceBlock
        || !m_sectionBar->isVisible())
        return;
    const int top = area->verticalScrollBar()->value();
    // Scrolled no further than the block's top, the page reads from the top down and a block
    // that grows pushes what follows it down, as on first showing.
    if (top <= m_maintenanceBlock->mapTo(area->widget(), QPoint(0, 0)).y())
        return;
    // The distance from the view's top to the chips: with the chips 900 down the page and the page
    // scrolled to 700, it is 200. It is negative once the chips have been scrolled out at the top.
    m_chipsInView = m_sectionBar->mapTo(area->widget(), QPoint(0, 0)).y() - top;
}

// Scrolls so that the chips stand again where noteChipsPlace last saw them. It does nothing
// without a recorded distance or while the chips are hidden.
void OfficeVehicleDetailScreen::keepChipsInPlace()
{
    auto *area = findChild<QScrollArea *>(QStringLiteral("officePageScroll"));
    if (!m_chipsInView || !area || !area->widget() || !m_sectionBar || !m_sectionBar->isVisible())
        return;
    QScrollBar *bar = area->verticalScrollBar();
    // Continuing with a distance of 200: when the block above grows by 150, the chips move from
    // 900 to 1050, and scrolling to 850 shows them 200 below the top as before.
    const int wanted = m_sectionBar->mapTo(area->widget(), QPoint(0, 0)).y() - *m_chipsInView;
    // setValue emits valueChanged before it returns, which calls noteChipsPlace. The flag is up
    // for just that time.
    m_keepingChips = true;
    // The wanted value can lie beyond the present range while the page's new height is not known
    // yet. It is clamped for now, and the next range change brings the method back with the
    // distance unchanged.
    bar->setValue(std::clamp(wanted, bar->minimum(), bar->maximum()));
    m_keepingChips = false;
}

bool OfficeVehicleDetailScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A move event arrives after the card has its new position, so the place can be measured at
    // once. The event is only observed and still goes on to the card.
    if (event->type() == QEvent::Move && watched == m_sectionBar)
        keepChipsInPlace();
    return QWidget::eventFilter(watched, event);
}

void OfficeVehicleDetailScreen::resizeEvent(QResizeEvent *event)
{
    // The base class goes first. The page is then rebuilt only if loaded content was made for the
    // other kind of frame; the state cards are the same in both, and a rebuild uses the data
    // already read.
    QWidget::resizeEvent(event);
    // Built before it was placed, the page learns its frame's chrome once it is laid out there.
    if (m_load.isLoaded() && m_shownCompact != compact())
        render();
    keepSectionRoom();
}

bool OfficeVehicleDetailScreen::compact() const
{
    // Asked anew each time and not stored, because the answer depends on where the widget stands
    // and can change once it is placed in its frame.
    return !OfficeShellScope::useDesktopChrome(this);
}

// Takes the section to drill into, or nothing to go back to the vehicle. The open section is a
// member, so a reload comes back to the same drill-down.
void OfficeVehicleDetailScreen::openSection(std::optional<VehicleDetailSection> section)
{
    // Drilling in or out shows what is loaded; nothing is read again.
    m_openSection = section;
    // buildSection goes by m_section, so drilling in has to set it too. Going back leaves it, and
    // a change to the wide layout then shows the section last opened.
    if (section)
        m_section = *section;
    render();
}

// Builds one of two pages: the drill-down with a single section, or the vehicle's own page with
// header, figures, periods, maintenance and the list of records. As with buildLoaded, render must
// have found the data and a vehicle first.
QWidget *OfficeVehicleDetailScreen::buildCompact()
{
    const VehicleDetailData &data = *m_load.data();
    const Vehicle &vehicle = *data.vehicle;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("vehicleContent"));
    auto *column = OfficeLayouts::column(page, 16);
    if (m_openSection) {
        // The drill-down bar: the way back to the vehicle and the section's name.
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("mobileDrillDownBar"));
        auto *line = OfficeLayouts::row(bar, 8);
        auto *back = ovdsd::vehicleIconButton(QStringLiteral("drillDownBackButton"),
                                              QStringLiteral("arrow_back"),
                                              QStringLiteral("Back to vehicle"));
        connect(back, &QPushButton::clicked, this, [this] { openSection(std::nullopt); });
        line->addWidget(back);
        const QString label = ovdr::sectionLabel(*m_openSection);
        auto *title = ovdsd::vehicleText(label.isEmpty() ? QStringLiteral("Vehicle") : label, 18,
                                         AppWeight::bold);
        title->setObjectName(QStringLiteral("drillDownTitle"));
        line->addWidget(title, 1);
        column->addWidget(bar);
        // The drill-down uses the same section body as the wide page, placed straight into the
        // column. There is no chip bar above it whose place would have to be kept.
        column->addWidget(buildSection());
        column->addStretch(1);
        return page;
    }

    // Header.
    const QString makeModelYear = ovdsd::vehicleMakeModelYear(vehicle);
    const QString summary = ovdr::summaryLine(data);
    auto *back
        = ovdsd::vehicleIconButton(QStringLiteral("allVehiclesButton"),
                                   QStringLiteral("arrow_back"), QStringLiteral("All vehicles"));
    connect(back, &QPushButton::clicked, this,
            [] { OfficeNavigation::go(QStringLiteral("/office/vehicles")); });
    auto *menuButton
        = ovdsd::vehicleIconButton(QStringLiteral("vehicleActionsMenuButton"),
                                   QStringLiteral("more_vert"), QStringLiteral("Vehicle actions"));
    // Qt draws a small arrow on a button that has a menu; hiding it leaves the three dots alone.
    menuButton->setStyleSheet(QStringLiteral("QPushButton::menu-indicator { image: none; }"));
    // The button is the menu's parent, so the menu is destroyed along with it when the page is
    // rebuilt.
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("vehicleActionsMenu"));
    connect(menu->addAction(QStringLiteral("Change operational status")), &QAction::triggered, this,
            [this, vehicle] {
                platform::runDetached(changeOperationalStatus(vehicle),
                                      QStringLiteral("vehicle operational status"));
            });
    // The sign-off entry exists only while the vehicle is in use. A change of that state arrives
    // with a reload, which builds the menu again.
    if (data.activeUsage) {
        const ShiftVehicleUsage usage = *data.activeUsage;
        connect(menu->addAction(QStringLiteral("Sign off for use")), &QAction::triggered, this,
                [this, usage] {
                    platform::runDetached(signOff(usage), QStringLiteral("vehicle sign-off"));
                });
    }
    menuButton->setMenu(menu);
    auto *refreshButton = ovdsd::vehicleIconButton(
        QStringLiteral("refreshButton"), QStringLiteral("refresh"), QStringLiteral("Refresh"));
    connect(refreshButton, &QPushButton::clicked, this, &OfficeVehicleDetailScreen::refresh);
    // Disabling the menu button closes off the actions inside the menu as well, so they need not
    // be recorded one by one.
    m_busyControls << back << menuButton << refreshButton;
    OfficePageHeader::Options header;
    header.title = vehicle.registration;
    // The vehicle's make fills the subtitle when there is one; otherwise the summary moves up here
    // and the separate line below is left out.
    header.subtitle = makeModelYear.isEmpty() ? summary : makeModelYear;
    header.leading = back;
    header.actions = {menuButton, refreshButton};
    column->addWidget(new OfficePageHeader(std::move(header)));
    column->addLayout(ovdsd::vehicleBadges(vehicle));
    // Said once: under the header only when the subtitle is the vehicle's make.
    if (!makeModelYear.isEmpty()) {
        auto *line
            = ovdsd::vehicleText(summary, AppType::body, AppWeight::regular, AppPalette::slate);
        line->setObjectName(QStringLiteral("vehicleSummaryLine"));
        column->addWidget(line);
    }
    if (data.activeUsage) {
        const ShiftVehicleUsage usage = *data.activeUsage;
        QPushButton *driver = buildOpenDriverButton(usage);
        driver->setProperty("variant", QStringLiteral("text"));
        column->addWidget(driver, 0, Qt::AlignLeft);
        column->addWidget(buildSignOffButton(usage));
    }

    // Quick stats: figures side by side, thin rules between.
    const std::optional<WalkaroundCheck> newest = ovdsd::vehicleNewestCheck(data);
    // Three figures are there for every vehicle. Fuel and AdBlue come from the newest check alone:
    // if that one did not record a level the figure is missing, even when an older check has one.
    QList<std::pair<QString, QString>> stats{
        {QStringLiteral("Checks"), QString::number(data.checks.size())},
        {QStringLiteral("Open defects"), QString::number(ovdr::openDefectCount(data.defects))},
        {QStringLiteral("Usages"), QString::number(data.usages.size())}};
    if (newest && newest->fuelLevel)
        stats.append(
            {QStringLiteral("Fuel"), CheckFormatters::fuelLevelDisplay(newest->fuelLevel)});
    if (newest && newest->adblueLevel)
        stats.append(
            {QStringLiteral("AdBlue"), CheckFormatters::adblueLevelDisplay(newest->adblueLevel)});
    auto *statsRow = new QWidget;
    auto *statsLine = OfficeLayouts::row(statsRow, 8);
    for (qsizetype index = 0; index < stats.size(); ++index) {
        // A rule goes before each figure except the first, so five figures have four rules between
        // them and none at the edges.
        if (index > 0) {
            auto *rule = new QFrame;
            rule->setFixedWidth(1);
            rule->setStyleSheet(
                QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
            statsLine->addWidget(rule);
        }
        auto *figure = new QWidget;
        figure->setObjectName(QStringLiteral("quickStat"));
        figure->setProperty("label", stats.at(index).first);
        figure->setProperty("value", stats.at(index).second);
        // The width the text would like is ignored, and each figure has the same stretch, so all
        // share the row equally however long a value is.
        figure->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *stack = OfficeLayouts::column(figure, 2);
        auto *value
            = ovdsd::vehicleText(stats.at(index).second, AppType::bodyLarge, AppWeight::bold);
        value->setAlignment(Qt::AlignHCenter);
        stack->addWidget(value);
        auto *label
            = ovdsd::vehicleText(stats.at(index).first, 11, AppWeight::regular, AppPalette::slate);
        label->setAlignment(Qt::AlignHCenter);
        stack->addWidget(label);
        statsLine->addWidget(figure, 1);
    }
    auto *statsCard = new OfficeDashboardSurfaceCard(statsRow, QMargins(12, 12, 12, 12));
    statsCard->setObjectName(QStringLiteral("vehicleQuickStats"));
    column->addWidget(statsCard);

    // Period chips, in a row that scrolls sideways where it must.
    auto *chips = new QWidget;
    auto *chipsLine = OfficeLayouts::row(chips, 8);
    const struct
    {
        VehicleDetailRange range;
        const char *label;
    } periods[] = {{VehicleDetailRange::week, "This week"},
                   {VehicleDetailRange::month, "This month"},
                   {VehicleDetailRange::custom, "Custom"}};
    for (const auto &period : periods) {
        auto *chip = ovdsd::vehicleChip(QStringLiteral("rangeChip"),
                                        QString::fromLatin1(period.label), period.range == m_range);
        // Copied out of the table, which is local to this function, so that the click handler
        // holds its own value.
        const VehicleDetailRange range = period.range;
        connect(chip, &QPushButton::clicked, this, [this, range] {
            platform::runDetached(setRange(range), QStringLiteral("vehicle range"));
        });
        chipsLine->addWidget(chip);
    }
    chipsLine->addStretch(1);
    auto *chipsScroll = new QScrollArea;
    chipsScroll->setObjectName(QStringLiteral("vehiclePeriodChips"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    // Lets the chip row fill the area when it is wide enough; when the row needs more than that,
    // the area scrolls sideways.
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->viewport()->setAutoFillBackground(false);
    chips->setAutoFillBackground(false);
    chipsScroll->setWidget(chips);
    // A scroll area does not take its height from the content by itself. The chips' own height
    // plus 4 is set, so a row 32 high gets 36.
    chipsScroll->setFixedHeight(chips->sizeHint().height() + 4);
    column->addWidget(chipsScroll);

    column->addWidget(buildMaintenance(vehicle));

    // Records: one row per section, each drilling into it.
    auto *heading = ovdsd::vehicleText(QStringLiteral("Records"), 18, AppWeight::bold);
    column->addWidget(heading);
    const int open = ovdr::openDefectCount(data.defects);
    // The overview has no entry here, because the figures above stand in for it on this page.
    // Defects with some still open read like "2 open · 5 total"; if all in the period are settled
    // the row says there are none open. The document count is the same for every period, while
    // usage, checks and defects follow the chosen one.
    const struct
    {
        VehicleDetailSection section;
        const char *icon;
        QString subtitle;
    } records[] = {
        {VehicleDetailSection::usage, "history",
         QString::number(data.usages.size()) + QStringLiteral(" in selected period")},
        {VehicleDetailSection::checks, "fact_check",
         QString::number(data.checks.size()) + QStringLiteral(" in selected period")},
        {VehicleDetailSection::defects, "report_problem",
         open > 0 ? QString::number(open) + QStringLiteral(" open · ")
                 + QString::number(data.defects.size()) + QStringLiteral(" total")
                  : QStringLiteral("No open defects")},
        {VehicleDetailSection::mileage, "speed",
         QString::number(data.mileage.size()) + QStringLiteral(" readings")},
        {VehicleDetailSection::documents, "folder",
         QString::number(data.documents.size()) + QStringLiteral(" documents")},
        {VehicleDetailSection::timeline, "timeline",
         QString::number(data.timeline.size()) + QStringLiteral(" events")},
    };
    QList<QWidget *> rows;
    for (const auto &record : records) {
        // Copied so the handler has its own value; the table goes out of scope when the page is
        // built.
        const VehicleDetailSection section = record.section;
        QWidget *row
            = ovdsd::vehicleRecordRow(QString::fromLatin1(record.icon), ovdr::sectionLabel(section),
                                      record.subtitle, [this, section] { openSection(section); });
        row->setObjectName(QStringLiteral("recordLinkTile"));
        rows.append(row);
    }
    auto *list = ovdsd::vehicleRecordList(rows);
    list->setObjectName(QStringLiteral("vehicleRecordsSection"));
    column->addWidget(list);
    column->addStretch(1);
    return page;
}

// Builds the body of the section in m_section from the loaded data, without any read, for both
// layouts. The caller places the returned widget, which has no parent yet. Sections made of
// records return a card with a message when their list is empty, so the caller never has to deal
// with a missing widget.
QWidget *OfficeVehicleDetailScreen::buildSection()
{
    const VehicleDetailData &data = *m_load.data();
    const Vehicle &vehicle = *data.vehicle;
    const QString unit = OfficeVehiclesRules::unitShortText(vehicle.odometerUnit);
    const auto empty
        = [](const QString &icon, const QString &text) { return new AsyncStateCard(icon, text); };
    switch (m_section) {
    case VehicleDetailSection::overview: {
        auto *overview = new QWidget;
        overview->setObjectName(QStringLiteral("overviewSection"));
        auto *column = OfficeLayouts::column(overview, 16);
        const std::optional<CompanyChecklistTemplate> &checklist = data.checklistTemplate;
        auto *templateName = ovdsd::vehicleText(
            checklist ? checklist->name : QStringLiteral("Not assigned"), 15, AppWeight::semiBold);
        templateName->setObjectName(QStringLiteral("templateName"));
        // Without a template the line still stands and reads "Version 0"; the update time is added
        // only when the template carries one.
        QString version
            = QStringLiteral("Version ") + QString::number(checklist ? checklist->version : 0);
        if (checklist && checklist->updatedAt)
            version += QStringLiteral(" · Updated ")
                + checklist->updatedAt->toQDateTime().toLocalTime().toString(
                    QStringLiteral("yyyy-MM-dd HH:mm"));
        // The checklist icon beside "Assigned template", over the template's name.
        auto *assigned = new QWidget;
        assigned->setObjectName(QStringLiteral("assignedTemplateLine"));
        auto *assignedLine = OfficeLayouts::row(assigned);
        assignedLine->setSpacing(6);
        assignedLine->addWidget(
            MaterialIcons::label(QStringLiteral("checklist"), 16, AppPalette::slate));
        assignedLine->addWidget(ovdsd::vehicleText(QStringLiteral("Assigned template"),
                                                   AppType::caption, AppWeight::regular,
                                                   AppPalette::slate));
        assignedLine->addStretch(1);
        auto *change = ovdsd::vehicleTextButton(QStringLiteral("changeTemplateButton"),
                                                QStringLiteral("Quick Change Template"),
                                                QStringLiteral("swap_horiz"), "outlined");
        connect(change, &QPushButton::clicked, this, [this, vehicle] {
            platform::runDetached(changeChecklistTemplate(vehicle),
                                  QStringLiteral("vehicle checklist template"));
        });
        QWidget *equipment = new QWidget;
        auto *tags = new FlowLayout(equipment, 6, 6);
        // The loop runs over the fixed order and not over the vehicle's own flags, so tags stand
        // in the same sequence on every vehicle. A flag the order does not list is not shown.
        for (const QString &key : OfficeVehiclesRules::equipmentOrder()) {
            if (vehicle.features.has(key)) {
                auto *tag = ovdsd::vehicleText(VehicleFeatureKeys::labelFor(key), 12);
                tag->setWordWrap(false);
                tag->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px;"
                                                  " padding: 3px 8px; color: %2; }")
                                       .arg(AppPalette::css(AppPalette::paleBlue),
                                            AppPalette::css(AppPalette::ink)));
                tags->addWidget(tag);
            }
        }
        // Not in the flow: a wrapping line there is laid out at its narrowest.
        if (tags->count() == 0) {
            // Nothing else holds this widget yet, so it can be deleted directly. Its flow layout
            // goes with it, and the tags pointer must not be used after this.
            delete equipment;
            equipment = ovdsd::vehicleText(QStringLiteral("No equipment flags set."),
                                           AppType::label, AppWeight::regular, AppPalette::slate);
        }
        // By the section's own width alone, on any frame.
        OfficeSplit::Options pairSplit;
        pairSplit.spacing = 16;
        pairSplit.sideBySideOnPhone = true;
        auto *pair = new OfficeSplit(
            {ovdsd::vehiclePanel(QStringLiteral("checklistTemplateCard"),
                                 QStringLiteral("Checklist template"),
                                 {assigned, templateName,
                                  ovdsd::vehicleText(version, AppType::caption, AppWeight::regular,
                                                     AppPalette::slate),
                                  change}),
             ovdsd::vehiclePanel(QStringLiteral("equipmentPanel"), QStringLiteral("Equipment"),
                                 {equipment})},
            pairSplit);
        pair->setObjectName(QStringLiteral("overviewSplit"));
        column->addWidget(pair);
        const std::optional<WalkaroundCheck> newest = ovdsd::vehicleNewestCheck(data);
        // Defect checks are checks whose status is defect reported, while open defects are defect
        // records, so the two can differ. Critical open asks for both conditions and is at most as
        // large as open defects. Six figures are fixed, and the newest check can add two more.
        QList<std::pair<QString, QString>> figures{
            {QStringLiteral("Checks"), QString::number(data.checks.size())},
            {QStringLiteral("Defect checks"),
             QString::number(std::count_if(data.checks.cbegin(), data.checks.cend(),
                                           [](const WalkaroundCheck &check) {
                                               return check.status
                                                   == WalkaroundCheckStatus::defectReported;
                                           }))},
            {QStringLiteral("Open defects"), QString::number(ovdr::openDefectCount(data.defects))},
            {QStringLiteral("Critical open"),
             QString::number(std::count_if(data.defects.cbegin(), data.defects.cend(),
                                           [](const Defect &defect) {
                                               return ovdr::isOpen(defect)
                                                   && defect.severity == DefectSeverity::critical;
                                           }))},
            {QStringLiteral("Usages"), QString::number(data.usages.size())},
            {QStringLiteral("Most recent check"),
             newest ? CheckFormatters::date(ovdr::checkTime(*newest)) : QStringLiteral("—")}};
        if (newest && newest->fuelLevel)
            figures.append({QStringLiteral("Latest fuel"),
                            CheckFormatters::fuelLevelDisplay(newest->fuelLevel)});
        if (newest && newest->adblueLevel)
            figures.append({QStringLiteral("Latest AdBlue"),
                            CheckFormatters::adblueLevelDisplay(newest->adblueLevel)});
        QList<QWidget *> cells;
        for (const auto &[label, value] : figures) {
            auto *figure = new QWidget;
            figure->setObjectName(QStringLiteral("snapshotFigure"));
            figure->setProperty("label", label);
            figure->setProperty("value", value);
            auto *stack = OfficeLayouts::column(figure);
            stack->addWidget(
                ovdsd::vehicleText(label, AppType::caption, AppWeight::regular, AppPalette::slate));
            stack->addWidget(ovdsd::vehicleText(value, AppType::bodyLarge, AppWeight::bold));
            cells.append(figure);
        }
        // As many 150-wide columns as fit, two to six, sharing the width; rows 12 apart.
        OfficeTileGrid::Options columns;
        // The grid asks again with its actual width: at 640 it gets 4 columns and eight figures
        // fill two rows, at 320 it gets 2 columns and they fill four.
        columns.columns = [](int width) { return ovdr::snapshotColumnsFor(width); };
        columns.spacing = 16;
        columns.rowSpacing = 12;
        auto *snapshot = new OfficeTileGrid(cells, std::move(columns));
        column->addWidget(ovdsd::vehiclePanel(QStringLiteral("periodSnapshot"),
                                              QStringLiteral("Period snapshot"), {snapshot}));
        return overview;
    }
    case VehicleDetailSection::usage: {
        if (data.usages.isEmpty())
            return empty(QStringLiteral("history"),
                         QStringLiteral("No usage history in this range."));
        QList<QWidget *> rows;
        for (const ShiftVehicleUsage &usage : data.usages) {
            // The start is given with date and time, the end with its time only. A use that has no
            // end says "active" in its place.
            QString subtitle = data.clock.formatDate(usage.startedAt) + QLatin1Char(' ')
                + data.clock.formatTime(usage.startedAt)
                + (usage.endedAt ? QStringLiteral(" → ") + data.clock.formatTime(*usage.endedAt)
                                 : QStringLiteral(" → active"));
            // Mileage is shown only if a start reading exists; while the end reading is missing,
            // an ellipsis stands for it so the span is seen to be incomplete.
            if (usage.startMileage)
                subtitle += QStringLiteral(" · ") + platform::json::doubleText(*usage.startMileage)
                    + QStringLiteral("–")
                    + (usage.endMileage ? platform::json::doubleText(*usage.endMileage)
                                        : QStringLiteral("…"))
                    + QLatin1Char(' ') + unit;
            const QString driverId = usage.driverId;
            // The icon goes by the status of the use, the arrow text above by whether it has an
            // end time; they are separate fields. Tapping opens the driver, whose id is copied for
            // the handler.
            rows.append(ovdsd::vehicleRecordRow(
                usage.status == ShiftVehicleUsageStatus::active ? QStringLiteral("play_arrow")
                                                                : QStringLiteral("directions_car"),
                usage.driverNameSnapshot, subtitle,
                [driverId] { OfficeNavigation::go(AppRoutes::officeDriver(driverId)); }));
        }
        return ovdsd::vehicleRecordList(rows);
    }
    case VehicleDetailSection::mileage: {
        if (data.mileage.isEmpty())
            return empty(QStringLiteral("speed"),
                         QStringLiteral("No mileage history in this range."));
        QList<QWidget *> rows;
        for (const MileageHistoryEntry &entry : data.mileage) {
            // Walkaround and usage start are tested by name, and whatever remains is labelled as a
            // usage end. A further source would need its own branch here.
            const QString source = entry.source == MileageSource::walkaround
                ? QStringLiteral("Walkaround")
                : entry.source == MileageSource::usageStart ? QStringLiteral("Usage start")
                                                            : QStringLiteral("Usage end");
            QString subtitle = CheckFormatters::date(entry.recordedAt) + QLatin1Char(' ')
                + CheckFormatters::time(entry.recordedAt) + QStringLiteral(" · ") + source
                + QStringLiteral(" · ") + entry.driverName.value_or(QString());
            // A reading lower than the one before it is marked in three ways: these words, the
            // warning icon and the red tint below.
            if (entry.lowerThanPrevious)
                subtitle += QStringLiteral(" · backwards mileage");
            subtitle += CheckFormatters::fluidsSuffix(entry.fuelLevel, entry.adblueLevel);
            // Only a reading with a check id can be opened. For the others the function stays
            // empty, and the row is built without chevron and click handler.
            std::function<void()> tap;
            if (entry.checkId) {
                const QString checkId = *entry.checkId;
                tap = [checkId] { OfficeNavigation::go(AppRoutes::officeCheck(checkId)); };
            }
            rows.append(ovdsd::vehicleRecordRow(
                entry.lowerThanPrevious ? QStringLiteral("warning") : QStringLiteral("speed"),
                platform::json::doubleText(entry.mileage) + QLatin1Char(' ') + unit, subtitle,
                std::move(tap),
                entry.lowerThanPrevious ? std::optional<QColor>(AppPalette::red) : std::nullopt));
        }
        return ovdsd::vehicleRecordList(rows);
    }
    case VehicleDetailSection::checks: {
        if (data.checks.isEmpty())
            return empty(QStringLiteral("assignment"), QStringLiteral("No checks in this range."));
        auto *cards = new QWidget;
        cards->setObjectName(QStringLiteral("checkCards"));
        auto *stack = OfficeLayouts::column(cards, 10);
        for (const WalkaroundCheck &check : data.checks) {
            const QString checkId = check.id;
            // The card gets the same time the list was sorted by, so headings run downwards in
            // step with the order of the cards.
            stack->addWidget(ovdsd::vehicleCheckCard(check, ovdr::checkTime(check), [checkId] {
                OfficeNavigation::go(AppRoutes::officeCheck(checkId));
            }));
        }
        return cards;
    }
    case VehicleDetailSection::defects: {
        if (data.defects.isEmpty())
            return empty(QStringLiteral("warning_amber"),
                         QStringLiteral("No defects in this range."));
        QList<QWidget *> rows;
        for (const Defect &defect : data.defects) {
            const QString defectId = defect.id;
            // Red marks the critical severity whatever the status, so a critical defect that has
            // been closed keeps its red icon; all others are amber.
            rows.append(ovdsd::vehicleRecordRow(
                QStringLiteral("warning_amber"), defect.description,
                DefectFormatters::statusLabel(defect.status) + QStringLiteral(" · ")
                    + DefectFormatters::severityLabel(defect.severity) + QStringLiteral(" · ")
                    + DefectFormatters::date(defect.reportedAt) + QLatin1Char(' ')
                    + DefectFormatters::time(defect.reportedAt),
                [defectId] { OfficeNavigation::go(AppRoutes::officeDefect(defectId)); },
                defect.severity == DefectSeverity::critical ? AppPalette::red : AppPalette::amber));
        }
        return ovdsd::vehicleRecordList(rows);
    }
    case VehicleDetailSection::documents: {
        if (data.documents.isEmpty())
            return empty(QStringLiteral("folder"),
                         QStringLiteral("No documents for this vehicle yet."));
        auto *holder = new QWidget;
        auto *column = OfficeLayouts::column(holder);
        // A first pass collects the group names in the order they first occur, a second one fills
        // each group. Documents of types A, B and A give group A with two rows, then B with one.
        // Those without a type name share the group "Documents".
        QStringList groups;
        for (const VehicleDocument &document : data.documents) {
            const QString group = document.documentTypeName.value_or(QStringLiteral("Documents"));
            if (!groups.contains(group))
                groups.append(group);
        }
        for (const QString &group : std::as_const(groups)) {
            column->addWidget(ovdsd::vehicleText(group, 15, AppWeight::bold));
            QList<QWidget *> rows;
            for (const VehicleDocument &document : data.documents) {
                if (document.documentTypeName.value_or(QStringLiteral("Documents")) != group)
                    continue;
                const QString documentId = document.id;
                // The eye marks a document drivers can see, and the lock stands for every other
                // visibility. The document opens with push, unlike the record rows of the other
                // sections, which use go.
                rows.append(ovdsd::vehicleRecordRow(
                    document.visibility == VehicleDocumentVisibility::driverVisible
                        ? QStringLiteral("visibility")
                        : QStringLiteral("lock"),
                    document.title, ovdsd::vehicleDocumentStatusText(document.status),
                    [documentId] {
                        OfficeNavigation::push(AppRoutes::officeVehicleDocument(documentId));
                    }));
            }
            column->addWidget(ovdsd::vehicleRecordList(rows));
        }
        return holder;
    }
    case VehicleDetailSection::timeline: {
        OperationalTimeline::Actions actions;
        actions.onCheckTap
            = [](const QString &id) { OfficeNavigation::go(AppRoutes::officeCheck(id)); };
        actions.onDefectTap
            = [](const QString &id) { OfficeNavigation::go(AppRoutes::officeDefect(id)); };
        // No shift action: a shift's page is a driver's page, which sends an office user home,
        // so the start of a use opens its driver as a use row does.
        actions.onDriverTap
            = [](const QString &id) { OfficeNavigation::go(AppRoutes::officeDriver(id)); };
        return new OperationalTimeline(data.timeline, std::move(actions),
                                       QStringLiteral("No timeline events in this range."));
    }
    }
    // Reached only if m_section holds a value outside the enumerators; an empty widget keeps the
    // callers, which add the result to a layout, working.
    return new QWidget;
}

// Stores the new period and reloads. For a custom period both dates are asked for first, and
// nothing is stored until both are there, so cancelling either dialog leaves the period as it was.
// Week and month leave the earlier custom dates in place for the next time.
QCoro::Task<> OfficeVehicleDetailScreen::setRange(VehicleDetailRange range)
{
    // The page can be closed while a dialog is open. The guarded pointer then turns null, and the
    // check after each wait comes before any member is used.
    QPointer<OfficeVehicleDetailScreen> self(this);
    if (range == VehicleDetailRange::custom) {
        platform::ui::Dialogs *dialogs = &m_action.dialogs();
        const QDate first(2024, 1, 1);
        const QDate last(2030, 1, 1);
        // Today by the company's calendar once a page is loaded; before that there is no company
        // clock, and the date comes from now directly.
        const QDate today
            = m_load.data() ? m_load.data()->clock.toLocal(now()).date() : now().date();
        platform::ui::DatePickRequest startRequest;
        startRequest.title = QStringLiteral("Start date");
        // The picker opens on the start chosen last time, if there was one.
        startRequest.initial = m_custom ? m_custom->first : today;
        startRequest.first = first;
        startRequest.last = last;
        const std::optional<QDate> start = co_await dialogs->pickDate(std::move(startRequest));
        if (!self || !start)
            co_return;
        platform::ui::DatePickRequest endRequest;
        endRequest.title = QStringLiteral("End date");
        // The earlier end is offered again unless it lies before the new start: with an end of 10
        // May and a new start of 15 May, the picker opens on 15 May.
        endRequest.initial = m_custom ? std::max(m_custom->second, *start) : *start;
        // The end cannot be picked before the start, so the stored pair is in order. Picking the
        // same day twice is allowed and shows that one day.
        endRequest.first = *start;
        endRequest.last = last;
        const std::optional<QDate> end = co_await dialogs->pickDate(std::move(endRequest));
        if (!self || !end)
            co_return;
        m_custom = std::make_pair(*start, *end);
    }
    // The range must be stored before refresh, which begins a read with the members as they stand.
    m_range = range;
    refresh();
}

// Asks for the new status, writes it and reloads. The vehicle is taken by value, because the
// loaded data it came from can be replaced while the dialog or the write is waiting.
QCoro::Task<> OfficeVehicleDetailScreen::changeOperationalStatus(Vehicle vehicle)
{
    QPointer<OfficeVehicleDetailScreen> self(this);
    platform::ui::Dialogs *dialogs = &m_action.dialogs();
    const QList<VehicleOperationalStatus> statuses{VehicleOperationalStatus::available,
                                                   VehicleOperationalStatus::restricted,
                                                   VehicleOperationalStatus::outOfService};
    QStringList labels;
    for (const VehicleOperationalStatus status : statuses)
        labels.append(DefectChipStyles::vehicleStatusLabel(status));
    const std::optional<int> chosen
        = co_await dialogs->choose(QStringLiteral("Operational status"), labels);
    // Ends quietly if the page is gone, the dialog was cancelled, the index is out of range or the
    // present status was picked again, so no write is sent that would change nothing.
    if (!self || !chosen || *chosen < 0 || *chosen >= statuses.size()
        || statuses.at(*chosen) == vehicle.operationalStatus)
        co_return;
    // The controls are disabled only after the choice is made, so a cancelled dialog has nothing
    // to undo.
    setBusy(true);
    // The coroutine holds the service itself, so closing the page during the write does not
    // destroy it under the call.
    const std::shared_ptr<VehicleService> service = services()->vehicles;
    try {
        co_await service->setOperationalStatus(statuses.at(*chosen), vehicle.id);
    } catch (...) {
        // A failed write must not leave the page disabled. The error is then passed on to whoever
        // runs the coroutine.
        if (self)
            setBusy(false);
        throw;
    }
    if (!self)
        co_return;
    // The message is attached to the window and not to the page's content, which the refresh below
    // replaces.
    platform::ui::showTransientMessage(window(), QStringLiteral("Operational status updated."));
    setBusy(false);
    refresh();
}

// Ends the given use and reloads. It asks nothing first, so the controls are disabled at once,
// which keeps a second click from ending the same use twice.
QCoro::Task<> OfficeVehicleDetailScreen::signOff(ShiftVehicleUsage usage)
{
    QPointer<OfficeVehicleDetailScreen> self(this);
    setBusy(true);
    const std::shared_ptr<ShiftVehicleUsageService> service = services()->usages;
    std::optional<QString> refused;
    try {
        co_await service->endUsage(usage.id);
    } catch (const ShiftVehicleUsageException &error) {
        // A refusal by the service carries a message meant for the user, so it is kept and shown
        // once the page is known to be there. Any other failure re-enables the controls and is
        // passed on.
        refused = error.message();
    } catch (...) {
        if (self)
            setBusy(false);
        throw;
    }
    if (!self)
        co_return;
    setBusy(false);
    if (refused) {
        platform::ui::showTransientMessage(window(), *refused);
        // A refused sign-off changed nothing, so what is shown stays and no reload is made.
        co_return;
    }
    platform::ui::showTransientMessage(
        window(), usage.vehicleRegistrationSnapshot + QStringLiteral(" signed off for use."));
    refresh();
}

// Offers the company's templates with a choice of none, assigns the chosen one and reloads. The
// vehicle is a copy for the same reason as in changeOperationalStatus.
QCoro::Task<> OfficeVehicleDetailScreen::changeChecklistTemplate(Vehicle vehicle)
{
    QPointer<OfficeVehicleDetailScreen> self(this);
    const std::shared_ptr<CompanyChecklistTemplateService> service = services()->templates;
    platform::ui::Dialogs *dialogs = &m_action.dialogs();
    try {
        // Asked for before the list, so that the default templates can be among the choices. A
        // failure with a standard exception is only logged, and the list is then read with
        // whatever templates there are.
        co_await service->ensureDefaultsAndAssignVehicles();
    } catch (const std::exception &error) {
        qCDebug(lcOfficeVehicleDetail).noquote()
            << "Default templates not ensured:" << platform::logSummaryOf(error);
    }
    // Up to here only the held service is used after a wait, so the check for the page can come
    // after the list; the dialog below needs the page.
    const QList<CompanyChecklistTemplate> templates = co_await service->listTemplates();
    if (!self)
        co_return;
    // The choice of no template takes position 0, which moves each template one place down in the
    // options.
    QStringList options{QStringLiteral("No template (platform fallback)")};
    for (const CompanyChecklistTemplate &checklist : templates)
        options.append(ovdr::templateOption(checklist));
    const std::optional<int> chosen
        = co_await dialogs->choose(QStringLiteral("Change checklist template"), options);
    // Checked against the options, which are one longer than the templates, so the last template
    // can still be chosen.
    if (!self || !chosen || *chosen < 0 || *chosen >= options.size())
        co_return;
    // Undoes that shift: choice 0 gives no id, which the call below passes on as no template, and
    // choice 3 gives templates.at(2).
    const std::optional<QString> templateId
        = *chosen == 0 ? std::nullopt : std::optional<QString>(templates.at(*chosen - 1).id);
    setBusy(true);
    try {
        co_await service->assignTemplateToVehicle(templateId, vehicle.id);
    } catch (...) {
        if (self)
            setBusy(false);
        throw;
    }
    if (!self)
        co_return;
    // Enabled again before the reload, so that render, which applies the stored state to the new
    // buttons, finds them free to use.
    setBusy(false);
    refresh();
}
