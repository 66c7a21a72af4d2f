#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <iosfwd>
#include <optional>

#include "platform/json/json.h"

namespace hosted {

// One call of a server function, made on both backends as the same caller with the same
// parameters (read from supabase/tests/functions/<area>.json).
struct FunctionCase
{
    QString area;
    QString function;
    QString name;
    // A named seed user: office, driver, other_driver, other_office, other_driver_elsewhere,
    // outsider, anon.
    QString caller;
    // The parameters as the case file gives them, placeholders unresolved.
    Json params = Json::object();
    // "ok" when the call must succeed, else the SQLSTATE code it must be refused with: what
    // keeps a case from passing because both sides failed for a reason it did not mean.
    QString expect;
    // Keys whose values are replaced by a placeholder on both sides before comparing.
    QStringList normalise;
    // The result is a list whose order the function does not promise.
    bool unordered = false;
    // Columns the answer (an object) must hold with these values, placeholders unresolved: what
    // a case asks of the function itself, beyond both sides agreeing. A dotted name reaches into
    // an object inside the answer.
    Json answerHas = Json::object();
    // Columns every row of a list answer must hold with these values (and the list is not empty),
    // placeholders unresolved.
    Json rowsHave = Json::object();
    // How many rows a list answer must hold; none when the case does not say.
    std::optional<int> answerRows;
    // The file's named rows: placeholder name → a query over the seed.
    QHash<QString, QString> rows;
    // For a case of the file's record_ids table: the parameter whose id it names, and whose id
    // that is to the caller (own, colleague, elsewhere).
    QString recordParam;
    QString idKind;

    // A name fit for a test: letters, digits and underscores.
    QString testName() const;
};

// How a case shows in a test's output: where it is from, not its bytes.
void PrintTo(const FunctionCase &call, std::ostream *out);

// Every case of every file in the folder, in file then case order. A file's "record_ids" table
// adds, for each function and id parameter it lists, the calls of a driver and of the office with
// the caller's own id, a colleague's and another workplace's, made from one of the function's
// cases that succeeds (see casesOfRecordIds in the source). A file that does not read
// yields one case whose `expect` holds the reason, so the fault shows as a failing test.
QList<FunctionCase> loadFunctionCases(const QString &folder);

// The folder the case files are in (supabase/tests/functions of the source tree).
QString functionCaseFolder();

// The parameters with every placeholder replaced: a string "$name" becomes the value the name
// stands for, and "${name}" inside a longer string its text. Throws std::runtime_error naming
// the placeholder it cannot resolve.
Json resolvePlaceholders(const Json &value,
                         const std::function<std::optional<Json>(const QString &)> &lookup);

// The query with each $name replaced by the quoted text of the value it stands for.
QString resolveQueryPlaceholders(const QString &sql,
                                 const std::function<std::optional<Json>(const QString &)> &lookup);

} // namespace hosted
