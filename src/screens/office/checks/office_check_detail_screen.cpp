/*
 * Shows one submitted check, with an office note as the only part that can be edited. A refresh
 * drops the held data, shows a waiting card and starts load, which lets readAll gather the check,
 * its defects and their attachments, then puts up the page, a "no match" card or an error card
 * through showContent. buildLoaded lays out the whole page from that data in one go, using the
 * small builders at the top for its repeated pieces. saveNote relies on what a finished load
 * leaves behind: m_data, the check service and the note's widgets.
 */
#include "screens/office/checks/office_check_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/ui/office_routes.h"
#include "backend/user_facing_error.h"
#include "checks/check_formatters.h"
#include "checks/check_service.h"
#include "checks/checklist_presentation.h"
#include "checks/defect_service.h"
#include "checks/submitted_check_kind.h"
#include "checks/tyre_tread_depth.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/check_status_badges.h"
#include "widgets/flow_layout.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_defect_photo_views.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

Q_LOGGING_CATEGORY(lcOfficeCheckDetail, "plimsorra.office.check_detail")

namespace office_check_detail_screen_detail {

QLabel *checkDetailText(const QString &text, int size, AppWeight::Weight weight,
                        const QColor &color)
{
    return OfficeDetailParts::text(text, size, weight, color);
}

QFrame *checkDetailRule()
{
    return OfficeDetailParts::rule();
}

QLabel *checkDetailPill(const QString &objectName, const QString &text, const QColor &tone,
                        const QColor &ground)
{
    auto *pill = new QLabel(text);
    // Plain text keeps characters such as "<" in the text from being read as markup.
    pill->setTextFormat(Qt::PlainText);
    pill->setObjectName(objectName);
    pill->setFont(OfficeFonts::font(11, AppWeight::bold));
    pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px;"
                                       " padding: 2px 8px; }")
                            .arg(AppPalette::css(tone), AppPalette::css(ground)));
    // Maximum lets the pill shrink but not grow past its text, so a wide header does not stretch
    // it.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

// A card with a header of an optional icon, the bold title, an optional subtitle and an
// optional trailing badge, a rule, then the content.
QWidget *checkDetailSection(const QString &objectName, const QString &icon, const QString &title,
                            const QString &subtitle, QWidget *badge, QWidget *content)
{
    // The parts are made without a parent and get one when their layout joins the column of inner,
    // so the caller hands over badge and content for good. An empty icon, an empty subtitle or a
    // null badge leaves its place out altogether.
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 10);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    if (!icon.isEmpty())
        header->addWidget(MaterialIcons::label(icon, 20, AppPalette::brandBlue), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(AppSpacing::xxs);
    QLabel *heading = checkDetailText(title, 15, AppWeight::bold, AppPalette::ink);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    titles->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel *sub
            = checkDetailText(subtitle, AppType::caption, AppWeight::regular, AppPalette::slate);
        sub->setObjectName(QStringLiteral("sectionSubtitle"));
        titles->addWidget(sub);
    }
    // The titles take the spare width, which pushes the badge to the right edge.
    header->addLayout(titles, 1);
    if (badge != nullptr)
        header->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(checkDetailRule());
    column->addWidget(content);
    auto *card = new OfficeDashboardSurfaceCard(inner);
    card->setObjectName(objectName);
    return card;
}

// The label column is 140 wide, 110 in the compact layout, where the values need the room.
QWidget *checkDetailFacts(const QList<std::pair<QString, QString>> &rows, int labelWidth)
{
    // Lays out one row for each pair, in the order given; an empty list gives an empty holder.
    auto *holder = new QWidget;
    auto *column = OfficeLayouts::column(holder, 0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("factRow"));
        // The pair is also kept on the row as properties, so it can be read without looking
        // through the labels inside.
        row->setProperty("factLabel", rows[i].first);
        row->setProperty("factValue", rows[i].second);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 7, 0, 7);
        QLabel *name = checkDetailText(rows[i].first, AppType::caption, AppWeight::semiBold,
                                       AppPalette::slate);
        name->setObjectName(QStringLiteral("factLabel"));
        // A fixed width lines the values up in one column, whatever the length of their labels.
        name->setFixedWidth(labelWidth);
        line->addWidget(name, 0, Qt::AlignTop);
        line->addWidget(
            checkDetailText(rows[i].second, AppType::label, AppWeight::regular, AppPalette::ink),
            1);
        column->addWidget(row);
        // Rules go between rows only: six rows get five rules and the last has none below it.
        if (i + 1 < rows.size())
            column->addWidget(checkDetailRule());
    }
    return holder;
}

