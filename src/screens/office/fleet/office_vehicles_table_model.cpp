/*
 * Turns loaded vehicles into table cells and draws the two cells that need more than plain text.
 * setRows works out each row's texts once, and data() then answers from that store. The delegate
 * reads a row's status and active flag back through flagRole. It paints and tests clicks with the
 * same rectangle functions, so what is drawn and what reacts agree. Clicks leave as signals with
 * the row number; the rows themselves change only through setRows.
 */
#include "screens/office/fleet/office_vehicles_table_model.h"

#include <algorithm>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "widgets/defect_chips.h"
#include "widgets/office_style.h"

// The titles follow the order of the Column enum, because data() picks its text by that number. A
// new column needs its title and its enum value at the same position.
OfficeVehiclesTableModel::OfficeVehiclesTableModel(QObject *parent)
    : OfficeListTableModel({QStringLiteral("Vehicle"), QStringLiteral("Type"),
                            QStringLiteral("Status"), QStringLiteral("Activity"),
                            QStringLiteral("Indicators"), QStringLiteral("Equipment"),
                            QStringLiteral("Checklist"), QStringLiteral("Actions")},
                           parent)
{ }

OfficeVehiclesTableModel::~OfficeVehiclesTableModel() = default;

void OfficeVehiclesTableModel::setRows(const QList<Vehicle> &vehicles,
                                       const VehiclesBoardData &data)
{
    beginResetModel();
    // m_vehicles and m_texts are read with the same row number, so both must be filled in the same
    // order before the reset ends.
    m_vehicles = vehicles;
    m_texts.clear();
    m_texts.reserve(vehicles.size());
    for (const Vehicle &vehicle : vehicles) {
        Texts texts;
        texts.vehicle = vehicle.registration;
        // A nickname of spaces only counts as none, so the cell keeps a single line. Registration
        // "AB1" with nickname " Van 3 " becomes "AB1" above "Van 3".
        const QString nickname = vehicle.nickname.value_or(QString()).trimmed();
        if (!nickname.isEmpty())
            texts.vehicle += QLatin1Char('\n') + nickname;
        texts.type
            = vehicle.vehicleType ? VehicleTypeX::label(*vehicle.vehicleType) : QStringLiteral("—");
        texts.status = DefectChipStyles::vehicleStatusLabel(vehicle.operationalStatus);
        texts.activity = OfficeVehiclesRules::activityText(vehicle, data);
        texts.indicators = OfficeVehiclesRules::indicatorsText(vehicle, data);
        // A vehicle without an entry in the counts reads as 0 and so has no defects.
        texts.hasDefects = data.openDefectCountByVehicleId.value(vehicle.id) > 0;
        texts.equipment = OfficeVehiclesRules::equipmentText(vehicle.features);
        texts.checklist = vehicle.checklistTemplateId.value_or(QString()).isEmpty()
            ? QStringLiteral("—")
            : QStringLiteral("Assigned");
        m_texts.append(std::move(texts));
    }
    endResetModel();
}

// The seven weighted columns add up to 16, so the vehicle column's share is 3/16 and the type
// column's 2/16. Weight 0 keeps the actions column out of the sharing.
int OfficeVehiclesTableModel::columnWeight(int column)
{
    switch (column) {
    case vehicleColumn:
    case indicatorsColumn:
        return 3;
    case actionsColumn:
        return 0;
    default:
        return 2;
    }
}

QVariant OfficeVehiclesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_vehicles.size())
        return {};
    const Vehicle &vehicle = m_vehicles.at(index.row());
    const Texts &texts = m_texts.at(index.row());
    if (role == Qt::BackgroundRole) {
        if (vehicle.operationalStatus == VehicleOperationalStatus::outOfService)
            return AppPalette::withOpacity(AppPalette::red, 0.06);
        if (vehicle.operationalStatus == VehicleOperationalStatus::restricted)
            return AppPalette::withOpacity(AppPalette::amber, 0.08);
        return {};
    }
    if (role == Qt::ForegroundRole && index.column() == indicatorsColumn)
        return texts.hasDefects ? AppPalette::amber : AppPalette::slate;
    if (role == Qt::FontRole && index.column() == vehicleColumn)
        return OfficeFonts::font(AppType::body, AppWeight::bold);
    // Hands the delegate raw values instead of words: the status as an int, the active state as a
    // bool.
    if (role == flagRole) {
        if (index.column() == statusColumn)
            return int(vehicle.operationalStatus);
        if (index.column() == actionsColumn)
            return vehicle.isActive;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case vehicleColumn:
        return texts.vehicle;
    case typeColumn:
        return texts.type;
    case statusColumn:
        // The inactive state is part of the text for readers of the cell's data; the delegate
        // draws the word itself and does not use this string.
        return vehicle.isActive ? texts.status : texts.status + QStringLiteral(" Inactive");
    case activityColumn:
        return texts.activity;
    case indicatorsColumn:
        return texts.indicators;
    case equipmentColumn:
        return texts.equipment;
    case checklistColumn:
        return texts.checklist;
    case actionsColumn:
        // The switch and the button are painted, so the cell has no display text, but its state is
        // still given to accessibility tools.
        return role == Qt::AccessibleTextRole
            ? QVariant(vehicle.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"))
            : QVariant();
    default:
        return {};
    }
}

OfficeVehiclesDelegate::OfficeVehiclesDelegate(QObject *parent)
    : OfficeActionsCellDelegate(OfficeVehiclesTableModel::actionsColumn, parent)
{ }

OfficeVehiclesDelegate::~OfficeVehiclesDelegate() = default;

