#include "platform/ui/dialog_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "platform/time/timer.h"

namespace platform::ui {

namespace dialog_shell_detail {

constexpr auto kPresentationProperty = "dialogShellPresentation";
constexpr auto kSheetHeightsProperty = "dialogShellSheetHeights";
constexpr auto kControllerName = "dialogShellController";
constexpr int kCornerRadius = 20;
constexpr int kHandleHeight = 20;
// The room between the frame and what it holds.
constexpr int kContentInset = 24;
// The backdrop's dimming, as the dialogs of the design draw it.
constexpr QRgb kBackdropColour = 0x88000000;
constexpr QRgb kFrameBorderColour = 0xFFD8E0E8;

// The dialogs the shell shows now, in the order they were shown (the last one is on top). Kept
// as plain objects: a dialog leaves the list while it is torn down, when it is a QDialog no more.
QList<QPointer<QObject>> &shownDialogs()
{
    static QList<QPointer<QObject>> shown;
    return shown;
}

// Takes the dialog off the list, with any that are gone.
void forgetShownDialog(const QObject *dialog)
{
    shownDialogs().removeIf(
        [dialog](const QPointer<QObject> &shown) { return shown.isNull() || shown == dialog; });
}

// The window a dialog sits over: its parent's window, which may itself be a dialog.
QWidget *hostWindowOf(const QDialog *dialog)
{
    QWidget *parent = dialog->parentWidget();
    return parent != nullptr ? parent->window() : nullptr;
}

// The program window under a stack of dialogs: every dialog, however deep, is placed in it.
QWidget *outermostWindowOf(const QDialog *dialog)
{
    QWidget *window = hostWindowOf(dialog);
    while (auto *over = qobject_cast<QDialog *>(window)) {
        QWidget *below = hostWindowOf(over);
        if (below == nullptr)
            break;
        window = below;
    }
    return window;
}

// The part of the window a dialog may cover, in global coordinates: all of it but the menu bar.
QRect usableArea(QWidget *window)
{
    QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        QMenuBar *bar = main->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
        if (bar != nullptr && bar->isVisible())
            area.setTop(area.top() + bar->height());
    }
    return area;
}

QPainterPath framePath(const QRectF &rect, DialogPresentation presentation)
{
    QPainterPath path;
    if (presentation == DialogPresentation::dialog) {
        path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
        return path;
    }
    // A sheet rounds only its top corners; its bottom edge sits on the window's.
    const qreal r = kCornerRadius;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

// A label's or button's "&" is text, not a keyboard mnemonic: no dialog of ours has one.
QString literalAmpersands(const QString &text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        literal.append(c);
        if (c != QLatin1Char('&'))
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            literal.append(text.at(++i));
            continue;
        }
        literal.append(QLatin1Char('&'));
    }
    return literal;
}

// A row of buttons at the end of a dialog's layout: its button box, or a row of push buttons
// and spacing. These stay below the scrolling contents, always inside the frame.
bool isButtonRow(QLayoutItem *item)
{
    if (QWidget *widget = item->widget())
        return qobject_cast<QDialogButtonBox *>(widget) != nullptr;
    QLayout *row = item->layout();
    if (row == nullptr || qobject_cast<QHBoxLayout *>(row) == nullptr || row->count() == 0)
        return false;
    bool anyButton = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *part = row->itemAt(i);
        if (part->spacerItem() != nullptr)
            continue;
        if (part->widget() == nullptr || qobject_cast<QAbstractButton *>(part->widget()) == nullptr)
            return false;
        anyButton = true;
    }
    return anyButton;
}

// Dims the window under a dialog and draws the dialog's shadow around where it sits.
class ShellBackdrop final : public QWidget
{
public:
    ShellBackdrop(QWidget *window, QDialog *dialog)
        : QWidget(window)
        , m_dialog(dialog)
    {
        setObjectName(QStringLiteral("dialogShellBackdrop"));
        setAttribute(Qt::WA_NoSystemBackground, true);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillRect(rect(), QColor::fromRgba(kBackdropColour));
        if (m_dialog.isNull() || !m_dialog->isVisible())
            return;
        const QRect frame(mapFromGlobal(m_dialog->geometry().topLeft()), m_dialog->size());
        painter.setPen(Qt::NoPen);
        for (int spread = 12; spread > 0; spread -= 2) {
            QColor shade(0x0F, 0x3D, 0x5C, 6 + (12 - spread) * 2);
            painter.setBrush(shade);
            const QRectF grown = QRectF(frame).adjusted(-spread, -spread + 6, spread, spread + 6);
            painter.drawRoundedRect(grown, kCornerRadius + spread, kCornerRadius + spread);
        }
    }

private:
    QPointer<QDialog> m_dialog;
};

