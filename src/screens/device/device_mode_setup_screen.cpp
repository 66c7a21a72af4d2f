/*
 * Asks once how the device will be used, stores the answer and opens the page that follows from
 * it. Two DeviceModeOption cards report clicks and keys through chosen(); the screen's select()
 * records the mode, marks the matching card and enables the Continue button. _continue() then
 * awaits the device profile and routes to shared-device registration or to login. applyLayout()
 * places the brand panel beside the question or above it, depending on the width, at construction
 * and again on resizes.
 */
#include "screens/device/device_mode_setup_screen.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include "app/app_routes.h"
#include "app/ui/app_theme.h"
#include "devices/device_profile.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace P = AppPalette;

namespace {

const QColor pageGrey{0xF4, 0xF6, 0xF8};
const QColor optionGrey{0xE5, 0xE7, 0xEB};

} // namespace

DeviceModeOption::DeviceModeOption(DeviceUsageMode mode, const QString &icon, const QString &title,
                                   const QString &description, QWidget *parent)
    : QFrame(parent)
    , m_mode(mode)
    , m_iconName(icon)
    , m_icon(new QLabel)
    , m_radio(new QLabel)
{
    // The name has to be set before render(), which builds it into the style sheet's selector.
    setObjectName(mode == DeviceUsageMode::personal ? QStringLiteral("personalModeOption")
                                                    : QStringLiteral("sharedModeOption"));
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::lg, 14, AppSpacing::lg, 14);
    row->setSpacing(14);
    setMinimumHeight(76);
    m_icon->setFixedSize(44, 44);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFont(AppTheme::iconFont(24));
    m_icon->setText(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *titleLabel
        = OfficeFonts::wrappedLabel(title, AppType::bodyLarge, AppWeight::semiBold, P::ink);
    titleLabel->setObjectName(QStringLiteral("optionTitleLabel"));
    texts->addWidget(titleLabel);
    texts->addWidget(
        OfficeFonts::wrappedLabel(description, AppType::label, AppWeight::regular, P::slate));
    m_radio->setFont(AppTheme::iconFont(24));
    m_radio->setFixedSize(24, 24);
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(m_radio, 0, Qt::AlignVCenter);
    for (QLabel *label : {m_icon, m_radio})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Draws the starting look here, since setSelected() redraws only when the state changes.
    render();
}

DeviceModeOption::~DeviceModeOption() = default;

void DeviceModeOption::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    render();
}

// Restyles the whole option from m_selected. The frame's rule is tied to the object name because
// QLabel is a QFrame too: a bare QFrame rule would draw the border around the labels as well.
// Selected gives a 2px blue border over a 6% blue tint, unselected a 1px grey border on white.
void DeviceModeOption::render()
{
    const QColor accent = m_selected ? P::brandBlue : P::slate;
    setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; "
                       "border-radius: 16px; }")
            .arg(objectName(),
                 m_selected ? P::css(P::withOpacity(P::brandBlue, 0.06)) : P::css(P::white),
                 QString::number(m_selected ? 2 : 1),
                 P::css(m_selected ? P::brandBlue : optionGrey)));
    // The tile behind the icon uses 12% blue, twice the frame's 6%, so it still stands out on the
    // tinted background.
    m_icon->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 12px;")
            .arg(P::css(accent),
                 P::css(m_selected ? P::withOpacity(P::brandBlue, 0.12) : pageGrey)));
    m_radio->setText(m_selected ? QStringLiteral("radio_button_checked")
                                : QStringLiteral("radio_button_unchecked"));
    m_radio->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                               .arg(P::css(m_selected ? P::brandBlue : P::grey)));
}

void DeviceModeOption::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void DeviceModeOption::mouseReleaseEvent(QMouseEvent *event)
{
    // Read and cleared together, so a release without an earlier press on this option, or one
    // outside its area, emits nothing.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->pos())) {
        event->accept();
        // The option only reports the choice and does not mark itself; the screen's select() sets
        // both options, so the two cannot both look chosen.
        Q_EMIT chosen(m_mode);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void DeviceModeOption::keyPressEvent(QKeyEvent *event)
{
    // These keys choose as soon as they go down, without the press-and-release pairing the mouse
    // needs.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter) {
        Q_EMIT chosen(m_mode);
        return;
    }
    QFrame::keyPressEvent(event);
}

