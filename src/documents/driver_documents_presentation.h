#pragma once

#include <QList>
#include <QString>

#include "documents/company_document.h"
#include "platform/time/date_time.h"

// The driver's company document filters, in the order the selector shows them.
enum class DriverDocumentFilter { current, acknowledged, expired };

// The rules of the driver's company document list and detail. Dates are read in the device's
// zone.
class DriverDocumentsPresentation
{
public:
    DriverDocumentsPresentation() = delete;

    static QString filterLabel(DriverDocumentFilter filter);
    static bool matches(const DriverDocumentItem &item, DriverDocumentFilter filter);
    static QList<DriverDocumentItem> filtered(const QList<DriverDocumentItem> &items,
                                              DriverDocumentFilter filter);
    // New, or viewed while an acknowledgement is still asked for.
    static bool needsAttention(const DriverDocumentItem &item);

    // Callers pass an empty list while loading and after a failed load.
    static QString overviewHeadline(DriverDocumentFilter filter,
                                    const QList<DriverDocumentItem> &items, bool loading);
    static QString overviewSubtitle(DriverDocumentFilter filter,
                                    const QList<DriverDocumentItem> &items, bool loading);
    static QString emptyText(DriverDocumentFilter filter);

    static QString statusLabel(DriverDocumentStatus status);
    // "Safety · v2 · Published 05/03/2026 · Expires 05/03/2027".
    static QString documentMeta(const CompanyDocument &document);
    // DD/MM/YYYY HH:MM, 24-hour.
    static QString formatDateTime(const platform::DateTime &value);
};
