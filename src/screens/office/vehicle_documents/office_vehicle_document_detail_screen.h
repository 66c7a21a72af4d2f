#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle_document.h"
#include "fleet/vehicle_document_history_entry.h"
#include "fleet/vehicle_document_version.h"

class OfficeRecordPage;
class QLabel;
class VehicleDocumentService;

struct VehicleDocDetailData
{
    VehicleDocument document;
    QList<VehicleDocumentVersion> versions;
    QList<VehicleDocumentHistoryEntry> history;
};

// "/office/vehicle-document/:documentId": one document's facts, file versions and audit
// history, with upload, replace, archive and restore.
class OfficeVehicleDocumentDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleDocumentDetailScreen)

public:
    explicit OfficeVehicleDocumentDetailScreen(QString documentId, QWidget *parent = nullptr);
    ~OfficeVehicleDocumentDetailScreen() override;

    bool isLoading() const;
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void loadSettled();
    // An action ended, well or not.
    void actionSettled();

private:
    static QCoro::Task<VehicleDocDetailData> load(std::shared_ptr<VehicleDocumentService> service,
                                                  QString documentId);
    void reload();
    // The work of one action: true when it changed the document, so the page loads it again.
    using ActionWork = std::function<QCoro::Task<bool>()>;
    // One action at a time: the actions read busy while it runs, and its failure stays under
    // them (an earlier failure is cleared first unless kept).
    QCoro::Task<> act(ActionWork work, bool keepsEarlierFailure = false);
    QCoro::Task<> setArchived(bool archive);
    QCoro::Task<> upload(bool replace);
    void render();
    void renderActions();
    QCoro::Task<> openVersion(VehicleDocumentVersion version);
    QWidget *buildLoaded(const VehicleDocDetailData &data);

    QString m_documentId;
    std::shared_ptr<VehicleDocumentService> m_service;
    std::optional<VehicleDocDetailData> m_data;
    std::optional<QString> m_actionFailure;
    bool m_busy = false;
    QLabel *m_title = nullptr;
    QWidget *m_actions = nullptr;
    OfficeRecordPage *m_frame = nullptr;
};
