/*
 * Implements a label that shows one validation sentence and keeps its room in the form while it
 * has none. Each watch() overload stores the check and connects its field's change signal to
 * recheck(), while validate() runs the same check on demand. Both end in setMessage(), which sets
 * text, accessible name and visibility together, so hasMessage() can read the state from the label
 * itself.
 */
#include "widgets/field_message.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <algorithm>

#include "widgets/office_style.h"

FieldMessage::FieldMessage(const QString &objectName, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextSize(12);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Without this a layout would give the hidden label's space away, and the fields below would
    // jump when a sentence appears.
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

FieldMessage::~FieldMessage() = default;

void FieldMessage::setTextSize(int pixelSize, QFont::Weight weight)
{
    OfficeFonts::apply(this, pixelSize, weight, AppPalette::red);
    keepLine();
}

void FieldMessage::keepLine()
{
    // One line is always held for the sentence, shown or not, as tall as the label draws one:
    // a font's line height and its line spacing differ by a pixel or two in some fonts, and
    // margins add to both.
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // With a line spacing of 15, a height of 14, top and bottom margins of 2 and a label margin of
    // 0, the minimum is 15 + 4 = 19.
    setMinimumHeight(std::max(metrics.lineSpacing(), metrics.height()) + margins.top()
                     + margins.bottom() + 2 * margin());
}

void FieldMessage::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A style sheet may set another font after the label was made.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        keepLine();
}

void FieldMessage::setMessage(const QString &message)
{
    setText(message);
    setAccessibleName(message);
    setVisible(!message.isEmpty());
}

void FieldMessage::clearMessage()
{
    setMessage(QString());
}

bool FieldMessage::hasMessage() const
{
    // isHidden() rather than !isVisible(): a message set before the window is shown already
    // counts.
    return !isHidden() && !text().isEmpty();
}

QString FieldMessage::message() const
{
    return hasMessage() ? text() : QString();
}

bool FieldMessage::validate()
{
    const QString sentence = m_check ? m_check() : QString();
    setMessage(sentence);
    return sentence.isEmpty();
}

void FieldMessage::recheck()
{
    // A field that has shown no fault yet is left alone, so the user is not corrected while first
    // filling it in.
    if (!hasMessage())
        return;
    setMessage(m_check ? m_check() : QString());
}

void FieldMessage::watch(QLineEdit *field, Check check)
{
    // There is one check per label: a later watch() replaces it, but the earlier field's
    // connection stays.
    m_check = std::move(check);
    connect(field, &QLineEdit::textChanged, this, &FieldMessage::recheck);
}

void FieldMessage::watch(QPlainTextEdit *field, Check check)
{
    m_check = std::move(check);
    connect(field, &QPlainTextEdit::textChanged, this, &FieldMessage::recheck);
}

void FieldMessage::watch(QTextEdit *field, Check check)
{
    m_check = std::move(check);
    connect(field, &QTextEdit::textChanged, this, &FieldMessage::recheck);
}

void FieldMessage::watch(QComboBox *field, Check check)
{
    m_check = std::move(check);
    connect(field, &QComboBox::currentIndexChanged, this, &FieldMessage::recheck);
    // Typed text need not change the current index, so an editable box needs a second signal. This
    // is decided once, when watch() is called.
    if (field->isEditable())
        connect(field, &QComboBox::editTextChanged, this, &FieldMessage::recheck);
}

void FieldMessage::watch(QSpinBox *field, Check check)
{
    m_check = std::move(check);
    connect(field, &QSpinBox::valueChanged, this, &FieldMessage::recheck);
}