// A 32 by 32 square, centred on the cell's height. In a cell at 0,0 that is 120 wide and 64 high,
// the centre is y 31, so the square starts at 68,15 and ends inside the cell.
QRect OfficeVehiclesDelegate::editRect(const QRect &cell)
{
    return QRect(cell.left() + 68, cell.center().y() - 16, 32, 32);
}

OfficeVehiclesDelegate::StatusPlacement
OfficeVehiclesDelegate::statusPlacement(const QRect &cell, const QString &label, bool inactive)
{
    constexpr int inset = 8;
    constexpr int pillHeight = 24;
    StatusPlacement placed;
    int pillWidth = QFontMetrics(OfficeFonts::font(AppType::caption, AppWeight::semiBold))
                        .horizontalAdvance(label)
        + 16;
    // The longest status ("Out of service") is wider than the column at the table's narrowest.
    if (pillWidth > cell.width() - 2 * inset) {
        placed.pillTextSize = 11;
        pillWidth
            = QFontMetrics(OfficeFonts::font(11, AppWeight::semiBold)).horizontalAdvance(label)
            + 12;
    }
    // Centres a pill that nearly fills the cell, but starts a short one 8 pixels in so that pills
    // line up down the column. In a cell 100 wide, a pill of 90 starts at 5 and one of 60 at 8; a
    // pill wider than the cell starts at 0.
    const int left = cell.left() + std::clamp((cell.width() - pillWidth) / 2, 0, inset);
    const QFontMetrics wordMetrics(OfficeFonts::font(11, AppWeight::semiBold));
    const int wordWidth = wordMetrics.horizontalAdvance(QStringLiteral("Inactive")) + 2;
    // With a pill of 60 starting at 8 and a word of 45, the pair ends at 119. A cell 160 wide
    // allows 151, so they stand side by side; one 120 wide allows 111, so the word goes below.
    const bool beside = !inactive || left + pillWidth + 6 + wordWidth <= cell.right() - inset;
    if (beside) {
        placed.pill = QRect(left, cell.center().y() - pillHeight / 2, pillWidth, pillHeight);
        if (inactive)
            placed.inactiveWord
                = QRect(placed.pill.right() + 6, cell.top(), wordWidth, cell.height());
        return placed;
    }
    const int wordHeight = wordMetrics.height();
    const int top = cell.center().y() - (pillHeight + 2 + wordHeight) / 2;
    placed.pill = QRect(left, top, pillWidth, pillHeight);
    // QRect::bottom() is the last row inside the pill, so adding 3 leaves the gap of 2 pixels
    // counted in the block's height above.
    placed.inactiveWord = QRect(left, placed.pill.bottom() + 3, wordWidth, wordHeight);
    return placed;
}

void OfficeVehiclesDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The tint comes first because the status and actions branches return without the base class's
    // painting, and would otherwise lack the row's colour.
    const QVariant tint = index.data(Qt::BackgroundRole);
    if (tint.isValid())
        painter->fillRect(option.rect, tint.value<QColor>());
    if (index.column() == OfficeVehiclesTableModel::statusColumn) {
        const auto status
            = VehicleOperationalStatus(index.data(OfficeVehiclesTableModel::flagRole).toInt());
        const DefectChipStyle style = DefectChipStyles::of(status);
        // On the status column flagRole holds the status, so the active flag is fetched from the
        // actions cell of the same row.
        const bool active = index.model()
                                ->index(index.row(), OfficeVehiclesTableModel::actionsColumn)
                                .data(OfficeVehiclesTableModel::flagRole)
                                .toBool();
        const StatusPlacement placed = statusPlacement(option.rect, style.label, !active);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setFont(OfficeFonts::font(placed.pillTextSize, AppWeight::semiBold));
        painter->setPen(AppPalette::statusBorder(style.color));
        painter->setBrush(AppPalette::statusBackground(style.color));
        painter->drawRoundedRect(placed.pill, 12, 12);
        painter->setPen(style.color);
        painter->drawText(placed.pill, Qt::AlignCenter, style.label);
        if (!active) {
            painter->setPen(AppPalette::slate);
            painter->setFont(OfficeFonts::font(11, AppWeight::semiBold));
            painter->drawText(placed.inactiveWord, Qt::AlignVCenter | Qt::AlignLeft,
                              QStringLiteral("Inactive"));
        }
        painter->restore();
        return;
    }
    if (index.column() == OfficeVehiclesTableModel::actionsColumn) {
        const bool active = index.data(OfficeVehiclesTableModel::flagRole).toBool();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        OfficeTableSwitch::paint(painter, option.rect, active);
        MaterialIcons::icon(QStringLiteral("edit"), 20, AppPalette::slate)
            .paint(painter, editRect(option.rect));
        painter->restore();
        return;
    }
    QStyleOptionViewItem plain(option);
    plain.backgroundBrush = Qt::NoBrush;
    QStyledItemDelegate::paint(painter, plain, index);
}

// The signal carries the state asked for, the opposite of the one shown. Nothing is changed in the
// model here, so the switch keeps its drawing until new rows are set.
void OfficeVehiclesDelegate::actionsReleased(const QModelIndex &index, const QRect &cell, QPoint at)
{
    // The whole cell belongs to its two controls, so a click beside them opens nothing.
    if (switchRect(cell).contains(at))
        Q_EMIT activeToggled(index.row(), !index.data(OfficeVehiclesTableModel::flagRole).toBool());
    else if (editRect(cell).contains(at))
        Q_EMIT editRequested(index.row());
}
