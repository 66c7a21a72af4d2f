#include "app/ui/app_theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <array>

namespace AppTheme {

namespace {

QString css(QRgb rgb)
{
    return QColor::fromRgba(rgb).name(QColor::HexRgb);
}

QString cssAlpha(QRgb rgb, double opacity)
{
    const QColor color = QColor::fromRgba(rgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(opacity);
}

} // namespace

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgba(lightBrandBlue));
    palette.setColor(QPalette::WindowText, QColor::fromRgba(ink));
    palette.setColor(QPalette::Base, QColor::fromRgba(paleBlue));
    palette.setColor(QPalette::AlternateBase, QColor::fromRgba(white));
    palette.setColor(QPalette::Text, QColor::fromRgba(ink));
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(grey));
    palette.setColor(QPalette::Button, QColor::fromRgba(brandBlue));
    palette.setColor(QPalette::ButtonText, QColor::fromRgba(white));
    palette.setColor(QPalette::Highlight, QColor::fromRgba(brandBlue));
    palette.setColor(QPalette::HighlightedText, QColor::fromRgba(white));
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgba(ink));
    palette.setColor(QPalette::ToolTipText, QColor::fromRgba(white));
    palette.setColor(QPalette::Link, QColor::fromRgba(brandBlue));
    palette.setColor(QPalette::Mid, QColor::fromRgba(borderBlue));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor::fromRgba(grey));
    return palette;
}

QString lightStyleSheet()
{
    return QStringLiteral(
               "QWidget#pageSurface { background: %1; }"
               "QFrame#card { background: %2; border-radius: 20px; }"
               "QPushButton { background: %3; color: %2; border: none; border-radius: 8px;"
               " min-height: 48px; min-width: 48px; padding: 0 16px; }"
               "QPushButton:disabled { background: %9; color: %6; }"
               "QPushButton[flat=\"true\"] { background: transparent; color: %3; }"
               "QPushButton[outlined=\"true\"] { background: transparent; color: %3;"
               " border: 1px solid %5; }"
               "QLineEdit { background: %4; color: %7; border: 1px solid %5; border-radius: 16px;"
               " min-height: 40px; padding: 0 12px; }"
               "QLineEdit:focus { border: 2px solid %3; }"
               "QLineEdit[error=\"true\"] { border: 1px solid %8; }"
               "QLabel[role=\"error\"] { color: %8; }"
               "QLabel[role=\"secondary\"] { color: %10; }"
               "QLabel[role=\"headline\"] { color: %7; font-size: 24px; }"
               "QLabel[role=\"title\"] { color: %7; font-size: 20px; font-weight: 600; }"
               "QLabel[role=\"icon\"] { color: %3; }"
               "QFrame#snackBar { background: %7; border-radius: 8px; }"
               "QFrame#snackBar QLabel { color: %2; }"
               "QProgressBar { border: none; background: %4; }"
               "QProgressBar::chunk { background: %3; }")
        .arg(css(lightBrandBlue), css(white), css(brandBlue), css(paleBlue), css(borderBlue),
             css(grey), css(ink), css(red), cssAlpha(grey, 0.2))
        .arg(css(slate));
}

QString iconFontFamily()
{
    static const QString family = [] {
        static const std::array paths = {
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/"
                           "MaterialIcons-Regular.ttf"),
            QStringLiteral("/usr/share/fonts/opentype/material-design-icons-iconfont/"
                           "MaterialIcons-Regular.otf"),
        };
        for (const QString &path : paths) {
            if (!QFile::exists(path))
                continue;
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.first();
        }
        return QString();
    }();
    return family;
}

void applyLight(QApplication &app)
{
    app.setPalette(lightPalette());
    app.setStyleSheet(lightStyleSheet());
    iconFontFamily();
}

} // namespace AppTheme

namespace AppColors {

QColor statusBorder(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

QColor statusBackground(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

} // namespace AppColors
