/*
 * Reads one submitted check with its defects and draws them as a column of cards. The constructor
 * gives the loader render() as its redraw callback, draws the page once and starts the read
 * detached. When the read is done, load() moves its parts into the clock, check and defect
 * members, and render() works only from those members and the loader's state. The section methods
 * need a check to be present, so render() deals with loading, failure and a check that was not
 * found before it calls them.
 */
#include "screens/driver/walkaround/driver_check_detail_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "checks/check_formatters.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "screens/driver/records/driver_history_screen.h"
#include "widgets/async_state_card.h"
#include "widgets/check_status_badges.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace driver_check_detail_screen {

// Adds one body-text line to the summary and names it so that it can be found by object name. The
// name goes through fromLatin1, so it must be a plain Latin-1 string.
QLabel *checkDetailLine(QVBoxLayout *layout, const QString &text, const char *name)
{
    QLabel *label
        = OfficeFonts::wrappedLabel(text, AppType::body, AppWeight::regular, AppPalette::ink);
    label->setObjectName(QString::fromLatin1(name));
    layout->addWidget(label);
    return label;
}

QLabel *checkDetailSectionTitle(const QString &text)
{
    return OfficeFonts::wrappedLabel(text, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
}

// Carries everything one load brings as a single value, so the screen takes over clock, check and
// defects together. An empty check means that none was found for the id, and the defect list is
// then empty too.
struct CheckDetailRead
{
    // Only a starting value: submittedCheck() replaces it with the company's clock before anything
    // else is read.
    CompanyClock clock = CompanyClock::forTimezone();
    std::optional<WalkaroundCheck> check;
    QList<Defect> defects;
};

// Reads the clock, the check and then its defects, one after the other. The id is taken by value
// because a coroutine keeps its own copy of such a parameter, while a reference could dangle once
// the first wait suspends it.
QCoro::Task<CheckDetailRead> submittedCheck(QString checkId)
{
    CheckDetailRead read;
    read.clock = co_await DriverHistoryScreen::companyClock();
    CheckService checks;
    read.check = co_await checks.getSubmittedCheckById(checkId);
    if (read.check) {
        DefectService defectService;
        // The defects are fetched one at a time, so they keep the order of defectIds. An id
        // without a defect is skipped: three ids of which one finds nothing give two cards.
        for (const QString &id : read.check->defectIds) {
            const std::optional<Defect> defect = co_await defectService.getDefectById(id);
            if (defect)
                read.defects.append(*defect);
        }
    }
    co_return read;
}

} // namespace driver_check_detail_screen

namespace dcd = driver_check_detail_screen;

DriverCheckDetailScreen::DriverCheckDetailScreen(platform::Router &router, QString checkId,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_checkId(std::move(checkId))
{
    setObjectName(QStringLiteral("driverCheckDetailScreen"));
    m_loader = new DriverPageLoader(this, QStringLiteral("Check detail"), [this] { render(); });
    m_loader->setFailureText(QStringLiteral("Unable to load this check."));
    m_frame = m_loader->frame();
    // Whichever history opened it, the way out is the driver's own history.
    m_frame->setBackArrow([this] { DriverHistoryScreen::returnTo(m_router); });
    // m_frame must be set by now, because render() puts everything into its body. Drawing before
    // the read starts gives the page its first state.
    render();
    platform::runDetached(load(), QStringLiteral("check detail"));
}

DriverCheckDetailScreen::~DriverCheckDetailScreen() = default;

bool DriverCheckDetailScreen::isLoading() const
{
    return m_loader->isLoading();
}

// Hands back the loader's own task instead of awaiting it. The callback only stores the result;
// drawing is left to the render() callback given to the loader in the constructor.
QCoro::Task<> DriverCheckDetailScreen::load()
{
    return m_loader->load(dcd::submittedCheck(m_checkId), [this](dcd::CheckDetailRead read) {
        m_clock = read.clock;
        m_check = std::move(read.check);
        m_defects = std::move(read.defects);
    });
}

// Starts from the layout renewBody() returns and adds the whole page again, so it can be called
// after each change of state.
void DriverCheckDetailScreen::render()
{
    QVBoxLayout *layout = m_frame->renewBody(14);
    // This has to come before the test of m_check: the check is also empty while loading or after
    // a failure, and the page would then say that it could not be found.
    if (driverStateShown(layout, m_loader->isLoading(), QStringLiteral("Loading check…"),
                         m_loader->failure()))
        return;
    // The read has succeeded but found no check. Returning here also protects the methods below,
    // which dereference m_check without testing it.
    if (!m_check) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("search_off"),
                                             QStringLiteral("This check could not be found.")));
        return;
    }
    renderSummary(layout);
    auto *history = new QPushButton(
        MaterialIcons::icon(QStringLiteral("history"), 18, AppPalette::actionBlue),
        QStringLiteral("All walkarounds for this vehicle"));
    history->setObjectName(QStringLiteral("vehicleHistoryButton"));
    // Copied into locals and captured by value, so a click does not depend on what m_check holds
    // by then.
    const QString vehicleId = m_check->vehicle.id;
    const QString registration = m_check->vehicle.registration;
    connect(history, &QPushButton::clicked, this, [this, vehicleId, registration] {
        m_router.push(AppRoutes::driverVehicleHistoryFor(vehicleId, registration));
    });
    layout->addWidget(history);
    renderDefects(layout);
    renderItems(layout);
    // Takes up the spare height, so a short check keeps its cards together at the top.
    layout->addStretch(1);
}

