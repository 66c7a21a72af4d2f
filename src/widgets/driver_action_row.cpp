/*
 * Builds a driver card row once, in the constructor, and from then on just reacts to input.
 * Left-button releases and the activating keys both end in tap(), which runs the stored callback.
 * Whether that callback is set also decides, at construction, if the row gets a chevron, a hand
 * cursor and keyboard focus. Texts and colours have no setters, so a change of content needs a new
 * row.
 */
#include "widgets/driver_action_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "widgets/office_style.h"

DriverActionRow::DriverActionRow(const QString &icon, const QString &title, const QString &detail,
                                 Look look, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent)
    , m_title(title)
    , m_detail(detail)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("driverActionRow"));
    setAccessibleName(title);
    setAccessibleDescription(detail);
    if (look.background) {
        // The class selector keeps the fill on the row; a bare declaration would cascade to the
        // labels inside as well.
        setStyleSheet(QStringLiteral("DriverActionRow { background: %1; border-radius: 14px; }")
                          .arg(AppPalette::css(*look.background)));
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(look.background ? 12 : 0, 10, look.background ? 12 : 0, 10);
    row->setSpacing(AppSpacing::md);
    // Tinted swaps the roles: a red tile colour then gives a red icon on pale red, and without it
    // a white icon on solid red.
    const QColor iconColor = look.tinted ? look.tile : AppPalette::white;
    const QColor tileColor = look.tinted ? AppPalette::statusBackground(look.tile) : look.tile;
    QLabel *tile = MaterialIcons::label(icon, 22, iconColor);
    tile->setFixedSize(42, 42);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; color: %2;")
                            .arg(AppPalette::css(tileColor), AppPalette::css(iconColor)));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    QLabel *titleLabel = OfficeFonts::wrappedLabel(title, 15, AppWeight::bold, AppPalette::ink);
    titleLabel->setObjectName(QStringLiteral("actionRowTitle"));
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::ink)));
    texts->addWidget(titleLabel);
    if (!detail.isEmpty()) {
        QLabel *detailLabel = OfficeFonts::wrappedLabel(detail, AppType::label, AppWeight::regular,
                                                        AppPalette::slate);
        detailLabel->setObjectName(QStringLiteral("actionRowDetail"));
        detailLabel->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
        texts->addWidget(detailLabel);
    }
    row->addLayout(texts, 1);
    // Tests the member, since the onTap parameter was moved from in the initialiser list.
    if (m_onTap) {
        QLabel *chevron
            = MaterialIcons::label(QStringLiteral("chevron_right"), 22, AppPalette::brandBlue);
        chevron->setObjectName(QStringLiteral("actionRowChevron"));
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Presses land on the row, not on its labels.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

DriverActionRow::~DriverActionRow() = default;

void DriverActionRow::tap()
{
    if (m_onTap)
        m_onTap();
}

void DriverActionRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the row and released outside does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void DriverActionRow::keyPressEvent(QKeyEvent *event)
{
    // A row without an action passes these keys to the base class, so a parent can still handle
    // them.
    if (m_onTap
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        tap();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}
