#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/office_broadcast_presentation.h"
#include "comms/office_broadcast_service.h"
#include "workplace/company.h"
#include "workplace/company_service.h"

class OfficeBusyButton;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

// "/office/send-notification": one short message to every active driver of the workplace, sent
// under an idempotency key that survives failed attempts, so a retry after a lost reply is
// answered as a repeat rather than sent twice.
class OfficeSendNotificationScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeSendNotificationScreen)

public:
    struct Options
    {
        // None: keys from the app's clock and a generator seeded from the system.
        std::optional<OfficeBroadcastIdempotencyKeys> keys;
    };

    explicit OfficeSendNotificationScreen(QWidget *parent = nullptr);
    OfficeSendNotificationScreen(Options options, QWidget *parent);
    ~OfficeSendNotificationScreen() override;

    // The key the next send carries.
    QString idempotencyKey() const { return m_idempotencyKey; }

private:
    enum class Phase { loading, failed, loaded };

    QCoro::Task<> loadCompany();
    QCoro::Task<> loadDriverCount();
    QCoro::Task<> sendTask();
    void send();
    void resetIdempotencyKey();
    void showPhase(Phase phase);
    void redraw();
    void limitMessage();
    QWidget *headline(const QString &subtitle);
    QWidget *formCard();
    QWidget *recipientSummary();

    OfficeBroadcastService m_broadcastService;
    CompanyService m_companyService;
    OfficeBroadcastIdempotencyKeys m_keys;
    Phase m_phase = Phase::loading;
    std::optional<Company> m_company;
    QString m_idempotencyKey;
    // The trimmed message of the last attempt that failed, while its key is kept for a retry.
    std::optional<QString> m_failedMessage;
    bool m_sending = false;
    std::optional<QString> m_error;
    std::optional<QString> m_success;
    std::optional<QString> m_messageProblem;
    std::optional<int> m_driverCount;
    bool m_counting = true;

    QVBoxLayout *m_bodyLayout = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_messageProblemLabel = nullptr;
    QLabel *m_recipientLine = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_successLabel = nullptr;
    OfficeBusyButton *m_sendButton = nullptr;
};
