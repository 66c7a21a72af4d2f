/*
 * Turns dialogs into questions a coroutine can await: a dialog is opened in the shell, the
 * coroutine suspends on a small awaiter, and the event loop resumes it with the answer. The
 * yes-or-no, choice and notice helpers only build a request and pass it to the virtual ask, then
 * read the returned index by position, so the order of the actions matters. ask has its dialog
 * deleted once it finishes, while the text prompt goes through openAndAwait and deletes its own
 * after reading the field. An empty optional means no answer throughout.
 */
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <coroutine>
#include <memory>

#include "platform/ui/action_dialog.h"
#include "platform/ui/dialog_shell.h"

namespace platform::ui {

namespace {

// Waits for a dialog to settle: its answer when it finishes, none when it is destroyed first
// (its host went away). The coroutine resumes from the event loop, never inside the dialog's
// signal or a destructor chain, so it may freely touch the widgets that are still there.
class DialogSettled
{
public:
    explicit DialogSettled(ActionDialog *dialog)
        : m_dialog(dialog)
    { }

    // A dialog already gone skips the suspension, and await_resume then returns the still empty
    // answer.
    bool await_ready() const noexcept { return m_dialog.isNull(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        // Shared with the handlers rather than kept as a member: the dialog's destroyed signal
        // comes after an ordinary finish too, when this awaiter may be gone, and the flag makes
        // that second call return before it touches the awaiter.
        auto settled = std::make_shared<bool>(false);
        auto settle = [this, awaiting, settled](std::optional<int> answer) {
            if (*settled)
                return;
            *settled = true;
            m_answer = answer;
            // Queued on the application object because the dialog may be in the middle of its
            // destruction, and a call queued on it would be dropped with it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [awaiting] { awaiting.resume(); },
                Qt::QueuedConnection);
        };
        ActionDialog *dialog = m_dialog.data();
        // The answer is the dialog's chosen action, not the result code that finished carries. It
        // is taken before the deletion is scheduled.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, settle] {
            settle(dialog->chosen());
            dialog->deleteLater();
        });
        QObject::connect(dialog, &QObject::destroyed, [settle] { settle(std::nullopt); });
    }

    std::optional<int> await_resume() const noexcept { return m_answer; }

private:
    QPointer<ActionDialog> m_dialog;
    std::optional<int> m_answer;
};

// The same wait for a dialog the caller owns: its result code, none when it is destroyed first.
class FormDialogSettled
{
public:
    explicit FormDialogSettled(QDialog *dialog)
        : m_dialog(dialog)
    { }

    bool await_ready() const noexcept { return m_dialog.isNull(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        // Both connections hang on this object, so they end with the awaiter. The caller's dialog
        // can outlive the wait and finish or be destroyed later without reaching it.
        m_context = std::make_shared<QObject>();
        auto settled = std::make_shared<bool>(false);
        auto settle = [this, awaiting, settled](std::optional<int> answer) {
            if (*settled)
                return;
            *settled = true;
            m_answer = answer;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [awaiting] { awaiting.resume(); },
                Qt::QueuedConnection);
        };
        QDialog *dialog = m_dialog.data();
        QObject::connect(dialog, &QDialog::finished, m_context.get(),
                         [settle](int result) { settle(result); });
        QObject::connect(dialog, &QObject::destroyed, m_context.get(),
                         [settle] { settle(std::nullopt); });
    }

    std::optional<int> await_resume() const noexcept { return m_answer; }

private:
    QPointer<QDialog> m_dialog;
    std::shared_ptr<QObject> m_context;
    std::optional<int> m_answer;
};

} // namespace

QCoro::Task<std::optional<int>> openAndAwait(QPointer<QDialog> dialog)
{
    if (dialog.isNull())
        co_return std::nullopt;
    openInShell(dialog.data());
    // Holds only a guarded pointer; the dialog is not deleted here, so its fields can still be
    // read after the wait.
    FormDialogSettled settled(dialog.data());
    const std::optional<int> answer = co_await settled;
    co_return answer;
}

DialogRequest Dialogs::confirmQuestion(const ConfirmRequest &request)
{
    // Cancel is at index 0 and the confirming action at index 1; confirm relies on these
    // positions.
    return DialogRequest{
        .title = request.title,
        .text = request.text,
        .actions = {DialogAction{.label = request.cancelLabel, .style = DialogActionStyle::text},
                    DialogAction{.label = request.confirmLabel, .style = request.confirmStyle}},
    };
}

QCoro::Task<bool> Dialogs::confirm(ConfirmRequest request)
{
    DialogRequest question = confirmQuestion(request);
    const std::optional<int> answer = co_await ask(std::move(question));
    // An empty answer compares unequal to 1, so a dismissal counts as no, just as index 0 does.
    co_return answer == 1;
}

