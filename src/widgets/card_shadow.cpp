/*
 * Paints card shadows from cached, blurred nine-slice images and keeps each shadow widget in step
 * with its card. An event filter on the card leads to follow(), which copies geometry, stacking
 * and visibility, or first to followParent() when the card changes parent. Painting looks up the
 * image for the look and the screen's pixel ratio and builds it on first use: a rounded square is
 * drawn as alpha, blurred in two passes and then coloured. The cache is shared by all shadows and
 * is not emptied.
 */
#include "widgets/card_shadow.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <qdrawutil.h>
#include <vector>

namespace {

// A separable Gaussian over the alpha channel; the kernel reaches as far as the blur radius, so
// the shadow fades out within it as a graphics effect's does.
void blurCardShadowAlpha(QImage &image, double scale, int blurRadius)
{
    // A blur of 12 at scale 1.5 reaches 18 pixels with a sigma of 6, giving 37 weights. The lower
    // limits keep sigma above zero when the blur is 0.
    const int reach = qMax(1, int(std::lround(blurRadius * scale)));
    const double sigma = qMax(0.5, reach / 3.0);
    std::vector<double> kernel(std::size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double weight = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[std::size_t(i + reach)] = weight;
        sum += weight;
    }
    // Weights that add up to 1 leave fully covered areas at full alpha.
    for (double &weight : kernel)
        weight /= sum;

    const int width = image.width();
    const int height = image.height();
    std::vector<double> row(std::size_t(qMax(width, height)));
    const auto pass = [&](bool horizontal) {
        const int lines = horizontal ? height : width;
        const int length = horizontal ? width : height;
        for (int line = 0; line < lines; ++line) {
            const auto at = [&](int i) -> uchar & {
                return horizontal ? image.scanLine(line)[i] : image.scanLine(i)[line];
            };
            // The line is copied first because the results are written back over the pixels they
            // are computed from.
            for (int i = 0; i < length; ++i)
                row[std::size_t(i)] = at(i);
            for (int i = 0; i < length; ++i) {
                double value = 0;
                for (int k = -reach; k <= reach; ++k) {
                    const int from = i + k;
                    if (from >= 0 && from < length)
                        value += row[std::size_t(from)] * kernel[std::size_t(k + reach)];
                }
                at(i) = uchar(qBound(0L, std::lround(value), 255L));
            }
        }
    };
    // Rows and then columns give the same result as one square Gaussian, with 2 * 37 instead of 37
    // * 37 samples a pixel in the example above.
    pass(true);
    pass(false);
}

// Corner and scale are stored as rounded hundredths, so a scale of 1.25 becomes 125 and the key
// can be compared and hashed exactly; values closer than a hundredth may share an image.
struct CardShadowKey
{
    QRgb color;
    int blurRadius;
    int cornerHundredths;
    int scaleHundredths;
    bool operator==(const CardShadowKey &) const = default;
};

size_t qHash(const CardShadowKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.color, key.blurRadius, key.cornerHundredths, key.scaleHundredths);
}

// The nine-slice: a rounded square with a one-pixel middle that stretches, blurred, in the
// shadow's colour. Its margins are the blur plus the corner.
int cardShadowSliceMargin(const CardShadow::Look &look)
{
    return look.blurRadius + int(std::ceil(look.cornerRadius));
}

// The reference points into the hash, where a later insert may move the entries, so it has to be
// used at once and not kept.
const QPixmap &cardShadowSlices(const CardShadow::Look &look, double scale)
{
    static QHash<CardShadowKey, QPixmap> cache;
    const CardShadowKey key{look.color.rgba(), look.blurRadius,
                            int(std::lround(look.cornerRadius * 100)),
                            int(std::lround(scale * 100))};
    auto found = cache.find(key);
    if (found != cache.end())
        return *found;

    const int margin = cardShadowSliceMargin(look);
    // With a blur of 12 and a corner of 14 the margin is 26 and the side 53; the square drawn
    // inside starts at 12 and is 29 wide.
    const int side = 2 * margin + 1;
    QImage alpha(QSize(side, side) * scale, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The block ends the painter before the blur works on the image's pixels.
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        QPainterPath shape;
        const double inner = side - 2.0 * look.blurRadius;
        shape.addRoundedRect(QRectF(look.blurRadius, look.blurRadius, inner, inner),
                             look.cornerRadius, look.cornerRadius);
        painter.fillPath(shape, Qt::black);
    }
    blurCardShadowAlpha(alpha, scale, look.blurRadius);

    QImage coloured(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.fill(Qt::transparent);
    {
        QPainter painter(&coloured);
        painter.fillRect(coloured.rect(), look.color);
        // Keeps the flat colour only as far as the blurred alpha covers it.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    QPixmap slices = QPixmap::fromImage(coloured);
    slices.setDevicePixelRatio(scale);
    return *cache.insert(key, slices);
}

} // namespace

CardShadow *CardShadow::attach(QWidget *card, const Look &look)
{
    return new CardShadow(card, look);
}

CardShadow::CardShadow(QWidget *card, const Look &look)
    : m_card(card)
    , m_look(look)
{
    // The shadow reaches beyond the card, and clicks there belong to whatever lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    card->installEventFilter(this);
    // The card's destructor runs before its QObject base deletes anything, so the shadow goes
    // while its card is still a widget.
    connect(card, &QObject::destroyed, this, &QObject::deleteLater);
    followParent();
}

CardShadow::~CardShadow() = default;

QRect CardShadow::shadowGeometry() const
{
    if (!m_card)
        return QRect();
    const int blur = m_look.blurRadius;
    // A card at (20, 30) of 200 by 100, with blur 12 and offset (0, 4), gives (8, 22) and 224 by
    // 124.
    return m_card->geometry().adjusted(-blur, -blur, blur, blur).translated(m_look.offset);
}

void CardShadow::followParent()
{
    QWidget *parent = m_card ? m_card->parentWidget() : nullptr;
    // setParent hides a widget, so follow() has to come after it to show the shadow again.
    if (parentWidget() != parent)
        setParent(parent);
    follow();
}

void CardShadow::follow()
{
    if (!m_card || !parentWidget()) {
        // A shadow without a parent would be a window of its own.
        hide();
        return;
    }
    setGeometry(shadowGeometry());
    stackUnder(m_card);
    // Shown with the parent exactly when the card is.
    setVisible(m_card->isVisibleTo(parentWidget()));
}

bool CardShadow::eventFilter(QObject *watched, QEvent *event)
{
    // What follow() changes raises events on the shadow, not on the card, so it does not come back
    // through this filter.
    if (watched == m_card) {
        switch (event->type()) {
        case QEvent::ParentChange:
            followParent();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CardShadow::paintEvent(QPaintEvent *event)
{
    if (!m_card)
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const int margin = cardShadowSliceMargin(m_look);
    qDrawBorderPixmap(&painter, rect(), QMargins(margin, margin, margin, margin),
                      cardShadowSlices(m_look, devicePixelRatioF()));
}
