#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "maintenance/maintenance_settings.h"
#include "platform/async/generation.h"

class MaintenanceService;
class QPushButton;
class QToolButton;

// "/office/maintenance/settings": the company's maintenance mode, one of three cards; a tap
// saves it.
class OfficeMaintenanceSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeMaintenanceSettingsScreen)

public:
    explicit OfficeMaintenanceSettingsScreen(QWidget *parent = nullptr);
    ~OfficeMaintenanceSettingsScreen() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    // The mode the cards mark as chosen.
    MaintenanceMode selectedMode() const;
    void reload();

Q_SIGNALS:
    // A load or a save finished and the page shows its outcome.
    void settled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> save(MaintenanceMode mode);
    void render();

    std::shared_ptr<MaintenanceService> m_service;
    platform::Generation m_loads;
    std::optional<MaintenanceSettings> m_loaded;
    std::optional<QString> m_failure;
    // The mode of the last successful save here: it wins over what later loads report.
    std::optional<MaintenanceMode> m_savedMode;
    bool m_loading = true;
    bool m_saving = false;
    QToolButton *m_refresh = nullptr;
    // The form the cards were drawn in.
    bool m_shownCompact = false;
    QWidget *m_content = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
