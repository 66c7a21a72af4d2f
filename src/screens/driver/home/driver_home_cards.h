#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "attendance/location_permission_coordinator.h"
#include "pages/driver/driver_home_presentation.h"
#include "rota/shift.h"

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;

// The text of the home's status pill.
QString driverHomeHeroText(DriverHomeHeroLabel label);

// The hero of the driver home: the shift the home is about, where and when, the check-in, the
// time left, one status pill, any attendance problem (with Retry when a reload can mend it)
// and the home's action buttons. While loading only a skeleton shows.
class DriverHomeTodayShiftCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeTodayShiftCard)

public:
    struct Values
    {
        DriverHomeHeroLabel hero = DriverHomeHeroLabel::noShiftToday;
        std::optional<QString> scheduleLabel{};
        std::optional<Shift> shift{};
        std::optional<QString> depotName{};
        std::optional<QString> checkInText{};
        std::optional<DriverHomeRemainingShiftTime> remaining{};
        bool loading = false;
        bool showEmptyState = false;
        std::optional<QString> attendanceNotice{};
        bool retryAllowed = false;
        std::optional<QString> eyebrow{};
    };

    // The card takes the actions widget, if any, and owns it from then.
    DriverHomeTodayShiftCard(Values values, QWidget *actions, std::function<void()> onRetry,
                             QWidget *parent = nullptr);
    ~DriverHomeTodayShiftCard() override;

    const Values &values() const { return m_values; }
    static constexpr std::chrono::milliseconds crossFadeDuration{220};

    bool showsSkeleton() const;
    // The card is made anew with each state of the home: told what the card before it showed,
    // it fades from that page to its own.
    void crossFadeFrom(bool skeletonShown);
    bool isCrossFading() const { return !m_fade.isNull(); }
    // Whether the remaining-time badge stands beside the details (else under them).
    bool badgeBeside() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildContent(QWidget *actions);
    QWidget *buildHero();
    void placeBadge();

    Values m_values;
    std::function<void()> m_onRetry;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_hero = nullptr;
    QBoxLayout *m_heroLayout = nullptr;
    QWidget *m_badge = nullptr;
    QFrame *m_badgeDivider = nullptr;
    QPointer<QVariantAnimation> m_fade;
};

// The day as a row of steps (Arrival, Plimsorra, Shift, Complete); steps that do not apply are
// left out, and with none left the card shows nothing.
class DriverHomeProgressCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeProgressCard)

public:
    static constexpr int compactBelowWidth = 360;
    static inline const QColor paleSegment = QColor::fromRgb(0xDC, 0xE8, 0xF0);

    explicit DriverHomeProgressCard(QList<DriverHomeProgressStep> steps, QWidget *parent = nullptr);
    ~DriverHomeProgressCard() override;

    const QList<DriverHomeProgressStep> &shownSteps() const { return m_steps; }
    // The colour of each connector between two shown steps, left to right.
    QList<QColor> segmentColors() const;
    // Below 360 wide the steps are drawn one size smaller.
    bool isCompact() const { return m_compact; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<DriverHomeProgressStep> m_steps;
    QWidget *m_row = nullptr;
    bool m_compact = false;
};

// "Automatic arrival couldn't be confirmed." with its "Confirm arrival" ("…" while busy). From
// 360 px wide the button stands in the row with the text; narrower it sits under it, at the
// right, so the text keeps room to read.
class DriverHomeArrivalFallbackNotice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeArrivalFallbackNotice)

public:
    static constexpr int rowFromWidth = 360;

    DriverHomeArrivalFallbackNotice(bool busy, bool enabled, std::function<void()> onConfirm,
                                    QWidget *parent = nullptr);
    ~DriverHomeArrivalFallbackNotice() override;

    bool buttonInRow() const { return m_inRow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButton();

    QBoxLayout *m_row = nullptr;
    QBoxLayout *m_under = nullptr;
    QPushButton *m_button = nullptr;
    bool m_inRow = true;
};

// What keeps automatic arrival from working while the app is closed, first match first.
QString driverHomeGeofenceMessage(const BackgroundArrivalReadiness &readiness);

// The foot of the home: the geofence message with "Enable" ("…" and disabled while a fix runs).
class DriverHomeGeofenceNotice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeGeofenceNotice)

public:
    DriverHomeGeofenceNotice(const QString &message, bool busy, std::function<void()> onEnable,
                             QWidget *parent = nullptr);
    ~DriverHomeGeofenceNotice() override;
};
