#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_service.h"
#include "platform/ui/dialogs.h"
#include "rota/shift_service.h"
#include "screens/office/settings/office_settings_desktop_update_card.h"
#include "workplace/company.h"
#include "workplace/company_service.h"

class OfficeBusyButton;
class PushPermissionBanner;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace OfficeSettingsViews {
class SettingsLinkRow;
class SettingsSwitchRow;
} // namespace OfficeSettingsViews

// "/office/settings": the company-wide settings of the active workplace, edited on a working
// copy and written together by "Save settings"; beside them the job types, late clock-out
// reasons and desktop update cards, which write at once, and the links to the notification
// pages, diagnostics, legal pages, the deletion request and the workplace switch.
class OfficeSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeSettingsScreen)

public:
    struct Options
    {
        // None: the real dialogs over the page.
        platform::ui::Dialogs *dialogs = nullptr;
        // Whether the desktop update card is shown; none: when this is the desktop build.
        std::optional<bool> desktopApplication;
        // The desktop update card's service; none: the standard one.
        OfficeDesktopUpdateCard::ServiceMaker desktopUpdateService;
    };

    explicit OfficeSettingsScreen(QWidget *parent = nullptr);
    OfficeSettingsScreen(Options options, QWidget *parent);
    ~OfficeSettingsScreen() override;

    const std::optional<Company> &workingCopy() const { return m_working; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isCustomDaysMode() const { return m_customDaysMode; }

private:
    QCoro::Task<> _load();
    QCoro::Task<> _save();
    void startSave();
    void showLoaded();
    // Replaces the working copy and shows it.
    void edit(const Company::Changes &changes);
    void refresh();

    QWidget *_companyCard();
    QWidget *_vehicleLogsCard();
    QWidget *_attendanceCard();
    QWidget *_dashboardCard();
    QWidget *_geofenceCard();
    QWidget *_driverRotaVisibilityCard();
    QWidget *_alertsCard();
    QWidget *_walkaroundCard();
    QWidget *_notificationsSection();
    QWidget *_privacyAndAccountCard();
    QWidget *_switchWorkplaceTile();
    OfficeSettingsViews::SettingsSwitchRow *switchRow(const char *objectName, const QString &title,
                                                      const QString &subtitle, bool Company::*field,
                                                      bool divider);
    void openLink(QCoro::Task<bool> opener, QString failure);
    QLineEdit *minuteField(const char *objectName);

    Options m_options;
    platform::ui::WidgetDialogs m_ownDialogs;
    std::optional<CompanyService> m_companyService;
    std::optional<AttendanceService> m_attendanceService;
    std::optional<ShiftService> m_shiftService;
    CompanyService &companyService();
    AttendanceService &attendanceService();
    ShiftService &shiftService();

    std::optional<Company> m_working;
    bool m_loading = true;
    bool m_customDaysMode = false;
    bool m_saving = false;
    std::optional<QString> m_error;

    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_stateCard = nullptr;
    OfficeBusyButton *m_saveButton = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLineEdit *m_grace = nullptr;
    QLineEdit *m_missedShift = nullptr;
    QLineEdit *m_walkaroundGrace = nullptr;
    QLineEdit *m_earlyArrival = nullptr;
    QLineEdit *m_customDays = nullptr;
    QWidget *m_customDaysField = nullptr;
    QComboBox *m_timezone = nullptr;
    QLabel *m_nowLine = nullptr;
    QComboBox *m_checkOutBehaviour = nullptr;
    QComboBox *m_rotaDays = nullptr;
    PushPermissionBanner *m_pushBanner = nullptr;
    QWidget *m_pushBannerHolder = nullptr;
    QPushButton *m_sendNotification = nullptr;
    QWidget *m_sendRow = nullptr;
    QList<std::pair<OfficeSettingsViews::SettingsSwitchRow *, bool Company::*>> m_switches;
    QList<std::pair<OfficeSettingsViews::SettingsSwitchRow *, int>> m_dashboardRows;
    OfficeSettingsViews::SettingsSwitchRow *m_treadChecks = nullptr;
    OfficeSettingsViews::SettingsSwitchRow *m_treadOnWalkaround = nullptr;
};
