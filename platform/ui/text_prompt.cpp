/*
 * Asks for text in a dialog run by a coroutine. The dialog is built from the request, with its two
 * buttons wired to reject and accept, and the coroutine then suspends until openAndAwait yields a
 * result. Because the window owns the dialog and may delete it during that wait, everything after
 * it goes through a guarded pointer. Both a lost dialog and a declined one end in no value.
 */
#include "platform/ui/text_prompt.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/dialogs.h"

namespace platform::ui {

namespace text_prompt_detail {

// Drawn by the dialog itself, like the action dialogs, so it reads the same with or without the
// application's style sheet.
constexpr auto kPromptTextButton
    = "QPushButton { border: none; background: transparent; color: #1E88C7;"
      " font-weight: 600; padding: 8px 16px; min-height: 32px; }";
constexpr auto kPromptFilledButton
    = "QPushButton { border: none; border-radius: 8px; background: #1E88C7;"
      " color: white; font-weight: 600; padding: 8px 20px; min-height: 32px; }";

} // namespace text_prompt_detail

QCoro::Task<std::optional<QString>> promptText(QPointer<QWidget> host, TextPromptRequest request)
{
    if (host.isNull())
        co_return std::nullopt;
    QWidget *window = host->window();
    // Deleted here once answered; the window deletes it if it goes first.
    auto *dialog = new QDialog(window);
    // Only this pointer can tell after the wait whether the dialog still exists; the raw one would
    // dangle.
    QPointer<QDialog> guard(dialog);
    dialog->setObjectName(QStringLiteral("textPromptDialog"));
    dialog->setWindowTitle(request.title);
    dialog->setStyleSheet(QStringLiteral("QDialog#textPromptDialog { background: white; }"));
    dialog->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    if (!request.title.isEmpty()) {
        auto *title = new QLabel(request.title, dialog);
        title->setObjectName(QStringLiteral("dialogTitle"));
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setPixelSize(20);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        layout->addWidget(title);
    }
    if (!request.label.isEmpty()) {
        auto *label = new QLabel(request.label, dialog);
        label->setObjectName(QStringLiteral("textPromptLabel"));
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    auto *field = new QPlainTextEdit(dialog);
    field->setObjectName(QStringLiteral("textPromptField"));
    field->setPlaceholderText(request.hint);
    // Tab moves on to the buttons instead of typing a tab character into the field.
    field->setTabChangesFocus(true);
    // Zero or negative counts become one line. With a line spacing of 17 pixels, three lines give
    // 17 * 3 + 16 = 67 pixels.
    const int lines = std::max(1, request.lines);
    const QFontMetrics metrics(field->font());
    field->setFixedHeight(metrics.lineSpacing() * lines + 16);
    if (lines == 1)
        field->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(request.cancelLabel, dialog);
    cancel->setObjectName(QStringLiteral("textPromptCancel"));
    cancel->setStyleSheet(QString::fromLatin1(text_prompt_detail::kPromptTextButton));
    auto *confirm = new QPushButton(request.confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("textPromptConfirm"));
    confirm->setStyleSheet(QString::fromLatin1(text_prompt_detail::kPromptFilledButton));
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    field->setFocus();

    const std::optional<int> result = co_await openAndAwait(guard);
    // The field is a child of the dialog, so it may be read only once the dialog is known to be
    // alive.
    if (guard.isNull())
        co_return std::nullopt;
    const QString text = field->toPlainText().trimmed();
    guard->deleteLater();
    // An empty result also differs from Accepted, so it counts as cancelled. An accepted blank
    // field is still an answer: two spaces trim to an empty string, not to no value.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return text;
}

} // namespace platform::ui
