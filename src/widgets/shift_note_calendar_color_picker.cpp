/*
 * Offers a fixed palette of calendar colours as swatches, a small box showing one colour, and a
 * dialog built around the swatches. Colours travel as optional ARGB values; an empty one stands
 * for the default, which is painted with kDefaultColor but still reported as empty. In the dialog,
 * the picker's callback stores the selection and accepts, and the waiting coroutine then returns
 * what was stored.
 */
#include "widgets/shift_note_calendar_color_picker.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/ui/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"

namespace {

// Shared by the ring of a selected swatch and the focus outline of the colour box.
const QColor kCalendarColorRing{0x1F, 0x29, 0x37};

// One circle of the palette, ringed while it is the current colour.
class CalendarColorSwatch final : public QAbstractButton
{
public:
    CalendarColorSwatch(quint32 drawn, bool selected, const QString &tooltip)
        : m_drawn(drawn)
    {
        setObjectName(QStringLiteral("calendarColorSwatch"));
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        // The circle measurements in paintEvent() assume this size, so the two have to change
        // together.
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outlines are nested so that they do not overlap. The fill is 24 px wide, radius 12;
        // the selection ring has radius 13 with a 2 px pen, covering 12 to 14; the focus outline
        // has radius 15.5 with a 1 px pen, covering 15 to 16, the edge of the 32 px widget.
        const QRectF circle(2, 2, 28, 28);
        painter.setPen(Qt::NoPen);
        // The value is read as ARGB, alpha included: 0xFF2563EB is opaque with red 0x25, green
        // 0x63 and blue 0xEB.
        painter.setBrush(QColor::fromRgba(m_drawn));
        painter.drawEllipse(circle.adjusted(2, 2, -2, -2));
        if (isChecked()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(kCalendarColorRing, 2));
            painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(AppPalette::brandBlue, 1, Qt::DotLine));
            painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    quint32 m_drawn;
};

} // namespace

QList<std::optional<quint32>> ShiftNoteCalendarColorPalette::swatches()
{
    // The default green is not listed as a value of its own; it is reachable only through the
    // empty first entry.
    return {std::nullopt, 0xFF2563EB, 0xFF0891B2, 0xFF0F766E, 0xFF65A30D, 0xFFCA8A04,
            0xFFEA580C,   0xFFDC2626, 0xFFDB2777, 0xFF7C3AED, 0xFF4F46E5, 0xFF475569};
}

ShiftNoteCalendarColorPicker::ShiftNoteCalendarColorPicker(
    std::optional<quint32> current, std::function<void(std::optional<quint32>)> onChosen,
    QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarColorPicker"));
    auto *flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The swatch handlers share this one callback object instead of each copying the function and
    // what it captured.
    const auto chosen
        = std::make_shared<std::function<void(std::optional<quint32>)>>(std::move(onChosen));
    for (const std::optional<quint32> &value : ShiftNoteCalendarColorPalette::swatches()) {
        // Two empty optionals are equal, so no current colour selects Default. A colour outside
        // the palette selects nothing, and that includes an explicit 0xFF16A34A, although Default
        // is drawn in it.
        const bool selected = value == current;
        auto *swatch = new CalendarColorSwatch(
            value.value_or(ShiftNoteCalendarColorPalette::kDefaultColor), selected,
            value ? QStringLiteral("Calendar colour") : QStringLiteral("Default"));
        swatch->setProperty("calendarColor", value ? QVariant::fromValue(*value) : QVariant());
        connect(swatch, &QAbstractButton::clicked, this, [chosen, value] {
            // Calling an empty std::function would throw, so a picker without a callback ignores
            // the tap.
            if (*chosen)
                (*chosen)(value);
        });
        // Appended in palette order, so an index here matches the index in swatches().
        m_swatches.append(swatch);
        flow->addWidget(swatch);
    }
}

ShiftNoteCalendarColorPicker::~ShiftNoteCalendarColorPicker() = default;

ShiftNoteCalendarColorBox::ShiftNoteCalendarColorBox(std::optional<quint32> color,
                                                     std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("calendarColorBox"));
    setToolTip(QStringLiteral("Calendar colour"));
    setAccessibleName(QStringLiteral("Calendar colour"));
    setFixedSize(36, 36);
    // Without a callback the box still shows its tooltip: it is left enabled but unfocusable.
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
}

ShiftNoteCalendarColorBox::~ShiftNoteCalendarColorBox() = default;

void ShiftNoteCalendarColorBox::setColor(std::optional<quint32> color)
{
    // Only schedules a repaint; the tap callback is not run.
    m_color = color;
    update();
}

void ShiftNoteCalendarColorBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half pixel inset keeps the antialiased edge inside the widget. The same path serves the
    // fill and the focus outline.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(
        path, QColor::fromRgba(m_color.value_or(ShiftNoteCalendarColorPalette::kDefaultColor)));
    if (hasFocus()) {
        // A new painter has no brush, so drawPath strokes the outline and leaves the fill visible.
        painter.setPen(QPen(kCalendarColorRing, 2));
        painter.drawPath(path);
    }
}

QCoro::Task<std::optional<ShiftNoteCalendarColorSelection>>
showShiftNoteCalendarColorDialog(QWidget *parent, QString name, std::optional<quint32> current)
{
    // Without a parent no dialog is opened, and the caller sees the same result as a cancel.
    if (parent == nullptr)
        co_return std::nullopt;
    // Guarded because the parent owns the dialog and may delete it while the answer is awaited.
    QPointer<QDialog> dialog(new QDialog(parent));
    dialog->setObjectName(QStringLiteral("calendarColorDialog"));
    dialog->setWindowTitle(name);
    // Shared between the picker's callback and this coroutine, so the selection can still be read
    // if the dialog has gone.
    const auto chosen = std::make_shared<std::optional<ShiftNoteCalendarColorSelection>>();
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(name);
    title->setObjectName(QStringLiteral("calendarColorTitleLabel"));
    OfficeFonts::apply(title, 18, AppWeight::bold, AppPalette::ink);
    layout->addWidget(title);
    QLabel *hint = OfficeFonts::wrappedLabel(
        QStringLiteral("Jobs with this type use the colour on the calendar."), AppType::label,
        AppWeight::regular, AppPalette::slate);
    hint->setFixedWidth(280);
    layout->addWidget(hint);
    // A plain pointer is enough for the callback: the picker sits inside the dialog and cannot
    // outlive it.
    QDialog *raw = dialog.data();
    auto *picker
        = new ShiftNoteCalendarColorPicker(current, [raw, chosen](std::optional<quint32> value) {
              *chosen = ShiftNoteCalendarColorSelection{value};
              // Accepting ends the dialog, so the selection has to be stored first.
              raw->accept();
          });
    picker->setFixedWidth(280);
    layout->addWidget(picker);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("calendarColorCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
    layout->addLayout(actions);
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog);
    std::optional<ShiftNoteCalendarColorSelection> result;
    // An empty answer does not equal Accepted, so it leaves the result empty just as a cancel
    // does. A tap on Default gives a selection that holds no colour, which is not the same as no
    // selection.
    if (answer == QDialog::Accepted)
        result = *chosen;
    // Deletion waits for the event loop, since the coroutine may be resumed from within one of the
    // dialog's own calls.
    if (dialog)
        dialog->deleteLater();
    co_return result;
}
