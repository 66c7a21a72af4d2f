/*
 * Two coroutines, one for the check and one for the download, change a few member fields, and
 * render() alone turns those fields into what the widgets show. A check stores its result, and an
 * update starts only from a stored result that carries a manifest, so a check has to come first.
 * The two jobs exclude each other through m_checking and m_updating. Both hold the shared engine
 * and a guarded pointer to the card across their wait, because the card may be destroyed before
 * the reply comes.
 */
#include "screens/office/settings/office_settings_desktop_update_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/build_config.h"
#include "platform/async/detached.h"
#include "platform/registry/platform_services.h"
#include "platform/ui/transient_message.h"
#include "screens/office/settings/office_settings_views.h"
#include "widgets/flow_layout.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

OfficeDesktopUpdateCard::OfficeDesktopUpdateCard(bool compact, ServiceMaker maker, QWidget *parent)
    : QWidget(parent)
    , m_engine(std::make_shared<Engine>())
{
    setObjectName(QStringLiteral("desktopUpdateCard"));
    // Released on a later turn of the loop: the last owner may let go inside one of its replies.
    m_engine->client = std::shared_ptr<QNetworkAccessManager>(
        new QNetworkAccessManager, [](QNetworkAccessManager *client) { client->deleteLater(); });
    // The client has to exist before this line, since the service is handed only a bare pointer to
    // it.
    m_engine->service
        = maker ? maker(m_engine->client.get()) : standardService(m_engine->client.get());

    m_versionLine = OfficeSettingsViews::greyText(QString());
    m_versionLine->setObjectName(QStringLiteral("desktopVersionLabel"));
    m_notes
        = OfficeFonts::wrappedLabel(QString(), AppType::body, AppWeight::regular, AppPalette::ink);
    m_notes->setObjectName(QStringLiteral("desktopReleaseNotesLabel"));
    // The notes come from the release manifest; without this QLabel would guess the format and
    // could render markup found in them.
    m_notes->setTextFormat(Qt::PlainText);

    m_progressBlock = new QWidget;
    auto *progressLayout = new QVBoxLayout(m_progressBlock);
    progressLayout->setContentsMargins(0, AppSpacing::md, 0, 0);
    progressLayout->setSpacing(6);
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("desktopUpdateProgressBar"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumHeight(6);
    m_progressText = OfficeSettingsViews::greyText(QString(), 12);
    m_progressText->setObjectName(QStringLiteral("desktopUpdateProgressLabel"));
    progressLayout->addWidget(m_progressBar);
    progressLayout->addWidget(m_progressText);

    m_checkButton
        = new OfficeBusyButton(QStringLiteral("Check for updates"), QStringLiteral("system_update"),
                               OfficeBusyButton::Variant::outlined);
    m_checkButton->setObjectName(QStringLiteral("checkForUpdatesButton"));
    connect(m_checkButton, &QPushButton::clicked, this,
            [this] { platform::runDetached(_check(), QStringLiteral("desktop update check")); });
    m_updateButton = new OfficeBusyButton(QStringLiteral("Update"), QStringLiteral("download"),
                                          OfficeBusyButton::Variant::filled);
    m_updateButton->setObjectName(QStringLiteral("updateDesktopButton"));
    connect(m_updateButton, &QPushButton::clicked, this,
            [this] { platform::runDetached(_runUpdate(), QStringLiteral("desktop update")); });
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8, 8);
    flow->addWidget(m_checkButton);
    flow->addWidget(m_updateButton);

    auto *content = new QWidget;
    auto *layout = OfficeLayouts::column(content, 0);
    layout->addWidget(m_versionLine);
    layout->addSpacing(AppSpacing::sm);
    layout->addWidget(m_notes);
    layout->addWidget(m_progressBlock);
    layout->addSpacing(AppSpacing::md);
    layout->addWidget(buttons);

    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(OfficeSettingsViews::sectionCard(
        QStringLiteral("desktopUpdateSection"), QStringLiteral("Desktop app"),
        QStringLiteral("Download and install a newer Mac or Windows build without visiting the "
                       "website."),
        {content}, compact));
    // Needs every widget above to exist, as render() uses them unchecked. With no result yet it
    // hides the notes, the progress block and the Update button.
    render();
}

// Gives up only the card's share of the engine; a coroutine still waiting holds its own.
OfficeDesktopUpdateCard::~OfficeDesktopUpdateCard() = default;

std::unique_ptr<DesktopUpdateService>
OfficeDesktopUpdateCard::standardService(QNetworkAccessManager *client)
{
    // setPath() replaces whatever path the host setting has and keeps its scheme and host.
    QUrl manifest(QString::fromUtf8(BuildConfig::releaseHost));
    manifest.setPath(DesktopUpdateService::manifestPath);
    return std::make_unique<DesktopUpdateService>(
        client, platform::PlatformServices::packageInfo(), std::chrono::seconds(8),
        std::chrono::seconds(600), manifest, currentPlimSorraPlatformType);
}

