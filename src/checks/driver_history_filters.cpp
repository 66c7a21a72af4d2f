/*
 * Narrows a list of walkaround checks by filter and search text, and words the screen around the
 * result. apply chooses the checks by filter first and then by search. Its result is meant for the
 * headline and subtitle, which take the visible list and vary with whether it is empty. Nothing is
 * stored, so the same input gives the same texts and lists.
 */
#include "checks/driver_history_filters.h"

#include <algorithm>

QString DriverHistoryFilters::filterLabel(DriverHistoryFilter filter)
{
    switch (filter) {
    case DriverHistoryFilter::all:
        return QStringLiteral("All");
    case DriverHistoryFilter::defects:
        return QStringLiteral("Defects");
    case DriverHistoryFilter::myChecks:
        // Leaves the switch for the return below, which gives the function an answer on every
        // path.
        break;
    }
    return QStringLiteral("My checks");
}

std::optional<DriverHistoryFilter> DriverHistoryFilters::fromQueryValue(const QString &value)
{
    // The match is exact and case-sensitive. "all" gives none just as unknown text does, so the
    // caller has to choose the filter for that case.
    if (value == QLatin1String("defects"))
        return DriverHistoryFilter::defects;
    if (value == QLatin1String("my"))
        return DriverHistoryFilter::myChecks;
    return std::nullopt;
}

bool DriverHistoryFilters::hasDefectInformation(const WalkaroundCheck &check)
{
    // Any one sign is enough: the check's status, a linked defect or, below, a single failed item.
    // A check with no defect ids but one item marked fault therefore still counts.
    if (check.status == WalkaroundCheckStatus::defectReported || !check.defectIds.isEmpty())
        return true;
    return std::any_of(check.items.cbegin(), check.items.cend(), [](const ChecklistItem &item) {
        return item.status == ChecklistItemStatus::fault
            || item.status == ChecklistItemStatus::defect;
    });
}

// Expects search already trimmed and in lower case, as apply prepares it; a raw "AB" would never
// match the lowered registration. Inner spaces count, so "ab12cde" does not find "AB12 CDE".
bool DriverHistoryFilters::matchesSearch(const WalkaroundCheck &check, const QString &search)
{
    if (check.vehicle.registration.toLower().contains(search))
        return true;
    const QString nickname = check.vehicle.nickname.value_or(QString()).trimmed().toLower();
    return !nickname.isEmpty() && nickname.contains(search);
}

// Both passes keep the order of the given list, and a check must satisfy the filter as well as the
// search.
QList<WalkaroundCheck> DriverHistoryFilters::apply(const QList<WalkaroundCheck> &checks,
                                                   const std::optional<QString> &currentUserId,
                                                   DriverHistoryFilter filter,
                                                   const QString &search)
{
    QList<WalkaroundCheck> filtered;
    for (const WalkaroundCheck &check : checks) {
        switch (filter) {
        case DriverHistoryFilter::all:
            filtered.append(check);
            break;
        case DriverHistoryFilter::defects:
            if (hasDefectInformation(check))
                filtered.append(check);
            break;
        case DriverHistoryFilter::myChecks:
            // Without a user id nothing matches. The empty test also stops an empty id from
            // claiming checks whose driver id is empty.
            if (currentUserId && !currentUserId->isEmpty() && check.driverId == *currentUserId)
                filtered.append(check);
            break;
        }
    }
    const QString needle = search.trimmed().toLower();
    // A search of spaces alone counts as no search and returns the filtered list whole.
    if (needle.isEmpty())
        return filtered;
    QList<WalkaroundCheck> found;
    for (const WalkaroundCheck &check : filtered) {
        if (matchesSearch(check, needle))
            found.append(check);
    }
    return found;
}

QString DriverHistoryFilters::overviewHeadline(DriverHistoryFilter filter, bool loading,
                                               const QList<WalkaroundCheck> &visible)
{
    if (loading)
        return QStringLiteral("Plimsorra history");
    struct Phrases
    {
        const char *empty;
        const char *singular;
        const char *plural;
    };
    // Rows are picked by the filter's integer value, so they must stand in the enum's order: all,
    // defects, myChecks. A new filter needs a row at its own position, or the lookup below reads
    // the wrong phrase or runs past the end.
    static constexpr Phrases kPhrases[] = {
        {"No walkarounds yet.", "walkaround", "walkarounds"},
        {"No defects in history", "walkaround with defects", "walkarounds with defects"},
        {"No checks of yours yet", "check of yours", "checks of yours"},
    };
    const Phrases &phrases = kPhrases[int(filter)];
    if (visible.isEmpty())
        return QString::fromUtf8(phrases.empty);
    if (visible.size() == 1)
        return QStringLiteral("1 ") + QString::fromUtf8(phrases.singular);
    // Three visible checks under the defects filter give "3 walkarounds with defects"; a single
    // one took the singular phrase above.
    return QStringLiteral("%1 %2").arg(visible.size()).arg(QString::fromUtf8(phrases.plural));
}

QString DriverHistoryFilters::emptyText(DriverHistoryFilter filter)
{
    switch (filter) {
    case DriverHistoryFilter::all:
        return QStringLiteral("Completed walkarounds will appear here.");
    case DriverHistoryFilter::defects:
        return QStringLiteral("Walkarounds that reported a defect will show here.");
    case DriverHistoryFilter::myChecks:
        break;
    }
    return QStringLiteral("Only walkarounds you completed appear in this filter.");
}

// The cases are ranked: loading, then visible results, then an empty list under a search, then an
// empty list by filter. The advice to clear the search thus appears only when a search is present
// and nothing is visible.
QString DriverHistoryFilters::overviewSubtitle(DriverHistoryFilter filter, bool searchPresent,
                                               bool loading, const QList<WalkaroundCheck> &visible)
{
    if (loading)
        return QStringLiteral("Loading walkarounds…");
    if (!visible.isEmpty()) {
        switch (filter) {
        case DriverHistoryFilter::all:
            return QStringLiteral("Search and filter company plimsorra history.");
        case DriverHistoryFilter::defects:
            return QStringLiteral("These checks include a reported or item-level defect.");
        case DriverHistoryFilter::myChecks:
            break;
        }
        return QStringLiteral("Your completed walkarounds.");
    }
    if (searchPresent)
        return QStringLiteral("Try a different registration or clear the search.");
    return emptyText(filter);
}

QString DriverHistoryFilters::vehicleName(const Vehicle &vehicle)
{
    const QString registration = vehicle.registration.trimmed();
    const QString nickname = vehicle.nickname.value_or(QString()).trimmed();
    // Registration "AB12 CDE" with nickname "Daisy" gives "AB12 CDE · Daisy". A nickname of "ab12
    // cde" adds nothing and is dropped, and a nickname without a registration stands alone.
    if (!nickname.isEmpty() && nickname.compare(registration, Qt::CaseInsensitive) != 0)
        return registration.isEmpty() ? nickname : registration + QStringLiteral(" · ") + nickname;
    // Reached when the nickname is blank or repeats the registration; with both blank, the general
    // word keeps the label from being empty.
    return registration.isEmpty() ? QStringLiteral("Vehicle") : registration;
}