// Tells its dialog's controller of every press (mouse, key or touch) inside the dialog.
class ShellPressWatcher final : public QObject
{
public:
    ShellPressWatcher(QObject *owner, QDialog *dialog, std::function<void()> pressed)
        : QObject(owner)
        , m_dialog(dialog)
        , m_pressed(std::move(pressed))
    { }

    Q_DISABLE_COPY_MOVE(ShellPressWatcher)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            if (isInDialog(watched))
                m_pressed();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool isInDialog(const QObject *watched) const
    {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        return widget != nullptr && m_dialog != nullptr
            && (widget == m_dialog || m_dialog->isAncestorOf(widget));
    }

    QPointer<QDialog> m_dialog;
    std::function<void()> m_pressed;
};

// Lays one dialog out in the shell and keeps it there. It lives as a child of the dialog, so it
// goes with it, and takes the backdrop along.
class ShellController final : public QObject
{
public:
    ShellController(QDialog *dialog, DialogPresentation presentation)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_dialogObject(dialog)
        , m_presentation(presentation)
    {
        setObjectName(QString::fromLatin1(kControllerName));
        m_requested = dialog->testAttribute(Qt::WA_Resized) ? dialog->size() : QSize();
        m_minimum = dialog->minimumSize();
        m_maximum = dialog->maximumSize();
        const QVariantList heights = dialog->property(kSheetHeightsProperty).toList();
        if (presentation == DialogPresentation::sheet && heights.size() == 3) {
            m_sheetShare = heights.at(0).toDouble();
            m_leastShare = heights.at(1).toDouble();
            m_mostShare = heights.at(2).toDouble();
        }
        dialog->setMinimumSize(0, 0);
        wrapContents();
        m_host = hostWindowOf(dialog);
        m_outer = outermostWindowOf(dialog);
        if (m_host)
            m_backdrop = new ShellBackdrop(m_host, dialog);
        dialog->installEventFilter(this);
        // Presses anywhere in the dialog: from the first one on, its buttons hold their place.
        qApp->installEventFilter(
            new ShellPressWatcher(this, dialog, [this] { m_holdButtons = true; }));
        if (m_host)
            m_host->installEventFilter(this);
        if (m_outer && m_outer != m_host)
            m_outer->installEventFilter(this);
    }

    ~ShellController() override
    {
        forgetShownDialog(m_dialogObject);
        delete m_backdrop.data();
    }

    Q_DISABLE_COPY_MOVE(ShellController)

    DialogPresentation presentation() const { return m_presentation; }

