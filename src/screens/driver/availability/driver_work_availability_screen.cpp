/*
 * Shows a zero-hours driver the periods offered to the office and lets them add or withdraw one;
 * other drivers get an explaining card. refresh() reads the offers through the loader, its
 * callback stores them, and render(), which the loader is handed too, rebuilds the body from that
 * state. Adding asks for dates, then for the kind and notes, and stores the answer; withdrawing
 * asks for confirmation before it calls the service. Both end in a refresh. They are coroutines,
 * and the screen may be destroyed while they wait, so both test a QPointer to it before touching
 * it again.
 */
#include "screens/driver/availability/driver_work_availability_screen.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/session_state.h"
#include "availability/driver_availability_presentation.h"
#include "availability/work_availability_presentation.h"
#include "availability/work_availability_service.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/availability/driver_availability_date_range_page.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

// Seconds in the 365 days an offer may lie ahead.
constexpr qint64 kOfferHorizonSeconds = 31'536'000;

// The dialog of the real screen: the range, the two-way choice and the notes.
class WorkAvailabilityWidgetChoiceDialog final : public WorkAvailabilityChoiceDialog
{
public:
    explicit WorkAvailabilityWidgetChoiceDialog(QWidget *host)
        : m_host(host)
    { }

    // Builds a new dialog for each question and suspends until it closes. Only Submit gives a
    // choice; addOffer() takes an empty answer as a quiet stop.
    QCoro::Task<std::optional<WorkAvailabilityChoice>> ask(QString rangeText) override
    {
        if (!m_host)
            co_return std::nullopt;
        // The host owns the dialog and may delete it during the wait. The QPointer then turns
        // null, while the plain pointers to the controls inside would dangle.
        QPointer<QDialog> dialog = new QDialog(m_host);
        dialog->setObjectName(QStringLiteral("setAvailabilityDialog"));
        dialog->setWindowTitle(QStringLiteral("Set availability"));
        auto *layout = new QVBoxLayout(dialog);
        auto *title = OfficeFonts::wrappedLabel(QStringLiteral("Set availability"), 18,
                                                AppWeight::bold, AppPalette::ink);
        layout->addWidget(title);
        layout->addWidget(OfficeFonts::wrappedLabel(rangeText, AppType::body, AppWeight::semiBold,
                                                    AppPalette::slate));
        auto *available = new QRadioButton(QStringLiteral("Available"));
        available->setObjectName(QStringLiteral("availableChoice"));
        available->setIcon(
            MaterialIcons::icon(QStringLiteral("event_available"), 18, AppPalette::green));
        // Both radio buttons become children of the dialog, and sibling radio buttons exclude each
        // other by default. With one checked from the start, reading the unavailable button alone
        // settles the answer.
        available->setChecked(true);
        auto *unavailable = new QRadioButton(QStringLiteral("Unavailable"));
        unavailable->setObjectName(QStringLiteral("unavailableChoice"));
        unavailable->setIcon(
            MaterialIcons::icon(QStringLiteral("event_busy"), 18, AppPalette::amber));
        auto *choices = new QHBoxLayout;
        choices->addWidget(available);
        choices->addWidget(unavailable);
        layout->addLayout(choices);
        auto *notes = new QPlainTextEdit;
        notes->setObjectName(QStringLiteral("notesEdit"));
        notes->setAccessibleName(QStringLiteral("Notes (optional)"));
        notes->setPlaceholderText(QStringLiteral("e.g. mornings only, Marrowcombe"));
        // Three lines of the current font plus 18 pixels: a line spacing of 16 gives 48 + 18 = 66.
        notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 3 + 18);
        notes->setTabChangesFocus(true);
        layout->addWidget(new QLabel(QStringLiteral("Notes (optional)")));
        layout->addWidget(notes);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"));
        cancel->setObjectName(QStringLiteral("cancelButton"));
        auto *submit = new QPushButton(QStringLiteral("Submit"));
        submit->setObjectName(QStringLiteral("submitButton"));
        submit->setDefault(true);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        QObject::connect(submit, &QPushButton::clicked, dialog, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(submit);
        layout->addLayout(buttons);
        const std::optional<int> result = co_await platform::ui::openAndAwait(dialog);
        std::optional<WorkAvailabilityChoice> choice;
        // An empty result never equals Accepted, so it counts as cancelled. The dialog is tested
        // first because the notes and radio buttons go with it.
        if (dialog && result == QDialog::Accepted) {
            // Notes of nothing but spaces or line breaks trim to an empty text and are passed on
            // as no notes.
            const QString text = notes->toPlainText().trimmed();
            choice = WorkAvailabilityChoice{
                unavailable->isChecked() ? WorkAvailabilityKind::unavailable
                                         : WorkAvailabilityKind::available,
                text.isEmpty() ? std::nullopt : std::optional<QString>(text)};
        }
        // Closing a dialog only hides it, and without this the host would keep one for each
        // question asked.
        if (dialog)
            dialog->deleteLater();
        co_return choice;
    }

private:
    QPointer<QWidget> m_host;
};

