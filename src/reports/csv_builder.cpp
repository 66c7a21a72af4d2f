/*
 * Turns typed cells into CSV text and makes names for the report files. Data runs from build
 * through appendHeader and appendLine to appendEscaped, which picks a writer by the type the cell
 * holds. Text alone passes the formula guard and the quoting, since the digits, signs and words
 * the other writers produce hold no comma, quote or line break. The writers append to a string the
 * caller owns, so a large file can grow line by line, header first, without a temporary string per
 * cell.
 */
#include "reports/csv_builder.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace {

constexpr qint64 kCsvMicrosPerSecond = 1'000'000;
constexpr qint64 kCsvMicrosPerDay = 86'400 * kCsvMicrosPerSecond;

// Rounds towards minus infinity where C++ division rounds towards zero, so instants before 1970
// land on the right day: floorDiv(-1, 86400) is -1, not 0.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Fills the field from its last digit back, padding with zeros, and returns the place just past
// it. The value must not be negative, and digits beyond the width are dropped.
char16_t *putDigits(char16_t *at, qint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// Instants are most of the cells of a large file, so they are written straight into the line:
// the text of DateTime::toUtcIsoString (a six-digit signed year outside 0..9999, three more
// digits when there are microseconds) without building it from a dozen temporary strings.
void appendUtcInstant(QString &out, const platform::DateTime &instant)
{
    const qint64 micros = instant.microsecondsSinceEpoch();
    const qint64 days = floorDiv(micros, kCsvMicrosPerDay);
    // With the floored day this stays within 0 to one microsecond short of a day, even before
    // 1970: micros of -1 gives day -1 and 86,399,999,999.
    const qint64 ofDay = micros - days * kCsvMicrosPerDay;

    // Howard Hinnant's civil-from-days.
    const qint64 z = days + 719468;
    // An era is 400 years of 146,097 days, counted from 1 March so that a leap day ends its year.
    // Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January
    // 1970.
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 day = doy - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    // The longest text, with a signed six-digit year and microseconds, takes 30 characters. 64-bit
    // microseconds reach less than 300,000 years either way, so six digits are enough.
    char16_t text[40];
    char16_t *at = text;
    if (year >= 0 && year <= 9999) {
        at = putDigits(at, year, 4);
    } else {
        *at++ = year < 0 ? u'-' : u'+';
        at = putDigits(at, year < 0 ? -year : year, 6);
    }
    *at++ = u'-';
    at = putDigits(at, month, 2);
    *at++ = u'-';
    at = putDigits(at, day, 2);
    *at++ = u'T';
    at = putDigits(at, ofDay / (3600 * kCsvMicrosPerSecond), 2);
    *at++ = u':';
    at = putDigits(at, ofDay / (60 * kCsvMicrosPerSecond) % 60, 2);
    *at++ = u':';
    at = putDigits(at, ofDay / kCsvMicrosPerSecond % 60, 2);
    *at++ = u'.';
    const qint64 fraction = ofDay % kCsvMicrosPerSecond;
    at = putDigits(at, fraction / 1000, 3);
    // 5,250 microseconds are written as .005250, but 5,000 as .005.
    if (fraction % 1000 != 0)
        at = putDigits(at, fraction % 1000, 3);
    *at++ = u'Z';
    out.append(QStringView(text, at - text));
}

void appendReal(QString &out, double value)
{
    if (std::isnan(value)) {
        out += QStringLiteral("NaN");
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        return;
    }
    // Fixed notation can run to over 300 characters for the largest and the smallest doubles, so
    // the buffer must stay well above that; the result of to_chars is not checked for an error.
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const QLatin1StringView text(buffer, result.ptr - buffer);
    out += text;
    // The shortest fixed form of a whole number has no point; 5 becomes 5.0, which keeps a real
    // column apart from an integer one.
    if (!text.contains(QLatin1Char('.')))
        out += QStringLiteral(".0");
}

bool needsQuotes(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\n' || u == u'\r')
            return true;
    }
    return false;
}

