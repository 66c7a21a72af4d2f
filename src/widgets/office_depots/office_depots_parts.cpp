/*
 * Builds the widgets a depots page is put together from: an overview with counts, a titled section
 * and a card for one depot with its fact chips. The overview card is laid out once, and
 * showCounts() afterwards changes only its subtitle, the two numbers and whether the tiles are
 * seen. A depot's card and chips are filled from the Depot while they are built and have no way to
 * update, so a changed depot needs new widgets. The buttons are created here without any click
 * handling; whoever uses the card connects them through its accessors.
 */
#include "widgets/office_depots/office_depots_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/office/depots/office_depots_presentation.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace office_depots_parts_detail {

namespace P = AppPalette;

// Starts from a wrapping label, so a caller that must stay on one line turns wrapping off again,
// as officeDepotFactChip() does.
QLabel *depotsPartsLabel(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    // The app's style sheet overrides palette colours.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(P::css(color)));
    return label;
}

// The count tiles' card, outlined along its rounded edge. A style-sheet border is drawn square
// under the card's rounded fill, which then covers all of it but the corners.
class DepotCountTileCard final : public SurfaceCard
{
public:
    explicit DepotCountTileCard(QWidget *child)
        : SurfaceCard(child, QMargins(14, 10, 14, 10), 16)
    { }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class goes first, so that the outline lands on top of the card's fill.
        SurfaceCard::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(P::borderBlue, 1));
        painter.setBrush(Qt::NoBrush);
        // A 1 px pen is centred on its path, so the rectangle is pulled in by half a pixel on each
        // side. For a tile of 200 by 60 the path runs from 0.5 to 199.5 across and from 0.5 to
        // 59.5 down, and the line fills the outermost pixels instead of losing half its width at
        // the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius(),
                                cornerRadius());
    }
};

// A tile: the warehouse icon, the number in its colour and the label.
QWidget *kpiTile(const QString &label, const QColor &colour, QLabel **count)
{
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(MaterialIcons::label(QStringLiteral("warehouse"), 22, colour));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    *count = depotsPartsLabel(QString(), 22, AppWeight::bold, colour);
    // The label starts empty and is handed back through count, for the caller to fill in later.
    // The tile owns it, so the caller keeps the pointer but must not delete it.
    texts->addWidget(*count);
    texts->addWidget(depotsPartsLabel(label, AppType::caption, AppWeight::regular, P::slate));
    // The column has no widget behind it until this call, which is what gives both labels inner as
    // their parent.
    row->addLayout(texts, 1);
    auto *card = new DepotCountTileCard(inner);
    card->setObjectName(QStringLiteral("depotCountTile"));
    return card;
}

} // namespace office_depots_parts_detail

namespace odp = office_depots_parts_detail;

// Without a parent, as the overview card calls it, the button belongs to nobody until a layout
// takes it in.
QPushButton *officeDepotsAddButton(QWidget *parent)
{
    auto *add = new QPushButton(QStringLiteral("Add depot"), parent);
    add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white));
    return add;
}

OfficeDepotsOverviewCard::OfficeDepotsOverviewCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("depotsOverviewCard"));
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *top = new QHBoxLayout;
    top->setSpacing(AppSpacing::md);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xs);
    QLabel *headline
        = odp::depotsPartsLabel(QStringLiteral("Depots"), 22, AppWeight::bold, AppPalette::ink);
    headline->setObjectName(QStringLiteral("pageTitleLabel"));
    texts->addWidget(headline);
    m_subtitle
        = odp::depotsPartsLabel(QString(), AppType::label, AppWeight::regular, AppPalette::slate);
    m_subtitle->setObjectName(QStringLiteral("depotsSubtitleLabel"));
    texts->addWidget(m_subtitle);
    top->addLayout(texts, 1);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("refreshDepotsButton"));
    m_refresh->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 20, AppPalette::brandBlue));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    m_refresh->setAutoRaise(true);
    top->addWidget(m_refresh, 0, Qt::AlignTop);
    m_add = officeDepotsAddButton();
    m_add->setObjectName(QStringLiteral("addDepotButton"));
    top->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(top);

    m_tiles = new QWidget;
    m_tiles->setObjectName(QStringLiteral("depotCountTiles"));
    auto *tiles = new QHBoxLayout(m_tiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(AppSpacing::md);
    // kpiTile() sets the count member through the pointer passed to it, so the labels can be given
    // their object names only after both calls.
    QWidget *active = odp::kpiTile(QStringLiteral("Active"), AppPalette::brandBlue, &m_activeCount);
    QWidget *inactive
        = odp::kpiTile(QStringLiteral("Inactive"), AppPalette::grey, &m_inactiveCount);
    m_activeCount->setObjectName(QStringLiteral("activeCountLabel"));
    m_inactiveCount->setObjectName(QStringLiteral("inactiveCountLabel"));
    tiles->addWidget(active, 1);
    tiles->addWidget(inactive, 1);
    column->addWidget(m_tiles);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OfficeHubSurfaceCard(inner, QMargins(20, 18, 20, 18), false, 20));
    // Has to come last, since it writes to the subtitle and hides the tiles. The card therefore
    // opens in its loading state and stays there until counts are reported.
    showCounts(true, std::nullopt, std::nullopt);
}

OfficeDepotsOverviewCard::~OfficeDepotsOverviewCard() = default;

