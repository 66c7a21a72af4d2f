/*
 * Builds the frame around a sign-in form in two arrangements and moves one form column between
 * them as the width changes. The constructor puts a desktop canvas and a compact canvas on a
 * stacked layout, each with a slot for the column, and ends with applyChrome, which fills one
 * slot. resizeEvent asks again with the new width, and applyChrome returns early while the answer
 * is the same. Because the column is moved and not rebuilt, text typed in the form survives a
 * switch. applyChrome also sets the page's style sheet, from which the buttons inside get their
 * height.
 */
#include "screens/auth/auth_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/office_dashboard_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace P = AppPalette;

namespace {

// The wide brand card, painted rather than styled: a style sheet's one-sided border on a
// rounded frame bends round the corners as thin arcs, where the stripe should be cut off by them.
class AuthBrandCard final : public QFrame
{
public:
    static constexpr int kStripe = 6;
    static constexpr qreal kRadius = 20;

    AuthBrandCard() = default;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(card, P::paleBlue);
        // The clip has to be in place before the stripe is painted. With a stripe of 6 and a
        // radius of 20, the stripe's right edge meets the curve about 5.7 below the top (20 minus
        // the root of 20² - 14²), and what lies outside that curve is cut away.
        painter.setClipPath(card);
        painter.fillRect(QRect(0, 0, kStripe, height()), P::brandBlue);
    }
};

// The product's name and lines: a light-blue card with a brand stripe (wide), or the name and
// first line centred (compact).
QWidget *brandPanel(bool compact)
{
    // The panel has no parent yet and gets one when the caller adds it to a layout. The compact
    // variant is a plain QFrame, so it paints no card or stripe.
    QFrame *panel = compact ? new QFrame : new AuthBrandCard;
    panel->setObjectName(compact ? QStringLiteral("authBrandPanelCompact")
                                 : QStringLiteral("authBrandPanel"));
    auto *layout = new QVBoxLayout(panel);
    auto *name = OfficeFonts::wrappedLabel(QStringLiteral("PlimSorra"), compact ? 32 : 44,
                                           AppWeight::bold, P::brandBlue);
    auto *line
        = OfficeFonts::wrappedLabel(QStringLiteral("Vehicle operations made simpler."),
                                    compact ? 15 : AppType::title, AppWeight::semiBold, P::ink);
    if (compact) {
        layout->setContentsMargins(0, AppSpacing::sm, 0, AppSpacing::sm);
        layout->setSpacing(AppSpacing::xs);
        name->setAlignment(Qt::AlignHCenter);
        line->setAlignment(Qt::AlignHCenter);
        layout->addWidget(name);
        layout->addWidget(line);
        return panel;
    }
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(AppSpacing::md);
    // This stretch and the one after the texts share the spare height, which keeps the texts in
    // the middle of a tall card.
    layout->addStretch();
    layout->addWidget(name);
    layout->addWidget(line);
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Checks, rotas, fleet and compliance in one place for "
                       "your operation."),
        AppType::bodyLarge, AppWeight::regular, P::slate));
    layout->addStretch();
    return panel;
}

// With a resizable widget the content follows the viewport's size but does not shrink below its
// own minimum, so a bar set to appear as needed shows only when that minimum is wider than the
// viewport. The viewport paints no background of its own, which leaves the colour to the canvas
// inside it.
QScrollArea *scrollArea(Qt::ScrollBarPolicy horizontal)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(horizontal);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

} // namespace

AuthFormSurface::AuthFormSurface(QWidget *parent)
    : QFrame(parent)
    , m_body(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("authFormSurface"));
    // The selector names the object because QLabel is a QFrame too: a bare QFrame rule would put
    // the border and background on the labels inside the card as well.
    setStyleSheet(QStringLiteral("QFrame#authFormSurface { background: %1; border: 1px solid %2; "
                                 "border-radius: 20px; }")
                      .arg(P::css(P::white), P::css(P::borderBlue)));
    m_body->setContentsMargins(28, 28, 28, 28);
    m_body->setSpacing(AppSpacing::md);
}

