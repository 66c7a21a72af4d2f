/*
 * Shows the company's maintenance mode as a column of cards and saves the mode whose card is
 * pressed. Loading and saving run as detached coroutines that change the state members and then
 * call render(), which rebuilds the content from them. A load holds a generation ticket so that an
 * outdated answer is dropped, and a save holds a shared alive flag because the screen may be
 * destroyed while it waits. A successful save records its mode and starts a fresh load. While a
 * save runs, reload() does nothing and the cards and refresh button are disabled.
 */
#include "screens/office/maintenance/office_maintenance_settings_screen.h"
#include "platform/ui/router_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "backend/user_facing_error.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace {

// Pairs a mode with the texts and icon name of its card. The pointers refer to string literals, so
// entries can be copied or referenced without any ownership.
struct MaintenanceModeChoice
{
    MaintenanceMode mode;
    const char *title;
    const char *description;
    const char *icon;
};

// The order here is the order of the cards on the page. Titles and descriptions are read as UTF-8,
// which the dash in the first description needs, while icon names are read as Latin-1 and must
// stay within it.
const MaintenanceModeChoice kMaintenanceModeChoices[] = {
    {MaintenanceMode::disabled, "Disabled",
     "No maintenance workflow — suitable when maintenance is handled outside PlimSorra.",
     "pause_circle"},
    {MaintenanceMode::externalRepairProvider, "External repair provider",
     "Track repairs with external garages and providers.", "storefront"},
    {MaintenanceMode::internalWorkshop, "Internal workshop",
     "Manage in-house workshop repairs and assignments.", "handyman"},
};

// A card pressed as a whole whose height is its texts' at its width: a push button alone sizes
// itself by its own text, and a description wrapping to a third line would be cut.
class MaintenanceModeCardButton final : public QPushButton
{
public:
    MaintenanceModeCardButton() = default;
    Q_DISABLE_COPY_MOVE(MaintenanceModeCardButton)
    ~MaintenanceModeCardButton() override = default;

    // Without a layout the button falls back to its ordinary push button sizing, here and in the
    // size methods below.
    bool hasHeightForWidth() const override { return layout() != nullptr; }
    int heightForWidth(int width) const override
    {
        // The larger of the two heights wins: with a minimum of 96, texts needing 80 give 96, and
        // texts needing 120 give 120.
        return layout() != nullptr ? std::max(minimumHeight(), layout()->totalHeightForWidth(width))
                                   : QPushButton::heightForWidth(width);
    }
    QSize sizeHint() const override
    {
        return layout() != nullptr ? layout()->totalSizeHint() : QPushButton::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        return layout() != nullptr ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
    }
};