DeviceModeSetupScreen::DeviceModeSetupScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("deviceModeSetupScreen"));
    // Lets this QWidget subclass paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#deviceModeSetupScreen, QWidget#deviceSetupCanvas { "
                                 "background: %1; }")
                      .arg(P::css(pageGrey)));
    auto *outer = OfficeLayouts::column(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("deviceSetupCanvas"));
    auto *canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(AppSpacing::xl, AppSpacing::xl, AppSpacing::xl,
                                     AppSpacing::xl);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("deviceSetupCard"));
    card->setMaximumWidth(1080);
    card->setStyleSheet(QStringLiteral("QFrame#deviceSetupCard { background: %1; border-radius: "
                                       "24px; }")
                            .arg(P::css(P::white)));
    m_cardLayout = new QBoxLayout(QBoxLayout::TopToBottom, card);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(0);

    auto *brand = new QFrame;
    brand->setObjectName(QStringLiteral("deviceSetupBrandPanel"));
    brand->setStyleSheet(QStringLiteral("QFrame#deviceSetupBrandPanel { background: %1; "
                                        "border-radius: 24px; }")
                             .arg(P::css(P::brandBlue)));
    m_brandLayout = new QVBoxLayout(brand);
    m_brandLayout->setContentsMargins(36, 36, 36, 36);
    m_brandLayout->setSpacing(14);
    // Kept as a member because applyLayout() switches it between Expanding and Fixed. When
    // expanding, it centres the brand texts together with the stretch at the end of this layout.
    // The layout owns it once it is added.
    m_brandTop = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_brandLayout->addSpacerItem(m_brandTop);
    auto *busTile = new QLabel(QStringLiteral("directions_bus"));
    busTile->setFont(AppTheme::iconFont(30));
    busTile->setFixedSize(56, 56);
    busTile->setAlignment(Qt::AlignCenter);
    busTile->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 16px;")
                               .arg(P::css(P::white), P::css(P::withOpacity(P::white, 0.18))));
    m_brandLayout->addWidget(busTile, 0, Qt::AlignLeft);
    m_brandLayout->addWidget(
        OfficeFonts::wrappedLabel(QStringLiteral("PlimSorra"), 36, AppWeight::bold, P::white));
    m_brandLayout->addWidget(
        OfficeFonts::wrappedLabel(QStringLiteral("Vehicle checks, rotas and operations in one "
                                                 "place."),
                                  AppType::bodyLarge, AppWeight::regular, P::white));
    // A widget of its own, so that applyLayout() can hide the dot and the text together.
    m_brandFooter = new QWidget;
    auto *footer = new QHBoxLayout(m_brandFooter);
    footer->setContentsMargins(0, AppSpacing::sm, 0, 0);
    footer->setSpacing(AppSpacing::sm);
    auto *dot = new QLabel;
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(P::css(P::white)));
    footer->addWidget(dot, 0, Qt::AlignVCenter);
    footer->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Built for modern fleet operations"),
                                                AppType::label, AppWeight::medium, P::white),
                      1);
    m_brandLayout->addWidget(m_brandFooter);
    m_brandLayout->addStretch();

    auto *selection = new QWidget;
    selection->setObjectName(QStringLiteral("deviceSetupSelectionPanel"));
    auto *panel = new QVBoxLayout(selection);
    panel->setContentsMargins(36, 36, 36, 28);
    panel->setSpacing(AppSpacing::md);
    panel->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Welcome to PlimSorra"),
                                               AppType::body, AppWeight::bold, P::brandBlue));
    auto *question = OfficeFonts::wrappedLabel(QStringLiteral("How will this device be used?"), 26,
                                               AppWeight::semiBold, P::ink);
    question->setObjectName(QStringLiteral("deviceSetupQuestionLabel"));
    panel->addWidget(question);
    panel->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Choose how this device will be used. This setting "
                       "stays on the device until your office changes it for "
                       "registered company devices."),
        AppType::body, AppWeight::regular, P::slate));
    panel->addSpacing(AppSpacing::xs);
    m_personal = new DeviceModeOption(DeviceUsageMode::personal, QStringLiteral("person_outline"),
                                      QStringLiteral("Personal Driver Phone"),
                                      QStringLiteral("Sign in with your email and password."));
    m_shared = new DeviceModeOption(DeviceUsageMode::shared, QStringLiteral("groups"),
                                    QStringLiteral("Shared Company Device"),
                                    QStringLiteral("Drivers select their name — emails are not "
                                                   "shown."));
    panel->addWidget(m_personal);
    panel->addWidget(m_shared);
    panel->addSpacing(AppSpacing::sm);
    m_continue = new QPushButton(QStringLiteral("Continue"));
    m_continue->setObjectName(QStringLiteral("continueButton"));
    // Nothing is preselected, so the button stays off until select() has stored a mode.
    m_continue->setEnabled(false);
    panel->addWidget(m_continue);
    panel->addStretch();
    auto *byline = OfficeFonts::wrappedLabel(QStringLiteral("PlimSorra by Tovrelle Apps"),
                                             AppType::caption, AppWeight::regular, P::slate);
    byline->setAlignment(Qt::AlignCenter);
    panel->addWidget(byline);

    // The factors 5 and 6 share out the card's width when the panels stand side by side: of 1080,
    // about 491 goes to the brand panel and 589 to the choices, as far as their minimum sizes
    // allow.
    m_cardLayout->addWidget(brand, 5);
    m_cardLayout->addWidget(selection, 6);
    canvasLayout->addStretch();
    // Centred by stretches rather than alignment, so the wrapped texts get their full height.
    auto *row = new QHBoxLayout;
    // The side stretches have factor 0 and the card has 1, so the card grows first, up to its
    // maximum of 1080, and only the rest goes to the sides: in a row 1300 wide the card gets 1080
    // and each side 110.
    row->addStretch();
    row->addWidget(card, 1);
    row->addStretch();
    canvasLayout->addLayout(row);
    canvasLayout->addStretch();
    scroll->setWidget(canvas);
    outer->addWidget(scroll);

    // Both options share one slot; the mode carried by the signal tells them apart.
    connect(m_personal, &DeviceModeOption::chosen, this, &DeviceModeSetupScreen::select);
    connect(m_shared, &DeviceModeOption::chosen, this, &DeviceModeSetupScreen::select);
    connect(m_continue, &QPushButton::clicked, this,
            [this] { platform::runDetached(_continue(), QStringLiteral("device mode setup")); });
    // Gives the page a complete arrangement before its first resize event arrives.
    applyLayout(width());
}

