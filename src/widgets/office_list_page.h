#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class OfficeTintedTapRow;
class QAbstractButton;
class QAbstractItemModel;
class QModelIndex;
class QTableView;
class QVBoxLayout;

// The body of an office list page: the state cards of its load (loading, failed, nothing to
// list), the page's own header (counts, filters) above the list once loaded, and the list itself
// in the form its frame asks for. The desktop build always shows the table, never narrower than
// it can be read: in a narrower window the page scrolls sideways to it. The phone build's frames
// show one tapped row per entry in a card (compact), or, in a desktop frame narrower than a
// table can be read, rows as well (narrow). The page gives a table builder, a row builder and
// what a tap opens; it never decides the form itself, so every list page takes the same form.
class OfficeListPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeListPage)

public:
    enum class Form { wide, narrow, compact };
    enum class State { loading, failed, message, list };

    // A table's cells would be cut to "…" in less than this: the desktop build's tables are laid
    // at least this wide, and the phone build's desktop frame shows rows below it.
    static constexpr int narrowBelowWidth = 900;

    // Compact in a frame without desktop chrome. Otherwise wide on the desktop build at every
    // width; on the phone build narrow below narrowBelowWidth, else wide.
    static Form formFor(const QWidget *list, int width);

    struct Options
    {
        // The wide form: the table (and anything that belongs with it), built anew each time the
        // list takes that form. It shows the page's rows by itself (a model, say).
        std::function<QWidget *()> table;
        // The table holds the rows it was built with (no model): it is built anew each time the
        // list is filled, so that a filter narrows it as it does the rows.
        bool tableHoldsItsRows = false;
        // The narrow form only: tools above the rows that the table holds when wide (refresh,
        // downloads). The compact form has none.
        std::function<QWidget *()> narrowTools;
        // The narrow and compact forms: the content of one row, which the list lays in a row that
        // is tapped as a whole.
        std::function<QWidget *(int row)> row;
        // A tap on a row. None: the rows open nothing (their own buttons do).
        std::function<void(int row)> open;
        // A press held on a row (a phone's long press): what it opens instead of the tap. None:
        // a held press is a tap.
        std::function<void(int row)> longPress;
        // A row's background; none (an invalid colour) by default.
        std::function<QColor(int row)> tint;
        // The background the entry's row had before the list was filled again, which its new
        // row changes from; none: the row starts on its own tint.
        std::function<std::optional<QColor>(int row)> formerTint;
        // The widget whose width picks the form; none: the list's own. A list beside other
        // columns measures its page, so that it changes form with the page's other parts.
        QPointer<QWidget> measure;
        // The narrowest the wide form's table is laid; a page narrower scrolls sideways to it.
        // 0 for a table that scrolls sideways inside its own card.
        int tableMinimumWidth = narrowBelowWidth;
        // The rows scroll inside the list (a page whose list takes its height). Off for a list
        // inside a page that scrolls as a whole, which would otherwise hold a box of its own.
        bool scrollsRows = true;
        // The compact form in a handheld tablet's window (OfficeDashboardLayout::isHandheldTablet):
        // the rows in a grid of this many columns, each on a surface of its own. 1: one surface
        // holding the rows one under another, as on a phone, whatever the window.
        int tabletColumns = 1;
        // The card shown in place of the list when no entry is left (after the page's filters).
        QString emptyIcon = QStringLiteral("info");
        QString emptyText;
        QString emptyName = QStringLiteral("listEmptyCard");
        // The names of the loading and failure cards.
        QString loadingName = QStringLiteral("listLoadingCard");
        QString failureName = QStringLiteral("listFailureCard");
        // Builds the card shown when no entry is left, anew each time the list is filled, for a
        // page whose empty card changes with its filters (its own buttons). None: the card above.
        std::function<QWidget *()> emptyState;
    };

    // The usual content of a row: its title in bold over grey lines (each wrapping; empty ones
    // left out), the trailing widgets (a badge, an action menu) at its end, centred on it. The
    // content is named and given the title as its accessible name.
    static QWidget *rowContent(const QString &name, const QString &title, const QStringList &lines,
                               const QList<QWidget *> &trailing = {});

    // The table of a list's wide form as every list draws it: read-only, no grid, no row
    // numbers, the header's titles left and never highlighted, rows rowHeight high. A click or
    // Enter on a cell is handed to activate (none: nothing). The page adds its own delegate,
    // selection and style sheet.
    static QTableView *table(const QString &name, QAbstractItemModel *model, int rowHeight,
                             std::function<void(const QModelIndex &)> activate);
    // Sizes a table to show all its rows, and the sideways bar when its columns are wider than
    // it, so that the page around it scrolls instead of a short window inside it.
    static void showAllRows(QTableView *table);
    // A table laid out of row widgets, on a card that scrolls it sideways when the page is
    // narrower than the table's minimum width; as tall as the table, for a page that scrolls.
    static QWidget *sidewaysCard(QWidget *table);

    explicit OfficeListPage(Options options, QWidget *parent = nullptr);
    ~OfficeListPage() override;

    void showLoading(const QString &text);
    void showFailure(const QString &text);
    // A card in place of the whole list and its header (nothing loaded to list).
    void showMessage(const QString &icon, const QString &text);
    // The page's header, kept above the list until it is replaced; the list owns it. Null: none.
    void setHeader(QWidget *header);
    // The loaded list of count entries: the table, the rows or the empty card. Again after the
    // page's entries changed (a filter): only the list part is rebuilt, the header keeps its
    // focus and state.
    void showList(int count);

    // A handheld tablet's window holds the widget (the window's shortest side, not the page's
    // width): OfficeDashboardLayout::isHandheldTablet of its window's size.
    static bool inHandheldTablet(const QWidget *widget);

    Form form() const { return m_form; }
    // The compact rows are laid in the tablet's grid (Options::tabletColumns), each on its own
    // surface.
    bool inGrid() const { return m_grid; }
    State state() const { return m_state; }
    int count() const { return m_count; }
    // The table of the wide form, while it is shown.
    QWidget *table() const { return m_table.data(); }
    // The rows of the narrow and compact forms, while they are shown.
    QList<QWidget *> rows() const;

Q_SIGNALS:
    // A state or form was put on screen.
    void shown();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Form currentForm(int ownWidth) const;
    bool currentGrid(Form form) const;
    // Lays the list anew when its form or its grid no longer fits what holds it.
    void reform(int ownWidth);
    void replaceContent(QWidget *content, bool fills);
    void buildFrame();
    void fillList();
    QWidget *buildRows();
    QWidget *buildGrid();
    OfficeTintedTapRow *tapRow(int index);
    void watchLongPress(QAbstractButton *row, int index);

    Options m_options;
    QVBoxLayout *m_layout = nullptr;
    State m_state = State::loading;
    Form m_form = Form::wide;
    bool m_grid = false;
    // The window whose turn (a resize that may leave the page's width as it was) can change
    // the grid.
    QPointer<QWidget> m_watchedWindow;
    int m_count = 0;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_content;
    QPointer<QVBoxLayout> m_listSlot;
    QPointer<QWidget> m_table;
    QPointer<QWidget> m_empty;
    QPointer<QWidget> m_rowsCard;
};
