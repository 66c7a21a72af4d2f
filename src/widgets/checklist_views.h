#pragma once

#include <QByteArray>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "checks/tyre_tread_depth.h"
#include "checks/walkaround_check.h"
#include "fleet/odometer_unit.h"

class QLabel;
class QGraphicsOpacityEffect;
class QPlainTextEdit;
class QVariantAnimation;
class QPushButton;
class QVBoxLayout;
class DefectDetailsPanel;
class TyreDefectDetailsPanel;

// Everything an item card hands back to the checklist's owner, each bound to the item's id.
struct ChecklistItemActions
{
    std::function<void(QString itemId, ChecklistItemStatus status)> answer;
    std::function<void(QString itemId, QString notes)> notesChanged;
    std::function<QCoro::Task<>(QString itemId)> addPhotos;
    std::function<void(QString itemId)> clearPhotos;
    std::function<void(QString itemId, int photoIndex)> removePhoto;
    std::function<void(QString itemId, int entryIndex, TyreDefectEntry entry)> updateTyreEntry;
    std::function<void(QString itemId)> addTyreEntry;
    std::function<void(QString itemId, int entryIndex)> removeTyreEntry;
    std::function<QCoro::Task<>(QString itemId, int entryIndex)> addTyreEntryPhotos;
    std::function<void(QString itemId, int entryIndex)> clearTyreEntryPhotos;
    std::function<void(QString itemId, int entryIndex, int photoIndex)> removeTyreEntryPhoto;
};

// What one item shows: the answer, whether the driver has acted on it, and its defect details.
struct ChecklistItemView
{
    ChecklistItem item;
    bool answered = false;
    QList<QByteArray> photos;
    QList<TyreDefectEntry> tyreEntries;
    // The vehicle's tyres, which its per-tyre defects are picked from.
    TyreLayout tyreLayout{};
};

// "OK / N/A" and "Defect" side by side; both stay tappable whatever is selected.
class ChecklistAnswerControl final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistAnswerControl)

public:
    ChecklistAnswerControl(std::function<void()> onOk, std::function<void()> onDefect,
                           QWidget *parent = nullptr);
    ~ChecklistAnswerControl() override;

    void setSelected(bool okSelected, bool defectSelected);
    QPushButton *okButton() const { return m_ok; }
    QPushButton *defectButton() const { return m_defect; }

private:
    QPushButton *m_ok = nullptr;
    QPushButton *m_defect = nullptr;
};

// One checklist item: title, "Required" until answered, the answer control and, while failed,
// the defect form: per tyre or wheel for positioned items, notes and photos otherwise.
class ChecklistItemCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistItemCard)

public:
    ChecklistItemCard(const ChecklistItemActions &actions, QWidget *parent = nullptr);
    ~ChecklistItemCard() override;

    // Redraws from the owner's state; a defect form already open keeps the driver's typing.
    void showItem(const ChecklistItemView &view);
    QString itemId() const { return m_view.item.id; }
    ChecklistAnswerControl *answerControl() const { return m_answer; }
    QLabel *requiredLabel() const { return m_required; }
    DefectDetailsPanel *defectPanel() const { return m_defectPanel; }
    TyreDefectDetailsPanel *tyreDefectPanel() const { return m_tyrePanel; }

private:
    void showDefectForm();
    void dropDefectForm();
    void fadeIn(QWidget *panel);

    const ChecklistItemActions &m_actions;
    ChecklistItemView m_view;

    QLabel *m_stateIcon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_required = nullptr;
    QLabel *m_description = nullptr;
    ChecklistAnswerControl *m_answer = nullptr;
    QVBoxLayout *m_defectSlot = nullptr;
    DefectDetailsPanel *m_defectPanel = nullptr;
    TyreDefectDetailsPanel *m_tyrePanel = nullptr;
};

// How long a section takes to open or close, and a defect form to fade in.
inline constexpr int checklistPanelAnimationMs = 250;

// One section: a header that opens and closes it, with the answered count, and its item cards.
// Complete sections start closed; answering never closes one; a forced-open section opens again
// at every redraw.
class ChecklistSectionCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistSectionCard)

public:
    ChecklistSectionCard(QString title, ChecklistItemActions actions, QWidget *parent = nullptr);
    ~ChecklistSectionCard() override;

    void showItems(const QList<ChecklistItemView> &items, bool forcedOpen);
    bool isExpanded() const { return m_expanded; }
    // The next showing counts as the first: the open state is decided again from its items,
    // as when the card was new (for answers that arrived after it was first shown).
    void startShowingAgain() { m_shown = false; }
    bool isComplete() const;
    void toggle();
    QString title() const { return m_titleText; }
    QPushButton *headerButton() const { return m_header; }
    QString progressText() const;
    QString summaryText() const;
    QList<ChecklistItemCard *> cards() const { return m_cards; }

private:
    void showHeader(bool animated);
    void openBody(bool open, bool animated);

    QString m_titleText;
    ChecklistItemActions m_actions;
    QList<ChecklistItemView> m_items;
    bool m_expanded = false;
    bool m_shown = false;

    QPushButton *m_header = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_progress = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QList<ChecklistItemCard *> m_cards;
    bool m_bodyOpen = false;
    QVariantAnimation *m_bodyAnimation = nullptr;
};

// Cancel and submit under the checklist, with the gate's hint above them.
class ChecklistBottomActionBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistBottomActionBar)

public:
    ChecklistBottomActionBar(std::function<void()> onSubmit, std::function<void()> onCancel,
                             QWidget *parent = nullptr);
    ~ChecklistBottomActionBar() override;

    void showState(bool submitting, bool gateOpen, const QString &submitLabel,
                   const std::optional<QString> &hint);
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *hintLabel() const { return m_hint; }

private:
    QLabel *m_hint = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
};

// A full-width line above the checklist: the icon in a tinted square and the sentence beside it.
// Hidden while it has no text.
class ChecklistBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistBanner)

public:
    ChecklistBanner(const QString &iconLigature, const QColor &colour, QWidget *parent = nullptr);
    ~ChecklistBanner() override;

    void showText(const std::optional<QString> &text);
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_text = nullptr;
};

// Notes on anything the checklist has no item for; what is typed goes with the next draft save.
class GeneralDefectNotesCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralDefectNotesCard)

public:
    explicit GeneralDefectNotesCard(QWidget *parent = nullptr);
    ~GeneralDefectNotesCard() override;

    QPlainTextEdit *notesEdit() const { return m_notes; }

private:
    QPlainTextEdit *m_notes = nullptr;
};

// Four empty cards in the checklist's shape while it loads.
class ChecklistLoadingSkeleton final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistLoadingSkeleton)

public:
    explicit ChecklistLoadingSkeleton(QWidget *parent = nullptr);
    ~ChecklistLoadingSkeleton() override;
};

// The vehicle at the top of the checklist: its registration and nickname, and chips for when the
// walkaround began and the mileage entered.
class ChecklistHeader final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistHeader)

public:
    explicit ChecklistHeader(QWidget *parent = nullptr);
    ~ChecklistHeader() override;

    void showVehicle(const QString &registration, const std::optional<QString> &nickname,
                     const QString &startText, const QString &mileageText, OdometerUnit unit);
    QLabel *startChip() const { return m_start; }
    QLabel *mileageChip() const { return m_mileage; }

private:
    QLabel *m_registration = nullptr;
    QLabel *m_nickname = nullptr;
    QLabel *m_start = nullptr;
    QLabel *m_mileage = nullptr;
    QWidget *m_chipRow = nullptr;
    QWidget *m_startPill = nullptr;
    QWidget *m_mileagePill = nullptr;
};
