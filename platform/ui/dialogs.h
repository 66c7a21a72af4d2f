#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::ui {

// How a dialog's action is drawn: a flat text button, a filled one (the main answer) or a filled
// red one (an answer that throws something away).
enum class DialogActionStyle { text, filled, destructive };

struct DialogAction
{
    QString label{};
    DialogActionStyle style = DialogActionStyle::text;
    // The option that holds now, in a list of options: drawn ticked, so a change is made from it.
    bool current = false;
};

// How the actions are laid out: a row of buttons aligned right, or a list of options one
// below the other (a choice among several).
enum class DialogLayout { buttonRow, optionList };

// A question with its answers, shown in the order given (in a row, the main answer last, on the
// right).
struct DialogRequest
{
    QString title{};
    QString text{};
    QList<DialogAction> actions{};
    DialogLayout layout = DialogLayout::buttonRow;
};

// A yes-or-no question: only the confirming action answers yes.
struct ConfirmRequest
{
    QString title{};
    QString text{};
    QString confirmLabel{};
    QString cancelLabel = QStringLiteral("Cancel");
    DialogActionStyle confirmStyle = DialogActionStyle::filled;
};

// A calendar day to pick within bounds (both inclusive), opening on the initial day (clamped
// into them). The help text, when given, is shown above the calendar.
struct DatePickRequest
{
    QString title{};
    QDate initial{};
    QDate first{};
    QDate last{};
    QString helpText{};
};

// A wall-clock time to pick; what it means (which day, which zone) is the caller's.
struct TimePickRequest
{
    QTime initial{};
    QString helpText{};
};

// A question answered with text: one line, or a box of several lines.
struct TextPromptRequest
{
    QString title{};
    QString label{};
    QString hint{};
    int lines = 1;
    QString text{};
    QString cancelLabel = QStringLiteral("Cancel");
    QString confirmLabel = QStringLiteral("Save");
};

// Questions a coroutine awaits. Screens hold one of these rather than building dialogs
// themselves, so tests can answer them from a script.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // The index of the action chosen; none when the dialog was dismissed (Escape, closed, or its
    // window went away before an answer).
    virtual QCoro::Task<std::optional<int>> ask(DialogRequest request) = 0;
    // The day picked; none when cancelled or dismissed.
    virtual QCoro::Task<std::optional<QDate>> pickDate(DatePickRequest request) = 0;
    // The text as typed when confirmed; none when cancelled or dismissed.
    virtual QCoro::Task<std::optional<QString>> promptText(TextPromptRequest request) = 0;

    // True only through the confirming action; cancelling or dismissing is no.
    QCoro::Task<bool> confirm(ConfirmRequest request);
    // The index of the option chosen; none when cancelled or dismissed. The options are listed
    // one below the other, the cancel action after them.
    QCoro::Task<std::optional<int>> choose(QString title, QStringList options,
                                           QString cancelLabel = QStringLiteral("Cancel"));
    // The same, with the option that holds now marked as current.
    QCoro::Task<std::optional<int>> choose(QString title, QStringList options,
                                           std::optional<int> current,
                                           QString cancelLabel = QStringLiteral("Cancel"));
    // A notice with a single action ("OK" unless told); completes when it is closed.
    QCoro::Task<void> message(QString title, QString text, QString okLabel = QStringLiteral("OK"));

    // The time picked (hours and minutes), none when dismissed.
    virtual QCoro::Task<std::optional<QTime>> pickTime(TimePickRequest request) = 0;

    static DialogRequest confirmQuestion(const ConfirmRequest &request);
};

// The real dialogs: window-modal over the host's window, opened without a nested event loop.
// They answer "dismissed" if the host is gone, or goes while they are open.
class WidgetDialogs final : public Dialogs
{
public:
    explicit WidgetDialogs(QWidget *host);

    QCoro::Task<std::optional<int>> ask(DialogRequest request) override;
    QCoro::Task<std::optional<QDate>> pickDate(DatePickRequest request) override;
    QCoro::Task<std::optional<QTime>> pickTime(TimePickRequest request) override;
    QCoro::Task<std::optional<QString>> promptText(TextPromptRequest request) override;

private:
    QPointer<QWidget> m_host;
};

// Opens a dialog the caller built (a form with fields of its own) window-modal over its
// parent's window, with no nested event loop, and completes with its result code once it has
// finished; none when it is destroyed first. Tests find it among the parent's children and fill
// and click it like any widget. It stays alive so the caller can read its fields; the caller
// deletes it.
QCoro::Task<std::optional<int>> openAndAwait(QPointer<QDialog> dialog);

} // namespace platform::ui
