#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include "rota/shift.h"

class QPainter;

// A held shift chip and the drag it may become, for the week grid and the narrow day list alike:
// a drag starts once the pointer has gone the platform's drag distance from the press, and only
// for a shift that may be moved. Positions are in the coordinates of whatever shows the chips.
class OfficeRotaShiftDrag final
{
public:
    static constexpr int kCardWidth = 148;
    static constexpr int kCardHeight = 36;
    static constexpr double kLiftedOpacity = 0.35;

    // A press on a chip whose top left corner is at chipTopLeft.
    void press(QPoint pos, QPoint chipTopLeft);
    // Follows the held pointer; true while it drags the shift, started now or before.
    bool follow(QPoint pos, const Shift &shift);
    void reset() { *this = {}; }

    bool held() const { return m_held; }
    bool dragging() const { return m_dragging; }
    // The raised card that follows the pointer from where the chip was picked up.
    QRect cardRect() const;

private:
    bool m_held = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_grabOffset;
    QPoint m_pos;
};

// The tint and outline of the cell an acceptable drag hovers.
void paintRotaDropTarget(QPainter &painter, const QRect &cell);
// The raised card of a dragged shift: its accent and schedule label over a shadow.
void paintRotaDragCard(QPainter &painter, const QRect &card, const QColor &accent,
                       const QString &schedule);
