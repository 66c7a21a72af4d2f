#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/driver_availability_presentation.h"
#include "availability/driver_availability_request.h"
#include "availability/driver_holiday_allowance.h"
#include "platform/async/generation.h"

class QVBoxLayout;
class DriverAvailabilityService;
class DriverFilterPillCard;
class DriverListHeader;
class DriverPageFrame;

namespace platform {
class Router;
namespace ui {
class Dialogs;
}
} // namespace platform

// The driver's own availability requests through five filters, with the holiday balance; new
// requests open the form, and drafts can be submitted or deleted from their cards.
class DriverAvailabilityScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverAvailabilityScreen)

public:
    explicit DriverAvailabilityScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverAvailabilityScreen() override;

    DriverAvailabilityFilter filter() const { return m_filter; }
    bool isLoading() const { return m_listLoading || m_allowanceLoading; }
    void setDialogs(std::unique_ptr<platform::ui::Dialogs> dialogs);
    // Starts the loads of the current filter again.
    void reload();

Q_SIGNALS:
    void loaded();

private:
    enum class DraftAction { submitting, deleting };

    QCoro::Task<> reloadAll();
    QCoro::Task<> loadList(platform::Generation::Ticket ticket, DriverAvailabilityFilter filter);
    QCoro::Task<> loadAllowance(platform::Generation::Ticket ticket);
    QCoro::Task<> openNewRequest();
    QCoro::Task<> submitDraft(QString requestId);
    QCoro::Task<> deleteDraft(QString requestId);
    void selectFilter(DriverAvailabilityFilter filter);
    void render();
    QWidget *requestCard(const DriverAvailabilityRequest &request);
    // Marks the draft's action as running (false when one already runs) or ended, and shows it
    // on the draft's card.
    bool startDraftAction(const QString &requestId, DraftAction action);
    void endDraftAction(const QString &requestId);
    void showDraftAction(QWidget *card, const QString &requestId) const;

    platform::Router &m_router;
    std::unique_ptr<DriverAvailabilityService> m_service;
    std::unique_ptr<platform::ui::Dialogs> m_dialogs;
    platform::Generation m_loads;
    DriverAvailabilityFilter m_filter = DriverAvailabilityFilter::upcoming;
    bool m_listLoading = true;
    bool m_allowanceLoading = true;
    std::optional<QString> m_failure;
    QList<DriverAvailabilityRequest> m_requests;
    std::optional<DriverHolidayAllowance> m_allowance;
    // One action at a time per draft; a submitted or deleted draft stays marked, so its card
    // cannot be pressed again before the reload takes it away.
    QHash<QString, DraftAction> m_draftActions;

    DriverPageFrame *m_frame = nullptr;
    DriverListHeader *m_header = nullptr;
    DriverFilterPillCard *m_pills = nullptr;
};
