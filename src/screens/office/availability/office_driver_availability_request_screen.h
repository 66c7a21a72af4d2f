#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/availability_conflict.h"
#include "availability/availability_history_entry.h"
#include "availability/driver_availability_request.h"
#include "platform/async/generation.h"
#include "platform/async/made_on_use.h"

class DriverAvailabilityService;
class OfficeRecordPage;
class QPushButton;

namespace platform::ui {
class Dialogs;
}

// "/office/driver-availability/request/:requestId": the request's details, the rota shifts it
// clashes with and its history, and while it waits for a decision: approve (with a reason when
// it clashes), deny, or ask the driver for more.
class OfficeDriverAvailabilityRequestScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverAvailabilityRequestScreen)

public:
    // The confirmation without conflicts goes through the dialogs given (the real ones when
    // none).
    explicit OfficeDriverAvailabilityRequestScreen(QString requestId,
                                                   platform::ui::Dialogs *dialogs = nullptr,
                                                   QWidget *parent = nullptr);
    ~OfficeDriverAvailabilityRequestScreen() override;

    const QString &requestId() const { return m_requestId; }
    bool isBusy() const { return m_busy; }
    bool isLoading() const;
    const std::optional<DriverAvailabilityRequest> &request() const { return m_request; }
    void reload();

    void approve();
    void deny();
    void requestInformation();

Q_SIGNALS:
    // The request load finished and is on screen (the other two may still be on their way).
    void loadSettled();
    // A decision finished, well or not.
    void decisionSettled();

private:
    enum class Decision { approve, deny, requestInfo };

    struct ConflictsLoad;
    QCoro::Task<> loadConflicts(platform::Generation::Ticket ticket,
                                std::shared_ptr<ConflictsLoad> load);
    QCoro::Task<> decide(Decision decision);
    QCoro::Task<> runAction(Decision decision, std::optional<QString> text);
    void render();
    QWidget *detailsCard() const;
    QWidget *conflictsSection() const;
    QWidget *historySection() const;
    void setBusy(bool busy);
    platform::ui::Dialogs *dialogs();

    QString m_requestId;
    platform::ui::Dialogs *m_givenDialogs;
    std::unique_ptr<platform::ui::Dialogs> m_ownDialogs;
    platform::MadeOnUse<DriverAvailabilityService> m_service;
    // The newest conflicts load: "Approve" waits on it while it runs.
    std::shared_ptr<ConflictsLoad> m_conflictsLoad;
    std::optional<DriverAvailabilityRequest> m_request;
    std::optional<QList<AvailabilityConflict>> m_conflicts;
    std::optional<QList<AvailabilityHistoryEntry>> m_history;
    bool m_busy = false;
    QList<QPushButton *> m_decisionButtons;
    OfficeRecordPage *m_frame = nullptr;
};
