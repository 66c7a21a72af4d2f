#pragma once

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

// The active workplace's members' names by id, for the compliance pages, whose records name a
// driver by id only. An optional read: a failure answers no names, and each driver then shows by
// id.
QCoro::Task<QHash<QString, QString>> officeComplianceDriverNames();