    // The message floats over the foot of the contents, just above the buttons: in the layout
    // it would push the buttons down, or grow the dialog, under a second tap.
    void showMessage(const QString &text, std::chrono::milliseconds duration)
    {
        if (m_message)
            m_message->deleteLater();
        auto *bar = new QFrame(m_dialog);
        bar->setObjectName(QStringLiteral("snackBar"));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 10, 16, 10);
        auto *label = new QLabel(text);
        label->setObjectName(QStringLiteral("dialogShellMessage"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        row->addWidget(label);
        m_message = bar;
        platform::Timer::singleShot(duration, bar, [bar] { bar->deleteLater(); });
        fitMessage();
        bar->show();
        bar->raise();
    }

    // Sizes and places the dialog in its window for what its contents ask now.
    void place()
    {
        if (m_dialog.isNull() || m_outer.isNull() || m_placing)
            return;
        m_placing = true;
        const QRect area = usableArea(m_outer);
        QSize wanted = wantedSize();
        QRect frame = dialogShellFrame(area, wanted, m_presentation);
        wanted.setHeight(wantedHeightAt(frame.width()));
        frame = dialogShellFrame(area, wanted, m_presentation);
        const bool held = m_holdButtons && m_presentation == DialogPresentation::dialog
            && m_dialog->isVisible();
        if (held)
            frame = heldFrame(area);
        if (m_sheetShare > 0)
            frame.setTop(area.bottom() + 1 - std::max(1, int(area.height() * m_sheetShare)));
        // A held frame keeps the width it was given, the scroll bar's room included.
        if (!held && frame.height() < wanted.height())
            frame = roomForScrollBar(area, frame);
        if (m_dialog->geometry() != frame)
            m_dialog->setGeometry(frame);
        fitBackdrop();
        fitMessage();
        m_placing = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared as the object it is: the dialog's events go on while its QWidget part is torn
        // down, when it is no longer a QDialog to cast to.
        if (watched == m_dialogObject)
            dialogEvent(event);
        else if (watched == m_content && event->type() == QEvent::LayoutRequest)
            placeLater();
        else if (watched == m_handle && m_sheetShare > 0 && dragEvent(event))
            return true;
        else if (watched == m_host || watched == m_outer) {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
                // A window that moved or changed size is a new place: centre again.
                m_holdButtons = false;
                placeLater();
            }
            // A widget the page adds to the window later would otherwise sit over the dimming.
            if (watched == m_host && event->type() == QEvent::ChildAdded)
                placeLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void dialogEvent(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::Show:
            m_holdButtons = false;
            forgetShownDialog(m_dialogObject);
            shownDialogs().append(m_dialogObject);
            place();
            if (m_backdrop) {
                fitBackdrop();
                m_backdrop->show();
                m_backdrop->raise();
            }
            break;
        case QEvent::Hide:
            forgetShownDialog(m_dialogObject);
            if (m_backdrop)
                m_backdrop->hide();
            break;
        case QEvent::Resize:
            fitMessage();
            [[fallthrough]];
        case QEvent::Move: {
            // Outside the rounded frame the dialog's window shows the page beneath (the
            // offscreen platform of the tests has no window shapes).
            if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
                const QPainterPath path = framePath(QRectF(m_dialog->rect()), m_presentation);
                m_dialog->setMask(QRegion(path.toFillPolygon().toPolygon()));
            }
            if (m_backdrop)
                m_backdrop->update();
            break;
        }
        case QEvent::Paint: {
            // Over the dialog's own background, under its contents: the white framed box.
            QPainter painter(m_dialog);
            painter.setRenderHint(QPainter::Antialiasing, true);
            const QRectF box = QRectF(m_dialog->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(QColor::fromRgba(kFrameBorderColour), 1));
            painter.setBrush(Qt::white);
            painter.drawPath(framePath(box, m_presentation));
            break;
        }
        default:
            break;
        }
    }

