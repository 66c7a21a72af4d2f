/*
 * Fetches defect photos over their signed links and shows them as square thumbnails and in a
 * viewer with zoom, drag and download. A thumbnail starts its load in the constructor; a click
 * opens the viewer, which fetches the picture again for itself. Both loads run detached and may
 * outlive their widget, so each holds a QPointer to it and checks that after the wait before
 * touching a member. The outcome goes into a DefectPhotoLoad state, and loadFinished follows once
 * it is set. The download runs on its own, guarded by a busy flag.
 */
#include "widgets/office_defect_photo_views.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "checks/office_defect_photo_downloader.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "reports/report_file_exporter.h"
#include "widgets/async_state_card.h"
#include "widgets/office_style.h"

Q_LOGGING_CATEGORY(lcDefectPhotos, "plimsorra.office.defect_photos")

namespace office_defect_photo_views_detail {

// A missing link and one of only spaces both come out as the empty string, so callers need a
// single test.
QString signedLinkOf(const DefectAttachment &attachment)
{
    return attachment.signedUrl.value_or(QString()).trimmed();
}

// The picture, or a null image when the link fails or the bytes are no image Qt can read
// (HEIC among them). What failed is logged by kind only: never the link.
QCoro::Task<QImage> fetchDefectPicture(QString url)
{
    // The two failures arrive differently: a failed fetch throws into the catch, while fromData
    // returns a null image for bytes it cannot read, without throwing.
    try {
        const QByteArray bytes = co_await fetchDefectPhotoBytes(url);
        co_return QImage::fromData(bytes);
    } catch (const std::exception &error) {
        qCInfo(lcDefectPhotos).noquote() << "Photo not loaded:" << platform::logSummaryOf(error);
    }
    co_return QImage();
}

// The icon's name is drawn as text in the icon font, which turns it into the glyph. The painter
// keeps this font and pen afterwards, so callers set their own before drawing more text.
void drawDefectPhotoGlyph(QPainter &painter, const QRect &area, const QString &name, int size,
                          const QColor &color)
{
    painter.setFont(MaterialIcons::font(size));
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter, name);
}

} // namespace office_defect_photo_views_detail

namespace odpv = office_defect_photo_views_detail;

OfficeDefectPhotoThumbnail::OfficeDefectPhotoThumbnail(DefectAttachment attachment, int size,
                                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_attachment(std::move(attachment))
    , m_size(size)
{
    setObjectName(QStringLiteral("defectPhotoThumbnail"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_attachment.fileName);
    const QString url = odpv::signedLinkOf(m_attachment);
    // Without a link no load starts and no click is connected. The button is disabled and
    // loadFinished is not emitted, so nobody should wait for it.
    if (url.isEmpty()) {
        setToolTip(QStringLiteral("Photo unavailable"));
        setEnabled(false);
        return;
    }
    setToolTip(QStringLiteral("View and download"));
    setCursor(Qt::PointingHandCursor);
    // The viewer takes its attachment by value, so its copy stays valid if this thumbnail is
    // deleted while the viewer is open.
    connect(this, &QAbstractButton::clicked, this, [this] {
        platform::runDetached(showOfficeDefectPhotoViewer(this, m_attachment),
                              QStringLiteral("defect photo viewer"));
    });
    // Set before the task starts, so that a load ending at once does not have its result
    // overwritten.
    m_load = DefectPhotoLoad::loading;
    platform::runDetached(loadPicture(url), QStringLiteral("defect photo thumbnail"));
}

OfficeDefectPhotoThumbnail::~OfficeDefectPhotoThumbnail() = default;

QCoro::Task<> OfficeDefectPhotoThumbnail::loadPicture(QString url)
{
    // The thumbnail can be deleted during the wait, for instance when its list is rebuilt; the
    // guard then turns null and the picture is dropped.
    QPointer<OfficeDefectPhotoThumbnail> self(this);
    QImage image = co_await odpv::fetchDefectPicture(url);
    if (!self)
        co_return;
    m_picture = std::move(image);
    m_load = m_picture.isNull() ? DefectPhotoLoad::failed : DefectPhotoLoad::loaded;
    update();
    Q_EMIT loadFinished();
}

QSize OfficeDefectPhotoThumbnail::sizeHint() const
{
    const QFontMetrics metrics(OfficeFonts::font(12));
    return {m_size, m_size + 6 + metrics.height()};
}

void OfficeDefectPhotoThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect square(0, 0, m_size, m_size);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(rounded, QColor(0xF3, 0xF4, 0xF6));
    // While the picture is loading none of the three branches applies, and the pale square stays
    // empty.
    if (m_load == DefectPhotoLoad::loaded) {
        // Cropped to fill: scaled to cover the square, centred, the overflow cut.
        const QImage scaled = m_picture.scaled(square.size(), Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation);
        // The middle of the scaled picture. For a square of 120, a 400 by 200 photo is scaled to
        // 240 by 120, and the cut starts at x = (240 - 120) / 2 = 60 and y = 0.
        const QRect source((scaled.width() - m_size) / 2, (scaled.height() - m_size) / 2, m_size,
                           m_size);
        // The rounded clip holds for the picture alone; without the restore it would also cut off
        // the name drawn below the square.
        painter.save();
        painter.setClipPath(rounded);
        painter.drawImage(square, scaled, source);
        painter.restore();
    } else if (m_load == DefectPhotoLoad::failed) {
        odpv::drawDefectPhotoGlyph(painter, square, QStringLiteral("broken_image"), 32,
                                   AppPalette::grey);
    } else if (m_load == DefectPhotoLoad::none) {
        odpv::drawDefectPhotoGlyph(painter, square, QStringLiteral("image"), 36, AppPalette::grey);
    }
    painter.setPen(QPen(AppPalette::borderBlue, 1));
    painter.drawPath(rounded);
    // The badge marks photos that can be opened, so it shows during loading and after a failure
    // too. In a square of 120 it covers 90 to 114, which leaves 6 to the edges.
    if (m_load != DefectPhotoLoad::none) {
        const QRect badge(m_size - 30, m_size - 30, 24, 24);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 6, 6);
        painter.fillPath(badgePath, QColor::fromRgbF(0, 0, 0, 0.55));
        odpv::drawDefectPhotoGlyph(painter, badge, QStringLiteral("open_in_full"), 16,
                                   AppPalette::white);
    }
    // Font and pen are set again because the glyphs above changed them.
    painter.setFont(OfficeFonts::font(12));
    painter.setPen(AppPalette::ink);
    const QRect nameArea(0, m_size + 6, m_size, height() - m_size - 6);
    painter.drawText(
        nameArea, Qt::AlignLeft | Qt::AlignTop,
        painter.fontMetrics().elidedText(m_attachment.fileName, Qt::ElideRight, m_size));
}

