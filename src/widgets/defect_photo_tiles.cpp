/*
 * Draws the two kinds of square tile in a defect's photo row, one that adds photos and one that
 * shows a photo with a remove button. Both have the same fixed side and corner radius, so they
 * line up. Neither changes any data: a click only runs the callback given at construction, if
 * there is one.
 */
#include "widgets/defect_photo_tiles.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <utility>

#include "widgets/office_style.h"

namespace {

constexpr int kPhotoTileRadius = 12;
constexpr int kPhotoRemoveSide = 22;

// The middle of the image, filling the square.
QPixmap defectPhotoSquare(const QByteArray &photo, int side)
{
    const QImage image = QImage::fromData(photo);
    if (image.isNull())
        return {};
    // Scales until the shorter side fits, then cuts the overflow equally from both ends. For a
    // side of 88, a 400 x 200 image becomes 176 x 88 and is copied from x = 44, y = 0.
    const QImage scaled
        = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return QPixmap::fromImage(
        scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side));
}

} // namespace

AddPhotoTile::AddPhotoTile(bool hasPhotos, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("addPhotoTile"));
    // Chosen once, so a tile must be made anew when the first photo arrives or the last one goes.
    setText(hasPhotos ? QStringLiteral("Add more") : QStringLiteral("Add photo"));
    setAccessibleName(QStringLiteral("Add photo"));
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab or click, and paintEvent shows it with a stronger outline colour.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

AddPhotoTile::~AddPhotoTile() = default;

QSize AddPhotoTile::sizeHint() const
{
    return {side, side};
}

// QAbstractButton paints nothing itself, so the pressed and focused looks are both drawn here.
void AddPhotoTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The 1.5 px pen is centred on the path and reaches 0.75 px outside it. The 1 px inset keeps
    // that from being cut off at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kPhotoTileRadius, kPhotoTileRadius);
    painter.fillPath(shape, isDown() ? AppPalette::borderBlue : AppPalette::paleBlue);
    painter.setPen(
        QPen(hasFocus() ? AppPalette::brandBlue : AppPalette::borderBlue, 1.5, Qt::DashLine));
    painter.drawPath(shape);
    painter.setPen(AppPalette::brandBlue);
    painter.setFont(MaterialIcons::font(26));
    // The icon font turns this name into a single glyph, so it has to be set before the text is
    // drawn. The icon takes y 14 to 44 and the caption y 50 to 72 of the 88.
    painter.drawText(QRect(0, 14, width(), 30), Qt::AlignCenter, QStringLiteral("add_a_photo"));
    painter.setFont(OfficeFonts::font(AppType::caption, AppWeight::semiBold));
    painter.drawText(QRect(0, 50, width(), 22), Qt::AlignCenter, text());
}

// The photo is decoded and cropped once, here, so repainting only draws the finished pixmap.
PhotoThumbnail::PhotoThumbnail(const QByteArray &photo, std::function<void()> onRemove,
                               QWidget *parent)
    : QWidget(parent)
    , m_picture(defectPhotoSquare(photo, AddPhotoTile::side))
{
    setObjectName(QStringLiteral("photoThumbnail"));
    setFixedSize(AddPhotoTile::side, AddPhotoTile::side);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("removePhotoButton"));
    m_remove->setAccessibleName(QStringLiteral("Remove photo"));
    m_remove->setToolTip(QStringLiteral("Remove photo"));
    m_remove->setFixedSize(kPhotoRemoveSide, kPhotoRemoveSide);
    m_remove->setIcon(MaterialIcons::icon(QStringLiteral("close"), 14, AppPalette::white));
    // A radius of half the side, 11 of 22, makes the button a circle. The dark, partly opaque
    // ground keeps the white cross visible on a pale photo.
    m_remove->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; }")
            .arg(kPhotoRemoveSide / 2)
            .arg(AppPalette::css(AppPalette::withOpacity(AppPalette::ink, 0.75))));
    // No layout places the button: x is 88 - 22 - 4 = 62, leaving 4 px to the right edge and 4 px
    // to the top.
    m_remove->move(AddPhotoTile::side - kPhotoRemoveSide - 4, 4);
    connect(m_remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove)
            onRemove();
    });
}

PhotoThumbnail::~PhotoThumbnail() = default;

void PhotoThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kPhotoTileRadius, kPhotoTileRadius);
    // The clip rounds the corners of the square pixmap.
    painter.setClipPath(shape);
    // Bytes that are no image show as a plain tile, and the remove button still works on it.
    if (m_picture.isNull())
        painter.fillPath(shape, AppPalette::workspace);
    else
        painter.drawPixmap(0, 0, m_picture);
}
