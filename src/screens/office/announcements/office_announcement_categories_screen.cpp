/*
 * Shows the announcement categories on a page that is built anew for each state: a loading card,
 * the failure's text, a note that there are none, or the list. The constructor puts up the loading
 * card and starts _reload(), which awaits the service once and picks the state from what came
 * back. showList() sets whichever widget it is given under the header and hands the page to the
 * base class. For a list, categoriesList() supplies two builders, one for the table and one for
 * single rows, working from the same categories.
 */
#include "screens/office/announcements/office_announcement_categories_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "comms/announcement_presentation.h"
#include "comms/announcement_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "widgets/async_state_card.h"
#include "widgets/office_comms_chrome.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_header.h"
#include "widgets/office_style.h"
#include "widgets/status_chips.h"
#include "widgets/surface_cards.h"

namespace {

// Column shares: category, severity, acknowledgement, type.
constexpr int kCategoriesShares[] = {3, 2, 2, 2};

// Cells take their width from their column's share alone, so rows line up whatever they hold.
QWidget *categoriesCell(QWidget *content)
{
    auto *cell = new QWidget;
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = OfficeLayouts::row(cell);
    // Null content leaves an empty cell that still holds its share. A custom category has no chip,
    // and without the cell its name would take 3 parts of 7 instead of 3 of 9 and fall out of line
    // with the header.
    if (content)
        layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    return cell;
}

QHBoxLayout *categoriesRowLayout()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
    row->setSpacing(AppSpacing::md);
    return row;
}

} // namespace

