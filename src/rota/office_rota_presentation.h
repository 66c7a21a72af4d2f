#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "time/company_clock.h"

struct AppUser;

// The office rota week's pure rules: which days it shows, what colour and actions a shift chip
// has, where a dragged shift may land, how wide the grid's columns are, the standby clash rule
// and the texts the page shows.
namespace OfficeRotaPresentation {

inline constexpr int kDriverColumnWidth = 148;
inline constexpr int kMinimumDayColumnWidth = 124;

inline constexpr quint32 kCancelledAccent = 0xFF6B7280;
inline constexpr quint32 kStandbyAccent = 0xFFF59E0B;
inline constexpr quint32 kDefaultAccent = 0xFF16A34A;

// The seven days shown, Monday first: company-local midnights by calendar days, so a
// daylight-saving change inside the week keeps every day at 00:00.
QList<CompanyDateTime> weekDays(const CompanyClock &clock, CompanyClock::Instant weekStart);
// The week start moved by whole weeks of calendar days.
CompanyDateTime shiftedWeek(const CompanyClock &clock, CompanyClock::Instant weekStart, int weeks);
// The company-local calendar date of a shown day, read in the company's zone (never the
// device's, which may be a day away).
QDate dayDate(const CompanyClock &clock, CompanyClock::Instant day);
// The day the narrow layout shows when a week is opened: today when the week holds it, else the
// week's Monday.
QDate selectedDayForWeek(const CompanyClock &clock, CompanyClock::Instant weekStart,
                         const QDate &today);

// Grey when cancelled, amber for a standby, else the colour of the job type the notes name,
// green when none.
quint32 accent(const Shift &shift, const QList<ShiftNotePreset> &presets);

// What a chip offers: tapping and dragging only while live; confirming an unconfirmed standby,
// swapping a confirmed one; cancelling a live shift, deleting a cancelled one.
struct ChipActions
{
    bool edit = false;
    bool drag = false;
    bool confirm = false;
    bool swap = false;
    bool cancel = false;
    bool remove = false;

    bool operator==(const ChipActions &) const = default;
};
ChipActions chipActions(const Shift &shift);

// A cell takes a dropped shift only when it is live and the drop changes its driver or its
// company-local day.
bool acceptsDrop(const CompanyClock &clock, const AppUser &targetDriver, const Shift &shift,
                 CompanyClock::Instant targetDay);

// The seven days share the width beside the driver column and never shrink below 124 px.
int dayColumnWidth(int availableWidth);

// The driver's shifts that start on the day, in the week's order; cancelled ones too.
QList<Shift> cellShifts(const QList<Shift> &weekShifts, const QString &driverId,
                        CompanyClock::Instant day, const CompanyClock &clock);

// "Morning standby" and the like; "Standby" without a period.
QString standbyLabel(const std::optional<StandbyPeriod> &period);
// The message shown when the candidate standby clashes with another live standby of the same
// driver, period and company-local day in the week (the candidate's own id excluded); none
// when it does not.
std::optional<QString> standbyClashMessage(const Shift &candidate, const QList<Shift> &weekShifts,
                                           const CompanyClock &clock);

// "• Tue 4 Mar 15:00–20:00", in company time.
QString overlapLine(const Shift &shift, const CompanyClock &clock);
// The whole question of the overlap dialog, one line per overlapping shift.
QString overlapQuestion(const QList<Shift> &overlapping, const CompanyClock &clock);

// What publishing updates reports for the number of drivers notified.
QString republishMessage(int notified);
// "Moved to Amy Adams · Tue 4 Mar".
QString movedMessage(const AppUser &driver, CompanyClock::Instant day, const CompanyClock &clock);

} // namespace OfficeRotaPresentation
