/*
 * Supplies and paints the cells of the drivers table. setRows works out each driver's content and
 * tint once and keeps them in lists parallel to the drivers; data answers every role from those
 * lists. The delegate gets all it draws from data: display text, background tint and the two
 * custom roles. A release on the switch only emits activeToggled, so the rows stay as they are
 * until setRows is called again.
 */
#include "screens/office/drivers/office_drivers_table_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "rota/shift_formatters.h"
#include "widgets/attendance_status_badge.h"
#include "widgets/office_style.h"

namespace {

// Takes the titles from columns() so that header and widths share one list. The constructor calls
// this before its base exists, which works because columns() is static.
QStringList officeDriversColumnTitles()
{
    QStringList titles;
    for (const OfficeTableColumn &column : OfficeDriversTableModel::columns())
        titles.append(column.title);
    return titles;
}

} // namespace

OfficeDriversTableModel::OfficeDriversTableModel(QObject *parent)
    : OfficeListTableModel(officeDriversColumnTitles(), parent)
{ }

OfficeDriversTableModel::~OfficeDriversTableModel() = default;

// The entries must keep the order of the Column enum, because data and the delegate use the enum
// values as column indexes. Actions has relative width 0 and carries actionsWidth, 88, instead.
const QList<OfficeTableColumn> &OfficeDriversTableModel::columns()
{
    static const QList<OfficeTableColumn> kColumns = {
        {QStringLiteral("Driver"), 3},   {QStringLiteral("Contact"), 3},
        {QStringLiteral("Account"), 2},  {QStringLiteral("Shift status"), 2},
        {QStringLiteral("Activity"), 3}, {QStringLiteral("Actions"), 0, actionsWidth},
    };
    return kColumns;
}

QColor OfficeDriversTableModel::tintColor(const std::optional<OfficeDriverRowTint> &tint)
{
    if (!tint)
        return {};
    return AppPalette::withOpacity(QColor::fromRgba(tint->argb), tint->opacity);
}

void OfficeDriversTableModel::setRows(const QList<AppUser> &drivers,
                                      const OfficeDriversListData &data)
{
    // The reset must open before m_drivers changes, so that no view reads half-filled lists. By
    // endResetModel all three lists must be equally long, since data checks a row against
    // m_drivers only and then indexes the others with it.
    beginResetModel();
    m_drivers = drivers;
    m_contents.clear();
    m_tints.clear();
    m_contents.reserve(drivers.size());
    m_tints.reserve(drivers.size());
    for (const AppUser &driver : drivers) {
        OfficeDriverRowContent content = OfficeDriverRowContent::from(data, driver);
        // Has to run before the append below, which moves content away.
        m_tints.append(tintColor(OfficeDriversListPresentation::driverRowTint(
            content.alertCount, driver, content.status)));
        m_contents.append(std::move(content));
    }
    endResetModel();
}

QVariant OfficeDriversTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_drivers.size())
        return {};
    const AppUser &driver = m_drivers.at(index.row());
    const OfficeDriverRowContent &content = m_contents.at(index.row());
    // An invalid colour wrapped in a QVariant would still be a valid variant, so no tint is
    // returned as an empty one; paint tests the variant.
    if (role == Qt::BackgroundRole)
        return m_tints.at(index.row()).isValid() ? QVariant(m_tints.at(index.row())) : QVariant();
    if (role == detailRole) {
        switch (index.column()) {
        case driverColumn:
            return content.initials;
        case accountColumn:
        case actionsColumn:
            return driver.isActive;
        case shiftStatusColumn:
            // Status 0 is still a valid variant, so the delegate can tell it from no status at
            // all.
            return content.status ? QVariant(int(*content.status)) : QVariant();
        default:
            return {};
        }
    }
    if (role == standbyRole)
        return content.todayShift && content.todayShift->kind == ShiftKind::standby;
    // Names what a click would do, not the present state. Other columns go on to the switch below
    // and use their display text as tooltip, which shows in full what the cell had to cut.
    if (role == Qt::ToolTipRole && index.column() == actionsColumn)
        return driver.isActive ? QStringLiteral("Set inactive") : QStringLiteral("Restore access");
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case driverColumn:
        return driver.displayName;
    case contactColumn:
        return OfficeWeightedTable::cellText(driver.email);
    case accountColumn:
        return driver.isActive ? QStringLiteral("Active") : QStringLiteral("Removed");
    case shiftStatusColumn:
        return content.status
            ? AttendanceFormatters::statusLabel(*content.status, content.todayShift)
            : OfficeWeightedTable::emptyCellText;
    case activityColumn:
        return content.summaryLine().value_or(OfficeWeightedTable::emptyCellText);
    case actionsColumn:
        // The cell shows a switch in place of words, so only accessibility gets text.
        return role == Qt::AccessibleTextRole
            ? QVariant(driver.isActive ? QStringLiteral("Set inactive")
                                       : QStringLiteral("Restore access"))
            : QVariant();
    default:
        return {};
    }
}

