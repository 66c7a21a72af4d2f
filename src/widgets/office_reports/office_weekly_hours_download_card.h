#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"

class OfficeHoursWeekDownload;
class ProgressSpinner;
class QPushButton;

// "This week's hours": one click saves the company's current week of driver hours as a PDF or a
// spreadsheet, whatever page it sits on. One download at a time, on either button; leaving the
// page lets a running download finish without a message.
class OfficeWeeklyHoursDownloadCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeWeeklyHoursDownloadCard)

public:
    struct Options
    {
        // None: the active workplace.
        std::optional<CompanyScope> scope{};
    };

    explicit OfficeWeeklyHoursDownloadCard(QWidget *parent = nullptr);
    OfficeWeeklyHoursDownloadCard(Options options, QWidget *parent);
    ~OfficeWeeklyHoursDownloadCard() override;

    bool isBusy() const { return m_busy; }

private:
    enum class Download { pdf, spreadsheet };

    void start(Download download);
    QCoro::Task<> run(Download download);
    void setBusy(bool busy);

    std::shared_ptr<const OfficeHoursWeekDownload> m_download;
    QPushButton *m_pdfButton = nullptr;
    QPushButton *m_csvButton = nullptr;
    ProgressSpinner *m_spinner = nullptr;
    bool m_busy = false;
};
