/*
 * Builds a card with two download buttons and runs the chosen export as a detached coroutine. A
 * click goes to start(), which drops it while a download is running, and on to run(), which turns
 * the buttons off, awaits the export, reports the outcome and turns them on again. The coroutine
 * holds its own reference to the downloader but only a guarded pointer to the card, so it can
 * resume after the card is gone. The busy flag, the buttons and the spinner are changed together
 * in setBusy().
 */
#include "widgets/office_reports/office_weekly_hours_download_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/transient_message.h"
#include "reports/report_file_exporter.h"
#include "screens/office/reports/office_hours_week_download.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace office_weekly_hours_download_card_detail {

// Shared with setBusy(), which has to put the same icon back once the spinner is gone.
const QString kWeeklyHoursPdfIcon = QStringLiteral("download");

// The variant is a dynamic property, so a style sheet can select on it. The button starts without
// a parent and gets one when it is added to the layout.
QPushButton *weeklyHoursButton(const QString &text, const QString &icon, const QString &name,
                               const QString &variant, const QColor &iconColor)
{
    auto *button = new QPushButton(MaterialIcons::icon(icon, 18, iconColor), text);
    button->setObjectName(name);
    button->setProperty("variant", variant);
    button->setAccessibleName(text);
    return button;
}

} // namespace office_weekly_hours_download_card_detail

namespace owhdcd = office_weekly_hours_download_card_detail;

OfficeWeeklyHoursDownloadCard::OfficeWeeklyHoursDownloadCard(QWidget *parent)
    : OfficeWeeklyHoursDownloadCard(Options{}, parent)
{ }

// The scope is settled here, once: the downloader is built with it and serves every later click.
// It is held by shared_ptr so that a running download can share it.
OfficeWeeklyHoursDownloadCard::OfficeWeeklyHoursDownloadCard(Options options, QWidget *parent)
    : QWidget(parent)
    , m_download(std::make_shared<OfficeHoursWeekDownload>(options.scope.value_or(CompanyScope())))
{
    setObjectName(QStringLiteral("weeklyHoursDownloadCard"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::sm);
    QLabel *title = OfficeFonts::wrappedLabel(QStringLiteral("This week's hours"),
                                              AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("weeklyHoursTitle"));
    layout->addWidget(title);
    QLabel *text = OfficeFonts::wrappedLabel(
        QStringLiteral("Download a summary of hours each driver has done this week."),
        AppType::body, AppWeight::regular, AppPalette::slate);
    text->setObjectName(QStringLiteral("weeklyHoursText"));
    layout->addWidget(text);
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, AppSpacing::xs, 0, 0);
    m_pdfButton = owhdcd::weeklyHoursButton(
        QStringLiteral("Download PDF"), owhdcd::kWeeklyHoursPdfIcon,
        QStringLiteral("weeklyHoursPdfButton"), QStringLiteral("filled"), Qt::white);
    m_csvButton = owhdcd::weeklyHoursButton(QStringLiteral("Download spreadsheet"),
                                            QStringLiteral("table_chart"),
                                            QStringLiteral("weeklyHoursSpreadsheetButton"),
                                            QStringLiteral("outlined"), AppPalette::brandBlue);
    flow->addWidget(m_pdfButton);
    flow->addWidget(m_csvButton);
    layout->addWidget(buttons);
    connect(m_pdfButton, &QPushButton::clicked, this, [this] { start(Download::pdf); });
    connect(m_csvButton, &QPushButton::clicked, this, [this] { start(Download::spreadsheet); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeDashboardSurfaceCard(content));
}

OfficeWeeklyHoursDownloadCard::~OfficeWeeklyHoursDownloadCard() = default;

// The task runs up to its first suspension before runDetached() gets it, so the busy flag is
// already set when control returns to the event loop and a second click is dropped here.
void OfficeWeeklyHoursDownloadCard::start(Download download)
{
    if (m_busy)
        return;
    platform::runDetached(run(download), QStringLiteral("weekly hours download"));
}

QCoro::Task<> OfficeWeeklyHoursDownloadCard::run(Download download)
{
    // Taken before the first co_await, while the card is certain to exist; it turns null if the
    // card is destroyed during the download.
    QPointer<OfficeWeeklyHoursDownloadCard> self(this);
    // Kept by this frame, so a download outlives the card that started it.
    const std::shared_ptr<const OfficeHoursWeekDownload> downloader = m_download;
    const QString label = download == Download::pdf ? QStringLiteral("Hours PDF")
                                                    : QStringLiteral("Hours spreadsheet");
    setBusy(true);
    // Stays empty when the export is cancelled, so the user who backed out sees no message. The
    // cancelled case is caught ahead of the general one, which would otherwise have a chance to
    // report it as an error.
    std::optional<QString> message;
    try {
        QString path;
        if (download == Download::pdf)
            path = co_await downloader->downloadPdf();
        else
            path = co_await downloader->downloadCsv();
        // For a PDF saved as /tmp/week.pdf this reads "Hours PDF saved: /tmp/week.pdf".
        message = label + QStringLiteral(" saved: ") + path;
    } catch (const ReportExportCancelled &) {
    } catch (const std::exception &error) {
        message = QStringLiteral("Unable to download this week's hours: ")
            + UserFacingError::displayText(error);
    }
    // Past this point window() and setBusy() use the card itself, so a destroyed card has to end
    // the coroutine here. The buttons and spinner went with it and need no reset.
    if (!self)
        co_return;
    if (message)
        platform::ui::showTransientMessage(window(), *message);
    setBusy(false);
}

// The spinner sits on the PDF button whichever download runs. Its pointer tells whether it is
// already shown, so calling this twice with the same value neither adds a second spinner nor
// deletes one twice.
void OfficeWeeklyHoursDownloadCard::setBusy(bool busy)
{
    m_busy = busy;
    m_pdfButton->setEnabled(!busy);
    m_csvButton->setEnabled(!busy);
    if (busy && m_spinner == nullptr) {
        // A blank icon keeps the icon's room, where the spinner sits.
        QPixmap blank(18, 18);
        blank.fill(Qt::transparent);
        m_pdfButton->setIcon(QIcon(blank));
        m_spinner = new ProgressSpinner(16, 2, Qt::white, m_pdfButton);
        m_spinner->setObjectName(QStringLiteral("weeklyHoursBusySpinner"));
        // Centres the 16 pixel spinner vertically: a button hint 40 high gives y = 12. The size
        // hint is used because it is valid even before the button has been laid out.
        m_spinner->move(12, (m_pdfButton->sizeHint().height() - 16) / 2);
        m_spinner->show();
    } else if (!busy && m_spinner != nullptr) {
        // Deleting a child widget also takes it off its parent. The pointer must be cleared as
        // well, or the next download would show no spinner.
        delete m_spinner;
        m_spinner = nullptr;
        m_pdfButton->setIcon(MaterialIcons::icon(owhdcd::kWeeklyHoursPdfIcon, 18, Qt::white));
    }
}
