#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/availability_type.h"
#include "platform/async/generation.h"

class DriverAvailabilityService;
class QLineEdit;

// "/office/driver-availability/types": every availability type, built-in or custom, active or
// not; "Add type" adds a custom one by name.
class OfficeDriverAvailabilityTypesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverAvailabilityTypesScreen)

public:
    explicit OfficeDriverAvailabilityTypesScreen(QWidget *parent = nullptr);
    ~OfficeDriverAvailabilityTypesScreen() override;

    bool isLoading() const { return m_loading; }
    const QList<AvailabilityType> &types() const { return m_types; }

Q_SIGNALS:
    void loadSettled();
    // An add ended: nothing sent, refused, or saved (then before its reload lands).
    void addSettled();

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<> createType();
    void reload();
    void render();
    std::shared_ptr<DriverAvailabilityService> service();

    std::shared_ptr<DriverAvailabilityService> m_service;
    platform::Generation m_loads;
    bool m_loading = true;
    QList<AvailabilityType> m_types;
    std::optional<QString> m_failure;
    QWidget *m_body = nullptr;
};
