/*
 * Finds the labels that show a given text and tells whether each would render it as markup.
 */
#include "support/plain_labels.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace testsupport {

QStringList labelsHolding(const QWidget *root, const QString &text)
{
    QStringList found;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().contains(text))
            continue;
        const Qt::TextFormat format = label->textFormat();
        // Under AutoText Qt decides from the text itself, so the same guess is made here with Qt's
        // own function; plain text format never counts as markup.
        const bool markup = format == Qt::RichText || format == Qt::MarkdownText
            || (format == Qt::AutoText && Qt::mightBeRichText(label->text()));
        const QString name = label->objectName().isEmpty()
            ? QString::fromLatin1(label->metaObject()->className())
            : label->objectName();
        found.append(markup ? name + QStringLiteral(" (as markup)") : name);
    }
    return found;
}

} // namespace testsupport
