/*
 * Small coloured labels for a defect's status, its severity and a vehicle's operational status.
 * Each constructor asks DefectChipStyles::of for a label and a colour, then passes the colour to
 * defectChipSheet, which derives text, fill and outline from it. The vehicle chip also needs an
 * icon, so it is a widget holding two labels, while the other two are single labels. The value
 * given at construction is kept for the accessors and has no setter, so showing another one takes
 * a new widget.
 */
#include "widgets/defect_chips.h"

#include <QHBoxLayout>

#include "checks/check_formatters.h"
#include "widgets/office_style.h"

namespace defect_chips_detail {

// A closed defect has no colour of its own: it takes the theme's outline grey.
QColor defectChipStatusColor(DefectStatus status)
{
    // fromRgba keeps the alpha byte of the number, which the QColor constructor taking a QRgb
    // would ignore.
    const std::optional<quint32> argb = DefectFormatters::statusColor(status);
    return argb ? QColor::fromRgba(*argb) : AppPalette::slate;
}

// The fill and border arguments are opacities from 0 to 1 applied to the same colour. The first
// arg call replaces %1 to %4 in one pass, which leaves %5 as the lowest marker for the radius.
QString defectChipSheet(const char *widget, const QColor &color, double fill, double border,
                        int radius)
{
    return QStringLiteral("%1 { color: %2; background: %3; border: 1px solid %4;"
                          " border-radius: %5px; padding: 2px 8px; }")
        .arg(QLatin1String(widget), AppPalette::css(color),
             AppPalette::css(AppPalette::withOpacity(color, fill)),
             AppPalette::css(AppPalette::withOpacity(color, border)))
        .arg(radius);
}

} // namespace defect_chips_detail

namespace dcd = defect_chips_detail;

DefectChipStyle DefectChipStyles::of(DefectStatus status)
{
    return {DefectFormatters::statusLabel(status), dcd::defectChipStatusColor(status), {}};
}

DefectChipStyle DefectChipStyles::of(DefectSeverity severity)
{
    return {DefectFormatters::severityLabel(severity),
            QColor::fromRgba(DefectFormatters::severityColor(severity)),
            {}};
}

QString DefectChipStyles::vehicleStatusLabel(VehicleOperationalStatus status)
{
    switch (status) {
    case VehicleOperationalStatus::available:
        return QStringLiteral("Available");
    case VehicleOperationalStatus::restricted:
        return QStringLiteral("Restricted");
    case VehicleOperationalStatus::outOfService:
        return QStringLiteral("Out of service");
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can still
    // warn when a new enumerator is not handled.
    return QStringLiteral("Available");
}

// The text comes from vehicleStatusLabel, so what the chip draws and what its label() returns
// cannot drift apart.
DefectChipStyle DefectChipStyles::of(VehicleOperationalStatus status)
{
    switch (status) {
    case VehicleOperationalStatus::available:
        return {vehicleStatusLabel(status), QColor::fromRgba(AppPaletteArgb::green),
                QStringLiteral("check_circle")};
    case VehicleOperationalStatus::restricted:
        return {vehicleStatusLabel(status), QColor::fromRgba(AppPaletteArgb::amber),
                QStringLiteral("warning")};
    case VehicleOperationalStatus::outOfService:
        return {vehicleStatusLabel(status), QColor::fromRgba(AppPaletteArgb::red),
                QStringLiteral("do_not_disturb_on")};
    }
    // A value outside the enumerators gets an empty label, an invalid colour and no icon.
    return {};
}

DefectStatusChip::DefectStatusChip(DefectStatus status, QWidget *parent)
    : QLabel(parent)
    , m_status(status)
{
    const DefectChipStyle style = DefectChipStyles::of(status);
    setObjectName(QStringLiteral("defectStatusChip"));
    setText(style.label);
    setFont(OfficeFonts::font(11, AppWeight::bold));
    setStyleSheet(dcd::defectChipSheet("QLabel", style.color, 0.08, 0.4, 8));
    // The chip may be squeezed below its size hint in width but does not stretch beyond it, so a
    // wide row leaves it compact.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Status: ") + style.label);
}

DefectStatusChip::~DefectStatusChip() = default;

DefectSeverityBadge::DefectSeverityBadge(DefectSeverity severity, QWidget *parent)
    : QLabel(parent)
    , m_severity(severity)
{
    const DefectChipStyle style = DefectChipStyles::of(severity);
    setObjectName(QStringLiteral("defectSeverityBadge"));
    setText(style.label);
    setFont(OfficeFonts::font(11, AppWeight::bold));
    // Half the badge's height gives round ends. The 6 is the sheet's 2 px padding and 1 px border,
    // above and below: a font 15 px high gives 21 / 2 = 10. The font must be set before this line,
    // as fontMetrics reads it.
    const int radius = (fontMetrics().height() + 6) / 2;
    setStyleSheet(dcd::defectChipSheet("QLabel", style.color, 0.12, 0.5, radius));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Severity: ") + style.label);
}

DefectSeverityBadge::~DefectSeverityBadge() = default;

VehicleOperationalStatusChip::VehicleOperationalStatusChip(VehicleOperationalStatus status,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_status(status)
{
    const DefectChipStyle style = DefectChipStyles::of(status);
    setObjectName(QStringLiteral("vehicleStatusChip"));
    // A plain QWidget subclass does not paint its stylesheet's background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The selector is the class name, so the outline and padding go to the chip and not to the two
    // labels inside it. Renaming the class means changing this string as well.
    setStyleSheet(dcd::defectChipSheet("VehicleOperationalStatusChip", style.color, 0.08, 0.4, 8));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::sm, AppSpacing::xxs, AppSpacing::sm, AppSpacing::xxs);
    row->setSpacing(AppSpacing::xs);
    QLabel *icon = MaterialIcons::label(style.icon, 14, style.color);
    icon->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(icon);
    auto *text = new QLabel(style.label);
    text->setObjectName(QStringLiteral("vehicleStatusLabel"));
    text->setFont(OfficeFonts::font(11, AppWeight::bold));
    // The chip's own sheet does not reach this label, so the colour is set again here.
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                            .arg(AppPalette::css(style.color)));
    row->addWidget(text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Vehicle status: ") + style.label);
}

VehicleOperationalStatusChip::~VehicleOperationalStatusChip() = default;

QString VehicleOperationalStatusChip::label() const
{
    // Worked out from the stored status, not read back from the child label.
    return DefectChipStyles::vehicleStatusLabel(m_status);
}
