/*
 * Builds the tappable vehicle cards, the one-message cards and the save button for fuel and tread
 * readings. A fuel or tread vehicle card first turns its readings into display lines and passes
 * them to the shared base, which measures them in sizeHint() and draws them in paintEvent(). Those
 * two methods must agree on the height of the text. The message cards are made of child widgets
 * instead, and their base keeps a pointer to the label so the message can be read and replaced.
 */
#include "widgets/driver_reading_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <utility>

#include "checks/driver_fuel_presentation.h"
#include "checks/driver_tread_presentation.h"
#include "widgets/office_style.h"

namespace {

constexpr int kReadingCardPadding = 16;
constexpr int kReadingTileSize = 44;
constexpr int kReadingCardSpacing = 12;
constexpr int kReadingChevronSize = 24;
constexpr int kReadingLineGap = 4;

// Ligature names: the Material icon font draws the whole word as one glyph, while another font
// would show the letters.
const QString kFuelIcon = QStringLiteral("local_gas_station");
const QString kTreadIcon = QStringLiteral("tire_repair");

// Gives two lines, or three when the presentation has a meta line for the vehicle. A missing
// reading still gets its line, because the empty optional is passed on as it is. The number of
// lines sets the card's height.
QStringList fuelCardLines(const Vehicle &vehicle, std::optional<FuelLevelReading> fuel,
                          std::optional<AdBlueLevelReading> adBlue)
{
    QStringList lines;
    if (const std::optional<QString> meta = DriverFuelPresentation::vehicleMeta(vehicle))
        lines.append(*meta);
    lines.append(DriverFuelPresentation::fuelLine(fuel));
    lines.append(DriverFuelPresentation::adblueLine(adBlue));
    return lines;
}

QStringList treadCardLines(const Vehicle &vehicle, const std::optional<WalkaroundCheck> &latest)
{
    QStringList lines;
    if (const std::optional<QString> meta = DriverTreadPresentation::vehicleMeta(vehicle))
        lines.append(*meta);
    lines.append(DriverTreadPresentation::latestLine(latest));
    return lines;
}

QLabel *readingIconTile(const QString &icon)
{
    auto *tile = new QLabel;
    tile->setObjectName(QStringLiteral("readingIconTile"));
    tile->setFixedSize(kReadingTileSize, kReadingTileSize);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFont(MaterialIcons::font(24));
    tile->setText(icon);
    tile->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 14px; }")
            .arg(AppPalette::css(AppPalette::brandBlue), AppPalette::css(AppPalette::paleBlue)));
    return tile;
}

// Hands the label back through the out pointer, which must not be null because it is written
// without a test. The row owns the label, so that pointer lasts no longer than the row.
QWidget *readingEmptyRow(const QString &icon, const QString &message, const QString &labelName,
                         QLabel **label)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kReadingCardSpacing);
    layout->addWidget(readingIconTile(icon), 0, Qt::AlignVCenter);
    *label
        = OfficeFonts::wrappedLabel(message, AppType::body, AppWeight::semiBold, AppPalette::slate);
    (*label)->setObjectName(labelName);
    layout->addWidget(*label, 1);
    return row;
}

} // namespace

