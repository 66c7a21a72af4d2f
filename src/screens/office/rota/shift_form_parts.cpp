/*
 * Builds the widgets that shift forms share and fills them with values, but keeps no form state of
 * its own. Builders return widgets without a parent or add them to the caller's layout, which then
 * owns them. The caller keeps the values and connects the taps, then passes changed values back
 * through the setters to redraw the rows. Object names matter beyond styling, since a row's label
 * and value are found again by name when it is updated. Picking a time is a coroutine that hands
 * its result to a callback, provided the form still exists.
 */
#include "screens/office/rota/shift_form_parts.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/ui/app_theme.h"
#include "platform/time/date_time.h"
#include "widgets/flow_layout.h"
#include "widgets/office_exact_time_picker.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace ShiftFormParts {

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, AppType::label, AppWeight::semiBold, AppPalette::slate);
    return label;
}

// Without a name the label keeps an empty object name; the null test is needed because
// QString::fromLatin1 would otherwise give it an empty one to set.
QLabel *hint(const QString &text, const char *name)
{
    QLabel *label
        = OfficeFonts::wrappedLabel(text, AppType::caption, AppWeight::regular, AppPalette::slate);
    if (name != nullptr)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel *fieldError(const char *name)
{
    auto *label = new QLabel;
    // Plain text makes a message containing angle brackets or other markup appear literally
    // instead of being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::red)));
    label->hide();
    return label;
}

// Visibility follows whether a message is present, not its length: no value clears and hides the
// label, while a present but empty string still shows it, blank.
void showError(QLabel *label, const std::optional<QString> &text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

// The returned row has an empty value until setRow fills it, and its click is not connected here.
// The two inner labels carry fixed object names that setRow searches for, so renaming one here
// without changing it there would silently stop the updates.
QPushButton *fieldRow(const char *name, const QString &label, bool clock)
{
    auto *button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(label);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setProperty("rowLabel", label);
    button->setMinimumHeight(40);
    // The label at the left; the value and its icon at the right, as one tappable row.
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(AppSpacing::md, 6, AppSpacing::md, 6);
    line->setSpacing(AppSpacing::sm);
    auto *caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("fieldRowLabel"));
    caption->setTextFormat(Qt::PlainText);
    // The child labels cover much of the button. Letting mouse events pass through them means a
    // press on the text, the value or the icon still clicks the row.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    OfficeFonts::apply(caption, AppType::body, AppWeight::regular, AppPalette::ink);
    line->addWidget(caption);
    line->addStretch(1);
    auto *value = new QLabel;
    value->setObjectName(QStringLiteral("fieldRowValue"));
    value->setTextFormat(Qt::PlainText);
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    OfficeFonts::apply(value, AppType::body, AppWeight::semiBold, AppPalette::ink);
    line->addWidget(value);
    QLabel *icon
        = AppTheme::iconLabel(clock ? QStringLiteral("schedule") : QStringLiteral("edit_calendar"),
                              16, AppPalette::slate);
    icon->setObjectName(QStringLiteral("fieldRowIcon"));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(icon);
    return button;
}

// Updates what is seen and what assistive technology reads together, so the two don't drift apart.
// The inner labels are looked up on each call, and one that is not found is skipped.
void setRow(QPushButton *row, const QString &label, const QString &value)
{
    row->setProperty("rowLabel", label);
    row->setAccessibleName(label);
    row->setAccessibleDescription(value);
    if (auto *caption = row->findChild<QLabel *>(QStringLiteral("fieldRowLabel")))
        caption->setText(label);
    if (auto *shown = row->findChild<QLabel *>(QStringLiteral("fieldRowValue")))
        shown->setText(value);
}

QString timeText(const std::optional<QTime> &time)
{
    return time ? platform::time::clockText(*time) : QStringLiteral("Not set");
}

QString localTimeText(const std::optional<QTime> &time)
{
    if (!time)
        return QStringLiteral("Not set");
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // On a 24-hour clock a time reads HH:MM as on every other page; the short form of some
    // locales (the C locale's among them) carries seconds that a time chosen to the minute has
    // none of.
    if (!format.contains(QLatin1Char('a'), Qt::CaseInsensitive))
        return platform::time::clockText(*time);
    // Drops the seconds along with a colon or dot before them, so "h:mm:ss AP" becomes "h:mm AP".
    // A format without seconds passes through unchanged.
    format.remove(QRegularExpression(QStringLiteral("[:.]?s{1,2}")));
    return locale.toString(*time, format);
}

QComboBox *depotCombo(const char *name, const QList<Depot> &depots,
                      const std::optional<QString> &depotId, const QString &savedName,
                      std::function<void(std::optional<QString>)> chosen)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setAccessibleName(QStringLiteral("Depot"));
    // Added without item data. That leaves its data invalid, which the pick handler below turns
    // into no depot.
    combo->addItem(QStringLiteral("No depot"));
    for (const Depot &depot : depots)
        combo->addItem(depot.name, depot.id);
    // Without this extra entry a saved depot missing from the list would give index -1 below and
    // the combo would look blank. With two depots offered and a third one saved, the saved one
    // lands at index 3, after "No depot" and the two.
    if (depotId && combo->findData(*depotId) < 0)
        combo->addItem(savedName, *depotId);
    combo->setCurrentIndex(depotId ? combo->findData(*depotId) : 0);
    // The activated signal comes from a user's pick, not from setCurrentIndex, so the initial
    // selection never reaches chosen. The combo is also the connection's context, so the callback
    // is dropped along with it.
    QObject::connect(
        combo, &QComboBox::activated, combo, [combo, chosen = std::move(chosen)](int index) {
            const QVariant value = combo->itemData(index);
            chosen(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
        });
    return combo;
}

QPlainTextEdit *customNote(const char *name)
{
    auto *note = new QPlainTextEdit;
    note->setObjectName(QString::fromLatin1(name));
    note->setAccessibleName(QStringLiteral("Custom note"));
    note->setPlaceholderText(QStringLiteral("Custom note"));
    // Tab moves on to the next field instead of typing a tab character into the note.
    note->setTabChangesFocus(true);
    // Room for two lines of text plus 16 pixels for margins and frame: a line spacing of 15 gives
    // a height of 46.
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 2 + 16);
    return note;
}

