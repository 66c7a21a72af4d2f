#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/announcement.h"
#include "platform/async/generation.h"

class AnnouncementService;
class DriverPageFrame;

namespace platform {
class Router;
}

// One announcement as the driver reads it. Opening it records the view of its current version;
// when the driver must acknowledge it, a confirmation card offers "I acknowledge".
class DriverAnnouncementDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverAnnouncementDetailScreen)

public:
    static const QString confirmationWording;

    DriverAnnouncementDetailScreen(platform::Router &router, QString announcementId,
                                   QWidget *parent = nullptr);
    ~DriverAnnouncementDetailScreen() override;

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    void reload();

Q_SIGNALS:
    void loaded();
    void acknowledgeFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<> acknowledge();
    void render();

    platform::Router &m_router;
    QString m_announcementId;
    std::shared_ptr<AnnouncementService> m_service;
    platform::Generation m_loads;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_failure;
    std::optional<AnnouncementDetail> m_detail;

    DriverPageFrame *m_frame = nullptr;
    QWidget *m_shown = nullptr;
};
