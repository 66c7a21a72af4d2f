#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include "app/ui/app_theme.h"

class QLabel;
class QWidget;

// The app's one palette, under the name the office views first drew it by.
namespace OfficePalette = AppPalette;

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
