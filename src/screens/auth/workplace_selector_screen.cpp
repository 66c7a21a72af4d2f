/*
 * Shows the account's workplaces as tiles and switches the session to the one picked. A
 * WorkplaceTile turns a click or key press into chosen(), provided its presentation allows
 * selection. The screen passes that to _select(), which awaits the session and then makes sure the
 * router stands at the home page for the user's role. layTiles() arranges the tiles at
 * construction and again on resizes. Selection and sign-out may lose the page while suspended, so
 * both check a QPointer before going on.
 */
#include "screens/auth/workplace_selector_screen.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/ui/plain_tool_tip.h"
#include "platform/ui/transient_message.h"
#include "screens/auth/auth_page.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace P = AppPalette;

namespace {

const QColor refusedTileText{0x9C, 0xA3, 0xAF};

} // namespace

// The presentation is computed from m_membership, not from the moved-from parameter, so
// m_membership has to stay declared before m_presentation: members are initialised in declaration
// order.
WorkplaceTile::WorkplaceTile(CompanyMembership membership, QWidget *parent)
    : QWidget(parent)
    , m_membership(std::move(membership))
    , m_presentation(WorkplaceTilePresentation::of(m_membership))
    , m_title(new QLabel)
{
    setObjectName(QStringLiteral("workplaceTile"));
    const bool selectable = m_presentation.isSelectable();
    setAccessibleName(m_presentation.title + QStringLiteral(", ") + m_presentation.subtitle());
    setFocusPolicy(selectable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(selectable ? Qt::PointingHandCursor : Qt::ForbiddenCursor);

    auto *content = new QWidget;
    auto *row = OfficeLayouts::row(content, 12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xs);
    m_title->setObjectName(QStringLiteral("workplaceTitleLabel"));
    OfficeFonts::apply(m_title, AppType::bodyLarge, AppWeight::semiBold,
                       selectable ? P::ink : refusedTileText);
    m_title->setText(m_presentation.title);
    m_title->setToolTip(platform::ui::plainToolTip(m_presentation.title));
    // Zero minimum width and the Ignored policy keep a long name from setting the tile's width;
    // the label takes what the row leaves and resizeEvent() cuts the text to fit.
    m_title->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *subtitle
        = OfficeFonts::wrappedLabel(m_presentation.subtitle(), AppType::label, AppWeight::regular,
                                    selectable ? P::slate : refusedTileText);
    subtitle->setObjectName(QStringLiteral("workplaceSubtitleLabel"));
    texts->addWidget(m_title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(
        MaterialIcons::label(selectable ? QStringLiteral("chevron_right") : QStringLiteral("block"),
                             22, selectable ? P::slate : P::grey),
        0, Qt::AlignVCenter);

    auto *card = new OfficeHubSurfaceCard(content, QMargins(16, 14, 16, 14), !selectable, 8);
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(card);
    // Done last, once the card and its content hang under the tile, as findChildren() walks the
    // whole tree. Presses on the card or the texts then land on the tile itself, so press and
    // release reach the same widget with positions in its own coordinates.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

WorkplaceTile::~WorkplaceTile() = default;

void WorkplaceTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WorkplaceTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is cleared whichever button is released, and its old value is tested. A press that
    // is dragged off the tile and let go outside therefore chooses nothing.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->pos())) {
        event->accept();
        // A refused tile still takes the click, so it does not travel on to the parent widget.
        if (isSelectable())
            Q_EMIT chosen(m_membership);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void WorkplaceTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter) {
        if (isSelectable())
            Q_EMIT chosen(m_membership);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The cut starts from the full title in m_presentation, not from the label's current text, so a
// tile that grows again gets its letters back. A label narrower than 24 is treated as 24 wide.
void WorkplaceTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The workplace's name stays on one line, cut with an ellipsis.
    m_title->setText(m_title->fontMetrics().elidedText(m_presentation.title, Qt::ElideRight,
                                                       qMax(m_title->width(), 24)));
}

WorkplaceSelectorScreen::WorkplaceSelectorScreen(platform::Router &router,
                                                 QList<CompanyMembership> memberships,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("workplaceSelectorScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute. The rule names
    // its two widgets by object name, so the colour does not spread to their children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#workplaceSelectorScreen, QWidget#workplaceCanvas { "
                                 "background: %1; }")
                      .arg(P::css(AuthPage::workspace())));
    auto *outer = OfficeLayouts::column(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("workplaceCanvas"));
    auto *column = new QVBoxLayout(canvas);
    column->setContentsMargins(AppSpacing::xl, AppSpacing::xl, AppSpacing::xl, AppSpacing::xl);
    column->setSpacing(AppSpacing::lg);

    if (buildTargetPlatform() == TargetPlatform::desktop) {
        auto *back = new AuthBackButton(QStringLiteral("Back to sign in"));
        back->setObjectName(QStringLiteral("workplace_back_button"));
        column->addWidget(back, 0, Qt::AlignLeft);
        connect(back, &QPushButton::clicked, this, [this] {
            platform::runDetached(signOutToLogin(), QStringLiteral("workplace sign-out"));
        });
    }

    m_title = new QLabel(QStringLiteral("Choose workplace"));
    m_title->setObjectName(QStringLiteral("workplaceHeaderTitle"));
    OfficeFonts::apply(m_title, 26, AppWeight::bold, P::ink);
    column->addWidget(m_title);
    column->addWidget(
        OfficeFonts::wrappedLabel(QStringLiteral("Select the company workplace to use in this "
                                                 "session."),
                                  AppType::body, AppWeight::regular, P::slate));

    // Without memberships m_grid stays null and m_columns stays 0; layTiles() then only sets the
    // heading's size.
    if (memberships.isEmpty()) {
        auto *empty = OfficeFonts::wrappedLabel(QStringLiteral("No active workplaces are "
                                                               "available for this account."),
                                                AppType::body, AppWeight::medium, P::red);
        empty->setObjectName(QStringLiteral("workplaceEmptyLabel"));
        column->addWidget(empty);
    } else {
        m_grid = new QGridLayout;
        m_grid->setSpacing(tileSpacing);
        for (const CompanyMembership &membership : std::as_const(memberships)) {
            auto *tile = new WorkplaceTile(membership);
            m_tiles.append(tile);
            connect(tile, &WorkplaceTile::chosen, this, [this](const CompanyMembership &chosen) {
                platform::runDetached(_select(chosen), QStringLiteral("workplace selection"));
            });
        }
        column->addLayout(m_grid);
    }

    auto *signOut = new QPushButton(QStringLiteral("Sign out"));
    signOut->setObjectName(QStringLiteral("workplaceSignOutButton"));
    signOut->setProperty("variant", QStringLiteral("text"));
    column->addWidget(signOut, 0, Qt::AlignLeft);
    connect(signOut, &QPushButton::clicked, this, [this] {
        platform::runDetached(signOutToLogin(), QStringLiteral("workplace sign-out"));
    });
    column->addStretch();

    scroll->setWidget(canvas);
    outer->addWidget(scroll);
    // The tiles are not in the grid yet. This first call puts them there, because m_columns is 0
    // and so differs from either possible column count.
    layTiles(width());
}

WorkplaceSelectorScreen::~WorkplaceSelectorScreen() = default;

void WorkplaceSelectorScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layTiles(event->size().width());
}

