#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

enum class PushPermissionStatus { granted, provisional, denied, notDetermined, unsupported };

// A push message as the platform hands it over.
struct RemotePushMessage
{
    std::optional<QString> title;
    std::optional<QString> body;
    QVariantMap data;
};

// The platform's push messaging. Refreshed tokens and messages arrive as signals.
class PushMessagingGateway : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PushMessagingGateway() override = default;

    // Whether push works here at all.
    virtual QCoro::Task<bool> initialize() = 0;
    virtual QCoro::Task<PushPermissionStatus> getPermissionStatus() = 0;
    virtual QCoro::Task<PushPermissionStatus> requestPermission() = 0;
    virtual QCoro::Task<std::optional<QString>> token() = 0;

Q_SIGNALS:
    void tokenRefreshed(const QString &token);
    void foregroundMessage(const RemotePushMessage &message);
    void openedMessage(const RemotePushMessage &message);
};

// The desktop's: push never initialises, permission is unsupported and nothing ever arrives.
class NoopPushMessagingGateway final : public PushMessagingGateway
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoopPushMessagingGateway)

public:
    using PushMessagingGateway::PushMessagingGateway;

    QCoro::Task<bool> initialize() override { co_return false; }
    QCoro::Task<PushPermissionStatus> getPermissionStatus() override
    {
        co_return PushPermissionStatus::unsupported;
    }
    QCoro::Task<PushPermissionStatus> requestPermission() override
    {
        co_return PushPermissionStatus::unsupported;
    }
    QCoro::Task<std::optional<QString>> token() override { co_return std::nullopt; }
};
