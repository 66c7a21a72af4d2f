#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "platform/json/json.h"

namespace testsupport {

// A table's rows as a workplace's data holds them.
using RowsOfTable = std::function<QList<Json>(const char *table)>;

// A location of the office route pattern, its parameters filled with records of the data where
// it has one (the first driver member for ":driverId", the first row of the parameter's table
// for the others); a parameter with no record reads "none-<name>", so that the page is opened
// on a record it cannot find.
QString officeRouteLocation(const QString &pattern, const RowsOfTable &rowsOf);

} // namespace testsupport
