/*
 * Inspects a laid-out widget tree for text that is cut off or hard to see. The cut check works
 * from font metrics alone, while the contrast checks render the root once and compare pixels of
 * that image. Both label checks skip hidden, blank and icon-font labels, and report the object
 * name, or the class when it is unnamed. The widgets need their final size beforehand, since
 * nothing here triggers a layout for the cut check.
 */
#include "support/page_checks.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QStringList silentlyCutLabels(const QWidget *root)
{
    QStringList cut;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root) || label->text().trimmed().isEmpty()
            || label->font().family() == QLatin1String("Material Icons"))
            continue;
        // The margin is taken off each side: a contents width of 100 with a margin of 4 leaves 92
        // for the text.
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        if (room.width() <= 0 || room.height() <= 0)
            continue;
        const QFontMetrics metrics(label->font());
        bool fits = true;
        if (label->wordWrap()) {
            // The width is fixed and the height practically unbounded, so the result is the height
            // the wrapped lines really need.
            const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                      Qt::TextWordWrap, label->text());
            // One pixel of slack keeps rounding in the metrics from being reported as a cut.
            fits = needed.height() <= room.height() + 1;
        } else {
            const QRect needed
                = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, label->text());
            fits = needed.width() <= room.width() + 1;
        }
        if (!fits) {
            const QString name = label->objectName().isEmpty()
                ? QString::fromLatin1(label->metaObject()->className())
                : label->objectName();
            cut.append(name + QStringLiteral(": ") + label->text());
        }
    }
    return cut;
}

namespace {

// Relative luminance as WCAG defines it: each channel is made linear, then weighted by how bright
// the eye finds it. Black gives 0 and white 1.
double pageChecksLuminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel))
        + 0.0722 * channel(qBlue(pixel));
}

// The order of the colours does not matter, as the lighter one is always the numerator. Black on
// white gives 1.05 / 0.05 = 21, and the added 0.05 keeps the divisor above zero.
double pageChecksContrast(QRgb a, QRgb b)
{
    const double x = pageChecksLuminance(a);
    const double y = pageChecksLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The contrast between the ground at the area's top-left corner and its most different pixel;
// 0 when too little of the area is in the shot to tell.
double pageChecksStandOut(const QImage &shot, const QRect &area)
{
    const QRect inside = area.intersected(shot.rect());
    if (inside.width() < 4 || inside.height() < 4)
        return 0;
    // One pixel in from the corner; the size check above guarantees that it lies inside the shot.
    const QRgb ground = shot.pixel(inside.topLeft() + QPoint(1, 1));
    // Two equal colours have a ratio of 1, so a flat area returns 1 and stays distinct from the 0
    // for an area that could not be measured.
    double best = 1.0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, pageChecksContrast(ground, shot.pixel(x, y)));
    }
    return best;
}

} // namespace

double contrastOnGround(QWidget *root, const QWidget *part)
{
    const QImage shot = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    // Widget coordinates are logical while the shot is in device pixels: at a ratio of 2, a part
    // at x 10 starts at pixel 20.
    return pageChecksStandOut(shot,
                              QRect(part->mapTo(root, QPoint(0, 0)) * ratio, part->size() * ratio));
}

QStringList faintHeadings(QWidget *root)
{
    QStringList faint;
    const QImage shot = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root) || label->text().trimmed().isEmpty()
            || label->font().family() == QLatin1String("Material Icons"))
            continue;
        const QFont font = label->font();
        // pixelSize() is -1 for a font set in points, so the size actually resolved is used
        // instead.
        const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
        if (pixels < 14 || font.weight() < QFont::DemiBold)
            continue;
        const QRect area(label->mapTo(root, QPoint(0, 0)) * ratio, label->size() * ratio);
        const double best = pageChecksStandOut(shot, area);
        // A result of 0 means not measured, so it must not count as faint.
        if (best > 0 && best < 2.0) {
            const QString name = label->objectName().isEmpty()
                ? QString::fromLatin1(label->metaObject()->className())
                : label->objectName();
            faint.append(name + QStringLiteral(": ") + label->text());
        }
    }
    return faint;
}

void saveShotIfAsked(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("PLIMSORRA_SHOTS_DIR");
    if (!dir.isEmpty() && widget != nullptr)
        widget->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace testsupport
