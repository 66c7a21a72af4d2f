/*
 * Starts the demo backend once, copies the rows of every table in its schema into a static hash,
 * and answers later calls from that copy. The row check runs a reader over one table's rows and
 * reports each refusal as a test failure.
 */
#include "support/backend/demo_seed_rows.h"

#include <QDate>
#include <QHash>
#include <QTemporaryDir>
#include <exception>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/json/text_form.h"

namespace testsupport {

namespace {

QHash<QString, QList<Json>> layDemoSeed()
{
    localbackend::DemoBackend::setPasswordHashIterations(1000);
    QHash<QString, QList<Json>> tables;
    {
        // Declared before the backend, so it is destroyed after it: the folder is removed only
        // once the backend is gone.
        QTemporaryDir folder;
        if (!folder.isValid())
            throw std::runtime_error("no folder for the demo seed");
        const auto demo = localbackend::DemoBackend::start(folder.path(), QDate(2026, 12, 16));
        localbackend::LocalBackend &backend = demo->backend();
        for (const localbackend::TableSchema &table : backend.schema().tables())
            tables.insert(table.name, backend.rows(table.name));
    }
    // The lowered count is a static setting, so the override is lifted once the rows are taken.
    localbackend::DemoBackend::setPasswordHashIterations(std::nullopt);
    return tables;
}

} // namespace

const QList<Json> &demoSeedRows(const QString &table)
{
    // Laid on the first call. Should that throw, the static stays uninitialised and the next call
    // tries again.
    static const QHash<QString, QList<Json>> tables = layDemoSeed();
    static const QList<Json> none;
    const auto found = tables.constFind(table);
    return found == tables.cend() ? none : *found;
}

void expectEveryDemoRowReads(const QString &table, const std::function<void(const Json &)> &read)
{
    const QList<Json> &rows = demoSeedRows(table);
    EXPECT_FALSE(rows.isEmpty()) << "the demo seed lays no row in " << table.toStdString();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Caught per row, so one refused row does not hide the ones after it.
        try {
            read(rows.at(i));
        } catch (const std::exception &error) {
            ADD_FAILURE()
                << table.toStdString() << " row " << i << " ("
                << platform::json::textForm(platform::json::valueAt(rows.at(i), "id")).toStdString()
                << ") is refused: " << error.what() << "\n"
                << rows.at(i).dump();
        }
    }
}

} // namespace testsupport
