#include "widgets/filled_button_icons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace filled_button_icons_detail {

// What the watch keeps on each button it has looked at: the icon the button's owner set, the icon
// shown instead of it, and the fill, text colour and size that choice was made for.
constexpr const char *kSourceProperty = "plimsorraIconSource";
constexpr const char *kShownProperty = "plimsorraIconShown";
constexpr const char *kChoiceProperty = "plimsorraIconChoice";
// Fills this close to opaque are treated as solid; see-through ones show what is beneath them.
constexpr int kOpaqueAlpha = 250;
// Pixels this opaque decide an icon's colour; the softer edge pixels are antialiasing.
constexpr int kSolidAlpha = 128;
// How far, per channel, the solid pixels of a one-colour icon may differ.
constexpr int kColourTolerance = 40;
constexpr double kReadableContrast = 3.0;

double linearChannel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * linearChannel(colour.redF()) + 0.7152 * linearChannel(colour.greenF())
        + 0.0722 * linearChannel(colour.blueF());
}

// The colour of the icon's solid pixels, or none when it has none or more than one colour.
std::optional<QColor> singleColour(const QImage &image)
{
    std::optional<QColor> found;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) < kSolidAlpha)
                continue;
            if (!found) {
                found = QColor::fromRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
                continue;
            }
            if (std::abs(qRed(pixel) - found->red()) > kColourTolerance
                || std::abs(qGreen(pixel) - found->green()) > kColourTolerance
                || std::abs(qBlue(pixel) - found->blue()) > kColourTolerance)
                return std::nullopt;
        }
    }
    return found;
}

QPixmap recoloured(QPixmap pixmap, const QColor &colour)
{
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), colour);
    painter.end();
    return pixmap;
}

QString choiceFor(const QIcon &source, QSize size, const QColor &fill, const QColor &text)
{
    return QStringLiteral("%1/%2/%3/%4x%5")
        .arg(source.cacheKey())
        .arg(fill.rgba())
        .arg(text.rgba())
        .arg(size.width())
        .arg(size.height());
}

// Runs just before a push button paints, so the icon it draws is always the readable one, set by
// whichever code and in whatever state the button is.
void keepReadable(QPushButton *button)
{
    const QIcon current = button->icon();
    if (current.isNull())
        return;
    const bool unchanged = button->property(kShownProperty).toLongLong() == current.cacheKey();
    const QIcon source = unchanged ? button->property(kSourceProperty).value<QIcon>() : current;
    // The palette of the button's present state: the style sheet's fill and text colour.
    const QPalette palette = button->palette();
    const QColor fill = palette.color(QPalette::Button);
    const QColor text = palette.color(QPalette::ButtonText);
    const QString choice = choiceFor(source, button->iconSize(), fill, text);
    if (unchanged && button->property(kChoiceProperty).toString() == choice)
        return;
    const QIcon shown = FilledButtonIcons::readableOn(source, button->iconSize(), fill, text);
    button->setProperty(kSourceProperty, QVariant::fromValue(source));
    button->setProperty(kChoiceProperty, choice);
    button->setProperty(kShownProperty, shown.cacheKey());
    if (shown.cacheKey() != current.cacheKey())
        button->setIcon(shown);
}

class Watch final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto *button = qobject_cast<QPushButton *>(watched))
                keepReadable(button);
        }
        return false;
    }
};

QPointer<Watch> &installedWatch()
{
    static QPointer<Watch> watch;
    return watch;
}

} // namespace filled_button_icons_detail

double FilledButtonIcons::contrastRatio(const QColor &a, const QColor &b)
{
    namespace d = filled_button_icons_detail;
    const double first = d::luminance(a);
    const double second = d::luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QIcon FilledButtonIcons::readableOn(const QIcon &icon, QSize size, const QColor &fill,
                                    const QColor &text)
{
    namespace d = filled_button_icons_detail;
    if (icon.isNull() || size.isEmpty() || fill.alpha() < d::kOpaqueAlpha)
        return icon;
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    const std::optional<QColor> colour = d::singleColour(image);
    if (!colour)
        return icon;
    const double iconContrast = contrastRatio(*colour, fill);
    if (iconContrast >= d::kReadableContrast || contrastRatio(text, fill) <= iconContrast)
        return icon;
    QIcon readable;
    for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
        for (const qreal scale : {1.0, 2.0})
            readable.addPixmap(d::recoloured(icon.pixmap(size, scale, QIcon::Normal, state), text),
                               QIcon::Normal, state);
    }
    return readable;
}

void FilledButtonIcons::install(QCoreApplication &app)
{
    namespace d = filled_button_icons_detail;
    QPointer<d::Watch> &watch = d::installedWatch();
    if (watch)
        return;
    watch = new d::Watch(&app);
    app.installEventFilter(watch);
}

void FilledButtonIcons::remove(QCoreApplication &app)
{
    namespace d = filled_button_icons_detail;
    QPointer<d::Watch> &watch = d::installedWatch();
    if (!watch)
        return;
    app.removeEventFilter(watch);
    delete watch;
}
