/*
 * Holds the shared look of the driver screens: label fonts, card and button decorations, defect
 * tones, and widgets built on them. DriverActionBar paints itself from a decoration, a content
 * colour, an icon and its text; its two button classes derive the look from enabled, busy and
 * filled, and push changes in through setLook() and setSpinning(). An enabled change, whether from
 * their own methods or from outside, reaches changeEvent(), which picks the matching look.
 */
#include "widgets/driver_home_views.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <utility>

#include "app/ui/app_theme.h"
#include "platform/ui/router_view.h"
#include "widgets/async_state_card.h"

namespace {

// Pixel measures shared by the size hints, iconRect() and paintEvent() of the action bar; the
// hints are right just as long as painting uses the same ones.
constexpr int kIconSize = 22;
constexpr int kChevronSize = 24;
constexpr int kBarPadding = 18;
constexpr int kBarSpacing = 12;

QFont spaced(QFont font, double letterSpacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// The widget owns its effect and deletes the former one when a new one or null is set, so nothing
// is freed here.
void applyShadow(QWidget *widget, const std::optional<BoxShadow> &shadow)
{
    if (!shadow) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsDropShadowEffect(widget);
    effect->setColor(shadow->color);
    effect->setOffset(shadow->offset);
    effect->setBlurRadius(shadow->blur);
    widget->setGraphicsEffect(effect);
}

} // namespace

void DriverHomeVisual::applyGreeting(QLabel *label)
{
    OfficeFonts::apply(label, AppType::bodyLarge, AppWeight::medium,
                       AppPalette::withOpacity(AppPalette::white, 0.92));
}

void DriverHomeVisual::applyDriverName(QLabel *label)
{
    OfficeFonts::apply(label, AppType::headline, AppWeight::bold, AppPalette::white);
    // Follows apply(), whose font it reads back and changes; the other way round the spacing would
    // be lost.
    label->setFont(spaced(label->font(), -0.5));
}

void DriverHomeVisual::applySectionTitle(QLabel *label)
{
    OfficeFonts::apply(label, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
    label->setFont(spaced(label->font(), -0.2));
}

QLabel *DriverHomeVisual::sectionTitle(const QString &text, const char *name)
{
    auto *label = new QLabel(text);
    if (name != nullptr)
        label->setObjectName(QString::fromLatin1(name));
    applySectionTitle(label);
    return label;
}

DriverDecoration DriverHomeVisual::cardDecoration(const QColor &color)
{
    return DriverDecoration{
        .fill = {color},
        .cornerRadius = 20,
        .shadow = BoxShadow{AppPalette::cardShadow, QPointF(0, 6), 18},
    };
}

DriverDecoration DriverHomeVisual::actionButtonDecoration(bool enabled, bool filled)
{
    // The outlined button is settled first: enabled changes its border colour and nothing else,
    // and it has no shadow. Of the filled ones, the disabled is a flat pale grey and the enabled a
    // gradient with a shadow.
    if (!filled) {
        return DriverDecoration{
            .fill = {AppPalette::white},
            .border = enabled ? gradientEnd : AppPalette::grey,
            .borderWidth = 1.5,
            .cornerRadius = 16,
        };
    }
    if (!enabled) {
        return DriverDecoration{
            .fill = {AppPalette::withOpacity(AppPalette::grey, 0.25)},
            .cornerRadius = 16,
        };
    }
    // The shadow colour is in #AARRGGBB order: alpha 0x33 is 51 of 255, so 20 % opaque.
    return DriverDecoration{
        .fill = {gradientStart, gradientEnd},
        .cornerRadius = 16,
        .shadow = BoxShadow{QColor::fromRgba(0x330F6FA8), QPointF(0, 4), 12},
    };
}

QColor driverDefectToneColour(VehicleDefectTone tone)
{
    // clear leaves the switch and shares the final return with values outside the enum.
    // driverDefectToneIcon() splits the tones the same way, so a new tone needs a branch in both.
    switch (tone) {
    case VehicleDefectTone::blocked:
        return AppPalette::red;
    case VehicleDefectTone::attention:
        return AppPalette::amber;
    case VehicleDefectTone::clear:
        break;
    }
    return AppPalette::green;
}

QString driverDefectToneIcon(VehicleDefectTone tone)
{
    switch (tone) {
    case VehicleDefectTone::blocked:
        return QStringLiteral("block");
    case VehicleDefectTone::attention:
        return QStringLiteral("warning");
    case VehicleDefectTone::clear:
        break;
    }
    return QStringLiteral("check_circle");
}

QLabel *driverRegistrationPlate(const QString &registration)
{
    auto *plate = new QLabel(registration);
    // Keeps a registration with markup characters literal, where the default format would guess at
    // rich text.
    plate->setTextFormat(Qt::PlainText);
    plate->setObjectName(QStringLiteral("registrationPlate"));
    plate->setFont(OfficeFonts::font(AppType::label, AppWeight::bold));
    plate->setStyleSheet(QStringLiteral("background: %3; color: %1; border: 1px solid %2; "
                                        "border-radius: 6px; padding: 2px 8px;")
                             .arg(AppPalette::css(AppPalette::ink),
                                  AppPalette::css(AppPalette::amber),
                                  AppPalette::css(AppPalette::plateYellow)));
    return plate;
}

QFrame *driverCardRule(Qt::Orientation orientation)
{
    auto *line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    return line;
}

void applyDriverEyebrow(QLabel *label)
{
    // This local hides the helper spaced() of the same name. The label's font has to be set before
    // this function is called, since a later setFont() can drop the spacing.
    QFont spaced = label->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(spaced);
}

DriverSegmentedControlStyle driverSegmentedControlStyle(const QColor &onSurfaceVariant)
{
    return {onSurfaceVariant, AppPalette::brandBlue,
            AppPalette::withOpacity(AppPalette::brandBlue, 0.12)};
}

DriverHomeSurfaceCard::DriverHomeSurfaceCard(QWidget *child, QMargins padding, bool highlighted,
                                             double cornerRadius, QWidget *parent)
    : SurfaceCard(child, padding, cornerRadius, parent)
{
    // A default name; a derived card such as DriverHolidayBalanceCard replaces it in its own
    // constructor, which runs later.
    setObjectName(QStringLiteral("driverHomeSurfaceCard"));
    setHighlighted(highlighted);
}

DriverHomeSurfaceCard::~DriverHomeSurfaceCard() = default;

DriverHubLeadingAction::DriverHubLeadingAction(std::function<void()> action, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("driverHubLeadingAction"));
    platform::ui::markBackControl(this);
    setFixedSize(44, 44);
    setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), 22, AppPalette::brandBlue));
    setIconSize(QSize(22, 22));
    setToolTip(QStringLiteral("Back"));
    setAccessibleName(QStringLiteral("Back"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 12px; background: %1; }")
            .arg(AppPalette::css(AppPalette::statusBackground(AppPalette::brandBlue))));
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

