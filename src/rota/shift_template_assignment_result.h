#pragma once

#include <QList>
#include <QString>

#include "rota/shift.h"
#include "workplace/app_user.h"

// A driver for whom assigning a template made no shift, and the sentence saying why.
struct ShiftTemplateAssignmentFailure
{
    AppUser driver;
    QString reason;

    bool operator==(const ShiftTemplateAssignmentFailure &) const = default;
};

// The outcome of assigning one template to several drivers: what was stored and what was not.
struct ShiftTemplateAssignmentResult
{
    QList<Shift> created;
    QList<ShiftTemplateAssignmentFailure> failures;

    bool operator==(const ShiftTemplateAssignmentResult &) const = default;
};
