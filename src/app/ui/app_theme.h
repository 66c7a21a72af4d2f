#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "app/app_palette_argb.h"

class QApplication;
class QLabel;

// The design tokens every screen draws with, driver and office alike: one palette, a type scale,
// a spacing scale and a radius scale. A size on no scale (a page's one-off: 15 and 18 pixel
// section titles, 6 and 10 pixel gaps) stays a literal where it is drawn, as it was drawn,
// rather than move to the nearest token and change the page's look.

// The one palette, by role (the colours of AppPaletteArgb).
namespace AppPalette {
// Constant-initialised, so that a colour or a sheet that another file sets up before main sees
// the palette already in place.
constexpr QColor fromArgb(quint32 argb)
{
    return QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF),
                  int(argb >> 24));
}
inline const QColor brandBlue = fromArgb(AppPaletteArgb::brandBlue);
inline const QColor lightBrandBlue = fromArgb(AppPaletteArgb::lightBrandBlue);
inline const QColor paleBlue = fromArgb(AppPaletteArgb::paleBlue);
inline const QColor borderBlue = fromArgb(AppPaletteArgb::borderBlue);
inline const QColor ink = fromArgb(AppPaletteArgb::ink);
inline const QColor slate = fromArgb(AppPaletteArgb::slate);
inline const QColor grey = fromArgb(AppPaletteArgb::grey);
inline const QColor red = fromArgb(AppPaletteArgb::red);
inline const QColor amber = fromArgb(AppPaletteArgb::amber);
inline const QColor green = fromArgb(AppPaletteArgb::green);
inline const QColor white = fromArgb(AppPaletteArgb::white);
inline const QColor workspace = fromArgb(AppPaletteArgb::workspace);
inline const QColor cardShadow = fromArgb(AppPaletteArgb::cardShadow);
inline const QColor actionBlue = fromArgb(AppPaletteArgb::actionBlue);
inline const QColor plateYellow = fromArgb(AppPaletteArgb::plateYellow);
inline const QColor rule = fromArgb(AppPaletteArgb::rule);

// The colour at the given opacity (0..1).
QColor withOpacity(const QColor &color, double opacity);
// The fill and the border of a status pill drawn in the colour.
QColor statusBackground(const QColor &color, double opacity = 0.12);
QColor statusBorder(const QColor &color, double opacity = 0.4);
// "#rrggbb" or "rgba(r, g, b, a)" for a style sheet.
QString css(const QColor &color);
} // namespace AppPalette

// The type scale, in pixels, by role.
namespace AppType {
// Captions, chips, column heads and eyebrows.
inline constexpr int caption = 12;
// Secondary lines, field labels and row details.
inline constexpr int label = 13;
inline constexpr int body = 14;
inline constexpr int bodyLarge = 16;
// Card and dialog titles.
inline constexpr int title = 20;
// Page headlines on the workspace.
inline constexpr int headline = 28;
} // namespace AppType

// The weights text is set in.
namespace AppWeight {
using Weight = QFont::Weight;
inline constexpr QFont::Weight regular = QFont::Normal;
inline constexpr QFont::Weight medium = QFont::Medium;
inline constexpr QFont::Weight semiBold = QFont::DemiBold;
inline constexpr QFont::Weight bold = QFont::Bold;
inline constexpr QFont::Weight extraBold = QFont::ExtraBold;
inline constexpr QFont::Weight black = QFont::Black;
} // namespace AppWeight

// The spacing scale for margins, gaps and paddings, in pixels.
namespace AppSpacing {
inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int sm = 8;
inline constexpr int md = 12;
inline constexpr int lg = 16;
inline constexpr int xl = 24;
inline constexpr int xxl = 32;
} // namespace AppSpacing

// The radius scale of rounded corners, in pixels.
namespace AppRadius {
// Plates, small badges.
inline constexpr int xs = 4;
// Buttons, chips, snack bars.
inline constexpr int sm = 8;
inline constexpr int md = 12;
// Inputs, tiles and driver action bars.
inline constexpr int lg = 16;
// Cards and dialogs.
inline constexpr int xl = 20;
} // namespace AppRadius

// The one application theme: a palette and a style sheet over the brand colours, built in one
// place and shared by the root application and the start-up failure screen. Widgets pick a
// variant through dynamic properties the style sheet reads:
//   QPushButton "variant": "text" or "outlined" (filled otherwise);
//   QLabel "textStyle": "display", "headline", "title", "bodyLarge", "body", "bodySmall",
//   "secondary", "error", "info";
//   QFrame "surface": "card" (white, rounded);
//   QLineEdit "error": true for the error border.
namespace AppTheme {

QPalette lightPalette();
// On the phone build it ends with phoneScrollBarRules.
QString lightStyleSheet();
// Scroll bars as a phone draws them: a thin handle over the edge, no arrows, no track.
QString phoneScrollBarRules();
// Applies the palette, the style sheet and the icon font to the application.
void applyLight(QApplication &app);

// The Material icon font's family (from the system's font package), and the font at a size.
QString iconFontFamily();
QFont iconFont(int pixelSize);
// A label that draws one Material glyph, named by its ligature ("error_outline").
QLabel *iconLabel(const QString &ligature, int pixelSize, const QColor &color);

// The theme's tertiary colour (the slate of secondary text): what marks a warning that is not
// an error.
QColor tertiary();

// A widget's own style sheet with the palette named in braces ("color: {slate};"), each name
// written as its colour, so that no sheet spells a colour of its own.
QString sheet(const QString &rules);

// Sets a dynamic style property and re-polishes, so a change after the first show applies.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);

} // namespace AppTheme

// Colours derived from a role colour for status chips.
namespace AppColors {
QColor statusBorder(const QColor &color, double opacity = 0.4);
QColor statusBackground(const QColor &color, double opacity = 0.12);
} // namespace AppColors
