#include "platform/json/text_form.h"

#include <charconv>
#include <cmath>

namespace platform::json {

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == std::trunc(value) && std::fabs(value) < 1e21) {
        char buf[32];
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        QString s = QString::fromLatin1(buf, static_cast<qsizetype>(res.ptr - buf));
        if (s == QLatin1String("-0"))
            s = QStringLiteral("-0");
        return s + QStringLiteral(".0");
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, static_cast<qsizetype>(res.ptr - buf));
}

QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return doubleText(value.get<double>());
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::array: {
        QStringList parts;
        for (const Json &v : value)
            parts << textForm(v);
        return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    case Json::value_t::object: {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + textForm(it.value());
        return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    case Json::value_t::binary:
        return QStringLiteral("<binary>");
    }
    return {};
}

} // namespace platform::json
