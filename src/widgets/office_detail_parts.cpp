/*
 * Makes the two pieces a detail page is assembled from, a coloured text label and a one-pixel
 * line, each returned without a parent, so it is the caller's until a layout or parent widget
 * takes it over.
 */
#include "widgets/office_detail_parts.h"

#include <QFrame>
#include <QLabel>

#include "widgets/office_style.h"

QLabel *OfficeDetailParts::text(const QString &text, int size, QFont::Weight weight,
                                const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    // Palette colours do not survive the app's style sheet.
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(AppPalette::css(color)));
    return label;
}

QFrame *OfficeDetailParts::rule()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                            .arg(AppPalette::css(AppPalette::borderBlue)));
    return line;
}
