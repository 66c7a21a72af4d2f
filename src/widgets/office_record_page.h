#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/async/generation.h"
#include "widgets/office_weighted_table.h"

class AsyncStateCard;
class OfficeListPage;
class QVBoxLayout;
class QWidget;

// The frame of an office page that shows records loaded from the backend (a record's detail, a
// table of types, a calendar of expiries): the page's fixed parts (its header, its controls)
// over a body laid anew from the page's state after every load. F5 runs the page's reload and,
// on a page opened from another, Escape goes back. Loads run through the frame, which commits
// what a load brought only while the page stands and no newer load has started, so no page
// keeps its own copy of those checks or of its loading and failed cards.
class OfficeRecordPage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeRecordPage)

public:
    // What a load brought, put on the page: run only while the load is still current.
    using Commit = std::function<void()>;
    // Awaits the backend and hands back its commit. Its captures live as long as the load.
    using Fetch = std::function<QCoro::Task<Commit>()>;

    struct Options
    {
        // Kept over the body in every state.
        QList<QWidget *> above;
        // Between the body's parts; below 0 the layout's own spacing.
        int spacing = -1;
        // Lays the body from the page's state: when a load starts and when one settles.
        std::function<void()> render;
        // Empties what a failed load leaves behind of the page's last records.
        std::function<void()> forget;
        // F5 runs it; none: F5 does nothing here.
        std::function<void()> reload;
        // A page opened from another: Escape goes back.
        bool escapeGoesBack = false;
        // Passed to the office scaffold: the back control, and the reload run when the page is
        // come back to.
        bool showsBack = false;
        std::function<void()> comeBack;
        // A failed load reads as the error's sentence for users (else its own plain text).
        bool userFacingFailures = false;
    };

    // A record's own page, opened from another: its header laid in the body with the rest,
    // parts 16 apart, F5 reloading and Escape going back.
    static Options detail(std::function<void()> render, std::function<void()> reload);

    // Lays the frame as the whole content of the page, which owns it.
    OfficeRecordPage(QWidget *page, Options options);
    ~OfficeRecordPage() override;

    QWidget *body() const { return m_body; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &failure() const { return m_failure; }
    // The ticket of the latest load, for work of the page's own that must stop with it.
    platform::Generation::Ticket ticket() const { return m_loads.ticket(); }

    // Starts a load that replaces any still on its way: the page reads as loading until it
    // settles, then as failed or with what the fetch brought. settled runs after the render.
    void load(Fetch fetch, const QString &label, std::function<void()> settled = {});
    // The same load, for a caller that waits until it has settled.
    QCoro::Task<> loadAndWait(Fetch fetch, std::function<void()> settled = {});
    // A further load of the latest one's generation (a section's own data): its commit lands,
    // and the page renders again, only while no newer load has started; a failure commits
    // nothing and leaves the frame's state as it was. landed gets the failure, if any, before
    // the render; settled runs after it.
    using Landed = std::function<void(const std::optional<QString> &failure)>;
    void loadMore(Fetch fetch, const QString &label, std::function<void()> settled = {},
                  Landed landed = {});
    // Voids every load on its way, for a page that starts its loads with loadMore.
    void renew() { m_loads.advance(); }

    // Replaces the body's parts with these, kept at the top.
    void show(const QList<QWidget *> &parts);
    // The loading card (with a spinner) or the failed card (the load's failure, else "Something
    // went wrong."), after the parts given; each named when a name is given.
    void showLoading(const QString &text, const QString &name = {},
                     const QList<QWidget *> &before = {});
    void showFailure(const QString &name = {}, const QList<QWidget *> &before = {});
    // The load's state in place of the records: the loading card while a load runs, the failed
    // card (named failureName) after one failed or when it left nothing loaded, each after the
    // parts given. True when it showed one, so the page lays its records only otherwise.
    bool showsState(const QString &loadingText, const QString &failureName, bool loaded = true,
                    const QList<QWidget *> &before = {}, const QString &loadingName = {});

    // The load's state on a list page: loading, failed, or the count of entries loaded (none
    // loaded reads as failed).
    void showOn(OfficeListPage *list, const QString &loadingText,
                std::optional<qsizetype> count) const;

    static AsyncStateCard *loadingCard(const QString &text, const QString &name = {});
    static AsyncStateCard *failureCard(const std::optional<QString> &failure,
                                       const QString &name = {});

    // The parts of a detail page in two columns, each stacking its parts 12 apart: side by side
    // where the page has room, else the left above the right.
    static QWidget *columns(const QList<QWidget *> &left, const QList<QWidget *> &right);
    // The lines of a section or card one below the other, without gaps.
    static QWidget *lines(const QList<QWidget *> &rows);
    // A line of a section: an optional icon, the first text in semi-bold and the second (left
    // out when empty) in grey below, a thin rule under it when asked.
    static QWidget *line(const QString &icon, const QColor &iconColour, const QString &first,
                         const QString &second, bool divider, const QString &objectName);
    // The grey sentence a section shows in place of its lines when it has none.
    static QWidget *emptyLine(const QString &text, const QString &objectName);
    // One line of a section's list, as line() draws it.
    struct LineEntry
    {
        QString icon;
        QColor iconColour;
        QString first;
        QString second;
    };
    // A section's list: its lines one below the other, each named rowName and ruled off from the
    // next, or the empty sentence when there are none.
    static QWidget *lineList(const QList<LineEntry> &entries, const QString &rowName,
                             const QString &emptyText, const QString &emptyName);

private:
    QCoro::Task<> run(Fetch fetch, platform::Generation::Ticket ticket, bool primary,
                      std::function<void()> settled, Landed landed);

    Options m_options;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_layout = nullptr;
    platform::Generation m_loads;
    bool m_loading = false;
    std::optional<QString> m_failure;
};

// The names a page gives the parts of its name dialog, for the tests that reach them.
struct OfficeNameDialogNames
{
    QString dialog;
    QString field;
    QString cancel;
    QString save;
};

// Asks for a new entry's name in an admin table's name dialog (the title, "Name", Cancel and
// Save, always enabled): the trimmed name, or none when the dialog was cancelled, went with its
// page or was saved blank.
QCoro::Task<std::optional<QString>> officeAskName(QWidget *parent, const QString &title,
                                                  const OfficeNameDialogNames &names);

// The surface an admin or calendar table sits on: the hub card, the same with the admin pages'
// rounder corners (devices, checklist templates), or the dashboard card.
enum class OfficeRecordTableSurface { hub, adminHub, dashboard };

// A table in a card: the header band, then one row per entry with a divider under all but the
// last. Every office page that lists its records in a card builds it here.
QWidget *officeRecordTable(const QList<OfficeTableColumn> &columns,
                           const QList<OfficeWeightedTableRow *> &rows, const QString &objectName,
                           OfficeRecordTableSurface surface = OfficeRecordTableSurface::hub);
// The widget at the start of a cell, or at its end for AlignRight, not stretched (a chip, a pill,
// an icon or menu button).
QWidget *officeRecordCell(QWidget *content, Qt::Alignment alignment = Qt::AlignLeft);