DefectPhotoZoomView::DefectPhotoZoomView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("photoZoomView"));
    // The zoom keys reach this widget only while it has focus, which it takes by click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Photo"));
    // Qt no longer clears the background, so paintEvent has to cover the whole area; its black
    // fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
}

DefectPhotoZoomView::~DefectPhotoZoomView() = default;

// A new picture starts fitted and centred, whatever zoom and drag the last one had.
void DefectPhotoZoomView::setImage(QImage image)
{
    m_image = std::move(image);
    m_zoom = 1.0;
    m_pan = {};
    update();
}

// Wheel and keys both change the zoom through here, which keeps it between minZoom and maxZoom
// however far they go.
void DefectPhotoZoomView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, minZoom, maxZoom);
    update();
}

void DefectPhotoZoomView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fitted whole at zoom 1, then scaled about the centre and moved by the pan.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSizeF shown = fitted * m_zoom;
    // In an 800 by 600 view a 1600 by 900 picture fits at 800 by 450. At zoom 2 it is 1600 by 900
    // and its corner lies at (-400, -150) before the pan, which counts in view pixels and is not
    // scaled by the zoom.
    const QPointF topLeft = QPointF(width() - shown.width(), height() - shown.height()) / 2 + m_pan;
    painter.drawImage(QRectF(topLeft, shown), m_image);
}

void DefectPhotoZoomView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch reports 120. Finer devices report less, which gives fractional steps:
    // one notch forward multiplies the zoom by 1.25, one back by 0.8, half a notch by about 1.12.
    const double steps = event->angleDelta().y() / 120.0;
    setZoom(m_zoom * std::pow(1.25, steps));
    event->accept();
}

// m_dragFrom holds a position only during a drag, so its presence is also the drag flag.
void DefectPhotoZoomView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->position();
}

void DefectPhotoZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    m_pan += event->position() - *m_dragFrom;
    // The start moves along, so that each event adds only its own step. From x 10 to 14 to 20 the
    // pan grows by 4 and then 6; with a fixed start it would grow by 4 and then 10.
    m_dragFrom = event->position();
    update();
}

// Releasing whichever button ends the drag.
void DefectPhotoZoomView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragFrom.reset();
}

