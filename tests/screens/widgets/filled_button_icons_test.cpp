/*
 * Checks how button icons are recoloured when they would not stand out from the fill behind them.
 * The first tests call the colour functions directly with icons painted here, so no icon files are
 * needed. The fixture tests install the behaviour on the whole application together with the light
 * style sheet, render real buttons to images and count pixels of an exact colour. Both the style
 * sheet and the installed behaviour are application-wide state, so the fixture puts them back
 * after each test.
 */
#include "widgets/filled_button_icons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/app_theme.h"
#include "widgets/office_style.h"

namespace {

namespace fbi = OfficePalette;

constexpr int kFilledIconSize = 16;

// A round one-colour icon, as a glyph is: solid inside, antialiased at its edge.
QIcon filledIconDisc(const QColor &colour)
{
    QPixmap pixmap(kFilledIconSize, kFilledIconSize);
    // A new pixmap holds undefined pixels, so it is cleared before the disc is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Inset by one pixel on each side, the disc is 14 across in a 16-pixel square, with solid
    // colour at the centre where filledIconCentre() samples it.
    painter.drawEllipse(QRectF(1, 1, kFilledIconSize - 2, kFilledIconSize - 2));
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

// Half one colour, half another: a picture, not a glyph.
QIcon filledIconTwoColours(const QColor &left, const QColor &right)
{
    QPixmap pixmap(kFilledIconSize, kFilledIconSize);
    pixmap.fill(right);
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, kFilledIconSize / 2, kFilledIconSize, left);
    painter.end();
    return QIcon(pixmap);
}

QColor filledIconCentre(const QIcon &icon)
{
    const QImage image = icon.pixmap(kFilledIconSize).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Counts exact matches of red, green and blue and ignores alpha. Blended pixels at an antialiased
// edge do not match, so a count comes out below the full area of the shape.
int filledIconPixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++count;
        }
    }
    return count;
}

