#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/driver_availability_settings.h"
#include "platform/async/made_on_use.h"

class DriverAvailabilityService;
class OfficeRecordPage;

// "/office/driver-availability/settings": the company's leave policy. Every edit, switch or
// choice writes the whole settings record at once and loads it again; while it is written every
// control is disabled. A failed write leaves the loaded values on screen.
class OfficeDriverAvailabilitySettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverAvailabilitySettingsScreen)

public:
    explicit OfficeDriverAvailabilitySettingsScreen(QWidget *parent = nullptr);
    ~OfficeDriverAvailabilitySettingsScreen() override;

    bool isLoading() const;
    bool isSaving() const { return m_saving; }
    const std::optional<DriverAvailabilitySettings> &settings() const { return m_settings; }

Q_SIGNALS:
    void loadSettled();
    // A save ended, well or not (after a good one, once its reload has landed).
    void saveSettled();

private:
    using Change = std::function<void(DriverAvailabilitySettings &)>;

    QCoro::Task<> load();
    QCoro::Task<> save(Change change);
    QCoro::Task<> editNumber(QString label, QString initial, bool wholeNumber,
                             std::function<void(DriverAvailabilitySettings &, double)> apply);
    void reload();
    void render();
    QWidget *policySection();
    QWidget *switchesCard();

    platform::MadeOnUse<DriverAvailabilityService> m_service;
    bool m_saving = false;
    std::optional<DriverAvailabilitySettings> m_settings;
    OfficeRecordPage *m_frame = nullptr;
};
