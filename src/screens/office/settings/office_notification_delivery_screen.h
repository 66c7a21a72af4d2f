#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/notification_delivery_diagnostic.h"
#include "comms/notification_delivery_service.h"
#include "comms/office_broadcast_service.h"
#include "platform/async/generation.h"
#include "platform/ui/dialogs.h"
#include "workplace/app_user.h"
#include "workplace/user_service.h"

class OfficeBusyButton;
class QComboBox;
class QVBoxLayout;

// "/office/settings/notifications/delivery": the workplace's latest notification deliveries and
// four labelled test sends, each reported in a transient message and followed by a reload.
class OfficeNotificationDeliveryScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeNotificationDeliveryScreen)

public:
    struct Options
    {
        // None: the real dialogs over the page's window. Tests answer from a script.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeNotificationDeliveryScreen(QWidget *parent = nullptr);
    OfficeNotificationDeliveryScreen(Options options, QWidget *parent);
    ~OfficeNotificationDeliveryScreen() override;

    // Restarts both loads; the list shows its loading card until the deliveries are in.
    void reload();

private:
    enum class Action { ownPush, inApp, targetPush, evaluation };
    enum class ListPhase { loading, failed, loaded };

    QCoro::Task<> loadDiagnostics(platform::Generation::Ticket ticket);
    QCoro::Task<> loadUsers(platform::Generation::Ticket ticket);
    QCoro::Task<> requestTestPush();
    QCoro::Task<> requestTestInApp();
    QCoro::Task<> requestTargetPush();
    QCoro::Task<> requestShiftReminderEvaluation();
    // Runs one test send with its busy flag; a reply is shown and reloads, a failure escapes.
    QCoro::Task<> runAction(Action action,
                            std::function<QCoro::Task<NotificationTestResult>()> call,
                            std::function<QString(const NotificationTestResult &)> message);
    void start(Action action);
    void redrawList();
    void redrawActions();
    void fillUsers();
    void onUserChosen(int index);
    bool &busy(Action action);
    QWidget *diagnosticsColumn();
    QWidget *testActionsCard();

    platform::ui::Dialogs *m_dialogs;
    platform::ui::WidgetDialogs m_ownDialogs;
    NotificationDeliveryService m_delivery;
    OfficeNotificationSettingsService m_settingsService;
    UserService m_userService;
    platform::Generation m_diagnosticsLoads;
    platform::Generation m_userLoads;

    ListPhase m_listPhase = ListPhase::loading;
    QString m_listFailure;
    QList<NotificationDeliveryDiagnostic> m_diagnostics;
    QList<AppUser> m_users;
    std::optional<AppUser> m_selectedUser;
    bool m_ownPushBusy = false;
    bool m_inAppBusy = false;
    bool m_targetPushBusy = false;
    bool m_evaluationBusy = false;

    QVBoxLayout *m_listLayout = nullptr;
    QComboBox *m_userChoice = nullptr;
    OfficeBusyButton *m_ownPushButton = nullptr;
    OfficeBusyButton *m_inAppButton = nullptr;
    OfficeBusyButton *m_targetPushButton = nullptr;
    OfficeBusyButton *m_evaluationButton = nullptr;
};
