/*
 * Turns a list of defects into the cells of the register's table and paints the severity and
 * status cells as pills. setDefects replaces the whole list at once, and data answers each role
 * from the defect at the row asked for. The delegate knows nothing about defects: it reads the
 * tint, the text and the chip colour back through the index. Whether chipColorRole returns a
 * colour decides between a pill and ordinary text, so the two classes have to agree on that role.
 */
#include "screens/office/defects/office_defects_table_model.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "checks/check_formatters.h"
#include "checks/office_defect_rules.h"
#include "widgets/defect_chips.h"
#include "widgets/office_style.h"

OfficeDefectsTableModel::OfficeDefectsTableModel(QObject *parent)
    : OfficeListTableModel({QStringLiteral("Vehicle"), QStringLiteral("Description"),
                            QStringLiteral("Category"), QStringLiteral("Reported"),
                            QStringLiteral("Reporter"), QStringLiteral("Severity"),
                            QStringLiteral("Status"), QStringLiteral("Vehicle status")},
                           parent)
{ }

OfficeDefectsTableModel::~OfficeDefectsTableModel() = default;

// The list comes in by value and is moved, so a caller handing over a temporary pays for no copy.
// The reset has to bracket the swap because the number and order of rows may both change; views
// then drop their old indexes and read everything again.
void OfficeDefectsTableModel::setDefects(QList<Defect> defects)
{
    beginResetModel();
    m_defects = std::move(defects);
    endResetModel();
}

// The eight weights add up to 17, seven columns at 2 and the description at 3, so the description
// gets 3 of 17 shares.
int OfficeDefectsTableModel::columnWeight(int column)
{
    return column == descriptionColumn ? 3 : 2;
}

QVariant OfficeDefectsTableModel::data(const QModelIndex &index, int role) const
{
    // An empty QVariant means "nothing for this role" to Qt, so a stale or root index gives a
    // blank cell instead of reading past the end of the list.
    if (!index.isValid() || index.row() >= m_defects.size())
        return {};
    const Defect &defect = m_defects.at(index.row());
    const bool outOfService = defect.vehicleStatus == VehicleOperationalStatus::outOfService;
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the cell's text, so a value cut short by a narrow column can still be
    // read in full.
    case Qt::ToolTipRole:
        switch (index.column()) {
        case vehicleColumn:
            return defect.vehicleRegistrationSnapshot;
        case descriptionColumn:
            return defect.description;
        case categoryColumn:
            return defect.category;
        case reportedColumn:
            return DefectFormatters::dateTime(defect.reportedAt);
        case reporterColumn:
            return defect.reportedByNameSnapshot;
        case severityColumn:
            return DefectFormatters::severityLabel(defect.severity);
        case statusColumn:
            return DefectFormatters::statusLabel(defect.status);
        case vehicleStatusColumn:
            // Any status other than outOfService shows as a dash; ForegroundRole and FontRole use
            // the same flag, so the words turn red and semi-bold together.
            return outOfService ? QStringLiteral("Out of service") : QStringLiteral("—");
        default:
            return {};
        }
    case Qt::BackgroundRole: {
        const std::optional<DefectTint> tint = OfficeDefectRules::surfaceTint(defect);
        // No tint has to stay an invalid variant, not a transparent colour: the delegate tests
        // isValid before it fills.
        if (!tint)
            return {};
        return AppPalette::withOpacity(QColor::fromRgba(tint->argb), tint->opacity);
    }
    case Qt::ForegroundRole:
        switch (index.column()) {
        case vehicleColumn:
        case descriptionColumn:
            return AppPalette::ink;
        case vehicleStatusColumn:
            return outOfService ? AppPalette::red : AppPalette::grey;
        default:
            return AppPalette::slate;
        }
    case Qt::FontRole:
        if (index.column() == vehicleColumn
            || (index.column() == vehicleStatusColumn && outOfService))
            return OfficeFonts::font(AppType::label, AppWeight::semiBold);
        return OfficeFonts::font(13);
    case chipColorRole:
        if (index.column() == severityColumn)
            return DefectChipStyles::of(defect.severity).color;
        if (index.column() == statusColumn)
            return DefectChipStyles::of(defect.status).color;
        // An invalid colour tells the delegate to draw the cell as plain text.
        return {};
    default:
        return {};
    }
}

OfficeDefectChipDelegate::OfficeDefectChipDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

OfficeDefectChipDelegate::~OfficeDefectChipDelegate() = default;

void OfficeDefectChipDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The style sheet's item rule draws over the model's fill, so the tint is laid here.
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid())
        painter->fillRect(option.rect, background.value<QColor>());
    const QVariant colour = index.data(OfficeDefectsTableModel::chipColorRole);
    if (!colour.isValid()) {
        // Cells without a chip colour go to the stock painting and return here, before the
        // painter's state is touched.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QColor tone = colour.value<QColor>();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFont font = OfficeFonts::font(11, AppWeight::bold);
    const QFontMetrics metrics(font);
    // A 60 pixel text in a 120 pixel cell gives a pill of 78. In a 70 pixel cell the pill stops at
    // 62, which keeps 4 pixels free on each side, and the text is elided to 50.
    const int width = std::min(metrics.horizontalAdvance(text) + 18, option.rect.width() - 8);
    const int height = metrics.height() + 6;
    const QRect pill(option.rect.left() + 4, option.rect.center().y() - height / 2, width, height);
    // The view uses one painter for many cells, so pen, font and antialiasing must be put back by
    // the restore below.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half pixel inset puts the one pixel outline on pixel centres, which keeps it crisp; a
    // radius of half the height makes the ends round.
    path.addRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), height / 2.0, height / 2.0);
    // The status chip is the lighter of the two, as its widget is.
    const bool status = index.column() == OfficeDefectsTableModel::statusColumn;
    painter->fillPath(path, AppPalette::withOpacity(tone, status ? 0.08 : 0.12));
    painter->setPen(QPen(AppPalette::withOpacity(tone, status ? 0.4 : 0.5), 1));
    painter->drawPath(path);
    painter->setFont(font);
    painter->setPen(tone);
    painter->drawText(pill, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, width - 12));
    painter->restore();
}

QSize OfficeDefectChipDelegate::sizeHint(const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Rows are at least 44 pixels high and grow when the stock hint asks for more.
    size.setHeight(std::max(size.height(), 44));
    return size;
}
