#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>

class QCoreApplication;

// Icons are made in a colour of their own (a blue glyph suits a text or outlined button), but
// every push button is filled in the brand blue unless it says otherwise, so a blue icon on a
// plain button vanished into its fill. A watch on the application keeps every push button's icon
// readable: a one-colour icon that would not stand out from the button's fill is shown in the
// button's text colour instead, whoever made the icon and whenever it was set.
namespace FilledButtonIcons {

// The ratio of the lighter colour's luminance to the darker's (1 to 21), as readability is
// commonly judged; under 3 an icon does not stand out from what it is drawn on.
double contrastRatio(const QColor &a, const QColor &b);

// The icon to show at that size on a button of that fill and text colour: the same icon when the
// fill is not opaque, the icon is not of one colour or it stands out already; otherwise its
// shapes in the text colour.
QIcon readableOn(const QIcon &icon, QSize size, const QColor &fill, const QColor &text);

// Starts the watch on the application's push buttons (once; later calls do nothing), and stops
// it again (buttons keep the icon they show).
void install(QCoreApplication &app);
void remove(QCoreApplication &app);

} // namespace FilledButtonIcons
