#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "widgets/office_list_page.h"

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

// The pieces the maintenance admin pages share: their headline, icon buttons, row menus and the
// simple tables they draw their lists in.
namespace MaintenanceAdminChrome {

// The page's headline; its title is named as the office scaffold names a page's title.
QWidget *headline(const QString &title, const QString &subtitle, const QWidget *host);
QToolButton *iconButton(const QString &icon, const QString &tooltip, const QString &objectName);
// The page's Refresh button; F5 anywhere in the page reads it again as well.
QToolButton *refreshButton(QWidget *page, const QString &objectName, std::function<void()> reload);
// Lays out an admin page: a way back, the parts above its list (headline, tools), then the list,
// which stays at the top of the page's one scrolling column rather than scrolling by itself.
OfficeListPage *layListPage(QWidget *page, QList<QWidget *> above, OfficeListPage::Options list);
// Shows where an admin page's load stands on its list: loading, failed (with the failure's text,
// or the fallback when it has none), or the entries read.
void showLoad(OfficeListPage *list, bool loading, const std::optional<QString> &failure,
              std::optional<qsizetype> entries, const QString &loadingText,
              const QString &fallbackFailure);
// A three-dot button whose menu the caller fills.
QToolButton *menuButton(const QString &tooltip, const QString &objectName, QMenu **menu);
QLabel *cellText(const QString &text, bool bold = false, const QColor &color = {});

struct Column
{
    QString title;
    int stretch = 1;
    // A fixed width instead of a share.
    int fixedWidth = 0;
};

} // namespace MaintenanceAdminChrome

// One line of an admin table: cells laid by the columns' shares, a tint of its own (none when
// invalid) and a thin rule under every line but the last.
class MaintenanceAdminTableRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceAdminTableRow)

public:
    MaintenanceAdminTableRow(const QList<MaintenanceAdminChrome::Column> &columns,
                             const QList<QWidget *> &cells, QColor tint, bool bottomRule,
                             QWidget *parent = nullptr);
    ~MaintenanceAdminTableRow() override;

    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint;
    bool m_bottomRule;
};

// A table on an office card: the header line, then the rows added to it.
class MaintenanceAdminTable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceAdminTable)

public:
    MaintenanceAdminTable(QList<MaintenanceAdminChrome::Column> columns, int minimumWidth,
                          QWidget *parent = nullptr);
    ~MaintenanceAdminTable() override;

    // The last row added is the one without a rule.
    MaintenanceAdminTableRow *addRow(const QList<QWidget *> &cells, QColor tint, bool last);
    // The table in a sideways-scrolling area, for a card that is already there.
    QWidget *inScroll();
    // The same area on a card of its own.
    QWidget *inCard();

private:
    QList<MaintenanceAdminChrome::Column> m_columns;
    QVBoxLayout *m_rows;
};