// Stands in for a section's content when there is nothing to list, so the section keeps its
// heading and says why it is empty. The object name tells the different empty cases apart.
QWidget *checkDetailEmpty(const QString &objectName, const QString &message)
{
    auto *holder = new QWidget;
    holder->setObjectName(objectName);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
    row->addWidget(MaterialIcons::label(QStringLiteral("info"), 18, AppPalette::grey));
    QLabel *text = checkDetailText(message, AppType::label, AppWeight::regular, AppPalette::slate);
    text->setObjectName(QStringLiteral("emptyMessage"));
    row->addWidget(text, 1);
    return holder;
}

// One number tile: the accent colours both the icon and the figure, while the caption stays slate.
QWidget *checkDetailKpi(const QString &objectName, const QString &icon, int value,
                        const QString &label, const QColor &accent)
{
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 4);
    column->addWidget(MaterialIcons::label(icon, 22, accent));
    QLabel *number = checkDetailText(QString::number(value), 24, AppWeight::bold, accent);
    number->setObjectName(QStringLiteral("kpiValue"));
    column->addWidget(number);
    column->addWidget(
        checkDetailText(label, AppType::caption, AppWeight::regular, AppPalette::slate));
    auto *card = new OfficeDashboardSurfaceCard(inner);
    card->setObjectName(objectName);
    return card;
}

} // namespace office_check_detail_screen_detail

namespace ocdsd = office_check_detail_screen_detail;

OfficeCheckDetailScreen::OfficeCheckDetailScreen(QString checkId, QWidget *parent)
    : QWidget(parent)
    , m_checkId(std::move(checkId))
{
    setObjectName(QStringLiteral("officeCheckDetailScreen"));
    // The body is an empty column that outlasts the loads; showContent changes the one widget in
    // it while the scaffold around it stays.
    m_body = new QWidget;
    OfficeLayouts::column(m_body);
    OfficeScaffold::Options scaffold;
    scaffold.showsBack = true;
    // The shell names the page as its route does.
    scaffold.title = OfficeRoutes::titleFor(AppRoutes::officeCheckPattern);
    scaffold.children = {m_body};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    officeReloadOnF5(this, [this] { refresh(); });
    // Must follow the making of m_body, because the waiting card is put into its layout straight
    // away.
    refresh();
}

OfficeCheckDetailScreen::~OfficeCheckDetailScreen() = default;

// Gives "1 photo attached." for 1 and the plural for other counts, as in "3 photos attached."
QString OfficeCheckDetailScreen::photoCountText(qsizetype count)
{
    return QString::number(count)
        + (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"))
        + QStringLiteral(" attached.");
}

void OfficeCheckDetailScreen::refresh()
{
    // With no data held, saveNote returns at once, so nothing can be saved between this point and
    // the end of the new load.
    m_data.reset();
    showContent(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                   QStringLiteral("Loading check detail..."), true));
    // The new ticket outdates a load still under way, so the result of an older one is not drawn
    // over this one.
    platform::runDetached(load(m_loads.next()), QStringLiteral("office check detail load"));
}

