/*
 * Shows the compliance settings and writes an option as soon as it is switched. _reload takes a
 * new ticket and starts load, which reads the settings, drops its answer if the screen is gone or
 * a newer load has begun, and otherwise stores the result and calls redraw. redraw rebuilds the
 * body from m_settings, m_error and m_busy, and its switches start _save. _save holds m_busy
 * during the write and then calls _reload, so the values shown come from the service and not from
 * the click.
 */
#include "screens/office/compliance/office_compliance_dashboard_settings_screen.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "documents/compliance_dashboard_service.h"
#include "documents/compliance_settings_presentation.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

// Only the outer frame is built here; the content widget stays empty until redraw fills it.
// m_bodyLayout must be set before the closing _reload call, because that call reaches redraw at
// once.
OfficeComplianceDashboardSettingsScreen::OfficeComplianceDashboardSettingsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeComplianceDashboardSettingsScreen"));
    const bool desktop = OfficeShellScope::useDesktopChrome(parent);
    auto *body = new QWidget;
    // Closer under the compact layout of a phone-sized window.
    auto *layout = OfficeLayouts::column(body, desktop ? 16 : 12);
    auto *back = new QPushButton(
        MaterialIcons::icon(QStringLiteral("arrow_back"), 18, AppPalette::brandBlue),
        QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("backButton"));
    back->setProperty("variant", QStringLiteral("text"));
    back->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(back, &QPushButton::clicked, this, [] { OfficeNavigation::back(); });
    layout->addWidget(officeSubpageHeader(QStringLiteral("Compliance settings"),
                                          QStringLiteral("Scoring weights and thresholds"), {back},
                                          false, desktop, this));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("complianceSettingsBody"));
    m_bodyLayout = OfficeLayouts::column(content);
    layout->addWidget(content);
    layout->addStretch(1);
    OfficeScaffold::Options scaffold;
    scaffold.children = {body};
    OfficeScaffold::fill(this, std::move(scaffold), this);
    officeReloadOnF5(this, [this] { _reload(); });
    _reload();
}

OfficeComplianceDashboardSettingsScreen::~OfficeComplianceDashboardSettingsScreen() = default;

void OfficeComplianceDashboardSettingsScreen::_reload()
{
    m_loading = true;
    redraw();
    // QCoro tasks start running when called, so load has run up to its first suspension before
    // runDetached receives it.
    platform::runDetached(load(m_loads.next()), QStringLiteral("compliance settings"));
}

