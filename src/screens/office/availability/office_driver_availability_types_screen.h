#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/availability_type.h"
#include "platform/async/made_on_use.h"

class DriverAvailabilityService;
class OfficeRecordPage;

// "/office/driver-availability/types": every availability type, built-in or custom, active or
// not; "Add type" adds a custom one by name.
class OfficeDriverAvailabilityTypesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverAvailabilityTypesScreen)

public:
    explicit OfficeDriverAvailabilityTypesScreen(QWidget *parent = nullptr);
    ~OfficeDriverAvailabilityTypesScreen() override;

    bool isLoading() const;
    const QList<AvailabilityType> &types() const { return m_types; }

Q_SIGNALS:
    void loadSettled();
    // An add ended: nothing sent, refused, or saved (then before its reload lands).
    void addSettled();

private:
    QCoro::Task<> createType();
    void reload();
    void render();

    platform::MadeOnUse<DriverAvailabilityService> m_service;
    QList<AvailabilityType> m_types;
    OfficeRecordPage *m_frame = nullptr;
};