// Changes no state, so it can be called after any change to the fields, including on each progress
// report.
void OfficeDesktopUpdateCard::render()
{
    if (!m_lastResult) {
        m_versionLine->setText(QStringLiteral("Installed version will appear after you check."));
    } else {
        QString line = QStringLiteral("Installed: ") + m_lastResult->installedLabel();
        if (const std::optional<QString> latest = m_lastResult->latestLabel())
            line += QStringLiteral(" · Latest: ") + *latest;
        m_versionLine->setText(line);
    }
    // False during a check, because _check() clears the result first: the notes and the Update
    // button vanish until the answer is in.
    const bool available
        = m_lastResult && m_lastResult->status == DesktopUpdateStatus::updateAvailable;
    // Missing notes and notes of blanks alone both end up empty, which hides the label.
    const QString notes = available && m_lastResult->manifest
        ? m_lastResult->manifest->notes.value_or(QString()).trimmed()
        : QString();
    m_notes->setText(notes);
    m_notes->setVisible(!notes.isEmpty());

    m_progressBlock->setVisible(m_updating);
    if (m_progress) {
        // The fraction runs from 0 to 1: 0.426 gives 42.6 and shows 43%, while 1.2 is held at
        // 100%.
        const int percent = int(std::lround(std::clamp(*m_progress * 100.0, 0.0, 100.0)));
        // An earlier report without a fraction leaves the range at 0 to 0, so it is set again each
        // time.
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(percent);
        m_progressText->setText(QStringLiteral("Downloading update… %1%").arg(percent));
    } else {
        // Unknown size: an indeterminate bar.
        m_progressBar->setRange(0, 0);
        m_progressText->setText(QStringLiteral("Downloading update…"));
    }

    m_checkButton->setText(m_checking ? QStringLiteral("Checking…")
                                      : QStringLiteral("Check for updates"));
    m_checkButton->setBusy(m_checking);
    // Each button is busy with its own job and unavailable during the other's, in step with the
    // guards in both coroutines.
    m_checkButton->setAvailable(!m_updating);
    m_updateButton->setVisible(available);
    m_updateButton->setText(m_updating ? QStringLiteral("Updating…") : QStringLiteral("Update"));
    m_updateButton->setBusy(m_updating);
    m_updateButton->setAvailable(!m_checking);
}

QCoro::Task<> OfficeDesktopUpdateCard::_check()
{
    if (m_checking || m_updating)
        co_return;
    QPointer<OfficeDesktopUpdateCard> self(this);
    m_checking = true;
    m_lastResult.reset();
    render();
    // m_engine goes with the card, so the coroutine needs its own share to keep the service alive
    // through the wait.
    const std::shared_ptr<Engine> engine = m_engine;
    const DesktopUpdateCheckResult result = co_await engine->service->checkForUpdate();
    // No member may be touched after the wait before this test; if the card has gone, the result
    // is dropped without a message.
    if (!self)
        co_return;
    m_checking = false;
    m_lastResult = result;
    render();
    // An available update gets no message, since render() has just shown the Update button.
    std::optional<QString> message;
    if (result.status == DesktopUpdateStatus::upToDate)
        message = QStringLiteral("You’re on the latest version.");
    else if (result.status == DesktopUpdateStatus::checkFailed)
        message = result.message.value_or(QStringLiteral("Could not check for updates."));
    if (message)
        platform::ui::showTransientMessage(window(), *message);
}

QCoro::Task<> OfficeDesktopUpdateCard::_runUpdate()
{
    if (!m_lastResult || !m_lastResult->manifest || m_updating || m_checking)
        co_return;
    QPointer<OfficeDesktopUpdateCard> self(this);
    m_updating = true;
    m_progress.reset();
    render();
    const std::shared_ptr<Engine> engine = m_engine;
    // Captures the guarded pointer, not the bare card, because the engine can outlive the card and
    // go on reporting. An empty fraction turns the bar back to indeterminate.
    const DownloadProgress progress = [self](std::optional<double> fraction) {
        if (!self)
            return;
        self->m_progress = fraction;
        self->render();
    };
    // Copied into the coroutine because m_lastResult would go with the card during the download.
    const DesktopReleaseManifest manifest = *m_lastResult->manifest;
    const DesktopUpdateInstallResult result
        = co_await engine->service->downloadAndLaunchUpdate(manifest, progress);
    if (!self)
        co_return;
    m_updating = false;
    m_progress.reset();
    render();
    // The stored result is kept either way, so after a failure the Update button is still there
    // for another try.
    const QString message = result.success
        ? QStringLiteral("Installer opened. Finish the prompts to update PlimSorra, then "
                         "relaunch the app.")
        : result.message.value_or(QStringLiteral("Unable to download the update."));
    platform::ui::showTransientMessage(window(), message);
}
