#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include "app/ui/plimsorra_app.h"
#include "support/backend/configured_backend_fixture.h"

namespace testsupport {

// The whole application started against the local backend, as the host starts it, with an
// office account ready to sign in.
class AppFlowFixture : public ConfiguredBackendFixture
{
protected:
    static inline const QString officeEmail = QStringLiteral("office@harbour.example");
    static inline const QString driverEmail = QStringLiteral("driver@harbour.example");
    static inline const QString password = QStringLiteral("Correct-Horse-7");

    void SetUp() override;
    void TearDown() override;

    QString createMember(const QString &email, const QString &role);
    void setStoredDeviceMode(const QString &mode);

    // Runs start-up as the host does and waits until the router has moved past "/".
    void startApp();

    QString location() const;
    // The page on top; pages that were left may not be deleted yet.
    QWidget *currentPage() const;

    template <typename T> T *page() const { return qobject_cast<T *>(currentPage()); }

    // A widget of the page on top.
    template <typename T> T *find(const QString &objectName) const
    {
        QWidget *current = currentPage();
        return current != nullptr ? current->findChild<T *>(objectName) : nullptr;
    }

    void click(QWidget *widget);
    void type(const QString &fieldName, const QString &text);

    QString company;
    PlimSorraApp *app = nullptr;
    // Where the app's client is pointed: the backend itself unless a case puts something
    // (a latency proxy) in front of it.
    QUrl clientUrl;
};

} // namespace testsupport
