#include "screens/office/availability/office_availability_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace OfficeAvailabilityViews {

QWidget *emptyState(const QString &icon, const QString &title, const QString &line,
                    const QString &objectName)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 28, 24, 28);
    column->setSpacing(8);
    auto *tile = new QLabel;
    tile->setFixedSize(52, 52);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFont(MaterialIcons::font(28));
    tile->setText(icon);
    tile->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 14px;")
                            .arg(OfficePalette::css(OfficePalette::paleBlue),
                                 OfficePalette::css(OfficePalette::brandBlue)));
    column->addWidget(tile, 0, Qt::AlignHCenter);
    if (!title.isEmpty()) {
        QLabel *heading = OfficeFonts::wrappedLabel(title, 17, QFont::Bold, OfficePalette::ink);
        heading->setObjectName(QStringLiteral("emptyTitleLabel"));
        heading->setAlignment(Qt::AlignHCenter);
        column->addWidget(heading);
    }
    QLabel *text = OfficeFonts::wrappedLabel(line, 14, QFont::Normal, OfficePalette::slate);
    text->setObjectName(QStringLiteral("emptyMessageLabel"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    auto *card = new OfficeHubSurfaceCard(content, QMargins(0, 0, 0, 0), false, 16);
    card->setObjectName(objectName);
    return card;
}

QWidget *driverCell(bool hasConflict, const QString &name)
{
    auto *cell = new QWidget;
    auto *row = OfficeLayouts::row(cell, 8);
    QLabel *icon = hasConflict
        ? MaterialIcons::label(QStringLiteral("warning_amber"), 18, OfficePalette::amber)
        : MaterialIcons::label(QStringLiteral("event"), 18, OfficePalette::slate);
    icon->setObjectName(hasConflict ? QStringLiteral("conflictIcon") : QStringLiteral("eventIcon"));
    row->addWidget(icon);
    auto *text = new OfficeTableTextCell(name);
    text->setObjectName(QStringLiteral("driverNameLabel"));
    OfficeFonts::apply(text, 14, QFont::Bold, OfficePalette::ink);
    row->addWidget(text, 1);
    return cell;
}

QWidget *textCell(const QString &text, bool grey, bool semiBold)
{
    auto *cell = new OfficeTableTextCell(text);
    OfficeFonts::apply(cell, 14, semiBold ? QFont::DemiBold : QFont::Normal,
                       grey ? OfficePalette::slate : OfficePalette::ink);
    return cell;
}

QPushButton *textButton(const QString &label, const QString &icon, const QString &objectName)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setProperty("variant", QStringLiteral("text"));
    button->setIcon(MaterialIcons::icon(icon, 18, OfficePalette::brandBlue));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *filledButton(const QString &label, const QString &icon, const QString &objectName)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setIcon(MaterialIcons::icon(icon, 18, OfficePalette::white));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace OfficeAvailabilityViews