// Builds one card without connecting it; render() attaches the click. Selection changes the
// background, border and right-hand mark, while a disabled card greys its title and leading icon.
QPushButton *maintenanceModeCard(const MaintenanceModeChoice &choice, bool selected, bool enabled,
                                 bool compact)
{
    QPushButton *card = new MaintenanceModeCardButton;
    card->setObjectName(QStringLiteral("maintenanceModeCard"));
    // The mode and selected properties expose the card's state on the widget itself, so it can be
    // read without comparing colours or texts.
    card->setProperty("mode", MaintenanceModeX::wireValue(choice.mode));
    card->setProperty("selected", selected);
    card->setAccessibleName(QString::fromUtf8(choice.title));
    card->setEnabled(enabled);
    card->setStyleSheet(
        QStringLiteral("QPushButton#maintenanceModeCard { background: %1; border: 1px solid %2; "
                       "border-radius: %3px; min-height: %4px; padding: 0; text-align: left; }")
            .arg(AppPalette::css(selected ? AppPalette::paleBlue : AppPalette::white),
                 AppPalette::css(selected ? AppPalette::brandBlue : AppPalette::borderBlue))
            .arg(compact ? 12 : 16)
            .arg(compact ? 64 : 96));
    const QColor ink = enabled ? AppPalette::ink : AppPalette::grey;
    auto *row = new QHBoxLayout(card);
    // A phone's cards are smaller: tighter, with smaller icons and title.
    if (compact)
        row->setContentsMargins(14, AppSpacing::md, 14, AppSpacing::md);
    else
        row->setContentsMargins(20, AppSpacing::lg, 20, AppSpacing::lg);
    row->setSpacing(compact ? 12 : 16);
    row->addWidget(MaterialIcons::label(QString::fromLatin1(choice.icon), compact ? 24 : 32,
                                        enabled ? AppPalette::brandBlue : AppPalette::grey));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xs);
    auto *title = new QLabel(QString::fromUtf8(choice.title));
    title->setObjectName(QStringLiteral("maintenanceModeTitle"));
    OfficeFonts::apply(title, compact ? 15 : 17, AppWeight::bold, ink);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(ink)));
    texts->addWidget(title);
    auto *description = new QLabel(QString::fromUtf8(choice.description));
    description->setWordWrap(true);
    description->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
    texts->addWidget(description);
    // The stretch gives the texts all the spare width, which keeps the selection mark at the right
    // edge.
    row->addLayout(texts, 1);
    row->addWidget(MaterialIcons::label(
        selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
        compact ? 22 : 26, selected ? AppPalette::brandBlue : AppPalette::grey));
    // Labels lying over the button would otherwise be the target of the mouse, so they let presses
    // through to the card. This has to come after the last child is added, since it covers just
    // the children that exist now.
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return card;
}

} // namespace

// The refresh button and the content widget with its layout must exist before the reload() at the
// end, because render() uses both.
OfficeMaintenanceSettingsScreen::OfficeMaintenanceSettingsScreen(QWidget *parent)
    : QWidget(parent)
    , m_service(std::make_shared<MaintenanceService>())
{
    setObjectName(QStringLiteral("officeMaintenanceSettings"));
    m_refresh = MaintenanceAdminChrome::refreshButton(this, QStringLiteral("settingsRefresh"),
                                                      [this] { reload(); });
    auto *toolbar = new QHBoxLayout;
    toolbar->addStretch(1);
    toolbar->addWidget(m_refresh);
    auto *toolbarHolder = new QWidget;
    toolbarHolder->setLayout(toolbar);
    toolbar->setContentsMargins(0, 0, 0, 0);

    m_content = new QWidget;
    OfficeLayouts::column(m_content);

    OfficeScaffold::Options scaffold;
    scaffold.showsBack = true;
    scaffold.children
        = {MaintenanceAdminChrome::headline(
               QStringLiteral("Maintenance settings"),
               QStringLiteral("Configure how your company manages fleet maintenance."), this),
           toolbarHolder, m_content};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    // A mode changed from another page or device shows on return.
    platform::ui::onShownAgain(this, [this] { reload(); });
    reload();
}

OfficeMaintenanceSettingsScreen::~OfficeMaintenanceSettingsScreen()
{
    *m_alive = false;
}

// A mode saved here comes first, then the loaded one. Before either exists the answer is disabled,
// so that value alone does not prove that settings have arrived.
MaintenanceMode OfficeMaintenanceSettingsScreen::selectedMode() const
{
    if (m_savedMode)
        return *m_savedMode;
    return m_loaded ? m_loaded->mode : MaintenanceMode::disabled;
}

void OfficeMaintenanceSettingsScreen::reload()
{
    // A refresh during a save is dropped, not queued; a successful save starts its own load. A
    // load already under way is not stopped by a save.
    if (m_saving)
        return;
    platform::runDetached(load(), QStringLiteral("maintenance settings load"));
}

