#include "widgets/mock_mode_banner.h"

#include <QLabel>
#include <QVBoxLayout>

#include "account/driver_login_identity.h"
#include "backend/demo_mode.h"

MockModeBanner::MockModeBanner(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("mockModeBanner"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (const std::optional<DemoSignInDetails> signIn = DemoMode::signIn()) {
        m_band = new QLabel(textFor(*signIn), this);
        m_band->setObjectName(QStringLiteral("mockModeBand"));
        m_band->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_band->setWordWrap(true);
        m_band->setStyleSheet(QStringLiteral(
            "QLabel#mockModeBand { background: #FFF4CE; color: #5C4400; padding: 6px 12px; "
            "border-bottom: 1px solid #E8D48A; }"));
        m_layout->addWidget(m_band);
    }
    setChild(child);
}

void MockModeBanner::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        m_layout->addWidget(child, 1);
}

QString MockModeBanner::bannerText() const
{
    return m_band ? m_band->text() : QString();
}

QString MockModeBanner::textFor(const DemoSignInDetails &signIn, TargetPlatform platform)
{
    const QString office
        = QStringLiteral("Office sign-in: %1, password %2").arg(signIn.email, signIn.password);
    QString driver;
    if (!signIn.driverEmail.isEmpty()) {
        // A driver types a username, which the app turns into an address at the build's driver
        // domain: a demo driver at that domain is given by the username that works.
        const QString domainSuffix = QLatin1Char('@') + DriverLoginIdentity::loginDomain();
        const QString login = signIn.driverEmail.endsWith(domainSuffix, Qt::CaseInsensitive)
            ? QStringLiteral("username ")
                + signIn.driverEmail.left(signIn.driverEmail.size() - domainSuffix.size())
            : signIn.driverEmail;
        driver
            = QStringLiteral("Driver sign-in: %1, password %2").arg(login, signIn.driverPassword);
    }
    // Both sign-ins on every build, the build's own app first: a phone signs in to either.
    QStringList parts{office};
    if (!driver.isEmpty()) {
        if (platform == TargetPlatform::phone)
            parts.prepend(driver);
        else
            parts.append(driver);
    }
    QString text = QStringLiteral("Demo mode: sample data kept on this computer. ")
        + parts.join(QStringLiteral(". "));
    // What the other sign-in pages ask for: an invite to join with, a code to register a tablet.
    if (!signIn.inviteCode.isEmpty())
        text += QStringLiteral(". Invite code: %1").arg(signIn.inviteCode);
    if (!signIn.setupCode.isEmpty())
        text += QStringLiteral(". Shared-device setup code: %1").arg(signIn.setupCode);
    return text;
}
