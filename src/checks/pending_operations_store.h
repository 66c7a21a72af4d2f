#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/json/json.h"

// The driver work that must outlive a restart or a failed send: the one walkaround in
// progress, the one defect report being sent, and the ledger of client operation ids the
// backend confirmed. Store objects are cheap and all share the same three preference keys.
class PendingOperationsStore
{
public:
    static inline const QString walkaroundDraftKey = QStringLiteral("plimsorra_pending_walkaround");
    static inline const QString pendingDefectKey = QStringLiteral("plimsorra_pending_defect");
    static inline const QString clientOperationsKey = QStringLiteral("plimsorra_client_op_ids");
    static constexpr int maxClientOperations = 200;

    // A copy marked "status": "draft" and stamped "updatedAt", replacing the previous draft.
    QCoro::Task<> saveWalkaroundDraft(Json draft);
    // None when absent, empty, not JSON or not an object.
    QCoro::Task<std::optional<Json>> loadWalkaroundDraft();
    QCoro::Task<> clearWalkaroundDraft();

    // A copy marked "status": "pendingSync" and stamped "updatedAt".
    QCoro::Task<> savePendingDefect(Json report);
    QCoro::Task<std::optional<Json>> loadPendingDefect();
    // Keeps the stored "updatedAt"; nothing is written when no report is stored.
    QCoro::Task<> markPendingDefectFailed(QString reason);
    QCoro::Task<> clearPendingDefect();

    // Oldest first, no duplicates, the newest 200 kept; an id already held keeps its place.
    QCoro::Task<> recordClientOperation(QString clientOperationId);
    QCoro::Task<bool> hasClientOperation(QString clientOperationId);
};
