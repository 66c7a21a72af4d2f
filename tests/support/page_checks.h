#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// The texts of the labels shown under the widget that do not fit the room they were given and
// are cut without an ellipsis: a one-line label whose text is wider than the label, or a
// wrapping label whose lines need more height than it has. Icon labels (the icon font's ligature
// names) and hidden or zero-sized labels are left out. Each entry reads "name: text".
QStringList silentlyCutLabels(const QWidget *root);

// The texts of the headings shown under the widget (labels of 14 px or more in a semibold or bold
// weight) that barely stand out from the ground they are drawn on: as drawn, the contrast
// between the ground at the label's edge and its most different pixel is below 2:1 (white text
// on the light workspace, say). Each entry reads "name: text".
QStringList faintHeadings(QWidget *root);

// How far a part of the page stands out from its ground, as drawn under root: the contrast
// between the ground at the part's top-left corner and the part's most different pixel (2:1 and
// more reads as standing out); 0 when too little of it is drawn to tell.
double contrastOnGround(QWidget *root, const QWidget *part);

// A look at a page: with PLIMSORRA_SHOTS_DIR set, the widget is drawn to <dir>/<name>.png.
void saveShotIfAsked(QWidget *widget, const QString &name);

} // namespace testsupport
