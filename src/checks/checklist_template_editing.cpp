/*
 * Builds the texts and values that editing a checklist template needs, without storing anything.
 * Lists and templates passed in stay as they are, and each result is a new value. An item from
 * customItem has to be added to the list by the caller; nextVersion then takes the whole list into
 * the template's next version. Times are passed in, not read from a clock.
 */
#include "checks/checklist_template_editing.h"

#include <algorithm>

#include "fleet/vehicle_type.h"

namespace ChecklistTemplateEditing {

// The return after the switch answers a value outside the three as published, as statusColor also
// does, so label and colour agree.
QString statusLabel(CompanyChecklistTemplateStatus status)
{
    switch (status) {
    case CompanyChecklistTemplateStatus::draft:
        return QStringLiteral("Draft");
    case CompanyChecklistTemplateStatus::published:
        return QStringLiteral("Published");
    case CompanyChecklistTemplateStatus::archived:
        return QStringLiteral("Archived");
    }
    return QStringLiteral("Published");
}

quint32 statusColor(CompanyChecklistTemplateStatus status)
{
    switch (status) {
    case CompanyChecklistTemplateStatus::draft:
        return 0xFFF59E0B;
    case CompanyChecklistTemplateStatus::published:
        return 0xFF16A34A;
    case CompanyChecklistTemplateStatus::archived:
        return 0xFF9CA3AF;
    }
    return 0xFF16A34A;
}

QString summaryLine(const CompanyChecklistTemplate &checklist)
{
    return QStringLiteral("%1 · v%2 · %3")
        .arg(VehicleTypeX::label(checklist.vehicleType))
        .arg(checklist.version)
        .arg(statusLabel(checklist.status));
}

QString itemsSubtitle(const QList<CompanyChecklistTemplateItem> &items)
{
    // Disabled items still count in the total: 20 items with 3 disabled give 17 enabled and 20
    // total.
    const auto enabled
        = std::count_if(items.begin(), items.end(),
                        [](const CompanyChecklistTemplateItem &item) { return item.enabled; });
    return QStringLiteral("%1 enabled · %2 total · drag to reorder").arg(enabled).arg(items.size());
}

QString previewLine(const CompanyChecklistTemplateItem &item, bool withFailureRules)
{
    // Parts are collected and joined at the end, so one that is left out leaves no stray
    // separator. Critical is shown whatever withFailureRules says.
    QStringList parts{ChecklistItemCategoryX::sectionTitle(item.category)};
    if (item.critical)
        parts.append(QStringLiteral("Critical"));
    if (withFailureRules && item.photoRequiredOnFailure)
        parts.append(QStringLiteral("Photo on fail"));
    if (withFailureRules && item.notesRequiredOnFailure)
        parts.append(QStringLiteral("Notes on fail"));
    return parts.join(QStringLiteral(" · "));
}

CompanyChecklistTemplateItem customItem(const QString &title, const QString &description,
                                        ChecklistItemCategory category,
                                        const QList<CompanyChecklistTemplateItem> &items,
                                        qint64 nowMicrosecondsSinceEpoch)
{
    // The highest order is searched for because the list need not be sorted: orders 30 and 10 give
    // 40.
    int highest = 0;
    for (const CompanyChecklistTemplateItem &item : items)
        highest = std::max(highest, item.displayOrder);
    CompanyChecklistTemplateItem item;
    // The count is part of the id so that two items made in the same microsecond differ once the
    // first is in the list.
    item.id = QStringLiteral("custom_%1_%2").arg(nowMicrosecondsSinceEpoch).arg(items.size());
    item.title = title.trimmed();
    item.description = description.trimmed();
    item.category = category;
    item.critical = false;
    item.enabled = true;
    item.displayOrder = items.isEmpty() ? 10 : highest + 10;
    item.photoRequiredOnFailure = true;
    item.notesRequiredOnFailure = true;
    item.isCustom = true;
    return item;
}

CompanyChecklistTemplate nextVersion(const CompanyChecklistTemplate &checklist,
                                     const QList<CompanyChecklistTemplateItem> &items,
                                     const platform::DateTime &now)
{
    // Status and publish time are set only for a published template. Otherwise they stay unset and
    // copyWith keeps the old ones: a draft at version 3 becomes a draft at version 4.
    const bool wasPublished = checklist.status == CompanyChecklistTemplateStatus::published;
    CompanyChecklistTemplate::Changes changes;
    changes.items = items;
    changes.version = checklist.version + 1;
    changes.updatedAt = now;
    if (wasPublished) {
        changes.publishedAt = now;
        changes.status = CompanyChecklistTemplateStatus::published;
    }
    return checklist.copyWith(changes);
}

QList<CompanyChecklistTemplateItem> sortedItems(const QList<CompanyChecklistTemplateItem> &items)
{
    QList<CompanyChecklistTemplateItem> sorted = items;
    // The comparison must stay a strict less-than; less-or-equal would break the ordering rule
    // std::stable_sort relies on.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const CompanyChecklistTemplateItem &a, const CompanyChecklistTemplateItem &b) {
            return a.displayOrder < b.displayOrder;
        });
    return sorted;
}

// The number is printed as given, so the caller passes the new version, not the one before the
// save.
QString savedMessage(bool wasPublished, int version)
{
    return wasPublished ? QStringLiteral("Saved and published as v%1.").arg(version)
                        : QStringLiteral("Saved as v%1.").arg(version);
}

QString resetQuestion(const CompanyChecklistTemplate &checklist)
{
    // Both texts go into one arg call, so a name containing "%2" is shown as typed and not filled
    // with the vehicle label.
    return QStringLiteral("Replace all items on \"%1\" with the built-in %2 checklist? Custom "
                          "items will be removed.")
        .arg(checklist.name, VehicleTypeX::label(checklist.vehicleType));
}

QString archiveQuestion(const CompanyChecklistTemplate &checklist)
{
    return QStringLiteral("Archive \"%1\"? It will no longer be assignable to vehicles.")
        .arg(checklist.name);
}

} // namespace ChecklistTemplateEditing
