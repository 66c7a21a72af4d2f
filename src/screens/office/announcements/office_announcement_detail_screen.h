#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/announcement.h"
#include "platform/async/generation.h"
#include "screens/office/announcements/office_announcement_page.h"

// "/office/announcement/:announcementId": the current wording, the audience, the version history
// and each recipient's viewed and acknowledged state, with "Publish now" while the announcement is
// not out yet and "Archive" until it is archived.
class OfficeAnnouncementDetailScreen final : public OfficeAnnouncementPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAnnouncementDetailScreen)

public:
    explicit OfficeAnnouncementDetailScreen(const QString &announcementId,
                                            platform::Router *router = nullptr,
                                            QWidget *parent = nullptr);
    ~OfficeAnnouncementDetailScreen() override;

    bool isBusy() const { return m_busy; }

private:
    enum class Action { publish, archive };

    void _reload();
    QCoro::Task<> loadDetail(platform::Generation::Ticket ticket);
    QCoro::Task<> loadRecipients(platform::Generation::Ticket ticket);
    void run(Action action);
    QCoro::Task<> act(Action action);
    void render();
    QWidget *loadedContent(const AnnouncementDetail &detail);
    QWidget *recipientContent();

    QString m_announcementId;
    platform::Generation m_loads;
    bool m_detailPending = true;
    QString m_detailFailure;
    std::optional<AnnouncementDetail> m_detail;
    // None as long as no list has arrived, a failed load included.
    std::optional<QList<AnnouncementRecipientStatusRow>> m_recipients;
    bool m_busy = false;
    QString m_error;
};
