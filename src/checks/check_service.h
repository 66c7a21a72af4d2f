#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "checks/walkaround_check.h"
#include "platform/time/date_time.h"
#include "workplace/company_service.h"

// Walkaround checks for the screens: the 15-minute gate on the service side, the checklist
// photos of the defects a submission raised, and the readings-only records. Repositories are
// built on every call, so a workplace switch takes effect on the next one.
class CheckService
{
public:
    static constexpr int maxPhotosPerDefect = 5;
    // Checklist item id to that item's photos, in the order taken.
    using PhotosByItem = QHash<QString, QList<QByteArray>>;

    // A stored check stays stored when its photos fail: the failure's sentence comes back with
    // it and retryPhotos sends only what is missing.
    struct SavedCheck
    {
        WalkaroundCheck check;
        std::optional<QString> photoFailure;
    };

    CheckService();
    explicit CheckService(CompanyScope scope);

    QCoro::Task<SavedCheck> saveCheck(WalkaroundCheck check,
                                      std::optional<QString> clientOperationId,
                                      PhotosByItem photosByItemId = {});
    // Attaches the photos of the check's defects that are not registered yet.
    QCoro::Task<> retryPhotos(WalkaroundCheck check, PhotosByItem photosByItemId);

    QCoro::Task<WalkaroundCheck> saveOperationalReadings(WalkaroundCheck check,
                                                         std::optional<QString> clientOperationId);
    QCoro::Task<WalkaroundCheck> saveTyreTreadReadings(WalkaroundCheck check,
                                                       std::optional<QString> clientOperationId);
    QCoro::Task<WalkaroundCheck> saveEndOfUseReadings(WalkaroundCheck check,
                                                      std::optional<QString> clientOperationId);
    // None, without traffic, when the check names no usage.
    QCoro::Task<std::optional<WalkaroundCheck>> attachEndOfUseReadings(WalkaroundCheck check);

    QCoro::Task<QList<WalkaroundCheck>> getChecksInRange(platform::DateTime start,
                                                         platform::DateTime end);
    QCoro::Task<QList<WalkaroundCheck>> getSubmittedChecks(std::optional<QString> driverId
                                                           = std::nullopt);
    QCoro::Task<QList<WalkaroundCheck>> getCompanyWalkaroundHistory();
    QCoro::Task<QList<WalkaroundCheck>> getVehicleWalkaroundHistory(QString vehicleId);
    QCoro::Task<std::optional<WalkaroundCheck>> getSubmittedCheckById(QString checkId);
    QCoro::Task<> updateOfficeNote(QString checkId, std::optional<QString> note);

    static QString photoFileName(int index);

private:
    QCoro::Task<WalkaroundCheck> saveReadings(WalkaroundCheck check,
                                              std::optional<QString> clientOperationId,
                                              QString templateKey);

    CompanyScope m_scope;
    CompanyService m_companies;
};
