#pragma once

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app/workplace_tile_presentation.h"
#include "workplace/company_membership.h"

class QGridLayout;
class QLabel;
namespace platform {
class Router;
}

// One workplace of the selector: the company on one line, the role (and why this platform
// refuses it) under it, and a chevron. A refused tile is greyed, shows a block icon and ignores
// clicks and keys.
class WorkplaceTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkplaceTile)

public:
    explicit WorkplaceTile(CompanyMembership membership, QWidget *parent = nullptr);
    ~WorkplaceTile() override;

    const CompanyMembership &membership() const { return m_membership; }
    const WorkplaceTilePresentation &presentation() const { return m_presentation; }
    bool isSelectable() const { return m_presentation.isSelectable(); }

Q_SIGNALS:
    void chosen(const CompanyMembership &membership);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CompanyMembership m_membership;
    WorkplaceTilePresentation m_presentation;
    QLabel *m_title;
    bool m_pressed = false;
};

// "/workplace": the signed-in account's workplaces, of which the person picks one, or signs out.
// The router hands it the session's memberships as they are when the page is built; it does not
// follow the session afterwards.
class WorkplaceSelectorScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkplaceSelectorScreen)

public:
    static constexpr int compactBelowWidth = 600;
    static constexpr int tileSpacing = 12;

    WorkplaceSelectorScreen(platform::Router &router, QList<CompanyMembership> memberships,
                            QWidget *parent = nullptr);
    ~WorkplaceSelectorScreen() override;

    int columnCount() const { return m_columns; }
    QList<WorkplaceTile *> tiles() const { return m_tiles; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layTiles(int width);
    QCoro::Task<> _select(CompanyMembership membership);
    QCoro::Task<> signOutToLogin();

    platform::Router &m_router;
    QList<WorkplaceTile *> m_tiles;
    QGridLayout *m_grid = nullptr;
    QLabel *m_title = nullptr;
    int m_columns = 0;
    bool m_busy = false;
};
