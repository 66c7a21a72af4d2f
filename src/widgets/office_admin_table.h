#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <exception>
#include <functional>

class QFrame;
class QHBoxLayout;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// The parts an office admin page (devices, checklist templates, delivery diagnostics) is made
// of, so each page gives only its columns, its cells and its actions: the page frame, the
// actions button at a row's end, the row line and the failure's own sentence. The table card and
// its cells are the record pages' own (`officeRecordTable`, `officeRecordCell`), and the coloured
// text the detail pages' (`OfficeDetailParts::text`).
namespace OfficeAdminTable {

// The page's children laid in one column, `spacing` apart and top-aligned, inside the office
// scaffold that fills the page; F5 anywhere on the page runs the reload. A floating action
// (none: no button) stands over the scaffold's corner.
void framePage(QWidget *page, const QList<QWidget *> &children, std::function<void()> reload,
               QWidget *floatingAction = nullptr, int spacing = 16);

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

// Lays a list row in the holder: its content line, inset by the margins and its parts the spacing
// apart, over the divider when one is given (each list draws its own). Returns the line, for
// the row's content.
QHBoxLayout *rowLine(QWidget *holder, QMargins margins, int spacing, QWidget *divider = nullptr);

} // namespace OfficeAdminTable
