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
    // The categories as the list page shows them: the table wide, rows narrow.
    QWidget *categoriesList(QList<AnnouncementCategory> categories);
    QWidget *table(const QList<AnnouncementCategory> &categories);
    // The narrow form's row: the name over "<severity> · <acknowledgement>", and the built-in
    // chip at its end for a built-in category.
    QWidget *_categoryRow(const AnnouncementCategory &category);
};
