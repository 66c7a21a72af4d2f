/*
 * Lists the evidence files of one compliance record and its verification history, and opens a file
 * through a signed link. The constructor draws both blocks in their initial state and then starts
 * two loads that run side by side. Each load stores its result and redraws its own block, and the
 * one that finishes last emits loadSettled. A tap on a file's button runs requestLink(), which
 * fetches the link, hands it to the platform's launcher and reports the outcome as a message. The
 * coroutines check a QPointer after each wait, as the screen may be gone by then.
 */
#include "screens/office/compliance/office_driver_compliance_evidence_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "backend/repository_factory.h"
#include "backend/user_facing_error.h"
#include "documents/driver_compliance_repository.h"
#include "documents/driver_compliance_service.h"
#include "platform/async/detached.h"
#include "platform/registry/platform_services.h"
#include "platform/services/outward_services.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_compliance_chrome.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

// Empties a block before it is redrawn. Deleting a layout item does not delete its widget, so the
// widget is retired separately. A stretch has no widget, hence the null check. Nested layouts are
// not descended into; the render methods add just widgets and a stretch at this level.
void clearEvidenceLayout(QVBoxLayout *layout)
{
    // takeAt(0) shifts the remaining items down, so index 0 is right on each pass until it returns
    // null.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
}

// Builds a bold title over a caption line, with an optional widget at the right; trailing may be
// null, as in the history rows. The texts have stretch 1 and so take the spare width.
QWidget *evidenceTwoLineRow(const QString &title, const QString &line, QWidget *trailing,
                            const QString &name, bool divider)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppSpacing::lg, 10, AppSpacing::lg, 10);
    auto *texts = new QVBoxLayout;
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    OfficeFonts::apply(titleLabel, AppType::body, AppWeight::bold, AppPalette::ink);
    auto *lineLabel = new QLabel(line);
    lineLabel->setObjectName(QStringLiteral("rowLine"));
    OfficeFonts::apply(lineLabel, AppType::caption, AppWeight::regular, AppPalette::slate);
    texts->addWidget(titleLabel);
    texts->addWidget(lineLabel);
    layout->addLayout(texts, 1);
    if (trailing)
        layout->addWidget(trailing);
    // The name doubles as the style selector: "evidenceRow" gives "#evidenceRow { border-bottom: …
    // }". The selector keeps the border off the labels inside the row, so the name has to match
    // the object name set above.
    if (divider)
        row->setStyleSheet(QStringLiteral("#%1 { border-bottom: 1px solid %2; }")
                               .arg(name, AppPalette::css(AppPalette::borderBlue)));
    return row;
}

QWidget *evidenceStack(const QList<QWidget *> &rows)
{
    auto *stack = new QWidget;
    auto *layout = OfficeLayouts::column(stack, 0);
    for (QWidget *row : rows)
        layout->addWidget(row);
    return stack;
}

} // namespace

OfficeDriverComplianceEvidenceScreen::OfficeDriverComplianceEvidenceScreen(QString recordId,
                                                                           QWidget *parent)
    : QWidget(parent)
    , m_recordId(std::move(recordId))
    // With the storage gateway: drivers upload their evidence there, and a facade without it
    // could never hand the office a link to what they sent.
    , m_service(std::make_shared<DriverComplianceService>())
{
    setObjectName(QStringLiteral("officeDriverComplianceEvidenceScreen"));
    QWidget *header = officeCompliancePageHeader(
        QStringLiteral("Evidence viewer"),
        QStringLiteral("Signed evidence and verification history"), {}, parent);
    auto *evidence = new QWidget;
    m_evidenceLayout = OfficeLayouts::column(evidence);
    auto *history = new QWidget;
    m_historyLayout = OfficeLayouts::column(history);
    OfficeScaffold::Options scaffold;
    scaffold.children = {header, evidence, history};
    OfficeScaffold::fill(this, std::move(scaffold));
    // Both layouts must exist before this first drawing. Evidence shows its loading card; history
    // has no loading state and reads "No history yet." until its load ends.
    renderEvidence();
    renderHistory();
    platform::runDetached(loadEvidence(), QStringLiteral("compliance evidence load"));
    platform::runDetached(loadHistory(), QStringLiteral("compliance history load"));
}

