/*
 * Maps check results and checklist answers to badge looks and builds the pills that show them. A
 * status goes through CheckBadgeStyles::of, which returns label, icon and colours together; the
 * badge passes these to StatusBadge and keeps the status. Both kinds of badge draw on the same
 * green and amber, so a passed check and a good answer share their colours.
 */
#include "widgets/check_status_badges.h"

#include "checks/check_formatters.h"

namespace {

StatusBadgeColors success()
{
    return StatusBadgeColors::fromTone(QColor::fromRgba(AppPaletteArgb::green));
}

// A reported defect is a warning to act on, not a failure: amber, never red.
StatusBadgeColors warning()
{
    return StatusBadgeColors::fromTone(QColor::fromRgba(AppPaletteArgb::amber));
}

CheckBadgeStyle styleOf(const QString &label, const char *icon, StatusBadgeColors colors)
{
    return {label, QString::fromLatin1(icon), std::move(colors)};
}

} // namespace

CheckBadgeStyle CheckBadgeStyles::of(WalkaroundCheckStatus status, const QColor &onSurfaceVariant)
{
    switch (status) {
    case WalkaroundCheckStatus::draft:
        return styleOf(QStringLiteral("Draft"), "pending",
                       StatusBadgeColors::grey(onSurfaceVariant));
    case WalkaroundCheckStatus::pass:
        return styleOf(QStringLiteral("Pass"), "check_circle", success());
    case WalkaroundCheckStatus::defectReported:
        return styleOf(QStringLiteral("Defect"), "report_problem", warning());
    }
    // Reached by a status that none of the cases names, which is then shown as a draft.
    return styleOf(QStringLiteral("Draft"), "pending", StatusBadgeColors::grey(onSurfaceVariant));
}

CheckBadgeStyle CheckBadgeStyles::of(ChecklistItemStatus status)
{
    const QString label = CheckFormatters::itemStatusLabel(status);
    // There are two looks here: amber for what isFailure accepts and green for the rest. Among the
    // green ones the label alone tells the statuses apart.
    if (ChecklistItemStatusX::isFailure(status))
        return styleOf(label, "priority_high", warning());
    return styleOf(label, "check", success());
}

// Delegates so that the style is looked up once and its three parts reach the base from one
// object.
CheckStatusBadge::CheckStatusBadge(WalkaroundCheckStatus status, QWidget *parent,
                                   const QColor &onSurfaceVariant)
    : CheckStatusBadge(status, CheckBadgeStyles::of(status, onSurfaceVariant), parent)
{ }

CheckStatusBadge::CheckStatusBadge(WalkaroundCheckStatus status, const CheckBadgeStyle &style,
                                   QWidget *parent)
    : StatusBadge(style.label, style.icon, style.colors, parent)
    , m_status(status)
{
    // Replaces the name statusBadge that the base constructor has set.
    setObjectName(QStringLiteral("checkStatusBadge"));
}

CheckStatusBadge::~CheckStatusBadge() = default;

ChecklistItemStatusBadge::ChecklistItemStatusBadge(ChecklistItemStatus status, QWidget *parent)
    : ChecklistItemStatusBadge(status, CheckBadgeStyles::of(status), parent)
{ }

ChecklistItemStatusBadge::ChecklistItemStatusBadge(ChecklistItemStatus status,
                                                   const CheckBadgeStyle &style, QWidget *parent)
    : StatusBadge(style.label, style.icon, style.colors, parent)
    , m_status(status)
{
    setObjectName(QStringLiteral("checklistItemStatusBadge"));
}

ChecklistItemStatusBadge::~ChecklistItemStatusBadge() = default;
