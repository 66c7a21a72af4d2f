/*
 * Turns a press on a shift chip into a drag and paints its two marks, the tinted drop cell and the
 * raised card. A view calls press, then follow as the pointer moves, and cardRect places the card
 * while the drag lasts.
 */
#include "screens/office/rota/office_rota_drag.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "rota/office_rota_presentation.h"
#include "widgets/office_style.h"

namespace {

const QColor kRotaDragAccentBlue{0x1E, 0x88, 0xC7};

QColor rotaDragTint(const QColor &color, double opacity)
{
    QColor tinted = color;
    tinted.setAlphaF(float(opacity));
    return tinted;
}

} // namespace

void OfficeRotaShiftDrag::press(QPoint pos, QPoint chipTopLeft)
{
    reset();
    m_held = true;
    m_pressPos = pos;
    m_pos = pos;
    // Keeps the grabbed point under the pointer: a press at (50, 30) on a chip at (44, 20) stores
    // (6, 10), so the card starts 6 left of the pointer and 10 above it.
    m_grabOffset = pos - chipTopLeft;
}

bool OfficeRotaShiftDrag::follow(QPoint pos, const Shift &shift)
{
    if (!m_held)
        return false;
    if (!m_dragging) {
        // Both tests count only until the drag starts; after that the pointer may come back near
        // the press and still drag.
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance()
            || !OfficeRotaPresentation::chipActions(shift).drag)
            return false;
        m_dragging = true;
    }
    m_pos = pos;
    return true;
}

QRect OfficeRotaShiftDrag::cardRect() const
{
    return {m_pos - m_grabOffset, QSize(kCardWidth, kCardHeight)};
}

void paintRotaDropTarget(QPainter &painter, const QRect &cell)
{
    painter.save();
    painter.fillRect(cell, rotaDragTint(kRotaDragAccentBlue, 0.12));
    painter.setPen(QPen(rotaDragTint(kRotaDragAccentBlue, 0.45), 2));
    painter.setBrush(Qt::NoBrush);
    // Inset by one so that the 2-pixel outline stays inside the cell.
    painter.drawRect(cell.adjusted(1, 1, -1, -1));
    painter.restore();
}

void paintRotaDragCard(QPainter &painter, const QRect &card, const QColor &accent,
                       const QString &schedule)
{
    painter.save();
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 12, 12);
    painter.fillPath(path.translated(0, 4), QColor(0, 0, 0, 40));
    painter.fillPath(path, Qt::white);
    painter.fillPath(path, AppPalette::statusBackground(accent));
    painter.setPen(QPen(accent, 1));
    painter.drawPath(path);
    QFont font = QApplication::font();
    font.setPixelSize(AppType::caption);
    font.setWeight(AppWeight::bold);
    painter.setFont(font);
    painter.setPen(AppPalette::ink);
    painter.drawText(card.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, schedule);
    painter.restore();
}
