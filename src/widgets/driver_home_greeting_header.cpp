/*
 * Lays out a greeting, a name and two round buttons, and keeps them current through setValues(),
 * the place where text, icon, spinner and enabled state change. A press on refresh just calls the
 * owner's callback; the header does not start the spinner itself but waits for setValues() with
 * refreshing set, and for another call with it cleared.
 */
#include "widgets/driver_home_greeting_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/office_style.h"
#include "widgets/session_app_switch.h"

namespace {

// A round button of white at 16 % on the band.
void styleGreetingCircleButton(QToolButton *button)
{
    // The 20 px radius below is half this size, which makes the button a circle; change both
    // together.
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 20px; background: %1; }")
            .arg(AppPalette::css(AppPalette::withOpacity(AppPalette::white, 0.16))));
}

} // namespace

DriverHomeGreetingHeader::DriverHomeGreetingHeader(std::function<void()> onRefresh, QWidget *parent)
    : QWidget(parent)
    , m_onRefresh(std::move(onRefresh))
{
    setObjectName(QStringLiteral("driverHomeGreetingHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, AppSpacing::lg, AppSpacing::lg, AppSpacing::md);
    auto *column = new QVBoxLayout;
    column->setSpacing(AppSpacing::xxs);
    m_greeting = new QLabel;
    m_greeting->setObjectName(QStringLiteral("greetingLabel"));
    DriverHomeVisual::applyGreeting(m_greeting);
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("driverNameLabel"));
    DriverHomeVisual::applyDriverName(m_name);
    column->addWidget(m_greeting);
    column->addWidget(m_name);
    row->addLayout(column, 1);

    m_switch = new SessionAppSwitchButton(AppPalette::white);
    styleGreetingCircleButton(m_switch);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    styleGreetingCircleButton(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        if (m_onRefresh)
            m_onRefresh();
    });
    // Centred on the button where the icon stands, shown instead of it while refreshing.
    auto *spinnerPlace = new QHBoxLayout(m_refresh);
    spinnerPlace->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressSpinner(18, 2, AppPalette::white);
    m_spinner->setObjectName(QStringLiteral("refreshSpinner"));
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinnerPlace->addWidget(m_spinner, 0, Qt::AlignCenter);
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    // Must come last, as it uses the labels, the button and the spinner made above. Until the
    // owner supplies values, the name reads "Driver 👋".
    setValues(QString(), QString(), false);
}

DriverHomeGreetingHeader::~DriverHomeGreetingHeader() = default;

void DriverHomeGreetingHeader::setValues(const QString &greeting, const QString &name,
                                         bool refreshing)
{
    m_greeting->setText(greeting);
    // Trimming serves the test alone: a name of two spaces becomes "Driver", while a real name is
    // shown with its spaces as given.
    const QString shown = name.trimmed().isEmpty() ? QStringLiteral("Driver") : name;
    m_name->setText(shown + QStringLiteral(" 👋"));
    // The icon goes while the spinner turns, since both occupy the centre of the button.
    m_refresh->setIcon(refreshing
                           ? QIcon()
                           : MaterialIcons::icon(QStringLiteral("refresh"), 22, AppPalette::white));
    m_spinner->setVisible(refreshing);
    m_refresh->setProperty("spinning", refreshing);
    // A header built without a callback keeps the button disabled even when idle.
    m_refresh->setEnabled(!refreshing && m_onRefresh != nullptr);
}

QString DriverHomeGreetingHeader::nameText() const
{
    return m_name->text();
}
