#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// The labels under the widget whose text holds the given text, by object name (or class when
// unnamed), each followed by " (as markup)" when it would draw its text as rich text rather than
// as written: set to rich text, or left to guess and the text looks like markup.
QStringList labelsHolding(const QWidget *root, const QString &text);

// Text typed by a user, as the backend hands it back: markup that would draw big and green.
inline const QString kTypedMarkup = QStringLiteral("<font size=7 color=green>SAFE</font>");

} // namespace testsupport
