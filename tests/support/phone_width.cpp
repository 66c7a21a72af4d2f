#include "support/phone_width.h"

#include <QAbstractScrollArea>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "support/manual_time.h"

namespace {

QString phoneWidthNameOf(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
        + widget->objectName();
}

} // namespace

std::string testsupport::sidewaysOverflow(QWidget *page)
{
    QStringList found;
    if (!page)
        return "no page";
    drainEvents();
    const int windowWidth = page->window()->width();
    if (page->minimumSizeHint().width() > windowWidth || page->width() > windowWidth)
        found.append(phoneWidthNameOf(page) + QStringLiteral(" needs ")
                     + QString::number(std::max(page->minimumSizeHint().width(), page->width())));
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
        if (!area->isVisibleTo(page) || area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        if (area->horizontalScrollBar()->maximum() <= 0)
            continue;
        found.append(phoneWidthNameOf(area) + QStringLiteral(" scrolls sideways by ")
                     + QString::number(area->horizontalScrollBar()->maximum()));
        // Names every widget that needs more than the visible width leaves it, outermost first,
        // so a failure says where to look: the last of a chain is the one that will not shrink.
        QWidget *viewport = area->viewport();
        const int right = viewport->width();
        for (QWidget *widget : viewport->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(viewport))
                continue;
            const int left
                = widget->mapTo(viewport, QPoint(0, 0)).x() + area->horizontalScrollBar()->value();
            // As a layout sees it: a widget whose policy forbids shrinking keeps its size hint.
            int needs = std::max(widget->minimumSizeHint().width(), widget->minimumWidth());
            if (!(widget->sizePolicy().horizontalPolicy() & QSizePolicy::ShrinkFlag))
                needs = std::max(needs, widget->sizeHint().width());
            // The page's own margins mirror on the right.
            if (left + needs <= right - left)
                continue;
            found.append(QStringLiteral("  too wide: ") + phoneWidthNameOf(widget)
                         + QStringLiteral(" at ") + QString::number(left)
                         + QStringLiteral(" needs ") + QString::number(needs));
        }
    }
    // A filter pill is as wide as its row allows; its label must fit inside it.
    for (QPushButton *pill : page->findChildren<QPushButton *>()) {
        if (!pill->isVisibleTo(page) || !pill->parentWidget()
            || pill->parentWidget()->objectName() != QLatin1String("filterPillCard"))
            continue;
        const int needs = pill->fontMetrics().horizontalAdvance(pill->text());
        if (needs > pill->width() - 8)
            found.append(QStringLiteral("pill \"") + pill->text() + QStringLiteral("\" needs ")
                         + QString::number(needs) + QStringLiteral(" of ")
                         + QString::number(pill->width()));
    }
    return found.join(QLatin1Char('\n')).toStdString();
}

namespace {

// What passes the edge of its clip in the orientation: the window, or the viewport of a scroll
// area that never scrolls that way (down: past what its scroll range reaches). Widgets a scroll
// area can bring into view are left out; with leavesOnly, so are widgets that hold visible views.
std::string phoneWidthCutPast(QWidget *page, Qt::Orientation orientation, bool leavesOnly)
{
    if (!page)
        return "no page";
    testsupport::drainEvents();
    const bool across = orientation == Qt::Horizontal;
    QStringList found;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        // A card's shadow may spill past it by design.
        if (!widget->isVisibleTo(page->window())
            || (across ? widget->width() : widget->height()) <= 0 || widget->inherits("CardShadow"))
            continue;
        // What is seen is the content: a box whose own margin alone passes the edge hides
        // nothing.
        if (leavesOnly) {
            bool holdsViews = false;
            for (const QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                holdsViews = holdsViews || child->isVisibleTo(page->window());
            if (holdsViews)
                continue;
        }
        QWidget *clip = widget->window();
        bool scrolls = false;
        // Down, what the scroll range reaches can be seen, whether or not the bar is shown.
        int scrollRoom = 0;
        for (QWidget *up = widget->parentWidget(); up && up != widget->window();
             up = up->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
            if (area && area->viewport() == up) {
                if (across) {
                    scrolls = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                } else {
                    const QScrollBar *bar = area->verticalScrollBar();
                    scrollRoom = bar->maximum() - bar->value();
                }
                clip = up;
                break;
            }
        }
        if (scrolls)
            continue;
        const QPoint end = widget->mapTo(clip, QPoint(widget->width(), widget->height()));
        const int reach = across ? end.x() : end.y();
        const int edge = (across ? clip->width() : clip->height()) + scrollRoom;
        if (reach > edge + 1)
            found.append(phoneWidthNameOf(widget) + QStringLiteral(" ends at ")
                         + QString::number(reach) + QStringLiteral(" of ") + QString::number(edge));
    }
    return found.join(QLatin1Char('\n')).toStdString();
}

} // namespace

std::string testsupport::cutOnTheRight(QWidget *page, bool leavesOnly)
{
    return phoneWidthCutPast(page, Qt::Horizontal, leavesOnly);
}

std::string testsupport::cutAtTheBottom(QWidget *page)
{
    return phoneWidthCutPast(page, Qt::Vertical, true);
}

std::string testsupport::squeezedButtons(QWidget *root)
{
    if (!root)
        return "no page";
    drainEvents();
    QStringList found;
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (!button->isVisibleTo(root->window()) || button->text().isEmpty())
            continue;
        int needs = button->fontMetrics().horizontalAdvance(button->text());
        if (!button->icon().isNull())
            needs += button->iconSize().width() + 4;
        if (needs > button->width() - 8)
            found.append(phoneWidthNameOf(button) + QStringLiteral(" \"") + button->text()
                         + QStringLiteral("\" needs ") + QString::number(needs)
                         + QStringLiteral(" of ") + QString::number(button->width()));
    }
    return found.join(QLatin1Char('\n')).toStdString();
}
