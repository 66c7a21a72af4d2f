/*
 * Builds the shared pieces of the office admin pages: the page frame with its F5 shortcut, rows
 * and dividers, a bounded text field and a button that opens a menu. The functions keep no state.
 * A widget they return has no parent yet, so the caller must place it in a layout or give it one.
 * Callbacks live in signal connections and end with the widget that is their context.
 */
#include "widgets/office_admin_table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/errors/errors.h"
#include "screens/office/office_scaffold.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_style.h"

namespace OfficeAdminTable {

void framePage(QWidget *page, const QList<QWidget *> &children, std::function<void()> reload,
               QWidget *floatingAction, int spacing)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    // Takes up the spare height, so a short page keeps its children at the top instead of
    // spreading them.
    layout->addStretch(1);
    OfficeScaffold::Options scaffold;
    scaffold.children = {body};
    scaffold.floatingAction = floatingAction;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold), page));
    // An empty function would throw when called, so without a reload no shortcut is made.
    if (!reload)
        return;
    auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), page);
    // Limits F5 to when the focus is on the page or inside it, so pages in the same window do not
    // compete for the key.
    reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(reloadKey, &QShortcut::activated, page, std::move(reload));
}

QFrame *divider()
{
    QFrame *line = OfficeDetailParts::rule();
    line->setObjectName(QStringLiteral("rowDivider"));
    return line;
}

QPlainTextEdit *linesField(const QString &objectName, int fewestLines, int mostLines)
{
    auto *field = new QPlainTextEdit;
    field->setObjectName(objectName);
    field->setTabChangesFocus(true);
    field->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 12px; padding: 6px 8px; selection-background-color: %4; }"
                       "QPlainTextEdit:focus { border: 2px solid %4; }"
                       "QPlainTextEdit:disabled { color: %5; }")
            .arg(AppPalette::css(AppPalette::paleBlue), AppPalette::css(AppPalette::ink),
                 AppPalette::css(AppPalette::borderBlue), AppPalette::css(AppPalette::brandBlue),
                 AppPalette::css(AppPalette::grey)));
    const int line = field->fontMetrics().lineSpacing();
    // The 6 repeats the style sheet's vertical padding and must change with it. With a frame width
    // of 1 this is 14, so 3 lines of 16 pixels give a height of 62.
    const int frame = 2 * (field->frameWidth() + 6);
    field->setMinimumHeight(fewestLines * line + frame);
    field->setMaximumHeight(mostLines * line + frame);
    return field;
}

QString failureText(const std::exception &error)
{
    const auto *known = dynamic_cast<const platform::Error *>(&error);
    return known ? known->message() : QString::fromUtf8(error.what());
}

QToolButton *actionsButton(const QString &objectName, const QString &toolTip,
                           const QString &accessibleName, const QString &menuName,
                           const QList<Action> &actions)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(MaterialIcons::icon(QStringLiteral("more_vert"), 20, AppPalette::slate));
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    button->setAutoRaise(true);
    auto *menu = new QMenu(button);
    menu->setObjectName(menuName);
    for (const Action &entry : actions) {
        QAction *action = menu->addAction(entry.label);
        QObject::connect(action, &QAction::triggered, button, entry.run);
    }
    QObject::connect(button, &QToolButton::clicked, menu, [button, menu] {
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    return button;
}

QHBoxLayout *rowLine(QWidget *holder, QMargins margins, int spacing, QWidget *divider)
{
    // The holder must come without a layout. The column's margins are zero so that the divider
    // spans the full width while the content line alone is inset.
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(margins);
    line->setSpacing(spacing);
    column->addLayout(line);
    if (divider)
        column->addWidget(divider);
    return line;
}

} // namespace OfficeAdminTable