AuthFormSurface::~AuthFormSurface() = default;

AuthBackButton::AuthBackButton(const QString &label, QWidget *parent)
    : QPushButton(MaterialIcons::icon(QStringLiteral("arrow_back"), 18, P::slate), label, parent)
{
    setProperty("variant", QStringLiteral("text"));
    // A widget's own sheet wins over its ancestors' where they conflict. No min-height is set
    // here, so the height rule from AuthPage still applies to this button.
    setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 0 8px; }"
                                 "QPushButton:disabled { color: %2; }")
                      .arg(P::css(P::slate), P::css(P::grey)));
    setCursor(Qt::PointingHandCursor);
}

AuthBackButton::~AuthBackButton() = default;

QColor AuthPage::workspace()
{
    return P::workspace;
}

// compactPhone counts only without desktop chrome: (true, true) still gives 540.
int AuthPage::contentWidthLimit(bool desktopChrome, bool compactPhone)
{
    if (desktopChrome)
        return 540;
    return compactPhone ? 480 : 520;
}

bool AuthPage::usesCompactPhoneMeasure(bool desktopChrome, TargetPlatform platform)
{
    return platform == TargetPlatform::phone && !desktopChrome;
}

int AuthPage::buttonMinHeight(bool compactPhone)
{
    return compactPhone ? 48 : 42;
}

// Both arrangements are built up front, and m_column belongs to neither until applyChrome runs.
// Unlike back and trailing, content is added without a null check, so a widget must be passed.
AuthPage::AuthPage(QWidget *back, QWidget *content, QWidget *trailing, QWidget *parent,
                   TargetPlatform platform)
    : QWidget(parent)
    , m_platform(platform)
    , m_stack(new QStackedLayout(this))
    , m_column(new QWidget)
    , m_desktopScroll(scrollArea(Qt::ScrollBarAsNeeded))
    , m_desktopFrame(new QWidget)
    , m_desktopColumnSlot(new QVBoxLayout)
    , m_compactScroll(scrollArea(Qt::ScrollBarAlwaysOff))
    , m_compactColumnSlot(new QVBoxLayout)
{
    setObjectName(QStringLiteral("authPage"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);

    // The form column: back control, content, trailing element.
    m_column->setObjectName(QStringLiteral("authContentColumn"));
    auto *column = OfficeLayouts::column(m_column, 12);
    if (back != nullptr)
        column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(content);
    if (trailing != nullptr) {
        column->addSpacing(AppSpacing::sm);
        column->addWidget(trailing);
    }

    // Desktop chrome: brand panel and form column side by side in a frame of 900 to 1280.
    auto *desktopCanvas = new QWidget;
    desktopCanvas->setObjectName(QStringLiteral("authCanvas"));
    // In a viewport 800 wide the canvas stays at 900, and the outer scroll area offers the
    // remaining 100 sideways.
    desktopCanvas->setMinimumWidth(desktopFrameMinWidth);
    auto *centring = OfficeLayouts::row(desktopCanvas);
    m_desktopFrame->setObjectName(QStringLiteral("authDesktopFrame"));
    m_desktopFrame->setMaximumWidth(desktopFrameMaxWidth);
    auto *frame = new QHBoxLayout(m_desktopFrame);
    frame->setContentsMargins(AppSpacing::xxl, AppSpacing::xxl, AppSpacing::xxl, AppSpacing::xxl);
    frame->setSpacing(AppSpacing::xxl);
    // The stretch factors 5 and 6 divide the width left after margins and gap: 1100 would give the
    // card 500 and the form area 600, in which the form column still stops at 540.
    frame->addWidget(brandPanel(false), 5);
    // The form has a scroll area of its own, so a tall form scrolls while the brand card stays in
    // place.
    auto *formScroll = scrollArea(Qt::ScrollBarAlwaysOff);
    auto *formArea = new QWidget;
    formArea->setObjectName(QStringLiteral("authCanvas"));
    auto *formAreaLayout = OfficeLayouts::row(formArea);
    // The two stretches take index 0 and 1. applyChrome inserts the column at index 1, between
    // them, which centres it vertically; adding or removing an item here would break that index.
    m_desktopColumnSlot->addStretch();
    m_desktopColumnSlot->addStretch();
    // A layout has no maximum width, so the slot sits in a widget that carries the limit.
    auto *formColumn = new QWidget;
    formColumn->setMaximumWidth(contentWidthLimit(true, false));
    formColumn->setLayout(m_desktopColumnSlot);
    formAreaLayout->addWidget(formColumn);
    formScroll->setWidget(formArea);
    frame->addWidget(formScroll, 6);
    // A box layout centres a widget whose maximum is smaller than the room it gets, so beyond 1280
    // the spare width falls on both sides.
    centring->addWidget(m_desktopFrame);
    m_desktopScroll->setWidget(desktopCanvas);
    m_stack->addWidget(m_desktopScroll);

    // Otherwise: one column, top aligned, the compact brand panel above the form.
    auto *compactCanvas = new QWidget;
    compactCanvas->setObjectName(QStringLiteral("authCanvas"));
    auto *compactCentring = new QHBoxLayout(compactCanvas);
    auto *compactColumn = new QWidget;
    compactColumn->setObjectName(QStringLiteral("authCompactColumn"));
    // Kept because its width limit depends on the platform and is set in applyChrome.
    m_compactColumn = compactColumn;
    auto *compactLayout = new QVBoxLayout(compactColumn);
    compactLayout->setContentsMargins(AppSpacing::lg, AppSpacing::lg, AppSpacing::lg,
                                      AppSpacing::lg);
    compactLayout->addWidget(brandPanel(true));
    compactLayout->addLayout(m_compactColumnSlot);
    compactLayout->addStretch();
    compactCentring->addWidget(compactColumn);
    m_compactScroll->setWidget(compactCanvas);
    m_stack->addWidget(m_compactScroll);

    // This call comes last because applyChrome uses the compact column, both slots and both scroll
    // areas. The width is only provisional before the page is laid out; resizeEvent corrects the
    // choice.
    applyChrome(OfficeDashboardLayout::useDesktopChrome(width(), m_platform));
}

AuthPage::~AuthPage() = default;

void AuthPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyChrome(OfficeDashboardLayout::useDesktopChrome(event->size().width(), m_platform));
}

