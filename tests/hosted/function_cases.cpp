#include "hosted/function_cases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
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
