#pragma once

#include <QtGlobal>

// The app's colours by role, as ARGB: the one palette that the driver and office screens draw
// in (AppPalette in the theme is built from these) and that rules name a colour by without
// drawing it.
namespace AppPaletteArgb {
inline constexpr quint32 brandBlue = 0xFF1E88C7;
inline constexpr quint32 lightBrandBlue = 0xFF52B1E1;
inline constexpr quint32 paleBlue = 0xFFEAF6FC;
inline constexpr quint32 borderBlue = 0xFFD6EAF2;
inline constexpr quint32 ink = 0xFF1F2937;
inline constexpr quint32 slate = 0xFF6B7280;
inline constexpr quint32 grey = 0xFF9CA3AF;
inline constexpr quint32 red = 0xFFDC2626;
inline constexpr quint32 amber = 0xFFF59E0B;
inline constexpr quint32 green = 0xFF16A34A;
inline constexpr quint32 white = 0xFFFFFFFF;
// The ground of the office workspace behind its cards.
inline constexpr quint32 workspace = 0xFFF3F7FA;
inline constexpr quint32 cardShadow = 0x1A0F3D5C;
// The darker blue of a pressed or hovered filled button and of outlined driver actions.
inline constexpr quint32 actionBlue = 0xFF0F6FA8;
// A registration drawn as a number plate: this fill with an amber outline and dark text.
inline constexpr quint32 plateYellow = 0xFFFDE68A;
// Hairline rules between rows and the borders of neutral controls.
inline constexpr quint32 rule = 0xFFE5E7EB;
} // namespace AppPaletteArgb
