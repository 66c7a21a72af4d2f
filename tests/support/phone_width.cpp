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

std::string testsupport::cutOnTheRight(QWidget *page)
{
    if (!page)
        return "no page";
    drainEvents();
    QStringList found;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        // A card's shadow may spill past it by design.
        if (!widget->isVisibleTo(page->window()) || widget->width() <= 0
            || widget->inherits("CardShadow"))
            continue;
        QWidget *clip = widget->window();
        bool scrolls = false;
        for (QWidget *up = widget->parentWidget(); up && up != widget->window();
             up = up->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
            if (area && area->viewport() == up) {
                scrolls = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                clip = up;
                break;
            }
        }
        if (scrolls)
            continue;
        const int right = widget->mapTo(clip, QPoint(widget->width(), 0)).x();
        if (right > clip->width() + 1)
            found.append(phoneWidthNameOf(widget) + QStringLiteral(" ends at ")
                         + QString::number(right) + QStringLiteral(" of ")
                         + QString::number(clip->width()));
    }
    return found.join(QLatin1Char('\n')).toStdString();
}