    // The handle's drag: the sheet's top follows the pointer within its shares; let go below
    // the least, it closes.
    bool dragEvent(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragging = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            m_draggedShare = m_sheetShare;
            return m_dragging;
        case QEvent::MouseMove: {
            if (!m_dragging || m_outer.isNull())
                return false;
            const QRect area = usableArea(m_outer);
            const double y = static_cast<QMouseEvent *>(event)->globalPosition().y();
            m_draggedShare = area.height() > 0 ? (area.bottom() + 1 - y) / area.height() : 0;
            m_sheetShare = std::clamp(m_draggedShare, m_leastShare, m_mostShare);
            place();
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!m_dragging)
                return false;
            m_dragging = false;
            if (m_draggedShare < m_leastShare && m_dialog)
                m_dialog->reject();
            return true;
        default:
            return false;
        }
    }

    void placeLater()
    {
        if (m_placeQueued)
            return;
        m_placeQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_placeQueued = false;
                if (m_dialog && m_dialog->isVisible())
                    place();
            },
            Qt::QueuedConnection);
    }

    void fitBackdrop()
    {
        if (m_backdrop && m_host) {
            m_backdrop->setGeometry(m_host->rect());
            if (m_dialog && m_dialog->isVisible())
                m_backdrop->raise();
        }
    }

    // What the frame adds to the contents' height: the sheet's handle and the button rows.
    int chromeHeight() const
    {
        int height = m_handle != nullptr ? kHandleHeight : 0;
        if (m_footer->isVisibleTo(m_dialog))
            height += m_footer->sizeHint().height();
        return height;
    }

    // Contents taller than the frame scroll, and a scroll bar that stands beside them takes its
    // width from them: the frame grows by it, as far as the window allows, so that contents that
    // fit across never scroll sideways as well.
    QRect roomForScrollBar(const QRect &area, QRect frame) const
    {
        if (m_scroll == nullptr)
            return frame;
        QScrollBar *bar = m_scroll->verticalScrollBar();
        if (bar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar))
            return frame;
        const int inset = area.width() < kPhoneShellWidth ? kPhoneShellInset : kDesktopShellInset;
        const int widest = std::max(0, area.width() - 2 * inset);
        const int width = std::min(widest, frame.width() + bar->sizeHint().width());
        if (width <= frame.width())
            return frame;
        frame.setLeft(area.left() + (area.width() - width) / 2);
        frame.setWidth(width);
        return frame;
    }

    QSize bounded(QSize wanted) const
    {
        if (m_requested.isValid())
            wanted = wanted.expandedTo(m_requested);
        return wanted.expandedTo(m_minimum).boundedTo(m_maximum);
    }

    QSize wantedSize() const
    {
        const QSize content = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
        int width = content.width();
        if (m_footer->isVisibleTo(m_dialog))
            width = std::max(width, m_footer->sizeHint().width());
        return bounded(QSize(width, content.height() + chromeHeight()));
    }

    // The height wanted at a frame's width. Wrapped text takes the lines it needs at that width:
    // the size hint guesses a width of its own, and the lines it counts there would pad every
    // row of a narrower dialog.
    int wantedHeightAt(int frameWidth) const
    {
        if (!m_content->hasHeightForWidth())
            return wantedSize().height();
        const int content = std::max(m_content->heightForWidth(frameWidth),
                                     m_content->minimumSizeHint().height());
        return bounded(QSize(0, content + chromeHeight())).height();
    }

    // Once the dialog is in use, what its contents ask later (a field's sentence showing or
    // going, a wrapped line more) changes its height at its top edge: the buttons along its
    // bottom stay under the finger that may press them again. Only the window's top edge makes
    // it give way, and the contents scroll from there.
    QRect heldFrame(const QRect &area) const
    {
        const QRect now = m_dialog->geometry();
        const bool phone = area.width() < kPhoneShellWidth;
        const int top = area.top() + (phone ? kPhoneShellInset : kDesktopShellInset);
        const int height = std::clamp(wantedHeightAt(now.width()), 0, now.bottom() + 1 - top);
        return QRect(now.left(), now.bottom() + 1 - height, now.width(), height);
    }

    void fitMessage()
    {
        if (!m_message || m_dialog.isNull())
            return;
        const int width = std::max(0, m_dialog->width() - 2 * kContentInset);
        const int height = m_message->hasHeightForWidth() ? m_message->heightForWidth(width)
                                                          : m_message->sizeHint().height();
        // From the dialog's height, not the footer's place: on a resize the layout moves the
        // footer only after this has run.
        const int bottom = m_footer->isVisibleTo(m_dialog)
            ? m_dialog->height() - m_footer->sizeHint().height()
            : m_dialog->height() - kContentInset;
        m_message->setGeometry(kContentInset, std::max(0, bottom - height), width, height);
        m_message->raise();
    }

    // A dialog's own scrolling body would scroll inside the shell's, squeezed to a short inner
    // box: its contents take its place and the shell scrolls them all.
    static void unwrapBodyScrolls(QLayout *own)
    {
        for (int i = 0; i < own->count(); ++i) {
            auto *scroll = qobject_cast<QScrollArea *>(own->itemAt(i)->widget());
            if (scroll == nullptr || !scroll->widgetResizable() || scroll->widget() == nullptr)
                continue;
            QWidget *body = scroll->takeWidget();
            // A scrolling box fills its body with the window colour; the frame's white shows.
            body->setAutoFillBackground(false);
            delete own->replaceWidget(scroll, body);
            delete scroll;
        }
    }

    // Moves the dialog's own layout into a scrolling box and keeps its button rows below it.
    void wrapContents()
    {
        QDialog *dialog = m_dialog.data();
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            button->setText(literalAmpersands(button->text()));

        m_content = new QWidget;
        m_content->setObjectName(QStringLiteral("dialogShellContent"));
        QLayout *own = dialog->layout();
        QList<QLayoutItem *> rows;
        if (own != nullptr) {
            // Taking the layout over moves the dialog's widgets into the scrolling box.
            m_content->setLayout(own);
            for (int i = own->count() - 1; i >= 0; --i) {
                QLayoutItem *item = own->itemAt(i);
                if (item->spacerItem() != nullptr)
                    continue;
                if (!isButtonRow(item))
                    break;
                rows.prepend(own->takeAt(i));
            }
            unwrapBodyScrolls(own);
        }

        auto *frame = new QVBoxLayout;
        frame->setContentsMargins(0, 0, 0, 0);
        frame->setSpacing(0);
        if (m_presentation == DialogPresentation::sheet) {
            m_handle = new QWidget;
            m_handle->setObjectName(QStringLiteral("dialogShellHandle"));
            m_handle->setFixedHeight(kHandleHeight);
            auto *handleRow = new QHBoxLayout(m_handle);
            handleRow->setContentsMargins(0, 8, 0, 8);
            auto *bar = new QFrame;
            bar->setFixedSize(36, 4);
            bar->setStyleSheet(QStringLiteral("background: #C5CED8; border-radius: 2px;"));
            handleRow->addWidget(bar, 0, Qt::AlignHCenter);
            frame->addWidget(m_handle);
            if (m_sheetShare > 0) {
                m_handle->setCursor(Qt::SizeVerCursor);
                m_handle->installEventFilter(this);
            }
        }

        m_scroll = new QScrollArea;
        m_scroll->setObjectName(QStringLiteral("dialogShellScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        // The box only scrolls: the dialog's first field keeps the focus it opens with.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea#dialogShellScroll,"
                                               " QWidget#dialogShellContent"
                                               " { background: transparent; }"));
        m_scroll->setWidget(m_content);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_content->setAutoFillBackground(false);
        m_content->installEventFilter(this);
        frame->addWidget(m_scroll, 1);

        m_footer = new QWidget;
        m_footer->setObjectName(QStringLiteral("dialogShellFooter"));
        m_footerLayout = new QVBoxLayout(m_footer);
        m_footerLayout->setContentsMargins(kContentInset, 8, kContentInset, 16);
        m_footerLayout->setSpacing(8);
        for (QLayoutItem *row : rows) {
            if (QWidget *widget = row->widget()) {
                m_footerLayout->addWidget(widget);
                delete row;
            } else if (QLayout *layout = row->layout()) {
                m_footerLayout->addLayout(layout);
            }
        }
        m_footer->setVisible(!rows.isEmpty());
        frame->addWidget(m_footer);
        if (own != nullptr) {
            // Clear of the rounded corners, whatever the dialog's own margins; the button rows
            // no longer pad the bottom of the scrolling box.
            QMargins margins = own->contentsMargins();
            margins.setLeft(std::max(margins.left(), kContentInset));
            margins.setRight(std::max(margins.right(), kContentInset));
            margins.setTop(std::max(margins.top(), m_handle != nullptr ? 4 : kContentInset));
            margins.setBottom(rows.isEmpty() ? std::max(margins.bottom(), kContentInset) : 4);
            own->setContentsMargins(margins);
        }
        dialog->setLayout(frame);
    }

    QPointer<QDialog> m_dialog;
    QObject *m_dialogObject;
    DialogPresentation m_presentation;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_outer;
    QPointer<ShellBackdrop> m_backdrop;
    QWidget *m_content = nullptr;
    QWidget *m_handle = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_footer = nullptr;
    QVBoxLayout *m_footerLayout = nullptr;
    QPointer<QFrame> m_message;
    QSize m_requested;
    QSize m_minimum;
    QSize m_maximum;
    // A sheet of set heights: its share of the window now and its bounds; 0: as tall as its
    // contents ask.
    double m_sheetShare = 0;
    double m_leastShare = 0;
    double m_mostShare = 0;
    double m_draggedShare = 0;
    bool m_dragging = false;
    bool m_placing = false;
    bool m_placeQueued = false;
    bool m_holdButtons = false;
};

