#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "checks/walkaround_check.h"

// The three views of the driver's check history, in the order of the segments.
enum class DriverHistoryFilter { all, defects, myChecks };

// What the driver's check history shows of the company's recent checks: which are visible under
// a filter and a vehicle search, and the header texts. Pure; nothing here reloads.
class DriverHistoryFilters
{
public:
    DriverHistoryFilters() = delete;

    static QString filterLabel(DriverHistoryFilter filter);
    // "defects" and "my" pick a filter; any other value picks none (the shown one stays).
    static std::optional<DriverHistoryFilter> fromQueryValue(const QString &value);

    // The filter, then the search of registration and nickname, order kept. "My checks" with no
    // signed-in user (none or an empty id) shows nothing.
    static QList<WalkaroundCheck> apply(const QList<WalkaroundCheck> &checks,
                                        const std::optional<QString> &currentUserId,
                                        DriverHistoryFilter filter, const QString &search);
    static QString overviewHeadline(DriverHistoryFilter filter, bool loading,
                                    const QList<WalkaroundCheck> &visible);
    static QString overviewSubtitle(DriverHistoryFilter filter, bool searchPresent, bool loading,
                                    const QList<WalkaroundCheck> &visible);
    // The empty card's text under a filter.
    static QString emptyText(DriverHistoryFilter filter);

    // Search is the trimmed, lower-cased text.
    static bool matchesSearch(const WalkaroundCheck &check, const QString &search);
    // A reported defect, a linked defect or an item answered fault or defect.
    static bool hasDefectInformation(const WalkaroundCheck &check);
    // The card's vehicle line: the registration, with a nickname that differs from it.
    static QString vehicleName(const Vehicle &vehicle);
};
