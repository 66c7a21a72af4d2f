#pragma once

#include <QPushButton>
#include <QString>
#include <optional>

class ProgressSpinner;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The pieces the sign-in family of pages builds its forms from, beyond the frame of AuthPage.
namespace AuthFormParts {

// The caption above a field.
QLabel *fieldLabel(const QString &text);
// A field with a leading icon, addressed by its object name and named for screen readers.
QLineEdit *iconField(const QString &objectName, const QString &accessibleName, const QString &icon);
// An obscured field that offers no suggestions and keeps the text as typed.
QLineEdit *passwordField(const QString &objectName);
// The wrapped sentence of a failed step, in the error colour; hidden until set.
QLabel *errorLabel(const QString &objectName);
// Shows the text, or hides the label when there is none.
void showError(QLabel *label, const std::optional<QString> &text);

// A field under its caption.
void addField(QVBoxLayout *form, const QString &caption, QWidget *field);
// The top of a form: its title, large and bold, over a wrapped lead sentence.
void addHeading(QVBoxLayout *form, QLabel *title, const QString &lead);
// The foot of a form: the error line, and a little below it the form's action.
void addFoot(QVBoxLayout *form, QLabel *error, QPushButton *action);
// The page holding only the sign-in frame around the card, with the back control above it.
void fillPage(QWidget *page, QPushButton *back, QWidget *card);

} // namespace AuthFormParts

// A filled button that, while busy, is disabled and shows a small spinner instead of its label.
class AuthBusyButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthBusyButton)

public:
    explicit AuthBusyButton(const QString &label, QWidget *parent = nullptr);
    ~AuthBusyButton() override;

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QString label() const { return m_label; }
    void setLabel(const QString &label);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();

    QString m_label;
    bool m_busy = false;
    ProgressSpinner *m_spinner;
};
