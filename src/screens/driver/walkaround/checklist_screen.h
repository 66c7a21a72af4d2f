#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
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
#include "widgets/defect_photo_picker.h"

class ChecklistBottomActionBar;
class ChecklistSectionCard;
class DriverPageFrame;
class QLabel;
class QPlainTextEdit;
class QVariantAnimation;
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

    // How long the list must rest after a scroll before its place is saved: one save per
    // scroll, not one per wheel notch or key press.
    static constexpr std::chrono::milliseconds scrollSaveDelay{400};
    // The list is at most this wide, centred.
    static constexpr int checklistColumnWidth = 1040;

    bool isLoading() const { return m_loading; }
    int workInFlight() const { return m_writesInFlight; }
    const QList<ChecklistItem> &items() const { return m_items; }
    const QStringList &touched() const { return m_touched; }
    const platform::DateTime &startedAt() const { return m_startedAt; }
    QList<ChecklistSectionCard *> sectionCards() const { return m_sectionCards; }
    ChecklistBottomActionBar *bottomBar() const { return m_bar; }
    QString statusMessage() const;
    std::optional<QString> vehicleTypeWarning() const { return m_vehicleTypeWarning; }
    bool isSubmitting() const { return m_submitting; }
    const QHash<QString, QList<QByteArray>> &photos() const { return m_photos; }
    const QHash<QString, QList<TyreDefectEntry>> &tyreEntries() const { return m_tyreEntries; }
    bool treadRequired() const { return m_treadRequired; }
    std::optional<QString> adblueLevel() const { return m_adblueLevel; }
    QPlainTextEdit *generalNotesEdit() const;
    GeneralDefectNotesCard *generalNotesCard() const { return m_notesCard; }
    ChecklistLoadingSkeleton *loadingSkeleton() const { return m_skeleton; }
    // The scroll that brings an item into view after a refused submission; none when idle.
    QVariantAnimation *revealAnimation() const { return m_revealAnimation; }

private:
    void redraw();
    void rebuildSections();
    void armSubmitGate();
    void answer(const QString &itemId, ChecklistItemStatus status);
    void changeNotes(const QString &itemId, const QString &notes);
    void touch(const QString &itemId);
    void setResumeSection(const QString &itemId);
    void clearPhotos(const QString &itemId);
    void removePhoto(const QString &itemId, int photoIndex);
    void addTyreEntry(const QString &itemId);
    void removeTyreEntry(const QString &itemId, int entryIndex);
    void updateTyreEntry(const QString &itemId, int entryIndex, const TyreDefectEntry &entry);
    void clearTyreEntryPhotos(const QString &itemId, int entryIndex);
    void removeTyreEntryPhoto(const QString &itemId, int entryIndex, int photoIndex);
    QCoro::Task<> _pickItemPhotos(QString itemId);
    QCoro::Task<> _pickTyreEntryPhotos(QString itemId, int entryIndex);
    void showLoaded();
    void showStatus(const std::optional<QString> &text);
    void restoreViewport(int tries);
    // The scroll value that puts the widget at the alignment (0 the top edge, 1 the bottom).
    int scrollValueFor(QWidget *widget, double alignment) const;
    void onApplicationStateChanged(Qt::ApplicationState state);
    void persist();
    QList<ChecklistItemView> viewsOf(const QString &section) const;
    QCoro::Task<> _loadChecklist();
    QCoro::Task<> _restoreDraft();
    QCoro::Task<> _persistDraft();
    QCoro::Task<> _cancel();
    // The whole draft as the screen holds it; the operation id is the caller's to set.
    WalkaroundDraft draftNow() const;
    // The banner after a restore, naming the items whose photos must be picked again.
    QString restoredMessage(const QStringList &itemsWithPhotos) const;
    QCoro::Task<> _submitCheck();
    void _revealIncomplete(const QString &itemId);
    QList<ChecklistItem> itemsForSubmission(const QString &generalNotes) const;
    QHash<QString, QList<QByteArray>> photosForSubmission() const;
    void showMessage(const QString &text);

    platform::Router &m_router;
    AppRoutes::WalkaroundStepArgs m_args;
    PendingOperationsStore m_store;
    ChecklistTemplateService m_templates;
    platform::ui::WidgetDialogs m_dialogs;
    DefectPhotoPicker m_picker;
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
    // Items whose photos the restored draft says were attached before the app closed.
    QStringList m_photosToPickAgain;
    // Where the stored draft left the list; the driver's own moves end the way back to it.
    std::optional<QString> m_restoredSection;
    bool m_driverActed = false;
    std::optional<QString> m_fuelLevel;
    std::optional<QString> m_adblueLevel;
    std::optional<QString> m_vehicleTypeWarning;
    std::optional<QString> m_statusMessage;
    bool m_treadRequired = false;
    QList<TyreTreadReading> m_treadReadings;
    platform::DateTime m_startedAt;
    bool m_loading = true;
    bool m_submitting = false;
    bool m_draftRemoved = false;
    int m_writesInFlight = 0;

    DriverPageFrame *m_frame = nullptr;
    ChecklistHeader *m_header = nullptr;
    ChecklistBanner *m_warningBanner = nullptr;
    ChecklistBanner *m_statusBanner = nullptr;
    ChecklistLoadingSkeleton *m_skeleton = nullptr;
    QWidget *m_sectionsHost = nullptr;
    GeneralDefectNotesCard *m_notesCard = nullptr;
    QVariantAnimation *m_revealAnimation = nullptr;
    QList<ChecklistSectionCard *> m_sectionCards;
    ChecklistBottomActionBar *m_bar = nullptr;
    platform::Timer *m_gateTimer = nullptr;
    platform::Timer *m_scrollSaveTimer = nullptr;
};
