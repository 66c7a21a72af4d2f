#include "screens/device/device_mode_setup_screen.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include "app/app_routes.h"
#include "devices/device_profile.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"

namespace {

QPushButton *optionCard(const QString &title, const QString &description)
{
    auto *card = new QPushButton;
    card->setCheckable(true);
    card->setAccessibleName(title);
    card->setProperty("outlined", true);
    card->setStyleSheet(QStringLiteral(
        "QPushButton { background: #ffffff; border: 1px solid #D6EAF2; border-radius: 16px;"
        " text-align: left; padding: 12px; color: #1F2937; min-height: 64px; }"
        "QPushButton:checked { background: rgba(30, 136, 199, 0.08); border: 2px solid #1E88C7; "
        "}"));
    card->setText(title + QStringLiteral("\n") + description);
    return card;
}

QLabel *label(const QString &text, const char *style)
{
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    l->setStyleSheet(QString::fromUtf8(style));
    return l;
}

} // namespace

DeviceModeSetupScreen::DeviceModeSetupScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("DeviceModeSetupScreen { background: #F4F6F8; }"));
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *canvas = new QWidget;
    auto *canvasLayout = new QVBoxLayout(canvas);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setMaximumWidth(1080);
    card->setStyleSheet(
        QStringLiteral("QFrame#card { background: #ffffff; border-radius: 20px; }"));
    m_cardLayout = new QBoxLayout(QBoxLayout::TopToBottom, card);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);

    m_brandPanel = new QFrame;
    m_brandPanel->setStyleSheet(QStringLiteral(
        "QFrame { background: #1E88C7; border-radius: 20px; } QLabel { color: white; }"));
    auto *brand = new QVBoxLayout(m_brandPanel);
    brand->setContentsMargins(32, 32, 32, 32);
    brand->addWidget(label(QStringLiteral("PlimSorra"), "font-size: 34px; font-weight: 600;"));
    brand->addWidget(
        label(QStringLiteral("Vehicle checks, rotas and operations in one place."), ""));
    m_brandFooter = label(QStringLiteral("• Built for modern fleet operations"), "");
    brand->addWidget(m_brandFooter);

    auto *selection = new QWidget;
    auto *panel = new QVBoxLayout(selection);
    panel->setContentsMargins(32, 32, 32, 32);
    panel->setSpacing(12);
    panel->addWidget(
        label(QStringLiteral("Welcome to PlimSorra"), "color: #1E88C7; font-weight: 700;"));
    panel->addWidget(
        label(QStringLiteral("How will this device be used?"), "font-size: 24px; color: #1F2937;"));
    panel->addWidget(
        label(QStringLiteral("Choose how this device will be used. This setting stays on "
                             "the device until your office changes it for registered "
                             "company devices."),
              "color: #6B7280;"));
    m_personal = optionCard(QStringLiteral("Personal Driver Phone"),
                            QStringLiteral("Sign in with your email and password."));
    m_shared = optionCard(QStringLiteral("Shared Company Device"),
                          QStringLiteral("Drivers select their name — emails are not shown."));
    panel->addWidget(m_personal);
    panel->addWidget(m_shared);
    m_continue = new QPushButton(tr("Continue"));
    m_continue->setEnabled(false);
    panel->addWidget(m_continue);
    auto *byline
        = label(QStringLiteral("PlimSorra by Tovrelle Apps"), "color: #6B7280; font-size: 11px;");
    byline->setAlignment(Qt::AlignCenter);
    panel->addWidget(byline);

    m_cardLayout->addWidget(m_brandPanel, 5);
    m_cardLayout->addWidget(selection, 6);
    canvasLayout->addStretch();
    canvasLayout->addWidget(card, 0, Qt::AlignHCenter);
    canvasLayout->addStretch();
    scroll->setWidget(canvas);
    outer->addWidget(scroll);

    connect(m_personal, &QPushButton::clicked, this, [this] { select(DeviceUsageMode::personal); });
    connect(m_shared, &QPushButton::clicked, this, [this] { select(DeviceUsageMode::shared); });
    connect(m_continue, &QPushButton::clicked, this, [this] {
        platform::runDetached(continueWithSelection(), QStringLiteral("device mode setup"));
    });
    applyLayout(width());
}

DeviceModeSetupScreen::~DeviceModeSetupScreen() = default;

bool DeviceModeSetupScreen::isWideLayout() const
{
    return m_cardLayout->direction() == QBoxLayout::LeftToRight;
}

void DeviceModeSetupScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout(event->size().width());
}

void DeviceModeSetupScreen::applyLayout(int width)
{
    const bool wide = width >= wideLayoutWidth;
    m_cardLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_brandFooter->setVisible(wide);
}

void DeviceModeSetupScreen::select(DeviceUsageMode mode)
{
    m_selected = mode;
    m_personal->setChecked(mode == DeviceUsageMode::personal);
    m_shared->setChecked(mode == DeviceUsageMode::shared);
    m_continue->setEnabled(true);
}

QCoro::Task<> DeviceModeSetupScreen::continueWithSelection()
{
    if (!m_selected)
        co_return;
    const DeviceUsageMode mode = *m_selected;
    QPointer<DeviceModeSetupScreen> alive(this);
    co_await DeviceProfile::instance().setMode(mode);
    if (alive == nullptr)
        co_return;
    m_router.go(mode == DeviceUsageMode::shared ? AppRoutes::sharedDeviceRegister
                                                : AppRoutes::login);
}
