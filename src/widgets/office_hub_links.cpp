#include "widgets/office_hub_links.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {
// The tappable row inside a tile or list row.
class TapRow final : public QWidget
{
public:
    explicit TapRow(std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("hubLinkRow"));
        setCursor(Qt::PointingHandCursor);
    }

    // A chevron that gives its room to the title where the row is narrow (a phone's two tiles
    // to a row), so "Plimsorras" reads whole rather than as "Plimso…".
    void setChevron(QWidget *chevron, int hideBelowWidth)
    {
        m_chevron = chevron;
        m_hideChevronBelow = hideBelowWidth;
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && m_onTap)
            m_onTap();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (m_chevron)
            m_chevron->setVisible(width() >= m_hideChevronBelow);
    }

private:
    std::function<void()> m_onTap;
    QWidget *m_chevron = nullptr;
    int m_hideChevronBelow = 0;
};

struct RowSizes
{
    int box;
    int radius;
    int iconSize;
    int gap;
    int titleSize;
    int subtitleSize;
    int subtitleGap;
    int subtitleLines; // 0: one line, no wrapping
    int chevron;
    int titleLines = 1;
    // Below this width of the row the chevron is left out.
    int chevronFromWidth = 0;
};

std::function<void()> openEntry(const OfficeHubEntry &entry)
{
    return [path = entry.routePath] { OfficeNavigation::go(path); };
}

TapRow *entryRow(const OfficeHubEntry &entry, const RowSizes &sizes, std::function<void()> onTap,
                 QMargins margins)
{
    auto *row = new TapRow(std::move(onTap));
    row->setProperty("routePath", entry.routePath);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(margins);
    layout->setSpacing(sizes.gap);
    auto *box = new QLabel(entry.icon);
    box->setFixedSize(sizes.box, sizes.box);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(MaterialIcons::font(sizes.iconSize));
    box->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; }")
                           .arg(OfficePalette::css(OfficePalette::brandBlue),
                                OfficePalette::css(OfficePalette::paleBlue))
                           .arg(sizes.radius));
    layout->addWidget(box, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(sizes.subtitleGap);
    texts->addStretch(1);
    // Titles and subtitles keep their line limits, ending in "…" where the tile is short of
    // room, so every tile of a row keeps the same height.
    auto *title = new ElidedLabel(entry.title, sizes.titleLines);
    title->setObjectName(QStringLiteral("hubTitleLabel"));
    OfficeFonts::apply(title, sizes.titleSize, QFont::Bold, OfficePalette::ink);
    texts->addWidget(title);
    if (entry.subtitle && !entry.subtitle->isEmpty()) {
        auto *subtitle = new ElidedLabel(*entry.subtitle, std::max(1, sizes.subtitleLines));
        subtitle->setObjectName(QStringLiteral("hubSubtitleLabel"));
        OfficeFonts::apply(subtitle, sizes.subtitleSize, QFont::Normal, OfficePalette::slate);
        texts->addWidget(subtitle);
    }
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    QLabel *chevron = MaterialIcons::label(QStringLiteral("chevron_right"), sizes.chevron,
                                           OfficePalette::slate);
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
    row->setChevron(chevron, sizes.chevronFromWidth);
    return row;
}
} // namespace

OfficeHubPremiumLinkSection::OfficeHubPremiumLinkSection(const QString &title,
                                                         QList<OfficeHubEntry> entries,
                                                         bool onBrand, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hubLinkSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (entries.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    const bool wide = OfficeShellScope::useDesktopChrome(parent);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("sectionTitleLabel"));
    if (wide) {
        QFont font = OfficeFonts::font(16, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        titleLabel->setFont(font);
        QPalette palette = titleLabel->palette();
        palette.setColor(QPalette::WindowText, onBrand ? OfficePalette::white : OfficePalette::ink);
        titleLabel->setPalette(palette);
    } else {
        OfficeDashboardVisual::applySectionTitle(titleLabel, onBrand);
    }
    layout->addWidget(titleLabel);
    layout->addSpacing(10);
    if (wide) {
        layout->addWidget(new OfficeHubPremiumTileGrid(entries));
        return;
    }
    layout->addWidget(new OfficeHubPremiumLinkCard(entries));
}

OfficeHubPremiumLinkSection::~OfficeHubPremiumLinkSection() = default;

OfficeHubPremiumLinkCard::OfficeHubPremiumLinkCard(const QList<OfficeHubEntry> &entries,
                                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hubLinkCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(
                QStringLiteral("background: %1; margin-left: 72px; margin-right: 16px;")
                    .arg(OfficePalette::css(OfficePalette::borderBlue)));
            rowsLayout->addWidget(divider);
        }
        rowsLayout->addWidget(new OfficeHubPremiumLinkTile(entries.at(i)));
    }
    layout->addWidget(new OfficeDashboardSurfaceCard(rows, QMargins()));
}

