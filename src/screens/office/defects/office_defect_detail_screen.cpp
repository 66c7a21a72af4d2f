/*
 * Shows one defect to the office and lets them act on it. refresh() runs load(), which hands
 * readAll() to m_load, and the state m_load reports decides what render() puts into the body: a
 * state card, or the page built from the record. Action buttons go through m_action: a prompt
 * method asks its question and returns the write to run, or an empty Work when there is nothing to
 * do. Reads and writes of the defect share one DefectService, and the reload given to m_action
 * leads back to refresh(). The body must exist before the first load, since render() swaps its
 * content.
 */
#include "screens/office/defects/office_defect_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/ui/office_routes.h"
#include "backend/user_facing_error.h"
#include "checks/check_formatters.h"
#include "checks/defect_service.h"
#include "checks/office_defect_rules.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "rota/shift_formatters.h"
#include "rota/shift_service.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/defect_chips.h"
#include "widgets/flow_layout.h"
#include "widgets/office_defect_photo_views.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"

// Carries both the failed page load and the milder case of a shift that could not be read.
Q_LOGGING_CATEGORY(lcOfficeDefectDetail, "plimsorra.office.defect_detail")

namespace {

// A defect action's refusal in its own words; anything else (a lost connection, a refused
// session) still as the user's sentence, so an action never fails in silence.
QString defectActionFailure(const std::exception &error)
{
    // The pointer form of dynamic_cast yields null for other exception types instead of throwing,
    // so they fall through to the general sentence below.
    if (const auto *refused = dynamic_cast<const DefectException *>(&error))
        return refused->message();
    return UserFacingError::from(error);
}

} // namespace

namespace office_defect_detail_screen_detail {

// The text builder for this page: it takes the shared office style and adds mouse selection, so
// that staff can copy notes, names and times out of the page.
QLabel *defectDetailText(const QString &text, int size, AppWeight::Weight weight,
                         const QColor &color)
{
    QLabel *label = OfficeDetailParts::text(text, size, weight, color);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QFrame *defectDetailRule()
{
    return OfficeDetailParts::rule();
}

// A card with a title strip (tinted when asked) over its body.
QWidget *defectSectionSurface(const QString &objectName, const QString &title, QWidget *body,
                              std::optional<DefectTint> tint = std::nullopt)
{
    // The parts are stacked in one column without spacing: strip, rule, body. The margins sit on
    // the strip and the body holder instead, which lets the tint and the rule run the full width
    // of the card.
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 0);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("sectionStrip"));
    // Has Qt paint the style sheet background on this bare QWidget; the tint depends on it.
    strip->setAttribute(Qt::WA_StyledBackground);
    // Without a tint the strip stays transparent and the card's own surface shows through.
    QColor fill = Qt::transparent;
    if (tint)
        fill = AppPalette::withOpacity(QColor::fromRgba(tint->argb), tint->opacity);
    // The selector names the strip itself, so the fill and corners do not spread to the heading
    // inside it. The 20px top corners match the radius of 20 given to the card below; change both
    // together or the tint will stick out of the card's rounding.
    strip->setStyleSheet(QStringLiteral("#sectionStrip { background: %1; border-top-left-radius:"
                                        " 20px; border-top-right-radius: 20px; }")
                             .arg(AppPalette::css(fill)));
    // Records whether a tint was asked for, so it can be read from the widget without parsing its
    // style sheet.
    strip->setProperty("tinted", tint.has_value());
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(18, 14, 18, AppSpacing::md);
    QLabel *heading = defectDetailText(title, 15, AppWeight::bold, AppPalette::ink);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    stripRow->addWidget(heading);
    column->addWidget(strip);
    column->addWidget(defectDetailRule());
    auto *bodyHolder = new QWidget;
    auto *bodyLayout = new QVBoxLayout(bodyHolder);
    bodyLayout->setContentsMargins(18, AppSpacing::md, 18, 14);
    bodyLayout->addWidget(body);
    column->addWidget(bodyHolder);
    // The card gets zero margins because the strip and the body holder already bring their own.
    auto *card = new OfficeHubSurfaceCard(inner, QMargins(0, 0, 0, 0), false, 20);
    card->setObjectName(objectName);
    return card;
}