// Reads the clock on every call, so a refresh asks from the current moment and not from when the
// page was opened.
QCoro::Task<QList<WorkAvailabilityOffer>> upcomingWorkOffers(WorkAvailabilityService *service)
{
    const platform::DateTime from = platform::Clock::nowUtc();
    co_return co_await service->listMyOffers(from);
}

QString workOfferDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// The order counts: the frame comes from the loader, the buttons go onto the frame, and render()
// and refresh() use both. render() runs once by hand so the page has content while the first read
// is under way.
DriverWorkAvailabilityScreen::DriverWorkAvailabilityScreen(platform::Router &router,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_unique<WorkAvailabilityService>())
    , m_dialogs(std::make_unique<platform::ui::WidgetDialogs>(this))
    , m_choice(std::make_unique<WorkAvailabilityWidgetChoiceDialog>(this))
{
    setObjectName(QStringLiteral("driverWorkAvailabilityScreen"));
    m_loader
        = new DriverPageLoader(this, QStringLiteral("Work availability"), [this] { render(); });
    connect(m_loader, &DriverPageLoader::loaded, this, &DriverWorkAvailabilityScreen::loaded);
    m_frame = m_loader->frame();
    m_frame->setBack(DriverPageFrame::backTo(m_router, QStringLiteral("/driver/profile")));
    // Judged once, at construction: for other drivers both buttons stay null and no reload action
    // is set, whereas render() asks again on each drawing.
    if (forZeroHours()) {
        m_addButton = new QToolButton;
        m_addButton->setObjectName(QStringLiteral("setAvailabilityButton"));
        m_addButton->setIcon(MaterialIcons::icon(QStringLiteral("add"), 24, AppPalette::brandBlue));
        m_addButton->setToolTip(QStringLiteral("Set availability"));
        m_addButton->setAccessibleName(QStringLiteral("Set availability"));
        m_addButton->setAutoRaise(true);
        connect(m_addButton, &QToolButton::clicked, this,
                [this] { platform::runDetached(addOffer(), QStringLiteral("work availability")); });
        m_frame->addTrailing(m_addButton);
        m_setDatesButton
            = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 20, AppPalette::white),
                              QStringLiteral("Set dates"));
        m_setDatesButton->setObjectName(QStringLiteral("setDatesButton"));
        connect(m_setDatesButton, &QPushButton::clicked, this,
                [this] { platform::runDetached(addOffer(), QStringLiteral("work availability")); });
        m_frame->footer()->addWidget(m_setDatesButton);
        m_frame->setReload([this]() -> QCoro::Task<> { return refresh(); });
    }
    render();
    // Runs for other drivers as well, so isLoading() can end for those who see only the explaining
    // card.
    platform::runDetached(refresh(), QStringLiteral("work availability offers"));
}