// While loading, the counts passed in are ignored. Afterwards 0 and 0 gives the invitation to add
// a depot, and everything else, a missing count included, gives the general subtitle.
void OfficeDepotsOverviewCard::showCounts(bool loading, std::optional<int> active,
                                          std::optional<int> inactive)
{
    // Both counts must be there: 3 active with no inactive count is treated as not known. The
    // values are dereferenced below only where this holds.
    const bool known = !loading && active && inactive;
    if (loading) {
        m_subtitle->setText(QStringLiteral("Loading depot locations…"));
    } else if (known && *active == 0 && *inactive == 0) {
        m_subtitle->setText(
            QStringLiteral("Add a depot to set its location, geofence and verification settings."));
    } else {
        m_subtitle->setText(
            QStringLiteral("Manage depot locations, geofences and verification settings."));
    }
    // 3 active and 0 inactive adds up to 3, so both tiles show and the second reads 0. With 0 and
    // 0 they hide, and the subtitle alone speaks for the empty page.
    const bool tiles = known && *active + *inactive > 0;
    // Hidden tiles keep their old numbers. That is never seen, because both numbers are written
    // here before the tiles are shown again.
    if (tiles) {
        m_activeCount->setText(QString::number(*active));
        m_inactiveCount->setText(QString::number(*inactive));
    }
    m_tiles->setVisible(tiles);
}

QWidget *officeDepotFactChip(const QString &text, const QString &icon)
{
    auto *chip = new QFrame;
    // The style sheet below selects by this name, which keeps the border and background on the
    // frame and off the labels inside it. The two have to be renamed together.
    chip->setObjectName(QStringLiteral("depotFactChip"));
    // A dynamic property, so the fact can be read from the chip itself without looking for the
    // label inside.
    chip->setProperty("text", text);
    chip->setStyleSheet(
        QStringLiteral("#depotFactChip { background: %1; border: 1px solid %2;"
                       " border-radius: 11px; }")
            .arg(AppPalette::css(AppPalette::paleBlue), AppPalette::css(AppPalette::borderBlue)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(AppSpacing::sm, 3, 10, 3);
    row->setSpacing(AppSpacing::xs);
    row->addWidget(MaterialIcons::label(icon, 14, AppPalette::brandBlue));
    QLabel *label
        = odp::depotsPartsLabel(text, AppType::caption, AppWeight::medium, AppPalette::ink);
    // The shared label wraps by default. Here the fact stays on one line, so that a narrow row
    // breaks between chips and not within one.
    label->setWordWrap(false);
    row->addWidget(label);
    return chip;
}

QWidget *officeDepotsSection(const QString &title, QWidget *body)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    // No margins here or on the card, so that the line under the title runs from edge to edge; the
    // title brings its own padding instead.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *titleLabel = odp::depotsPartsLabel(title, 15, AppWeight::bold, AppPalette::ink);
    titleLabel->setObjectName(QStringLiteral("depotsGroupTitleLabel"));
    titleLabel->setContentsMargins(AppSpacing::lg, 14, AppSpacing::lg, AppSpacing::md);
    column->addWidget(titleLabel);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                            .arg(AppPalette::css(AppPalette::borderBlue)));
    column->addWidget(line);
    // The section takes the body over: it becomes a child of inner and is deleted with the card.
    column->addWidget(body);
    return new OfficeHubSurfaceCard(inner, QMargins(), false, 20);
}

QWidget *officeDepotFactChips(const Depot &depot, bool withPlace)
{
    auto *facts = new QWidget;
    facts->setObjectName(QStringLiteral("depotFactChips"));
    auto *flow = new FlowLayout(facts, 0, 6, Qt::AlignLeft);
    flow->setContentsMargins(0, 0, 0, 0);
    if (withPlace) {
        flow->addWidget(officeDepotFactChip(OfficeDepotsPresentation::positionLabel(depot),
                                            QStringLiteral("place")));
        flow->addWidget(officeDepotFactChip(OfficeDepotsPresentation::geofenceLabel(depot),
                                            depot.geofenceType == DepotGeofenceType::polygon
                                                ? QStringLiteral("pentagon")
                                                : QStringLiteral("radar")));
    }
    const QStringList texts = OfficeDepotsPresentation::verificationFacts(depot);
    for (const QString &text : texts) {
        // The icon is chosen from the wording, so these tests and the texts of verificationFacts()
        // have to change together. The ending is tested first: a text that starts with "Auto" and
        // ends with "grace" gets the timer. Both tests mind the case, and whatever matches neither
        // gets the bluetooth icon.
        const QString icon = text.endsWith(QLatin1String("grace")) ? QStringLiteral("timer")
            : text.startsWith(QLatin1String("Auto"))               ? QStringLiteral("my_location")
                                                                   : QStringLiteral("bluetooth");
        flow->addWidget(officeDepotFactChip(text, icon));
    }
    return facts;
}

OfficeDepotCard::OfficeDepotCard(const Depot &depot, QWidget *actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("depotCard"));
    setProperty("depotId", depot.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::md, AppSpacing::md);
    column->setSpacing(AppSpacing::sm);
    auto *top = new QHBoxLayout;
    top->setSpacing(AppSpacing::sm);
    auto *names = new QVBoxLayout;
    names->setSpacing(AppSpacing::xxs);
    QLabel *name
        = odp::depotsPartsLabel(depot.name, AppType::body, AppWeight::bold, AppPalette::ink);
    name->setObjectName(QStringLiteral("depotNameLabel"));
    names->addWidget(name);
    // Without an address no label is made, so the name is not followed by an empty line.
    if (!depot.addressLabel.isEmpty()) {
        QLabel *address = odp::depotsPartsLabel(depot.addressLabel, AppType::label,
                                                AppWeight::regular, AppPalette::slate);
        address->setObjectName(QStringLiteral("depotAddressLabel"));
        names->addWidget(address);
    }
    top->addLayout(names, 1);
    // The card becomes the parent of the actions widget and deletes it with itself, so each card
    // needs a widget of its own.
    top->addWidget(actions, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(officeDepotFactChips(depot, true));
}

OfficeDepotCard::~OfficeDepotCard() = default;