DriverHubLeadingAction::~DriverHubLeadingAction() = default;

DriverActionBar::DriverActionBar(QString icon, QString label, DriverDecoration decoration,
                                 QColor content, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
    , m_decoration(std::move(decoration))
    , m_content(std::move(content))
{
    setText(label);
    setAccessibleName(label);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // setLook() touches the shadow just when it changes, so the first one has to be applied here.
    applyShadow(this, m_decoration.shadow);
}

DriverActionBar::~DriverActionBar() = default;

QRect DriverActionBar::iconRect() const
{
    // Centres the icon vertically: at a height of 56 the top is 28 - 11 = 17. The spinner uses the
    // same rectangle, so it stands exactly where the icon was.
    return {kBarPadding, height() / 2 - kIconSize / 2, kIconSize, kIconSize};
}

bool DriverActionBar::showsSpinner() const
{
    return m_spinner != nullptr && !m_spinner->isHidden();
}

void DriverActionBar::setSpinning(bool spinning)
{
    // Made on first use and afterwards shown or hidden. It takes the content colour of that
    // moment, and setLook() does not recolour it, so the look should be set first.
    if (spinning && !m_spinner) {
        m_spinner = new ProgressSpinner(kIconSize, 3, m_content, this);
        m_spinner->setObjectName(QStringLiteral("actionBarSpinner"));
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_spinner->setGeometry(iconRect());
    }
    if (m_spinner)
        m_spinner->setVisible(spinning);
    // paintEvent() leaves the icon out while the spinner shows, so the bar must be redrawn when
    // that changes.
    update();
}

void DriverActionBar::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The spinner is placed by hand, not by a layout, and iconRect() depends on the height.
    if (m_spinner)
        m_spinner->setGeometry(iconRect());
}

void DriverActionBar::setLook(DriverDecoration decoration, QColor content)
{
    // One change of state can arrive twice, through changeEvent() and from the method that caused
    // it; the second call ends here.
    if (decoration == m_decoration && content == m_content)
        return;
    const bool shadowChanged = decoration.shadow != m_decoration.shadow;
    m_decoration = std::move(decoration);
    m_content = std::move(content);
    if (shadowChanged)
        applyShadow(this, m_decoration.shadow);
    update();
}

QSize DriverActionBar::sizeHint() const
{
    // Has to be the font paintEvent() uses for the label, or the text is measured wrongly. The
    // fixed part is 36 + 22 + 24 + 24 = 106 px, to which the text width is added.
    const QFont font = OfficeFonts::font(AppType::bodyLarge, AppWeight::bold);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    return {2 * kBarPadding + kIconSize + kChevronSize + 2 * kBarSpacing + textWidth, barHeight};
}

