#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"

class QLabel;
class QPushButton;
class QToolButton;
class ProgressSpinner;

// How far a picture has come from its link.
enum class DefectPhotoLoad { none, loading, loaded, failed };

// One defect photo as a square tile over its file name. With a link it loads the picture,
// cropped to fill, and opens the viewer when clicked; without one it shows a placeholder and
// does nothing.
class OfficeDefectPhotoThumbnail final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDefectPhotoThumbnail)

public:
    OfficeDefectPhotoThumbnail(DefectAttachment attachment, int size, QWidget *parent = nullptr);
    ~OfficeDefectPhotoThumbnail() override;

    QSize sizeHint() const override;
    DefectPhotoLoad loadState() const { return m_load; }
    const DefectAttachment &attachment() const { return m_attachment; }

Q_SIGNALS:
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> loadPicture(QString url);

    DefectAttachment m_attachment;
    int m_size;
    DefectPhotoLoad m_load = DefectPhotoLoad::none;
    QImage m_picture;
};

// The picture fitted whole in the area; the wheel or the +/- keys zoom it between half and four
// times, and dragging pans it.
class DefectPhotoZoomView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefectPhotoZoomView)

public:
    static constexpr double minZoom = 0.5;
    static constexpr double maxZoom = 4.0;

    explicit DefectPhotoZoomView(QWidget *parent = nullptr);
    ~DefectPhotoZoomView() override;

    void setImage(QImage image);
    double zoom() const { return m_zoom; }
    // Clamped to the zoom range.
    void setZoom(double zoom);
    QPointF pan() const { return m_pan; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_image;
    double m_zoom = 1.0;
    QPointF m_pan;
    std::optional<QPointF> m_dragFrom;
};

// One photo large, with its download. Stays open after a download; closing it during one lets
// the download finish without a message.
class OfficeDefectPhotoViewerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDefectPhotoViewerDialog)

public:
    OfficeDefectPhotoViewerDialog(DefectAttachment attachment, QWidget *parent);
    ~OfficeDefectPhotoViewerDialog() override;

    // The most the content may take in a window of that size: 24 from every edge, capped at
    // 900 by 800.
    static QSize contentSizeFor(QSize window);

    bool isDownloading() const { return m_downloading; }
    DefectPhotoLoad loadState() const { return m_load; }
    DefectPhotoZoomView *zoomView() const { return m_view; }
    void startDownload();

Q_SIGNALS:
    void loadFinished();
    void downloadFinished();

private:
    QCoro::Task<> loadPicture(QString url);
    QCoro::Task<> download();
    void showDownloading();

    DefectAttachment m_attachment;
    bool m_downloading = false;
    DefectPhotoLoad m_load = DefectPhotoLoad::none;
    DefectPhotoZoomView *m_view = nullptr;
    QLabel *m_failure = nullptr;
    ProgressSpinner *m_loadingSpinner = nullptr;
    QToolButton *m_headerDownload = nullptr;
    QPushButton *m_footerDownload = nullptr;
};

// Opens the viewer over the widget's window; completes when it closes.
QCoro::Task<> showOfficeDefectPhotoViewer(QWidget *context, DefectAttachment attachment);
