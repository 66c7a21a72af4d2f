#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace platform {
class Router;
}

// The sign-in page: e-mail and password, the office logins saved on this device, and the
// sentence of a failed sign-in or of a refused session handed over in the location.
class LoginScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)

public:
    LoginScreen(platform::Router &router, std::optional<QString> message,
                QWidget *parent = nullptr);
    ~LoginScreen() override;

    QString errorText() const;

private:
    QCoro::Task<> loadSavedLogins();
    QCoro::Task<> fillSavedLogin(QString email);
    QCoro::Task<> signIn();
    QCoro::Task<> backToDeviceSetup();
    void showError(const QString &message);

    platform::Router &m_router;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QCheckBox *m_remember;
    QPushButton *m_signIn;
    QLabel *m_error;
    QVBoxLayout *m_savedList;
    QWidget *m_savedPanel;
    bool m_busy = false;
};
