/*
 * Provides the pieces shared by the driver's information lists: a card tile, the badge and icon
 * square that go into it, and a lookup of the driver's ids in the session. The tile lays out its
 * content once, in the constructor, as child widgets on top of a button that paints its own card.
 * Those children let mouse events through, so a press on them counts as a press on the tile.
 * Controls can be added afterwards to the right-hand column, whose last item has to remain a
 * stretch.
 */
#include "screens/driver/information/driver_information_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/session_state.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"

namespace {

QLabel *informationTileLine(QVBoxLayout *lines, const char *name, const QString &text, int size,
                            AppWeight::Weight weight, const QColor &color)
{
    QLabel *label = driverPageLabel(text, size, weight, color, name);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(label);
    return label;
}

} // namespace

DriverInformationTile::DriverInformationTile(const DriverInformationTileContent &content,
                                             bool tappable, QWidget *parent)
    : QAbstractButton(parent)
    , m_tappable(tappable)
{
    // A read-only tile is left out of the Tab order and keeps the arrow cursor, so it does not
    // invite a click.
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(content.title);
    // Vertically the size hint is the minimum: the tile may grow, but a layout will not squeeze
    // its lines together.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::lg, AppSpacing::lg, AppSpacing::lg, AppSpacing::lg);
    row->setSpacing(AppSpacing::md);
    QLabel *tile = driverInformationIconTile(content.icon, content.iconColor);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppSpacing::xs);
    informationTileLine(lines, "titleLabel", content.title, 15, AppWeight::bold, AppPalette::ink);
    informationTileLine(lines, "metaLabel", content.meta, AppType::label, AppWeight::regular,
                        AppPalette::slate);
    if (!content.detail.isEmpty()) {
        QLabel *detail = informationTileLine(lines, "detailLabel", content.detail, AppType::label,
                                             AppWeight::regular, AppPalette::ink);
        OfficeFonts::limitToLines(detail, 2);
    }
    if (!content.note.isEmpty())
        informationTileLine(lines, "noteLabel", content.note, AppType::label, AppWeight::semiBold,
                            AppPalette::brandBlue);
    row->addLayout(lines, 1);
    m_side = new QVBoxLayout;
    m_side->setSpacing(6);
    if (content.badge) {
        // Once m_side joins the row, the badge becomes a child of the tile and is deleted with it.
        // A content that carries a badge can therefore serve one tile, not several.
        content.badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_side->addWidget(content.badge, 0, Qt::AlignRight);
    }
    if (content.attachment) {
        QLabel *clip = MaterialIcons::label(QStringLiteral("attach_file"), 18, AppPalette::slate);
        clip->setObjectName(QStringLiteral("attachmentIcon"));
        clip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_side->addWidget(clip, 0, Qt::AlignRight);
    }
    if (content.chevron) {
        QLabel *chevron
            = MaterialIcons::label(QStringLiteral("chevron_right"), 22, AppPalette::grey);
        chevron->setObjectName(QStringLiteral("chevronIcon"));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_side->addWidget(chevron, 0, Qt::AlignRight);
    }
    // Keeps the badge and icons at the top of a tall tile. addTrailingWidget() counts on this
    // stretch being the last item.
    m_side->addStretch(1);
    row->addLayout(m_side);
}

DriverInformationTile::~DriverInformationTile() = default;

void DriverInformationTile::addTrailingWidget(QWidget *widget)
{
    // Inserts just before the closing stretch. With a badge and a chevron the column holds three
    // items, so the widget goes to index 2, below the chevron. Unlike the built-in parts it is not
    // made transparent to the mouse, so it can take clicks itself.
    m_side->insertWidget(m_side->count() - 1, widget, 0, Qt::AlignRight);
    updateGeometry();
}

QSize DriverInformationTile::sizeHint() const
{
    return layout()->sizeHint();
}

QSize DriverInformationTile::minimumSizeHint() const
{
    return layout()->minimumSize();
}

// QAbstractButton leaves painting to its subclasses, so the whole card is drawn here. The
// half-pixel inset puts the 1-pixel outline fully inside the widget: at a width of 200 it runs
// from 0.5 to 199.5. The outline comes after the fill, which would otherwise cover its inner half.
void DriverInformationTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    // A tile without an action gives no sign of a press, so it does not pass for a button.
    const bool pressed = m_tappable && isDown();
    painter.fillPath(card, pressed ? AppPalette::paleBlue : AppPalette::white);
    painter.setPen(
        QPen(m_tappable && hasFocus() ? AppPalette::brandBlue : AppPalette::borderBlue, 1));
    painter.drawPath(card);
}

// The badge is returned without a parent, so the caller has to put it into a layout or a tile's
// content for it to be owned.
StatusBadge *driverInformationBadge(const QString &label, const QColor &color)
{
    auto *badge = new StatusBadge(label, QString(), StatusBadgeColors::fromTone(color));
    badge->setObjectName(QStringLiteral("statusBadge"));
    return badge;
}

// The icon takes half the side of the square: the default size of 44 gives an icon of 22.
QLabel *driverInformationIconTile(const QString &icon, const QColor &color, int size)
{
    QLabel *tile = MaterialIcons::label(icon, size / 2, color);
    tile->setObjectName(QStringLiteral("iconTile"));
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px; color: %2;")
            .arg(AppPalette::css(AppPalette::statusBackground(color)), AppPalette::css(color)));
    return tile;
}

DriverInformationSender driverInformationSender()
{
    DriverInformationSender sender;
    const SessionState &session = SessionState::instance();
    const std::optional<AppUser> user = session.currentUser();
    if (const std::optional<CompanyMembership> membership = session.activeMembership())
        sender.workplaceId = membership->companyId;
    else if (user && !user->companyId.isEmpty())
        sender.workplaceId = user->companyId;
    if (user && !user->id.isEmpty())
        sender.driverId = user->id;
    // An empty membership id also becomes none, so callers need to test for presence alone. The
    // user's own ids are checked for emptiness before they are taken.
    if (sender.workplaceId && sender.workplaceId->isEmpty())
        sender.workplaceId.reset();
    return sender;
}
