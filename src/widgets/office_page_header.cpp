/*
 * Builds the top of an office page: a back control, a headline that is a row or a stack depending
 * on its width, and a header that sets that headline above its actions. The header's constructor
 * settles the variant first, because the variant may override the caller's gap and ground. The
 * ground then colours both the headline and the actions. After construction only the headline goes
 * on adapting, through its resize event; the header's ground and its buttons' tint stay as they
 * were built.
 */
#include "widgets/office_page_header.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "platform/ui/router_view.h"

#include "widgets/flow_layout.h"
#include "widgets/office_overlay_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

// Title and subtitle are built once, and later resizes only move them. The large 36 size with its
// tighter letter spacing needs both the brand ground and desktop chrome; other headlines take
// AppType::headline. The chrome is asked of the parent, as the headline itself is still under
// construction.
OfficeHubPremiumHeadline::OfficeHubPremiumHeadline(const QString &title, const QString &subtitle,
                                                   bool onBrand, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeHeadline"));
    // The desktop build is always wide; compact headlines belong to phone layouts, whatever
    // ground they are drawn on.
    const bool wide = OfficeShellScope::useDesktopChrome(parent);
    auto *titleLabel = new QLabel(title);
    // Plain text shows markup characters in a title as typed instead of reading them as rich text.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setObjectName(QStringLiteral("headlineTitleLabel"));
    QFont titleFont = OfficeFonts::font(onBrand && wide ? 36 : AppType::headline, AppWeight::bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, onBrand && wide ? -0.6 : -0.4);
    titleLabel->setFont(titleFont);
    // A phone's title wraps rather than run past the window (an announcement's, say).
    titleLabel->setWordWrap(!wide);
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, onBrand ? AppPalette::white : AppPalette::ink);
    titleLabel->setPalette(titlePalette);

    QLabel *subtitleLabel = nullptr;
    // A subtitle of spaces alone counts as none. m_subtitle then stays null, and the other methods
    // test for that.
    if (!subtitle.trimmed().isEmpty()) {
        subtitleLabel = new QLabel(subtitle);
        subtitleLabel->setObjectName(QStringLiteral("headlineSubtitleLabel"));
        subtitleLabel->setWordWrap(true);
        OfficeFonts::apply(
            subtitleLabel, wide ? 18 : 16, onBrand ? AppWeight::medium : AppWeight::regular,
            onBrand ? AppPalette::withOpacity(AppPalette::white, 0.9) : AppPalette::slate);
    }

    // Wide on the band gives 8 above and 10 below; compact on the workspace gives 0 and 4.
    // minimumSizeHint() reads these margins back from the layout.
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
    // The member starts out true, so without this line arrange(true) would return early and a wide
    // headline would stay stacked. False matches the top-to-bottom direction the layout was just
    // given.
    m_inRow = false;
    arrange(wide);
}

// The least width at which title and subtitle share a row: a title 300 wide with a subtitle needs
// 300 + 20 + 160 = 480, so at 479 the subtitle goes below. The 20 is the row spacing arrange()
// sets. The title's size hint is its full text width here, as resizeEvent() asks only for wide
// headlines, whose title does not wrap.
int OfficeHubPremiumHeadline::rowWidth() const
{
    // The title whole and room for a few words of the line beside it.
    return m_title->sizeHint().width() + 20 + (m_subtitle ? 160 : 0);
}

// Turns the one layout between row and stack instead of building another. Both labels must already
// be in the layout, since alignment and stretch are set on their items. An unchanged arrangement
// returns at once, so a resize that crosses no limit causes no new layout pass from here.
void OfficeHubPremiumHeadline::arrange(bool inRow)
{
    if (inRow == m_inRow)
        return;
    m_inRow = inRow;
    m_layout->setDirection(inRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(inRow ? 20 : 6);
    m_layout->setAlignment(m_title, inRow ? Qt::AlignBaseline : Qt::Alignment());
    if (m_subtitle) {
        // In a row the subtitle takes all width the title leaves and wraps within it; stacked, it
        // claims no extra height.
        m_layout->setStretchFactor(m_subtitle, inRow ? 1 : 0);
        m_layout->setAlignment(m_subtitle, inRow ? Qt::AlignBaseline : Qt::Alignment());
    }
}

// Corrects the constructor's first arrangement, which was chosen before any width was known.
// m_wide is fixed at construction, so a headline built compact never becomes a row, however wide
// it grows.
void OfficeHubPremiumHeadline::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Title and line side by side on a wide page; one over the other where the row would not
    // hold them, a narrow window's or a phone's.
    arrange(m_wide && OfficeShellScope::useDesktopChrome(this)
            && event->size().width() >= rowWidth());
}

// The height is that of the stack even while the two stand in a row, so there is room when the
// width shrinks. A title 40 high, a subtitle 20 high and margins of 0 and 10 give 40 + 6 + 20 + 10
// = 76.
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
        MaterialIcons::icon(QStringLiteral("arrow_back"), 18, AppPalette::brandBlue),
        QStringLiteral("Back"), parent);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(QStringLiteral("Back"));
    // officeHeaderActionIsFilled() reads this property too: as an action on the brand band the
    // button counts as unfilled and is tinted.
    back->setProperty("variant", QStringLiteral("text"));
    back->setCursor(Qt::PointingHandCursor);
    platform::ui::markBackControl(back);
    QObject::connect(back, &QPushButton::clicked, back, [] { OfficeNavigation::back(); });
    return back;
}

