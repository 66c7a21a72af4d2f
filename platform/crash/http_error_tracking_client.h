#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

#include "platform/crash/error_tracking.h"

class QNetworkAccessManager;

namespace platform::crash {

// Our own client for an error-tracking service's HTTP event endpoint: each capture is one JSON
// event posted to the project's store URL, carrying the exception, the scope's tags and the
// user's id, and nothing else about the user or the device. Built only from a valid DSN.
class HttpErrorTrackingClient final : public QObject, public ErrorTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpErrorTrackingClient)

public:
    // Fails with an ArgumentError when the DSN is blank or malformed.
    explicit HttpErrorTrackingClient(ErrorTrackingOptions options, QObject *parent = nullptr);
    ~HttpErrorTrackingClient() override;

    QCoro::Task<> capture(ErrorEvent event) override;
    void setUserId(const QString &id) override;
    void clearUser() override;
    void setTag(const QString &name, const QString &value) override;
    void removeTag(const QString &name) override;

    // The event a capture would send before the before-send hook sees it.
    Json eventFor(const ErrorEvent &event) const;

private:
    // Gives up the reports on their way and drops the manager: the application is quitting.
    void endNetwork();

    ErrorTrackingOptions m_options;
    ErrorTrackingDsn m_dsn;
    QNetworkAccessManager *m_network;
    std::optional<QString> m_userId;
    QMap<QString, QString> m_tags;
};

} // namespace platform::crash
