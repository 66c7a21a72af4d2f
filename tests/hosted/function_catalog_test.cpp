#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

#include "hosted/function_cases.h"
#include "hosted/hosted_world.h"
#include "localbackend/function_signatures.h"
#include "localbackend/functions/functions.h"
#include "localbackend/local_backend.h"

namespace function_catalog_test {

namespace {

QStringList registeredFunctions()
{
    localbackend::LocalBackend backend(localbackend::LocalBackendOptions::generated());
    localbackend::functions::registerAll(backend);
    return backend.rpcNames();
}

// Every text of the app's sources, one file after another.
QStringList appSources()
{
    QStringList texts;
    QDirIterator files(QStringLiteral(PLIMSORRA_SOURCE_DIR "/src"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(file.readAll()));
    }
    return texts;
}

QSet<QString> literalsMatching(const QStringList &texts, const QRegularExpression &pattern)
{
    QSet<QString> names;
    for (const QString &text : texts) {
        for (auto it = pattern.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(1));
    }
    return names;
}

QString listed(QStringList names)
{
    names.sort();
    return names.join(QStringLiteral(", "));
}

TEST(ServerFunctionCatalog, TheAppCallsOnlyFunctionsTheLocalBackendServesAndItServesNoOthers)
{
    const QStringList registered = registeredFunctions();
    ASSERT_GT(registered.size(), 100);
    const QStringList sources = appSources();
    ASSERT_FALSE(sources.isEmpty());

    // A direct call names its function where it is made.
    const QSet<QString> called = literalsMatching(
        sources, QRegularExpression(QStringLiteral(R"re(\brpc\(\s*QStringLiteral\("(\w+)"\))re")));
    ASSERT_FALSE(called.isEmpty());
    QStringList unserved;
    for (const QString &name : called) {
        if (!registered.contains(name))
            unserved.append(name);
    }
    EXPECT_TRUE(unserved.isEmpty()) << "the app calls functions the local backend does not "
                                       "serve: "
                                    << listed(unserved).toStdString();

    // The app's repositories pass the names on through helpers of their own, so a served
    // function is one the app names somewhere in its sources.
    const QSet<QString> named = literalsMatching(
        sources,
        QRegularExpression(QStringLiteral(R"re(QStringLiteral\("([a-z][a-z0-9_]*)"\))re")));
    QStringList uncalled;
    for (const QString &name : registered) {
        if (!named.contains(name))
            uncalled.append(name);
    }
    EXPECT_TRUE(uncalled.isEmpty()) << "the local backend serves functions the app never names: "
                                    << listed(uncalled).toStdString();
}

TEST(ServerFunctionCatalog, TheMigratedCatalogHoldsEveryServedFunctionAndNoOther)
{
    if (const auto reason = hosted::HostedWorld::unavailable())
        GTEST_SKIP() << reason->toStdString();
    const hosted::HostedWorld *world = nullptr;
    try {
        world = &hosted::HostedWorld::instance();
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    const QStringList served = world->localFunctionNames();
    QStringList extra;
    for (auto it = world->catalog().cbegin(); it != world->catalog().cend(); ++it) {
        if (!served.contains(it.key()))
            extra.append(it.key());
    }
    QStringList missing;
    for (const QString &name : served) {
        if (!world->catalog().contains(name))
            missing.append(name);
    }
    // A function of the public schema is callable through the REST API: one the app does not
    // call is a door nobody meant to open (helpers and triggers belong in the private schema).
    EXPECT_TRUE(extra.isEmpty()) << "public functions the local backend does not serve: "
                                 << listed(extra).toStdString();
    EXPECT_TRUE(missing.isEmpty())
        << missing.size()
        << " server functions are not in the migrated catalog: " << listed(missing).toStdString();
}

// The local backend holds a call's argument names to its own list of each function's inputs;
// that list is the migrated catalog's, so a name the app sends that the hosted function does not
// take fails here as it fails on a hosted project, and the other way round.
TEST(ServerFunctionCatalog, TheLocalBackendTakesEachFunctionsArgumentsAsTheMigratedCatalogDeclares)
{
    if (const auto reason = hosted::HostedWorld::unavailable())
        GTEST_SKIP() << reason->toStdString();
    const hosted::HostedWorld *world = nullptr;
    try {
        world = &hosted::HostedWorld::instance();
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    const QHash<QString, localbackend::FunctionSignature> &declared
        = localbackend::functionSignatures();
    QStringList differing;
    for (auto it = world->catalog().cbegin(); it != world->catalog().cend(); ++it) {
        const auto local = declared.constFind(it.key());
        if (local == declared.constEnd()) {
            differing.append(it.key() + QStringLiteral(" (not in the local list)"));
            continue;
        }
        if (it.value().size() != 1) {
            differing.append(it.key() + QStringLiteral(" (overloaded)"));
            continue;
        }
        const hosted::CatalogFunction &migrated = it.value().front();
        QStringList names;
        for (const hosted::CatalogFunction::Argument &argument : migrated.inputs)
            names.append(argument.name);
        if (names != local->arguments || migrated.defaults != local->defaults)
            differing.append(QStringLiteral("%1: migrated (%2) with %3 defaults, local (%4) with "
                                            "%5 defaults")
                                 .arg(it.key(), names.join(QStringLiteral(", ")))
                                 .arg(migrated.defaults)
                                 .arg(local->arguments.join(QStringLiteral(", ")))
                                 .arg(local->defaults));
    }
    for (auto it = declared.cbegin(); it != declared.cend(); ++it) {
        if (!world->catalog().contains(it.key()))
            differing.append(it.key() + QStringLiteral(" (not migrated)"));
    }
    differing.sort();
    EXPECT_TRUE(differing.isEmpty())
        << "functions whose inputs differ between localbackend/function_signatures.cpp and the "
           "migrations:\n"
        << differing.join(QLatin1Char('\n')).toStdString();
}

// Every function the local backend serves is held to a declared list of inputs.
TEST(ServerFunctionCatalog, EveryServedFunctionHasItsDeclaredInputs)
{
    QStringList undeclared;
    for (const QString &name : registeredFunctions()) {
        if (!localbackend::functionSignatures().contains(name))
            undeclared.append(name);
    }
    EXPECT_TRUE(undeclared.isEmpty())
        << "served functions without declared inputs: " << listed(undeclared).toStdString();
}

// The public functions each area's migration makes: `…_functions_<area>.sql`, by area.
QHash<QString, QStringList> migratedFunctionsByArea()
{
    QHash<QString, QStringList> areas;
    const QDir folder(QStringLiteral(PLIMSORRA_SOURCE_DIR "/supabase/migrations"));
    static const QRegularExpression fileName(QStringLiteral(R"re(^\d+_functions_(\w+)\.sql$)re"));
    static const QRegularExpression created(
        QStringLiteral(R"re(create\s+(?:or\s+replace\s+)?function\s+public\.("?)(\w+)\1\s*\()re"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        const QRegularExpressionMatch area = fileName.match(name);
        if (!area.hasMatch())
            continue;
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString sql = QString::fromUtf8(file.readAll());
        for (auto it = created.globalMatch(sql); it.hasNext();)
            areas[area.captured(1)].append(it.next().captured(2));
    }
    return areas;
}

// Functions that answer every call, signed in or not, with a result: an invite's preview says
// why a code cannot be redeemed instead of refusing it, so there is no refusal to try.
const QSet<QString> &answersEveryCall()
{
    static const QSet<QString> functions{QStringLiteral("preview_driver_invite")};
    return functions;
}

// An area's migration and its case file go together (`…_functions_rota.sql` and `rota.json`):
// every function the migration makes has a case of its main path and a case of a refusal.
TEST(ServerFunctionCatalog, EveryMigratedFunctionHasCasesOfItsMainPathAndARefusal)
{
    const QHash<QString, QStringList> areas = migratedFunctionsByArea();
    ASSERT_TRUE(areas.contains(QStringLiteral("alerts")));
    QHash<QString, QSet<QString>> succeeding;
    QHash<QString, QSet<QString>> refused;
    QSet<QString> withCases;
    for (const hosted::FunctionCase &call :
         hosted::loadFunctionCases(hosted::functionCaseFolder())) {
        withCases.insert(call.area);
        (call.expect == QLatin1String("ok") ? succeeding : refused)[call.area].insert(
            call.function);
    }
    QStringList withoutMainPath;
    QStringList withoutRefusal;
    QStringList areasWithoutCases;
    for (auto area = areas.cbegin(); area != areas.cend(); ++area) {
        if (!withCases.contains(area.key())) {
            areasWithoutCases.append(area.key());
            continue;
        }
        for (const QString &function : area.value()) {
            if (!succeeding.value(area.key()).contains(function))
                withoutMainPath.append(area.key() + QLatin1Char('/') + function);
            if (!refused.value(area.key()).contains(function)
                && !answersEveryCall().contains(function))
                withoutRefusal.append(area.key() + QLatin1Char('/') + function);
        }
    }
    EXPECT_TRUE(withoutMainPath.isEmpty()) << "migrated functions without a case that succeeds: "
                                           << listed(withoutMainPath).toStdString();
    EXPECT_TRUE(withoutRefusal.isEmpty()) << "migrated functions without a case that is refused: "
                                          << listed(withoutRefusal).toStdString();
    EXPECT_TRUE(areasWithoutCases.isEmpty())
        << "areas migrated without a case file in supabase/tests/functions: "
        << listed(areasWithoutCases).toStdString();
}

// Inputs named like ids that name no stored record of the workplace: the workplace itself (every
// call names it) and the ids a phone makes up for the record it is about to send.
bool namesARecord(const QString &argument)
{
    static const QSet<QString> madeOnTheDevice{QStringLiteral("p_company_id"),
                                               QStringLiteral("p_client_operation_id"),
                                               QStringLiteral("p_source_event_id")};
    return (argument == QLatin1String("p_id") || argument.endsWith(QLatin1String("_id"))
            || argument.endsWith(QLatin1String("_ids")))
        && !madeOnTheDevice.contains(argument);
}

// A function that takes a record's id is tried with the caller's own id, a colleague's and
// another workplace's, as a driver and as the office, from its area's record_ids table.
TEST(ServerFunctionCatalog,
     EveryFunctionTakingARecordIdIsTriedWithOwnColleaguesAndOtherWorkplacesIds)
{
    QHash<QString, QSet<QString>> kindsByFunction;
    QStringList unknownParams;
    const QHash<QString, localbackend::FunctionSignature> &declared
        = localbackend::functionSignatures();
    for (const hosted::FunctionCase &call :
         hosted::loadFunctionCases(hosted::functionCaseFolder())) {
        if (call.recordParam.isEmpty())
            continue;
        const auto signature = declared.constFind(call.function);
        if (signature == declared.constEnd() || !signature->arguments.contains(call.recordParam)) {
            unknownParams.append(call.function + QLatin1Char('/') + call.recordParam);
            continue;
        }
        // The other workplace's id is named by its own members or by this workplace's; a
        // driver's own record may be another seed driver's.
        const QString caller = call.caller == QLatin1String("elsewhere_driver")
                || call.caller == QLatin1String("other_driver")
            ? QStringLiteral("driver")
            : call.caller == QLatin1String("other_office") ? QStringLiteral("office")
                                                           : call.caller;
        kindsByFunction[call.function].insert(caller + QLatin1Char('/') + call.idKind);
    }
    QStringList untried;
    for (auto it = declared.cbegin(); it != declared.cend(); ++it) {
        if (std::none_of(it->arguments.cbegin(), it->arguments.cend(), namesARecord))
            continue;
        const QSet<QString> kinds = kindsByFunction.value(it.key());
        // Another workplace's id, asked of a driver and of the office there, and the office's
        // own: every function; a colleague's, where the record is a driver's, is the entry's to
        // say.
        for (const char *kind :
             {"driver/elsewhere", "office/elsewhere", "driver/own", "office/own"}) {
            if (!kinds.contains(QLatin1String(kind)))
                untried.append(it.key() + QStringLiteral(" (") + QLatin1String(kind)
                               + QLatin1Char(')'));
        }
    }
    unknownParams.removeDuplicates();
    untried.sort();
    EXPECT_TRUE(unknownParams.isEmpty())
        << "record_ids entries name inputs their function does not take: "
        << listed(unknownParams).toStdString();
    EXPECT_TRUE(untried.isEmpty())
        << "functions taking a record id without the calls of record_ids:\n"
        << untried.join(QLatin1Char('\n')).toStdString();
}

} // namespace

} // namespace function_catalog_test