// Lays one label and value line of a panel, with an optional rule beneath it. The caller decides
// on the rule, since only it knows whether another row follows. The value can be any widget, which
// is how the status chip gets into the same grid as the plain texts.
QWidget *defectFactRow(const QString &label, QWidget *value, bool divider)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("factRow"));
    // The label is kept as a property too, so a row can be found by its fact rather than by its
    // position, which shifts as optional facts come and go.
    row->setProperty("factLabel", label);
    auto *column = OfficeLayouts::column(row, 0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, AppSpacing::sm, 0, AppSpacing::sm);
    QLabel *name
        = defectDetailText(label, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    // The same fixed width in each row lines the values up in one column. A label wider than 110
    // pixels would not fit, as wrapping is switched off.
    name->setFixedWidth(110);
    name->setWordWrap(false);
    line->addWidget(name, 0, Qt::AlignTop);
    line->addWidget(value, 1);
    column->addLayout(line);
    if (divider)
        column->addWidget(defectDetailRule());
    return row;
}

// The text form of defectFactRow(): it wraps the value in a selectable label and leaves the layout
// to that function.
QWidget *defectFactText(const QString &label, const QString &value, bool divider)
{
    QLabel *text = defectDetailText(value, AppType::label, AppWeight::regular, AppPalette::ink);
    text->setObjectName(QStringLiteral("factValue"));
    return defectFactRow(label, text, divider);
}

QPushButton *defectTextButton(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; color:"
                       " %1; font-weight: 600; min-height: 32px; padding: 0 4px;"
                       " text-align: left; }")
            .arg(AppPalette::css(AppPalette::actionBlue)));
    return button;
}

// The disabled rule greys text and border together, so a button that is switched off is
// recognisable although its white background stays.
QPushButton *defectOutlinedButton(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                       " border-radius: 10px; padding: 0 14px; min-height: 40px; }"
                       " QPushButton:disabled { color: %2; border-color: %2; }")
            .arg(AppPalette::css(AppPalette::actionBlue), AppPalette::css(AppPalette::grey)));
    return button;
}

// Returns one label for each status in the same order. promptStatus() relies on this: the index
// chosen among the labels is used as the index into the statuses.
QStringList defectStatusLabels(const QList<DefectStatus> &statuses)
{
    QStringList labels;
    for (const DefectStatus status : statuses)
        labels.append(DefectFormatters::statusLabel(status));
    return labels;
}

} // namespace office_defect_detail_screen_detail

namespace oddsd = office_defect_detail_screen_detail;

OfficeDefectDetailScreen::OfficeDefectDetailScreen(QString defectId, QWidget *parent)
    : OfficeDefectDetailScreen(std::move(defectId), Options{}, parent)
{ }

// The order of the body matters: m_load and m_action get their rules and callbacks first, then the
// body and its layout are built, and only then does refresh() start the first load. render() adds
// to the body's layout, so a load started earlier could find no place to show its state.
OfficeDefectDetailScreen::OfficeDefectDetailScreen(QString defectId, Options options,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_defectId(std::move(defectId))
    , m_load(this, [this] { render(); })
    , m_action(this, options.dialogs)
{
    // readAll() answers a blank id and an unknown defect alike with a record that has no defect.
    // This rule turns both into the empty state, which also keeps such records away from
    // buildLoaded().
    m_load.setEmptyWhen([](const OfficeDefectDetailData &data) { return !data.defect; });
    m_load.setFailureLog(lcOfficeDefectDetail(), "Defect not loaded:");
    m_action.setDoneText(QStringLiteral("Defect updated."));
    m_action.setFailureText(defectActionFailure);
    // Goes through refresh() rather than load(), so the scroll place is kept after an action just
    // as after the refresh button.
    m_action.setReload([this] { refresh(); });
    m_action.setFinished([this] { Q_EMIT actionFinished(); });
    setObjectName(QStringLiteral("officeDefectDetailScreen"));
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("defectDetailBody"));
    OfficeLayouts::column(m_body);
    OfficeScaffold::Options scaffold;
    // The shell names the page as its route does.
    scaffold.title = OfficeRoutes::titleFor(AppRoutes::officeDefectPattern);
    scaffold.children = {m_body};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    officeReloadOnF5(this, [this] {
        // F5 does nothing while an action runs, nor while the page is loading, failed or empty; it
        // only renews a defect that is already on screen.
        if (!m_action.isBusy() && m_load.isLoaded())
            refresh();
    });
    refresh();
}

OfficeDefectDetailScreen::~OfficeDefectDetailScreen() = default;

// Creates the service on first use and keeps it for the life of the screen, so the page's defect
// reads and the writes of its actions share one instance.
DefectService &OfficeDefectDetailScreen::defects()
{
    if (!m_defectService)
        m_defectService = std::make_unique<DefectService>();
    return *m_defectService;
}

