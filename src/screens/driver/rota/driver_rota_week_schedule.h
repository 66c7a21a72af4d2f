#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "pages/driver/driver_rota_presentation.h"

class QBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
namespace platform {
class Router;
}

// The card about today's main shift: times, depot, vehicle, check-in state, time left and the
// Plimsorra check action. Shows nothing without a main shift today.
class DriverRotaTodayShiftHeroCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverRotaTodayShiftHeroCard)

public:
    DriverRotaTodayShiftHeroCard(std::shared_ptr<const DriverRotaHubData> hub,
                                 std::function<void()> onPlimSorra, QWidget *parent = nullptr);
    ~DriverRotaTodayShiftHeroCard() override;

    // While the check is being opened its button cannot be pressed again and reads "…" after
    // its label.
    void setPlimSorraBusy(bool busy);

private:
    QPushButton *m_plimSorra = nullptr;
    QString m_plimSorraLabel;
};

// One shift of a day card; a tap or Return opens the shift.
// Its status badge stands beside the shift's lines where the tile is wide enough and under them
// where it is not, so a long badge never makes a phone's page scroll sideways.
class DriverRotaShiftTile final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverRotaShiftTile)

public:
    explicit DriverRotaShiftTile(QWidget *parent = nullptr);
    ~DriverRotaShiftTile() override;

    // The row of the tile: the icon, the lines (headed by the title) with the badge (none
    // without a badge), the chevron.
    void setParts(QWidget *icon, QLayout *lines, QLabel *title, QWidget *badge, QWidget *chevron);
    // Whether the badge stands under the lines rather than beside them.
    bool badgeBelow() const;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The tile's width with the badge beside the lines (or under them).
    int widthNeeded(bool below) const;
    void placeBadge();

    QWidget *m_icon = nullptr;
    QLayout *m_lines = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_badge = nullptr;
    QWidget *m_chevron = nullptr;
    QBoxLayout *m_row = nullptr;
    QBoxLayout *m_body = nullptr;
};

// The shown week as seven day cards: each a small timeline of its shifts and absences, or a
// rest-day card naming the empty day; days past the cutoff read "Not yet visible".
class DriverRotaWeekSchedule final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverRotaWeekSchedule)

public:
    DriverRotaWeekSchedule(std::shared_ptr<const DriverRotaHubData> hub,
                           const CompanyDateTime &weekMonday, platform::Router &router,
                           QWidget *parent = nullptr);
    ~DriverRotaWeekSchedule() override;

private:
    QWidget *dayEntry(const CompanyDateTime &day);
    QWidget *shiftTile(const Shift &shift);
    QWidget *availabilityRow(const DriverAvailabilityRequest &request);

    std::shared_ptr<const DriverRotaHubData> m_hub;
    platform::Router &m_router;
};
