#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::ui {

// A question answered by a line or a few lines of text.
struct TextPromptRequest
{
    QString title{};
    QString label{}; // above the field
    QString hint{}; // placeholder
    QString confirmLabel = QStringLiteral("OK");
    QString cancelLabel = QStringLiteral("Cancel");
    int lines = 1; // above 1: a multi-line field of that height
};

// Asks over the host's window (window-modal, no nested event loop) with a fresh empty field and
// answers its text trimmed through the confirming action; none when cancelled, dismissed or the
// host goes away. Tests find the dialog ("textPromptDialog") among the host window's children
// and type into "textPromptField" and click "textPromptConfirm" or "textPromptCancel".
QCoro::Task<std::optional<QString>> promptText(QPointer<QWidget> host, TextPromptRequest request);

} // namespace platform::ui
