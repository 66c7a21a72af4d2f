#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "platform/json/json.h"

namespace testsupport {

// Every row the demo's seed lays in the table, as the local backend keeps and serves it. The
// seed is laid once per process, around a fixed day, in a folder of its own; the backend is
// gone before the first call returns and only the rows are kept.
const QList<Json> &demoSeedRows(const QString &table);

// Reads every row the seed lays in the table and fails the test for each one the reader
// refuses, naming its index, id and why; fails it too when the seed lays no row there, so that
// a table of recorded rows never passes empty.
void expectEveryDemoRowReads(const QString &table, const std::function<void(const Json &)> &read);

} // namespace testsupport