// A leading minus is a formula only when the rest is not a plain number or a duration.
bool isSignedValue(const QString &text)
{
    // Compiled once and kept. "-2.5", "-15m" and "-1h 15m" match; "-1h" and "-2+3" do not, so
    // those get the apostrophe.
    static const QRegularExpression value(
        QStringLiteral("^-(?:\\d+(?:\\.\\d+)?|(?:\\d+h )?\\d+m)$"));
    return value.match(text).hasMatch();
}

bool startsLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char16_t first = text.front().unicode();
    if (first == u'=' || first == u'+' || first == u'@' || first == u'\t' || first == u'\r')
        return true;
    return first == u'-' && !isSignedValue(text);
}

void appendText(QString &out, const QString &raw)
{
    const bool guard = startsLikeFormula(raw);
    if (!needsQuotes(raw)) {
        if (guard)
            out += QLatin1Char('\'');
        out += raw;
        return;
    }
    // The apostrophe goes inside the quotes, as part of the cell's content, and inner quotes are
    // doubled: =A1,"x" becomes "'=A1,""x""".
    out += QLatin1Char('"');
    if (guard)
        out += QLatin1Char('\'');
    for (const QChar c : raw) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

QString squeezeUnderscores(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Looks at what was already written, so a run of any length leaves its first underscore.
        if (c == QLatin1Char('_') && out.endsWith(QLatin1Char('_')))
            continue;
        out += c;
    }
    return out;
}

// Runs of characters the predicate refuses become one underscore.
template <typename Keep> QString replaceRuns(const QString &text, Keep keep)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (keep(c.unicode())) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += QLatin1Char('_');
            inRun = true;
        }
    }
    return out;
}

} // namespace

void CsvBuilder::appendEscaped(QString &out, const CsvCell &cell)
{
    std::visit(
        [&out](const auto &value) {
            using T = std::decay_t<decltype(value)>;
            // An empty cell writes nothing, but its comma still comes from the line writer, so
            // later columns keep their place.
            if constexpr (std::is_same_v<T, std::monostate>) {
            } else if constexpr (std::is_same_v<T, QString>) {
                appendText(out, value);
            } else if constexpr (std::is_same_v<T, qint64>) {
                out += QString::number(value);
            } else if constexpr (std::is_same_v<T, double>) {
                appendReal(out, value);
            } else if constexpr (std::is_same_v<T, bool>) {
                out += value ? QStringLiteral("true") : QStringLiteral("false");
            } else {
                // The last alternative of the variant, an instant; a new cell type needs its own
                // branch above.
                appendUtcInstant(out, value);
            }
        },
        cell.value());
}

QString CsvBuilder::escape(const CsvCell &cell)
{
    QString out;
    appendEscaped(out, cell);
    return out;
}

void CsvBuilder::appendLine(QString &out, std::initializer_list<CsvCell> cells)
{
    bool first = true;
    for (const CsvCell &cell : cells) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        appendEscaped(out, cell);
    }
    out += QLatin1Char('\n');
}

void CsvBuilder::appendLine(QString &out, const QList<CsvCell> &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        appendEscaped(out, cells[i]);
    }
    out += QLatin1Char('\n');
}

void CsvBuilder::appendHeader(QString &out, const QStringList &header)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        appendEscaped(out, header[i]);
    }
    out += QLatin1Char('\n');
}

// Row lengths are not compared with the header, so the caller must give each row its cells in
// header order.
QString CsvBuilder::build(const QStringList &header, const QList<QList<CsvCell>> &rows)
{
    QString out;
    appendHeader(out, header);
    for (const QList<CsvCell> &row : rows)
        appendLine(out, row);
    return out;
}

QString CsvBuilder::filename(const QString &segment, const QString &prefix,
                             const QString &extension)
{
    // " Fleet Report!" becomes "_fleet_report_" here, and the two steps below take off the outer
    // underscores.
    QString name = squeezeUnderscores(replaceRuns(prefix.toLower(), [](char16_t u) {
        return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    }));
    if (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    // Underscores are kept by this rule, so a kept one can meet a replaced one: "a_!b" gives
    // "a__b", which the squeeze makes "a_b". Case is kept, and outer underscores stay.
    const QString cleanSegment = squeezeUnderscores(replaceRuns(segment, [](char16_t u) {
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'_' || u == u'-';
    }));
    return name + QLatin1Char('_') + cleanSegment + QLatin1Char('.') + extension;
}
