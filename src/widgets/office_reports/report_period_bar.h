#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/time/date_time.h"
#include "reports/report_date_range.h"
#include "time/company_clock.h"

namespace platform::ui {
class Dialogs;
}

// The period card of a report page: the period's label, the zone times are shown in, the four
// preset chips and, for a custom period, the two day buttons. It only reports what is chosen;
// the page resolves the period.
class ReportPeriodBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportPeriodBar)

public:
    struct Options
    {
        ReportPeriodPreset preset = ReportPeriodPreset::thisWeek;
        std::optional<ReportDateRange> range{};
        CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("UTC"));
        std::function<void(ReportPeriodPreset)> onPreset;
        std::optional<platform::DateTime> customStart{};
        std::optional<platform::DateTime> customEnd{};
        // Each receives company-local midnight of the day picked.
        std::function<void(platform::DateTime)> onCustomStart{};
        std::function<void(platform::DateTime)> onCustomEnd{};
        std::shared_ptr<platform::ui::Dialogs> dialogs{};
    };

    explicit ReportPeriodBar(Options options, QWidget *parent = nullptr);
    ~ReportPeriodBar() override;

    static QString presetLabel(ReportPeriodPreset preset);
    // The day the picker opens on: the custom day, else (for the end) the custom start, else
    // today, all as company-local calendar days.
    static QDate initialPickerDay(const CompanyClock &clock,
                                  const std::optional<platform::DateTime> &custom,
                                  const std::optional<platform::DateTime> &fallback);

private:
    void pick(bool start);

    Options m_options;
};