// Starts a load without waiting for it. The scroll place has to be settled before load() is
// called: a QCoro task runs at once up to its first suspension, so the old content may already be
// replaced when the call returns. Unless a loaded page is showing there is no place worth keeping,
// and an older one is dropped.
void OfficeDefectDetailScreen::refresh()
{
    if (m_load.isLoaded())
        m_scrollPlace.remember(this);
    else
        m_scrollPlace.forget();
    platform::runDetached(load(), QStringLiteral("office defect detail load"));
}

// Reads the whole record in two stages. The defect, events, photos and company run side by side;
// the shift follows, because it needs the defect's shift id and the company's time zone. A missing
// defect ends the read with an empty record, a failure of the events, photos or company fails the
// load, and a failed shift read only costs its row.
QCoro::Task<OfficeDefectDetailData> OfficeDefectDetailScreen::readAll()
{
    // The widget can be destroyed while this coroutine is suspended. The QPointer then turns null,
    // and gone() ends the coroutine with an exception before it goes on.
    QPointer<OfficeDefectDetailScreen> self(this);
    const auto gone = [&self] {
        if (!self)
            throw platform::StateError(QStringLiteral("The defect page was closed."));
    };
    OfficeDefectDetailData data;
    // An id of nothing but spaces counts as blank and returns before any service is asked.
    const QString id = m_defectId.trimmed();
    if (id.isEmpty())
        co_return data;
    if (!m_companyService)
        m_companyService = std::make_unique<CompanyService>();
    // The defect, its events and photos and the company need nothing of each other: all start
    // now, and each is awaited whatever the others did.
    QCoro::Task<platform::Settled<std::optional<Defect>>> defectRead
        = platform::settle(defects().getDefectById(id));
    QCoro::Task<platform::Settled<QList<DefectEvent>>> eventsRead
        = platform::settle(defects().getEventsForDefect(id));
    QCoro::Task<platform::Settled<QList<DefectAttachment>>> attachmentsRead
        = platform::settle(defects().getAttachmentsForDefect(id));
    QCoro::Task<platform::Settled<Company>> companyRead
        = platform::settle(m_companyService->getCurrentCompany());
    // The tasks are already running, so awaiting them one after another takes about as long as the
    // slowest, not the sum. With reads of 100, 300, 200 and 50 ms the last await ends after about
    // 300 ms.
    platform::Settled<std::optional<Defect>> found = co_await std::move(defectRead);
    platform::Settled<QList<DefectEvent>> events = co_await std::move(eventsRead);
    platform::Settled<QList<DefectAttachment>> attachments = co_await std::move(attachmentsRead);
    platform::Settled<Company> company = co_await std::move(companyRead);
    // One check after the four awaits is enough, since nothing between them touches the screen.
    gone();
    // The defect is looked at before the other results. If it does not exist, the page says so
    // even when the events, photos or company failed to load.
    std::optional<Defect> defect = found.take();
    if (!defect)
        co_return data;
    // Must come before the results are taken: from here on the events, photos and company are
    // treated as present.
    platform::raiseFirstFailure(events, attachments, company);
    data.events = events.take();
    data.attachments = attachments.take();
    data.company = company.take();
    // No shift id and a blank one are treated alike: the shift read is skipped and data.shift
    // stays unset.
    const QString shiftId = defect->shiftId.value_or(QString()).trimmed();
    if (!shiftId.isEmpty()) {
        try {
            ShiftServiceOptions shiftOptions;
            // Relies on the company having been stored in data just above; the shift is read with
            // that company's clock, not the machine's.
            shiftOptions.clock = CompanyClock::forTimezone(data.company->timezone);
            ShiftService shifts(std::move(shiftOptions));
            data.shift = co_await shifts.getShiftById(shiftId);
        } catch (const std::exception &error) {
            // The page stands without its shift row.
            qCInfo(lcOfficeDefectDetail).noquote()
                << "Shift unavailable:" << platform::logSummaryOf(error);
        }
        // Stands outside the try block on purpose of order: thrown inside, the closed-page error
        // would be caught and logged as an unavailable shift, and the coroutine would run on.
        gone();
    }
    // Moved in last, because the shift id is still read from the local defect above.
    data.defect = std::move(defect);
    co_return data;
}

