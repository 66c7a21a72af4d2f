#include "widgets/office_page_header.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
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
    // A phone's title wraps rather than run past the window (an announcement's, say).
    titleLabel->setWordWrap(!wide);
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
    m_title = titleLabel;
    m_subtitle = subtitleLabel;
    m_wide = wide;
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, above, 0, below);
    // The headline's own minimum (its title's) lets its parent narrow it below the row.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_layout->addWidget(titleLabel);
    if (subtitleLabel)
        m_layout->addWidget(subtitleLabel);
    else
        m_layout->addStretch(1);
    m_inRow = false;
    arrange(wide);
}

int OfficeHubPremiumHeadline::rowWidth() const
{
    // The title whole and room for a few words of the line beside it.
    return m_title->sizeHint().width() + 20 + (m_subtitle ? 160 : 0);
}

void OfficeHubPremiumHeadline::arrange(bool inRow)
{
    if (inRow == m_inRow)
        return;
    m_inRow = inRow;
    m_layout->setDirection(inRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(inRow ? 20 : 6);
    m_layout->setAlignment(m_title, inRow ? Qt::AlignBaseline : Qt::Alignment());
    if (m_subtitle) {
        m_layout->setStretchFactor(m_subtitle, inRow ? 1 : 0);
        m_layout->setAlignment(m_subtitle, inRow ? Qt::AlignBaseline : Qt::Alignment());
    }
}

void OfficeHubPremiumHeadline::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Title and line side by side on a wide page; one over the other where the row would not
    // hold them, a narrow window's or a phone's.
    arrange(m_wide && OfficeShellScope::useDesktopChrome(this)
            && event->size().width() >= rowWidth());
}

QSize OfficeHubPremiumHeadline::minimumSizeHint() const
{
    // Never wider than its title: the line goes under it where the row is short.
    const QMargins margins = m_layout->contentsMargins();
    int height = m_title->sizeHint().height();
    if (m_subtitle)
        height += 6 + m_subtitle->minimumSizeHint().height();
    return QSize(m_title->minimumSizeHint().width(), height + margins.top() + margins.bottom());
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
