#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/compliance_score.h"
#include "platform/async/generation.h"

class QVBoxLayout;

// "/office/compliance/settings": the compliance score's category weights, shown, and its three
// options, each written the moment it is switched.
class OfficeComplianceDashboardSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeComplianceDashboardSettingsScreen)

public:
    explicit OfficeComplianceDashboardSettingsScreen(QWidget *parent = nullptr);
    ~OfficeComplianceDashboardSettingsScreen() override;

    // Loads the settings again; only the newest load is shown.
    void _reload();
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<> _save(ComplianceDashboardSettings settings);
    void redraw();

    platform::Generation m_loads;
    bool m_loading = true;
    bool m_busy = false;
    QString m_error;
    std::optional<ComplianceDashboardSettings> m_settings;
    QVBoxLayout *m_bodyLayout = nullptr;
};
