#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/startup_failure.h"

class ProgressSpinner;
class QLabel;
class QPushButton;

// The one page shown when a core start-up step failed: the failure in the user's words, the
// reference code support matches against the logs, and Retry, which runs start-up again.
class StartupFailureScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupFailureScreen)

public:
    // Succeeds when start-up succeeded and the root application replaced this page.
    using RetryAction = std::function<QCoro::Task<>()>;

    struct Texts
    {
        QString headline;
        QString explanation;
    };
    static Texts textsFor(StartupFailureCategory category);

    StartupFailureScreen(StartupBootstrapException failure, RetryAction retry,
                         QWidget *parent = nullptr);
    ~StartupFailureScreen() override;

    bool isRetrying() const { return m_retrying; }

private:
    QCoro::Task<> handleRetry();
    void render();

    StartupBootstrapException m_failure;
    std::optional<StartupBootstrapException> m_replacement;
    RetryAction m_retry;
    bool m_retrying = false;
    QLabel *m_headline;
    QLabel *m_explanation;
    QLabel *m_reference;
    QPushButton *m_retryButton;
    ProgressSpinner *m_spinner;
};
