#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;

// The small parts a record's detail page is drawn with, so that every detail page reads alike.
namespace OfficeDetailParts {

// A line of the page as plain text (what users typed stays text), wrapping, on no background of
// its own.
QLabel *text(const QString &text, int size, QFont::Weight weight, const QColor &color);
// The thin rule between the lines of a detail card.
QFrame *rule();

} // namespace OfficeDetailParts