// Requires m_check to be set. Lines for optional values are added only when there is something to
// show, so the card's height varies with the check.
void DriverCheckDetailScreen::renderSummary(QVBoxLayout *layout)
{
    const WalkaroundCheck &check = *m_check;
    auto *body = new QWidget;
    auto *lines = OfficeLayouts::column(body, 6);
    auto *top = new QHBoxLayout;
    auto *heading = OfficeFonts::wrappedLabel(check.vehicle.registration, AppType::title,
                                              AppWeight::bold, AppPalette::ink);
    heading->setObjectName(QStringLiteral("registrationLabel"));
    top->addWidget(heading, 1);
    top->addWidget(new CheckStatusBadge(check.status));
    lines->addLayout(top);
    dcd::checkDetailLine(lines, CheckFormatters::startedLabel(check.startedAt, m_clock),
                         "startedLabel");
    // Without a submission time the start time stands in: a check started at 08:00 with no
    // submittedAt is also shown as finished at 08:00.
    dcd::checkDetailLine(
        lines, CheckFormatters::finishedLabel(check.submittedAt.value_or(check.startedAt), m_clock),
        "finishedLabel");
    // Tests whether a duration is present, not its value, so a stored duration of 0 seconds still
    // gets its line.
    if (check.durationSeconds)
        dcd::checkDetailLine(lines,
                             QStringLiteral("Duration ")
                                 + CheckFormatters::duration(qint64(*check.durationSeconds)),
                             "durationLabel");
    // The vehicle's unit is used for the start and the end mileage alike, so the two lines can be
    // compared.
    const OdometerUnit unit = check.vehicle.odometerUnit;
    if (const std::optional<QString> mileage = CheckFormatters::historyMileage(check.mileage, unit))
        dcd::checkDetailLine(lines, *mileage, "mileageLabel");
    // Two tests are needed: the end mileage may be absent, and the formatter may return no text
    // for one that is present.
    if (check.endMileage) {
        if (const std::optional<QString> end
            = CheckFormatters::historyMileage(*check.endMileage, unit))
            dcd::checkDetailLine(lines, QStringLiteral("End mileage ") + *end, "endMileageLabel");
    }
    if (check.endFuelLevel)
        dcd::checkDetailLine(lines,
                             QStringLiteral("End fuel ")
                                 + CheckFormatters::fuelLevelDisplay(check.endFuelLevel),
                             "endFuelLabel");
    if (check.endAdblueLevel)
        dcd::checkDetailLine(lines,
                             QStringLiteral("End AdBlue ")
                                 + CheckFormatters::adblueLevelDisplay(check.endAdblueLevel),
                             "endAdBlueLabel");
    // Trimmed first, so a name made only of spaces leaves the line out instead of showing "Checked
    // by" with nothing after it.
    const QString checkedBy = check.driverNameSnapshot.trimmed();
    if (!checkedBy.isEmpty())
        dcd::checkDetailLine(lines, QStringLiteral("Checked by ") + checkedBy, "checkedByLabel");
    auto *card = new DriverHomeSurfaceCard(body);
    card->setObjectName(QStringLiteral("checkSummaryCard"));
    layout->addWidget(card);
}

