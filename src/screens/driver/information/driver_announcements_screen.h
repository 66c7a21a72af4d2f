/*
 * Declares a widget that keeps the chosen filter and the last list received, and draws itself from
 * those two. Outside code can ask for a reload and learn of its end through the loaded signal,
 * while the load, open and render steps stay private. The page and pill pointers are filled in by
 * the constructor, before anything uses them.
 */
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/announcement.h"
#include "comms/driver_announcements_presentation.h"

class AnnouncementService;
class DriverFilterPillCard;
class DriverListPage;

namespace platform {
class Router;
}

// The driver's announcements through three filters the backend applies; a tile opens the
// announcement, and coming back reloads.
class DriverAnnouncementsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverAnnouncementsScreen)

public:
    explicit DriverAnnouncementsScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverAnnouncementsScreen() override;

    DriverAnnouncementListFilter filter() const { return m_filter; }
    bool isLoading() const;
    void reload();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    QCoro::Task<> openAnnouncement(QString announcementId);
    void selectFilter(DriverAnnouncementListFilter filter);
    void render();

    platform::Router &m_router;
    std::shared_ptr<AnnouncementService> m_service;
    DriverAnnouncementListFilter m_filter = DriverAnnouncementListFilter::current;
    // Replaced as a whole by a load's result.
    QList<Announcement> m_announcements;

    DriverListPage *m_list = nullptr;
    DriverFilterPillCard *m_pills = nullptr;
};
