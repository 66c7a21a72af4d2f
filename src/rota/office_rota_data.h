#pragma once

#include <QList>

#include "fleet/vehicle.h"
#include "rota/rota_week.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "sites/depot.h"
#include "workplace/app_user.h"

// One load of the office rota week; never changed once built.
struct OfficeRotaData
{
    // The company's active drivers, in the order the users facade gives: the grid's rows.
    QList<AppUser> drivers;
    QList<Depot> depots;
    QList<Vehicle> vehicles;
    // Every shift starting in the week, all drivers and statuses, by scheduled start.
    QList<Shift> shifts;
    RotaWeek week;
    // The active job types; empty when they could not be read.
    QList<ShiftNotePreset> presets;
};
