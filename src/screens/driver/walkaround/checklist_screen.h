#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/app_routes.h"
#include "checks/checklist_template_service.h"
#include "checks/pending_operations_store.h"
#include "checks/walkaround_check.h"
#include "checks/walkaround_draft.h"
#include "platform/time/date_time.h"
#include "platform/ui/dialogs.h"
#include "widgets/checklist_views.h"

class ChecklistBottomActionBar;
class ChecklistSectionCard;
class DriverPageFrame;
class QLabel;
namespace platform {
class Router;
class Timer;
} // namespace platform

// "/driver/checklist": the last walkaround step. The driver answers the vehicle's checklist;
// every change is written to the device's one draft so the walkaround outlives the app, and
// the submit button opens once the fifteen minutes since the walkaround began have passed.
class ChecklistScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistScreen)

public:
    ChecklistScreen(platform::Router &router, AppRoutes::WalkaroundStepArgs args,
                    QWidget *parent = nullptr);
    ~ChecklistScreen() override;

    bool isLoading() const { return m_loading; }
    int workInFlight() const { return m_writesInFlight; }
    const QList<ChecklistItem> &items() const { return m_items; }
    const QStringList &touched() const { return m_touched; }
    const platform::DateTime &startedAt() const { return m_startedAt; }
    QList<ChecklistSectionCard *> sectionCards() const { return m_sectionCards; }
    ChecklistBottomActionBar *bottomBar() const { return m_bar; }
    QString statusMessage() const;
    bool isSubmitting() const { return m_submitting; }

private:
    void redraw();
    void rebuildSections();
    void armSubmitGate();
    void answer(const QString &itemId, ChecklistItemStatus status);
    void changeNotes(const QString &itemId, const QString &notes);
    void touch(const QString &itemId);
    void persist();
    QList<ChecklistItemView> viewsOf(const QString &section) const;
    QCoro::Task<> _loadChecklist();
    QCoro::Task<> _restoreDraft();
    QCoro::Task<> _persistDraft();
    QCoro::Task<> _cancel();
    // The whole draft as the screen holds it; the operation id is the caller's to set.
    WalkaroundDraft draftNow() const;
    QCoro::Task<> _submitCheck();
    void _revealIncomplete(const QString &itemId);
    QList<ChecklistItem> itemsForSubmission() const;
    QHash<QString, QList<QByteArray>> photosForSubmission() const;
    void showMessage(const QString &text);

    platform::Router &m_router;
    AppRoutes::WalkaroundStepArgs m_args;
    PendingOperationsStore m_store;
    ChecklistTemplateService m_templates;
    platform::ui::WidgetDialogs m_dialogs;
    ChecklistItemActions m_actions;

    QList<ChecklistItem> m_items;
    QStringList m_touched;
    QHash<QString, QList<QByteArray>> m_photos;
    QHash<QString, QList<TyreDefectEntry>> m_tyreEntries;
    std::optional<QString> m_resumeSection;
    std::optional<QString> m_focusSection;
    std::optional<QString> m_usageId;
    std::optional<ChecklistTemplateDocument> m_document;
    std::optional<Vehicle> m_vehicle;
    std::optional<double> m_restoredScroll;
    platform::DateTime m_startedAt;
    bool m_loading = true;
    bool m_submitting = false;
    bool m_draftRemoved = false;
    int m_writesInFlight = 0;

    DriverPageFrame *m_frame = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_sectionsHost = nullptr;
    QList<ChecklistSectionCard *> m_sectionCards;
    ChecklistBottomActionBar *m_bar = nullptr;
    platform::Timer *m_gateTimer = nullptr;
};
