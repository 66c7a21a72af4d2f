#pragma once

#include <QList>
#include <QString>

#include "widgets/office_weighted_table.h"

class QPushButton;
class QWidget;

// The pieces the office availability pages share: their tables, empty cards and buttons.
namespace OfficeAvailabilityViews {

// An icon in a tinted tile, a title (may be empty) and a line, centred on a card.
QWidget *emptyState(const QString &icon, const QString &title, const QString &line,
                    const QString &objectName);
// A warning icon when the request clashes with the rota, else an event icon; then the name in
// bold on one line.
QWidget *driverCell(bool hasConflict, const QString &name);
QWidget *textCell(const QString &text, bool grey = false, bool semiBold = false);
// A text button with an icon, for header rows.
QPushButton *textButton(const QString &label, const QString &icon, const QString &objectName);
// A filled button with an icon.
QPushButton *filledButton(const QString &label, const QString &icon, const QString &objectName);

} // namespace OfficeAvailabilityViews