// Runs readAll() through m_load and then puts the scroll place right. The place can only be
// restored once the new content is laid into the body, so it waits for the load to land.
QCoro::Task<> OfficeDefectDetailScreen::load()
{
    PageLoad<OfficeDefectDetailData>::Read read = [this] { return readAll(); };
    // When the load reports that it did not land, the coroutine ends without touching the screen
    // or its scroll place again.
    const bool landed = co_await m_load.load(std::move(read));
    if (!landed)
        co_return;
    // A load that ended in the failed or empty state shows a card, where the old place means
    // nothing, so it is forgotten.
    if (m_load.isLoaded())
        m_scrollPlace.restore(this);
    else
        m_scrollPlace.forget();
}

// Called by m_load to show its current state. It builds the new content first, then retires the
// old one and puts the new one in its place. The whole content is rebuilt each time, so widgets
// inside it must not be held on to across a load.
void OfficeDefectDetailScreen::render()
{
    QWidget *content = nullptr;
    // Comes before the switch: the old buttons are about to be retired, and buildLoaded()
    // registers the new ones. Done later, it would drop the new buttons as well.
    m_action.forgetControls();
    switch (m_load.state()) {
    case PageLoadState::loading:
        content = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                     QStringLiteral("Loading defect…"), true);
        break;
    case PageLoadState::failed:
        content = new AsyncStateCard(QStringLiteral("error_outline"),
                                     QStringLiteral("Unable to load this defect."));
        break;
    case PageLoadState::empty:
        content = new AsyncStateCard(QStringLiteral("search_off"),
                                     QStringLiteral("No matching defect exists."));
        break;
    case PageLoadState::loaded:
        // The dereference relies on the loaded state coming with data.
        content = buildLoaded(*m_load.data());
        break;
    }
    platform::ui::retireWidget(m_content);
    m_content = content;
    m_body->layout()->addWidget(content);
    // A child added to a visible parent's layout is not visible right away; showing it here makes
    // it so before stateShown goes out.
    content->show();
    // The new buttons were created without regard to a running action, so the current state is
    // applied to them now.
    m_action.updateControls();
    // Sent for each state shown, the loading card included; a listener that waits for the record
    // has to check the state.
    Q_EMIT stateShown();
}

