/*
 * Builds the header, titled cards, fact rows, switch rows and two-column body that the settings,
 * compliance and availability subpages share. A constructor reads its options once and lays out
 * child widgets from them. The family picks margins, fonts and the kind of card, and decides which
 * optional parts are used; a part the family has no place for is left out. Widgets passed in come
 * to belong to the view whose layout they are added to.
 */
#include "widgets/office_subpage_chrome.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {
QFrame *divider()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("rowDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    return line;
}

// The new half becomes the parent of the views. The closing stretch takes the height left over, so
// a short half keeps its views together at the top instead of spreading them out.
QWidget *stacked(const QList<QWidget *> &views)
{
    auto *half = new QWidget;
    auto *layout = new QVBoxLayout(half);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);
    for (QWidget *view : views)
        layout->addWidget(view);
    layout->addStretch(1);
    return half;
}
} // namespace

QWidget *officeSubpageHeader(const QString &title, const QString &subtitle,
                             const QList<QWidget *> &actions, bool compact, bool desktop,
                             QWidget *parent)
{
    OfficePageHeader::Options options;
    options.title = title;
    options.subtitle = subtitle;
    options.actions = actions;
    options.gapBeforeActions = compact || desktop;
    // Read once, from where the parent stands at this moment and not from the compact flag, so the
    // parent should already be in its place under the shell when the header is made.
    options.onBrand = OfficeShellScope::useOnBrandChrome(parent);
    return new OfficePageHeader(std::move(options), parent);
}

OfficeSubpageSection::OfficeSubpageSection(Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("subpageSection"));
    // Head, divider and child sit in a body without margins or spacing, so the divider runs across
    // its full width; the head and the child's holder bring their own margins.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("sectionHead"));
    auto *headRow = new QHBoxLayout(head);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xs);
    auto *title = new QLabel(options.title);
    title->setObjectName(QStringLiteral("sectionTitleLabel"));
    title->setWordWrap(true);
    texts->addWidget(title);
    if (options.family == OfficeSubpageFamily::compliance) {
        headRow->setContentsMargins(AppSpacing::lg, 14, AppSpacing::lg, 14);
        head->setAttribute(Qt::WA_StyledBackground);
        // The id selector keeps the pale band on the head itself; a bare background rule would
        // also apply to the labels inside it.
        head->setStyleSheet(QStringLiteral("#sectionHead { background: %1; }")
                                .arg(AppPalette::css(AppPalette::paleBlue)));
        OfficeFonts::apply(title, 18, AppWeight::bold, AppPalette::ink);
    } else {
        headRow->setContentsMargins(14, 10, 14, 10);
        OfficeFonts::apply(title, AppType::body, AppWeight::bold, AppPalette::ink);
        if (options.family == OfficeSubpageFamily::settings && !options.subtitle.isEmpty()) {
            auto *subtitle = new QLabel(options.subtitle);
            subtitle->setObjectName(QStringLiteral("sectionSubtitleLabel"));
            subtitle->setWordWrap(true);
            OfficeFonts::apply(subtitle, AppType::caption, AppWeight::regular, AppPalette::slate);
            texts->addWidget(subtitle);
        }
    }
    headRow->addLayout(texts, 1);
    // The texts' stretch of 1 holds the button at the right edge. For another family the button is
    // not added and keeps the parent it had.
    if (options.family == OfficeSubpageFamily::settings && options.trailing)
        headRow->addWidget(options.trailing, 0, Qt::AlignVCenter);
    column->addWidget(head);
    column->addWidget(divider());
    // A section without a child ends at the divider. Compliance content reaches the body's edges,
    // as childPadding is ignored for that family.
    if (options.child) {
        auto *holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(
            options.family == OfficeSubpageFamily::compliance ? QMargins() : options.childPadding);
        holderLayout->addWidget(options.child);
        column->addWidget(holder);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (options.family == OfficeSubpageFamily::compliance)
        layout->addWidget(new OfficeDashboardSurfaceCard(body, QMargins()));
    else
        layout->addWidget(new OfficeHubSurfaceCard(body, QMargins(), false, 20));
}

OfficeSubpageSection::~OfficeSubpageSection() = default;

int OfficeFactRow::labelWidth(OfficeSubpageFamily family)
{
    return family == OfficeSubpageFamily::availability ? 160 : 150;
}

