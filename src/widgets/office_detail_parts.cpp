#include "widgets/office_detail_parts.h"

#include <QFrame>
#include <QLabel>

#include "widgets/office_style.h"

QLabel *OfficeDetailParts::text(const QString &text, int size, QFont::Weight weight,
                                const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(OfficeFonts::font(size, weight));
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(OfficePalette::css(color)));
    label->setWordWrap(true);
    return label;
}

QFrame *OfficeDetailParts::rule()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                            .arg(OfficePalette::css(OfficePalette::borderBlue)));
    return line;
}
