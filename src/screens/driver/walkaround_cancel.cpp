/*
 * Carries a cancel from the button press to the driver home. The request asks the driver if there
 * is progress to lose, has the incomplete vehicle use cancelled, clears the stored draft, tells
 * the page through onCleared and then changes the route. A failed server call is logged and passed
 * over, while a failure to read or clear the draft ends the request with the page still open. The
 * page is watched through a QPointer, as it may close during any of the waits.
 */
#include "screens/driver/walkaround_cancel.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QToolButton>
#include <exception>
#include <utility>

#include "checks/walkaround_draft.h"
#include "platform/routing/router.h"
#include "widgets/office_style.h"

namespace {

Q_LOGGING_CATEGORY(lcWalkaroundCancel, "plimsorra.checks.cancel")

constexpr char kCancelRunning[] = "plimsorraWalkaroundCancelRunning";

// A given id wins unless it is blank: " u1 " yields "u1", while "  " falls through to the id in
// the draft, which is returned as stored.
std::optional<QString> usageToCancel(const std::optional<QString> &given,
                                     const std::optional<Json> &storedDraft)
{
    if (given) {
        const QString trimmed = given->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    const std::optional<WalkaroundDraft> draft = WalkaroundDraft::tryParse(storedDraft);
    return draft ? draft->shiftVehicleUsageId : std::nullopt;
}

} // namespace

QToolButton *WalkaroundCancel::appBarButton(std::function<void()> onPressed, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("walkaroundCancelButton"));
    button->setIcon(MaterialIcons::icon(QStringLiteral("close"), 24, AppPalette::ink));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(QStringLiteral("Cancel plimsorra"));
    button->setAccessibleName(QStringLiteral("Cancel plimsorra"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The button is the context of the connection, so the callback is dropped with it. An empty
    // callback is accepted and does nothing.
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

platform::ui::ConfirmRequest WalkaroundCancel::question()
{
    return platform::ui::ConfirmRequest{
        .title = QStringLiteral("Cancel plimsorra?"),
        .text = QStringLiteral("This plimsorra will be discarded and will not stay on Home."),
        .confirmLabel = QStringLiteral("Cancel plimsorra"),
        .cancelLabel = QStringLiteral("Keep going"),
        .confirmStyle = platform::ui::DialogActionStyle::destructive,
    };
}

QCoro::Task<bool> WalkaroundCancel::confirm(platform::ui::Dialogs &dialogs, bool hasProgress)
{
    if (!hasProgress)
        co_return true;
    platform::ui::ConfirmRequest asked = question();
    const bool confirmed = co_await dialogs.confirm(std::move(asked));
    co_return confirmed;
}

QCoro::Task<bool> WalkaroundCancel::request(QPointer<QWidget> page, platform::ui::Dialogs &dialogs,
                                            platform::Router &router, bool hasProgress,
                                            PendingOperationsStore store,
                                            std::optional<QString> usageId,
                                            std::function<void()> onCleared,
                                            std::optional<ShiftVehicleUsageService> usageService)
{
    // One cancel at a time per step: a second press of the key or a button while the first
    // asks or cleans up would ask twice.
    if (page.isNull() || page->property(kCancelRunning).toBool())
        co_return false;
    // The mark sits on the page widget itself, so pages do not block one another.
    page->setProperty(kCancelRunning, true);
    // Clears the mark on each way out, exceptions included, so the driver can try again after
    // keeping going or after a failure.
    const auto running = qScopeGuard([page] {
        if (page)
            page->setProperty(kCancelRunning, false);
    });
    const bool confirmed = co_await confirm(dialogs, hasProgress);
    if (!confirmed || page.isNull())
        co_return false;
    // The router is held by reference across these waits, so it has to outlive the task.
    co_await abandonInProgress(std::move(onCleared), store, std::move(usageId),
                               std::move(usageService));
    // The draft is already removed here, but a page that closed during the clean-up has its own
    // navigation behind it, so the route is left alone.
    if (page.isNull())
        co_return false;
    router.go(driverHomeLocation);
    co_return true;
}

QCoro::Task<>
WalkaroundCancel::abandonInProgress(std::function<void()> onCleared, PendingOperationsStore store,
                                    std::optional<QString> usageId,
                                    std::optional<ShiftVehicleUsageService> usageService)
{
    // Read before anything is cleared, since the draft may hold the only usage id.
    const std::optional<Json> storedDraft = co_await store.loadWalkaroundDraft();
    const std::optional<QString> usage = usageToCancel(usageId, storedDraft);
    try {
        // value_or builds its default service even when one was given; inside the try, a failure
        // in building it is logged like a failed call.
        ShiftVehicleUsageService service = usageService.value_or(ShiftVehicleUsageService());
        // Asked even with no id known: the repository sends an empty id as none.
        co_await service.cancelIncompleteUsage(usage.value_or(QString()),
                                               QStringLiteral("walkaround cancelled"));
    } catch (const std::exception &error) {
        // Offline or refused: the driver still leaves the walkaround behind.
        qCWarning(lcWalkaroundCancel)
            << "cancelling the incomplete vehicle use failed:" << error.what();
    }
    // Outside the try on purpose of order: if clearing throws, onCleared does not run and the page
    // goes on saving its draft.
    co_await store.clearWalkaroundDraft();
    if (onCleared)
        onCleared();
}
