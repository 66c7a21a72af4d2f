#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/json/json_fwd.h"

namespace platform::crash {

// Where an error-tracking project takes its events, read from its DSN
// ("https://<public key>@<host>[:port][/<path>]/<project id>").
struct ErrorTrackingDsn
{
    QUrl storeUrl;
    QString publicKey;
    QString projectId;

    // None for a blank or malformed DSN.
    static std::optional<ErrorTrackingDsn> parse(const QString &dsn);
};

struct ErrorTrackingOptions
{
    QString dsn;
    QString environment = QStringLiteral("production");
    QString release;
    // Never on here: a failed request's URL and headers carry tokens and personal data.
    bool captureFailedRequests = false;
    // Whether the client adds the device's name and the user's address of its own accord.
    bool sendDefaultPii = false;
    // Performance traces; 0 sends none.
    double tracesSampleRate = 0.0;
    // Session-health pings and stack traces attached to plain messages: both off.
    bool autoSessionTracking = false;
    bool attachStacktrace = false;
    QString diagnosticLevel = QStringLiteral("warning");
    // Sees each event last and returns what to send, or none to drop it.
    std::function<std::optional<Json>(Json event)> beforeSend;
};

// One error to report.
struct ErrorEvent
{
    QString type;
    QString message;
    QString stackTrace;
    // Event tags, on top of the client's global tags.
    QMap<QString, QString> tags;
};

// What the application reports errors to. Exactly one is in use, registered in
// PlatformServices; each call is independent and failures surface in the returned task only.
class ErrorTracking
{
public:
    virtual ~ErrorTracking() = default;

    virtual QCoro::Task<> capture(ErrorEvent event) = 0;
    // The global scope every event carries: the user (an id only) and tags.
    virtual void setUserId(const QString &id) = 0;
    virtual void clearUser() = 0;
    virtual void setTag(const QString &name, const QString &value) = 0;
    virtual void removeTag(const QString &name) = 0;
};

} // namespace platform::crash
