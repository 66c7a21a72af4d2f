/*
 * Shows the driver the outcome of a submitted vehicle check: a card with the plate, the result, a
 * warning if there is one and a grid of details, then a button home. ChecklistSubmissionSummary
 * works out from the input whether the check passed, what to warn about and which rows to list,
 * and the view turns those answers into widgets. Everything is read once during construction, so
 * another result needs a new screen.
 */
#include "screens/driver/walkaround/check_complete_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

ChecklistSubmissionSummaryView::ChecklistSubmissionSummaryView(
    const ChecklistSubmissionSummaryInput &input, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("checklistSubmissionSummary"));
    // Picks the icon and the colour only. The status wording comes from the input as it stands, so
    // whoever fills the input must keep the two in agreement.
    const bool passed = ChecklistSubmissionSummary::passed(input);
    const QColor result = passed ? AppPalette::green : AppPalette::red;
    auto *layout = OfficeLayouts::column(this, 14);

    auto *header = new QHBoxLayout;
    header->setSpacing(AppSpacing::md);
    header->addWidget(MaterialIcons::label(
        passed ? QStringLiteral("check_circle") : QStringLiteral("warning"), 32, result));
    auto *vehicle = new QVBoxLayout;
    vehicle->setSpacing(AppSpacing::xxs);
    vehicle->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("VEHICLE"), 11, AppWeight::bold,
                                                 AppPalette::slate));
    auto *plate = new QLabel(input.registration);
    plate->setObjectName(QStringLiteral("registrationPlateLabel"));
    OfficeFonts::apply(plate, 18, AppWeight::black, AppPalette::ink);
    // The placeholders are numbered out of reading order: the first argument, amber, is the border
    // and the second, yellow, the fill.
    plate->setStyleSheet(
        QStringLiteral("QLabel { background: %2; border: 2px solid %1; "
                       "border-radius: 6px; padding: 2px 10px; }")
            .arg(AppPalette::css(AppPalette::amber), AppPalette::css(AppPalette::plateYellow)));
    // Left alignment keeps the plate as wide as its text; without it the yellow would stretch
    // across the whole column.
    vehicle->addWidget(plate, 0, Qt::AlignLeft);
    // The stretch gives this column the spare width, which pushes the status to the right edge.
    header->addLayout(vehicle, 1);
    auto *status = new QLabel(input.status);
    status->setObjectName(QStringLiteral("resultStatusLabel"));
    OfficeFonts::apply(status, AppType::label, AppWeight::bold, result);
    // The fill is derived from the result colour, so text and background change together between
    // green and red.
    status->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; padding: "
                                         "4px 12px; }")
                              .arg(AppPalette::css(AppPalette::statusBackground(result))));
    header->addWidget(status, 0, Qt::AlignTop);
    layout->addLayout(header);

    // Asked separately from the pass result, and amber whichever way that went. No value means no
    // box at all, while a present but empty text would still draw one.
    if (const std::optional<QString> warning = ChecklistSubmissionSummary::warningText(input)) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("summaryWarningBox"));
        // The selector names this one box because QLabel is itself a QFrame: a rule for the plain
        // type would also draw the border around the icon and the text inside. It has to match the
        // object name set above.
        box->setStyleSheet(
            QStringLiteral("#summaryWarningBox { background: %1; border: 1px solid %2; "
                           "border-radius: 12px; }")
                .arg(AppPalette::css(AppPalette::statusBackground(AppPalette::amber)),
                     AppPalette::css(AppPalette::statusBorder(AppPalette::amber))));
        auto *row = new QHBoxLayout(box);
        row->addWidget(
            MaterialIcons::label(QStringLiteral("warning_amber"), 20, AppPalette::amber));
        auto *text = OfficeFonts::wrappedLabel(*warning, AppType::label, AppWeight::semiBold,
                                               AppPalette::ink);
        text->setObjectName(QStringLiteral("summaryWarningLabel"));
        row->addWidget(text, 1);
        layout->addWidget(box);
    }

    auto *grid = new QGridLayout;
    // Short labels still reserve 110 pixels, so the values don't slide towards the left edge.
    grid->setColumnMinimumWidth(0, 110);
    grid->setHorizontalSpacing(AppSpacing::sm);
    grid->setVerticalSpacing(AppSpacing::sm);
    int line = 0;
    for (const auto &[label, value] : ChecklistSubmissionSummary::rows(input)) {
        grid->addWidget(
            OfficeFonts::wrappedLabel(label, AppType::label, AppWeight::regular, AppPalette::slate),
            line, 0);
        auto *valueLabel
            = OfficeFonts::wrappedLabel(value, AppType::body, AppWeight::semiBold, AppPalette::ink);
        // The name follows the visible label: a row labelled "Trailer" gives "trailerValueLabel",
        // and spaces in a label are kept. Rewording a label therefore renames its value widget,
        // and two rows with the same label would share a name.
        valueLabel->setObjectName(label.toLower() + QStringLiteral("ValueLabel"));
        grid->addWidget(valueLabel, line, 1);
        ++line;
    }
    layout->addLayout(grid);
}

ChecklistSubmissionSummaryView::~ChecklistSubmissionSummaryView() = default;

// The input is needed only while this runs, but the button's handler keeps a reference to the
// router, which must outlive the screen.
CheckCompleteScreen::CheckCompleteScreen(platform::Router &router,
                                         const ChecklistSubmissionSummaryInput &input,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("checkCompleteScreen"));
    auto *layout = OfficeLayouts::column(this);
    auto *frame = new DriverPageFrame(QStringLiteral("Check complete"));
    layout->addWidget(frame);
    // Fixed wording that nothing here checks, so the page is to be opened only once the submission
    // has gone through.
    frame->content()->addWidget(
        OfficeFonts::wrappedLabel(QStringLiteral("Office has received this inspection."), 15,
                                  AppWeight::regular, AppPalette::slate));
    frame->content()->addWidget(
        new DriverHomeSurfaceCard(new ChecklistSubmissionSummaryView(input)));
    // The whole stack goes: the home the walkaround was started from is under this page, and
    // replacing only the top would leave it alive, still polling, beside a new one.
    auto *home = new DriverPremiumCtaButton(
        QStringLiteral("Back to Home"), [&router] { router.go(AppRoutes::driver); }, true, false,
        QString(), QStringLiteral("home"));
    home->setObjectName(QStringLiteral("backToHomeButton"));
    // The page's only way out: Escape and Alt+Left take it too.
    platform::ui::markBackControl(home);
    frame->content()->addWidget(home);
    // Takes the spare height below the button, which keeps the content together at the top of a
    // tall window.
    frame->content()->addStretch(1);
}

CheckCompleteScreen::~CheckCompleteScreen() = default;
