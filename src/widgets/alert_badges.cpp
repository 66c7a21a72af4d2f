/*
 * Shows an alert's severity and status as coloured badges, and a whole alert in a dialog with its
 * details and actions. Texts and colours come from AlertPresentation; the code here tints them and
 * lays them out. The dialog builds all its content in the constructor, where the alert's driver
 * and the actions passed in decide which buttons exist. The buttons share one object name, by
 * which actionLabels and actionButton find them again.
 */
#include "widgets/alert_badges.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "comms/alert_presentation.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace alert_badges_detail {

QColor alertArgb(quint32 argb)
{
    // fromRgba keeps the alpha byte, which QColor's plain QRgb constructor would ignore; a value
    // whose top byte is 0 is therefore fully transparent.
    return QColor::fromRgba(argb);
}

// Drawn by the dialog itself: the app style sheet would make every button a tall filled one.
constexpr auto kAlertTextButton
    = "QPushButton { border: none; background: transparent; color: #1E88C7;"
      " font-weight: 600; padding: 8px 14px; min-height: 32px; }";
constexpr auto kAlertFilledButton
    = "QPushButton { border: none; border-radius: 8px; background: #1E88C7;"
      " color: white; font-weight: 600; padding: 8px 20px; min-height: 32px; }";

} // namespace alert_badges_detail

namespace abd = alert_badges_detail;

StatusBadgeColors AlertSeverityBadge::colorsOf(AlertSeverity severity)
{
    const QColor colour = abd::alertArgb(AlertPresentation::severityColor(severity));
    // One colour serves all three roles, at full strength and at 0.12 and 0.5 opacity, so a new
    // severity needs only one colour.
    return {colour, AppPalette::withOpacity(colour, 0.12), AppPalette::withOpacity(colour, 0.5)};
}

// colorsOf runs before the base class is constructed, so it must work from its argument alone.
AlertSeverityBadge::AlertSeverityBadge(AlertSeverity severity, QWidget *parent)
    : StatusBadge(AlertPresentation::severityLabel(severity), QString(), colorsOf(severity), parent)
    , m_severity(severity)
{
    setObjectName(QStringLiteral("alertSeverityBadge"));
}

AlertSeverityBadge::~AlertSeverityBadge() = default;

StatusBadgeColors AlertStatusChip::colorsOf(AlertStatus status)
{
    const QColor colour = abd::alertArgb(AlertPresentation::statusColor(status));
    // Fainter than the severity badge, 0.08 and 0.4 against 0.12 and 0.5.
    return {colour, AppPalette::withOpacity(colour, 0.08), AppPalette::withOpacity(colour, 0.4)};
}

AlertStatusChip::AlertStatusChip(AlertStatus status, QWidget *parent)
    : StatusBadge(AlertPresentation::statusLabel(status), QString(), colorsOf(status), parent)
    , m_status(status)
{
    setObjectName(QStringLiteral("alertStatusChip"));
}

AlertStatusChip::~AlertStatusChip() = default;

AlertDetailDialog::AlertDetailDialog(const Alert &alert, const CompanyClock &clock,
                                     Action acknowledge, Action resolve, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("alertDetailDialog"));
    setWindowTitle(alert.title);
    // The selector repeats the object name set above, which keeps the white background off child
    // widgets; change one and the other must follow.
    setStyleSheet(QStringLiteral("QDialog#alertDetailDialog { background: white; }"));
    setMinimumWidth(440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::xl, AppSpacing::xl, AppSpacing::xl, AppSpacing::lg);
    layout->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    auto *title = OfficeFonts::wrappedLabel(alert.title, 18, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("alertDetailTitle"));
    // The title takes all the spare width and wraps within it, while the badge keeps its own size
    // at the top.
    titleRow->addWidget(title, 1);
    titleRow->addWidget(new AlertSeverityBadge(alert.severity), 0, Qt::AlignTop);
    layout->addLayout(titleRow);
    layout->addSpacing(AppSpacing::md);
    auto *message = OfficeFonts::wrappedLabel(alert.message, AppType::body, AppWeight::regular,
                                              AppPalette::ink);
    message->setObjectName(QStringLiteral("alertDetailMessage"));
    layout->addWidget(message);
    layout->addSpacing(AppSpacing::md);

    auto *lines = new QGridLayout;
    lines->setHorizontalSpacing(AppSpacing::sm);
    lines->setVerticalSpacing(6);
    // Equals the fixed width of the labels below, so the values line up in one column and take the
    // remaining width.
    lines->setColumnMinimumWidth(0, 130);
    lines->setColumnStretch(1, 1);
    int row = 0;
    for (const AlertPresentation::DetailLine &line : AlertPresentation::detailLines(alert, clock)) {
        auto *label = OfficeFonts::wrappedLabel(line.label, AppType::label, AppWeight::regular,
                                                AppPalette::slate);
        label->setObjectName(QStringLiteral("detailLineLabel"));
        label->setFixedWidth(130);
        auto *value = OfficeFonts::wrappedLabel(line.value, AppType::label, AppWeight::regular,
                                                AppPalette::ink);
        value->setObjectName(QStringLiteral("detailLineValue"));
        lines->addWidget(label, row, 0, Qt::AlignTop);
        lines->addWidget(value, row, 1);
        ++row;
    }
    layout->addLayout(lines);
    layout->addSpacing(20);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    // Buttons appear from left to right in the order of the calls. The lambda's reference captures
    // are used only during construction, whereas connect stores its own copy of run, so a click
    // does not depend on the constructor's arguments still existing.
    const auto addAction = [&](const QString &text, bool filled, const Action &run) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("alertDetailAction"));
        button->setStyleSheet(
            QString::fromLatin1(filled ? abd::kAlertFilledButton : abd::kAlertTextButton));
        connect(button, &QPushButton::clicked, this, run);
        actions->addWidget(button);
    };
    if (alert.driverId && !alert.driverId->isEmpty()) {
        // Worked out now and captured by value, because the alert is only a reference and may be
        // gone when the button is clicked.
        const QString route = AppRoutes::officeDriver(*alert.driverId);
        addAction(QStringLiteral("Driver profile"), false, [this, route] {
            // The dialog is closed first, so that it does not stay over the driver's page.
            accept();
            OfficeNavigation::go(route);
        });
    }
    // Connected as given: the dialog does not close itself after Acknowledge or Resolve, so that
    // is up to the action passed in. An unset action gets no button.
    if (acknowledge)
        addAction(QStringLiteral("Acknowledge"), false, acknowledge);
    if (resolve)
        addAction(QStringLiteral("Resolve"), true, resolve);
    // Close is offered only when there is nothing to acknowledge or resolve; it can still stand
    // beside the driver button.
    if (!acknowledge && !resolve)
        addAction(QStringLiteral("Close"), false, [this] { reject(); });
    layout->addLayout(actions);
}

AlertDetailDialog::~AlertDetailDialog() = default;

QStringList AlertDetailDialog::actionLabels() const
{
    QStringList labels;
    // The buttons were created as children of the dialog in display order, so the labels come out
    // from left to right.
    for (const QPushButton *button :
         findChildren<QPushButton *>(QStringLiteral("alertDetailAction")))
        labels.append(button->text());
    return labels;
}

// Matches the button's exact text and gives null when there is none, such as "Close" while an
// action was passed in. The dialog keeps ownership of the button.
QPushButton *AlertDetailDialog::actionButton(const QString &label) const
{
    for (QPushButton *button : findChildren<QPushButton *>(QStringLiteral("alertDetailAction"))) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}
