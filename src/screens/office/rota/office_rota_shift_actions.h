#pragma once

#include <QObject>

#include "rota/office_rota_data.h"
#include "time/company_clock.h"

// What a view of the rota week asks the screen to do with a driver's day or a shift; the week
// grid and the narrow day list each have one, so the screen connects both alike.
class OfficeRotaShiftActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeRotaShiftActions)

public:
    using QObject::QObject;

Q_SIGNALS:
    void addRequested(const AppUser &driver, const CompanyDateTime &day);
    void editRequested(const Shift &shift);
    void swapRequested(const Shift &shift);
    void confirmRequested(const Shift &shift);
    void cancelRequested(const Shift &shift);
    void deleteRequested(const Shift &shift);
    void moveRequested(const Shift &shift, const AppUser &driver, const CompanyDateTime &day);
};
