#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QString>
#include <exception>
#include <functional>

#include "widgets/office_weighted_table.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// The parts an office admin page (devices, checklist templates, delivery diagnostics) is made
// of, so each page gives only its columns, its cells and its actions: the page frame, the table
// card, the actions button at a row's end, the coloured text and the failure's own sentence.
namespace OfficeAdminTable {

// The page's children laid in one column, 16 apart and top-aligned, inside the office scaffold
// that fills the page; F5 anywhere on the page runs the reload. A floating action (none: no
// button) stands over the scaffold's corner.
void framePage(QWidget *page, const QList<QWidget *> &children, std::function<void()> reload,
               QWidget *floatingAction = nullptr);

// A word-wrapping label in its own colour (the app's style sheet overrides palette colours).
QLabel *text(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color);

// A thin line between rows.
QFrame *divider();

// The sentence a failure carries, as it stands: a known failure's message, else its text.
QString failureText(const std::exception &error);

// A filled multi-line text field, as the app's style sheet draws the line fields, between the
// fewest and the most lines of text high.
QPlainTextEdit *linesField(const QString &objectName, int fewestLines, int mostLines);

// One entry of a row's actions menu and what it runs.
struct Action
{
    QString label;
    std::function<void()> run;
};

// The "more" button at a row's end: its menu holds the actions in order and opens without a
// nested event loop, so the page keeps running while it is open.
QToolButton *actionsButton(const QString &objectName, const QString &toolTip,
                           const QString &accessibleName, const QString &menuName,
                           const QList<Action> &actions);

// The table on a rounded office card: the heading band and one row per entry, a thin line
// under every row but the last.
QWidget *card(const QList<OfficeTableColumn> &columns, const QList<OfficeWeightedTableRow *> &rows,
              const QString &objectName);

// Lays a list row in the holder: its content line, inset by the margins and its parts the spacing
// apart, over the divider when one is given (each list draws its own). Returns the line, for
// the row's content.
QHBoxLayout *rowLine(QWidget *holder, QMargins margins, int spacing, QWidget *divider = nullptr);

// A table cell holding the widget at its start, or at its end for AlignRight, not stretched (a
// pill, a menu button).
QWidget *cell(QWidget *content, Qt::Alignment alignment = Qt::AlignLeft);

} // namespace OfficeAdminTable
