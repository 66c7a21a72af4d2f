#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QWidget>
#include <functional>

class QToolButton;

// The square tile that adds photos to a defect: "Add photo" while there is none, "Add more"
// after. To a screen reader it is the button "Add photo" either way.
class AddPhotoTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddPhotoTile)

public:
    static constexpr int side = 88;

    AddPhotoTile(bool hasPhotos, std::function<void()> onTap, QWidget *parent = nullptr);
    ~AddPhotoTile() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One defect photo cropped to a square, with a small round control on its top right corner
// that removes it.
class PhotoThumbnail final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhotoThumbnail)

public:
    PhotoThumbnail(const QByteArray &photo, std::function<void()> onRemove,
                   QWidget *parent = nullptr);
    ~PhotoThumbnail() override;

    QToolButton *removeButton() const { return m_remove; }
    // The picture as drawn: side by side pixels, or null when the bytes are no image.
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QToolButton *m_remove = nullptr;
};
