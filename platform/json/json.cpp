#include "platform/json/json.h"

#include "platform/errors/errors.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace platform::json {

Json parse(const QByteArray &utf8)
{
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::parse_error &e) {
        throw FormatError(QString::fromUtf8(e.what()));
    }
}

Json parse(const QString &text)
{
    return parse(text.toUtf8());
}

Json parseOrDiscarded(const QByteArray &utf8)
{
    return Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, /*allow_exceptions=*/false);
}

QByteArray dump(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QString dumpString(const Json &value)
{
    return QString::fromUtf8(dump(value));
}

QString string(const Json &value)
{
    if (!value.is_string())
        return {};
    return QString::fromStdString(value.get_ref<const std::string &>());
}

QString stringAt(const Json &object, const char *key)
{
    return string(valueAt(object, key));
}

Json fromStringList(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}

const Json &valueAt(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

} // namespace platform::json
