/*
 * Turns short argument lists into the option structs of the subpage kit and the weighted table,
 * filling in the compliance family where the kit asks for one. Layout and drawing stay with those
 * kits; only the text label and the documents chip are styled here. Apart from the header and the
 * chip, the widgets come back without a parent being passed on, so the caller has to place them.
 */
#include "widgets/office_compliance_chrome.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

// The parent is used twice, as the header's owner and as the widget asked whether desktop chrome
// applies.
QWidget *officeCompliancePageHeader(const QString &title, const QString &subtitle,
                                    const QList<QWidget *> &actions, QWidget *parent)
{
    return officeSubpageHeader(title, subtitle, actions, false,
                               OfficeShellScope::useDesktopChrome(parent), parent);
}

QWidget *officeComplianceSection(const QString &title, QWidget *child, const QString &objectName)
{
    OfficeSubpageSection::Options options;
    options.family = OfficeSubpageFamily::compliance;
    options.title = title;
    options.child = child;
    auto *section = new OfficeSubpageSection(std::move(options));
    // An empty name leaves whatever object name the section already has.
    if (!objectName.isEmpty())
        section->setObjectName(objectName);
    section->setAccessibleName(title);
    return section;
}

QWidget *officeComplianceFactRow(const QString &label, const QString &value, bool divider)
{
    OfficeFactRow::Options options;
    options.family = OfficeSubpageFamily::compliance;
    options.label = label;
    options.value = value;
    options.divider = divider;
    return new OfficeFactRow(std::move(options));
}

OfficeWeightedTableRow *officeComplianceRow(const QList<OfficeTableColumn> &columns,
                                            const QList<QWidget *> &cells, bool clickable)
{
    OfficeWeightedTableRow::Options options;
    options.clickable = clickable;
    return new OfficeWeightedTableRow(columns, cells, options);
}

// Text of nothing but spaces counts as empty and gets a plain label, for which maxLines has no
// effect. Font and colour are set after construction, so both kinds of label end up alike; an
// invalid colour, the default, means ink.
QLabel *officeComplianceText(const QString &text, bool bold, int maxLines, const QColor &color)
{
    // An empty cell stays blank here, not the table's dash.
    QLabel *label
        = text.trimmed().isEmpty() ? new QLabel(text) : new OfficeTableTextCell(text, maxLines);
    QFont font = OfficeFonts::font(13, bold ? AppWeight::bold : AppWeight::regular);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;")
                             .arg(AppPalette::css(color.isValid() ? color : AppPalette::ink)));
    return label;
}

OfficeDocumentsChip::OfficeDocumentsChip(const QString &label, const QColor &color, QWidget *parent)
    : QLabel(label, parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("officeDocumentsChip"));
    // Plain text shows characters such as < as they are and does not read them as markup.
    setTextFormat(Qt::PlainText);
    // The font has to be set before the radius is worked out, since fontMetrics() measures the
    // current one.
    setFont(OfficeFonts::font(11, AppWeight::bold));
    const int radius = (fontMetrics().height() + 4 + 2) / 2;
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: %4px; padding: 2px 8px; }")
                      .arg(AppPalette::css(color),
                           AppPalette::css(AppPalette::statusBackground(color)),
                           AppPalette::css(AppPalette::statusBorder(color)))
                      .arg(radius));
    // The height must not stretch, or the radius would no longer round the ends fully.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

OfficeDocumentsChip::~OfficeDocumentsChip() = default;
