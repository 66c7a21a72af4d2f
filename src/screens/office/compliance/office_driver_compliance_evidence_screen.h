/*
 * Declares the screen for one record's evidence and history. Both loads start in the constructor
 * and there is no reload, so a new reading needs a new screen.
 */
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"

class DriverComplianceService;
class QVBoxLayout;

// "/office/driver-compliance/evidence/:recordId": a record's evidence files, each with a link
// request, and its verification history. Each block follows its own load.
class OfficeDriverComplianceEvidenceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverComplianceEvidenceScreen)

public:
    explicit OfficeDriverComplianceEvidenceScreen(QString recordId, QWidget *parent = nullptr);
    ~OfficeDriverComplianceEvidenceScreen() override;

    bool isLoading() const { return m_loadingEvidence || m_loadingHistory; }

Q_SIGNALS:
    // Emitted once, when the second of the two loads has ended, failed or not.
    void loadSettled();
    void linkSettled(const QString &message);

private:
    QCoro::Task<> loadEvidence();
    QCoro::Task<> loadHistory();
    QCoro::Task<> requestLink(ComplianceEvidence evidence);
    void renderEvidence();
    void renderHistory();

    QString m_recordId;
    std::shared_ptr<DriverComplianceService> m_service;
    bool m_loadingEvidence = true;
    bool m_loadingHistory = true;
    bool m_linkBusy = false;
    std::optional<QList<ComplianceEvidence>> m_evidence;
    // Text for the error card; set when the evidence load threw, in which case m_evidence is
    // empty.
    std::optional<QString> m_evidenceFailure;
    QList<DriverComplianceHistoryEntry> m_history;
    QVBoxLayout *m_evidenceLayout = nullptr;
    QVBoxLayout *m_historyLayout = nullptr;
};
