/*
 * Two small dialogs, one for text and one for a number, are each wrapped in a coroutine that hands
 * back what was entered or nothing. The coroutine creates the dialog on the caller's parent, waits
 * for it to close, reads the value only after an accepted result and then schedules the deletion.
 * Each dialog checks its input before calling accept(), so an accepted result comes with a usable
 * value. Because the dialog can be destroyed during the wait, both coroutines hold it in a
 * QPointer and test that before using it again.
 */
#include "screens/office/availability/office_availability_prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "availability/office_availability_presentation.h"
#include "platform/ui/dialogs.h"
#include "widgets/office_style.h"

namespace {

QLabel *availabilityPromptTitle(const QString &text)
{
    QLabel *title = OfficeFonts::wrappedLabel(text, 18, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("promptTitleLabel"));
    return title;
}

// The leading stretch pushes both buttons to the right. They have no parent yet; they get one when
// the caller adds the row to the layout of its dialog.
QHBoxLayout *availabilityPromptButtons(QPushButton *cancel, QPushButton *action)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    cancel->setObjectName(QStringLiteral("promptCancelButton"));
    cancel->setAccessibleName(cancel->text());
    cancel->setProperty("variant", QStringLiteral("text"));
    action->setObjectName(QStringLiteral("promptActionButton"));
    action->setAccessibleName(action->text());
    action->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(action);
    return row;
}

} // namespace

OfficeAvailabilityResponsePrompt::OfficeAvailabilityResponsePrompt(const QString &title,
                                                                   const QString &hint,
                                                                   const QString &actionLabel,
                                                                   QWidget *parent)
    : QDialog(parent)
    , m_field(new QPlainTextEdit)
    , m_action(new QPushButton(actionLabel))
{
    setObjectName(QStringLiteral("availabilityResponsePrompt"));
    setWindowTitle(title);
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(availabilityPromptTitle(title));
    m_field->setObjectName(QStringLiteral("responseEdit"));
    m_field->setPlaceholderText(hint);
    m_field->setAccessibleName(hint);
    // Otherwise a plain text edit takes Tab as a character, and the keyboard could not move on to
    // the buttons.
    m_field->setTabChangesFocus(true);
    // Room for four lines plus 16 pixels: a line spacing of 17 gives 17 * 4 + 16 = 84.
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * 4 + 16);
    layout->addWidget(m_field);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    layout->addLayout(availabilityPromptButtons(cancel, m_action));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_action, &QPushButton::clicked, this, &OfficeAvailabilityResponsePrompt::confirm);
    m_field->setFocus();
}

OfficeAvailabilityResponsePrompt::~OfficeAvailabilityResponsePrompt() = default;

// confirm() tests this same trimmed text, so a field holding only spaces or line breaks counts as
// empty.
QString OfficeAvailabilityResponsePrompt::response() const
{
    return m_field->toPlainText().trimmed();
}

void OfficeAvailabilityResponsePrompt::confirm()
{
    // A blank answer tells the driver nothing: the prompt stays open.
    if (!response().isEmpty())
        accept();
}

OfficeAvailabilityNumberPrompt::OfficeAvailabilityNumberPrompt(const QString &title,
                                                               const QString &initial,
                                                               bool wholeNumber, QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(initial))
    , m_wholeNumber(wholeNumber)
{
    setObjectName(QStringLiteral("availabilityNumberPrompt"));
    setWindowTitle(title);
    setMinimumWidth(320);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(availabilityPromptTitle(title));
    m_field->setObjectName(QStringLiteral("numberEdit"));
    m_field->setAccessibleName(title);
    // The hint only steers an on-screen keyboard and rejects nothing; the check is in save().
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // With the initial number selected, the first key typed replaces it.
    m_field->selectAll();
    layout->addWidget(m_field);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    auto *save = new QPushButton(QStringLiteral("Save"));
    layout->addLayout(availabilityPromptButtons(cancel, save));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &OfficeAvailabilityNumberPrompt::save);
    connect(m_field, &QLineEdit::returnPressed, this, &OfficeAvailabilityNumberPrompt::save);
    m_field->setFocus();
}

OfficeAvailabilityNumberPrompt::~OfficeAvailabilityNumberPrompt() = default;

// m_value stays empty until a parse succeeds, so value() has nothing to give after Cancel.
void OfficeAvailabilityNumberPrompt::save()
{
    const std::optional<double> parsed
        = OfficeAvailabilityPresentation::parseNumberInput(m_field->text(), m_wholeNumber);
    if (!parsed)
        return;
    // Stored before accept(), since closing the dialog ends the wait in number(), which then reads
    // value().
    m_value = parsed;
    accept();
}

namespace OfficeAvailabilityPrompts {

QCoro::Task<std::optional<QString>> response(QWidget *parent, QString title, QString hint,
                                             QString actionLabel)
{
    // A parent that is destroyed takes the dialog with it, and the QPointer then reads as null.
    QPointer<OfficeAvailabilityResponsePrompt> dialog
        = new OfficeAvailabilityResponsePrompt(title, hint, actionLabel, parent);
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<QString> answer;
    if (dialog && result == QDialog::Accepted)
        answer = dialog->response();
    // Deleted later and not at once, which also holds if the coroutine was resumed from one of the
    // dialog's own signals.
    if (dialog)
        dialog->deleteLater();
    co_return answer;
}

// Takes the same path as response(). The optional keeps an entered 0 apart from a cancelled
// prompt.
QCoro::Task<std::optional<double>> number(QWidget *parent, QString title, QString initial,
                                          bool wholeNumber)
{
    QPointer<OfficeAvailabilityNumberPrompt> dialog
        = new OfficeAvailabilityNumberPrompt(title, initial, wholeNumber, parent);
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<double> answer;
    if (dialog && result == QDialog::Accepted)
        answer = dialog->value();
    if (dialog)
        dialog->deleteLater();
    co_return answer;
}

} // namespace OfficeAvailabilityPrompts
