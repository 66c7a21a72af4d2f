#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/alert.h"
#include "time/company_clock.h"
#include "workplace/company.h"

class AlertService;
class AlertStream;
class CompanyService;
class OfficeTintedTapRow;
class QButtonGroup;
class QComboBox;
class QVBoxLayout;

// The office alert inbox ("/office/alerts"): the workplace's alerts of one status, narrowed on
// the device by type and severity, following the backend live. Every filter change and the
// company's arrival open a fresh stream and show the loading card until its first list.
class OfficeAlertsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAlertsScreen)

public:
    explicit OfficeAlertsScreen(QWidget *parent = nullptr);
    ~OfficeAlertsScreen() override;

    AlertStatus statusFilter() const { return m_status; }
    std::optional<AlertType> typeFilter() const { return m_type; }
    std::optional<AlertSeverity> severityFilter() const { return m_severity; }

    // The company's read has ended (its time zone is in use), or failed.
    bool isCompanyRead() const { return m_companyRead; }
    // The alerts on screen, after the device's filters; empty while loading.
    const QList<Alert> &shownAlerts() const { return m_shown; }

    void setStatusFilter(AlertStatus status);
    void setTypeFilter(std::optional<AlertType> type);
    void setSeverityFilter(std::optional<AlertSeverity> severity);

    // Runs the alert's actions as its menu and detail dialog do.
    void acknowledgeAlert(const Alert &alert);
    void resolveAlert(const Alert &alert);
    void openDetail(const Alert &alert);

Q_SIGNALS:
    // A list, an empty state or the error card has been laid out.
    void listShown();

private:
    void openStream();
    void showAlerts(const QList<Alert> &alerts);
    void showFailure();
    void setListContent(QWidget *content);
    QWidget *buildToolbar();
    QWidget *buildTable(const QList<Alert> &alerts);
    QWidget *buildCompactList(const QList<Alert> &alerts);
    OfficeTintedTapRow *tintedRow(const Alert &alert);
    QWidget *buildActionsMenu(const Alert &alert);
    QWidget *buildEmptyState() const;
    QCoro::Task<> loadCompany();
    QCoro::Task<> acknowledge(Alert alert);
    QCoro::Task<> resolve(Alert alert);
    CompanyClock clock() const;

    std::unique_ptr<AlertService> m_alertService;
    std::unique_ptr<CompanyService> m_companyService;
    std::unique_ptr<AlertStream> m_stream;
    std::optional<Company> m_company;
    bool m_companyRead = false;
    AlertStatus m_status = AlertStatus::open;
    std::optional<AlertType> m_type;
    std::optional<AlertSeverity> m_severity;
    QList<Alert> m_shown;
    QButtonGroup *m_statusGroup = nullptr;
    QComboBox *m_typeBox = nullptr;
    QComboBox *m_severityBox = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    // Each alert's row tint as last shown, which its next row changes from.
    QHash<QString, QColor> m_rowTints;
};