QSize DriverActionBar::minimumSizeHint() const
{
    // Leaves the text out: the bar may shrink to 106 px, with the label elided to the room that is
    // left.
    return {2 * kBarPadding + kIconSize + kChevronSize + 2 * kBarSpacing, barHeight};
}

void DriverActionBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the shape moves in by half the border: 0.75 px for a border of
    // 1.5 px keeps the outer edge within the widget.
    const double inset = m_decoration.border ? m_decoration.borderWidth / 2 : 0;
    const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_decoration.cornerRadius, m_decoration.cornerRadius);
    // Spreads the colours evenly from left to right: two stand at 0 and 1, three at 0, 0.5 and 1.
    // A single colour is painted plainly, which also avoids a division by zero.
    if (m_decoration.fill.size() > 1) {
        QLinearGradient gradient(bounds.topLeft(), bounds.topRight());
        for (qsizetype index = 0; index < m_decoration.fill.size(); ++index)
            gradient.setColorAt(double(index) / double(m_decoration.fill.size() - 1),
                                m_decoration.fill.at(index));
        painter.fillPath(shape, gradient);
    } else if (!m_decoration.fill.isEmpty()) {
        painter.fillPath(shape, m_decoration.fill.front());
    }
    if (m_decoration.border) {
        painter.setPen(QPen(*m_decoration.border, m_decoration.borderWidth));
        painter.drawPath(shape);
    }

    painter.setPen(m_content);
    const int middle = height() / 2;
    const QRect iconRect = this->iconRect();
    if (!showsSpinner()) {
        painter.setFont(MaterialIcons::font(kIconSize));
        painter.drawText(iconRect, Qt::AlignCenter, m_icon);
    }
    const QRect chevronRect(width() - kBarPadding - kChevronSize, middle - kChevronSize / 2,
                            kChevronSize, kChevronSize);
    painter.setFont(MaterialIcons::font(kChevronSize));
    painter.drawText(chevronRect, Qt::AlignCenter, QStringLiteral("chevron_right"));
    const QFont labelFont = OfficeFonts::font(AppType::bodyLarge, AppWeight::bold);
    painter.setFont(labelFont);
    // QRect::right() is left + width - 1, hence the + 1. At a width of 300 the icon ends at 40,
    // the text starts at 52 and the chevron at 258, which leaves the text 258 - 12 - 52 = 194 px.
    const QRect textRect(iconRect.right() + 1 + kBarSpacing, 0,
                         chevronRect.left() - kBarSpacing - (iconRect.right() + 1 + kBarSpacing),
                         height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(labelFont).elidedText(text(), Qt::ElideRight, textRect.width()));
}

namespace {

bool premiumActive(bool enabled, bool busy, const std::function<void()> &action)
{
    // The constructor takes the enabled state, the decoration and the text colour from this one
    // answer, so they agree. It reads no members, since the base class is built from it before
    // they exist.
    return enabled && !busy && action != nullptr;
}

} // namespace

