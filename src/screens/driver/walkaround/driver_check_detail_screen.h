#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "time/company_clock.h"

class QVBoxLayout;
class DriverPageFrame;
class DriverPageLoader;

namespace platform {
class Router;
}

// The driver's read-only view of one submitted check: times, readings, who, the defects it
// raised and every answer, in company time. Loads once per opening.
class DriverCheckDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverCheckDetailScreen)

public:
    DriverCheckDetailScreen(platform::Router &router, QString checkId, QWidget *parent = nullptr);
    ~DriverCheckDetailScreen() override;

    bool isLoading() const;

private:
    QCoro::Task<> load();
    void render();
    void renderSummary(QVBoxLayout *layout);
    void renderDefects(QVBoxLayout *layout);
    void renderItems(QVBoxLayout *layout);

    platform::Router &m_router;
    QString m_checkId;
    CompanyClock m_clock = CompanyClock::forTimezone();
    std::optional<WalkaroundCheck> m_check;
    QList<Defect> m_defects;

    DriverPageLoader *m_loader = nullptr;
    DriverPageFrame *m_frame = nullptr;
};
