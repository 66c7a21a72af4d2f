#pragma once

#include <QList>
#include <QString>
#include <cstddef>
#include <optional>

// An enumeration's wire texts as one table, in declaration order, so that the list of values,
// the writer and the exact-match reader cannot drift apart. A reader with rules of its own
// (legacy spellings, trimming, case folding) applies them before the exact match.
template <typename E> struct WireValue
{
    E value;
    const char *wire;
};

template <typename E, std::size_t N> QList<E> wireTableValues(const WireValue<E> (&table)[N])
{
    QList<E> values;
    values.reserve(static_cast<qsizetype>(N));
    for (const WireValue<E> &entry : table)
        values.append(entry.value);
    return values;
}

template <typename E, std::size_t N> QString wireTableText(const WireValue<E> (&table)[N], E value)
{
    for (const WireValue<E> &entry : table) {
        if (entry.value == value)
            return QString::fromLatin1(entry.wire);
    }
    return {};
}

// The value whose wire text equals the text exactly (case-sensitive, untrimmed); none for
// absent or unknown text, so each caller states its own fallback.
template <typename E, std::size_t N>
std::optional<E> wireTableMatch(const WireValue<E> (&table)[N], const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    for (const WireValue<E> &entry : table) {
        if (*text == QLatin1String(entry.wire))
            return entry.value;
    }
    return std::nullopt;
}

// The text without surrounding white space, for the readers that forgive it; none stays none.
std::optional<QString> wireTextTrimmed(const std::optional<QString> &text);
