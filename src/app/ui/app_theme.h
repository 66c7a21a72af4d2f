#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QLabel;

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

// Sets a dynamic style property and re-polishes, so a change after the first show applies.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);

} // namespace AppTheme

// Colours derived from a role colour for status chips.
namespace AppColors {
QColor statusBorder(const QColor &color, double opacity = 0.4);
QColor statusBackground(const QColor &color, double opacity = 0.12);
} // namespace AppColors
