/*
 * Gives the application its light look by turning the AppPalette colours into a QPalette, one
 * application-wide style sheet and the icon font. Colours enter style sheet text through css,
 * which picks the notation by opacity. applyLight installs everything at start-up; after that,
 * widgets choose a look by setting dynamic properties such as variant or textStyle, and
 * setStyleProperty makes a changed property take effect. Widgets with rules of their own can write
 * colour names in braces and have sheet fill them in.
 */
#include "app/ui/app_theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <array>

#include "app/target_platform.h"
#include "widgets/filled_button_icons.h"
#include "widgets/office_style.h"

// Works on a copy and replaces the alpha outright, without multiplying it by what the colour
// already had: a half-transparent colour given 0.2 ends at 0.2, not 0.1. The opacity runs from 0
// to 1.
QColor AppPalette::withOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

// Computes the same as statusBorder; a status fill and its border differ only by the opacity each
// is given.
QColor AppPalette::statusBackground(const QColor &color, double opacity)
{
    return withOpacity(color, opacity);
}

QColor AppPalette::statusBorder(const QColor &color, double opacity)
{
    return withOpacity(color, opacity);
}

// Opaque colours become #rrggbb. Others use rgba with the alpha as a number from 0 to 255, which
// Qt style sheets accept, and not as a CSS fraction: opacity 0.2 is written as 51. An opacity of 1
// gives alpha 255 and so takes the hex form.
QString AppPalette::css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

