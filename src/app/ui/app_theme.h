#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

// The one application theme: its colours, a palette and a style sheet, built in one place and
// shared by the root application and the start-up failure screen.
namespace AppTheme {

inline constexpr QRgb brandBlue = 0xFF1E88C7;
inline constexpr QRgb lightBrandBlue = 0xFF52B1E1;
inline constexpr QRgb paleBlue = 0xFFEAF6FC;
inline constexpr QRgb borderBlue = 0xFFD6EAF2;
inline constexpr QRgb ink = 0xFF1F2937;
inline constexpr QRgb slate = 0xFF6B7280;
inline constexpr QRgb grey = 0xFF9CA3AF;
inline constexpr QRgb red = 0xFFDC2626;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb white = 0xFFFFFFFF;

QPalette lightPalette();
QString lightStyleSheet();
// Applies the palette, the style sheet and the icon font to the application.
void applyLight(QApplication &app);

// The Material icon font's family, loaded from the system's font package (empty when the
// package is missing: icons then show their ligature names).
QString iconFontFamily();

} // namespace AppTheme

namespace AppColors {
QColor statusBorder(const QColor &color, double opacity = 0.4);
QColor statusBackground(const QColor &color, double opacity = 0.12);
} // namespace AppColors
