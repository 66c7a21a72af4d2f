#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "rota/shift_template.h"

// The active workplace's reusable shift patterns. The list passes the backend's failure on as
// raised; writes fail with a StateError carrying the sentence to show.
class ShiftTemplateRepository
{
public:
    virtual ~ShiftTemplateRepository() = default;

    // By name; inactive ones too unless activeOnly.
    virtual QCoro::Task<QList<ShiftTemplate>> getTemplates(bool activeOnly) = 0;
    // Inserts a template without id, otherwise updates it within the workplace.
    virtual QCoro::Task<ShiftTemplate> saveTemplate(ShiftTemplate shiftTemplate) = 0;
    // An id that matches no template of the workplace is not an error.
    virtual QCoro::Task<> setTemplateActive(bool active, QString templateId) = 0;
};
