/*
 * Builds a hub page with a row of tab tiles above a content area that is refilled for the chosen
 * tab. A tile click runs select(), which empties the content, puts the vehicle list first on the
 * overview tab, and leaves placeStrip() to append that tab's links. The links come from
 * entriesFor() and their widget from stripFormFor(), which weighs the shell's chrome and the page
 * width. Each resize decides again whether the tiles stand in a row or a column, and swaps the
 * strip if its form has changed.
 */
#include "screens/office/fleet/office_fleet_hub_screen.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <algorithm>

#include "app/app_routes.h"
#include "app/ui/app_theme.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/fleet/office_vehicles_screen.h"
#include "screens/office/office_scaffold.h"
#include "widgets/elided_label.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"

OfficeFleetHubScreen::OfficeFleetHubScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeFleetHub"));
    auto *tabs = new QWidget;
    tabs->setObjectName(QStringLiteral("fleetSectionButtons"));
    m_tabs = new QBoxLayout(QBoxLayout::LeftToRight, tabs);
    m_tabs->setContentsMargins(0, 0, 0, 0);
    m_tabs->setSpacing(AppSpacing::md);
    const struct
    {
        Tab tab;
        const char *title;
        const char *description;
        const char *icon;
    } tiles[] = {
        {Tab::overview, "Overview", "Vehicles and depots.", "local_shipping"},
        {Tab::maintenance, "Maintenance", "PMI, MOT, repairs and providers.", "build_circle"},
        {Tab::documents, "Documents and Usage", "Paperwork, mileage and fuel.", "folder_copy"},
        {Tab::jobs, "Driver Jobs", "Cleaning jobs and run outs.", "cleaning_services"},
    };
    for (const auto &tile : tiles) {
        const OfficeHubEntry entry{QString::fromUtf8(tile.title),
                                   QString::fromUtf8(tile.description), QString(),
                                   QString::fromLatin1(tile.icon)};
        // Copied out so that the click handler holds its own value; the tiles array is gone once
        // the constructor returns.
        const Tab tab = tile.tab;
        auto *button = new OfficeHubDesktopShortcutTile(entry, [this, tab] { select(tab); });
        // The tiles share this object name, and the tab property tells them apart.
        button->setObjectName(QStringLiteral("fleetTab"));
        button->setProperty("tab", int(tab));
        // The row shares its width out evenly, whatever the titles ask for.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_tabs->addWidget(button, 1);
        m_tabTiles.append(button);
    }
    // select() adds to this widget's layout, so the layout has to be installed before the first
    // call below.
    m_content = new QWidget;
    OfficeLayouts::column(m_content);

    OfficeScaffold::Options scaffold;
    scaffold.children = {tabs, m_content};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    // The content layout is still empty, so select() does its work here whatever value m_tab
    // started with.
    select(Tab::overview);
}

OfficeFleetHubScreen::~OfficeFleetHubScreen() = default;

QList<OfficeHubEntry> OfficeFleetHubScreen::entriesFor(Tab tab)
{
    switch (tab) {
    case Tab::overview:
        // A single link is enough, as select() puts the vehicle list itself on this tab.
        return {{QStringLiteral("Depots"),
                 QStringLiteral("Depot locations and verification zones."),
                 QStringLiteral("/office/depots"), QStringLiteral("warehouse")}};
    case Tab::maintenance:
        return {
            {QStringLiteral("Maintenance"), QStringLiteral("Next PMI, MOT and service schedules."),
             QStringLiteral("/office/maintenance"), QStringLiteral("build_circle")},
            {QStringLiteral("Operations Calendar"),
             QStringLiteral("Open calendar for PMI, MOT and services."),
             QStringLiteral("/office/calendar"), QStringLiteral("calendar_month")},
            {QStringLiteral("Repairs"), QStringLiteral("Repair jobs and workshop progress."),
             QStringLiteral("/office/maintenance/repairs"), QStringLiteral("handyman")},
            {QStringLiteral("Repair providers"), QStringLiteral("External maintenance providers."),
             QStringLiteral("/office/maintenance/providers"), QStringLiteral("storefront")}};
    case Tab::documents:
        return {{QStringLiteral("Vehicle documents"),
                 QStringLiteral("MOT, insurance and vehicle paperwork."),
                 QStringLiteral("/office/vehicle-documents"), QStringLiteral("folder_copy")},
                {QStringLiteral("Fleet usage"), QStringLiteral("Mileage, fuel and usage alerts."),
                 QStringLiteral("/office/fleet-usage"), QStringLiteral("local_gas_station")}};
    case Tab::jobs:
        // Both links use the same route builder and differ in the job kind they pass.
        return {{QStringLiteral("Cleaning jobs"),
                 QStringLiteral("Allocate vehicle cleaning jobs to drivers."),
                 AppRoutes::officeDriverJobsFor(QStringLiteral("cleaning")),
                 QStringLiteral("cleaning_services")},
                {QStringLiteral("Run outs"),
                 QStringLiteral("Allocate run outs to drivers for specific vehicles."),
                 AppRoutes::officeDriverJobsFor(QStringLiteral("run_out")),
                 QStringLiteral("directions_bus")}};
    }
    // Reached only with a value outside the cases above, which then gives a strip without links.
    return {};
}

