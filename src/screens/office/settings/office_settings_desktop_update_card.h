#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/desktop_update_service.h"

class OfficeBusyButton;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;

// Checks for a newer desktop release on request, shows the installed and latest versions and
// the release notes, and downloads and opens the installer. Nothing is checked on its own.
class OfficeDesktopUpdateCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDesktopUpdateCard)

public:
    // Makes the card's service over the HTTP client the card owns.
    using ServiceMaker
        = std::function<std::unique_ptr<DesktopUpdateService>(QNetworkAccessManager *client)>;

    // With no maker: the standard service (8-second check, 600-second download, the maker's
    // release manifest, the platform this build runs on).
    explicit OfficeDesktopUpdateCard(bool compact, ServiceMaker maker = {},
                                     QWidget *parent = nullptr);
    ~OfficeDesktopUpdateCard() override;

    static std::unique_ptr<DesktopUpdateService> standardService(QNetworkAccessManager *client);

    bool isChecking() const { return m_checking; }
    bool isUpdating() const { return m_updating; }

private:
    QCoro::Task<> _check();
    QCoro::Task<> _runUpdate();
    void render();

    // Shared with a check or an update in flight, which keeps both alive until it ends even
    // when the card has gone; the service goes before the client it uses.
    struct Engine
    {
        std::shared_ptr<QNetworkAccessManager> client;
        std::unique_ptr<DesktopUpdateService> service;
        ~Engine() { service.reset(); }
    };
    std::shared_ptr<Engine> m_engine;
    bool m_checking = false;
    bool m_updating = false;
    std::optional<double> m_progress;
    std::optional<DesktopUpdateCheckResult> m_lastResult;
    QLabel *m_versionLine = nullptr;
    QLabel *m_notes = nullptr;
    QWidget *m_progressBlock = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressText = nullptr;
    OfficeBusyButton *m_checkButton = nullptr;
    OfficeBusyButton *m_updateButton = nullptr;
};
