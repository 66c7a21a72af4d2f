/*
 * Asks the user for a reason before a lower mileage is accepted. ask() builds the dialog, awaits
 * its result without blocking the event loop, copies the typed reason out and then schedules the
 * dialog for deletion. Inside the dialog, confirm() stands between the Confirm button and
 * accept(), so a blank reason keeps it open, while Cancel rejects at once.
 */
#include "widgets/mileage_override_prompt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"
#include "widgets/office_style.h"

MileageOverridePrompt::MileageOverridePrompt(const std::optional<QString> &warning,
                                             const std::optional<QString> &previousLine,
                                             const QString &reason, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("mileageOverrideDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *heading = OfficeFonts::wrappedLabel(title, 18, AppWeight::bold, AppPalette::ink);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    auto *message = OfficeFonts::wrappedLabel(warning.value_or(fallbackWarning), AppType::body,
                                              AppWeight::regular, AppPalette::ink);
    message->setObjectName(QStringLiteral("overrideWarningLabel"));
    layout->addWidget(message);
    if (previousLine) {
        auto *previous = OfficeFonts::wrappedLabel(*previousLine, AppType::body, AppWeight::regular,
                                                   AppPalette::slate);
        previous->setObjectName(QStringLiteral("overridePreviousLabel"));
        layout->addWidget(previous);
    }
    auto *label = new QLabel(QStringLiteral("Override reason"));
    layout->addWidget(label);
    // Starts with the reason the caller passes in, so it can be confirmed or edited.
    m_reason = new QPlainTextEdit(reason);
    m_reason->setObjectName(QStringLiteral("overrideReasonEdit"));
    m_reason->setAccessibleName(QStringLiteral("Override reason"));
    m_reason->setPlaceholderText(QStringLiteral("e.g. odometer replaced"));
    m_reason->setTabChangesFocus(true);
    // Two lines of text plus 16 pixels of room around them: a line spacing of 17 gives 50.
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 2 + 16);
    label->setBuddy(m_reason);
    layout->addWidget(m_reason);

    auto *buttons = new QDialogButtonBox;
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("overrideCancelButton"));
    auto *confirmButton
        = buttons->addButton(QStringLiteral("Confirm override"), QDialogButtonBox::AcceptRole);
    confirmButton->setObjectName(QStringLiteral("overrideConfirmButton"));
    // Confirm decides for itself whether to close; the box's accepted would close at once.
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(confirmButton, &QPushButton::clicked, this, &MileageOverridePrompt::confirm);
    layout->addWidget(buttons);
    m_reason->setFocus();
}

MileageOverridePrompt::~MileageOverridePrompt() = default;

QString MileageOverridePrompt::reason() const
{
    return m_reason->toPlainText();
}

void MileageOverridePrompt::confirm()
{
    // Only the test is trimmed: a reason with spaces around it passes, and reason() returns it
    // with those spaces.
    if (reason().trimmed().isEmpty())
        return;
    accept();
}

QCoro::Task<bool> MileageOverridePrompt::ask(QWidget *parent, std::optional<QString> warning,
                                             std::optional<QString> previousLine, QString *reason)
{
    // A QPointer, because deleting the parent while the prompt is open deletes the prompt too; the
    // null test after the wait then answers no and leaves *reason as it was.
    QPointer<MileageOverridePrompt> prompt
        = new MileageOverridePrompt(warning, previousLine, reason ? *reason : QString(), parent);
    const std::optional<int> answer = co_await platform::ui::openAndAwait(prompt.data());
    if (prompt.isNull())
        co_return false;
    // This is written after the wait, so the caller's string must live until the task completes; a
    // null pointer means the text is not wanted.
    if (reason)
        *reason = prompt->reason();
    prompt->deleteLater();
    // An empty answer compares unequal to Accepted, so it counts as no.
    co_return answer == QDialog::Accepted;
}
