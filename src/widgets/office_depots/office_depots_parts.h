#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "sites/depot.h"

class QLabel;
class QPushButton;
class QToolButton;

// The overview at the top of the depots page: headline and subtitle, Refresh and "Add depot",
// and, when both counts are known and not both 0, the Active and Inactive tiles.
class OfficeDepotsOverviewCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDepotsOverviewCard)

public:
    explicit OfficeDepotsOverviewCard(QWidget *parent = nullptr);
    ~OfficeDepotsOverviewCard() override;

    // Loading: the loading subtitle and no tiles; counts none: a failed load.
    void showCounts(bool loading, std::optional<int> active, std::optional<int> inactive);

    QToolButton *refreshButton() const { return m_refresh; }
    QPushButton *addButton() const { return m_add; }

private:
    QLabel *m_subtitle;
    QToolButton *m_refresh;
    QPushButton *m_add;
    QWidget *m_tiles;
    QLabel *m_activeCount;
    QLabel *m_inactiveCount;
};

// The filled "Add depot" button with its plus icon.
QPushButton *officeDepotsAddButton(QWidget *parent = nullptr);
// A small outlined fact with its icon.
QWidget *officeDepotFactChip(const QString &text, const QString &icon);
// A card section with its title strip over the body.
QWidget *officeDepotsSection(const QString &title, QWidget *body);

// The depot's fact chips in a wrapping row: with its place, its position and boundary first
// (the narrow card's chips), then the verification facts (the table's Verification column).
QWidget *officeDepotFactChips(const Depot &depot, bool withPlace);

// A depot as a card, where a table would be cut: its name in bold over its address, the actions
// button at the right and the fact chips below.
class OfficeDepotCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDepotCard)

public:
    OfficeDepotCard(const Depot &depot, QWidget *actions, QWidget *parent = nullptr);
    ~OfficeDepotCard() override;
};