TEST(FilledButtonIcons, AnIconThatWouldVanishIntoItsFillTakesTheTextColourAndOthersStayAsTheyAre)
{
    struct Case
    {
        const char *what;
        QIcon icon;
        QColor fill;
        QColor text;
        QColor expectedCentre;
    };
    const QColor transparent(0, 0, 0, 0);
    // The replacement is the given text colour, not a fixed white: white on white turns to ink.
    // Fills that are transparent or at 0.08 opacity leave a blue icon blue. In the last row the
    // text has the icon's own colour, so swapping would gain nothing.
    const Case cases[] = {
        {"blue on the blue fill", filledIconDisc(fbi::brandBlue), fbi::brandBlue, fbi::white,
         fbi::white},
        {"darker blue on the blue fill", filledIconDisc(fbi::actionBlue), fbi::brandBlue,
         fbi::white, fbi::white},
        {"green on the blue fill", filledIconDisc(fbi::green), fbi::brandBlue, fbi::white,
         fbi::white},
        {"white on white takes dark text", filledIconDisc(fbi::white), fbi::white, fbi::ink,
         fbi::ink},
        {"white on the blue fill already shows", filledIconDisc(fbi::white), fbi::brandBlue,
         fbi::white, fbi::white},
        {"red on a white fill is meant", filledIconDisc(fbi::red), fbi::white, fbi::ink, fbi::red},
        {"blue on a see-through fill", filledIconDisc(fbi::brandBlue), transparent, fbi::brandBlue,
         fbi::brandBlue},
        {"blue on the faint hover of a text button", filledIconDisc(fbi::brandBlue),
         fbi::withOpacity(fbi::brandBlue, 0.08), fbi::brandBlue, fbi::brandBlue},
        {"text no better than the icon", filledIconDisc(fbi::actionBlue), fbi::brandBlue,
         fbi::actionBlue, fbi::actionBlue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QIcon shown = FilledButtonIcons::readableOn(
            c.icon, QSize(kFilledIconSize, kFilledIconSize), c.fill, c.text);
        EXPECT_EQ(filledIconCentre(shown).rgb(), c.expectedCentre.rgb());
    }
    SCOPED_TRACE("a picture of two colours is never repainted");
    const QIcon picture = filledIconTwoColours(fbi::brandBlue, fbi::red);
    // Equal cache keys mean the very same icon came back, a stricter test than comparing how the
    // two look.
    EXPECT_EQ(FilledButtonIcons::readableOn(picture, QSize(kFilledIconSize, kFilledIconSize),
                                            fbi::brandBlue, fbi::white)
                  .cacheKey(),
              picture.cacheKey());
}

TEST(FilledButtonIcons, ContrastRunsFromOneForTheSameColourToTwentyOneForBlackOnWhite)
{
    EXPECT_DOUBLE_EQ(FilledButtonIcons::contrastRatio(fbi::brandBlue, fbi::brandBlue), 1.0);
    // With the usual contrast formula, white has luminance 1 and black 0, so the ratio is (1 +
    // 0.05) / (0 + 0.05) = 21. The small tolerance covers floating-point rounding.
    EXPECT_NEAR(FilledButtonIcons::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_GT(FilledButtonIcons::contrastRatio(fbi::white, fbi::brandBlue), 3.0);
}

// Gives each test the real button colours and the installed recolouring. Tests must create their
// buttons as locals, so that they are gone before TearDown() runs.
class FilledButtonIconsOnScreen : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString m_previousSheet;
};

void FilledButtonIconsOnScreen::SetUp()
{
    // Kept so that TearDown() can put back whatever sheet was in force.
    m_previousSheet = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    FilledButtonIcons::install(*qApp);
}

void FilledButtonIconsOnScreen::TearDown()
{
    // Undoes SetUp() in reverse order: the recolouring is taken off before the sheet changes back.
    FilledButtonIcons::remove(*qApp);
    qApp->setStyleSheet(m_previousSheet);
}

TEST_F(FilledButtonIconsOnScreen,
       APlainButtonDrawsItsBlueIconWhiteOnItsBlueFillWheneverItsIconIsSet)
{
    QPushButton button(filledIconDisc(fbi::brandBlue), QString());
    button.setIconSize(QSize(kFilledIconSize, kFilledIconSize));
    button.resize(80, 48);
    // No text on the button: its only white pixels are the icon's.
    EXPECT_GT(filledIconPixelsOf(button.grab().toImage(), fbi::white), 100);

    // Replacing the icon on a button that has already been drawn must lead to recolouring again,
    // not just the first time.
    button.setIcon(filledIconDisc(fbi::actionBlue));
    EXPECT_GT(filledIconPixelsOf(button.grab().toImage(), fbi::white), 100);
}

TEST_F(FilledButtonIconsOnScreen, TextButtonsAndDisabledButtonsKeepTheIconTheirOwnerSet)
{
    QPushButton text(filledIconDisc(fbi::brandBlue), QString());
    // Set before the first grab, so the button is already a text button when it is first drawn.
    text.setProperty("variant", QStringLiteral("text"));
    text.setIconSize(QSize(kFilledIconSize, kFilledIconSize));
    text.resize(80, 48);
    const QImage textShot = text.grab().toImage();
    // Both counts matter: no white shows that the icon was not recoloured, and the blue count
    // shows that it was drawn at all.
    EXPECT_EQ(filledIconPixelsOf(textShot, fbi::white), 0);
    EXPECT_GT(filledIconPixelsOf(textShot, fbi::brandBlue), 100);

    QPushButton filled(filledIconDisc(fbi::brandBlue), QString());
    filled.setIconSize(QSize(kFilledIconSize, kFilledIconSize));
    filled.resize(80, 48);
    // The image is thrown away; the button is rendered so that its icon is up to date when icon()
    // is read next.
    filled.grab();
    EXPECT_EQ(filledIconCentre(filled.icon()).rgb(), fbi::white.rgb());
    // Greyed out, the fill is faint: the owner's icon comes back, greyed by the style.
    filled.setEnabled(false);
    filled.grab();
    EXPECT_EQ(filledIconCentre(filled.icon()).rgb(), fbi::brandBlue.rgb());
    // Going back to enabled checks that the owner's blue icon is still recoloured after it has
    // been restored once.
    filled.setEnabled(true);
    filled.grab();
    EXPECT_EQ(filledIconCentre(filled.icon()).rgb(), fbi::white.rgb());
}

} // namespace