OfficeHubPremiumLinkCard::~OfficeHubPremiumLinkCard() = default;

OfficeHubPremiumTileGrid::OfficeHubPremiumTileGrid(const QList<OfficeHubEntry> &entries,
                                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hubTileGrid"));
    // Two to a row where each tile keeps room for its title; one under the other below that,
    // as beside the sidebar of a narrow window.
    auto *grid = new ColumnGridLayout(
        this, [](int width) { return width >= 2 * 260 + 12 ? 2 : 1; }, 12, 148);
    for (const OfficeHubEntry &entry : entries)
        grid->addWidget(new OfficeHubPremiumGridTile(entry));
}

OfficeHubPremiumTileGrid::~OfficeHubPremiumTileGrid() = default;

OfficeHubPremiumGridTile::OfficeHubPremiumGridTile(const OfficeHubEntry &entry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hubGridTile"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A tall tile gives its title a second line: two tiles to a row beside the sidebar of a
    // narrow window left "PMI ad…" of a one-line title.
    const RowSizes sizes{56, 16, 30, 16, 18, 16, 6, 2, 24, 2};
    layout->addWidget(new OfficeDashboardSurfaceCard(
        entryRow(entry, sizes, openEntry(entry), QMargins(20, 16, 16, 16)), QMargins(), false,
        true));
    setFixedHeight(148);
}

OfficeHubPremiumGridTile::~OfficeHubPremiumGridTile() = default;

OfficeHubPremiumLinkTile::OfficeHubPremiumLinkTile(const OfficeHubEntry &entry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hubLinkTile"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const RowSizes sizes{44, 14, 24, 12, 14, 12, 4, 2, 24};
    layout->addWidget(entryRow(entry, sizes, openEntry(entry), QMargins(16, 12, 12, 12)));
}

OfficeHubPremiumLinkTile::~OfficeHubPremiumLinkTile() = default;

OfficeHubDesktopShortcutStrip::OfficeHubDesktopShortcutStrip(const QList<OfficeHubEntry> &entries,
                                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hubShortcutStrip"));
    auto *grid = new ColumnGridLayout(this, &OfficeHubDesktopShortcutStrip::columnsForWidth, 12);
    for (const OfficeHubEntry &entry : entries)
        grid->addWidget(new OfficeHubDesktopShortcutTile(entry));
}

OfficeHubDesktopShortcutStrip::~OfficeHubDesktopShortcutStrip() = default;

int OfficeHubDesktopShortcutStrip::columnsForWidth(int width)
{
    return std::clamp(width / 212, 2, 5);
}

OfficeHubDesktopShortcutTile::OfficeHubDesktopShortcutTile(const OfficeHubEntry &entry,
                                                           std::function<void()> onTap,
                                                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hubShortcutTile"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // On a phone two tiles stand in a row: a title may take two lines and the chevron leaves.
    const RowSizes sizes{40, 12, 22, 12, 14, 12, 2, 0, 22, 2, 200};
    layout->addWidget(new OfficeDashboardSurfaceCard(
        entryRow(entry, sizes, onTap ? std::move(onTap) : openEntry(entry),
                 QMargins(12, 10, 10, 10)),
        QMargins()));
}

OfficeHubDesktopShortcutTile::~OfficeHubDesktopShortcutTile() = default;
