#pragma once

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The layouts most office parts are built from: a holder's children one above the other, or
// side by side, flush with its edges (the card or page around it gives the margins).
namespace OfficeLayouts {

// Below 0 the spacing is left as the style gives it.
QVBoxLayout *column(QWidget *holder, int spacing = -1);
QHBoxLayout *row(QWidget *holder, int spacing = -1);

} // namespace OfficeLayouts