OfficeAnnouncementCategoriesScreen::OfficeAnnouncementCategoriesScreen(platform::Router *router,
                                                                       QWidget *parent)
    : OfficeAnnouncementPage(router, parent)
{
    setObjectName(QStringLiteral("officeAnnouncementCategoriesScreen"));
    // The card goes up before the read starts. A QCoro task runs at once up to its first
    // suspension, so a read that ended without suspending would otherwise have its result covered
    // by the loading card.
    showList(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading categories…"), true));
    platform::runDetached(_reload(), QStringLiteral("announcement categories"));
}

OfficeAnnouncementCategoriesScreen::~OfficeAnnouncementCategoriesScreen() = default;

QCoro::Task<> OfficeAnnouncementCategoriesScreen::_reload()
{
    // The screen can be destroyed while the read is pending. The guarded pointer turns null then,
    // and it is tested after the await before any member is used.
    QPointer<OfficeAnnouncementCategoriesScreen> alive(this);
    // Unset means the read failed, while an empty list means it succeeded and found nothing; the
    // two get different cards below.
    std::optional<QList<AnnouncementCategory>> categories;
    QString failure;
    try {
        categories = co_await service().listCategories(true);
    } catch (const std::exception &error) {
        // The failure's own text, not a mapped sentence.
        failure = QString::fromUtf8(error.what());
        if (const auto *own = dynamic_cast<const platform::Error *>(&error))
            failure = own->message();
    }
    if (!alive)
        co_return;
    if (!categories)
        showList(new AsyncStateCard(QStringLiteral("error_outline"), failure));
    else if (categories->isEmpty())
        showList(new AsyncStateCard(QStringLiteral("category"),
                                    QStringLiteral("No announcement categories.")));
    else
        showList(categoriesList(*categories));
}

// Both builders below keep their own copy in their captures, so they can run after this call has
// returned. QList shares its data, so the copies are cheap.
QWidget *OfficeAnnouncementCategoriesScreen::categoriesList(QList<AnnouncementCategory> categories)
{
    OfficeListPage::Options list;
    list.table = [this, categories] { return table(categories); };
    list.row = [this, categories](int row) { return _categoryRow(categories.at(row)); };
    list.scrollsRows = false;
    auto *page = new OfficeListPage(std::move(list));
    page->setObjectName(QStringLiteral("categoriesList"));
    // The row builder reads categories.at(row), which is valid only from 0 to one less than this
    // count. _reload() has already dealt with an empty list.
    page->showList(int(categories.size()));
    return page;
}

QWidget *OfficeAnnouncementCategoriesScreen::_categoryRow(const AnnouncementCategory &category)
{
    const bool compact = !wideLayout();
    QWidget *content = OfficeListPage::rowContent(
        QStringLiteral("categoryRow"), category.name,
        {AnnouncementPresentation::severityLook(category.defaultSeverity).label
         + QStringLiteral(" · ")
         + AnnouncementPresentation::acknowledgementLabel(category.defaultRequiresAcknowledgement)},
        category.isBuiltin
            ? QList<QWidget *>{new OfficeAvailabilityBuiltinChip(QStringLiteral("Built-in"))}
            : QList<QWidget *>{});
    content->setContentsMargins(0, compact ? 2 : 0, 0, compact ? 2 : 0);
    // Renames the title so that the name label is found as categoryNameLabel in this form and in
    // the table alike.
    if (auto *name = content->findChild<QLabel *>(QStringLiteral("categoryRowTitle")))
        name->setObjectName(QStringLiteral("categoryNameLabel"));
    return content;
}

// Replaces the whole page, header included. wideLayout() is read here, so the header and spacing
// follow the layout at the time of the call.
void OfficeAnnouncementCategoriesScreen::showList(QWidget *listArea)
{
    auto *page = new QWidget;
    auto *column = OfficeLayouts::column(page, 0);
    OfficePageHeader::Options header;
    header.variant = OfficePageHeader::Variant::wideOnWorkspace;
    header.title = QStringLiteral("Announcement categories");
    header.subtitle = QStringLiteral("Built-in and custom announcement categories");
    header.compact = !wideLayout();
    column->addWidget(new OfficePageHeader(std::move(header), this));
    // Closer under the compact layout of a phone-sized window.
    column->addSpacing(wideLayout() ? 16 : 12);
    column->addWidget(listArea);
    column->addStretch(1);
    setContent(page);
}

QWidget *OfficeAnnouncementCategoriesScreen::table(const QList<AnnouncementCategory> &categories)
{
    auto *rows = new QWidget;
    auto *column = OfficeLayouts::column(rows, 0);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("categoriesTableHeader"));
    QHBoxLayout *headerRow = categoriesRowLayout();
    header->setLayout(headerRow);
    // The titles, the shares and the cells added to each row must keep the same order, and the
    // loop's 4 is the length of both arrays. A new column needs a change in all of them.
    const char *titles[] = {"Category", "Severity", "Acknowledgement", "Type"};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(QString::fromUtf8(titles[i]));
        officeCommsStyleText(label, AppType::caption, AppWeight::semiBold, AppPalette::slate);
        headerRow->addWidget(categoriesCell(label), kCategoriesShares[i]);
    }
    column->addWidget(header);
    column->addWidget(officeCommsDivider());

    for (qsizetype i = 0; i < categories.size(); ++i) {
        const AnnouncementCategory &category = categories.at(i);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("categoryRow"));
        row->setAccessibleName(category.name);
        QHBoxLayout *cells = categoriesRowLayout();
        row->setLayout(cells);
        auto *name = new OfficeCommsElidedLabel(category.name);
        name->setObjectName(QStringLiteral("categoryNameLabel"));
        officeCommsStyleText(name, AppType::body, AppWeight::semiBold, AppPalette::ink);
        // The name goes in without categoriesCell(), whose stretch would hold it to its own size:
        // here the label gets the column's full width to elide in. The Ignored policy set below
        // makes it follow its share as the cells do.
        cells->addWidget(name, kCategoriesShares[0]);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *severity
            = new QLabel(AnnouncementPresentation::severityLook(category.defaultSeverity).label);
        severity->setObjectName(QStringLiteral("categorySeverityLabel"));
        officeCommsStyleText(severity, AppType::body, AppWeight::regular, AppPalette::ink);
        cells->addWidget(categoriesCell(severity), kCategoriesShares[1]);
        auto *acknowledgement = new QLabel(AnnouncementPresentation::acknowledgementLabel(
            category.defaultRequiresAcknowledgement));
        acknowledgement->setObjectName(QStringLiteral("categoryAcknowledgementLabel"));
        officeCommsStyleText(acknowledgement, AppType::body, AppWeight::regular, AppPalette::ink);
        cells->addWidget(categoriesCell(acknowledgement), kCategoriesShares[2]);
        cells->addWidget(categoriesCell(category.isBuiltin ? new OfficeAvailabilityBuiltinChip(
                                            QStringLiteral("Built-in"))
                                                           : nullptr),
                         kCategoriesShares[3]);
        column->addWidget(row);
        // Dividers go between rows only, so three categories get two, besides the one under the
        // header.
        if (i + 1 < categories.size())
            column->addWidget(officeCommsDivider());
    }
    auto *card = new OfficeHubSurfaceCard(rows, QMargins());
    card->setObjectName(QStringLiteral("categoriesTable"));
    return card;
}
