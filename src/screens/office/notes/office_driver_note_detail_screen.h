#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_note.h"
#include "documents/office_notes_presentation.h"
#include "platform/async/made_on_use.h"

class DriverNoteService;
class OfficeRecordPage;

// "/office/driver-note/:noteId": a note's facts, body, review scores, attachments and history,
// with "Mark completed", "Archive" and "Restore" by its status. A refused action changes
// nothing here and goes to the app's failure handling, which shows its sentence.
class OfficeDriverNoteDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverNoteDetailScreen)

public:
    explicit OfficeDriverNoteDetailScreen(QString noteId, QWidget *parent = nullptr);
    ~OfficeDriverNoteDetailScreen() override;

    bool isLoading() const;
    const std::optional<DriverNoteDetail> &detail() const { return m_detail; }
    void runAction(OfficeNoteAction action);

Q_SIGNALS:
    void loadSettled();
    void historySettled();
    // An action's call returned, well or not.
    void actionSettled();

private:
    QCoro::Task<> act(OfficeNoteAction action);
    void reload();
    void render();
    QWidget *historySection() const;

    QString m_noteId;
    platform::MadeOnUse<DriverNoteService> m_service;
    std::optional<DriverNoteDetail> m_detail;
    std::optional<QList<DriverNoteHistoryEntry>> m_history;
    OfficeRecordPage *m_frame = nullptr;
};
