#include "support/page_checks.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QStringList silentlyCutLabels(const QWidget *root)
{
    QStringList cut;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root) || label->text().trimmed().isEmpty()
            || label->font().family() == QLatin1String("Material Icons"))
            continue;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        if (room.width() <= 0 || room.height() <= 0)
            continue;
        const QFontMetrics metrics(label->font());
        bool fits = true;
        if (label->wordWrap()) {
            const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                      Qt::TextWordWrap, label->text());
            fits = needed.height() <= room.height() + 1;
        } else {
            const QRect needed
                = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, label->text());
            fits = needed.width() <= room.width() + 1;
        }
        if (!fits) {
            const QString name = label->objectName().isEmpty()
                ? QString::fromLatin1(label->metaObject()->className())
                : label->objectName();
            cut.append(name + QStringLiteral(": ") + label->text());
        }
    }
    return cut;
}

void saveShotIfAsked(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("PLIMSORRA_SHOTS_DIR");
    if (!dir.isEmpty() && widget != nullptr)
        widget->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace testsupport
