#pragma once

#include <QWidget>
#include <functional>

class QPushButton;
class ProgressSpinner;

// The download and print buttons of a report page: "Download CSV" always, "Download PDF" and
// "Print PDF" when their callbacks are given. While busy every button is off and the CSV one
// shows a spinner in place of its icon.
class ReportExportBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportExportBar)

public:
    struct Options
    {
        std::function<void()> onCsv;
        std::function<void()> onPdf{};
        std::function<void()> onPrint{};
        bool busy = false;
    };

    explicit ReportExportBar(Options options, QWidget *parent = nullptr);
    ~ReportExportBar() override;

    bool isBusy() const { return m_busy; }
    // The page's one busy flag, shown without rebuilding the bar.
    void setBusy(bool busy);

private:
    QPushButton *m_csv = nullptr;
    QList<QPushButton *> m_buttons;
    ProgressSpinner *m_spinner = nullptr;
    bool m_busy = false;
};