// Builds the page from top to bottom: header, chips, the two panels, photos, lifecycle and
// actions. It requires a record with a defect, which the empty rule from the constructor provides
// for. Click handlers copy the ids they need, because the record behind the reference can be
// replaced by a later load.
QWidget *OfficeDefectDetailScreen::buildLoaded(const OfficeDefectDetailData &data)
{
    const Defect &defect = *data.defect;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("defectDetailContent"));
    auto *column = OfficeLayouts::column(page, 12);

    auto *refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setToolTip(QStringLiteral("Refresh"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    refreshButton->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 22, AppPalette::ink));
    refreshButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background:"
                       " transparent; min-width: 40px; min-height: 40px; }"));
    connect(refreshButton, &QToolButton::clicked, this, &OfficeDefectDetailScreen::refresh);
    // Registered with m_action like the action buttons, so updateControls() covers it too.
    m_action.addControl(refreshButton);
    OfficePageHeader::Options header;
    header.title = defect.vehicleRegistrationSnapshot;
    header.subtitle = defect.description;
    header.actions = {refreshButton};
    column->addWidget(new OfficePageHeader(std::move(header)));
    auto *chips = new QWidget;
    auto *chipFlow = new FlowLayout(chips, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    chipFlow->addWidget(new DefectSeverityBadge(defect.severity));
    chipFlow->addWidget(new DefectStatusChip(defect.status));
    chipFlow->addWidget(new VehicleOperationalStatusChip(defect.vehicleStatus));
    column->addWidget(chips);

    // Details.
    auto *details = new QWidget;
    auto *detailRows = OfficeLayouts::column(details, 0);
    // The category is always listed, so there is at least one row; the optional facts join only
    // when they hold text.
    QList<std::pair<QString, QString>> facts{{QStringLiteral("Category"), defect.category}};
    const QString assignee = defect.assignedTo.value_or(QString());
    if (!assignee.isEmpty())
        facts.append({QStringLiteral("Assigned to"), assignee});
    if (!defect.driverNotes.value_or(QString()).isEmpty())
        facts.append({QStringLiteral("Driver notes"), *defect.driverNotes});
    if (!defect.officeNotes.value_or(QString()).isEmpty())
        facts.append({QStringLiteral("Office notes"), *defect.officeNotes});
    const QString checkId = defect.checkId.value_or(QString());
    for (qsizetype i = 0; i < facts.size(); ++i) {
        // A rule is drawn under a row when something follows it. With category and assignee and no
        // check, the first row gets a rule and the second none; with a check id the second gets
        // one too, to set off the button below.
        const bool last = i + 1 == facts.size();
        detailRows->addWidget(
            oddsd::defectFactText(facts[i].first, facts[i].second, !last || !checkId.isEmpty()));
    }
    if (!checkId.isEmpty()) {
        QPushButton *open = oddsd::defectTextButton(QStringLiteral("openCheckButton"),
                                                    QStringLiteral("Open related check"));
        connect(open, &QPushButton::clicked, this,
                [checkId] { OfficeNavigation::go(AppRoutes::officeCheck(checkId)); });
        detailRows->addWidget(open, 0, Qt::AlignLeft);
    }
    QWidget *detailsPanel = oddsd::defectSectionSurface(QStringLiteral("defectDetailsPanel"),
                                                        QStringLiteral("Defect"), details,
                                                        OfficeDefectRules::surfaceTint(defect));

    // Vehicle and report.
    auto *context = new QWidget;
    auto *contextRows = OfficeLayouts::column(context, 0);
    contextRows->addWidget(
        oddsd::defectFactText(QStringLiteral("Vehicle"), defect.vehicleRegistrationSnapshot, true));
    auto *chipHolder = new QWidget;
    auto *chipRow = OfficeLayouts::row(chipHolder);
    chipRow->addWidget(new VehicleOperationalStatusChip(defect.vehicleStatus));
    chipRow->addStretch(1);
    contextRows->addWidget(oddsd::defectFactRow(QStringLiteral("Status"), chipHolder, true));
    contextRows->addWidget(
        oddsd::defectFactText(QStringLiteral("Driver"), defect.reportedByNameSnapshot, true));
    // The rule under this row depends on the shift, as the shift row is the only fact that can
    // follow.
    contextRows->addWidget(oddsd::defectFactText(QStringLiteral("Reported at"),
                                                 DefectFormatters::dateTime(defect.reportedAt),
                                                 data.shift.has_value()));
    // The company is needed for its time zone. readAll() stores it before it reads the shift, so a
    // record with a shift has both.
    if (data.shift && data.company)
        contextRows->addWidget(oddsd::defectFactText(
            QStringLiteral("Shift"), shiftLabel(*data.shift, *data.company), false));
    QPushButton *timeline = oddsd::defectTextButton(QStringLiteral("openVehicleButton"),
                                                    QStringLiteral("Open vehicle timeline"));
    const QString vehicleId = defect.vehicleId;
    connect(timeline, &QPushButton::clicked, this,
            [vehicleId] { OfficeNavigation::go(AppRoutes::officeVehicle(vehicleId)); });
    contextRows->addWidget(timeline, 0, Qt::AlignLeft);
    QWidget *contextPanel = oddsd::defectSectionSurface(
        QStringLiteral("defectContextPanel"), QStringLiteral("Vehicle & reported"), context);

    auto *panels = new QWidget;
    // Side by side under the desktop chrome, stacked otherwise; decided when the page is built.
    // The casts give both branches the common type QBoxLayout, without which the conditional would
    // not compile.
    QBoxLayout *panelLayout = OfficeShellScope::useDesktopChrome(this)
        ? static_cast<QBoxLayout *>(new QHBoxLayout(panels))
        : static_cast<QBoxLayout *>(new QVBoxLayout(panels));
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(AppSpacing::md);
    // The stretch factors share the width 3 to 2 when side by side: of 1000 free pixels, 600 go to
    // the details and 400 to the context, as far as the contents' minimum sizes allow.
    panelLayout->addWidget(detailsPanel, 3, Qt::AlignTop);
    panelLayout->addWidget(contextPanel, 2, Qt::AlignTop);
    column->addWidget(panels);

    // Photos.
    QWidget *photos = nullptr;
    if (data.attachments.isEmpty()) {
        photos = oddsd::defectDetailText(QStringLiteral("No photos attached."), AppType::label,
                                         AppWeight::regular, AppPalette::slate);
    } else {
        photos = new QWidget;
        auto *flow = new FlowLayout(photos, 12, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const DefectAttachment &attachment : data.attachments)
            flow->addWidget(new OfficeDefectPhotoThumbnail(attachment, 140));
    }
    column->addWidget(oddsd::defectSectionSurface(QStringLiteral("defectPhotosSection"),
                                                  QStringLiteral("Photos"), photos));

    // Lifecycle.
    QWidget *history = nullptr;
    if (data.events.isEmpty()) {
        history = oddsd::defectDetailText(QStringLiteral("No lifecycle events yet."),
                                          AppType::label, AppWeight::regular, AppPalette::slate);
    } else {
        history = new QWidget;
        auto *rows = OfficeLayouts::column(history, 0);
        // Rows appear in the order the events were delivered; nothing is sorted here.
        for (qsizetype i = 0; i < data.events.size(); ++i) {
            const DefectEvent &event = data.events[i];
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("lifecycleRow"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, AppSpacing::sm, 0, AppSpacing::sm);
            line->addWidget(MaterialIcons::label(QStringLiteral("circle"), 8, AppPalette::grey), 0,
                            Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(AppSpacing::xxs);
            QLabel *title
                = oddsd::defectDetailText(OfficeDefectRules::eventTitle(event.type), AppType::label,
                                          AppWeight::semiBold, AppPalette::ink);
            title->setObjectName(QStringLiteral("lifecycleTitle"));
            texts->addWidget(title);
            // Not each event has something to add to its title; an empty detail gets no label, so
            // it leaves no gap in the row.
            const QString detail = OfficeDefectRules::eventDetail(event);
            if (!detail.isEmpty()) {
                QLabel *detailLabel = oddsd::defectDetailText(
                    detail, AppType::caption, AppWeight::regular, AppPalette::slate);
                detailLabel->setObjectName(QStringLiteral("lifecycleDetail"));
                texts->addWidget(detailLabel);
            }
            line->addLayout(texts, 1);
            QLabel *when
                = oddsd::defectDetailText(DefectFormatters::dateTime(event.occurredAt),
                                          AppType::caption, AppWeight::regular, AppPalette::slate);
            // Keeps the time on one line, while the texts beside it take the remaining width.
            when->setWordWrap(false);
            line->addWidget(when, 0, Qt::AlignTop);
            rows->addWidget(row);
            // Rules go between rows only: three events give two rules.
            if (i + 1 < data.events.size())
                rows->addWidget(oddsd::defectDetailRule());
        }
    }
    column->addWidget(oddsd::defectSectionSurface(QStringLiteral("defectLifecycleSection"),
                                                  QStringLiteral("Lifecycle"), history));
    column->addWidget(oddsd::defectSectionSurface(QStringLiteral("defectActionsSection"),
                                                  QStringLiteral("Actions"), buildActions(data)));
    column->addStretch(1);
    return page;
}

// Offers the actions that fit the defect's status. Acknowledge and rectify depend on it, the
// outlined buttons are there in any status. Apart from acknowledge, which has no question to ask,
// a click starts one of the prompt methods through m_action.
QWidget *OfficeDefectDetailScreen::buildActions(const OfficeDefectDetailData &data)
{
    const Defect &defect = *data.defect;
    auto *actions = new QWidget;
    auto *column = OfficeLayouts::column(actions, 10);
    // Information only: this page shows the policy but does not apply it.
    if (data.company && data.company->autoOutOfServiceOnCriticalDefect) {
        QLabel *notice = oddsd::defectDetailText(
            QStringLiteral(
                "Company policy: critical defects auto-mark the vehicle out of service."),
            AppType::caption, AppWeight::regular, AppPalette::slate);
        notice->setObjectName(QStringLiteral("policyNotice"));
        column->addWidget(notice);
    }
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    // The single way a button gets in here: it is wired, registered with m_action and laid out in
    // one go. A button added past this helper would be left out when m_action updates its
    // controls.
    const auto add = [this, flow](QPushButton *button, auto &&onClick) {
        connect(button, &QPushButton::clicked, this, onClick);
        m_action.addControl(button);
        flow->addWidget(button);
    };
    if (defect.status == DefectStatus::open) {
        auto *acknowledge = new QPushButton(QStringLiteral("Acknowledge"));
        acknowledge->setObjectName(QStringLiteral("acknowledgeButton"));
        const QString id = defect.id;
        // Uses startWork() with the finished write, whereas the buttons below use start() with a
        // prompt that first has to produce one.
        add(acknowledge, [this, id] {
            PageAction::Work action
                = [this, id]() -> QCoro::Task<> { co_await defects().acknowledge(id); };
            m_action.startWork(std::move(action), QStringLiteral("defect acknowledge"));
        });
    }
    // Goes by the service's own notion of an open defect rather than by the single status checked
    // for acknowledge.
    if (DefectService::isOpen(defect.status)) {
        auto *rectify = new QPushButton(QStringLiteral("Mark as rectified"));
        rectify->setObjectName(QStringLiteral("rectifyButton"));
        add(rectify, [this] {
            m_action.start([this] { return promptRectify(); }, QStringLiteral("defect rectify"));
        });
    }
    add(oddsd::defectOutlinedButton(QStringLiteral("changeStatusButton"),
                                    QStringLiteral("Change status")),
        [this] {
            m_action.start([this] { return promptStatus(); }, QStringLiteral("defect status"));
        });
    add(oddsd::defectOutlinedButton(QStringLiteral("changeSeverityButton"),
                                    QStringLiteral("Change severity")),
        [this] {
            m_action.start([this] { return promptSeverity(); }, QStringLiteral("defect severity"));
        });
    add(oddsd::defectOutlinedButton(QStringLiteral("assignButton"), QStringLiteral("Assign")),
        [this] {
            m_action.start([this] { return promptAssign(); }, QStringLiteral("defect assign"));
        });
    add(oddsd::defectOutlinedButton(QStringLiteral("addNoteButton"),
                                    QStringLiteral("Add office note")),
        [this] { m_action.start([this] { return promptNote(); }, QStringLiteral("defect note")); });
    add(oddsd::defectOutlinedButton(QStringLiteral("vehicleStatusButton"),
                                    QStringLiteral("Set vehicle status")),
        [this] {
            m_action.start([this] { return promptVehicleStatus(); },
                           QStringLiteral("defect vehicle status"));
        });
    column->addWidget(buttons);
    return actions;
}

// Asks for an optional note and returns the write that sets the status to repaired. Cancelling and
// confirming without text differ: no answer gives an empty Work and changes nothing, a blank
// answer still rectifies the defect, only without a note.
QCoro::Task<PageAction::Work> OfficeDefectDetailScreen::promptRectify()
{
    if (!m_load.data() || !m_load.data()->defect)
        co_return PageAction::Work{};
    // Copied before the dialog opens, so the write stays with the defect the question was about
    // even if the record is replaced meanwhile. The other prompts do the same.
    const QString id = m_load.data()->defect->id;
    platform::ui::TextPromptRequest request{
        .title = QStringLiteral("Mark as rectified"),
        .label = QStringLiteral("How was this sorted? (optional)"),
        .lines = 3,
        .confirmLabel = QStringLiteral("Rectified"),
    };
    const std::optional<QString> answer
        = co_await m_action.dialogs().promptText(std::move(request));
    if (!answer)
        co_return PageAction::Work{};
    const QString note = answer->trimmed();
    // Stays unset for a blank answer, so the service gets no note rather than an empty one; "  new
    // tyre " is passed on as "new tyre".
    std::optional<QString> notes;
    if (!note.isEmpty())
        notes = note;
    co_return [this, id, notes]() -> QCoro::Task<> {
        co_await defects().updateStatus(id, DefectStatus::repaired, notes);
    };
}

// Offers the statuses that the rules allow from the current one and returns the write for the
// chosen one. Unlike promptRectify() it passes no note.
QCoro::Task<PageAction::Work> OfficeDefectDetailScreen::promptStatus()
{
    if (!m_load.data() || !m_load.data()->defect)
        co_return PageAction::Work{};
    const QString id = m_load.data()->defect->id;
    // This list is kept across the dialog and used again for the answer. Asking the rules anew
    // afterwards could give another list if the status had changed, and the index would then point
    // to the wrong entry.
    const QList<DefectStatus> options
        = OfficeDefectRules::statusOptions(m_load.data()->defect->status);
    const std::optional<int> chosen = co_await m_action.dialogs().choose(
        QStringLiteral("Change status"), oddsd::defectStatusLabels(options));
    if (!chosen)
        co_return PageAction::Work{};
    const DefectStatus status = options.at(*chosen);
    co_return
        [this, id, status]() -> QCoro::Task<> { co_await defects().updateStatus(id, status); };
}

// Lists the severities in their fixed order with the present one marked, and returns the write for
// the choice. The present severity is not left out, so choosing it again still leads to a write.
QCoro::Task<PageAction::Work> OfficeDefectDetailScreen::promptSeverity()
{
    if (!m_load.data() || !m_load.data()->defect)
        co_return PageAction::Work{};
    const QString id = m_load.data()->defect->id;
    QStringList labels;
    std::optional<int> current;
    for (const DefectSeverity severity : OfficeDefectRules::severityOrder()) {
        if (severity == m_load.data()->defect->severity)
            current = int(labels.size());
        labels.append(DefectFormatters::severityLabel(severity));
    }
    const std::optional<int> chosen
        = co_await m_action.dialogs().choose(QStringLiteral("Change severity"), labels, current);
    if (!chosen)
        co_return PageAction::Work{};
    // Reads the order a second time, so the index only fits as long as severityOrder() returns the
    // same sequence on each call.
    const DefectSeverity severity = OfficeDefectRules::severityOrder().at(*chosen);
    co_return [this, id, severity]() -> QCoro::Task<> {
        co_await defects().updateSeverity(id, severity);
    };
}

// Asks for a name, starting from the present assignee so that it can be corrected rather than
// retyped, and returns the write with the trimmed answer.
QCoro::Task<PageAction::Work> OfficeDefectDetailScreen::promptAssign()
{
    if (!m_load.data() || !m_load.data()->defect)
        co_return PageAction::Work{};
    const QString id = m_load.data()->defect->id;
    platform::ui::TextPromptRequest request{
        .title = QStringLiteral("Assign"),
        .label = QStringLiteral("Assigned to"),
        .hint = QStringLiteral("e.g. Workshop — Dana"),
        .text = m_load.data()->defect->assignedTo.value_or(QString()),
        .confirmLabel = QStringLiteral("Save"),
    };
    const std::optional<QString> answer
        = co_await m_action.dialogs().promptText(std::move(request));
    if (!answer)
        co_return PageAction::Work{};
    const QString assignee = answer->trimmed();
    // An assignment is not cleared from here: a blank answer does nothing.
    if (assignee.isEmpty())
        co_return PageAction::Work{};
    co_return [this, id, assignee]() -> QCoro::Task<> { co_await defects().assign(id, assignee); };
}

// Asks for an office note. Here the text is the whole point, so a blank answer ends in an empty
// Work just like cancelling, unlike in promptRectify().
QCoro::Task<PageAction::Work> OfficeDefectDetailScreen::promptNote()
{
    if (!m_load.data() || !m_load.data()->defect)
        co_return PageAction::Work{};
    const QString id = m_load.data()->defect->id;
    platform::ui::TextPromptRequest request{
        .title = QStringLiteral("Add office note"),
        .label = QStringLiteral("Note"),
        .lines = 4,
        .confirmLabel = QStringLiteral("Add"),
    };
    const std::optional<QString> answer
        = co_await m_action.dialogs().promptText(std::move(request));
    if (!answer)
        co_return PageAction::Work{};
    const QString note = answer->trimmed();
    if (note.isEmpty())
        co_return PageAction::Work{};
    co_return [this, id, note]() -> QCoro::Task<> { co_await defects().addOfficeNote(id, note); };
}

// Offers the vehicle statuses in their fixed order and returns a write that goes through the
// defect. No entry is marked as current, in contrast to promptSeverity().
QCoro::Task<PageAction::Work> OfficeDefectDetailScreen::promptVehicleStatus()
{
    if (!m_load.data() || !m_load.data()->defect)
        co_return PageAction::Work{};
    const QString id = m_load.data()->defect->id;
    QStringList labels;
    for (const VehicleOperationalStatus status : OfficeDefectRules::vehicleStatusOrder())
        labels.append(DefectChipStyles::vehicleStatusLabel(status));
    const std::optional<int> chosen
        = co_await m_action.dialogs().choose(QStringLiteral("Vehicle operational status"), labels);
    if (!chosen)
        co_return PageAction::Work{};
    // As with the severities, the index is valid because labels and answer go by the same order.
    const VehicleOperationalStatus status = OfficeDefectRules::vehicleStatusOrder().at(*chosen);
    co_return [this, id, status]() -> QCoro::Task<> {
        co_await defects().updateVehicleStatusOnDefect(id, status);
    };
}

// Joins the date, the schedule in the company's time zone and, if there are any, the trimmed
// notes. Notes of " Gate 4 " add " · Gate 4" to the end; blank notes add nothing, not even the
// separator.
QString OfficeDefectDetailScreen::shiftLabel(const Shift &shift, const Company &company)
{
    const CompanyClock clock = CompanyClock::forTimezone(company.timezone);
    QString label = DefectFormatters::date(shift.scheduledStart) + QLatin1Char(' ')
        + ShiftFormatters::scheduleLabel(shift, clock);
    const QString notes = shift.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty())
        label += QStringLiteral(" · ") + notes;
    return label;
}
