/*
 * Builds the labels, fields and layout pieces of the sign-in forms, and a button that shows
 * progress while a step runs. The free functions create widgets without a parent, so the caller
 * owns each one until a layout installed on a page takes it over. AuthBusyButton keeps its own
 * copy of its label, because the visible text is emptied while it is busy.
 */
#include "screens/auth/auth_form_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <optional>

#include "screens/auth/auth_page.h"
#include "widgets/async_state_card.h"
#include "widgets/field_message.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace P = AppPalette;

namespace AuthFormParts {

QLabel *fieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, AppType::label, AppWeight::medium, P::slate);
    return label;
}

// The accessible name is also the placeholder, so screen readers and the empty field give the same
// wording.
QLineEdit *iconField(const QString &objectName, const QString &accessibleName, const QString &icon)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    field->setPlaceholderText(accessibleName);
    field->addAction(MaterialIcons::icon(icon, 20, P::slate), QLineEdit::LeadingPosition);
    return field;
}

QLineEdit *passwordField(const QString &objectName)
{
    QLineEdit *field = iconField(objectName, QStringLiteral("Password"), QStringLiteral("lock"));
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                               | Qt::ImhNoAutoUppercase);
    return field;
}

QLabel *errorLabel(const QString &objectName)
{
    // Its line is kept while it is empty, so a failure shown does not push the button below
    // it away from where the next tap lands.
    auto *label = new FieldMessage(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextSize(AppType::body, AppWeight::medium);
    return label;
}

// What counts is whether a text is given, not its length: an empty string still leaves the label
// visible.
void showError(QLabel *label, const std::optional<QString> &text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

void addField(QVBoxLayout *form, const QString &caption, QWidget *field)
{
    form->addWidget(fieldLabel(caption));
    form->addWidget(field);
}

void addHeading(QVBoxLayout *form, QLabel *title, const QString &lead)
{
    OfficeFonts::apply(title, 26, AppWeight::bold, P::ink);
    form->addWidget(title);
    form->addWidget(OfficeFonts::wrappedLabel(lead, AppType::body, AppWeight::regular, P::slate));
}

void addFoot(QVBoxLayout *form, QLabel *error, QPushButton *action)
{
    form->addWidget(error);
    form->addSpacing(AppSpacing::xs);
    form->addWidget(action);
}

void fillPage(QWidget *page, QPushButton *back, QWidget *card)
{
    OfficeLayouts::column(page)->addWidget(new AuthPage(back, card, nullptr));
}

} // namespace AuthFormParts

// The spinner is a child of the button, so Qt deletes it along with the button.
AuthBusyButton::AuthBusyButton(const QString &label, QWidget *parent)
    : QPushButton(label, parent)
    , m_label(label)
    , m_spinner(new ProgressSpinner(20, 2, P::brandBlue, this))
{
    m_spinner->hide();
}

AuthBusyButton::~AuthBusyButton() = default;

// The text is restored from m_label and not from what is on show, so repeated calls with the same
// value do no harm.
void AuthBusyButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    m_spinner->setVisible(busy);
    placeSpinner();
}

void AuthBusyButton::setLabel(const QString &label)
{
    m_label = label;
    // While busy only m_label changes; the new text appears when setBusy(false) writes it.
    if (!m_busy)
        setText(label);
}

void AuthBusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

// Centres the spinner in the button's own coordinates: a 200 by 44 button with a 20 by 20 spinner
// puts it at (90, 12). No layout holds the spinner, so this must run again after each resize.
void AuthBusyButton::placeSpinner()
{
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}