void AuthPage::applyChrome(bool desktop)
{
    // m_desktopChrome starts as false, so without m_chromeSet a first call with false would return
    // here and leave the column in no slot. The early return also spares the page a new style
    // sheet on every resize.
    if (m_chromeSet && desktop == m_desktopChrome)
        return;
    m_chromeSet = true;
    m_desktopChrome = desktop;
    const bool compactPhone = usesCompactPhoneMeasure(desktop, m_platform);
    m_compactColumn->setMaximumWidth(contentWidthLimit(false, compactPhone));
    // Buttons of 48 are the phone's touch size; on a desk the form keeps to 42.
    // The outline is drawn inside the height, so outlined and filled buttons stand alike.
    const int buttonHeight = buttonMinHeight(compactPhone);
    // A style sheet's min-height leaves out the border, so outlined buttons ask for 2 less: 46
    // plus two borders of 1 makes 48, and 40 plus 2 makes 42.
    setStyleSheet(QStringLiteral("QWidget#authPage, QWidget#authCanvas { background: %1; }"
                                 "QPushButton { min-height: %3px; }"
                                 "QPushButton[variant=\"outlined\"] { border: 1px solid %2; "
                                 "min-height: %4px; }")
                      .arg(P::css(workspace()), P::css(P::borderBlue))
                      .arg(buttonHeight)
                      .arg(buttonHeight - 2));
    if (desktop) {
        // Adding the column to a layout takes it out of the one it was in. The slot it leaves
        // keeps its stretches, so index 1 is right again at the next switch.
        m_desktopColumnSlot->insertWidget(1, m_column);
        m_stack->setCurrentWidget(m_desktopScroll);
    } else {
        m_compactColumnSlot->addWidget(m_column);
        m_stack->setCurrentWidget(m_compactScroll);
    }
}
