#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "comms/announcement.h"
#include "screens/office/announcements/office_announcement_page.h"

// "/office/announcements/categories": every category of the workplace, built-in and custom, with
// its default severity and acknowledgement. Read-only; inactive categories are listed alike.
class OfficeAnnouncementCategoriesScreen final : public OfficeAnnouncementPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAnnouncementCategoriesScreen)

public:
    explicit OfficeAnnouncementCategoriesScreen(platform::Router *router = nullptr,
                                                QWidget *parent = nullptr);
    ~OfficeAnnouncementCategoriesScreen() override;

private:
    QCoro::Task<> _reload();
    void showList(QWidget *listArea);
    QWidget *table(const QList<AnnouncementCategory> &categories);
};
