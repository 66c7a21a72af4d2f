#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "checks/tyre_checklist_helper.h"
#include "checks/tyre_tread_depth.h"
#include "checks/walkaround_check.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class FlowLayout;

// What the defect form of a per-tyre or per-wheel item hands back to its owner, entry by index.
struct TyreDefectPanelActions
{
    std::function<void(int entryIndex, TyreDefectEntry entry)> entryChanged;
    std::function<void()> addEntry;
    std::function<void(int entryIndex)> removeEntry;
    std::function<QCoro::Task<>(int entryIndex)> addPhotos;
    std::function<void(int entryIndex)> removeAllPhotos;
    std::function<void(int entryIndex, int photoIndex)> removePhoto;
};

// One entry of the tyre defect form: its numbered chip (ticked once complete), the position
// picker, the description and the photos.
class TyreDefectEntryCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TyreDefectEntryCard)

public:
    TyreDefectEntryCard(const PositionedDefectLabels &labels, const TyreDefectPanelActions &actions,
                        QWidget *parent = nullptr);
    ~TyreDefectEntryCard() override;

    // Shows the entry; what the driver is typing is left as it is when it already says so.
    // The positions are stored names, shown by the layout's labels ("Nearside rear" on a
    // vehicle without twin rear wheels).
    void showEntry(int index, const TyreDefectEntry &entry, const QStringList &positions,
                   bool canRemove, const TyreLayout &layout = {});
    int index() const { return m_index; }
    bool isComplete() const { return m_complete; }

private:
    void showPhotos();

    PositionedDefectLabels m_labels;
    const TyreDefectPanelActions &m_actions;
    int m_index = 0;
    TyreDefectEntry m_entry;
    bool m_complete = false;

    QLabel *m_chip = nullptr;
    QToolButton *m_remove = nullptr;
    QComboBox *m_position = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QWidget *m_photos = nullptr;
    FlowLayout *m_photoFlow = nullptr;
    QPushButton *m_removeAll = nullptr;
};

// The defect form of a checklist item that needs one defect per tyre or per wheel. It holds no
// data of its own: every change goes to the owner, who shows the new entries with setEntries.
class TyreDefectDetailsPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TyreDefectDetailsPanel)

public:
    // One entry a position at most.
    static constexpr int maxEntries = 7;
    static constexpr int maxPhotos = 3;

    // Only the positions of the vehicle's layout are offered.
    TyreDefectDetailsPanel(QString itemId, PositionedDefectLabels labels,
                           QList<TyreDefectEntry> entries, TyreDefectPanelActions actions,
                           TyreLayout layout = {}, QWidget *parent = nullptr);
    ~TyreDefectDetailsPanel() override;

    QString itemId() const { return m_itemId; }
    void setEntries(QList<TyreDefectEntry> entries);
    QList<TyreDefectEntryCard *> cards() const { return m_cards; }

private:
    QString m_itemId;
    PositionedDefectLabels m_labels;
    QList<TyreDefectEntry> m_entries;
    TyreDefectPanelActions m_actions;
    TyreLayout m_layout;
    QList<TyreDefectEntryCard *> m_cards;

    QVBoxLayout *m_cardsLayout = nullptr;
    QPushButton *m_add = nullptr;
};