namespace AppTheme {

namespace P = AppPalette;

namespace {

QString css(const QColor &color)
{
    return P::css(color);
}

// Gives the faint tints of the rules below: 0.08 of the brand blue, for example, is written with
// alpha 20.
QString cssAt(const QColor &color, double opacity)
{
    return css(P::withOpacity(color, opacity));
}

} // namespace

QPalette lightPalette()
{
    // The palette covers what the style sheet does not reach, such as widgets without a rule and
    // code that paints with palette colours. A colour that appears in both places has to be
    // changed in both to stay consistent.
    QPalette palette;
    // The neutral workspace tint: every scroll area's viewport and every frame that fills its
    // background draws it, so the brand's page blue is painted only by the pages that want it.
    palette.setColor(QPalette::Window, P::workspace);
    palette.setColor(QPalette::WindowText, P::ink);
    palette.setColor(QPalette::Base, P::white);
    palette.setColor(QPalette::AlternateBase, P::paleBlue);
    palette.setColor(QPalette::Text, P::ink);
    palette.setColor(QPalette::PlaceholderText, P::grey);
    palette.setColor(QPalette::Button, P::white);
    palette.setColor(QPalette::ButtonText, P::ink);
    palette.setColor(QPalette::BrightText, P::white);
    palette.setColor(QPalette::Highlight, P::brandBlue);
    palette.setColor(QPalette::HighlightedText, P::white);
    palette.setColor(QPalette::ToolTipBase, P::ink);
    palette.setColor(QPalette::ToolTipText, P::white);
    palette.setColor(QPalette::Link, P::brandBlue);
    palette.setColor(QPalette::LinkVisited, P::brandBlue);
    palette.setColor(QPalette::Mid, P::borderBlue);
    palette.setColor(QPalette::Midlight, P::paleBlue);
    // Setting a role without a group writes it to every group, the disabled one included. This
    // loop therefore has to come after the calls above, or they would overwrite the grey with ink
    // again.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, P::grey);
    return palette;
}

QColor tertiary()
{
    return P::slate;
}

// Builds the text afresh on each call. The rules select by widget class and by dynamic property,
// so a misspelt property value raises no error: the widget just keeps its default look.
QString lightStyleSheet()
{
    // Between selectors of equal weight the later rule wins, so order counts: disabled follows
    // hover, and each button variant repeats its own hover and disabled rules after its base rule.
    // The line edit's focus rule takes one pixel off the side padding as the border gains one (1 +
    // 14 = 2 + 13), which keeps the text from shifting. Its 46px minimum height plus two 1px
    // borders matches the buttons' 48px.
    const QString rules[] = {
        // Filled buttons by default; text and outlined buttons by variant.
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                       "%3px; min-height: 48px; min-width: 48px; padding: 0 20px; "
                       "font-weight: 600; }")
            .arg(css(P::brandBlue), css(P::white))
            .arg(AppRadius::sm),
        QStringLiteral("QPushButton:hover { background: %1; }").arg(css(P::actionBlue)),
        QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
            .arg(cssAt(P::grey, 0.2), css(P::grey)),
        QStringLiteral("QPushButton[variant=\"text\"], QPushButton[flat=\"true\"] { background: "
                       "transparent; color: %1; padding: 0 12px; }")
            .arg(css(P::brandBlue)),
        QStringLiteral("QPushButton[variant=\"text\"]:hover, QPushButton[flat=\"true\"]:hover { "
                       "background: %1; }")
            .arg(cssAt(P::brandBlue, 0.08)),
        QStringLiteral("QPushButton[variant=\"text\"]:disabled, "
                       "QPushButton[flat=\"true\"]:disabled { background: transparent; color: "
                       "%1; }")
            .arg(css(P::grey)),
        QStringLiteral("QPushButton[variant=\"outlined\"] { background: transparent; color: %1; "
                       "border: 1px solid %2; }")
            .arg(css(P::brandBlue), css(P::borderBlue)),
        QStringLiteral("QPushButton[variant=\"outlined\"]:hover { background: %1; }")
            .arg(cssAt(P::brandBlue, 0.08)),
        // Filled inputs.
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: %5px; min-height: 46px; padding: 0 14px; "
                       "selection-background-color: %4; }")
            .arg(css(P::paleBlue), css(P::ink), css(P::borderBlue), css(P::brandBlue))
            .arg(AppRadius::lg),
        QStringLiteral("QLineEdit:focus { border: 2px solid %1; padding: 0 13px; }")
            .arg(css(P::brandBlue)),
        QStringLiteral("QLineEdit[error=\"true\"] { border: 1px solid %1; }").arg(css(P::red)),
        QStringLiteral("QLineEdit:disabled { color: %1; }").arg(css(P::grey)),
        // Text styles. The display and headline sizes of the sign-in and start-up pages sit
        // off the type scale, as those pages were drawn.
        QStringLiteral("QLabel[textStyle=\"display\"] { font-size: 36px; font-weight: 700; }"),
        QStringLiteral("QLabel[textStyle=\"headline\"] { color: %1; font-size: 24px; }")
            .arg(css(P::ink)),
        QStringLiteral("QLabel[textStyle=\"title\"] { color: %1; font-size: %2px; "
                       "font-weight: 600; }")
            .arg(css(P::ink))
            .arg(AppType::title),
        QStringLiteral("QLabel[textStyle=\"bodyLarge\"] { color: %1; font-size: %2px; }")
            .arg(css(P::ink))
            .arg(AppType::bodyLarge),
        QStringLiteral("QLabel[textStyle=\"body\"] { color: %1; font-size: %2px; }")
            .arg(css(P::ink))
            .arg(AppType::body),
        QStringLiteral("QLabel[textStyle=\"bodySmall\"] { font-size: %1px; }")
            .arg(AppType::caption),
        QStringLiteral("QLabel[textStyle=\"secondary\"] { color: %1; font-size: %2px; }")
            .arg(css(P::slate))
            .arg(AppType::body),
        QStringLiteral("QLabel[textStyle=\"error\"] { color: %1; font-size: %2px; }")
            .arg(css(P::red))
            .arg(AppType::body),
        QStringLiteral("QLabel[textStyle=\"info\"] { color: %1; font-size: %2px; }")
            .arg(css(P::brandBlue))
            .arg(AppType::body),
        // Surfaces.
        QStringLiteral("QFrame[surface=\"card\"] { background: %1; border-radius: %2px; }")
            .arg(css(P::white))
            .arg(AppRadius::xl),
        QStringLiteral("QDialog { background: %1; }").arg(css(P::white)),
        // The brand band the compact office frame lays its pages on; the pages' scrolling
        // areas let it show through rather than filling themselves with the workspace.
        QStringLiteral("QWidget[officeGround=\"brand\"] { background: %1; }")
            .arg(css(P::lightBrandBlue)),
        QStringLiteral("QWidget[officeGround=\"brand\"] QScrollArea > "
                       "QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }"),
        QStringLiteral("QFrame#snackBar { background: %1; border-radius: %2px; }")
            .arg(css(P::ink))
            .arg(AppRadius::sm),
        QStringLiteral("QFrame#snackBar QLabel { color: %1; background: transparent; }")
            .arg(css(P::white)),
        QStringLiteral("QToolTip { background: %1; color: %2; border: none; padding: 4px; }")
            .arg(css(P::ink), css(P::white)),
        QStringLiteral("QProgressBar { border: none; background: %1; border-radius: 2px; }")
            .arg(css(P::paleBlue)),
        QStringLiteral("QProgressBar::chunk { background: %1; border-radius: 2px; }")
            .arg(css(P::brandBlue)),
    };
    QString sheet;
    for (const QString &rule : rules)
        sheet += rule + QLatin1Char('\n');
    // Appended only in a phone build, so other targets keep the scroll bars of their style.
    if (buildTargetPlatform() == TargetPlatform::phone)
        sheet += phoneScrollBarRules();
    return sheet;
}

// The 32px minimum keeps the handle visible in a very long list. It is set for both directions
// because one handle rule serves vertical and horizontal bars. The 2px radius is half the 4px
// thickness, which rounds the ends fully.
QString phoneScrollBarRules()
{
    // A phone shows where a list stands with a thin bar over its edge, without arrows or a
    // track, and takes the width of a finger's drag for nothing.
    const QString rules[] = {
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 4px; margin: 0; "
                       "border: none; }"),
        QStringLiteral("QScrollBar:horizontal { background: transparent; height: 4px; margin: 0; "
                       "border: none; }"),
        QStringLiteral("QScrollBar::handle { background: %1; border-radius: 2px; "
                       "min-height: 32px; min-width: 32px; }")
            .arg(cssAt(P::ink, 0.35)),
        QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; "
                       "border: none; background: transparent; }"),
        QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"),
    };
    QString sheet;
    for (const QString &rule : rules)
        sheet += rule + QLatin1Char('\n');
    return sheet;
}

