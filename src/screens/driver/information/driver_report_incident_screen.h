#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "incidents/incident.h"
#include "incidents/incident_draft.h"
#include "incidents/incident_type.h"
#include "platform/time/date_time.h"

class DriverPageFrame;
class DriverPremiumCtaButton;
class IncidentService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Router;
namespace ui {
class Dialogs;
}
} // namespace platform

// A new incident report, or one of the driver's own reports reopened for editing. Online the
// report is saved (and submitted) at once; offline it waits in the device's queue. After the
// first successful save the screen keeps the saved id, so pressing again never makes a second
// incident.
class DriverReportIncidentScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverReportIncidentScreen)

public:
    DriverReportIncidentScreen(platform::Router &router, std::optional<QString> incidentId,
                               QWidget *parent = nullptr);
    ~DriverReportIncidentScreen() override;

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> incidentId() const { return m_incidentId; }
    platform::DateTime occurredAt() const { return m_occurredAt; }
    void setDialogs(std::unique_ptr<platform::ui::Dialogs> dialogs);
    // The form as the actions send it: every text trimmed, empty inputs as empty texts.
    IncidentDraft draft() const;

Q_SIGNALS:
    void loaded();
    void actionFinished();

private:
    enum class Action { submit, saveDraft };

    QCoro::Task<> load();
    QCoro::Task<> run(Action action);
    QCoro::Task<> pickDate();
    void buildForm(const std::optional<Incident> &incident);
    void showLoadFailure(const QString &text);
    void setBusy(bool busy);
    void showOccurredAt();

    platform::Router &m_router;
    std::shared_ptr<IncidentService> m_service;
    std::unique_ptr<platform::ui::Dialogs> m_dialogs;
    std::optional<QString> m_incidentId;
    // The queue's operation ids of a new report follow the moment it was started, so pressing
    // again offline replaces the queued record instead of adding a second report.
    platform::DateTime m_startedAt;
    platform::DateTime m_occurredAt;
    QList<IncidentType> m_types;
    bool m_loading = true;
    bool m_busy = false;

    DriverPageFrame *m_frame = nullptr;
    QWidget *m_body = nullptr;
    QComboBox *m_type = nullptr;
    QLabel *m_occurredLabel = nullptr;
    QLineEdit *m_location = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLineEdit *m_weather = nullptr;
    QLineEdit *m_road = nullptr;
    QLineEdit *m_injuries = nullptr;
    QLineEdit *m_actions = nullptr;
    QCheckBox *m_emergency = nullptr;
    QCheckBox *m_passengers = nullptr;
    QPushButton *m_saveDraft = nullptr;
    DriverPremiumCtaButton *m_submit = nullptr;
};