ShellController *controllerOf(QDialog *dialog)
{
    if (dialog == nullptr)
        return nullptr;
    QObject *found = dialog->findChild<QObject *>(QString::fromLatin1(kControllerName),
                                                  Qt::FindDirectChildrenOnly);
    return dynamic_cast<ShellController *>(found);
}

} // namespace dialog_shell_detail

QRect dialogShellFrame(const QRect &area, const QSize &wanted, DialogPresentation presentation)
{
    const bool phone = area.width() < kPhoneShellWidth;
    const int inset = phone ? kPhoneShellInset : kDesktopShellInset;
    if (presentation == DialogPresentation::sheet) {
        const int width = phone
            ? area.width()
            : std::min(area.width() - 2 * inset, std::max(kDesktopSheetWidth, wanted.width()));
        const int tallest = int(area.height() * kSheetHeightShare);
        const int height = std::clamp(wanted.height(), std::min(120, tallest), tallest);
        return QRect(area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width,
                     height);
    }
    const int widest = std::max(0, area.width() - 2 * inset);
    const int tallest = std::max(0, area.height() - 2 * inset);
    const int width = phone ? widest : std::clamp(wanted.width(), std::min(320, widest), widest);
    const int height = std::min(wanted.height(), tallest);
    return QRect(area.left() + (area.width() - width) / 2,
                 area.top() + (area.height() - height) / 2, width, height);
}

