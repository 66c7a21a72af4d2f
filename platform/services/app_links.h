#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace platform {

// Links that open the application from outside (the backend's sign-in e-mails): the one it was
// started with, and each that arrives while it runs.
class AppLinks : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~AppLinks() override = default;

    virtual std::optional<QUrl> initialLink() const = 0;

Q_SIGNALS:
    void linkReceived(const QUrl &link);
};

// Holds what it is given: the host's start-up link from its arguments, or a test's.
class FixedAppLinks final : public AppLinks
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FixedAppLinks)

public:
    explicit FixedAppLinks(std::optional<QUrl> initial = std::nullopt, QObject *parent = nullptr)
        : AppLinks(parent)
        , m_initial(std::move(initial))
    { }

    std::optional<QUrl> initialLink() const override { return m_initial; }
    void deliver(const QUrl &link) { Q_EMIT linkReceived(link); }

    // The first argument that is a link of one of the schemes (the desktop entry passes an
    // opened link as an argument).
    static std::optional<QUrl> linkInArguments(const QStringList &arguments,
                                               const QStringList &schemes);

private:
    std::optional<QUrl> m_initial;
};

} // namespace platform
