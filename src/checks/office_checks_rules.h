#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "checks/submitted_check_kind.h"
#include "checks/walkaround_check.h"
#include "reports/plimsorra_check_pdf.h"

// How the office lists submitted checks: by kind, with one reading each, and the names their
// PDF downloads are offered under.
class OfficeChecksRules
{
public:
    OfficeChecksRules() = delete;

    // The checks of the kind, in their order; all of them without a kind.
    static QList<WalkaroundCheck> ofKind(const QList<WalkaroundCheck> &checks,
                                         std::optional<SubmittedCheckKind> kind);
    // The submission time, else the start: the stored UTC instant, not converted.
    static platform::DateTime shownTime(const WalkaroundCheck &check);
    // The lowest measured tread for tread checks ("2.5 mm"), else the fuel level; "—" for none.
    static QString readingValue(const WalkaroundCheck &check, SubmittedCheckKind kind);
    // A compact row's reading: " · Tread 2.5 mm", " · Fuel 3/4"; empty when there is none.
    static QString readingSuffix(const WalkaroundCheck &check, SubmittedCheckKind kind);
    // "Reading" in the mixed list, "Tread" on the tread page, "Fuel" elsewhere.
    static QString readingHeader(std::optional<SubmittedCheckKind> kind);
    static QString emptyText(std::optional<SubmittedCheckKind> kind);

    // Every run of characters other than ASCII letters and digits becomes one "-".
    static QString registrationPart(const QString &registration);
    // "Plimsorra-AB12-CDE-03-02-2025.pdf"
    static QString checkFileName(const WalkaroundCheck &check);
    static QString windowLabel(PlimsorraDownloadWindow window);
    // "Plimsorras-past-7-days.pdf"
    static QString windowFileName(PlimsorraDownloadWindow window);
};