void DefectPhotoZoomView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // On many keyboards plus shares its key with the equals sign, so zooming in works without
    // Shift as well.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setZoom(m_zoom * 1.25);
        break;
    case Qt::Key_Minus:
        setZoom(m_zoom / 1.25);
        break;
    case Qt::Key_0:
        // Clearing the pan asks for no repaint; setZoom does that for both.
        m_pan = {};
        setZoom(1.0);
        break;
    default:
        // Other keys go on to the parent, which lets Escape still close the dialog.
        QWidget::keyPressEvent(event);
    }
}

OfficeDefectPhotoViewerDialog::OfficeDefectPhotoViewerDialog(DefectAttachment attachment,
                                                             QWidget *parent)
    : QDialog(parent)
    , m_attachment(std::move(attachment))
{
    setObjectName(QStringLiteral("defectPhotoViewer"));
    setWindowTitle(m_attachment.fileName);
    // The name in the selector keeps the white to the dialog; a bare rule would also reach the
    // widgets inside it.
    setStyleSheet(QStringLiteral("#defectPhotoViewer { background: white; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("photoViewerHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#photoViewerHeader { background: %1; }")
                              .arg(AppPalette::css(AppPalette::paleBlue)));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppSpacing::lg, AppSpacing::sm, AppSpacing::sm, AppSpacing::sm);
    auto *title = new QLabel;
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("photoViewerTitle"));
    title->setFont(OfficeFonts::font(AppType::bodyLarge, AppWeight::semiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::ink)));
    title->setText(m_attachment.fileName);
    // A long file name must not widen the dialog, so the title's own width is ignored and it takes
    // what the buttons leave.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(title, 1);
    const QString toolSheet = QStringLiteral(
        "QToolButton { border: none; background: transparent; min-height: 36px; min-width: 36px; }"
        " QToolButton:hover { background: rgba(0, 0, 0, 0.06); border-radius: 18px; }");
    m_headerDownload = new QToolButton;
    m_headerDownload->setObjectName(QStringLiteral("photoDownloadButton"));
    m_headerDownload->setToolTip(QStringLiteral("Download"));
    m_headerDownload->setAccessibleName(QStringLiteral("Download"));
    m_headerDownload->setIcon(MaterialIcons::icon(QStringLiteral("download"), 22, AppPalette::ink));
    m_headerDownload->setStyleSheet(toolSheet);
    // Both download buttons lead to the same slot, which starts a single download at a time.
    connect(m_headerDownload, &QToolButton::clicked, this,
            &OfficeDefectPhotoViewerDialog::startDownload);
    headerRow->addWidget(m_headerDownload);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("photoCloseButton"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(MaterialIcons::icon(QStringLiteral("close"), 22, AppPalette::ink));
    close->setStyleSheet(toolSheet);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close);
    column->addWidget(header);

    const auto rule = [] {
        auto *line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                                .arg(AppPalette::css(AppPalette::borderBlue)));
        return line;
    };
    column->addWidget(rule());

    auto *area = new QWidget;
    // The view, the spinner and the failure text share one grid cell, so the latter two lie
    // centred over the black view.
    auto *stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    m_view = new DefectPhotoZoomView;
    stack->addWidget(m_view, 0, 0);
    m_loadingSpinner = new ProgressSpinner(32, 3, AppPalette::white);
    stack->addWidget(m_loadingSpinner, 0, 0, Qt::AlignCenter);
    m_failure = new QLabel(QStringLiteral("Could not load this photo."));
    m_failure->setObjectName(QStringLiteral("photoLoadFailedLabel"));
    m_failure->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->hide();
    stack->addWidget(m_failure, 0, 0, Qt::AlignCenter);
    column->addWidget(area, 1);
    column->addWidget(rule());

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(AppSpacing::lg, 10, AppSpacing::lg, 10);
    footer->addStretch(1);
    m_footerDownload = new QPushButton(QStringLiteral("Download image"));
    m_footerDownload->setObjectName(QStringLiteral("photoDownloadImageButton"));
    m_footerDownload->setIcon(MaterialIcons::icon(QStringLiteral("download"), 18, Qt::white));
    // Enter starts the download.
    m_footerDownload->setDefault(true);
    connect(m_footerDownload, &QPushButton::clicked, this,
            &OfficeDefectPhotoViewerDialog::startDownload);
    footer->addWidget(m_footerDownload);
    column->addLayout(footer);

    // Without a parent a window of 1200 by 1000 is assumed, which gives the full 900 by 800.
    const QWidget *window = parent != nullptr ? parent->window() : nullptr;
    const QSize most = contentSizeFor(window != nullptr ? window->size() : QSize(1200, 1000));
    resize(most);
    // The opening size is also the largest, so the dialog can be made smaller but not bigger.
    setMaximumSize(most);

    const QString url = odpv::signedLinkOf(m_attachment);
    // With no link the failure shows straight away; no load runs and loadFinished is not emitted.
    if (url.isEmpty()) {
        m_loadingSpinner->hide();
        m_load = DefectPhotoLoad::failed;
        m_failure->show();
    } else {
        m_load = DefectPhotoLoad::loading;
        platform::runDetached(loadPicture(url), QStringLiteral("defect photo viewer load"));
    }
}