void setSheetHeights(QDialog *dialog, double opening, double least, double most)
{
    if (dialog != nullptr)
        dialog->setProperty(dialog_shell_detail::kSheetHeightsProperty,
                            QVariantList({opening, least, most}));
}

void setDialogPresentation(QDialog *dialog, DialogPresentation presentation)
{
    if (dialog != nullptr)
        dialog->setProperty(dialog_shell_detail::kPresentationProperty,
                            presentation == DialogPresentation::sheet ? QStringLiteral("sheet")
                                                                      : QStringLiteral("dialog"));
}

void openInShell(QDialog *dialog)
{
    using namespace dialog_shell_detail;
    if (dialog == nullptr)
        return;
    // A dialog living as a layer of its window (the pickers' sheets) lays itself out and dims
    // the page itself: the shell's frame, scrolling box and backdrop laid over it would lie
    // over its rows and take every press meant for them.
    if (!dialog->isWindow()) {
        dialog->open();
        return;
    }
    if (controllerOf(dialog) == nullptr && dialog->parentWidget() != nullptr) {
        const DialogPresentation presentation
            = dialog->property(kPresentationProperty).toString() == QLatin1String("sheet")
            ? DialogPresentation::sheet
            : DialogPresentation::dialog;
        // The shell draws the frame; the window system draws none around it.
        if (!dialog->isVisible())
            dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
        new ShellController(dialog, presentation);
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

QDialog *topmostShellDialog(QWidget *window)
{
    using namespace dialog_shell_detail;
    if (window == nullptr)
        return nullptr;
    QWidget *target = window->window();
    const QList<QPointer<QObject>> shown = shownDialogs();
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        auto *dialog = qobject_cast<QDialog *>(it->data());
        if (dialog == nullptr || !dialog->isVisible())
            continue;
        for (QWidget *over = dialog; over != nullptr;) {
            if (over == target)
                return dialog;
            auto *overDialog = qobject_cast<QDialog *>(over);
            over = overDialog != nullptr ? hostWindowOf(overDialog) : nullptr;
        }
    }
    return nullptr;
}

bool showShellMessage(QDialog *dialog, const QString &text, std::chrono::milliseconds duration)
{
    dialog_shell_detail::ShellController *controller = dialog_shell_detail::controllerOf(dialog);
    if (controller == nullptr)
        return false;
    controller->showMessage(text, duration);
    return true;
}

void revealInDialog(QWidget *widget)
{
    for (QWidget *up = widget; up != nullptr; up = up->parentWidget()) {
        auto *scroll = qobject_cast<QScrollArea *>(up);
        if (scroll == nullptr || scroll->objectName() != QLatin1String("dialogShellScroll"))
            continue;
        // A message shown just now has its place only once the layout has run.
        if (QWidget *content = scroll->widget(); content && content->layout())
            content->layout()->activate();
        scroll->ensureWidgetVisible(widget, 16, 24);
        return;
    }
}

} // namespace platform::ui