DriverWorkAvailabilityScreen::~DriverWorkAvailabilityScreen() = default;

// The assignment destroys the dialogs held so far, so replace them only while withdraw() has no
// question open.
void DriverWorkAvailabilityScreen::setDialogs(std::unique_ptr<platform::ui::Dialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

void DriverWorkAvailabilityScreen::setChoiceDialog(
    std::unique_ptr<WorkAvailabilityChoiceDialog> dialog)
{
    m_choice = std::move(dialog);
}

// With nobody signed in the answer is false, and the page falls back to the explaining card.
bool DriverWorkAvailabilityScreen::forZeroHours() const
{
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    return user && user->employmentType == EmploymentType::zeroHours;
}

// m_loaded is not cleared again in this class, so a refresh after the first successful read does
// not count as loading.
bool DriverWorkAvailabilityScreen::isLoading() const
{
    return !m_loaded && !m_loader->failure();
}

// Not a coroutine itself: it passes on the loader's task for the caller to await or detach. A
// QCoro task starts when it is created, so the read is already under way when load() receives it.
QCoro::Task<> DriverWorkAvailabilityScreen::refresh()
{
    return m_loader->load(upcomingWorkOffers(m_service.get()),
                          [this](QList<WorkAvailabilityOffer> offers) {
                              // Runs only with a list in hand. A failed read leaves the earlier
                              // offers in place and is told through the loader's failure().
                              m_loaded = true;
                              m_offers = std::move(offers);
                          });
}

// Keeps the flag and the buttons in step: addOffer() tests the flag, the disabled buttons show it.
// The buttons are null for a driver who gets none.
void DriverWorkAvailabilityScreen::setBusy(bool busy)
{
    m_busy = busy;
    if (m_addButton)
        m_addButton->setEnabled(!busy);
    if (m_setDatesButton)
        m_setDatesButton->setEnabled(!busy);
}

// Leaving the date picker or the dialog ends this quietly, before anything is marked busy or sent
// to the service.
QCoro::Task<> DriverWorkAvailabilityScreen::addOffer()
{
    if (m_busy)
        co_return;
    QPointer<DriverWorkAvailabilityScreen> self(this);
    // Taken as a local date because the driver picks days on their own calendar: just after
    // midnight in a zone ahead of UTC, the UTC date is still yesterday.
    const QDate today = platform::Clock::nowUtc().toLocal().date();
    // Adds 365 × 86,400 = 31,536,000 seconds and only then takes the local date. With a leap day
    // in between, the last day is one short of the same date next year.
    const QDate last = platform::Clock::nowUtc().addSeconds(kOfferHorizonSeconds).toLocal().date();
    const DriverAvailabilityDateRange initial{today, today};
    const std::optional<DriverAvailabilityDateRange> range
        = co_await DriverAvailabilityDateRangePicker::pick(m_router, today, initial, last);
    if (!self || !range)
        co_return;
    QString rangeText = workOfferDate(range->start);
    if (range->end != range->start)
        rangeText += QStringLiteral(" – ") + workOfferDate(range->end);
    const std::optional<WorkAvailabilityChoice> choice = co_await m_choice->ask(rangeText);
    if (!self || !choice)
        co_return;
    // Set only now, so an abandoned picker or dialog has nothing to undo. It stays set through the
    // refresh below.
    setBusy(true);
    WorkAvailabilityService *service = m_service.get();
    // For a one-day range both ends are made from the same date, one by allDayStart() and the
    // other by allDayEnd().
    const platform::DateTime start = DriverAvailabilityPresentation::allDayStart(
        platform::DateTime::local(range->start.year(), range->start.month(), range->start.day()));
    const platform::DateTime end = DriverAvailabilityPresentation::allDayEnd(
        platform::DateTime::local(range->end.year(), range->end.month(), range->end.day()));
    // Carries the outcome out of the try block, so that an error from the refresh is not reported
    // as a failed submission.
    bool saved = false;
    try {
        co_await service->upsertMyOffer(start, end, choice->kind, choice->notes);
        saved = true;
    } catch (...) {
        if (self)
            platform::ui::showTransientMessage(
                window(),
                UserFacingError::from(std::current_exception(),
                                      QStringLiteral("Could not submit availability.")));
    }
    if (!self)
        co_return;
    if (saved) {
        // The change is stored whatever the refresh does next; a failing refresh shows in the
        // error card.
        platform::ui::showTransientMessage(window(),
                                           choice->kind == WorkAvailabilityKind::available
                                               ? QStringLiteral("Marked available.")
                                               : QStringLiteral("Marked unavailable."));
        co_await refresh();
        if (!self)
            co_return;
    }
    setBusy(false);
}

// render() makes new buttons on each drawing, so they are looked up by name and offer id instead
// of being kept. The set is the lasting record, from which render() gives new buttons their state.
void DriverWorkAvailabilityScreen::setWithdrawing(const QString &offerId, bool withdrawing)
{
    if (withdrawing)
        m_withdrawing.insert(offerId);
    else
        m_withdrawing.remove(offerId);
    for (QPushButton *button : findChildren<QPushButton *>(QStringLiteral("withdrawButton"))) {
        if (button->property("offerId").toString() != offerId)
            continue;
        button->setEnabled(!withdrawing);
        button->setText(withdrawing ? QStringLiteral("Withdrawing…") : QStringLiteral("Withdraw"));
    }
}

// The id is taken by value because the coroutine goes on after the click handler that started it
// has returned.
QCoro::Task<> DriverWorkAvailabilityScreen::withdraw(QString offerId)
{
    QPointer<DriverWorkAvailabilityScreen> self(this);
    // Must stand before the guard: a second press returning with the guard in place would clear
    // the mark of the withdrawal still running.
    if (m_withdrawing.contains(offerId))
        co_return;
    setWithdrawing(offerId, true);
    // Lifts the mark on each way out: Keep, a failed call or the end of the refresh. It goes with
    // the coroutine's locals, so after a success the mark lasts until the refresh is over. It
    // holds its own copies of the pointer and the id.
    const auto ended = qScopeGuard([self, offerId] {
        if (self)
            self->setWithdrawing(offerId, false);
    });
    platform::ui::ConfirmRequest question;
    question.title = QStringLiteral("Withdraw availability?");
    question.text = QStringLiteral("Office will no longer see this as a period you can work.");
    question.confirmLabel = QStringLiteral("Withdraw");
    question.cancelLabel = QStringLiteral("Keep");
    question.confirmStyle = platform::ui::DialogActionStyle::destructive;
    const bool yes = co_await m_dialogs->confirm(question);
    if (!self || !yes)
        co_return;
    WorkAvailabilityService *service = m_service.get();
    bool withdrawn = false;
    try {
        co_await service->withdrawMyOffer(offerId);
        withdrawn = true;
    } catch (...) {
        if (self)
            platform::ui::showTransientMessage(
                window(),
                UserFacingError::from(std::current_exception(),
                                      QStringLiteral("Could not withdraw this offer.")));
    }
    // A failed call skips the refresh; the guard enables the button again, so the driver can
    // retry.
    if (!self || !withdrawn)
        co_return;
    platform::ui::showTransientMessage(window(), QStringLiteral("Availability withdrawn."));
    co_await refresh();
}

void DriverWorkAvailabilityScreen::render()
{
    QVBoxLayout *layout = m_frame->renewBody();
    if (!forZeroHours()) {
        auto *card = new AsyncStateCard(
            QStringLiteral("event_busy"),
            QStringLiteral("Work availability is only for zero-hours drivers. Contracted drivers "
                           "use holiday and leave requests instead."));
        card->setObjectName(QStringLiteral("notForYouCard"));
        layout->addWidget(card);
        layout->addStretch(1);
        return;
    }
    auto *headline = OfficeFonts::wrappedLabel(QStringLiteral("Tell the office when you can work"),
                                               AppType::title, AppWeight::bold, AppPalette::ink);
    layout->addWidget(headline);
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Mark dates as available or unavailable so the office knows who can be "
                       "rostered. Separate from holiday requests."),
        AppType::body, AppWeight::regular, AppPalette::slate));
    // The order decides what wins: a failure shows even while older offers are held, the empty
    // hint and the list need a successful read, and what remains is the first load.
    if (m_loader->failure()) {
        layout->addWidget(driverListErrorCard(*m_loader->failure()));
    } else if (m_loaded && m_offers.isEmpty()) {
        layout->addWidget(driverListEmptyCard(
            QStringLiteral("calendar_month"),
            QStringLiteral("No upcoming availability set yet. Tap Set dates to mark available or "
                           "unavailable.")));
    } else if (m_loaded) {
        for (const WorkAvailabilityOffer &offer : m_offers) {
            auto *body = new QWidget;
            auto *lines = OfficeLayouts::column(body);
            auto *top = new QHBoxLayout;
            auto *range = OfficeFonts::wrappedLabel(WorkAvailabilityPresentation::rangeLabel(offer),
                                                    15, AppWeight::bold, AppPalette::ink);
            range->setObjectName(QStringLiteral("offerRangeLabel"));
            top->addWidget(range, 1);
            const QColor tone = offer.isAvailable()
                ? AppPalette::green
                : (offer.isUnavailable() ? AppPalette::amber : AppPalette::slate);
            auto *status = OfficeFonts::wrappedLabel(workAvailabilityOfferDisplayLabel(offer),
                                                     AppType::body, AppWeight::bold, tone);
            status->setObjectName(QStringLiteral("offerStatusLabel"));
            top->addWidget(status);
            lines->addLayout(top);
            if (offer.notes && !offer.notes->isEmpty())
                lines->addWidget(OfficeFonts::wrappedLabel(*offer.notes, AppType::label,
                                                           AppWeight::regular, AppPalette::slate));
            // Only a submitted offer can be withdrawn; in another status the card shows its label
            // without the button.
            if (offer.status == WorkAvailabilityOfferStatus::submitted) {
                auto *withdrawButton = new QPushButton(QStringLiteral("Withdraw"));
                withdrawButton->setObjectName(QStringLiteral("withdrawButton"));
                withdrawButton->setProperty("offerId", offer.id);
                withdrawButton->setStyleSheet(
                    QStringLiteral("QPushButton { background: transparent; border: none; color: "
                                   "%1; font-weight: 700; min-height: 32px; }"
                                   "QPushButton:disabled { color: %2; }")
                        .arg(AppPalette::css(AppPalette::actionBlue),
                             AppPalette::css(AppPalette::slate)));
                // A redraw during a withdrawal makes a new button, which has to pick up the mark
                // here.
                if (m_withdrawing.contains(offer.id)) {
                    withdrawButton->setEnabled(false);
                    withdrawButton->setText(QStringLiteral("Withdrawing…"));
                }
                // Copied because the loop variable refers into m_offers, which the next refresh
                // replaces.
                const QString id = offer.id;
                connect(withdrawButton, &QPushButton::clicked, this, [this, id] {
                    platform::runDetached(withdraw(id), QStringLiteral("withdraw work offer"));
                });
                lines->addWidget(withdrawButton, 0, Qt::AlignRight);
            }
            auto *card = new DriverHomeSurfaceCard(body);
            card->setObjectName(QStringLiteral("offerCard"));
            layout->addWidget(card);
        }
    } else {
        layout->addWidget(
            new AsyncStateCard(QString(), QStringLiteral("Loading your availability…"), true));
    }
    layout->addStretch(1);
}
