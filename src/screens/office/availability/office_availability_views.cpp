/*
 * Small factory functions build the widgets that the availability pages put into their cards,
 * tables and header rows. They keep no state and return each widget without a parent, so the
 * caller has to place it in a layout or container that takes ownership. Clicks are not connected
 * here; the caller does that on the returned button.
 */
#include "screens/office/availability/office_availability_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace OfficeAvailabilityViews {

// The calendar passes no title and gets just the icon and the line; the dashboard passes one and
// gets the heading between them.
QWidget *emptyState(const QString &icon, const QString &title, const QString &line,
                    const QString &objectName)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppSpacing::xl, 28, AppSpacing::xl, 28);
    column->setSpacing(AppSpacing::sm);
    auto *tile = new QLabel;
    tile->setFixedSize(52, 52);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFont(MaterialIcons::font(28));
    tile->setText(icon);
    tile->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 14px;")
            .arg(AppPalette::css(AppPalette::paleBlue), AppPalette::css(AppPalette::brandBlue)));
    // The alignment keeps the fixed 52-pixel tile in the middle of the column.
    column->addWidget(tile, 0, Qt::AlignHCenter);
    if (!title.isEmpty()) {
        QLabel *heading = OfficeFonts::wrappedLabel(title, 17, AppWeight::bold, AppPalette::ink);
        heading->setObjectName(QStringLiteral("emptyTitleLabel"));
        heading->setAlignment(Qt::AlignHCenter);
        column->addWidget(heading);
    }
    QLabel *text
        = OfficeFonts::wrappedLabel(line, AppType::body, AppWeight::regular, AppPalette::slate);
    text->setObjectName(QStringLiteral("emptyMessageLabel"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    // The card adds no margins because the column above already sets its own, 28 pixels at top and
    // bottom.
    auto *card = new OfficeHubSurfaceCard(content, QMargins(0, 0, 0, 0), false, 16);
    card->setObjectName(objectName);
    return card;
}

QWidget *driverCell(bool hasConflict, const QString &name)
{
    auto *cell = new QWidget;
    auto *row = OfficeLayouts::row(cell, 8);
    QLabel *icon = hasConflict
        ? MaterialIcons::label(QStringLiteral("warning_amber"), 18, AppPalette::amber)
        : MaterialIcons::label(QStringLiteral("event"), 18, AppPalette::slate);
    // The object name changes with the icon, so the two states can be told apart without comparing
    // pictures.
    icon->setObjectName(hasConflict ? QStringLiteral("conflictIcon") : QStringLiteral("eventIcon"));
    row->addWidget(icon);
    auto *text = new OfficeTableTextCell(name);
    text->setObjectName(QStringLiteral("driverNameLabel"));
    OfficeFonts::apply(text, AppType::body, AppWeight::bold, AppPalette::ink);
    // The stretch gives the name all the width that the icon leaves.
    row->addWidget(text, 1);
    return cell;
}

QWidget *textCell(const QString &text, bool grey, bool semiBold)
{
    auto *cell = new OfficeTableTextCell(text);
    OfficeFonts::apply(cell, 14, semiBold ? AppWeight::semiBold : AppWeight::regular,
                       grey ? AppPalette::slate : AppPalette::ink);
    return cell;
}

// The button differs from filledButton() in its "variant" property and in the icon colour. The
// colour is drawn into the icon, so it must be chosen here to suit the button's background.
QPushButton *textButton(const QString &label, const QString &icon, const QString &objectName)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    // Set while the button is being built: a style sheet that selects on a property does not pick
    // up a later change without a repolish.
    button->setProperty("variant", QStringLiteral("text"));
    button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::brandBlue));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *filledButton(const QString &label, const QString &icon, const QString &objectName)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::white));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace OfficeAvailabilityViews
