#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/notification_test.h"
#include "comms/office_broadcast_service.h"
#include "comms/office_notification_settings.h"
#include "comms/test_notification_monitor.h"

class OfficeBusyButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

// "/office/settings/notifications": the missed-attendance alert timing, its channels and
// recipients, edited on a working copy and stored whole by Save; and one test message per
// channel whose delivery is followed on the page.
class OfficeNotificationSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeNotificationSettingsScreen)

public:
    struct Options
    {
        // Tests shorten or script the status polling; none: every 1.5 s for 30 s on the app's
        // timers, reading through the page's settings service.
        std::optional<TestNotificationMonitor::Options> monitor;
    };

    explicit OfficeNotificationSettingsScreen(QWidget *parent = nullptr);
    OfficeNotificationSettingsScreen(Options options, QWidget *parent);
    ~OfficeNotificationSettingsScreen() override;

    // What the form describes now; changes nothing.
    OfficeNotificationSettings buildDraftFromForm() const;
    // Whether the question of a push test has been answered for this visit.
    bool pushAvailabilityKnown() const { return m_pushAvailable.has_value(); }

private:
    enum class Phase { loading, failed, loaded };

    struct ChannelTest
    {
        bool busy = false;
        std::optional<NotificationTestStatus> lastStatus;
        quint64 run = 0;
        OfficeBusyButton *button = nullptr;
        QLabel *hint = nullptr;
        QWidget *statusHolder = nullptr;
    };

    QCoro::Task<> open();
    QCoro::Task<> loadPushAvailability();
    QCoro::Task<> saveTask();
    QCoro::Task<> requestTestTask(NotificationChannel channel);

    void save();
    void requestTest(NotificationChannel channel);
    void applyToForm(const OfficeNotificationSettings &settings);
    void updateStage(int stage, const MissedAttendanceStageSettings &settings);
    void onRecipientFieldChanged();
    void redraw();
    void redrawTestControl(NotificationChannel channel);
    void showPhase(Phase phase);
    QWidget *missedAttendanceCard();
    QWidget *recipientsCard();
    QWidget *testNotificationsCard();
    QWidget *stageSection(int stage);
    ChannelTest &test(NotificationChannel channel);

    OfficeNotificationSettingsService m_service;
    std::optional<TestNotificationMonitor> m_monitor;
    Phase m_phase = Phase::loading;
    std::optional<OfficeNotificationSettings> m_current;
    bool m_saving = false;
    std::optional<QString> m_error;
    // None while the question is out; a failure reads as false.
    std::optional<bool> m_pushAvailable;
    std::array<ChannelTest, 3> m_tests;

    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_content = nullptr;
    QLineEdit *m_grace = nullptr;
    std::array<QLineEdit *, 3> m_delays{};
    std::array<std::array<QCheckBox *, 3>, 3> m_channelBoxes{};
    QLineEdit *m_officeEmail = nullptr;
    QLineEdit *m_officeMobile = nullptr;
    QPlainTextEdit *m_additionalEmails = nullptr;
    QPlainTextEdit *m_additionalMobiles = nullptr;
    OfficeBusyButton *m_saveButton = nullptr;
    QLabel *m_errorLabel = nullptr;
};
