#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "checks/company_checklist_template.h"
#include "platform/time/date_time.h"

// What the two checklist-template pages show of a template and how the editor builds the
// values it stores: the labels of statuses, the lines of the preview and the subtitle, a new
// custom item and the next version of a template.
namespace ChecklistTemplateEditing {

QString statusLabel(CompanyChecklistTemplateStatus status);
// The opaque ARGB colour of the status pill.
quint32 statusColor(CompanyChecklistTemplateStatus status);
// "<vehicle type label> · v<version> · <status label>".
QString summaryLine(const CompanyChecklistTemplate &checklist);
// "<enabled> enabled · <total> total · drag to reorder".
QString itemsSubtitle(const QList<CompanyChecklistTemplateItem> &items);
// The grey line under an item in a preview: the category, "Critical", and with the failure
// rules also "Photo on fail" and "Notes on fail", joined by " · ".
QString previewLine(const CompanyChecklistTemplateItem &item, bool withFailureRules);

// A custom item appended after the items: its id counts the items before it, its place is 10
// after the highest (10 in an empty list), and a failure asks for a photo and notes.
CompanyChecklistTemplateItem customItem(const QString &title, const QString &description,
                                        ChecklistItemCategory category,
                                        const QList<CompanyChecklistTemplateItem> &items,
                                        qint64 nowMicrosecondsSinceEpoch);
// The template with the items as its next version: a published template stays published with
// a new publish time, any other keeps its status and publish time.
CompanyChecklistTemplate nextVersion(const CompanyChecklistTemplate &checklist,
                                     const QList<CompanyChecklistTemplateItem> &items,
                                     const platform::DateTime &now);
// The items in ascending display order (equal orders keep their order).
QList<CompanyChecklistTemplateItem> sortedItems(const QList<CompanyChecklistTemplateItem> &items);
// "Saved and published as v<n>." or "Saved as v<n>.".
QString savedMessage(bool wasPublished, int version);
// The confirmation text of a reset to the built-in items.
QString resetQuestion(const CompanyChecklistTemplate &checklist);
// The confirmation text of an archive.
QString archiveQuestion(const CompanyChecklistTemplate &checklist);

} // namespace ChecklistTemplateEditing