QString iconFontFamily()
{
    // The lookup runs once, on the first call, and its answer is kept for the life of the process,
    // even when it is the fallback name. Qt's font database needs the application object, so the
    // first call has to come after that is constructed.
    static const QString family = [] {
        // The package installs the font system-wide; loading the file as well keeps the icons
        // when the font configuration does not list it (a bare container, for example).
        static const std::array paths = {
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/"
                           "MaterialIcons-Regular.ttf"),
            QStringLiteral("/usr/share/fonts/opentype/material-design-icons-iconfont/"
                           "MaterialIcons-Regular.otf"),
        };
        for (const QString &path : paths) {
            if (!QFile::exists(path))
                continue;
            // A file that exists but cannot be loaded gives the id -1, for which Qt reports no
            // families, so the loop goes on to the next path. The family name is taken from the
            // font itself and not assumed.
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.first();
        }
        // With neither file usable, this name leaves it to the system's font configuration to find
        // an installed copy.
        return QStringLiteral("Material Icons");
    }();
    return family;
}

// The size is in pixels so that the glyph fits the square that iconLabel fixes around it. Turning
// font merging off stops Qt from borrowing glyphs from other fonts when this one lacks a
// character.
QFont iconFont(int pixelSize)
{
    QFont font(iconFontFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// The text is the icon's name, which the font draws as a single glyph through a ligature. The
// label is created without a parent, so the caller has to place it in a layout or give it a parent
// that will delete it.
QLabel *iconLabel(const QString &ligature, int pixelSize, const QColor &color)
{
    auto *label = new QLabel(ligature);
    label->setTextFormat(Qt::PlainText);
    label->setFont(iconFont(pixelSize));
    label->setFixedSize(pixelSize, pixelSize);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    // Clicks pass through to the widget beneath, so an icon laid on a button or a tappable row
    // does not swallow the press.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Replaces colour names in braces by their CSS text. With "QLabel { color: {ink}; }" only {ink} is
// replaced: the outer brace is followed by a space, so it does not match the pattern.
QString sheet(const QString &rules)
{
    // Only the names listed here can be used in braces; a new palette colour has to be added
    // before rules can refer to it.
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("brandBlue"), P::brandBlue},
        {QStringLiteral("lightBrandBlue"), P::lightBrandBlue},
        {QStringLiteral("paleBlue"), P::paleBlue},
        {QStringLiteral("borderBlue"), P::borderBlue},
        {QStringLiteral("ink"), P::ink},
        {QStringLiteral("slate"), P::slate},
        {QStringLiteral("grey"), P::grey},
        {QStringLiteral("red"), P::red},
        {QStringLiteral("amber"), P::amber},
        {QStringLiteral("green"), P::green},
        {QStringLiteral("white"), P::white},
        {QStringLiteral("workspace"), P::workspace},
        {QStringLiteral("actionBlue"), P::actionBlue},
        {QStringLiteral("plateYellow"), P::plateYellow},
        {QStringLiteral("rule"), P::rule},
    };
    static const QRegularExpression name(QStringLiteral("\\{(\\w+)\\}"));
    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = name.globalMatch(rules); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto colour = colours.constFind(match.captured(1));
        // An unknown name is skipped without moving from, so its text, braces included, is copied
        // unchanged with the next piece or with the tail.
        if (colour == colours.constEnd())
            continue;
        result += QStringView(rules).mid(from, match.capturedStart() - from);
        result += css(*colour);
        from = match.capturedEnd();
    }
    result += QStringView(rules).mid(from);
    return result;
}

// Qt matches property selectors when a widget is polished, so setting a property alone would leave
// the old look. Removing and reapplying the style makes the rules match again, for instance after
// error becomes true on a line edit. The early return spares that work when nothing changed. Only
// the given widget is polished again, not its children.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void applyLight(QApplication &app)
{
    // Called for its side effect: the icon font is registered before the style is applied, and the
    // returned name is not needed here.
    iconFontFamily();
    app.setPalette(lightPalette());
    app.setStyleSheet(lightStyleSheet());
    // Plain buttons are filled in the brand blue: their icons take the buttons' text colour
    // wherever the icon's own colour would not show on the fill.
    FilledButtonIcons::install(app);
}

} // namespace AppTheme

namespace AppColors {

// The AppColors functions only forward to AppPalette, so both names give the same colour and a
// change there reaches the callers of either.
QColor statusBorder(const QColor &color, double opacity)
{
    return AppPalette::statusBorder(color, opacity);
}

QColor statusBackground(const QColor &color, double opacity)
{
    return AppPalette::statusBackground(color, opacity);
}

} // namespace AppColors