void OfficeFleetHubScreen::select(Tab tab)
{
    // Choosing the current tab again leaves its widgets alone, so the vehicle list is not rebuilt.
    // The layout check lets the first call through.
    if (tab == m_tab && !m_content->layout()->isEmpty())
        return;
    // Set before placeStrip() runs, because that reads m_tab to pick the links.
    m_tab = tab;
    QLayout *layout = m_content->layout();
    OfficeLayouts::clear(layout);
    // The overview leads with the vehicles themselves; the depots link follows them.
    if (tab == Tab::overview) {
        OfficeVehiclesScreen::Options list;
        list.embedded = true;
        layout->addWidget(new OfficeVehiclesScreen(std::move(list), nullptr));
    }
    // The form may be the same for the new tab, and placeStrip() would then keep a strip it still
    // knew of. Forgetting it forces a new one with the new tab's links.
    m_strip.clear();
    placeStrip();
}

// Desktop chrome wins over width, so even a narrow desktop page gets shortcuts. Otherwise a width
// exactly at the phone limit already gets tiles.
OfficeFleetHubScreen::StripForm OfficeFleetHubScreen::stripFormFor(bool desktopChrome, int width)
{
    if (desktopChrome)
        return StripForm::shortcuts;
    return width < platform::ui::kPhoneShellWidth ? StripForm::linkCard : StripForm::tiles;
}

// Safe to call repeatedly: it does nothing while a strip of the right form is in place. On a
// change of form only the strip is replaced, so the vehicle list above it keeps its state.
void OfficeFleetHubScreen::placeStrip()
{
    // This is the page's full width, without the scaffold's padding taken off as it is for the tab
    // row.
    const StripForm form = stripFormFor(OfficeShellScope::useDesktopChrome(this), width());
    if (m_strip && form == m_stripForm)
        return;
    m_stripForm = form;
    platform::ui::retireWidget(m_strip);
    const QList<OfficeHubEntry> entries = entriesFor(m_tab);
    QWidget *strip = nullptr;
    switch (form) {
    case StripForm::shortcuts:
        strip = new OfficeHubDesktopShortcutStrip(entries);
        break;
    case StripForm::tiles:
        strip = new OfficeHubPremiumTileGrid(entries);
        break;
    case StripForm::linkCard:
        strip = new OfficeHubPremiumLinkCard(entries);
        break;
    }
    strip->setObjectName(QStringLiteral("fleetDestinationStrip"));
    m_strip = strip;
    // The strip goes last in the layout, which keeps it below the vehicle list when it is replaced
    // too.
    m_content->layout()->addWidget(strip);
    // Shown only once the layout has given it a parent, since a parentless widget would open as a
    // window of its own. A child added to a visible page does not appear at once without this.
    strip->show();
}

// Read from the layout's direction, which resizeEvent() sets, so no separate flag can drift from
// it. Before the first resize it is true, as the row is built left to right.
bool OfficeFleetHubScreen::tabsShareARow() const
{
    return m_tabs->direction() == QBoxLayout::LeftToRight;
}

// Only titles count: a subtitle too long for its tile does not break up the row, and a tile
// without a title label is passed over.
bool OfficeFleetHubScreen::titlesFitInOneRow(int availableWidth) const
{
    const int spacing = m_tabs->spacing();
    // The gaps come off before the division: four tiles in 1000 with a spacing of 12 get (1000 -
    // 36) / 4 = 241 each. The lower bound of 1 avoids dividing by zero when there are no tiles.
    const int tileWidth = (availableWidth - (m_tabTiles.size() - 1) * spacing)
        / std::max<qsizetype>(1, m_tabTiles.size());
    for (const QWidget *tile : m_tabTiles) {
        const auto *title = tile->findChild<ElidedLabel *>(QStringLiteral("hubTitleLabel"));
        const auto *subtitle = tile->findChild<ElidedLabel *>(QStringLiteral("hubSubtitleLabel"));
        if (title == nullptr)
            continue;
        // The tile's own room around its texts, then the title on its line.
        const int texts = std::max(title->sizeHint().width(),
                                   subtitle != nullptr ? subtitle->sizeHint().width() : 0);
        const int chrome = tile->sizeHint().width() - texts;
        // With a tile hint of 300, a title of 120 and a subtitle of 180, the chrome is 120 and the
        // title needs 240, which fits a tile of 241.
        if (chrome + title->sizeHint().width() > tileWidth)
            return false;
    }
    return true;
}

void OfficeFleetHubScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    // The tab row lies inside the scaffold, so its padding is taken off before the tiles are
    // measured.
    const QMargins padding
        = OfficeScaffold::defaultPadding(OfficeShellScope::useDesktopChrome(this), false, width);
    const int available = width - padding.left() - padding.right();
    bool oneRow = tabsInOneRow(available);
    // The desktop keeps its row and ends a long title in "…"; elsewhere a title is shown whole,
    // and where a quarter of the row is too narrow for one the tiles stand one under the other.
    if (oneRow && !OfficeShellScope::useDesktopChrome(this))
        oneRow = titlesFitInOneRow(available);
    m_tabs->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Placed before it was laid out, the page learns its frame's chrome here.
    placeStrip();
}
