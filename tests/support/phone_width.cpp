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
        // Names the innermost widgets that cannot shrink to the visible width, so a failure
        // says where to look.
        QWidget *viewport = area->viewport();
        const int right = viewport->width();
        QList<QWidget *> culprits;
        for (QWidget *widget : viewport->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(viewport))
                continue;
            const int left
                = widget->mapTo(viewport, QPoint(0, 0)).x() + area->horizontalScrollBar()->value();
            if (left + widget->minimumSizeHint().width() <= right)
                continue;
            culprits.removeIf([widget](QWidget *outer) { return outer->isAncestorOf(widget); });
            const bool inner
                = std::any_of(culprits.cbegin(), culprits.cend(),
                              [widget](QWidget *w) { return widget->isAncestorOf(w); });
            if (!inner)
                culprits.append(widget);
        }
        for (QWidget *culprit : culprits)
            found.append(QStringLiteral("  too wide: ") + phoneWidthNameOf(culprit)
                         + QStringLiteral(" needs ")
                         + QString::number(culprit->minimumSizeHint().width()));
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
