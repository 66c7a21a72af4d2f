/*
 * Gives office pages their page-wide keys and the log line for a failed read; each shortcut is a
 * child of its page and ends with it.
 */
#include "widgets/office_page_load.h"

#include <QShortcut>
#include <QWidget>

#include "platform/errors/errors.h"

void officeLogPageLoadFailure(const QLoggingCategory &category, const char *what,
                              const std::exception_ptr &failure)
{
    qCWarning(category).noquote() << what << platform::logSummaryOf(failure);
}

void officeReloadOnF5(QWidget *page, std::function<void()> reload)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_F5), page);
    // The default context would answer anywhere in the window; this one needs the focus inside the
    // page.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, page, std::move(reload));
}

void officeBackOnEscape(QWidget *page, std::function<void()> back)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, page, std::move(back));
}