// Reads the check first and then its defects one at a time. The result has three forms: a thrown
// error, data without a check when the id is blank or unknown, and data with a check. load shows a
// different card or page for each.
QCoro::Task<OfficeCheckDetailData> OfficeCheckDetailScreen::readAll()
{
    QPointer<OfficeCheckDetailScreen> self(this);
    // Called after each await, before a member is used again: the page may have been closed
    // meanwhile, and the throw then ends the read instead of going on with a deleted object.
    const auto gone = [&self] {
        if (!self)
            throw platform::StateError(QStringLiteral("The check page was closed."));
    };
    OfficeCheckDetailData data;
    // Copied before the first await. A blank id returns at once with no check, which load shows as
    // "no matching check" without asking the service.
    const QString id = m_checkId.trimmed();
    if (id.isEmpty())
        co_return data;
    // Made on the first read and kept for later ones; saveNote uses this same check service.
    if (!m_checkService)
        m_checkService = std::make_unique<CheckService>();
    if (!m_defectService)
        m_defectService = std::make_unique<DefectService>();
    std::optional<WalkaroundCheck> check = co_await m_checkService->getSubmittedCheckById(id);
    gone();
    if (!check)
        co_return data;
    // One lookup after the other keeps the defects in the order of the check's own ids. The loop
    // runs over check, which is a local, so closing the page does not pull the list away.
    for (const QString &defectId : std::as_const(check->defectIds)) {
        std::optional<Defect> defect = co_await m_defectService->getDefectById(defectId);
        gone();
        // An id whose record is not found is passed over, so the page can list fewer defects than
        // the check names.
        if (!defect)
            continue;
        QList<DefectAttachment> attachments
            = co_await m_defectService->getAttachmentsForDefect(defect->id);
        gone();
        data.defects.append(*defect);
        // The attachments of all defects go into one flat list: two defects with 2 and 1 photos
        // give 3 entries, which is the number the photo section counts.
        data.attachments.append(attachments);
    }
    // Set last, after the loop has finished with its ids, because the move empties the local one.
    data.check = std::move(check);
    co_return data;
}

QCoro::Task<> OfficeCheckDetailScreen::load(platform::Generation::Ticket ticket)
{
    OfficePageLoaded<OfficeCheckDetailData> loaded = co_await officePageLoad(
        this, ticket, readAll(), lcOfficeCheckDetail(), "Check not loaded:");
    // Nothing of the page may be touched before this test, since a load that is no longer current
    // must leave no trace on it.
    if (!loaded.current)
        co_return;
    // No data at all means the read failed; data without a check means it worked but found
    // nothing. The two must be told apart in this order, as the second test looks inside the data.
    if (!loaded.data) {
        showContent(new AsyncStateCard(QStringLiteral("error_outline"),
                                       QStringLiteral("Unable to load this check.")));
    } else if (!loaded.data->check) {
        showContent(
            new AsyncStateCard(QStringLiteral("search_off"),
                               QStringLiteral("No matching check exists for this record.")));
    } else {
        // Stored before the page is built, so the references in buildLoaded point at the kept copy
        // and a save finds its check as soon as the button is there.
        m_data = std::move(loaded.data);
        showContent(buildLoaded(*m_data));
    }
}

// The single place where the body changes. The old widget is retired while m_content still points
// at it, and only then is the new one stored.
void OfficeCheckDetailScreen::showContent(QWidget *content)
{
    platform::ui::retireWidget(m_content);
    m_content = content;
    m_body->layout()->addWidget(content);
    // A widget added to a layout whose parent is already visible is otherwise shown only later,
    // from the event loop; this way it is there when stateShown goes out.
    content->show();
    Q_EMIT stateShown();
}