OfficeDriverComplianceEvidenceScreen::~OfficeDriverComplianceEvidenceScreen() = default;

// Ends with either m_evidence or m_evidenceFailure set, and renderEvidence() picks the card or the
// list from that. The service is held locally so that it survives the screen during the wait.
QCoro::Task<> OfficeDriverComplianceEvidenceScreen::loadEvidence()
{
    const QPointer<OfficeDriverComplianceEvidenceScreen> self = this;
    const std::shared_ptr<DriverComplianceService> service = m_service;
    const QString recordId = m_recordId;
    std::optional<QList<ComplianceEvidence>> evidence;
    std::optional<QString> failure;
    try {
        evidence = co_await service->listEvidence(recordId);
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self)
        co_return;
    // Cleared before drawing, because renderEvidence() tests this flag first and would otherwise
    // show the loading card again.
    m_loadingEvidence = false;
    m_evidence = std::move(evidence);
    m_evidenceFailure = failure;
    renderEvidence();
    // Both flags start true, so the first load to finish still sees isLoading() and stays silent.
    // The second one emits, which makes it a single signal per screen, whichever order the answers
    // come in.
    if (!isLoading())
        Q_EMIT loadSettled();
}

// Mirrors loadEvidence() without keeping a failure: the list stays empty when the call throws, and
// the block then looks the same as a record with no history.
QCoro::Task<> OfficeDriverComplianceEvidenceScreen::loadHistory()
{
    const QPointer<OfficeDriverComplianceEvidenceScreen> self = this;
    const std::shared_ptr<DriverComplianceService> service = m_service;
    const QString recordId = m_recordId;
    QList<DriverComplianceHistoryEntry> history;
    try {
        history = co_await service->listHistory(recordId);
    } catch (const std::exception &) {
        // A history that cannot be read reads as none.
    }
    if (!self)
        co_return;
    m_loadingHistory = false;
    m_history = std::move(history);
    renderHistory();
    if (!isLoading())
        Q_EMIT loadSettled();
}

// Takes the evidence by value, so the coroutine has its own copy however long the link takes. An
// ignored second tap ends without a message or a linkSettled signal.
QCoro::Task<> OfficeDriverComplianceEvidenceScreen::requestLink(ComplianceEvidence evidence)
{
    // One file at a time: a second tap while a link is on its way asks nothing more.
    if (m_linkBusy)
        co_return;
    const QPointer<OfficeDriverComplianceEvidenceScreen> self = this;
    const std::shared_ptr<DriverComplianceService> service = m_service;
    // Set before the first wait, so no other tap can slip in between the check and the flag. It
    // stays set through the launch as well, not just while the link is fetched.
    m_linkBusy = true;
    std::optional<QString> link;
    try {
        link = co_await service->signedUrlForEvidence(evidence);
    } catch (const std::exception &) {
        // A file storage cannot sign is as unavailable as one it has not got.
        link.reset();
    }
    if (!self)
        co_return;
    QString message = QStringLiteral("Evidence unavailable.");
    // A missing link and an empty one are treated alike: nothing is launched and "Evidence
    // unavailable." stands. With a link, the launcher's answer decides between the two other
    // messages.
    if (link && !link->isEmpty()) {
        // The link grants reading the file for an hour: it goes to the system's handler only,
        // never into a log or a message.
        bool opened = false;
        try {
            const std::shared_ptr<platform::UrlLauncher> launcher
                = platform::PlatformServices::urlLauncher();
            const QUrl url(*link);
            opened = co_await launcher->launch(url);
        } catch (const std::exception &) {
            // No way to open files on this device: said below like a refused launch.
            opened = false;
        }
        // The launch is a second wait, so the screen has to be checked again before its members
        // are used.
        if (!self)
            co_return;
        message = opened ? QStringLiteral("Signed URL ready (expires in 1 hour).")
                         : QStringLiteral("Could not open the document on this device.");
    }
    m_linkBusy = false;
    platform::ui::showTransientMessage(window(), message);
    // Carries the same text that was shown. The busy flag is already cleared, so a listener may
    // request the next link at once.
    Q_EMIT linkSettled(message);
}