DriverPremiumCtaButton::DriverPremiumCtaButton(const QString &label, std::function<void()> action,
                                               bool enabled, bool busy, const QString &busyLabel,
                                               std::optional<QString> icon, QWidget *parent)
    : DriverActionBar(
        icon.value_or(QStringLiteral("check_circle_outline")), busy ? busyLabel : label,
        DriverHomeVisual::actionButtonDecoration(premiumActive(enabled, busy, action)),
        premiumActive(enabled, busy, action) ? AppPalette::white
                                             : AppPalette::withOpacity(AppPalette::white, 0.7),
        parent)
    , m_label(label)
    , m_busyLabel(busyLabel)
    , m_hasAction(action != nullptr)
    , m_busy(busy)
{
    setObjectName(QStringLiteral("driverPremiumCtaButton"));
    // action is still whole here; the capture below moves it away, and m_hasAction keeps the
    // answer for setState().
    setEnabled(premiumActive(enabled, busy, action));
    setSpinning(busy);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void DriverPremiumCtaButton::setState(bool enabled, bool busy)
{
    m_busy = busy;
    const QString shown = busy && !m_busyLabel.isEmpty() ? m_busyLabel : m_label;
    setText(shown);
    setAccessibleName(shown);
    setEnabled(enabled && !busy && m_hasAction);
    setSpinning(busy);
    // If setEnabled() above changed the state, changeEvent() has already done this; the repeat
    // costs little, as setLook() drops an equal look.
    applyLook();
}

void DriverPremiumCtaButton::changeEvent(QEvent *event)
{
    DriverActionBar::changeEvent(event);
    // Owners also switch the bar with a plain setEnabled; its look follows either way.
    if (event->type() == QEvent::EnabledChange)
        applyLook();
}

void DriverPremiumCtaButton::applyLook()
{
    // isEnabled() is also false under a disabled parent, and Qt passes such a change on to
    // children, so the look follows that too.
    const bool active = isEnabled();
    setLook(DriverHomeVisual::actionButtonDecoration(active),
            active ? AppPalette::white : AppPalette::withOpacity(AppPalette::white, 0.7));
}

DriverPremiumCtaButton::~DriverPremiumCtaButton() = default;

bool DriverHomePrimaryActionButton::showsNothing(const DriverHomePrimaryAction &primary)
{
    return primary.kind == DriverHomePrimaryActionKind::none || !primary.label;
}

QString DriverHomePrimaryActionButton::iconFor(const DriverHomePrimaryAction &primary)
{
    switch (primary.kind) {
    case DriverHomePrimaryActionKind::none:
        return {};
    case DriverHomePrimaryActionKind::startShift:
        return QStringLiteral("play_arrow");
    case DriverHomePrimaryActionKind::endShift:
        return QStringLiteral("stop");
    case DriverHomePrimaryActionKind::endVehicleUse:
        return QStringLiteral("speed");
    case DriverHomePrimaryActionKind::startPlimSorra:
        return QStringLiteral("assignment");
    case DriverHomePrimaryActionKind::openRunOut:
        return primary.icon.value_or(QStringLiteral("alt_route"));
    case DriverHomePrimaryActionKind::viewShift:
        return QStringLiteral("event");
    }
    return {};
}

QString DriverHomePrimaryActionButton::testKey(DriverHomePrimaryActionKind kind, bool filled)
{
    // The two ending actions keep their key whatever filled says. For the rest filled decides:
    // startShift gives "driver_home_primary_action" when filled and "driver_home_clock_out_action"
    // when not.
    if (kind == DriverHomePrimaryActionKind::endShift)
        return QStringLiteral("driver_home_clock_out_action");
    if (kind == DriverHomePrimaryActionKind::endVehicleUse)
        return QStringLiteral("driver_home_end_of_use_action");
    return filled ? QStringLiteral("driver_home_primary_action")
                  : QStringLiteral("driver_home_clock_out_action");
}

// The base needs its icon and text at once, so they come from the static iconFor() and from the
// label, or an empty text if there is none. m_identityKey joins label and fill: "Start" when
// filled gives "Start-true".
DriverHomePrimaryActionButton::DriverHomePrimaryActionButton(const DriverHomePrimaryAction &primary,
                                                             std::function<void()> action,
                                                             bool enabled, bool filled,
                                                             QWidget *parent)
    : DriverActionBar(iconFor(primary), primary.label.value_or(QString()),
                      DriverHomeVisual::actionButtonDecoration(enabled, filled),
                      filled ? AppPalette::white : DriverHomeVisual::gradientEnd, parent)
    , m_identityKey(primary.label.value_or(QString()) + QLatin1Char('-')
                    + (filled ? QStringLiteral("true") : QStringLiteral("false")))
    , m_filled(filled)
{
    setObjectName(testKey(primary.kind, filled));
    setEnabled(enabled);
    // An explicit hide, so showing the parent later does not bring the bar up.
    if (showsNothing(primary))
        setVisible(false);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

DriverHomePrimaryActionButton::~DriverHomePrimaryActionButton() = default;

void DriverHomePrimaryActionButton::changeEvent(QEvent *event)
{
    DriverActionBar::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        setLook(DriverHomeVisual::actionButtonDecoration(isEnabled(), m_filled),
                m_filled ? AppPalette::white : DriverHomeVisual::gradientEnd);
}

void DriverHomePrimaryActionButton::setBusy(bool busy)
{
    m_busy = busy;
    // Busy alone decides here: setBusy(false) enables the bar, even one built disabled.
    setEnabled(!busy);
    setLook(DriverHomeVisual::actionButtonDecoration(!busy, m_filled),
            m_filled ? AppPalette::white : DriverHomeVisual::gradientEnd);
    setSpinning(busy);
}

DriverHomeSection::DriverHomeSection(QWidget *card, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
{
    setObjectName(QStringLiteral("driverHomeSection"));
    auto *layout = new QVBoxLayout(this);
    // Room below for the card's shadow, and the gap to the next section.
    layout->setContentsMargins(AppSpacing::lg, 0, AppSpacing::lg, AppSpacing::lg);
    layout->setSpacing(0);
    // The layout makes the section the card's parent, so the card is deleted with it. A null card
    // leaves a section of margins alone.
    if (m_card)
        layout->addWidget(m_card);
}

DriverHomeSection::~DriverHomeSection() = default;
