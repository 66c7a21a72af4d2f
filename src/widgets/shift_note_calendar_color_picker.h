#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// A job type's calendar colour: what the colour dialog hands back. Holding none means
// "Default" was chosen; no selection at all means the dialog was cancelled.
struct ShiftNoteCalendarColorSelection
{
    std::optional<quint32> color;

    bool operator==(const ShiftNoteCalendarColorSelection &) const = default;
};

namespace ShiftNoteCalendarColorPalette {

inline constexpr quint32 kDefaultColor = 0xFF16A34A;
// The palette in display order; none first, drawn as the default green.
QList<std::optional<quint32>> swatches();

} // namespace ShiftNoteCalendarColorPalette

// The twelve swatches in wrapping rows, the one equal to the current colour ringed; a tap
// reports the swatch's value.
class ShiftNoteCalendarColorPicker final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftNoteCalendarColorPicker)

public:
    ShiftNoteCalendarColorPicker(std::optional<quint32> current,
                                 std::function<void(std::optional<quint32>)> onChosen,
                                 QWidget *parent = nullptr);
    ~ShiftNoteCalendarColorPicker() override;

    QList<QAbstractButton *> swatchButtons() const { return m_swatches; }

private:
    QList<QAbstractButton *> m_swatches;
};

// A rounded square in a job type's colour (the default green when none); tapping it runs the
// callback, when there is one.
class ShiftNoteCalendarColorBox final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftNoteCalendarColorBox)

public:
    ShiftNoteCalendarColorBox(std::optional<quint32> color, std::function<void()> onTap = {},
                              QWidget *parent = nullptr);
    ~ShiftNoteCalendarColorBox() override;

    void setColor(std::optional<quint32> color);
    std::optional<quint32> color() const { return m_color; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<quint32> m_color;
    std::function<void()> m_onTap;
};

// The colour dialog, titled with the name, over the parent's window: the selection of the
// swatch tapped, or none when it is cancelled or dismissed.
QCoro::Task<std::optional<ShiftNoteCalendarColorSelection>>
showShiftNoteCalendarColorDialog(QWidget *parent, QString name, std::optional<quint32> current);