// Builds the page from top to bottom. Only a check of the kind tested below gets the tiles, the
// results by section, the linked defects, the evidence and the photos; other kinds get the header,
// the two fact cards and the note. The layout is chosen once here, so a change of window form
// shows after the next build.
QWidget *OfficeCheckDetailScreen::buildLoaded(const OfficeCheckDetailData &data)
{
    const WalkaroundCheck &check = *data.check;
    const SubmittedCheckKind kind = SubmittedCheckKindX::of(check);
    const bool full = kind == SubmittedCheckKind::plimsorra;
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    const int factLabelWidth = desktop ? 140 : 110;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("checkDetailContent"));
    auto *column = OfficeLayouts::column(page, 12);

    OfficePageHeader::Options header;
    header.title = check.vehicle.registration;
    header.subtitle = QStringLiteral("Submitted ") + SubmittedCheckKindX::label(kind).toLower();
    header.actions = {new CheckStatusBadge(check.status)};
    column->addWidget(new OfficePageHeader(std::move(header)));

    int passing = 0;
    int failing = 0;
    // The conditional picks which counter goes up, so each item is counted exactly once. Whatever
    // is not a failure counts as passing: 20 items with 3 failures give tiles of 20, 17 and 3.
    for (const ChecklistItem &item : check.items)
        ++(ChecklistItemStatusX::isFailure(item.status) ? failing : passing);
    if (full) {
        auto *strip = new QHBoxLayout;
        strip->setSpacing(AppSpacing::sm);
        strip->addWidget(ocdsd::checkDetailKpi(QStringLiteral("itemsCheckedTile"),
                                               QStringLiteral("checklist"), int(check.items.size()),
                                               QStringLiteral("Items checked"),
                                               QColor::fromRgba(AppPaletteArgb::brandBlue)),
                         1);
        strip->addWidget(ocdsd::checkDetailKpi(
                             QStringLiteral("passingTile"), QStringLiteral("check_circle"), passing,
                             QStringLiteral("OK / N/A"), QColor::fromRgba(AppPaletteArgb::green)),
                         1);
        strip->addWidget(ocdsd::checkDetailKpi(QStringLiteral("defectsTile"),
                                               QStringLiteral("report_problem"), failing,
                                               QStringLiteral("Defects"),
                                               failing > 0 ? QColor::fromRgba(AppPaletteArgb::red)
                                                           : AppPalette::grey),
                         1);
        column->addLayout(strip);
    }

    // Without a submission time the start stands in, and Finished then reads the same as Started.
    const platform::DateTime finished = check.submittedAt.value_or(check.startedAt);
    // A missing duration becomes 0, and 0 or less is passed on below as no value, so the formatter
    // gets a duration only when it is positive.
    qint64 duration = check.durationSeconds.value_or(0);
    QWidget *details = ocdsd::checkDetailSection(
        QStringLiteral("checkDetailsSection"), QStringLiteral("info"),
        QStringLiteral("Check details"), {}, nullptr,
        ocdsd::checkDetailFacts(
            {
                {QStringLiteral("Type"), SubmittedCheckKindX::label(kind)},
                {QStringLiteral("Vehicle"), check.vehicle.registration},
                {QStringLiteral("Driver"), check.driverNameSnapshot},
                {QStringLiteral("Started"), formatChecklistDateTime(check.startedAt)},
                {QStringLiteral("Finished"), formatChecklistDateTime(finished)},
                {QStringLiteral("Duration"),
                 CheckFormatters::duration(duration > 0 ? std::optional<qint64>(duration)
                                                        : std::nullopt)},
            },
            factLabelWidth));
    const OdometerUnit unit = check.vehicle.odometerUnit;
    // A reading of 0 or below is taken as not given. The unit is the one stored with the check's
    // vehicle, and it serves both the start and the end reading.
    const auto mileage = [unit](double value) {
        return value > 0 ? CheckFormatters::mileageDisplay(value, unit)
                         : QStringLiteral("Not recorded");
    };
    QList<std::pair<QString, QString>> readings{
        {QStringLiteral("Mileage"), mileage(check.mileage)}};
    // End readings get a row only when the check has them, while the start readings keep their
    // rows even without a value.
    if (check.endMileage)
        readings.append({QStringLiteral("End mileage"), mileage(*check.endMileage)});
    readings.append(
        {QStringLiteral("Fuel level"), CheckFormatters::fuelLevelDisplay(check.fuelLevel)});
    if (check.endFuelLevel)
        readings.append(
            {QStringLiteral("End fuel"), CheckFormatters::fuelLevelDisplay(check.endFuelLevel)});
    readings.append(
        {QStringLiteral("AdBlue level"), CheckFormatters::adblueLevelDisplay(check.adblueLevel)});
    if (check.endAdblueLevel)
        readings.append({QStringLiteral("End AdBlue"),
                         CheckFormatters::adblueLevelDisplay(check.endAdblueLevel)});
    if (!check.tyreTreadDepths.isEmpty()) {
        // The tyres the driver was asked about, named as the driver saw them: a vehicle without
        // twin rear wheels has no inner rear row and its rear tyres read "Nearside rear".
        const TyreLayout layout = TyreTreadDepth::layoutOf(check.tyreTreadDepths);
        // The layout worked out from the readings decides both which of them are listed and how
        // they are named, so the two cannot disagree.
        for (const TyreTreadReading &reading :
             TyreTreadDepth::forLayout(check.tyreTreadDepths, layout))
            readings.append({TyreTreadDepth::label(reading.position, layout.dualRear),
                             TyreTreadDepth::display(reading)});
    }
    QWidget *operational
        = ocdsd::checkDetailSection(QStringLiteral("operationalReadingsSection"),
                                    QStringLiteral("speed"), QStringLiteral("Operational readings"),
                                    {}, nullptr, ocdsd::checkDetailFacts(readings, factLabelWidth));
    auto *pair = new QWidget;
    // Side by side on the desktop, one above the other elsewhere. The casts give both branches the
    // common base type that the conditional needs.
    QBoxLayout *pairLayout = desktop ? static_cast<QBoxLayout *>(new QHBoxLayout(pair))
                                     : static_cast<QBoxLayout *>(new QVBoxLayout(pair));
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->setSpacing(AppSpacing::md);
    // Equal stretch gives the cards the same width on the desktop, and the top alignment keeps the
    // shorter one from being drawn out to the height of the other.
    pairLayout->addWidget(details, 1, Qt::AlignTop);
    pairLayout->addWidget(operational, 1, Qt::AlignTop);
    column->addWidget(pair);

    if (full) {
        QLabel *resultsHeading = ocdsd::checkDetailText(QStringLiteral("Checklist Results"), 17,
                                                        AppWeight::bold, AppPalette::ink);
        resultsHeading->setObjectName(QStringLiteral("checklistResultsHeading"));
        column->addWidget(resultsHeading);
        // Collects the section names in order of first appearance. Items of a section need not
        // stand together: for sections A, B, A the page shows card A with two items, then card B
        // with one.
        QStringList sections;
        for (const ChecklistItem &item : check.items) {
            if (!sections.contains(item.section))
                sections.append(item.section);
        }
        for (const QString &section : std::as_const(sections)) {
            auto *rows = new QWidget;
            auto *rowColumn = OfficeLayouts::column(rows, 6);
            // Counted afresh for each section, since the badge on its card speaks for that section
            // alone.
            int sectionItems = 0;
            int sectionFailing = 0;
            for (const ChecklistItem &item : check.items) {
                if (item.section != section)
                    continue;
                ++sectionItems;
                const bool fails = ChecklistItemStatusX::isFailure(item.status);
                sectionFailing += fails ? 1 : 0;
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("checklistResultRow"));
                row->setAttribute(Qt::WA_StyledBackground);
                // The selector by object name limits the tint to the row itself; without it the
                // style would pass down to the widgets inside.
                if (fails)
                    row->setStyleSheet(
                        QStringLiteral("#checklistResultRow { background: %1;"
                                       " border-radius: 8px; }")
                            .arg(AppPalette::css(AppPalette::withOpacity(AppPalette::red, 0.04))));
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, AppSpacing::xs, AppSpacing::sm, AppSpacing::xs);
                auto *bar = new QFrame;
                bar->setFixedWidth(4);
                bar->setStyleSheet(
                    QStringLiteral("background: %1; border-radius: 2px;")
                        .arg(AppPalette::css(fails ? AppPalette::red : AppPalette::green)));
                line->addWidget(bar);
                auto *texts = new QVBoxLayout;
                texts->addWidget(ocdsd::checkDetailText(item.title, AppType::label,
                                                        AppWeight::semiBold, AppPalette::ink));
                // Notes of only blanks count as none and get no box. They are shown for any item
                // that has them, not just for failed ones.
                const QString notes = item.defectNotes.trimmed();
                if (!notes.isEmpty()) {
                    QLabel *box = ocdsd::checkDetailText(notes, AppType::caption,
                                                         AppWeight::regular, AppPalette::ink);
                    box->setObjectName(QStringLiteral("itemNotesBox"));
                    box->setStyleSheet(
                        QStringLiteral("QLabel { color: %1; background: white; border:"
                                       " 1px solid %2; border-radius: 6px; padding:"
                                       " 6px; }")
                            .arg(AppPalette::css(AppPalette::ink),
                                 AppPalette::css(AppPalette::borderBlue)));
                    texts->addWidget(box);
                }
                line->addLayout(texts, 1);
                // Compact: under the title, so a long title keeps the row's width.
                auto *badge = new ChecklistItemStatusBadge(item.status);
                // Index 1 is the place right after the title and so before the notes box, which is
                // already in the column when there is one.
                if (desktop)
                    line->addWidget(badge, 0, Qt::AlignTop);
                else
                    texts->insertWidget(1, badge, 0, Qt::AlignLeft);
                rowColumn->addWidget(row);
            }
            // Failures take precedence over the size of the section: with 6 items of which 1 fails
            // the badge reads "1 defect" in red, and with none failing it reads "6 items" in
            // slate.
            QLabel *badge = sectionFailing > 0
                ? ocdsd::checkDetailPill(
                    QStringLiteral("sectionCountBadge"),
                    QString::number(sectionFailing) + QStringLiteral(" defect"), AppPalette::red,
                    AppPalette::withOpacity(AppPalette::red, 0.1))
                : ocdsd::checkDetailPill(QStringLiteral("sectionCountBadge"),
                                         QString::number(sectionItems) + QStringLiteral(" items"),
                                         AppPalette::slate, AppPalette::paleBlue);
            column->addWidget(ocdsd::checkDetailSection(
                QStringLiteral("checklistSectionCard"),
                ChecklistPresentation::iconLigature(checklistSectionIcon(section)), section, {},
                badge, rows));
        }

        // Linked defects.
        QWidget *linked = nullptr;
        // These are the defect records found by readAll, not the failed items of the checklist, so
        // this card can be empty while the evidence below is not.
        if (data.defects.isEmpty()) {
            linked = ocdsd::checkDetailEmpty(
                QStringLiteral("noLinkedDefects"),
                QStringLiteral("No first-class defects linked to this check."));
        } else {
            linked = new QWidget;
            auto *tiles = OfficeLayouts::column(linked);
            for (const Defect &defect : data.defects) {
                auto *tile = new QPushButton;
                tile->setObjectName(QStringLiteral("linkedDefectTile"));
                tile->setCursor(Qt::PointingHandCursor);
                // The button has no text of its own, only labels laid inside it, so assistive
                // tools need the name set here.
                tile->setAccessibleName(defect.description);
                // QPushButton works out its size from its own text and icon and not from a layout
                // inside it, so the minimum height is what gives the two lines their room.
                tile->setStyleSheet(
                    QStringLiteral("QPushButton { background: white; border: 1px solid"
                                   " %1; border-radius: 10px; min-height: 56px;"
                                   " text-align: left; padding: 0; }")
                        .arg(AppPalette::css(AppPalette::borderBlue)));
                auto *line = new QHBoxLayout(tile);
                line->setContentsMargins(AppSpacing::md, AppSpacing::sm, AppSpacing::md,
                                         AppSpacing::sm);
                line->addWidget(
                    MaterialIcons::label(QStringLiteral("warning"), 20, AppPalette::amber));
                auto *texts = new QVBoxLayout;
                QLabel *title = ocdsd::checkDetailText(defect.description, AppType::label,
                                                       AppWeight::semiBold, AppPalette::ink);
                // Lets presses through to the button beneath, so the whole tile works as one
                // target.
                title->setAttribute(Qt::WA_TransparentForMouseEvents);
                texts->addWidget(title);
                QLabel *state = ocdsd::checkDetailText(
                    DefectFormatters::statusLabel(defect.status) + QStringLiteral(" · ")
                        + DefectFormatters::severityLabel(defect.severity),
                    AppType::caption, AppWeight::regular, AppPalette::slate);
                state->setObjectName(QStringLiteral("linkedDefectState"));
                state->setAttribute(Qt::WA_TransparentForMouseEvents);
                texts->addWidget(state);
                line->addLayout(texts, 1);
                line->addWidget(
                    MaterialIcons::label(QStringLiteral("chevron_right"), 20, AppPalette::slate));
                // Copied for the click handler, because a refresh drops m_data and the defect with
                // it.
                const QString id = defect.id;
                connect(tile, &QPushButton::clicked, this,
                        [id] { OfficeNavigation::go(AppRoutes::officeDefect(id)); });
                tiles->addWidget(tile);
            }
        }
        column->addWidget(ocdsd::checkDetailSection(
            QStringLiteral("linkedDefectsSection"), QStringLiteral("report_problem"),
            QStringLiteral("Linked defects"),
            QStringLiteral("First-class defect records raised from this check."), nullptr, linked));

        // The drivers' notes on failed items.
        QWidget *evidence = nullptr;
        // Uses the count made for the tiles, so the empty message and the loop below, which
        // applies the same test, always agree.
        if (failing == 0) {
            evidence = ocdsd::checkDetailEmpty(
                QStringLiteral("noDefectEvidence"),
                QStringLiteral("No defects were reported on this walkaround."));
        } else {
            evidence = new QWidget;
            auto *tiles = OfficeLayouts::column(evidence);
            for (const ChecklistItem &item : check.items) {
                if (!ChecklistItemStatusX::isFailure(item.status))
                    continue;
                auto *tile = new QWidget;
                tile->setObjectName(QStringLiteral("defectEvidenceTile"));
                auto *texts = new QVBoxLayout(tile);
                texts->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
                texts->addWidget(ocdsd::checkDetailText(item.title, AppType::label,
                                                        AppWeight::semiBold, AppPalette::ink));
                const QString notes = item.defectNotes.trimmed();
                // A failed item without notes still gets its tile, with a grey line saying so, so
                // the number of tiles equals the number of failures.
                QLabel *note = notes.isEmpty()
                    ? ocdsd::checkDetailText(QStringLiteral("No defect notes provided."),
                                             AppType::caption, AppWeight::regular, AppPalette::grey)
                    : ocdsd::checkDetailText(notes, AppType::caption, AppWeight::regular,
                                             AppPalette::ink);
                note->setObjectName(QStringLiteral("evidenceNotes"));
                texts->addWidget(note);
                tiles->addWidget(tile);
            }
        }
        column->addWidget(ocdsd::checkDetailSection(
            QStringLiteral("defectEvidenceSection"), QStringLiteral("notes"),
            QStringLiteral("Checklist defect evidence"),
            QStringLiteral("Historical item notes from the submitted check."), nullptr, evidence));

        QWidget *photos = nullptr;
        // The photos come from the linked defect records, so a check with failed items but no such
        // records ends up here as well.
        if (data.attachments.isEmpty()) {
            photos = ocdsd::checkDetailEmpty(QStringLiteral("noDefectPhotos"),
                                             QStringLiteral("No photos on linked defects."));
        } else {
            photos = new QWidget;
            // Thumbnails wrap onto further lines as the width allows. The subtitle below changes
            // with the same test, from a hint when there are none to the count.
            auto *flow = new FlowLayout(photos, 8, 8);
            flow->setContentsMargins(0, 0, 0, 0);
            for (const DefectAttachment &attachment : data.attachments)
                flow->addWidget(new OfficeDefectPhotoThumbnail(attachment, 140));
        }
        column->addWidget(ocdsd::checkDetailSection(
            QStringLiteral("defectPhotosSection"), QStringLiteral("photo_library"),
            QStringLiteral("Defect Photos"),
            data.attachments.isEmpty()
                ? QStringLiteral("Photos attached to linked defects will appear here.")
                : photoCountText(data.attachments.size()),
            nullptr, photos));
    }
    // Added for every kind of check, full or not.
    column->addWidget(buildNoteSection(check));
    column->addStretch(1);
    return page;
}

