#include "widgets/office_page_header.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/router_view.h"

#include "widgets/flow_layout.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

OfficeHubPremiumHeadline::OfficeHubPremiumHeadline(const QString &title, const QString &subtitle,
                                                   bool onBrand, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeHeadline"));
    // The desktop build is always wide; compact headlines belong to phone layouts, whatever
    // ground they are drawn on.
    const bool wide = OfficeShellScope::useDesktopChrome(parent);
    auto *titleLabel = new QLabel(title);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setObjectName(QStringLiteral("headlineTitleLabel"));
    QFont titleFont = OfficeFonts::font(onBrand && wide ? 36 : 28, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, onBrand && wide ? -0.6 : -0.4);
    titleLabel->setFont(titleFont);
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText,
                          onBrand ? OfficePalette::white : OfficePalette::ink);
    titleLabel->setPalette(titlePalette);

    QLabel *subtitleLabel = nullptr;
    if (!subtitle.trimmed().isEmpty()) {
        subtitleLabel = new QLabel(subtitle);
        subtitleLabel->setObjectName(QStringLiteral("headlineSubtitleLabel"));
        subtitleLabel->setWordWrap(true);
        OfficeFonts::apply(subtitleLabel, wide ? 18 : 16, onBrand ? QFont::Medium : QFont::Normal,
                           onBrand ? OfficePalette::withOpacity(OfficePalette::white, 0.9)
                                   : OfficePalette::slate);
    }

    const int above = onBrand ? (wide ? 8 : 4) : 0;
    const int below = wide ? 10 : 4;
    if (wide) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, above, 0, below);
        layout->setSpacing(20);
        layout->addWidget(titleLabel, 0, Qt::AlignBaseline);
        if (subtitleLabel)
            layout->addWidget(subtitleLabel, 1, Qt::AlignBaseline);
        else
            layout->addStretch(1);
    } else {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, above, 0, below);
        layout->setSpacing(6);
        layout->addWidget(titleLabel);
        if (subtitleLabel)
            layout->addWidget(subtitleLabel);
    }
}

OfficeHubPremiumHeadline::~OfficeHubPremiumHeadline() = default;

QPushButton *officeBackButton(QWidget *parent)
{
    auto *back = new QPushButton(
        MaterialIcons::icon(QStringLiteral("arrow_back"), 18, OfficePalette::brandBlue),
        QStringLiteral("Back"), parent);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setProperty("variant", QStringLiteral("text"));
    back->setCursor(Qt::PointingHandCursor);
    platform::ui::markBackControl(back);
    QObject::connect(back, &QPushButton::clicked, back, [] { OfficeNavigation::back(); });
    return back;
}

OfficePremiumPageHeader::OfficePremiumPageHeader(Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officePageHeader"));
    m_onBrand = options.onBrand.value_or(OfficeShellScope::useOnBrandChrome(parent));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (options.leading) {
        layout->addWidget(options.leading, 0, Qt::AlignLeft);
        layout->addSpacing(4);
    }
    layout->addWidget(
        new OfficeHubPremiumHeadline(options.title, options.subtitle, m_onBrand, this));
    if (!options.actions.isEmpty()) {
        if (options.gapBeforeActions)
            layout->addSpacing(8);
        auto *actions = new QWidget;
        actions->setObjectName(QStringLiteral("headerActionsRow"));
        auto *flow = new FlowLayout(actions, 8, 8, Qt::AlignRight);
        const QColor iconColor = m_onBrand ? OfficePalette::white : OfficePalette::ink;
        for (QWidget *action : std::as_const(options.actions)) {
            if (auto *button = qobject_cast<QAbstractButton *>(action)) {
                button->setIconSize(QSize(26, 26));
                QPalette palette = button->palette();
                palette.setColor(QPalette::ButtonText, iconColor);
                button->setPalette(palette);
            }
            flow->addWidget(action);
        }
        layout->addWidget(actions);
    }
}

OfficePremiumPageHeader::~OfficePremiumPageHeader() = default;
