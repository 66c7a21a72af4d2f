/*
 * Lists the drivers who may sign in on a shared device and opens the password page for the one
 * pressed. The constructor builds the page around an empty list layout, draws the loading state
 * and starts a single detached load. Its result goes into m_drivers and m_state, and typing goes
 * into m_search. renderList() rebuilds the rows from these three, so they must be set before it is
 * called.
 */
#include "screens/device/shared_driver_select_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "devices/company_device_service.h"
#include "devices/shared_device_sign_in.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "screens/auth/auth_page.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace P = AppPalette;

namespace {

// One driver of the picker: the name and a chevron, the whole row clickable.
QPushButton *sharedDriverTile(const SharedDeviceDriverOption &driver)
{
    auto *tile = new QPushButton;
    tile->setObjectName(QStringLiteral("sharedDriverTile"));
    // The button has no text of its own, as the name sits in a child label. The accessible name
    // gives it to screen readers and is also what shownNames() reads back.
    tile->setAccessibleName(driver.displayName);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(56);
    // The selectors match the object name set above, so the two must change together. They also
    // keep the border and background off the child labels.
    tile->setStyleSheet(QStringLiteral("QPushButton#sharedDriverTile { background: %1; border: 1px "
                                       "solid %2; border-radius: 12px; text-align: left; }"
                                       "QPushButton#sharedDriverTile:focus { border-color: %3; }")
                            .arg(P::css(P::white), P::css(P::borderBlue), P::css(P::brandBlue)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(AppSpacing::lg, AppSpacing::sm, AppSpacing::md, AppSpacing::sm);
    auto *name = new QLabel(driver.displayName);
    name->setObjectName(QStringLiteral("sharedDriverNameLabel"));
    OfficeFonts::apply(name, AppType::bodyLarge, AppWeight::medium, P::ink);
    row->addWidget(name, 1);
    row->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), 22, P::slate));
    // Presses and hovering over the labels go to the button beneath them, so the row acts as one
    // target.
    for (QLabel *label : tile->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

} // namespace

SharedDriverSelectScreen::SharedDriverSelectScreen(platform::Router &router,
                                                   std::optional<QString> message, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_searchField(new QLineEdit)
    , m_list(new QVBoxLayout)
{
    setObjectName(QStringLiteral("sharedDriverSelectScreen"));
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#sharedDriverSelectScreen, QWidget#driverPickerCanvas { "
                                 "background: %1; }"
                                 "QWidget#driverPickerTopBar { background: %2; border-bottom: "
                                 "1px solid %3; }")
                      .arg(P::css(AuthPage::workspace()), P::css(P::white), P::css(P::borderBlue)));
    auto *outer = OfficeLayouts::column(this, 0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("driverPickerTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 14, 20, 14);
    auto *title = new QLabel(QStringLiteral("Select driver"));
    title->setObjectName(QStringLiteral("pageTitle"));
    OfficeFonts::apply(title, AppType::title, AppWeight::semiBold, P::ink);
    barRow->addWidget(title);
    outer->addWidget(bar);

    auto *scroll = new QScrollArea;
    // The canvas follows the viewport's width. Without this it would stay at its own size hint,
    // and the column could not be centred in the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("driverPickerCanvas"));
    auto *centring = new QHBoxLayout(canvas);
    auto *column = new QWidget;
    // The column stops growing at 640 and the layout splits the rest evenly: a canvas 1000 wide
    // leaves about 180 on either side.
    column->setMaximumWidth(640);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(AppSpacing::xs, AppSpacing::lg, AppSpacing::xs, AppSpacing::lg);
    layout->setSpacing(14);
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Choose your name to sign in. Email addresses are not shown."), 15,
        AppWeight::regular, P::slate));
    // A message that is present but empty counts as none, so no blank red line takes up space.
    if (message && !message->isEmpty()) {
        auto *refusal
            = OfficeFonts::wrappedLabel(*message, AppType::body, AppWeight::medium, P::red);
        refusal->setObjectName(QStringLiteral("driverPickerMessageLabel"));
        layout->addWidget(refusal);
    }
    m_searchField->setObjectName(QStringLiteral("driverSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search"));
    m_searchField->setAccessibleName(QStringLiteral("Search"));
    m_searchField->addAction(MaterialIcons::icon(QStringLiteral("search"), 20, P::slate),
                             QLineEdit::LeadingPosition);
    m_searchField->setClearButtonEnabled(true);
    layout->addWidget(m_searchField);
    m_list->setSpacing(AppSpacing::sm);
    layout->addLayout(m_list);
    // The stretch takes the spare height, which keeps a short list at the top under the search
    // field.
    layout->addStretch();
    centring->addWidget(column);
    scroll->setWidget(canvas);
    outer->addWidget(scroll, 1);

