#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "widgets/office_hub_links.h"

class QBoxLayout;

// "/office/fleet": four tabs of links to everything about the fleet; the overview also holds the
// vehicle list. Every visit opens on the overview.
class OfficeFleetHubScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeFleetHubScreen)

public:
    enum class Tab { overview, maintenance, documents, jobs };

    explicit OfficeFleetHubScreen(QWidget *parent = nullptr);
    ~OfficeFleetHubScreen() override;

    Tab selectedTab() const { return m_tab; }
    // The links a tab shows, in order.
    static QList<OfficeHubEntry> entriesFor(Tab tab);
    // One row from 720 wide; one tile per line below.
    static bool tabsInOneRow(int availableWidth) { return availableWidth >= 720; }
    // Whether the tab tiles stand in one row: without desktop chrome only where each tile's
    // title is shown whole at a quarter of the row.
    bool tabsShareARow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

    // How the links of a tab stand: the desktop's shortcut strip; without desktop chrome the
    // premium tiles two to a row, or on a phone one card of link rows.
    enum class StripForm { shortcuts, tiles, linkCard };
    static StripForm stripFormFor(bool desktopChrome, int width);

private:
    void select(Tab tab);
    void placeStrip();
    bool titlesFitInOneRow(int availableWidth) const;

    Tab m_tab = Tab::overview;
    QBoxLayout *m_tabs = nullptr;
    QList<QWidget *> m_tabTiles;
    QWidget *m_content = nullptr;
    QPointer<QWidget> m_strip;
    StripForm m_stripForm = StripForm::shortcuts;
};
