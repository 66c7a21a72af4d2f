#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/walkaround_check.h"

// How far back a download of several checks reaches, as exact durations from now.
enum class PlimsorraDownloadWindow { past24Hours, past7Days, past30Days };

namespace PlimsorraDownloadWindowX {
qint64 spanSeconds(PlimsorraDownloadWindow window);
} // namespace PlimsorraDownloadWindowX

// Submitted vehicle checks as one A4 PDF, a section of pages for each check.
class PlimsorraCheckPdf
{
public:
    PlimsorraCheckPdf() = delete;

    // The checks (at least one) in the order given. The title stands top left on every page;
    // with a period label each page also names its check's place in the list ("Past 7 days ·
    // 2 of 3"). Built off the GUI thread.
    static QCoro::Task<QByteArray> build(QList<WalkaroundCheck> checks, QString title,
                                         std::optional<QString> periodLabel = std::nullopt);
    // The same on the calling thread.
    static QByteArray render(const QList<WalkaroundCheck> &checks, const QString &title,
                             const std::optional<QString> &periodLabel = std::nullopt);

    // The submitted checks that finished within the window, newest first.
    static QList<WalkaroundCheck> inWindow(const QList<WalkaroundCheck> &checks,
                                           PlimsorraDownloadWindow window);
    // Submission time, or the start when the check was never submitted.
    static platform::DateTime finishedAt(const WalkaroundCheck &check);
};