// Builds the editor and its button afresh with each page, filled from the loaded check. Text typed
// but not saved is therefore lost on a refresh.
QWidget *OfficeCheckDetailScreen::buildNoteSection(const WalkaroundCheck &check)
{
    auto *content = new QWidget;
    auto *column = OfficeLayouts::column(content, 8);
    auto *label = new QLabel(QStringLiteral("Office note"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
    column->addWidget(label);
    auto *note = new QPlainTextEdit(check.officeNote.value_or(QString()));
    note->setObjectName(QStringLiteral("officeNoteEdit"));
    note->setPlaceholderText(QStringLiteral("Add context for fleet or workshop teams…"));
    note->setAccessibleName(QStringLiteral("Office note"));
    // Tab moves on to the save button instead of typing a tab into the note.
    note->setTabChangesFocus(true);
    // The height follows the font, from three to six lines plus 16 pixels: a line spacing of 20
    // gives 76 to 136. Longer notes scroll inside the field.
    const int line = note->fontMetrics().lineSpacing();
    note->setMinimumHeight(line * 3 + 16);
    note->setMaximumHeight(line * 6 + 16);
    label->setBuddy(note);
    column->addWidget(note);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *save = new OfficeBusyButton(QStringLiteral("Save note"), QStringLiteral("save"),
                                      OfficeBusyButton::Variant::filled);
    save->setObjectName(QStringLiteral("saveNoteButton"));
    connect(save, &QPushButton::clicked, this, [this] {
        // The flag belongs to the page and not to the button, so it also holds back the new button
        // that a refresh makes while a save is still running.
        if (!m_savingNote)
            platform::runDetached(saveNote(), QStringLiteral("office note save"));
    });
    actions->addWidget(save);
    column->addLayout(actions);
    // saveNote reaches the editor and the button through these members, which now refer to the
    // widgets of the newest page.
    m_note = note;
    m_saveNote = save;
    return ocdsd::checkDetailSection(QStringLiteral("officeNoteSection"), QStringLiteral("lock"),
                                     QStringLiteral("Internal Office Note"),
                                     QStringLiteral("Visible to office staff only."), nullptr,
                                     content);
}

// Sends the trimmed note for the check that is held, then frees the button and reports a failure
// if there was one. On success m_data is not changed, so its officeNote stays as last loaded while
// the editor keeps what was typed.
QCoro::Task<> OfficeCheckDetailScreen::saveNote()
{
    // Nothing is saved while a load is under way or after one that found no check. A held check
    // also means that readAll has made the check service used below.
    if (!m_data || !m_data->check || !m_note)
        co_return;
    QPointer<OfficeCheckDetailScreen> self(this);
    // The button of this save is remembered on its own: a refresh during the await may replace it,
    // and the pointer then turns null instead of dangling.
    QPointer<OfficeBusyButton> button = m_saveNote;
    m_savingNote = true;
    if (button)
        button->setBusy(true);
    // Id and text are copied before the await, so a refresh that drops m_data or the editor does
    // not change what is being written. An emptied editor sends an empty text.
    const QString id = m_data->check->id;
    const QString text = m_note->toPlainText().trimmed();
    std::optional<QString> failure;
    try {
        co_await m_checkService->updateOfficeNote(id, text);
    } catch (const std::exception &error) {
        // The log gets a summary of the error, while the user gets the wording from
        // UserFacingError, shown further down once the page is known to exist.
        qCWarning(lcOfficeCheckDetail).noquote()
            << "Office note not saved:" << platform::logSummaryOf(error);
        // Said, not swallowed: the typed note stays for another try.
        failure = UserFacingError::from(error);
    }
    // If the page was closed meanwhile, neither its flag nor its window can be used, so the
    // outcome is not shown; a failure has been logged by then.
    if (!self)
        co_return;
    // Reached after success and failure alike, so a failed save can be tried again.
    m_savingNote = false;
    if (button)
        button->setBusy(false);
    if (failure)
        platform::ui::showTransientMessage(window(), *failure);
    // Sent for both outcomes, after the flag is cleared, so a listener may start another save at
    // once. It tells that the save is over, not that it worked.
    Q_EMIT noteSaveFinished();
}
