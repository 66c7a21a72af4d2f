#include "platform/ui/time_field.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace platform::ui {

TimeField::TimeField(QTime initial, QWidget *parent)
    : QTimeEdit(initial, parent)
{
    setDisplayFormat(QStringLiteral("HH:mm"));
    // Typing past the hours moves on to the minutes.
    setCurrentSectionIndex(0);
}

TimeField::~TimeField() = default;

void TimeField::mouseReleaseEvent(QMouseEvent *event)
{
    QTimeEdit::mouseReleaseEvent(event);
    // A drag that selected text on purpose keeps its selection.
    if (event->button() == Qt::LeftButton && !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
}

void TimeField::focusInEvent(QFocusEvent *event)
{
    QTimeEdit::focusInEvent(event);
    if (!lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
}

} // namespace platform::ui