DeviceModeSetupScreen::~DeviceModeSetupScreen() = default;

void DeviceModeSetupScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout(event->size().width());
}

// Puts the panels side by side from wideLayoutWidth upwards and stacks them below it. It returns
// early while the answer is unchanged; m_layoutSet lets the first call through whatever m_wide
// holds. Only the direction, the spacer and the footer change, so the widgets and the choice
// already made survive a resize across the limit.
void DeviceModeSetupScreen::applyLayout(int width)
{
    const bool wide = width >= wideLayoutWidth;
    if (m_layoutSet && wide == m_wide)
        return;
    m_layoutSet = true;
    m_wide = wide;
    m_cardLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Centred beside the question when wide; at the top above it when compact.
    m_brandTop->changeSize(0, 0, QSizePolicy::Minimum,
                           wide ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // changeSize() does not notify the layout by itself; without invalidate() the layout could go
    // on using the spacer's old size.
    m_brandLayout->invalidate();
    m_brandFooter->setVisible(wide);
}

// Stores the mode for _continue() and brings both options in line with it. Choosing the marked
// option again changes nothing, as setSelected() returns early. A choice can be switched but not
// withdrawn, so the button stays enabled from here on.
void DeviceModeSetupScreen::select(DeviceUsageMode mode)
{
    m_selected = mode;
    m_personal->setSelected(mode == DeviceUsageMode::personal);
    m_shared->setSelected(mode == DeviceUsageMode::shared);
    m_continue->setEnabled(true);
}

QCoro::Task<> DeviceModeSetupScreen::_continue()
{
    // Guards the dereference below without relying on the button being disabled.
    if (!m_selected)
        co_return;
    // Copied before the await, so the page opened afterwards matches the mode that was passed on,
    // even if the other option is picked in the meantime.
    const DeviceUsageMode mode = *m_selected;
    QPointer<DeviceModeSetupScreen> alive(this);
    platform::Router *router = &m_router;
    // Awaited before the router moves, so an exception from setMode() ends the coroutine with this
    // page still in place.
    co_await DeviceProfile::instance().setMode(mode);
    if (alive == nullptr)
        co_return;
    router->go(mode == DeviceUsageMode::shared ? AppRoutes::sharedDeviceRegister
                                               : AppRoutes::login);
}