namespace {
// A filled button carries its own ground; text and icon buttons lie on the header's.
bool officeHeaderActionIsFilled(const QAbstractButton *button)
{
    const auto *push = qobject_cast<const QPushButton *>(button);
    if (!push || push->isFlat())
        return false;
    const QString variant = push->property("variant").toString();
    return variant != QLatin1String("text") && variant != QLatin1String("outlined");
}

// The action's icon and text drawn in the colour, so that they show on the brand band.
void officeHeaderTintAction(QAbstractButton *button, const QColor &color)
{
    const QIcon icon = button->icon();
    if (!icon.isNull()) {
        QPixmap pixmap = icon.pixmap(button->iconSize());
        if (!pixmap.isNull()) {
            QPainter painter(&pixmap);
            // SourceIn keeps the icon's transparency and replaces its colour, so the shape
            // survives in the one colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(pixmap.rect(), color);
            painter.end();
            button->setIcon(QIcon(pixmap));
        }
    }
    // Its own sheet may be bare declarations or rules: the colour is added in the same form.
    const QString sheet = button->styleSheet();
    const QString colour = AppPalette::css(color);
    // Bare "padding: 4px" becomes "padding: 4px; color: ...;", while a sheet with braces gets a
    // rule appended, as a loose declaration after a rule would not parse.
    if (sheet.contains(QLatin1Char('{')))
        button->setStyleSheet(sheet
                              + QStringLiteral(" QAbstractButton { color: %1; }").arg(colour));
    else
        button->setStyleSheet((sheet.isEmpty() ? QString() : sheet + QStringLiteral("; "))
                              + QStringLiteral("color: %1;").arg(colour));
}
} // namespace

namespace {
// A null page gives a "Back" button with no click handler; the header's editorLeadingButton() lets
// the caller reach it. With a page, the page is the receiver, so the connection ends when either
// of them is destroyed.
QPushButton *officeEditorLeadingButton(OfficeOverlayPage *page)
{
    const bool close = page != nullptr && page->showsClose();
    auto *leading = new QPushButton(close ? QStringLiteral("Close") : QStringLiteral("Back"));
    leading->setObjectName(QStringLiteral("editorLeadingButton"));
    leading->setIcon(MaterialIcons::icon(
        close ? QStringLiteral("close") : QStringLiteral("arrow_back"), 18, AppPalette::brandBlue));
    leading->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 10px; min-height: 32px; padding: 0 %4px;"
                       " font-weight: 600; }")
            .arg(AppPalette::css(AppPalette::white), AppPalette::css(AppPalette::brandBlue),
                 AppPalette::css(AppPalette::borderBlue))
            .arg(AppSpacing::md));
    if (page != nullptr)
        QObject::connect(leading, &QPushButton::clicked, page, &OfficeOverlayPage::requestDismiss);
    return leading;
}
} // namespace

OfficePageHeader::OfficePageHeader(Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officePageHeader"));
    switch (options.variant) {
    case Variant::page:
        break;
    // Gap and ground given by the caller are overwritten here; the editor variant does the same.
    // Only the page variant keeps them.
    case Variant::wideOnWorkspace:
        options.gapBeforeActions = options.compact;
        options.onBrand = options.compact && OfficeShellScope::useOnBrandChrome(parent);
        break;
    case Variant::editor:
        m_editorLeading = officeEditorLeadingButton(options.editorPage);
        // Prepending puts the button first in the row and means an editor header has an actions
        // row even when the caller gives no actions.
        options.actions.prepend(m_editorLeading);
        options.gapBeforeActions = options.compact;
        options.onBrand = false;
        break;
    }
    // Must follow the switch, which may have set the flag. Only a flag still empty falls back to
    // the shell's ground.
    m_onBrand = options.onBrand.value_or(OfficeShellScope::useOnBrandChrome(parent));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (options.leading) {
        layout->addWidget(options.leading, 0, Qt::AlignLeft);
        layout->addSpacing(AppSpacing::xs);
    }
    layout->addWidget(
        new OfficeHubPremiumHeadline(options.title, options.subtitle, m_onBrand, this));
    if (!options.actions.isEmpty()) {
        if (options.gapBeforeActions)
            layout->addSpacing(AppSpacing::sm);
        auto *actions = new QWidget;
        actions->setObjectName(QStringLiteral("headerActionsRow"));
        auto *flow = new FlowLayout(actions, 8, 8, Qt::AlignRight);
        const QColor iconColor = m_onBrand ? AppPalette::white : AppPalette::ink;
        for (QWidget *action : std::as_const(options.actions)) {
            if (auto *button = qobject_cast<QAbstractButton *>(action)) {
                // The size has to be set before the tint, which paints the icon at the button's
                // current icon size.
                button->setIconSize(QSize(26, 26));
                QPalette palette = button->palette();
                palette.setColor(QPalette::ButtonText, iconColor);
                button->setPalette(palette);
                // The palette alone does not decide the colour of a button with a style sheet, so
                // unfilled buttons on the band are tinted as well. Filled ones keep their own
                // look.
                if (m_onBrand && !officeHeaderActionIsFilled(button))
                    officeHeaderTintAction(button, iconColor);
            }
            flow->addWidget(action);
        }
        layout->addWidget(actions);
    }
}

OfficePageHeader::~OfficePageHeader() = default;
