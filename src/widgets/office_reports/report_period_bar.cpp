/*
 * Draws the period card from the Options it was built with and turns clicks into callbacks. The
 * label, the selected chip and the day buttons are set in the constructor and not updated
 * afterwards, so a new choice shows when the owner builds a new bar. A chip click goes to
 * onPreset. A day button goes through pick(), which finds the day to open on and starts a detached
 * coroutine that asks the dialog and turns the answer into an instant with the company clock.
 */
#include "widgets/office_reports/report_period_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace report_period_bar_detail {

// The look is chosen once, from the selected flag. In the selected style %2 stands for both text
// and border, so two colours fill three places; the plain style has a border colour of its own.
QPushButton *presetChip(const QString &text, const QString &name, bool selected)
{
    auto *chip = new QPushButton(text);
    chip->setObjectName(name);
    chip->setAccessibleName(text);
    // A checkable button would toggle itself on a click, while here the selection belongs to the
    // owner.
    chip->setCheckable(false);
    chip->setProperty("selected", selected);
    const QColor accent = AppPalette::brandBlue;
    // Own look: the app's filled button style does not suit a chip.
    chip->setStyleSheet(
        selected ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2; "
                                  "border-radius: 16px; min-height: 32px; padding: 0 14px; "
                                  "font-weight: 600; }")
                       .arg(AppPalette::css(AppPalette::statusBackground(accent, 0.12)),
                            AppPalette::css(accent))
                 : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                  "border-radius: 16px; min-height: 32px; padding: 0 14px; }")
                       .arg(AppPalette::css(AppPalette::white), AppPalette::css(AppPalette::ink),
                            AppPalette::css(AppPalette::borderBlue)));
    return chip;
}

// Asks for a day and hands company-local midnight of it on; nothing when dismissed.
QCoro::Task<> pickReportDay(std::shared_ptr<platform::ui::Dialogs> dialogs, CompanyClock clock,
                            QDate initial, std::function<void(platform::DateTime)> picked)
{
    // Every parameter is taken by value, so the coroutine frame owns the dialogs, clock and
    // callback while the dialog is open and does not need the bar. A pick still reaches the
    // callback if the bar has been replaced meanwhile.
    platform::ui::DatePickRequest request;
    request.title = QStringLiteral("Select date");
    request.initial = initial;
    request.first = QDate(2020, 1, 1);
    request.last = QDate(2100, 1, 1);
    request.helpText = QStringLiteral("Select date (") + clock.zoneLabel() + QStringLiteral(")");
    const std::optional<QDate> day = co_await dialogs->pickDate(std::move(request));
    if (!day)
        co_return;
    // Midnight is taken in the company's zone, not the device's. At UTC+2, picking 10 March hands
    // on 9 March 22:00 UTC.
    picked(clock.combineLocal(*day, 0, 0).instant());
}

} // namespace report_period_bar_detail

namespace rpbd = report_period_bar_detail;

