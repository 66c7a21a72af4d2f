#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class AuthBusyButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in page's company registration step: the person's name, the company's name, an
// e-mail and a password, and the button that registers the company. The page owns what the
// step does; the step only shows the page's state and reports the user's actions.
class OfficeSignupStep final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeSignupStep)

public:
    explicit OfficeSignupStep(QWidget *parent = nullptr);
    ~OfficeSignupStep() override;

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *companyField() const { return m_company; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *backButton() const { return m_back; }

    void render(bool busy, const std::optional<QString> &error,
                const std::optional<QString> &confirmation);
    // The error notice's text, empty while it is hidden.
    QString errorText() const;

Q_SIGNALS:
    void submitRequested();
    void backRequested();

private:
    QPushButton *m_back;
    QLabel *m_confirmation;
    QLineEdit *m_name;
    QLineEdit *m_company;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QLabel *m_error;
    AuthBusyButton *m_register;
};
