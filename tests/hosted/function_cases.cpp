#include "hosted/function_cases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace hosted {

namespace {

QStringList caseTexts(const Json &value)
{
    QStringList texts;
    if (value.is_array()) {
        for (const Json &item : value)
            texts.append(platform::json::string(item));
    }
    return texts;
}

FunctionCase unreadableCaseFile(const QString &area, const QString &reason)
{
    FunctionCase unreadable;
    unreadable.area = area;
    unreadable.function = QStringLiteral("unreadable_case_file");
    unreadable.name = QStringLiteral("the file reads");
    unreadable.expect = QStringLiteral("unreadable: ") + reason;
    return unreadable;
}

// A "record_ids" entry: {"function", "param", "what" (the record, as a case name says it),
// optional "as" (the seed's driver whose own record "own" is, when not the driver), "from" (the
// name of the function's case whose parameters the calls start from; its first that succeeds when
// none is named), "own" (the id a driver or the office of the workplace names as theirs; the
// starting case's value when none is given), "colleague" (a colleague's id, for a driver's record),
// "expect" (what each caller must get, by caller: driver, colleague, elsewhere_driver, office,
// other_office; "ok", a SQLSTATE code, or null to leave that call out), "elsewhere_id" (a record of
// the other workplace, named by this one's driver and office instead of this workplace's id named
// by the other's members), "params" (parameters every call of the entry sets in place of the
// starting case's), "elsewhere_params" (those the calls naming the other workplace's id set
// besides, so that the rest of the call is of the caller's own workplace) and "elsewhere_rows"
// (how many rows a list answers another workplace's id with: a filter's, none)}. By default a
// driver and the office may name the workplace's own id, a driver may not name a colleague's
// (42501), and a member of another workplace finds neither (P0002), calling for the workplace they
// belong to.
QList<FunctionCase> casesOfRecordIds(const QString &area, const Json &entries,
                                     const QList<FunctionCase> &fileCases)
{
    QList<FunctionCase> cases;
    if (!entries.is_array())
        return {unreadableCaseFile(area, QStringLiteral("record_ids is not a list"))};
    for (const Json &entry : entries) {
        const QString function = platform::json::stringAt(entry, "function");
        const QString param = platform::json::stringAt(entry, "param");
        const QString what = platform::json::stringAt(entry, "what");
        const QString from = platform::json::stringAt(entry, "from");
        const FunctionCase *base = nullptr;
        for (const FunctionCase &call : fileCases) {
            if (call.function == function
                && (from.isEmpty() ? call.expect == QLatin1String("ok") : call.name == from)) {
                base = &call;
                break;
            }
        }
        if (function.isEmpty() || param.isEmpty() || what.isEmpty() || base == nullptr)
            return {unreadableCaseFile(
                area,
                QStringLiteral("record_ids: %1 (%2) needs a function with a case to start "
                               "from, a param and what it names")
                    .arg(function, param))};
        const std::string key = param.toStdString();
        const Json own = entry.contains("own") ? entry["own"] : base->params.value(key, Json());
        const bool driversOwn = entry.contains("colleague");
        const Json expect = entry.value("expect", Json::object());
        const Json overrides = entry.value("params", Json::object());
        const Json elsewhereOverrides = entry.value("elsewhere_params", Json::object());
        const auto expected
            = [&](const char *caller, const char *otherwise) -> std::optional<QString> {
            if (!expect.contains(caller))
                return QString::fromLatin1(otherwise);
            if (expect[caller].is_null())
                return std::nullopt;
            return platform::json::string(expect[caller]);
        };
        const auto add
            = [&](const QString &caller, const char *expectKey, const char *otherwise,
                  const char *kind, const Json &id, bool elsewhere, const QString &name) {
                  const std::optional<QString> outcome = expected(expectKey, otherwise);
                  if (!outcome)
                      return;
                  FunctionCase call = *base;
                  call.caller = caller;
                  call.name = name + QStringLiteral(" (") + param + QLatin1Char(')');
                  call.expect = *outcome;
                  for (const auto &[column, value] : overrides.items())
                      call.params[column] = value;
                  if (QLatin1String(kind) == QLatin1String("elsewhere")) {
                      for (const auto &[column, value] : elsewhereOverrides.items())
                          call.params[column] = value;
                  }
                  call.params[key] = id;
                  if (elsewhere && call.params.contains("p_company_id"))
                      call.params["p_company_id"] = "$other_company";
                  call.normalise = base->normalise;
                  call.answerHas = Json::object();
                  call.rowsHave = Json::object();
                  call.answerRows.reset();
                  // A filter naming another workplace's record matches nothing of the caller's.
                  if (QLatin1String(kind) == QLatin1String("elsewhere")
                      && call.expect == QLatin1String("ok") && entry.contains("elsewhere_rows")
                      && entry["elsewhere_rows"].is_number_integer())
                      call.answerRows = entry["elsewhere_rows"].get<int>();
                  call.recordParam = param;
                  call.idKind = QString::fromLatin1(kind);
                  cases.append(call);
              };
        const QString ownWord
            = driversOwn ? QStringLiteral("their own ") : QStringLiteral("the workplace's ");
        // The seed's driver whose own record it is ("as"; the driver by default): a colleague's
        // id is then theirs named by the driver.
        const QString ownCaller = entry.contains("as") ? platform::json::stringAt(entry, "as")
                                                       : QStringLiteral("driver");
        add(ownCaller, "driver", "ok", "own", own, false,
            QStringLiteral("a driver names ") + ownWord + what);
        if (driversOwn)
            add(QStringLiteral("driver"), "colleague", "42501", "colleague", entry["colleague"],
                false, QStringLiteral("a driver names a colleague's ") + what);
        // Another workplace's id: this workplace's id named by a member of the other one, or,
        // where the entry gives one (a record of the other workplace), that id named here.
        const bool foreignId = entry.contains("elsewhere_id");
        const Json foreign = foreignId ? entry["elsewhere_id"] : own;
        if (foreignId)
            add(QStringLiteral("driver"), "elsewhere_driver", "P0002", "elsewhere", foreign, false,
                QStringLiteral("a driver names another workplace's ") + what);
        else
            add(QStringLiteral("elsewhere_driver"), "elsewhere_driver", "P0002", "elsewhere", own,
                true,
                QStringLiteral("a driver of another workplace names this workplace's ") + what);
        add(QStringLiteral("office"), "office", "ok", "own", own, false,
            QStringLiteral("the office names ")
                + (driversOwn ? QStringLiteral("a driver's ") : QStringLiteral("the workplace's "))
                + what);
        if (foreignId)
            add(QStringLiteral("office"), "other_office", "P0002", "elsewhere", foreign, false,
                QStringLiteral("the office names another workplace's ") + what);
        else
            add(QStringLiteral("other_office"), "other_office", "P0002", "elsewhere", own, true,
                QStringLiteral("the office of another workplace names this workplace's ") + what);
    }
    return cases;
}

QList<FunctionCase> casesOfFile(const QString &path)
{
    const QString area = QFileInfo(path).completeBaseName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {unreadableCaseFile(area, file.errorString())};
    const Json document = platform::json::parseOrDiscarded(file.readAll());
    if (document.is_discarded() || !document.is_object()
        || !document.value("functions", Json()).is_object())
        return {unreadableCaseFile(area, QStringLiteral("not a JSON object with \"functions\""))};
    QHash<QString, QString> rows;
    const Json named = document.value("rows", Json::object());
    for (const auto &[name, query] : named.items())
        rows.insert(QString::fromStdString(name), platform::json::string(query));
    QList<FunctionCase> cases;
    for (const auto &[function, list] : document.at("functions").items()) {
        if (!list.is_array())
            return {unreadableCaseFile(area,
                                       QString::fromStdString(function)
                                           + QStringLiteral(" holds no list of cases"))};
        for (const Json &entry : list) {
            FunctionCase call;
            call.area = area;
            call.function = QString::fromStdString(function);
            call.name = platform::json::stringAt(entry, "name");
            call.caller = platform::json::stringAt(entry, "caller");
            call.params = entry.value("params", Json::object());
            call.expect = entry.contains("expect") ? platform::json::stringAt(entry, "expect")
                                                   : QStringLiteral("ok");
            call.normalise = caseTexts(entry.value("normalise", Json::array()));
            call.unordered = entry.value("unordered", false) == true;
            call.answerHas = entry.value("answer_has", Json::object());
            call.rowsHave = entry.value("rows_have", Json::object());
            if (entry.contains("answer_rows") && entry["answer_rows"].is_number_integer())
                call.answerRows = entry["answer_rows"].get<int>();
            call.rows = rows;
            if (call.name.isEmpty() || call.caller.isEmpty() || !call.params.is_object()
                || !call.answerHas.is_object() || !call.rowsHave.is_object())
                return {
                    unreadableCaseFile(area,
                                       call.function
                                           + QStringLiteral(": a case needs a name, a caller and "
                                                            "params as an object"))};
            cases.append(call);
        }
    }
    if (document.contains("record_ids")) {
        const QList<FunctionCase> generated = casesOfRecordIds(area, document["record_ids"], cases);
        cases.append(generated);
    }
    return cases;
}

QString quotedLiteral(const Json &value)
{
    QString text
        = value.is_string() ? platform::json::string(value) : platform::json::dumpString(value);
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString FunctionCase::testName() const
{
    QString text = area + QLatin1Char('_') + function + QLatin1Char('_') + name;
    QString clean;
    bool gap = false;
    for (const QChar c : std::as_const(text)) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (keep) {
            if (gap && !clean.isEmpty())
                clean += QLatin1Char('_');
            clean += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return clean;
}

void PrintTo(const FunctionCase &call, std::ostream *out)
{
    *out << call.area.toStdString() << ".json " << call.function.toStdString() << " \""
         << call.name.toStdString() << "\"";
}

QList<FunctionCase> loadFunctionCases(const QString &folder)
{
    const QDir dir(folder);
    QList<FunctionCase> cases;
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        cases.append(casesOfFile(dir.filePath(name)));
    // Two cases under one test name would stop the whole executable from listing its tests: the
    // second one fails instead, under a name of its own.
    QSet<QString> taken;
    for (FunctionCase &call : cases) {
        if (!taken.contains(call.testName())) {
            taken.insert(call.testName());
            continue;
        }
        const QString reason = QStringLiteral("unreadable: two cases of %1 read as the name \"%2\"")
                                   .arg(call.function, call.name);
        int copy = 2;
        while (taken.contains(call.testName() + QStringLiteral("_") + QString::number(copy)))
            ++copy;
        call.name += QStringLiteral(" ") + QString::number(copy);
        call.expect = reason;
        taken.insert(call.testName());
    }
    return cases;
}

QString functionCaseFolder()
{
    return QStringLiteral(PLIMSORRA_SOURCE_DIR "/supabase/tests/functions");
}

Json resolvePlaceholders(const Json &value,
                         const std::function<std::optional<Json>(const QString &)> &lookup)
{
    if (value.is_object()) {
        Json object = Json::object();
        for (const auto &[key, field] : value.items())
            object[key] = resolvePlaceholders(field, lookup);
        return object;
    }
    if (value.is_array()) {
        Json array = Json::array();
        for (const Json &item : value)
            array.push_back(resolvePlaceholders(item, lookup));
        return array;
    }
    if (!value.is_string())
        return value;
    const QString text = platform::json::string(value);
    static const QRegularExpression whole(QStringLiteral("^\\$([A-Za-z_][A-Za-z0-9_]*)$"));
    const QRegularExpressionMatch match = whole.match(text);
    if (match.hasMatch()) {
        const std::optional<Json> resolved = lookup(match.captured(1));
        if (!resolved)
            throw std::runtime_error(("no seed value is named " + match.captured(1)).toStdString());
        return *resolved;
    }
    static const QRegularExpression inner(QStringLiteral("\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QString result;
    qsizetype last = 0;
    for (auto it = inner.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch part = it.next();
        const std::optional<Json> resolved = lookup(part.captured(1));
        if (!resolved)
            throw std::runtime_error(("no seed value is named " + part.captured(1)).toStdString());
        result += text.mid(last, part.capturedStart() - last);
        result += resolved->is_string() ? platform::json::string(*resolved)
                                        : platform::json::dumpString(*resolved);
        last = part.capturedEnd();
    }
    if (last == 0)
        return value;
    result += text.mid(last);
    return Json(result);
}

QString resolveQueryPlaceholders(const QString &sql,
                                 const std::function<std::optional<Json>(const QString &)> &lookup)
{
    static const QRegularExpression name(QStringLiteral("\\$([A-Za-z_][A-Za-z0-9_]*)"));
    QString result;
    qsizetype last = 0;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch part = it.next();
        const std::optional<Json> resolved = lookup(part.captured(1));
        if (!resolved)
            throw std::runtime_error(("no seed value is named " + part.captured(1)).toStdString());
        result += sql.mid(last, part.capturedStart() - last);
        result += quotedLiteral(*resolved);
        last = part.capturedEnd();
    }
    result += sql.mid(last);
    return result;
}

} // namespace hosted
