/*
 * Draws a unit inside a line edit with a child label and keeps the typed text clear of it. set()
 * finds or creates two children of the field, the label and an event-filtering placer, both found
 * again by object name, so no state lives outside the field and both are destroyed with it. The
 * placer positions the label once per set() call and again when the field changes size, is shown
 * or changes font.
 */
#include "widgets/unit_suffix.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>

#include "widgets/office_style.h"

namespace {

const QString unitSuffixLabelName = QStringLiteral("unitSuffixLabel");

// Keeps the unit at the field's right edge whatever size the layout gives the field.
class UnitSuffixPlacer final : public QObject
{
public:
    UnitSuffixPlacer(QLineEdit *field, QLabel *label)
        : QObject(field)
        , m_field(field)
        , m_label(label)
    {
        // Receives the field's events without subclassing QLineEdit, so an existing field can be
        // given a unit.
        field->installEventFilter(this);
    }

    void place()
    {
        // With a field 200 by 30 and a label 18 by 16, the label goes to x = 200 - 18 - 10 = 172
        // and y = 7, and the right text margin becomes 28.
        const int padding = 10;
        const QSize size = m_label->sizeHint();
        m_label->setGeometry(m_field->width() - size.width() - padding,
                             (m_field->height() - size.height()) / 2, size.width(), size.height());
        // Starts from the current margins so that only the right one changes.
        QMargins margins = m_field->textMargins();
        // isHidden() reports an explicit hide, not whether the window is on screen, so the margin
        // is already reserved before the field is first shown.
        margins.setRight(m_label->isHidden() ? 0 : size.width() + padding);
        m_field->setTextMargins(margins);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_field
            && (event->type() == QEvent::Resize || event->type() == QEvent::Show
                || event->type() == QEvent::FontChange))
            place();
        // The base filter returns false, so the field still handles the event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *m_field;
    QLabel *m_label;
};

} // namespace

namespace UnitSuffix {

QLabel *labelOf(const QLineEdit *field)
{
    return field->findChild<QLabel *>(unitSuffixLabelName, Qt::FindDirectChildrenOnly);
}

void set(QLineEdit *field, const QString &unit)
{
    // Set even for an empty unit, so the property follows the latest call.
    field->setProperty("unitSuffix", unit);
    QLabel *label = labelOf(field);
    UnitSuffixPlacer *placer = nullptr;
    if (!label) {
        label = new QLabel(field);
        label->setObjectName(unitSuffixLabelName);
        // Shows the unit literally, where the default format would detect and render markup.
        label->setTextFormat(Qt::PlainText);
        // Lets a click on the unit reach the field beneath it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg(AppPalette::css(AppPalette::slate)));
        placer = new UnitSuffixPlacer(field, label);
        placer->setObjectName(QStringLiteral("unitSuffixPlacer"));
    } else {
        // The placer has no Q_OBJECT, so it is searched for as a plain QObject by name. The cast
        // relies on that name being given to nothing but a UnitSuffixPlacer.
        placer = static_cast<UnitSuffixPlacer *>(field->findChild<QObject *>(
            QStringLiteral("unitSuffixPlacer"), Qt::FindDirectChildrenOnly));
    }
    label->setText(unit);
    // Text and visibility must be settled before place(), which reads the label's size hint and
    // hidden state.
    label->setVisible(!unit.isEmpty());
    if (placer)
        placer->place();
}

} // namespace UnitSuffix
