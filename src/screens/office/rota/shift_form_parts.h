#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "sites/depot.h"

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The parts a shift and a shift template are edited with alike: captions, hints and field
// errors, the tappable time rows and the exact-time picker behind them, the depot list, the
// custom note, the non-working window, the vehicle heading and chips, and Cancel and Save.
namespace ShiftFormParts {

QLabel *caption(const QString &text);
QLabel *hint(const QString &text, const char *name = nullptr);
// Hidden until showError gives it a message.
QLabel *fieldError(const char *name);
void showError(QLabel *label, const std::optional<QString> &text);

// A tappable row: the label at the left, the value at the right followed by a small icon, a
// clock or, without, a calendar-edit one.
QPushButton *fieldRow(const char *name, const QString &label, bool clock = false);
void setRow(QPushButton *row, const QString &label, const QString &value);
// "08:00", or "Not set".
QString timeText(const std::optional<QTime> &time);
// The time on the clock the system asks for: "08:00" on a 24-hour clock, the locale's own form
// without seconds ("8:00 AM") on a 12-hour one; or "Not set".
QString localTimeText(const std::optional<QTime> &time);

// "No depot" and the depots; a depot no longer offered stays listed under the name it was
// saved with. chosen hears each pick (none for "No depot").
QComboBox *depotCombo(const char *name, const QList<Depot> &depots,
                      const std::optional<QString> &depotId, const QString &savedName,
                      std::function<void(std::optional<QString>)> chosen);
QPlainTextEdit *customNote(const char *name);

// The non-working window: its caption and hint, the start and finish rows (with clocks or
// without) and the button that clears both, added to the layout.
struct NonWorkingRows
{
    QPushButton *start = nullptr;
    QPushButton *end = nullptr;
    QPushButton *clear = nullptr;
};
NonWorkingRows addNonWorkingRows(QVBoxLayout *layout, const char *startName, const char *endName,
                                 const char *clearName, bool clock);
// The times as HH:MM, or with systemFormat as the system writes them.
void setNonWorkingRows(const NonWorkingRows &rows, const std::optional<QTime> &start,
                       const std::optional<QTime> &end, bool systemFormat = false);

// "Break minutes": its caption, the minutes as typed and the field's error, added to the
// layout.
struct BreakField
{
    QLineEdit *edit = nullptr;
    QLabel *error = nullptr;
};
BreakField addBreakField(QVBoxLayout *layout, const char *editName, const char *errorName,
                         const QString &text);

// The vehicle caption and the line that says how allocating works.
void addVehicleHeading(QVBoxLayout *layout);
// The chips in a flowing row, or "No vehicles available." when there are none.
QWidget *vehiclePicker(const char *name, const QList<QPushButton *> &chips);
QPushButton *vehicleChip(const char *name, const QString &label, const QString &vehicleId);
// A tapped chip takes the vehicle, or lets it go when it was the one allocated.
void toggleVehicle(std::optional<QString> &vehicleId, const QString &tapped);

// The form's column in a frameless scroll area.
QScrollArea *scrollColumn(QWidget *column);
// "Cancel", which rejects the dialog, and the default button "Save" at the right; Save is
// returned.
QPushButton *addActions(QDialog *dialog, QVBoxLayout *outer, const char *cancelName,
                        const char *saveName);

// The four times of a form, each picked with the exact-time picker.
enum class TimeSlot { start, end, nonWorkingStart, nonWorkingEnd };
struct Times
{
    QTime start;
    QTime end;
    std::optional<QTime> nonWorkingStart;
    std::optional<QTime> nonWorkingEnd;
};
// Opens the picker for the slot on its time (a non-working time not yet set opens on the
// shift's own start or end); a picked time reaches store while the form is still alive.
QCoro::Task<> pickTime(QWidget *form, std::shared_ptr<bool> alive, TimeSlot slot, Times current,
                       std::function<void(QTime)> store);

template <typename Fields> void storeTime(Fields &fields, TimeSlot slot, QTime picked)
{
    switch (slot) {
    case TimeSlot::start:
        fields.start = picked;
        break;
    case TimeSlot::end:
        fields.end = picked;
        break;
    case TimeSlot::nonWorkingStart:
        fields.nonWorkingStart = picked;
        break;
    case TimeSlot::nonWorkingEnd:
        fields.nonWorkingEnd = picked;
        break;
    }
}

template <typename Fields> Times timesOf(const Fields &fields)
{
    return {fields.start, fields.end, fields.nonWorkingStart, fields.nonWorkingEnd};
}

} // namespace ShiftFormParts
