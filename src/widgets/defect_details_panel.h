#pragma once

#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QPushButton;
class QVariantAnimation;
class FlowLayout;

// What the defect form of an ordinary failed item hands back to its owner.
struct DefectDetailsPanelActions
{
    std::function<void(QString notes)> notesChanged;
    std::function<QCoro::Task<>()> addPhotos;
    std::function<void()> removeAllPhotos;
    std::function<void(int photoIndex)> removePhoto;
};

// The description and up to three photos of a failed checklist item. It holds no data of its
// own: the owner keeps the notes and photos and shows changes with setPhotos and setNotes.
class DefectDetailsPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefectDetailsPanel)

public:
    static constexpr int maxPhotos = 3;
    // A change of the panel's height (photos added or removed) is drawn over this time, the
    // top edge fixed, so the list under it does not jump.
    static constexpr int heightAnimationMs = 250;

    DefectDetailsPanel(QString itemId, QString notes, QList<QByteArray> photos,
                       DefectDetailsPanelActions actions, QWidget *parent = nullptr);
    ~DefectDetailsPanel() override;

    QString itemId() const { return m_itemId; }
    // Leaves the field alone when it already says so, so the typing and the cursor stay.
    void setNotes(const QString &notes);
    void setPhotos(QList<QByteArray> photos);
    QPlainTextEdit *descriptionEdit() const { return m_description; }
    bool isAnimatingHeight() const;

private:
    void showPhotos();
    // The height the panel's contents take at its width.
    int fullHeight() const;
    void animateHeightFrom(int from);

    QString m_itemId;
    QList<QByteArray> m_photos;
    DefectDetailsPanelActions m_actions;

    QPlainTextEdit *m_description = nullptr;
    FlowLayout *m_photoFlow = nullptr;
    QPushButton *m_removeAll = nullptr;
    QVariantAnimation *m_heightAnimation = nullptr;
};
