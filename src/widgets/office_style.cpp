#include "widgets/office_style.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

QColor statusToneColor(StatusTone tone)
{
    switch (tone) {
    case StatusTone::success:
        return OfficePalette::green;
    case StatusTone::warning:
        return OfficePalette::amber;
    case StatusTone::danger:
        return OfficePalette::red;
    case StatusTone::info:
        return OfficePalette::brandBlue;
    case StatusTone::neutral:
        return OfficePalette::slate;
    case StatusTone::muted:
        return OfficePalette::grey;
    }
    return OfficePalette::slate;
}

QFont MaterialIcons::font(int pixelSize)
{
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QLabel *MaterialIcons::label(const QString &name, int pixelSize, const QColor &color,
                             QWidget *parent)
{
    auto *label = new QLabel(name, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font(pixelSize));
    label->setFixedSize(pixelSize, pixelSize);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(OfficePalette::css(color)));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QIcon MaterialIcons::icon(const QString &name, int pixelSize, const QColor &color)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(pixelSize, pixelSize) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(font(pixelSize));
        painter.setPen(color);
        painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, name);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QFont OfficeFonts::font(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void OfficeFonts::apply(QLabel *label, int pixelSize, QFont::Weight weight, const QColor &color)
{
    // Labels show names, notes and messages that users typed or the backend sent: as they are,
    // never read as markup. A label of our own markup says so before it is styled.
    if (label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
    label->setFont(font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *OfficeFonts::wrappedLabel(const QString &text, int pixelSize, QFont::Weight weight,
                                  const QColor &color)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    apply(label, pixelSize, weight, color);
    return label;
}

namespace {

// Keeps a label's height at its first lines in the font it is finally drawn in: a style sheet
// may change the font after the label was made, and lines measured in the old one were cut.
class OfficeLineLimit final : public QObject
{
public:
    OfficeLineLimit(QLabel *label, int lines)
        : QObject(label)
        , m_label(label)
        , m_lines(lines)
    {
        label->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label
            && (event->type() == QEvent::FontChange || event->type() == QEvent::Polish
                || event->type() == QEvent::StyleChange))
            apply();
        return false;
    }

private:
    void apply()
    {
        // Two pixels more than the lines' own height, or the last line loses its descenders;
        // the next line's top stays out of sight in the ascent it starts with.
        const QFontMetrics metrics = m_label->fontMetrics();
        m_label->setMaximumHeight(metrics.lineSpacing() * (m_lines - 1) + metrics.height() + 2
                                  + m_label->contentsMargins().top()
                                  + m_label->contentsMargins().bottom());
    }

    QLabel *m_label;
    int m_lines;
};

} // namespace

void OfficeFonts::limitToLines(QLabel *label, int lines)
{
    label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    new OfficeLineLimit(label, lines);
}

void OfficeDashboardVisual::applySectionTitle(QLabel *label, bool onBrand)
{
    label->setTextFormat(Qt::PlainText);
    QFont font = OfficeFonts::font(14, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, onBrand ? OfficePalette::white : OfficePalette::ink);
    label->setPalette(palette);
}

void OfficeDashboardVisual::applySubtitleOnBrand(QLabel *label)
{
    OfficeFonts::apply(label, 12, QFont::Normal,
                       OfficePalette::withOpacity(OfficePalette::white, 0.82));
}

void OfficeChips::applyChoiceStyle(QPushButton *chip)
{
    // One weight in both states: a chip is sized with the font of its unchosen state, so a bolder
    // chosen label was cut at both ends ("Dverview").
    chip->setCheckable(true);
    chip->setStyleSheet(AppTheme::sheet(QStringLiteral(
        "QPushButton { min-height: 34px; padding: 0 14px; border-radius: 17px; "
        "border: 1px solid #CBD5E1; background: white; color: {ink}; font-weight: 600; }"
        "QPushButton:checked { background: #E0F2FE; border-color: {brandBlue}; color: {brandBlue}; "
        "}"
        "QPushButton:hover { border-color: {brandBlue}; }")));
}