// The options are moved into the member first, so the body and the click handlers read m_options;
// the parameter is no longer usable here.
ReportPeriodBar::ReportPeriodBar(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("reportPeriodBar"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::sm);
    // Without a resolved range the label stays in place but empty.
    auto *label = new QLabel(m_options.range ? m_options.range->label() : QString());
    label->setObjectName(QStringLiteral("periodLabel"));
    OfficeFonts::apply(label, 17, AppWeight::bold, AppPalette::ink);
    layout->addWidget(label);
    auto *zone = new QLabel(QStringLiteral("Times shown in ") + m_options.clock.zoneLabel());
    zone->setObjectName(QStringLiteral("periodZoneLabel"));
    OfficeFonts::apply(zone, AppType::body, AppWeight::regular, AppPalette::slate);
    layout->addWidget(zone);

    auto *chips = new QWidget;
    auto *chipFlow = new FlowLayout(chips, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    // The order of this table is the order of the chips on the card. Each preset stands in it
    // once, so one chip at most is drawn as selected.
    const struct
    {
        ReportPeriodPreset preset;
        const char *name;
    } presets[] = {{ReportPeriodPreset::today, "presetTodayChip"},
                   {ReportPeriodPreset::thisWeek, "presetThisWeekChip"},
                   {ReportPeriodPreset::thisMonth, "presetThisMonthChip"},
                   {ReportPeriodPreset::custom, "presetCustomChip"}};
    for (const auto &entry : presets) {
        QPushButton *chip
            = rpbd::presetChip(presetLabel(entry.preset), QString::fromLatin1(entry.name),
                               entry.preset == m_options.preset);
        // Copied so the click handler can capture it by value: the table is local to the
        // constructor, and a reference into it would dangle by the time of a click.
        const ReportPeriodPreset preset = entry.preset;
        // The selected chip reports too: choosing it again reloads.
        connect(chip, &QPushButton::clicked, this, [this, preset] {
            if (m_options.onPreset)
                m_options.onPreset(preset);
        });
        chipFlow->addWidget(chip);
    }
    layout->addWidget(chips);

    // The day buttons exist only under the custom preset; with the others, custom days in the
    // options are not shown.
    if (m_options.preset == ReportPeriodPreset::custom) {
        auto *days = new QHBoxLayout;
        days->setSpacing(AppSpacing::sm);
        // The flag start is captured by value and tells pick() which end of the period the button
        // sets. The buttons get their parent when the row is added to the card's layout below.
        const auto dayButton = [this](const QString &text, const char *name, bool start) {
            auto *button = new QPushButton(text);
            button->setObjectName(QString::fromLatin1(name));
            button->setAccessibleName(text);
            button->setProperty("variant", QStringLiteral("outlined"));
            connect(button, &QPushButton::clicked, this, [this, start] { pick(start); });
            return button;
        };
        const CompanyClock &clock = m_options.clock;
        days->addWidget(dayButton(m_options.customStart ? QStringLiteral("Start: ")
                                          + clock.formatDate(*m_options.customStart)
                                                        : QStringLiteral("Pick start"),
                                  "customStartButton", true));
        days->addWidget(dayButton(m_options.customEnd ? QStringLiteral("End: ")
                                          + clock.formatDate(*m_options.customEnd)
                                                      : QStringLiteral("Pick end"),
                                  "customEndButton", false));
        days->addStretch(1);
        layout->addLayout(days);
    }
    outer->addWidget(new OfficeDashboardSurfaceCard(content));
}

ReportPeriodBar::~ReportPeriodBar() = default;

// The switch has no default, so a compiler that checks enum switches can point out a preset left
// without a label. A value outside the enum gives an empty string.
QString ReportPeriodBar::presetLabel(ReportPeriodPreset preset)
{
    switch (preset) {
    case ReportPeriodPreset::today:
        return QStringLiteral("Today");
    case ReportPeriodPreset::thisWeek:
        return QStringLiteral("This week");
    case ReportPeriodPreset::thisMonth:
        return QStringLiteral("This month");
    case ReportPeriodPreset::custom:
        return QStringLiteral("Custom");
    }
    return {};
}

// Undoes the conversion made when a day is picked: at UTC+2 a stored 9 March 22:00 UTC opens the
// picker on 10 March, where the UTC date would be a day early.
QDate ReportPeriodBar::initialPickerDay(const CompanyClock &clock,
                                        const std::optional<platform::DateTime> &custom,
                                        const std::optional<platform::DateTime> &fallback)
{
    const CompanyDateTime local = clock.toLocal(custom         ? *custom
                                                    : fallback ? *fallback
                                                               : clock.nowLocal().instant());
    return local.date();
}

// Does nothing without dialogs or without a callback for the chosen end.
void ReportPeriodBar::pick(bool start)
{
    if (!m_options.dialogs)
        return;
    // Only the end has a fallback: with a start of 3 March and no end yet, the end picker opens on
    // 3 March. A missing start opens on today.
    const QDate initial = start
        ? initialPickerDay(m_options.clock, m_options.customStart, std::nullopt)
        : initialPickerDay(m_options.clock, m_options.customEnd, m_options.customStart);
    // A copy, so that moving it into the coroutine leaves the callback in m_options for the next
    // click.
    std::function<void(platform::DateTime)> picked
        = start ? m_options.onCustomStart : m_options.onCustomEnd;
    // Checked before the dialog opens, so the user is not asked for a day that nobody receives.
    if (!picked)
        return;
    platform::runDetached(
        rpbd::pickReportDay(m_options.dialogs, m_options.clock, initial, std::move(picked)),
        QStringLiteral("report period day pick"));
}
