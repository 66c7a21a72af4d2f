#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "platform/async/generation.h"

class CheckService;
class DefectService;
class OfficeBusyButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// What one load of the check page read: no check when the id matched none of the workplace;
// the linked defects in the check's order (ids that no longer resolve left out) and their
// photos, defect by defect.
struct OfficeCheckDetailData
{
    std::optional<WalkaroundCheck> check;
    QList<Defect> defects;
    QList<DefectAttachment> attachments;
};

// The office page of one submitted check ("/office/check/<id>"): its facts and readings, for a
// full check the answers by section, linked defects, the drivers' notes and the defects'
// photos, and an internal office note saved on the check.
class OfficeCheckDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeCheckDetailScreen)

public:
    explicit OfficeCheckDetailScreen(QString checkId, QWidget *parent = nullptr);
    ~OfficeCheckDetailScreen() override;

    const std::optional<OfficeCheckDetailData> &shownData() const { return m_data; }
    bool isSavingNote() const { return m_savingNote; }
    void refresh();

    // "1 photo attached.", "3 photos attached."
    static QString photoCountText(qsizetype count);

Q_SIGNALS:
    void stateShown();
    void noteSaveFinished();

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<OfficeCheckDetailData> readAll();
    QCoro::Task<> saveNote();
    void showContent(QWidget *content);
    QWidget *buildLoaded(const OfficeCheckDetailData &data);
    QWidget *buildNoteSection(const WalkaroundCheck &check);

    QString m_checkId;
    std::unique_ptr<CheckService> m_checkService;
    std::unique_ptr<DefectService> m_defectService;
    platform::Generation m_loads;
    std::optional<OfficeCheckDetailData> m_data;
    QWidget *m_body = nullptr;
    QWidget *m_content = nullptr;
    QPointer<QPlainTextEdit> m_note;
    QPointer<OfficeBusyButton> m_saveNote;
    bool m_savingNote = false;
};