OfficeDriversDelegate::OfficeDriversDelegate(QObject *parent)
    : OfficeActionsCellDelegate(OfficeDriversTableModel::actionsColumn, parent)
{ }

OfficeDriversDelegate::~OfficeDriversDelegate() = default;

void OfficeDriversDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // Filled over the whole rectangle, before the 8-pixel margins are taken off, so that the tint
    // runs unbroken from column to column.
    const QVariant tint = index.data(Qt::BackgroundRole);
    if (tint.isValid())
        painter->fillRect(option.rect, tint.value<QColor>());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect.adjusted(8, 0, -8, 0);
    switch (index.column()) {
    case OfficeDriversTableModel::driverColumn: {
        const QRect avatar(cell.left(), cell.center().y() - 16, 32, 32);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppPalette::paleBlue);
        painter->drawEllipse(avatar);
        painter->setPen(AppPalette::brandBlue);
        painter->setFont(OfficeFonts::font(AppType::label, AppWeight::bold));
        painter->drawText(avatar, Qt::AlignCenter,
                          index.data(OfficeDriversTableModel::detailRole).toString());
        const QFont font = OfficeFonts::font(AppType::body, AppWeight::semiBold);
        painter->setFont(font);
        painter->setPen(AppPalette::ink);
        // QRect::right() is left + width - 1. In a cell from x 8 to 207 the avatar ends at 39, so
        // the name starts at 49 with width 158 and ends at 206.
        const QRect text(avatar.right() + 10, cell.top(), cell.right() - avatar.right() - 10,
                         cell.height());
        painter->drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        break;
    }
    case OfficeDriversTableModel::shiftStatusColumn: {
        const QVariant status = index.data(OfficeDriversTableModel::detailRole);
        const QString label = index.data().toString();
        const QFont font = OfficeFonts::font(AppType::caption, AppWeight::semiBold);
        painter->setFont(font);
        // Without a status there is plain grey text and no badge. The break leaves only the
        // switch, so the bottom line and restore() still follow.
        if (!status.isValid()) {
            painter->setPen(AppPalette::slate);
            painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, label);
            break;
        }
        const StatusBadgeColors colors = AttendanceStatusBadge::colorsFor(
            AttendanceStatus(status.toInt()),
            index.data(OfficeDriversTableModel::standbyRole).toBool());
        // The badge adds 10 pixels on each side of the label but never outgrows the cell: a label
        // of 70 gives 90, or 80 in a cell 80 wide. Radius 12 is half the height, which makes the
        // ends round.
        const QRect pill(cell.left(), cell.center().y() - 12,
                         std::min(cell.width(), QFontMetrics(font).horizontalAdvance(label) + 20),
                         24);
        painter->setPen(colors.border);
        painter->setBrush(colors.fill);
        painter->drawRoundedRect(pill, 12, 12);
        painter->setPen(colors.foreground);
        painter->drawText(pill, Qt::AlignCenter, label);
        break;
    }
    case OfficeDriversTableModel::actionsColumn: {
        OfficeTableSwitch::paint(painter, option.rect,
                                 index.data(OfficeDriversTableModel::detailRole).toBool());
        break;
    }
    default: {
        // The column test is needed: contact and activity have no detailRole value, and an empty
        // variant reads as false, so they would turn grey too.
        const bool grey = index.column() == OfficeDriversTableModel::accountColumn
            && !index.data(OfficeDriversTableModel::detailRole).toBool();
        const QFont font = OfficeFonts::font(14);
        painter->setFont(font);
        painter->setPen(grey ? AppPalette::slate : AppPalette::ink);
        const int lines = index.column() == OfficeDriversTableModel::activityColumn ? 2 : 1;
        // The lower bound of 1 keeps the width positive when the column is narrower than its two
        // margins.
        const QString text = OfficeWeightedTable::cutToLines(index.data().toString(), font,
                                                             std::max(1, cell.width()), lines);
        painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, text);
        break;
    }
    }
    painter->setPen(AppPalette::borderBlue);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// Emits the state asked for: an active driver's row gives activeToggled(row, false). The row
// number holds only until the next setRows.
void OfficeDriversDelegate::actionsReleased(const QModelIndex &index, const QRect &cell, QPoint at)
{
    // The actions cell belongs to its switch, so a click beside it opens nothing.
    if (switchRect(cell).contains(at))
        Q_EMIT activeToggled(index.row(),
                             !index.data(OfficeDriversTableModel::detailRole).toBool());
}

bool OfficeDriversDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip) {
        const QString tip = index.data(Qt::ToolTipRole).toString();
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