    // Filtering works on the drivers already loaded and makes no new call. The signal also fires
    // when the field is cleared or set by code, so m_search stays equal to the text.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text;
        renderList();
    });
    // m_state starts as loading, so this puts up the spinner. The load starts last, when the
    // layout it will redraw is in place.
    renderList();
    platform::runDetached(_reload(), QStringLiteral("shared drivers"));
}

SharedDriverSelectScreen::~SharedDriverSelectScreen() = default;

QStringList SharedDriverSelectScreen::shownNames() const
{
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i) {
        // Only buttons count as drivers, so the spinner's holder adds no name and the list is
        // empty during loading.
        if (auto *tile = qobject_cast<QPushButton *>(m_list->itemAt(i)->widget()))
            names.append(tile->accessibleName());
    }
    return names;
}

void SharedDriverSelectScreen::renderList()
{
    // takeAt() only detaches the item and hands it over. The widget is still a child of the column
    // and would stay on screen if it were not deleted as well.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Loading and failure are handled before the drivers are looked at. In both cases m_drivers is
    // empty, and the page would otherwise claim that no drivers exist.
    if (m_state == LoadState::loading) {
        auto *spinner = new ProgressSpinner(32, 3, P::brandBlue);
        spinner->setObjectName(QStringLiteral("driverPickerSpinner"));
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, AppSpacing::xl, 0, AppSpacing::xl);
        row->addWidget(spinner, 0, Qt::AlignCenter);
        m_list->addWidget(holder);
        return;
    }
    if (m_state == LoadState::failed) {
        m_list->addWidget(new AsyncStateCard(QStringLiteral("error_outline"), loadFailed));
        return;
    }
    // Filtered from the full list each time, so shortening the search brings rows back.
    const QList<SharedDeviceDriverOption> shown
        = SharedDeviceSignIn::filterDrivers(m_drivers, m_search);
    // An empty list from the service and a search without a match show the same card.
    if (shown.isEmpty()) {
        m_list->addWidget(new AsyncStateCard(QStringLiteral("person_off"), noDrivers));
        return;
    }
    for (const SharedDeviceDriverOption &driver : shown) {
        QPushButton *tile = sharedDriverTile(driver);
        m_list->addWidget(tile);
        // The driver is captured by value because the list it comes from ends with this method.
        // The route carries the id, and the whole option travels along as the extra.
        connect(tile, &QPushButton::clicked, this, [this, driver] {
            m_router.go(AppRoutes::sharedDriverPassword(driver.driverId),
                        QVariant::fromValue(driver));
        });
    }
}

QCoro::Task<> SharedDriverSelectScreen::_reload()
{
    // The page may be closed during the load. The service and the results are locals of the
    // coroutine, so they last until it ends, whatever happens to the page.
    QPointer<SharedDriverSelectScreen> alive(this);
    CompanyDeviceService devices;
    QList<SharedDeviceDriverOption> drivers;
    bool failed = false;
    try {
        drivers = co_await devices.listSharedDrivers();
    } catch (const std::exception &) {
        failed = true;
    }
    if (alive == nullptr)
        co_return;
    m_drivers = drivers;
    // After this the state never returns to loading, so a failed load stays failed for as long as
    // this page lives.
    m_state = failed ? LoadState::failed : LoadState::loaded;
    renderList();
}
