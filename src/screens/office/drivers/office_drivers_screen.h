#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "pages/office/office_drivers_list_data.h"
#include "widgets/page_load.h"
#include "workplace/driver_invite.h"

class OfficeDriversTableModel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QTableView;
class UserService;

namespace platform::ui {
class Dialogs;
class WidgetDialogs;
} // namespace platform::ui

// The two account questions of the directory and the driver profile; each is true only through
// its confirming button.
namespace OfficeDriverAccountDialog {
QCoro::Task<bool> confirmRemove(platform::ui::Dialogs *dialogs, QString displayName);
QCoro::Task<bool> confirmRestore(platform::ui::Dialogs *dialogs, QString displayName);
} // namespace OfficeDriverAccountDialog

// The office's list of drivers ("/office/drivers/list", and embedded in the drivers hub): today's
// picture of every driver, search and filters, pending invitations, new invitations, and the
// account switch that sets a driver inactive or restores them.
class OfficeDriversScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriversScreen)

public:
    struct Options
    {
        // Inside the hub: no overview card, "Active" first, the invite and refresh buttons in
        // the toolbar.
        bool embedded = false;
        // None: the real dialogs over this screen.
        platform::ui::Dialogs *dialogs = nullptr;
        // None: the facades' reads. The benchmark hands in its own.
        std::function<QCoro::Task<OfficeDriversListData>()> load;
    };

    explicit OfficeDriversScreen(QWidget *parent = nullptr);
    OfficeDriversScreen(Options options, QWidget *parent);
    ~OfficeDriversScreen() override;

    // Starts both loads again; the list shows the loading card until the drivers arrive.
    void refresh();

    OfficeDriverActiveFilter accountFilter() const { return m_accountFilter; }
    OfficeDriverShiftFilter shiftFilter() const { return m_shiftFilter; }
    OfficeDriversTableModel *model() const { return m_model; }
    QTableView *table() const;
    QLineEdit *searchField() const { return m_search; }
    // Re-applies search and filters to the loaded data; nothing is fetched.
    void applyFilters();

Q_SIGNALS:
    // After each change of what the list area shows: loading, failed, empty or the table.
    void stateShown();
    // After the invitations section was rebuilt.
    void invitationsShown();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> refreshAndWait();
    QCoro::Task<OfficeDriversListData> readAll();
    QCoro::Task<> setActive(AppUser driver, bool active);
    QCoro::Task<> inviteMember(bool office);
    QCoro::Task<> cancelInvite(QString inviteId);
    QCoro::Task<> showInviteCode(bool office, DriverInvite invite);
    UserService &userService();
    platform::ui::Dialogs *dialogs();
    QString workplaceName() const;
    void renderList();
    void renderInvitations();
    void renderSubtitle();
    QWidget *invitationCard(const DriverInvite &invite);
    QWidget *segmented(const QString &title, const QStringList &labels, int selected,
                       const QString &objectPrefix, std::function<void(int)> chosen);
    void fitColumns();
    void layoutToolbar();
    void placeCaptions();

    Options m_options;
    // Holds the page's dialogs: the given ones, else the real ones over the page.
    PageAction m_action;
    std::unique_ptr<UserService> m_userService;
    PageLoad<OfficeDriversListData> m_load;
    // A failed list shows no invitation section; nothing else changes.
    PageLoad<QList<DriverInvite>> m_inviteLoad;
    OfficeDriverActiveFilter m_accountFilter = OfficeDriverActiveFilter::all;
    OfficeDriverShiftFilter m_shiftFilter = OfficeDriverShiftFilter::all;
    QLabel *m_subtitle = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_toolbarControls = nullptr;
    QWidget *m_invitations = nullptr;
    QWidget *m_listArea = nullptr;
    QWidget *m_listContent = nullptr;
    OfficeDriversTableModel *m_model = nullptr;
    QPointer<QTableView> m_table;
    QPointer<QWidget> m_noMatch;
    QPointer<QWidget> m_tableHeader;
};
