#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "rota/operational_timeline_presentation.h"
#include "rota/timeline_item.h"

// A day-by-day history of timeline entries, newest first. A tap on an entry opens the detail
// page that fits it best among those the host can open.
class OperationalTimeline final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperationalTimeline)

public:
    using IdAction = std::function<void(const QString &id)>;
    struct Actions
    {
        IdAction onShiftTap;
        IdAction onVehicleTap;
        IdAction onDriverTap;
        IdAction onCheckTap;
        IdAction onDefectTap;
    };

    OperationalTimeline(QList<TimelineItem> items, Actions actions, QString emptyText,
                        QWidget *parent = nullptr);
    ~OperationalTimeline() override;

    // The glyph of the Material icon font drawn for a kind.
    static QString kindIcon(TimelineEventKind kind);

private:
    TimelineTapTargets targets() const;
    void runTap(const TimelineTap &tap) const;

    Actions m_actions;
};