QCoro::Task<> OfficeComplianceDashboardSettingsScreen::load(platform::Generation::Ticket ticket)
{
    // Taken before the first wait, while the object surely exists; afterwards it reads null if the
    // screen was destroyed meanwhile.
    QPointer<OfficeComplianceDashboardSettingsScreen> self(this);
    std::optional<ComplianceDashboardSettings> loaded;
    QString failure;
    try {
        ComplianceDashboardService service;
        loaded = co_await service.getSettings();
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // self is tested first, since no member may be touched once the screen is gone. A load
    // overtaken by a newer one leaves m_loading alone, as that flag now belongs to the newer one.
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_error = failure;
    // A failed reload keeps the values last shown; only a first failure has nothing to show.
    if (loaded)
        m_settings = std::move(loaded);
    redraw();
}

void OfficeComplianceDashboardSettingsScreen::redraw()
{
    // takeAt hands over the layout item but not the widget in it, so the two are disposed of
    // separately. The widget goes through retireWidget and not a plain delete, because this can
    // run inside the callback of a switch that is itself being removed.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    // Without settings the message card is the whole body, and the return lets the rest
    // dereference m_settings.
    if (!m_settings) {
        AsyncStateCard *card = m_error.isEmpty()
            ? new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                 QStringLiteral("Loading settings…"), true)
            : new AsyncStateCard(QStringLiteral("error_outline"), m_error);
        card->setObjectName(m_error.isEmpty() ? QStringLiteral("settingsLoadingCard")
                                              : QStringLiteral("settingsErrorCard"));
        m_bodyLayout->addWidget(card);
        return;
    }
    namespace CSP = ComplianceSettingsPresentation;
    const ComplianceDashboardSettings settings = *m_settings;
    auto *weights = new QWidget;
    auto *weightColumn = OfficeLayouts::column(weights, 0);
    const QList<CSP::WeightRow> rows = CSP::weightRows(settings);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        OfficeFactRow::Options row;
        row.family = OfficeSubpageFamily::compliance;
        row.label = rows.at(index).label;
        row.value = CSP::weightText(rows.at(index).weight);
        // The last row gets no divider: with five rows, index 3 gives 4 < 5 and has one, index 4
        // gives 5 < 5 and has none.
        row.divider = index + 1 < rows.size();
        weightColumn->addWidget(new OfficeFactRow(std::move(row)));
    }
    OfficeSubpageSection::Options weightSection;
    weightSection.family = OfficeSubpageFamily::compliance;
    weightSection.title = QStringLiteral("Default category weights (stage45_v1)");
    weightSection.child = weights;
    auto *weightCard = new OfficeSubpageSection(std::move(weightSection));
    weightCard->setObjectName(QStringLiteral("weightsSection"));

    auto *options = new QWidget;
    auto *optionColumn = OfficeLayouts::column(options, 0);
    QPointer<OfficeComplianceDashboardSettingsScreen> self(this);
    // Builds the callback for one option. The wanted value was worked out when the row was drawn,
    // so the bool the switch passes is ignored: an option drawn as on carries a change to off.
    const auto saving = [self, settings](CSP::FlagChanges changes) {
        return [self, settings, changes](bool) {
            // One write runs at a time; the busy test holds that even for a callback from a row
            // drawn before the write began.
            if (!self || self->m_busy)
                return;
            platform::runDetached(self->_save(CSP::copy(settings, changes)),
                                  QStringLiteral("compliance settings write"));
        };
    };
    // Each change is the opposite of the value beside it, so both must name the same flag.
    const struct
    {
        QString title;
        QString subtitle;
        const char *name;
        bool value;
        CSP::FlagChanges changes;
    } switches[] = {
        {QStringLiteral("PMI warning affects score"), QString(), "pmiWarningSwitch",
         settings.pmiWarningAffectsScore,
         CSP::FlagChanges{.pmiWarningAffectsScore = !settings.pmiWarningAffectsScore}},
        {QStringLiteral("Show low-severity risks"), QString(), "lowSeveritySwitch",
         settings.showLowSeverityRisks,
         CSP::FlagChanges{.showLowSeverityRisks = !settings.showLowSeverityRisks}},
        {QStringLiteral("Driver notes aggregate indicators"),
         QStringLiteral("Never exposes confidential note contents"), "driverNotesSwitch",
         settings.driverNotesAggregateEnabled,
         CSP::FlagChanges{.driverNotesAggregateEnabled = !settings.driverNotesAggregateEnabled}},
    };
    for (const auto &option : switches) {
        OfficeSwitchRow::Options row;
        row.family = OfficeSubpageFamily::compliance;
        row.title = option.title;
        row.subtitle = option.subtitle;
        row.value = option.value;
        row.onChanged = saving(option.changes);
        auto *switchRow = new OfficeSwitchRow(std::move(row));
        switchRow->toggle()->setObjectName(QLatin1String(option.name));
        switchRow->toggle()->setEnabled(!m_busy);
        optionColumn->addWidget(switchRow);
    }
    OfficeFactRow::Options version;
    version.family = OfficeSubpageFamily::compliance;
    version.label = QStringLiteral("Calculation version");
    version.value = settings.calculationVersion;
    version.divider = false;
    optionColumn->addWidget(new OfficeFactRow(std::move(version)));
    OfficeSubpageSection::Options optionSection;
    optionSection.family = OfficeSubpageFamily::compliance;
    optionSection.title = QStringLiteral("Options");
    optionSection.child = options;
    auto *optionCard = new OfficeSubpageSection(std::move(optionSection));
    optionCard->setObjectName(QStringLiteral("optionsSection"));

    if (OfficeShellScope::useDesktopChrome(this)) {
        m_bodyLayout->addWidget(new OfficeDesktopColumns({weightCard}, {optionCard}));
    } else {
        auto *stack = new QWidget;
        auto *column = OfficeLayouts::column(stack, 12);
        column->addWidget(weightCard);
        column->addWidget(optionCard);
        m_bodyLayout->addWidget(stack);
    }
}

// Takes the settings by value so that the coroutine keeps its own copy; the caller's temporary is
// gone while the request is pending.
QCoro::Task<> OfficeComplianceDashboardSettingsScreen::_save(ComplianceDashboardSettings settings)
{
    QPointer<OfficeComplianceDashboardSettingsScreen> self(this);
    m_busy = true;
    // Until the reload arrives the switches show the values last loaded.
    redraw();
    try {
        ComplianceDashboardService service;
        // The two day counts are not shown on this page; they travel with the flags because the
        // call takes all five values. The weights are not part of it.
        co_await service.updateSettings(
            settings.idleVehicleDays, settings.incidentInvestigationTargetDays,
            settings.pmiWarningAffectsScore, settings.showLowSeverityRisks,
            settings.driverNotesAggregateEnabled);
    } catch (...) {
        // Clearing the flag and drawing again enables the switches with the values from
        // m_settings, which a failed write has not touched.
        if (self) {
            m_busy = false;
            redraw();
        }
        // The detached-task runner logs it and reports it as the app does every uncaught
        // failure.
        throw;
    }
    if (!self)
        co_return;
    platform::ui::showTransientMessage(window(), QStringLiteral("Settings saved"));
    _reload();
    // _reload drew the switches while the flag was still set, so they stay disabled until this
    // further redraw.
    m_busy = false;
    redraw();
}