QCoro::Task<> OfficeMaintenanceSettingsScreen::load()
{
    // Taking a new ticket marks this load as the latest, so when two overlap the earlier one no
    // longer counts as current.
    const platform::Generation::Ticket ticket = m_loads.next();
    // The local copy keeps the service alive across the wait even if the screen, and with it
    // m_service, is gone.
    const std::shared_ptr<MaintenanceService> service = m_service;
    m_loading = true;
    render();
    OfficePageLoaded<MaintenanceSettings> loaded
        = co_await officePageLoad(this, ticket, service->getSettings());
    // Leave before touching any member: a newer load owns the state now, including m_loading.
    if (!loaded.current)
        co_return;
    m_loading = false;
    m_failure.reset();
    // A failed load leaves m_loaded as it was and records just the message; a successful one
    // leaves no old message behind.
    if (loaded.failure)
        m_failure = UserFacingError::from(loaded.failure);
    else
        m_loaded = std::move(loaded.data);
    render();
    Q_EMIT settled();
}

QCoro::Task<> OfficeMaintenanceSettingsScreen::save(MaintenanceMode mode)
{
    // The copy shares the flag that the destructor sets to false, so it can still be read after
    // the screen is destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_service;
    m_saving = true;
    render();
    std::optional<QString> failure;
    try {
        co_await service->updateSettings(mode);
    } catch (const std::exception &error) {
        // The failure is only noted here; showing it needs the screen, which is checked for first.
        failure = UserFacingError::from(error);
    }
    if (!*alive)
        co_return;
    // Cleared before either branch draws, so the cards come back enabled after success and failure
    // alike.
    m_saving = false;
    if (failure) {
        // m_savedMode is untouched on failure, so the mark stays on the mode that was chosen
        // before the press.
        render();
        platform::ui::showTransientMessage(window(), *failure);
    } else {
        // Set before the load starts, so that its first render() shows the cards with the new mode
        // and not the loading card.
        m_savedMode = mode;
        platform::runDetached(load(), QStringLiteral("maintenance settings load"));
        platform::ui::showTransientMessage(window(), QStringLiteral("Maintenance settings saved"));
    }
    // After a successful save this signal comes once here and again when the follow-up load
    // finishes, if that load is still current.
    Q_EMIT settled();
}

void OfficeMaintenanceSettingsScreen::resizeEvent(QResizeEvent *event)
{
    // Redraws just when the form changes between compact and desktop, not on every resize.
    QWidget::resizeEvent(event);
    // Built before it was placed, the page learns its frame's chrome once it is laid out there.
    if (m_shownCompact != !OfficeShellScope::useDesktopChrome(this))
        render();
}

// Empties the content and fills it with one of three things: the loading card, the failure card or
// the mode cards. Call it after any change to the state members, as nothing else updates the page.
void OfficeMaintenanceSettingsScreen::render()
{
    // Recorded before the cards are built, so resizeEvent() compares against the form they were
    // drawn in.
    m_shownCompact = !OfficeShellScope::useDesktopChrome(this);
    m_refresh->setEnabled(!m_saving);
    // The cast is unchecked and relies on the column layout the constructor gave m_content.
    auto *layout = static_cast<QVBoxLayout *>(m_content->layout());
    OfficeLayouts::clear(layout);
    // Once a save has landed, the section stays whatever later loads do.
    if (!m_savedMode && m_loading) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading settings…"), true));
        return;
    }
    // Loading is tested first, so a retry replaces the old failure with the loading card.
    if (!m_savedMode && m_failure) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("error_outline"), *m_failure));
        return;
    }
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("maintenanceModeSection"));
    auto *lines = OfficeLayouts::column(section, 12);
    auto *heading = new QLabel(QStringLiteral("Maintenance mode"));
    OfficeDashboardVisual::applySectionTitle(heading, false);
    lines->addWidget(heading);
    const MaintenanceMode selected = selectedMode();
    for (const MaintenanceModeChoice &choice : kMaintenanceModeChoices) {
        QPushButton *card
            = maintenanceModeCard(choice, choice.mode == selected, !m_saving, m_shownCompact);
        const MaintenanceMode mode = choice.mode;
        // Pressing the card that is already selected saves its mode again.
        connect(card, &QPushButton::clicked, this, [this, mode] {
            if (!m_saving)
                platform::runDetached(save(mode), QStringLiteral("maintenance settings save"));
        });
        lines->addWidget(card);
    }
    layout->addWidget(section);
    layout->addStretch(1);
}
