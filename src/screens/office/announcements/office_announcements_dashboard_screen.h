#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/announcement.h"
#include "platform/async/generation.h"
#include "screens/office/announcements/office_announcement_page.h"

// "/office/announcements": six counters of the dashboard summary, the first three filtering the
// list by publication status, and the announcements, each opening its detail page. A filter tap
// replaces both loads; returning from a pushed page keeps what is shown.
class OfficeAnnouncementsDashboardScreen final : public OfficeAnnouncementPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAnnouncementsDashboardScreen)

public:
    explicit OfficeAnnouncementsDashboardScreen(platform::Router *router = nullptr,
                                                QWidget *parent = nullptr);
    ~OfficeAnnouncementsDashboardScreen() override;

    std::optional<AnnouncementPublicationStatus> statusFilter() const { return m_filter; }

private:
    // A load's state: pending, failed with its sentence, or arrived.
    template <typename T> struct Loaded
    {
        bool pending = true;
        QString failure;
        std::optional<T> value;
    };

    void _reload();
    QCoro::Task<> loadSummary(platform::Generation::Ticket ticket);
    QCoro::Task<> loadList(platform::Generation::Ticket ticket,
                           std::optional<AnnouncementPublicationStatus> filter);
    void render();
    QWidget *summaryArea();
    QWidget *listArea();
    QWidget *_announcementsTable(const QList<Announcement> &announcements);
    // The narrow and compact forms' row: the severity icon, the title over "<category> ·
    // <status>"; the list lays it in a row that opens the announcement.
    QWidget *_announcementRow(const Announcement &announcement);

    std::optional<AnnouncementPublicationStatus> m_filter;
    platform::Generation m_loads;
    Loaded<AnnouncementDashboardSummary> m_summary;
    Loaded<QList<Announcement>> m_list;
};