// The layout takes ownership of the rows, and the returned struct just points at them. The caller
// connects the three buttons and calls setNonWorkingRows to give the rows their values and decide
// whether the clear button shows.
NonWorkingRows addNonWorkingRows(QVBoxLayout *layout, const char *startName, const char *endName,
                                 const char *clearName, bool clock)
{
    layout->addWidget(caption(QStringLiteral("Non-working time")));
    layout->addWidget(
        hint(QStringLiteral("Specific start and finish. Still counts as worked hours.")));
    NonWorkingRows rows;
    rows.start = fieldRow(startName, QStringLiteral("Non-working start"), clock);
    rows.end = fieldRow(endName, QStringLiteral("Non-working finish"), clock);
    layout->addWidget(rows.start);
    layout->addWidget(rows.end);
    rows.clear = new QPushButton(QStringLiteral("Clear non-working time"));
    rows.clear->setObjectName(QString::fromLatin1(clearName));
    rows.clear->setProperty("variant", QStringLiteral("text"));
    layout->addWidget(rows.clear, 0, Qt::AlignLeft);
    return rows;
}

void setNonWorkingRows(const NonWorkingRows &rows, const std::optional<QTime> &start,
                       const std::optional<QTime> &end, bool systemFormat)
{
    const auto text = systemFormat ? localTimeText : timeText;
    setRow(rows.start, QStringLiteral("Non-working start"), text(start));
    setRow(rows.end, QStringLiteral("Non-working finish"), text(end));
    // Tests whether a time is present, not what it is, so midnight counts as set. One time of the
    // pair is enough to offer clearing.
    rows.clear->setVisible(start || end);
}

BreakField addBreakField(QVBoxLayout *layout, const char *editName, const char *errorName,
                         const QString &text)
{
    layout->addWidget(caption(QStringLiteral("Break minutes")));
    BreakField field;
    field.edit = new QLineEdit(text);
    field.edit->setObjectName(QString::fromLatin1(editName));
    field.edit->setAccessibleName(QStringLiteral("Break minutes"));
    // This hint steers on-screen keyboards and does not restrict input. No validator is set, so
    // the text can hold something other than digits, and code reading it has to cope with that.
    field.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(field.edit);
    field.error = fieldError(errorName);
    layout->addWidget(field.error);
    return field;
}

