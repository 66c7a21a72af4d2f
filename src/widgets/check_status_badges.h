#pragma once

#include <QColor>
#include <QString>

#include "checks/walkaround_check.h"
#include "widgets/async_state_card.h"
#include "widgets/office_style.h"

// What a check or checklist-answer badge shows: its label, its icon (a Material ligature) and
// its colours.
struct CheckBadgeStyle
{
    QString label;
    QString icon;
    StatusBadgeColors colors;
};

namespace CheckBadgeStyles {
// onSurfaceVariant is the theme's secondary-text colour, which the draft badge follows; pass
// and defect keep their fixed green and amber.
CheckBadgeStyle of(WalkaroundCheckStatus status,
                   const QColor &onSurfaceVariant = AppPalette::slate);
CheckBadgeStyle of(ChecklistItemStatus status);
} // namespace CheckBadgeStyles

// A walkaround check's result as a pill: "Draft", "Pass" or "Defect".
class CheckStatusBadge final : public StatusBadge
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckStatusBadge)

public:
    explicit CheckStatusBadge(WalkaroundCheckStatus status, QWidget *parent = nullptr,
                              const QColor &onSurfaceVariant = AppPalette::slate);
    ~CheckStatusBadge() override;

    WalkaroundCheckStatus status() const { return m_status; }

private:
    CheckStatusBadge(WalkaroundCheckStatus status, const CheckBadgeStyle &style, QWidget *parent);

    WalkaroundCheckStatus m_status;
};

// A checklist answer as a pill: "OK / N/A", "N/A" or "Fault".
class ChecklistItemStatusBadge final : public StatusBadge
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistItemStatusBadge)

public:
    explicit ChecklistItemStatusBadge(ChecklistItemStatus status, QWidget *parent = nullptr);
    ~ChecklistItemStatusBadge() override;

    ChecklistItemStatus status() const { return m_status; }

private:
    ChecklistItemStatusBadge(ChecklistItemStatus status, const CheckBadgeStyle &style,
                             QWidget *parent);

    ChecklistItemStatus m_status;
};
