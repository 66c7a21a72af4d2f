#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/announcement.h"

class AnnouncementService;
class DriverDetailPage;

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

    bool isLoading() const;
    bool isBusy() const;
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
    std::optional<AnnouncementDetail> m_detail;

    DriverDetailPage *m_page = nullptr;
};