QCoro::Task<std::optional<int>> Dialogs::choose(QString title, QStringList options,
                                                QString cancelLabel)
{
    return choose(std::move(title), std::move(options), std::nullopt, std::move(cancelLabel));
}

QCoro::Task<std::optional<int>> Dialogs::choose(QString title, QStringList options,
                                                std::optional<int> current, QString cancelLabel)
{
    // Counted up front because it is also the index the cancel action gets below. With no current
    // option, the comparison in the loop is false for each index and nothing is marked.
    const qsizetype optionCount = options.size();
    DialogRequest choice{.title = std::move(title), .layout = DialogLayout::optionList};
    for (qsizetype index = 0; index < optionCount; ++index) {
        choice.actions.append(
            DialogAction{.label = std::move(options[index]), .current = current == index});
    }
    choice.actions.append(DialogAction{.label = std::move(cancelLabel)});
    const std::optional<int> answer = co_await ask(std::move(choice));
    // With three options, answers 0 to 2 are choices and 3 is the cancel action, which becomes
    // none like a dismissal. With an empty list, cancel sits at 0 and is still caught.
    if (!answer || *answer >= optionCount)
        co_return std::nullopt;
    co_return answer;
}

QCoro::Task<void> Dialogs::message(QString title, QString text, QString okLabel)
{
    DialogRequest notice{
        .title = std::move(title),
        .text = std::move(text),
        .actions = {DialogAction{.label = std::move(okLabel), .style = DialogActionStyle::filled}},
    };
    // The index is dropped: pressing the button and dismissing the notice both simply complete the
    // task.
    co_await ask(std::move(notice));
}

WidgetDialogs::WidgetDialogs(QWidget *host)
    : m_host(host)
{ }

QCoro::Task<std::optional<int>> WidgetDialogs::ask(DialogRequest request)
{
    // Parented to the host itself, not its window: a page that closes takes its question along.
    QWidget *host = m_host.data();
    if (host == nullptr)
        co_return std::nullopt;
    // Not deleted in this function: the awaiter's finished handler schedules that, or the host
    // takes the dialog along as its child.
    auto *dialog = new ActionDialog(request, host);
    openInShell(dialog);
    DialogSettled settled(dialog);
    const std::optional<int> answer = co_await settled;
    co_return answer;
}

QCoro::Task<std::optional<QString>> WidgetDialogs::promptText(TextPromptRequest request)
{
    QWidget *host = m_host.data();
    if (host == nullptr)
        co_return std::nullopt;
    auto *dialog = new QDialog(host);
    dialog->setObjectName(QStringLiteral("textPromptDialog"));
    dialog->setWindowTitle(request.title);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(request.title);
    // Plain text keeps a caller's string that looks like markup from being rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(18);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto *label = new QLabel(request.label);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    QLineEdit *line = nullptr;
    QPlainTextEdit *box = nullptr;
    // Exactly one of the two editors is created, and the other pointer stays null, which later
    // tells which one to read. Zero or negative line counts also give the single-line field.
    if (request.lines <= 1) {
        line = new QLineEdit(request.text);
        line->setObjectName(QStringLiteral("textPromptEdit"));
        line->setPlaceholderText(request.hint);
        line->setAccessibleName(request.label);
        label->setBuddy(line);
        layout->addWidget(line);
    } else {
        box = new QPlainTextEdit(request.text);
        box->setObjectName(QStringLiteral("textPromptEdit"));
        box->setPlaceholderText(request.hint);
        box->setAccessibleName(request.label);
        // Tab moves on to the buttons instead of inserting a tab character into the text.
        box->setTabChangesFocus(true);
        const int lineHeight = box->fontMetrics().lineSpacing();
        // Text lines plus 16 pixels of allowance: 4 lines at a spacing of 17 give 84 pixels.
        box->setFixedHeight(lineHeight * request.lines + 16);
        layout->addWidget(box);
    }
    auto *buttons = new QDialogButtonBox;
    QPushButton *cancel = buttons->addButton(request.cancelLabel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("textPromptCancelButton"));
    QPushButton *confirm = buttons->addButton(request.confirmLabel, QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("textPromptConfirmButton"));
    confirm->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->setMinimumWidth(420);
    // The host may be destroyed during the wait and take the dialog and its editors along, so the
    // raw editor pointers may be used afterwards only while this one is not null.
    const QPointer<QDialog> guarded(dialog);
    const std::optional<int> result = co_await openAndAwait(guarded);
    std::optional<QString> answer;
    // Confirming an empty field yields an empty string, which differs from the none of a cancelled
    // prompt.
    if (guarded && result == QDialog::Accepted)
        answer = line != nullptr ? line->text() : box->toPlainText();
    // openAndAwait leaves the dialog alive, so it is released here whether it was confirmed or
    // cancelled, after the text has been copied out.
    if (guarded)
        guarded->deleteLater();
    co_return answer;
}

} // namespace platform::ui