// Below 600 there is one column and from 600 two, though a single tile keeps one column at any
// width. Resizes that leave the count unchanged stop early, so the grid is refilled only when it
// has to be.
void WorkplaceSelectorScreen::layTiles(int width)
{
    const bool compact = width < compactBelowWidth;
    OfficeFonts::apply(m_title, compact ? 20 : 26, AppWeight::bold, P::ink);
    if (m_grid == nullptr)
        return;
    const int columns = compact || m_tiles.size() < 2 ? 1 : 2;
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (WorkplaceTile *tile : std::as_const(m_tiles))
        m_grid->removeWidget(tile);
    // Filled row by row: with two columns and five tiles, index 3 lands in row 1, column 1 and
    // index 4 in row 2, column 0. When one column is left, the second column's stretch goes back
    // to 0, or the empty column would still claim width.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles.at(i), i / columns, i % columns);
    // Equal columns: each tile is half the width less half the gap.
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

// Takes the membership by value, so the coroutine frame owns a copy that outlives the tile whose
// signal passed a reference. m_busy lets one selection run at a time and is cleared on failure
// too, so the person can pick again.
QCoro::Task<> WorkplaceSelectorScreen::_select(CompanyMembership membership)
{
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<WorkplaceSelectorScreen> alive(this);
    platform::Router *router = &m_router;
    AppSession &session = AppSession::instance();
    std::optional<QString> failure;
    try {
        co_await session.selectWorkplace(membership);
    } catch (const platform::Error &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Tested before any member is touched: the session's change can replace this page during the
    // await, and then there is neither a message to show nor a page to open.
    if (alive == nullptr)
        co_return;
    m_busy = false;
    if (failure) {
        platform::ui::showTransientMessage(window(), *failure);
        co_return;
    }
    // The session's change has usually led there already; going again would build the page
    // afresh and read everything it shows a second time.
    if (const std::optional<AppUser> user = session.currentUser()) {
        const QString home = user->role == UserRole::office ? AppRoutes::office : AppRoutes::driver;
        if (router->currentLocation() != home)
            router->go(home);
    }
}

// The session's sign-out is awaited before the router moves to the login page. If this page is
// gone by then, the router has already moved and is left alone.
QCoro::Task<> WorkplaceSelectorScreen::signOutToLogin()
{
    QPointer<WorkplaceSelectorScreen> alive(this);
    platform::Router *router = &m_router;
    co_await AppSession::instance().signOut();
    if (alive != nullptr)
        router->go(AppRoutes::login);
}
