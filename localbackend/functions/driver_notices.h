#pragma once

#include <QString>

#include "localbackend/local_backend.h"
#include "platform/time/date_time.h"

// The notices the hosted backend leaves in a driver's in-app inbox as a consequence of what the
// office does (a shift given, changed or taken away, a rota published, a job assigned, a standby
// confirmed, a broadcast), and the company-time texts they are written in.
namespace localbackend::functions::notices {

// The instant on the company's clock (its time zone setting; Europe/London when it has none or an
// unknown one) as people read a moment: "22/12/2027 06:00".
QString companyDateTimeText(const LocalBackend &backend, const QString &companyId,
                            const platform::DateTime &instant);
// The day on the company's clock, "Mon 22/12/2027", and the time of day, "06:00".
QString companyDayText(const LocalBackend &backend, const QString &companyId,
                       const platform::DateTime &instant);
QString companyClockText(const LocalBackend &backend, const QString &companyId,
                         const platform::DateTime &instant);

// One notice in the driver's inbox; a notice about no shift has a null shift id.
void notifyDriver(LocalBackend &backend, const QString &companyId, const QString &userId,
                  const QString &type, const QString &shiftId, const QString &title,
                  const QString &message);

// Whether the driver's inbox already holds a notice of the type about the shift.
bool hasNotice(const LocalBackend &backend, const QString &userId, const QString &type,
               const QString &shiftId);

// The notices that follow from the office's writes to shifts and rota weeks, and the members'
// view that follows each profile change.
void registerNoticeTriggers(LocalBackend &backend);

} // namespace localbackend::functions::notices
