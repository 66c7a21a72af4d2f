#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/driver_notification_preferences.h"
#include "platform/async/generation.h"
#include "widgets/driver_home_views.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ProgressSpinner;

// Which shift notifications the backend sends the driver. Every change is saved at once and
// shown at once; a failed save says so and reloads what the backend holds.
class DriverNotificationPreferencesCard final : public DriverHomeSurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverNotificationPreferencesCard)

public:
    // The reminder lead times offered, in minutes.
    static constexpr int leadChoices[] = {60, 120, 180, 360, 720, 1440};
    static QString leadLabel(int minutes);

    explicit DriverNotificationPreferencesCard(QString driverId, QWidget *parent = nullptr);
    ~DriverNotificationPreferencesCard() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    std::optional<DriverNotificationPreferences> shown() const { return m_preferences; }

Q_SIGNALS:
    void settled();

private:
    QCoro::Task<> load();
    QCoro::Task<> save(DriverNotificationPreferences preferences);
    void startLoad();
    void startSave(DriverNotificationPreferences::Changes changes);
    void render();

    QString m_driverId;
    platform::Generation m_loads;
    std::optional<DriverNotificationPreferences> m_preferences;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;

    ProgressSpinner *m_spinner = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_shown = nullptr;
};