DriverReadingVehicleCard::DriverReadingVehicleCard(const QString &icon, const QString &registration,
                                                   QStringList lines, std::function<void()> onTap,
                                                   QWidget *parent)
    : QPushButton(parent)
    , m_icon(icon)
    , m_registration(registration)
    , m_lines(std::move(lines))
{
    // With a registration and two lines the text has three lines. It is not what gets drawn:
    // paintEvent() works from the members and does not call the button's own painting.
    setText((QStringList{m_registration} + m_lines).join(QLatin1Char('\n')));
    setAccessibleName(m_registration);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Calling an empty std::function would throw, so a card without an action ignores the tap.
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

DriverReadingVehicleCard::~DriverReadingVehicleCard() = default;

// The text height is one bold line plus a gap and a plain line for each entry. With a bold height
// of 20, a plain height of 16 and two lines that is 20 + 2 * (16 + 4) = 60, so the card is 32 + 60
// = 92 high. With no lines the 44 tile is taller than the text and the card is 76 high. The width
// of 284 leaves 160 for text.
QSize DriverReadingVehicleCard::sizeHint() const
{
    const QFontMetrics bold(OfficeFonts::font(AppType::bodyLarge, AppWeight::bold));
    const QFontMetrics plain(OfficeFonts::font(13));
    const int text = bold.height() + int(m_lines.size()) * (plain.height() + kReadingLineGap);
    const int height = 2 * kReadingCardPadding + std::max(kReadingTileSize, text);
    return {2 * kReadingCardPadding + kReadingTileSize + kReadingChevronSize
                + 2 * kReadingCardSpacing + 160,
            height};
}

void DriverReadingVehicleCard::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel inwards, a pen 1 wide centred on the path covers whole pixels and is not
    // clipped at the widget's edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    // The pressed look has to be drawn here, as the button style paints nothing.
    painter.fillPath(card, isDown() ? AppPalette::paleBlue : AppPalette::white);
    painter.setPen(QPen(AppPalette::borderBlue, 1));
    painter.drawPath(card);
    if (hasFocus()) {
        painter.setPen(QPen(AppPalette::brandBlue, 2));
        painter.drawPath(card);
    }

    const int middle = height() / 2;
    const QRect tile(kReadingCardPadding, middle - kReadingTileSize / 2, kReadingTileSize,
                     kReadingTileSize);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 14, 14);
    painter.fillPath(tileShape, AppPalette::paleBlue);
    painter.setPen(AppPalette::brandBlue);
    painter.setFont(MaterialIcons::font(24));
    painter.drawText(tile, Qt::AlignCenter, m_icon);

    const QRect chevron(width() - kReadingCardPadding - kReadingChevronSize,
                        middle - kReadingChevronSize / 2, kReadingChevronSize, kReadingChevronSize);
    painter.setPen(AppPalette::grey);
    painter.setFont(MaterialIcons::font(kReadingChevronSize));
    painter.drawText(chevron, Qt::AlignCenter, QStringLiteral("chevron_right"));

    // QRect::right() is the last column inside the tile, 16 + 44 - 1 = 59, so adding 1 gives the
    // edge at 60 and the text starts at 72.
    const int left = tile.right() + 1 + kReadingCardSpacing;
    const int textWidth = chevron.left() - kReadingCardSpacing - left;
    const QFont boldFont = OfficeFonts::font(AppType::bodyLarge, AppWeight::bold);
    const QFont plainFont = OfficeFonts::font(13);
    const QFontMetrics bold(boldFont);
    const QFontMetrics plain(plainFont);
    // Must stay the same sum as in sizeHint(). In a card 92 high the middle is 46 and the block
    // 60, so y starts at 16, exactly the padding.
    const int blockHeight
        = bold.height() + int(m_lines.size()) * (plain.height() + kReadingLineGap);
    int y = middle - blockHeight / 2;
    painter.setPen(AppPalette::ink);
    painter.setFont(boldFont);
    painter.drawText(QRect(left, y, textWidth, bold.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     bold.elidedText(m_registration, Qt::ElideRight, textWidth));
    y += bold.height();
    painter.setPen(AppPalette::slate);
    painter.setFont(plainFont);
    for (const QString &line : m_lines) {
        y += kReadingLineGap;
        painter.drawText(QRect(left, y, textWidth, plain.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         plain.elidedText(line, Qt::ElideRight, textWidth));
        y += plain.height();
    }
}

// The lines are worked out once, before the base is built, and have no setter: a new reading needs
// a new card.
DriverFuelVehicleCard::DriverFuelVehicleCard(const Vehicle &vehicle,
                                             std::optional<FuelLevelReading> fuel,
                                             std::optional<AdBlueLevelReading> adBlue,
                                             std::function<void()> onTap, QWidget *parent)
    : DriverReadingVehicleCard(kFuelIcon, vehicle.registration,
                               fuelCardLines(vehicle, fuel, adBlue), std::move(onTap), parent)
{
    setObjectName(QStringLiteral("fuelVehicleCardButton"));
    // Fuel cards share one object name, so the property tells them apart for code that holds a
    // plain QObject.
    setProperty("registration", vehicle.registration);
}

DriverFuelVehicleCard::~DriverFuelVehicleCard() = default;

DriverTreadVehicleCard::DriverTreadVehicleCard(const Vehicle &vehicle,
                                               const std::optional<WalkaroundCheck> &latest,
                                               std::function<void()> onTap, QWidget *parent)
    : DriverReadingVehicleCard(kTreadIcon, vehicle.registration, treadCardLines(vehicle, latest),
                               std::move(onTap), parent)
{
    setObjectName(QStringLiteral("treadVehicleCardButton"));
    setProperty("registration", vehicle.registration);
}

DriverTreadVehicleCard::~DriverTreadVehicleCard() = default;

DriverReadingEmptyCard::DriverReadingEmptyCard(const QString &icon, const QString &message,
                                               const QString &labelName, QWidget *parent)
    : DriverHomeSurfaceCard(nullptr, QMargins(16, 16, 16, 16), false, 20, parent)
{
    // Done in the body, not in the initialiser list: the base is built before m_label, whose
    // nullptr default would then overwrite the pointer stored through &m_label.
    setChild(readingEmptyRow(icon, message, labelName, &m_label));
}

DriverReadingEmptyCard::~DriverReadingEmptyCard() = default;

QString DriverReadingEmptyCard::message() const
{
    return m_label->text();
}

void DriverReadingEmptyCard::setMessage(const QString &message)
{
    m_label->setText(message);
}

DriverFuelEmptyCard::DriverFuelEmptyCard(const QString &message, QWidget *parent)
    : DriverReadingEmptyCard(kFuelIcon, message, QStringLiteral("fuelMessageLabel"), parent)
{
    setObjectName(QStringLiteral("fuelEmptyCard"));
}

DriverFuelEmptyCard::~DriverFuelEmptyCard() = default;

DriverTreadEmptyCard::DriverTreadEmptyCard(const QString &message, QWidget *parent)
    : DriverReadingEmptyCard(kTreadIcon, message, QStringLiteral("treadMessageLabel"), parent)
{
    setObjectName(QStringLiteral("treadEmptyCard"));
}

DriverTreadEmptyCard::~DriverTreadEmptyCard() = default;

// The caller decides the label, action and both states; the busy text and icon are fixed here.
DriverFuelPrimaryButton::DriverFuelPrimaryButton(const QString &label, std::function<void()> action,
                                                 bool enabled, bool busy, QWidget *parent)
    : DriverPremiumCtaButton(label, std::move(action), enabled, busy, QStringLiteral("Saving…"),
                             QStringLiteral("save"), parent)
{
    setObjectName(QStringLiteral("driverFuelPrimaryButton"));
}

DriverFuelPrimaryButton::~DriverFuelPrimaryButton() = default;
