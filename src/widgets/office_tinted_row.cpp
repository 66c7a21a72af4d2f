#include "widgets/office_tinted_row.h"

#include <QLayout>
#include <QPainter>

#include "widgets/office_style.h"

OfficeTintedTapRow::OfficeTintedTapRow(QColor tint, QWidget *parent)
    : QAbstractButton(parent)
    , m_tint(tint)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A button's background role is Button, which its children inherit and from which each
    // label takes the button text role as its foreground: every label in the row would turn
    // black whatever colour it was given. The row paints its own tint, not the role.
    setBackgroundRole(QPalette::Window);
}

OfficeTintedTapRow::~OfficeTintedTapRow() = default;

void OfficeTintedTapRow::setBottomRule(bool shown)
{
    m_bottomRule = shown;
    update();
}

QSize OfficeTintedTapRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(40, 40);
}

QSize OfficeTintedTapRow::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void OfficeTintedTapRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_tint.isValid())
        painter.fillRect(rect(), m_tint);
    if (isDown())
        painter.fillRect(rect(), OfficePalette::withOpacity(OfficePalette::brandBlue, 0.06));
    if (m_bottomRule)
        painter.fillRect(QRect(0, height() - 1, width(), 1), OfficePalette::borderBlue);
}
