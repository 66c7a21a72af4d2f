#pragma once

class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

// The layouts most office parts are built from: a holder's children one above the other, or
// side by side, flush with its edges (the card or page around it gives the margins).
namespace OfficeLayouts {

// Below 0 the spacing is left as the style gives it.
QVBoxLayout *column(QWidget *holder, int spacing = -1);
QHBoxLayout *row(QWidget *holder, int spacing = -1);
// Empties a layout for its part to be drawn again; the widgets it held are retired (they may
// still be handling the click that asked for the redraw).
void clear(QLayout *layout);

} // namespace OfficeLayouts
