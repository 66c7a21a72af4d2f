/*
 * Turns hub entries into tappable links in three layouts: a grid of tiles, one card of divided
 * rows, and a strip of shortcuts. The section widget chooses between the first two by whether the
 * desktop chrome is in use; the strip stands on its own. All of them end in entryRow(), which
 * builds the icon, texts and chevron from a set of sizes and puts them in a TapRow. A tap then
 * opens the entry's route, unless a shortcut tile was given a handler of its own.
 */
#include "widgets/office_hub_links.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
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

protected:
    // Acts on release and only inside the row, so a press can be taken back by dragging away. The
    // position needs checking because a pressed widget keeps getting the mouse outside its bounds:
    // on a row of 300 by 60, letting go at (310, 20) does nothing. An empty handler is skipped,
    // since calling one throws.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The sizes are filled in by position, and all of them are plain ints, so a field added or moved
// here shifts the values of the three tiles without a compile error. {56, 16, 30, …} reads as a
// box of 56 with radius 16 and an icon of 30.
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
};

std::function<void()> openEntry(const OfficeHubEntry &entry)
{
    // The path is copied into the handler, because a tap comes long after the entry passed by
    // reference may be gone.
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
    // The icon is text drawn in the icon font; without the font set below, the label would show
    // the raw characters.
    auto *box = new QLabel(entry.icon);
    box->setFixedSize(sizes.box, sizes.box);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(MaterialIcons::font(sizes.iconSize));
    box->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; }")
            .arg(AppPalette::css(AppPalette::brandBlue), AppPalette::css(AppPalette::paleBlue))
            .arg(sizes.radius));
    layout->addWidget(box, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(sizes.subtitleGap);
    // This stretch and the equal one after the texts centre them, so a title without a subtitle
    // sits level with the middle of the icon.
    texts->addStretch(1);
    // Titles and subtitles keep their line limits, ending in "…" where the tile is short of
    // room, so every tile of a row keeps the same height.
    auto *title = new ElidedLabel(entry.title, 1);
    title->setObjectName(QStringLiteral("hubTitleLabel"));
    OfficeFonts::apply(title, sizes.titleSize, AppWeight::bold, AppPalette::ink);
    texts->addWidget(title);
    if (entry.subtitle && !entry.subtitle->isEmpty()) {
        // A limit of 0 in the sizes stands for one line, so it is raised to 1 here; 2 stays 2.
        auto *subtitle = new ElidedLabel(*entry.subtitle, std::max(1, sizes.subtitleLines));
        subtitle->setObjectName(QStringLiteral("hubSubtitleLabel"));
        OfficeFonts::apply(subtitle, sizes.subtitleSize, AppWeight::regular, AppPalette::slate);
        texts->addWidget(subtitle);
    }
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    QLabel *chevron
        = MaterialIcons::label(QStringLiteral("chevron_right"), sizes.chevron, AppPalette::slate);
    chevron->setObjectName(QStringLiteral("hubChevron"));
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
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
    // Without entries the section has no title either and shrinks to nothing, so a page can add it
    // without checking the list first.
    if (entries.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    // Decided once, from the parent given at construction. A later change of chrome does not
    // rebuild the section.
    const bool wide = OfficeShellScope::useDesktopChrome(parent);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("sectionTitleLabel"));
    if (wide) {
        QFont font = OfficeFonts::font(AppType::bodyLarge, AppWeight::bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        titleLabel->setFont(font);
        QPalette palette = titleLabel->palette();
        palette.setColor(QPalette::WindowText, onBrand ? AppPalette::white : AppPalette::ink);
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
        // The divider goes before each row but the first, so three entries get two dividers and
        // none at the card's edges.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            // The left margin lines the divider up with the titles: in OfficeHubPremiumLinkTile
            // the row's margin of 16, the icon box of 44 and the gap of 12 add up to 72. Changing
            // one of those means changing this too.
            divider->setStyleSheet(
                QStringLiteral("background: %1; margin-left: 72px; margin-right: 16px;")
                    .arg(AppPalette::css(AppPalette::borderBlue)));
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
    // Two to a row at every width, on both builds: a title short of room ends in "…".
    auto *grid = new ColumnGridLayout(
        this, [](int) { return 2; }, 12, 148);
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
    // The title on one line and the subtitle on two, each ending in "…" when short of room.
    const RowSizes sizes{56, 16, 30, 16, 18, 16, 6, 2, 24};
    // The padding belongs to the row and the card gets none, so that a tap near the tile's edge
    // still lands on the TapRow.
    layout->addWidget(new OfficeDashboardSurfaceCard(
        entryRow(entry, sizes, openEntry(entry), QMargins(20, 16, 16, 16)), QMargins(), false,
        true));
    // A fixed height keeps a tile without a subtitle as tall as its neighbour. The grid's layout
    // is given the same 148, so the two numbers have to change together.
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
    // A bare row without a surface of its own, since OfficeHubPremiumLinkCard puts all its rows on
    // one card.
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
    // One column for each full 212 px, but at least 2 and at most 5. A width of 400 gives 1 and is
    // raised to 2, 1000 gives 4, and 1300 gives 6 and is cut to 5. The third column appears at
    // 636.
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
    // The title and the subtitle on one line each, ending in "…" when short of room; the
    // chevron stays at every width.
    const RowSizes sizes{40, 12, 22, 12, 14, 12, 2, 0, 22};
    // A handler passed in replaces the navigation; an empty one falls back to the entry's route,
    // which is how the strip's tiles work.
    layout->addWidget(new OfficeDashboardSurfaceCard(
        entryRow(entry, sizes, onTap ? std::move(onTap) : openEntry(entry),
                 QMargins(12, 10, 10, 10)),
        QMargins()));
}

OfficeHubDesktopShortcutTile::~OfficeHubDesktopShortcutTile() = default;
