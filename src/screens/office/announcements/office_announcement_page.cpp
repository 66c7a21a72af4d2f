/*
 * Gives the announcement pages a common frame: a scaffold with one body column, into which
 * setContent() puts a single content widget at a time. A derived page fetches through service(),
 * builds a widget and hands it to setContent(), then leaves through push() or replace(). The
 * themed button and the tappable row used to build such content are here too.
 */
#include "screens/office/announcements/office_announcement_page.h"

#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "comms/announcement_service.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

OfficeAnnouncementPage::OfficeAnnouncementPage(platform::Router *router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("announcementPageBody"));
    m_holder = OfficeLayouts::column(holder);
    OfficeScaffold::Options options;
    options.children = {holder};
    auto *layout = OfficeLayouts::column(this);
    layout->addWidget(new OfficeScaffold(std::move(options), this));
}

// Defaulted here because the header only forward-declares AnnouncementService, and destroying the
// unique_ptr needs the complete type.
OfficeAnnouncementPage::~OfficeAnnouncementPage() = default;

AnnouncementService &OfficeAnnouncementPage::service()
{
    if (!m_service)
        m_service = std::make_unique<AnnouncementService>();
    return *m_service;
}

// Retires the old widget before m_content is overwritten; on the first call that is still null.
// The signal comes last, so a listener that asks content() already gets the new widget.
void OfficeAnnouncementPage::setContent(QWidget *content)
{
    platform::ui::retireWidget(m_content);
    m_content = content;
    m_holder->addWidget(content);
    // At once rather than on the layout's next turn, so what is shown is what can be used.
    content->show();
    Q_EMIT contentChanged(content);
}

// m_router is a QPointer, so a router destroyed earlier reads as null and the office navigation
// takes over.
void OfficeAnnouncementPage::push(const QString &location)
{
    if (m_router)
        m_router->push(location);
    else
        OfficeNavigation::go(location);
}

void OfficeAnnouncementPage::replace(const QString &location)
{
    if (m_router)
        m_router->replace(location);
    else
        OfficeNavigation::go(location);
}

bool OfficeAnnouncementPage::wideLayout() const
{
    return OfficeShellScope::useDesktopChrome(this);
}

// Returns a button without a parent; the layout it is added to adopts it. A null variant means
// filled and gets a white icon, while a named variant gets a blue one.
QPushButton *officeAnnouncementButton(const QString &text, const QString &objectName,
                                      const char *variant, const QString &icon, bool compact)
{
    auto *button = new QPushButton(text);
    if (compact)
        button->setStyleSheet(QStringLiteral("QPushButton { min-height: 36px; padding: 0 14px; }"));
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    if (variant)
        button->setProperty("variant", QString::fromLatin1(variant));
    if (!icon.isEmpty()) {
        const bool filled = variant == nullptr;
        button->setIcon(
            MaterialIcons::icon(icon, 18, filled ? AppPalette::white : AppPalette::brandBlue));
    }
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

OfficeAnnouncementTapRow::OfficeAnnouncementTapRow(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

OfficeAnnouncementTapRow::~OfficeAnnouncementTapRow() = default;

QSize OfficeAnnouncementTapRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(200, 48);
}

QSize OfficeAnnouncementTapRow::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 48);
}

// Paints just the tint and leaves the rest to the child widgets. Focus tints as well, so a row
// reached by keyboard can be seen.
void OfficeAnnouncementTapRow::paintEvent(QPaintEvent *)
{
    if (!m_hovered && !hasFocus())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::paleBlue);
}

void OfficeAnnouncementTapRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OfficeAnnouncementTapRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
