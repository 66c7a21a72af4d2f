#include "widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>

#include "platform/ui/plain_tool_tip.h"

ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_fullText(text)
    , m_maxLines(std::max(1, maxLines))
{
    // Typed and loaded names are shown as written, never read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    recut();
}

ElidedLabel::~ElidedLabel() = default;

void ElidedLabel::setFullText(const QString &text)
{
    if (text == m_fullText)
        return;
    m_fullText = text;
    updateGeometry();
    recut();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const int lines = std::max<int>(1, int(m_fullText.count(QLatin1Char('\n'))) + 1);
    return {metrics.horizontalAdvance(QString(m_fullText).replace(QLatin1Char('\n'), u' '))
                + margins.left() + margins.right() + 2 * margin() + 1,
            metrics.lineSpacing() * std::min(lines, m_maxLines) + margins.top() + margins.bottom()
                + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {0,
            QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom() + 2 * margin()};
}

bool ElidedLabel::hasHeightForWidth() const
{
    return m_maxLines > 1;
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right() - 2 * margin();
    const int lines = std::max<int>(1, int(cutTo(inner).count(QLatin1Char('\n'))) + 1);
    return QFontMetrics(font()).lineSpacing() * lines + margins.top() + margins.bottom()
        + 2 * margin();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    recut();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        recut();
    } else if (event->type() == QEvent::ContentsRectChange) {
        // New margins give the text a different width to be cut to.
        recut();
    }
}

QString ElidedLabel::cutTo(int width, bool *wasCut) const
{
    return cutToLines(m_fullText, font(), width, m_maxLines, wasCut);
}

QString ElidedLabel::cutToLines(const QString &text, const QFont &font, int width, int maxLines,
                                bool *wasCut)
{
    if (wasCut)
        *wasCut = !text.isEmpty();
    if (text.isEmpty())
        return text;
    // No room at all still says that something is cut.
    if (maxLines <= 0 || width <= 0)
        return QString(QChar(0x2026));
    const QFontMetrics metrics(font);
    QString prepared = text;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Laid out in the label's own font: the lines break where they will be drawn.
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    bool cut = false;
    int lastStart = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines) {
            cut = true;
            break;
        }
        lastStart = line.textStart();
        if (line.naturalTextWidth() > width) {
            // A word longer than the whole width: it is cut here rather than broken up.
            lines.append(QString());
            cut = true;
            break;
        }
        QString piece = prepared.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
    if (wasCut)
        *wasCut = cut;
    if (!cut) {
        // Whole: one line as given, or the lines it breaks into (the label does not wrap).
        return maxLines == 1 ? text : lines.join(u'\n');
    }
    // The last kept line runs on with everything after it, elided to the width.
    QString rest = prepared.mid(lastStart);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
    if (!elided.endsWith(QChar(0x2026)))
        elided += QChar(0x2026);
    lines.back() = elided;
    return lines.join(u'\n');
}

void ElidedLabel::recut()
{
    // Before the first layout the label has no width of its own: it shows the whole text.
    bool elided = false;
    const QString shown = testAttribute(Qt::WA_Resized)
        ? cutTo(contentsRect().width() - 2 * margin(), &elided)
        : m_fullText;
    if (shown != text())
        setText(shown);
    if (elided != m_elided || elided) {
        m_elided = elided;
        setToolTip(elided ? platform::ui::plainToolTip(m_fullText) : QString());
    }
    setAccessibleName(m_fullText);
}
