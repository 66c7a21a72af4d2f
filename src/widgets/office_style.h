#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QLabel;
class QWidget;

// The brand colours by role, as every office and driver view draws them.
namespace OfficePalette {
inline const QColor brandBlue{0x1E, 0x88, 0xC7};
inline const QColor lightBrandBlue{0x52, 0xB1, 0xE1};
inline const QColor paleBlue{0xEA, 0xF6, 0xFC};
inline const QColor borderBlue{0xD6, 0xEA, 0xF2};
inline const QColor ink{0x1F, 0x29, 0x37};
inline const QColor slate{0x6B, 0x72, 0x80};
inline const QColor grey{0x9C, 0xA3, 0xAF};
inline const QColor red{0xDC, 0x26, 0x26};
inline const QColor amber{0xF5, 0x9E, 0x0B};
inline const QColor green{0x16, 0xA3, 0x4A};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor workspace{0xF3, 0xF7, 0xFA};
inline const QColor cardShadow = QColor::fromRgba(0x1A0F3D5C);
inline const QColor actionBlue{0x0F, 0x6F, 0xA8};

// The colour at the given opacity (0..1).
QColor withOpacity(const QColor &color, double opacity);
// The fill and the border of a status pill drawn in the colour.
QColor statusBackground(const QColor &color, double opacity = 0.12);
QColor statusBorder(const QColor &color, double opacity = 0.4);
// "#rrggbb" or "rgba(r, g, b, a)" for a style sheet.
QString css(const QColor &color);
} // namespace OfficePalette

// The tones of status chips and badges.
enum class StatusTone { success, warning, danger, info, neutral, muted };

QColor statusToneColor(StatusTone tone);

// Glyphs of the Material icon font, named by their ligature ("dashboard", "chevron_right").
namespace MaterialIcons {
QFont font(int pixelSize);
QLabel *label(const QString &name, int pixelSize, const QColor &color, QWidget *parent = nullptr);
QIcon icon(const QString &name, int pixelSize, const QColor &color);
} // namespace MaterialIcons

// Fonts of the shared views, in pixels.
namespace OfficeFonts {
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// Also makes the label plain text, unless it was set to rich text for markup of our own.
void apply(QLabel *label, int pixelSize, QFont::Weight weight, const QColor &color);
// A new word-wrapping label of the text in that font and colour.
QLabel *wrappedLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color);
// Shows at most the first lines of a wrapped label: the lines beyond are cut off below. A label
// keeps its text centred by default, so a longer text cut to the height would lose its first line
// instead and seem to run into the line above it.
void limitToLines(QLabel *label, int lines);
} // namespace OfficeFonts

// A checkable choice chip (filters, presets): outlined pill, tinted blue while chosen.
class QPushButton;
namespace OfficeChips {
void applyChoiceStyle(QPushButton *chip);
} // namespace OfficeChips

// The office section-title style and the subtitle on the brand band.
class OfficeDashboardVisual
{
public:
    OfficeDashboardVisual() = delete;

    static void applySectionTitle(QLabel *label, bool onBrand);
    static void applySubtitleOnBrand(QLabel *label);
};