void addVehicleHeading(QVBoxLayout *layout)
{
    layout->addWidget(caption(QStringLiteral("Vehicle")));
    layout->addWidget(hint(QStringLiteral("Tap a registration to allocate it. Leave none selected "
                                          "so the driver can take any vehicle.")));
}

// Adding the chips to the flow makes them children of the holder, so they are destroyed with it. A
// caller that keeps pointers to them must not use them after the holder is gone.
QWidget *vehiclePicker(const char *name, const QList<QPushButton *> &chips)
{
    auto *holder = new QWidget;
    holder->setObjectName(QString::fromLatin1(name));
    if (chips.isEmpty()) {
        auto *none = OfficeLayouts::column(holder);
        none->addWidget(hint(QStringLiteral("No vehicles available.")));
        return holder;
    }
    auto *flow = new FlowLayout(holder, 8, 8);
    for (QPushButton *chip : chips)
        flow->addWidget(chip);
    return holder;
}

// A checkable button flips its own state when clicked, and no group ties the chips together, so
// checking one does not uncheck another. The form can match the vehicleId property against its
// allocated vehicle to set the checks.
QPushButton *vehicleChip(const char *name, const QString &label, const QString &vehicleId)
{
    auto *chip = new QPushButton(label);
    chip->setObjectName(QString::fromLatin1(name));
    chip->setCheckable(true);
    chip->setProperty("vehicleId", vehicleId);
    OfficeChips::applyChoiceStyle(chip);
    return chip;
}

void toggleVehicle(std::optional<QString> &vehicleId, const QString &tapped)
{
    // An empty optional never equals a string, so the first tap always allocates. With "a"
    // allocated, tapping "a" again clears it, while tapping "b" replaces it.
    if (vehicleId == tapped)
        vehicleId.reset();
    else
        vehicleId = tapped;
}

QScrollArea *scrollColumn(QWidget *column)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(column);
    // Lets the column widen and grow with the viewport rather than stay at its size hint; the
    // scroll area owns the column from setWidget on.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

// Cancel is connected here but Save is not: the caller connects the returned button, since saving
// differs from form to form. Being the default button, Save also answers Enter in the dialog.
QPushButton *addActions(QDialog *dialog, QVBoxLayout *outer, const char *cancelName,
                        const char *saveName)
{
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QString::fromLatin1(cancelName));
    cancel->setProperty("variant", QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QString::fromLatin1(saveName));
    save->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(save);
    outer->addLayout(actions);
    return save;
}

// The arguments are taken by value because the coroutine outlives the call that started it, and
// references to the caller's locals would dangle once it suspends. The alive flag is shared for
// the same reason: it can still be read after the form is destroyed.
QCoro::Task<> pickTime(QWidget *form, std::shared_ptr<bool> alive, TimeSlot slot, Times current,
                       std::function<void(QTime)> store)
{
    QTime initial = current.start;
    QString title = QStringLiteral("Start time");
    switch (slot) {
    case TimeSlot::start:
        break;
    case TimeSlot::end:
        initial = current.end;
        title = QStringLiteral("End time");
        break;
    case TimeSlot::nonWorkingStart:
        // With a shift from 08:00 and no non-working start yet, the picker opens on 08:00; once
        // 12:30 is stored, it opens on 12:30.
        initial = current.nonWorkingStart.value_or(current.start);
        title = QStringLiteral("Non-working start");
        break;
    case TimeSlot::nonWorkingEnd:
        initial = current.nonWorkingEnd.value_or(current.end);
        title = QStringLiteral("Non-working finish");
        break;
    }
    const std::optional<QTime> picked = co_await showOfficeExactTimePicker(form, initial, title);
    // The form may have been destroyed while the picker was open, so the flag is tested before
    // store runs, as the callback may reach into the form. A cancelled picker leaves the stored
    // time as it was.
    if (!*alive || !picked)
        co_return;
    store(*picked);
}

} // namespace ShiftFormParts
