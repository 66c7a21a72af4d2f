/*
 * Builds the dialog that lists a vehicle's defects and turns the pressed button into a yes or no
 * for a coroutine that waits on it. The constructor stacks the title, the summary, the scrolling
 * list, the notice and the buttons, and each button ends the dialog with its own Answer value. The
 * static show makes the dialog, awaits that value and disposes of the dialog. It then opens the
 * vehicle's history if that was asked for, and returns true for an acknowledgement alone.
 */
#include "widgets/driver_outstanding_defects_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "checks/check_formatters.h"
#include "fleet/driver_vehicle_selection.h"
#include "platform/routing/router.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "widgets/office_style.h"

DriverOutstandingDefectsDialog::DriverOutstandingDefectsDialog(const Vehicle &vehicle,
                                                               const QList<Defect> &defects,
                                                               const CompanyClock &clock,
                                                               QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("outstandingDefectsDialog"));
    setWindowTitle(QStringLiteral("Outstanding defects"));
    auto *layout = new QVBoxLayout(this);
    auto *title = OfficeFonts::wrappedLabel(QStringLiteral("Outstanding defects"), 18,
                                            AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(title);
    auto *summary = OfficeFonts::wrappedLabel(
        outstandingDefectsSummary(vehicle.registration, int(defects.size())), AppType::body,
        AppWeight::regular, AppPalette::ink);
    summary->setObjectName(QStringLiteral("dialogText"));
    layout->addWidget(summary);

    // Made without a parent: the scroll area takes ownership of it at setWidget below.
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    // Counted by index because a divider goes before each entry but the first: three defects give
    // two dividers, one defect gives none.
    for (qsizetype i = 0; i < defects.size(); ++i) {
        const Defect &defect = defects.at(i);
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            listLayout->addWidget(divider);
        }
        auto *entry = new QVBoxLayout;
        entry->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral("• ") + DriverDefectPresentation::title(defect), AppType::body,
            AppWeight::semiBold, AppPalette::ink));
        // A defect without a description gets two lines, title and report line, with no empty
        // label between them.
        if (const std::optional<QString> description
            = DriverDefectPresentation::description(defect))
            entry->addWidget(OfficeFonts::wrappedLabel(*description, AppType::label,
                                                       AppWeight::regular, AppPalette::ink));
        entry->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral("Reported ") + CheckFormatters::historyDateTime(defect.reportedAt, clock)
                + QStringLiteral(" · ") + DefectFormatters::statusLabel(defect.status),
            AppType::caption, AppWeight::regular, AppPalette::slate));
        listLayout->addLayout(entry);
    }
    auto *scroll = new QScrollArea;
    // The list follows the width of the viewport, so its wrapped labels break to fit instead of
    // keeping a fixed width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    // The stretch gives the spare height to the list, so the texts and buttons around it stay in
    // view while a long list scrolls.
    layout->addWidget(scroll, 1);
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Acknowledging means you have been shown these defects. It does not "
                       "resolve them or confirm the vehicle is safe."),
        AppType::caption, AppWeight::regular, AppPalette::slate));

    // Three answers do not fit side by side across a phone: there each stands on a row of its
    // own, in the same order, as wide as the dialog. Every row is still a row of buttons, so the
    // shell keeps them all below the scrolling text, inside the frame.
    const bool phone
        = parent != nullptr && parent->window()->width() < platform::ui::kPhoneShellWidth;
    // The row being filled, null until the first button. On a wide window the first call makes it
    // and the other two join it; on a phone each call puts a new row here, which gives three rows.
    QHBoxLayout *buttons = nullptr;
    auto addButton = [&](const QString &label, const char *name, Answer answer) {
        if (buttons == nullptr || phone) {
            buttons = new QHBoxLayout;
            // Pushes the buttons to the right edge. A phone row goes without it, so its single
            // button, added with stretch 1, takes the full width.
            if (!phone)
                buttons->addStretch(1);
            layout->addLayout(buttons);
        }
        auto *button = new QPushButton(label);
        button->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
        // would then take over as the default. Switched off, the role stays with the button given
        // it below.
        button->setAutoDefault(false);
        // The enum value becomes the dialog's result. As cancelled is 0, the same as
        // QDialog::Rejected, closing with Esc gives the same result as "Cancel".
        connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
        buttons->addWidget(button, phone ? 1 : 0);
        return button;
    };
    addButton(QStringLiteral("Cancel"), "defectsCancelButton", cancelled);
    addButton(QStringLiteral("View details"), "defectsViewDetailsButton", viewDetails);
    addButton(QStringLiteral("Acknowledge & continue"), "defectsAcknowledgeButton", acknowledged)
        ->setDefault(true);
}

DriverOutstandingDefectsDialog::~DriverOutstandingDefectsDialog() = default;

QCoro::Task<bool> DriverOutstandingDefectsDialog::show(QWidget *context, platform::Router &router,
                                                       CompanyClock clock, QList<Defect> defects,
                                                       Vehicle vehicle)
{
    // The wait can outlast both the router and the dialog, so each is held by a QPointer and
    // tested afterwards. The clock, defects and vehicle are taken by value, which keeps them in
    // the coroutine for as long as it runs.
    QPointer<platform::Router> routerAlive(&router);
    QPointer<DriverOutstandingDefectsDialog> dialog
        = new DriverOutstandingDefectsDialog(vehicle, defects, clock, context);
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    // The dialog is a child of the context and may have gone with it. Deletion is left to the
    // event loop, as the code that closed the dialog may still be on the stack.
    if (dialog)
        dialog->deleteLater();
    // An answer that holds no value equals neither constant, so it opens nothing and returns
    // false. After "View details" the history is pushed first, and the caller still gets false.
    if (answer == viewDetails && routerAlive)
        routerAlive->push(AppRoutes::driverVehicleHistoryFor(vehicle.id, vehicle.registration));
    co_return answer == acknowledged;
}