// The order of the cases matters: loading comes first, then failure, then an empty list. Past
// those three returns m_evidence is known to hold at least one file.
void OfficeDriverComplianceEvidenceScreen::renderEvidence()
{
    clearEvidenceLayout(m_evidenceLayout);
    if (m_loadingEvidence) {
        auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                        QStringLiteral("Loading evidence…"), true);
        card->setObjectName(QStringLiteral("evidenceLoadingCard"));
        m_evidenceLayout->addWidget(card);
        return;
    }
    // A finished load without a list is an error even if no text was stored; the general wording
    // covers that case.
    if (m_evidenceFailure || !m_evidence) {
        auto *card = new AsyncStateCard(
            QStringLiteral("error_outline"),
            m_evidenceFailure.value_or(QStringLiteral("Something went wrong.")));
        card->setObjectName(QStringLiteral("evidenceErrorCard"));
        m_evidenceLayout->addWidget(card);
        return;
    }
    if (m_evidence->isEmpty()) {
        auto *card = new AsyncStateCard(QStringLiteral("attach_file"),
                                        QStringLiteral("No evidence uploaded yet."));
        card->setObjectName(QStringLiteral("evidenceEmptyCard"));
        m_evidenceLayout->addWidget(card);
        return;
    }
    QList<QWidget *> rows;
    for (qsizetype index = 0; index < m_evidence->size(); ++index) {
        // A copy, because the click handler below captures it and must not depend on the list
        // staying in place.
        const ComplianceEvidence evidence = m_evidence->at(index);
        auto *link = new QToolButton;
        link->setObjectName(QStringLiteral("evidenceLinkButton"));
        link->setIcon(MaterialIcons::icon(QStringLiteral("link"), 20, AppPalette::brandBlue));
        link->setToolTip(QStringLiteral("Open"));
        link->setAccessibleName(QStringLiteral("Open ") + evidence.originalFilename);
        connect(link, &QToolButton::clicked, this, [this, evidence] {
            platform::runDetached(requestLink(evidence),
                                  QStringLiteral("compliance evidence link"));
        });
        // The second line reads, for instance, "application/pdf · Current". The divider goes
        // between rows only: with three files, indexes 0 and 1 get one and index 2 does not.
        rows.append(evidenceTwoLineRow(
            evidence.originalFilename,
            evidence.mimeType + QStringLiteral(" · ")
                + (evidence.isCurrent ? QStringLiteral("Current") : QStringLiteral("Replaced")),
            link, QStringLiteral("evidenceRow"), index + 1 < m_evidence->size()));
    }
    m_evidenceLayout->addWidget(officeComplianceSection(
        QStringLiteral("Evidence"), evidenceStack(rows), QStringLiteral("evidenceSection")));
}

void OfficeDriverComplianceEvidenceScreen::renderHistory()
{
    clearEvidenceLayout(m_historyLayout);
    QList<QWidget *> rows;
    // The label takes the place of a row, so the section keeps its heading when there is nothing
    // to list. The loop below then runs zero times.
    if (m_history.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No history yet."));
        none->setObjectName(QStringLiteral("noHistoryLabel"));
        none->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
        OfficeFonts::apply(none, AppType::label, AppWeight::regular, AppPalette::grey);
        rows.append(none);
    }
    for (qsizetype index = 0; index < m_history.size(); ++index) {
        const DriverComplianceHistoryEntry &entry = m_history.at(index);
        // An entry without an actor name is credited to "System". The time is printed in UTC, not
        // in the reader's local time.
        rows.append(evidenceTwoLineRow(
            complianceHistoryEventTypeName(entry.eventType),
            entry.actorName.value_or(QStringLiteral("System")) + QStringLiteral(" · ")
                + entry.occurredAt.toUtcIsoString(),
            nullptr, QStringLiteral("historyRow"), index + 1 < m_history.size()));
    }
    m_historyLayout->addWidget(officeComplianceSection(QStringLiteral("Verification history"),
                                                       evidenceStack(rows),
                                                       QStringLiteral("historySection")));
    // Takes up the height left below the history so the blocks stay at the top. The clearing at
    // the start removes the previous stretch, so redraws do not pile them up.
    m_historyLayout->addStretch(1);
}
