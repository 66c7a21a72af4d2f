/*
 * Shows a push button whose icon gives way to a spinner during an operation. Two independent
 * flags, busy and available, feed refresh(), which sets the enabled state, the icon and the
 * spinner's visibility, then has the spinner placed. A resize places the spinner again. Callers
 * should use setBusy() and setAvailable() instead of setEnabled(), since the next change of either
 * flag overwrites it.
 */
#include "widgets/office_busy_button.h"

#include <QFontMetrics>
#include <QPixmap>

#include "widgets/async_state_card.h"
#include "widgets/office_style.h"

namespace office_busy_button_detail {

constexpr int kIconSize = 18;

QColor iconColorFor(OfficeBusyButton::Variant variant)
{
    return variant == OfficeBusyButton::Variant::filled ? AppPalette::white : AppPalette::brandBlue;
}

const char *variantName(OfficeBusyButton::Variant variant)
{
    switch (variant) {
    case OfficeBusyButton::Variant::outlined:
        return "outlined";
    case OfficeBusyButton::Variant::text:
        return "text";
    case OfficeBusyButton::Variant::filled:
        break;
    }
    // Filled has no name of its own; the constructor leaves its property unset.
    return "";
}

} // namespace office_busy_button_detail

// m_iconColor has to stay declared before m_spinner, whose initialiser reads it.
OfficeBusyButton::OfficeBusyButton(const QString &label, const QString &icon, Variant variant,
                                   QWidget *parent)
    : QPushButton(label, parent)
    , m_iconName(icon)
    , m_iconColor(office_busy_button_detail::iconColorFor(variant))
    , m_spinner(new ProgressSpinner(office_busy_button_detail::kIconSize, 2, m_iconColor, this))
{
    namespace d = office_busy_button_detail;
    if (variant != Variant::filled)
        setProperty("variant", QLatin1String(d::variantName(variant)));
    // The app's style sheet greys out disabled filled and text buttons, not outlined ones.
    if (variant == Variant::outlined) {
        setStyleSheet(QStringLiteral("QPushButton:disabled { color: %1; border-color: %2; }")
                          .arg(AppPalette::css(AppPalette::grey),
                               AppPalette::css(AppPalette::withOpacity(AppPalette::grey, 0.3))));
    }
    setIconSize(QSize(d::kIconSize, d::kIconSize));
    setAccessibleName(label);
    m_spinner->hide();
    refresh();
}

OfficeBusyButton::~OfficeBusyButton() = default;

void OfficeBusyButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    refresh();
}

void OfficeBusyButton::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    refresh();
}

void OfficeBusyButton::refresh()
{
    namespace d = office_busy_button_detail;
    // Set first, because the icon's colour below depends on isEnabled().
    setEnabled(m_available && !m_busy);
    if (m_busy) {
        // An empty icon keeps the label where it was; the spinner sits in its place.
        QPixmap blank(d::kIconSize, d::kIconSize);
        // A new pixmap's contents are undefined until filled.
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
    } else {
        setIcon(MaterialIcons::icon(m_iconName, d::kIconSize,
                                    isEnabled() ? m_iconColor : AppPalette::grey));
    }
    m_spinner->setVisible(m_busy);
    placeSpinner();
}

void OfficeBusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void OfficeBusyButton::placeSpinner()
{
    // Where the style draws the icon: left of the centred label, a small gap between.
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // The 4 is the gap between icon and text. A text 80 wide makes 18 + 4 + 80 = 102, so in a
    // button 140 wide the spinner starts at 19; qMax keeps it from leaving the left edge when the
    // button is narrower than its content.
    const int content = iconSize().width() + 4 + textWidth;
    m_spinner->move(qMax(0, (width() - content) / 2), (height() - m_spinner->height()) / 2);
}
