#pragma once

#include <QMargins>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "widgets/driver_page_frame.h"

class QBoxLayout;
class QVBoxLayout;
class QWidget;

// The scaffold of a driver detail page: the page frame with its back control (F5, a pull and a
// return to the page reloading), and below it, drawn anew by each render of the page, "Loading…"
// until the first load has shown something, the failure when nothing can be shown, or the page's
// sections, each a driver card. It runs the page's loads (DriverPageLoader), and its actions one
// at a time: the page is drawn busy while one runs and again after a failure, which a transient
// message tells.
class DriverDetailPage final : public DriverPageLoader
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverDetailPage)

public:
    DriverDetailPage(QWidget *page, const QString &title, std::function<void()> back,
                     std::function<QCoro::Task<>()> reload, std::function<void()> render);
    ~DriverDetailPage() override;

    // Draws the page anew. While a load runs over nothing to show yet, the loading card; after a
    // failed load or without anything to show (hasContent false), the failure or else
    // missingText. Null in those; else the fresh column the sections go in.
    QVBoxLayout *showState(bool hasContent, const QString &missingText);

    // A section in the column: a driver card named name, over a column of its lines with the
    // spacing given, which it returns.
    static QVBoxLayout *addSection(QVBoxLayout *column, const QString &name, int spacing,
                                   bool highlighted = false);
    // The same over a row: an icon before the lines.
    static QBoxLayout *addRowSection(QVBoxLayout *column, const QString &name, bool highlighted);

    bool isBusy() const { return m_busy; }
    // Runs an action of the page (a task that holds what it needs by value) while the page is
    // drawn busy. After a failure, whose sentence failureText gives (fallback where the failure
    // has none of its own), the page is drawn again and the transient message says it. Resolves
    // to whether it succeeded; none when the page closed meanwhile. The page starts no action
    // while one runs (isBusy).
    QCoro::Task<std::optional<bool>> act(QCoro::Task<> action, QString fallback);

private:
    bool m_busy = false;
};
