#pragma once

#include <QDate>
#include <QSet>
#include <QString>

namespace localbackend {

class LocalBackend;

// The demo's areas each lay their own records, with readings and dates of their own; these make
// them one story once every area has laid its day. Rows whose ids are in `keptIds` (what an
// earlier start laid, and what the user has done since) are left as they are: only the new ones
// are fitted around them.

// Every vehicle's odometer only rises, across checks, uses, run-outs and mileage events in the
// order they happened, and the vehicle's record holds the latest reading. A fresh demo's
// readings end at the mileage the vehicle was laid with.
void settleDemoOdometers(LocalBackend &backend, const QSet<QString> &keptIds);

// The backend records every submitted check's reading and every ended use's in the vehicle's
// mileage history (what the fleet's distances are counted from); the readings the areas laid
// are recorded there as they would have been, at the settled figures.
void settleDemoMileageHistory(LocalBackend &backend, const QSet<QString> &keptIds);

// A vehicle's MOT is one date: its current MOT certificate's where it has one, else its MOT
// plan's, else its record's; the other two follow it, and the certificate's and the plan's
// statuses follow the date.
void settleDemoMotDates(LocalBackend &backend, const QDate &today, const QSet<QString> &keptIds);

// A driver on leave or off sick (approved, or recorded by the office) is on no shift: a new
// shift of theirs in that time that nothing was recorded on is cancelled, as the office would.
void settleDemoShiftsOnLeave(LocalBackend &backend, const QDateTime &now,
                             const QSet<QString> &keptIds);

// A purchase a driver logged was logged on the road, by the driver who had the vehicle then:
// each fleet usage event is fitted into the use or run-out of its vehicle nearest the day the
// area laid it for.
void settleDemoFleetUsageEvents(LocalBackend &backend, const QDateTime &now,
                                const QSet<QString> &keptIds);

// A maintenance completion reads the odometer the vehicle showed that day, and a plan's last
// completion (its date and reading) is its latest recorded one.
void settleDemoMaintenanceReadings(LocalBackend &backend, const QSet<QString> &keptIds);

// The ids of every row the backend holds, for the settling of a later start.
QSet<QString> demoRowIds(const LocalBackend &backend);

} // namespace localbackend