OfficeFactRow::OfficeFactRow(Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("factRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    const int vertical = options.roomy ? 10 : 8;
    row->setContentsMargins(14, vertical, 14, vertical);
    row->setSpacing(0);
    auto *label = new QLabel(options.label);
    label->setObjectName(QStringLiteral("factLabel"));
    label->setFixedWidth(labelWidth(options.family));
    label->setWordWrap(true);
    OfficeFonts::apply(label, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    auto *value = new QLabel(options.value);
    value->setObjectName(QStringLiteral("factValueLabel"));
    value->setWordWrap(true);
    // Outside the settings family a given colour is ignored; within it, a missing one falls back
    // to ink.
    const QColor valueColor = options.family == OfficeSubpageFamily::settings
        ? options.valueColor.value_or(AppPalette::ink)
        : AppPalette::ink;
    OfficeFonts::apply(value, AppType::body, AppWeight::regular, valueColor);
    // Held to the top, the label stays beside the first line when the value wraps to several.
    row->addWidget(label, 0, Qt::AlignTop);
    row->addWidget(value, 1);
    if (options.family == OfficeSubpageFamily::availability && options.trailing) {
        row->addSpacing(AppSpacing::sm);
        row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    if (options.divider)
        column->addWidget(divider());
}

OfficeFactRow::~OfficeFactRow() = default;

OfficeSwitchRow::OfficeSwitchRow(Options options, QWidget *parent)
    : QWidget(parent)
    , m_toggle(new QCheckBox)
{
    setObjectName(QStringLiteral("switchRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    const bool compliance = options.family == OfficeSubpageFamily::compliance;
    // Compliance rows ignore roomy and keep 8 above and below; the other families get 6 when roomy
    // and 4 when not.
    const int vertical = compliance ? 8 : (options.roomy ? 6 : 4);
    row->setContentsMargins(14, vertical, 8, vertical);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *title = new QLabel(options.title);
    title->setObjectName(QStringLiteral("switchTitleLabel"));
    title->setWordWrap(true);
    OfficeFonts::apply(title, 14, compliance ? AppWeight::semiBold : AppWeight::regular,
                       AppPalette::ink);
    texts->addWidget(title);
    if (compliance && !options.subtitle.isEmpty()) {
        auto *subtitle = new QLabel(options.subtitle);
        subtitle->setWordWrap(true);
        OfficeFonts::apply(subtitle, AppType::caption, AppWeight::regular, AppPalette::slate);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    m_toggle->setObjectName(QStringLiteral("switchToggle"));
    // Set before the signal is connected, so the starting value is not reported as a change.
    // Afterwards onChanged hears of a change made in code through toggle() as well as of a click.
    m_toggle->setChecked(options.value);
    // The check box has no text of its own, since the title is a separate label; without this name
    // a screen reader could not tell what it switches.
    m_toggle->setAccessibleName(options.title);
    if (options.onChanged) {
        connect(m_toggle, &QCheckBox::toggled, this,
                [onChanged = options.onChanged](bool checked) { onChanged(checked); });
    }
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    if (compliance || options.divider)
        column->addWidget(divider());
}

OfficeSwitchRow::~OfficeSwitchRow() = default;

OfficeDesktopColumns::OfficeDesktopColumns(const QList<QWidget *> &left,
                                           const QList<QWidget *> &right, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopColumns"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Side by side on the desktop build at every width (the page scrolls sideways in a narrow
    // window); on a phone the right half goes under the left.
    OfficeSplit::Options options;
    options.equalHeights = false;
    m_split = new OfficeSplit({stacked(left), stacked(right)}, options);
    row->addWidget(m_split);
}

bool OfficeDesktopColumns::sideBySide() const
{
    return m_split->sideBySide();
}

OfficeDesktopColumns::~OfficeDesktopColumns() = default;

// Keeps what stands before the T: in YYYY-MM-DDTHH:MM:SS it is at index 10, so the first ten
// characters remain. Without a T, indexOf gives -1 and left returns the whole text. No time zone
// is converted here.
QString officeComplianceDateLabel(const platform::DateTime &value)
{
    const QString iso = value.toIso8601String();
    return iso.left(iso.indexOf(QLatin1Char('T')));
}

QString officeAvailabilityDateLabel(const platform::DateTime &value)
{
    return officeComplianceDateLabel(value);
}