OfficeDefectPhotoViewerDialog::~OfficeDefectPhotoViewerDialog() = default;

// At most 900 by 800, and 48 less than the window on a side that is not above its limit: 1000 by
// 700 gives 900 by 652. A window under 48 would give a negative size, which becomes 0.
QSize OfficeDefectPhotoViewerDialog::contentSizeFor(QSize window)
{
    const int width = window.width() > 900 ? 900 : window.width() - 48;
    const int height = window.height() > 800 ? 800 : window.height() - 48;
    return {std::max(width, 0), std::max(height, 0)};
}

QCoro::Task<> OfficeDefectPhotoViewerDialog::loadPicture(QString url)
{
    // Closing and deleting the dialog does not stop the fetch; its result is then thrown away
    // here.
    QPointer<OfficeDefectPhotoViewerDialog> self(this);
    QImage image = co_await odpv::fetchDefectPicture(url);
    if (!self)
        co_return;
    // The spinner goes away on both outcomes, before the picture or the failure text appears.
    m_loadingSpinner->hide();
    if (image.isNull()) {
        m_load = DefectPhotoLoad::failed;
        m_failure->show();
    } else {
        m_load = DefectPhotoLoad::loaded;
        m_view->setImage(std::move(image));
    }
    // Sent last, so that a listener finds the state and the view already up to date.
    Q_EMIT loadFinished();
}

// The flag is set before the task starts, so a second call during the download does nothing.
void OfficeDefectPhotoViewerDialog::startDownload()
{
    if (m_downloading)
        return;
    m_downloading = true;
    showDownloading();
    platform::runDetached(download(), QStringLiteral("defect photo download"));
}

// Reads only m_downloading, so it has to be called after a change of that flag, both at the start
// and at the end.
void OfficeDefectPhotoViewerDialog::showDownloading()
{
    m_headerDownload->setEnabled(!m_downloading);
    m_footerDownload->setEnabled(!m_downloading);
    m_footerDownload->setText(m_downloading ? QStringLiteral("Downloading…")
                                            : QStringLiteral("Download image"));
}

QCoro::Task<> OfficeDefectPhotoViewerDialog::download()
{
    QPointer<OfficeDefectPhotoViewerDialog> self(this);
    // The window the message goes to, kept apart from the dialog that may close meanwhile.
    QPointer<QWidget> window = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    // Stays unset when the user cancels, and then no message is shown.
    std::optional<QString> message;
    // The handlers are tried in order. Cancelling comes first and says nothing, an application
    // error brings its own text, and other exceptions get the general network message.
    try {
        const QString path = co_await OfficeDefectPhotoDownloader::download(m_attachment);
        message = QStringLiteral("Downloaded ") + path;
    } catch (const ReportExportCancelled &) {
    } catch (const platform::Error &error) {
        message = QStringLiteral("Could not download photo: ") + error.message();
    } catch (const std::exception &) {
        message = QStringLiteral("Could not download photo: ")
            + OfficeDefectPhotoDownloader::networkFailureMessage;
    }
    // The flag, the buttons and the signal belong to the dialog, so they are touched only while it
    // exists.
    if (!self)
        co_return;
    if (message)
        platform::ui::showTransientMessage(window, *message);
    m_downloading = false;
    showDownloading();
    Q_EMIT downloadFinished();
}

// The context is used only before the wait, to find the window that will own the dialog; with no
// context nothing opens.
QCoro::Task<> showOfficeDefectPhotoViewer(QWidget *context, DefectAttachment attachment)
{
    QWidget *host = context != nullptr ? context->window() : nullptr;
    if (host == nullptr)
        co_return;
    auto *dialog = new OfficeDefectPhotoViewerDialog(std::move(attachment), host);
    // The window owns the dialog and may take it along when it is destroyed, so the pointer must
    // be able to turn null during the wait.
    const QPointer<QDialog> guarded(dialog);
    co_await platform::ui::openAndAwait(guarded);
    // A dialog that is still there is deleted from the event loop, after its own signal handlers
    // have returned.
    if (guarded)
        guarded->deleteLater();
}
