#include "fleet/level_readings.h"

namespace {

template <typename Reading>
std::optional<Reading> levelReadingsParseByName(const std::optional<QString> &text,
                                                const QList<Reading> &values,
                                                QString (*name)(Reading))
{
    if (!text || text->isEmpty())
        return std::nullopt;
    for (Reading reading : values) {
        if (name(reading) == *text)
            return reading;
    }
    return std::nullopt;
}

} // namespace

namespace FuelLevelReadingX {

const QList<FuelLevelReading> &values()
{
    static const QList<FuelLevelReading> all = {
        FuelLevelReading::empty,        FuelLevelReading::quarter, FuelLevelReading::half,
        FuelLevelReading::threeQuarter, FuelLevelReading::full,
    };
    return all;
}

QString name(FuelLevelReading reading)
{
    switch (reading) {
    case FuelLevelReading::empty:
        return QStringLiteral("empty");
    case FuelLevelReading::quarter:
        return QStringLiteral("quarter");
    case FuelLevelReading::half:
        return QStringLiteral("half");
    case FuelLevelReading::threeQuarter:
        return QStringLiteral("threeQuarter");
    case FuelLevelReading::full:
        return QStringLiteral("full");
    }
    return {};
}

std::optional<FuelLevelReading> tryParse(const std::optional<QString> &text)
{
    return levelReadingsParseByName(text, values(), &name);
}

} // namespace FuelLevelReadingX

namespace AdBlueLevelReadingX {

const QList<AdBlueLevelReading> &values()
{
    static const QList<AdBlueLevelReading> all = {
        AdBlueLevelReading::na,   AdBlueLevelReading::empty,        AdBlueLevelReading::quarter,
        AdBlueLevelReading::half, AdBlueLevelReading::threeQuarter, AdBlueLevelReading::full,
    };
    return all;
}

QString name(AdBlueLevelReading reading)
{
    switch (reading) {
    case AdBlueLevelReading::na:
        return QStringLiteral("na");
    case AdBlueLevelReading::empty:
        return QStringLiteral("empty");
    case AdBlueLevelReading::quarter:
        return QStringLiteral("quarter");
    case AdBlueLevelReading::half:
        return QStringLiteral("half");
    case AdBlueLevelReading::threeQuarter:
        return QStringLiteral("threeQuarter");
    case AdBlueLevelReading::full:
        return QStringLiteral("full");
    }
    return {};
}

std::optional<AdBlueLevelReading> tryParse(const std::optional<QString> &text)
{
    return levelReadingsParseByName(text, values(), &name);
}

} // namespace AdBlueLevelReadingX