// Adds nothing when there are no defects, not even the heading. Otherwise each defect gets a card
// of its own, in the order in which they were read.
void DriverCheckDetailScreen::renderDefects(QVBoxLayout *layout)
{
    if (m_defects.isEmpty())
        return;
    layout->addWidget(dcd::checkDetailSectionTitle(QStringLiteral("Reported defects")));
    for (const Defect &defect : m_defects) {
        auto *body = new QWidget;
        auto *lines = OfficeLayouts::column(body, 4);
        auto *top = new QHBoxLayout;
        auto *title = OfficeFonts::wrappedLabel(DriverDefectPresentation::title(defect), 15,
                                                AppWeight::semiBold, AppPalette::ink);
        title->setObjectName(QStringLiteral("defectTitleLabel"));
        top->addWidget(title, 1);
        // A status may have no colour of its own; its label is then drawn in slate.
        const std::optional<quint32> colour = DefectFormatters::statusColor(defect.status);
        auto *status = new QLabel(DefectFormatters::statusLabel(defect.status));
        status->setObjectName(QStringLiteral("defectStatusLabel"));
        // fromRgba() takes the alpha from the top byte, so the colour must be in the form
        // 0xAARRGGBB. With a top byte of 00 the text would be invisible.
        OfficeFonts::apply(status, AppType::label, AppWeight::semiBold,
                           colour ? QColor::fromRgba(*colour) : AppPalette::slate);
        top->addWidget(status, 0, Qt::AlignTop);
        lines->addLayout(top);
        if (const std::optional<QString> text = DriverDefectPresentation::description(defect))
            lines->addWidget(OfficeFonts::wrappedLabel(*text, AppType::label, AppWeight::regular,
                                                       AppPalette::ink));
        lines->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral("Reported ")
                + CheckFormatters::historyDateTime(defect.reportedAt, m_clock),
            AppType::caption, AppWeight::regular, AppPalette::slate));
        auto *card = new DriverHomeSurfaceCard(body);
        card->setObjectName(QStringLiteral("defectCard"));
        layout->addWidget(card);
    }
}

// Puts all the answers into one card, in the order the check holds them. Unlike the defects, the
// heading and card are added even when the list is empty.
void DriverCheckDetailScreen::renderItems(QVBoxLayout *layout)
{
    layout->addWidget(dcd::checkDetailSectionTitle(QStringLiteral("Items")));
    auto *body = new QWidget;
    auto *rows = OfficeLayouts::column(body, 8);
    for (qsizetype i = 0; i < m_check->items.size(); ++i) {
        const ChecklistItem &item = m_check->items.at(i);
        // A divider goes before each row but the first, so three items get two dividers and none
        // at either end of the card.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(
                QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
            rows->addWidget(divider);
        }
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("checkItemRow"));
        auto *line = OfficeLayouts::row(row);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::xxs);
        texts->addWidget(OfficeFonts::wrappedLabel(item.title, AppType::body, AppWeight::semiBold,
                                                   AppPalette::ink));
        // The small text is the section, with the notes on a line below it if there are any:
        // section "Tyres" with notes "Worn" becomes "Tyres", a line break, "Worn".
        QString under = item.section;
        if (!item.defectNotes.isEmpty())
            under += QLatin1Char('\n') + item.defectNotes;
        texts->addWidget(OfficeFonts::wrappedLabel(under, AppType::caption, AppWeight::regular,
                                                   AppPalette::slate));
        // The stretch of 1 gives the texts the spare width; the badge has 0 and keeps its own size
        // at the end of the row.
        line->addLayout(texts, 1);
        line->addWidget(new ChecklistItemStatusBadge(item.status), 0, Qt::AlignVCenter);
        rows->addWidget(row);
    }
    auto *card = new DriverHomeSurfaceCard(body);
    card->setObjectName(QStringLiteral("checkItemsCard"));
    layout->addWidget(card);
}
