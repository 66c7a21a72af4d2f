#pragma once

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/async/generation.h"
#include "platform/ui/dialogs.h"
#include "screens/office/depots/depot_editor_screen.h"
#include "sites/depot.h"
#include "sites/depot_service.h"

class OfficeDepotsOverviewCard;
class QVBoxLayout;

// "/office/depots": the workplace's active and inactive depots with their counts; adds and
// edits them in the depot editor, removes, reactivates and deletes them.
class OfficeDepotsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDepotsScreen)

public:
    struct Options
    {
        // None: the real dialogs over the page's window. Tests answer from a script.
        platform::ui::Dialogs *dialogs = nullptr;
        // Handed to every depot editor the page opens (its location service).
        DepotEditorScreen::Options editor;
    };

    explicit OfficeDepotsScreen(QWidget *parent = nullptr);
    OfficeDepotsScreen(Options options, QWidget *parent);
    ~OfficeDepotsScreen() override;

    // Starts a new load; only the newest is shown.
    void refresh();
    bool isLoading() const { return m_loading; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<> openEditor(std::optional<Depot> depot);
    // Asks; true only for a yes while the page is still open.
    QCoro::Task<bool> confirmed(platform::ui::ConfirmRequest request);
    QCoro::Task<> confirmRemoveDepot(Depot depot);
    QCoro::Task<> setDepotActive(Depot depot, bool active);
    QCoro::Task<> confirmDeleteDepot(Depot depot);
    // Awaits the write; then its failure after the prefix, or the message and a reload.
    QCoro::Task<> writeAndRefresh(QCoro::Task<> write, QString failurePrefix, QString doneMessage);
    void handleDepotAction(const QString &action, const Depot &depot);
    void startEditor(const std::optional<Depot> &depot);
    void redraw();
    QWidget *group(const QString &title, const QList<Depot> &depots);
    QWidget *table(const QList<Depot> &depots);
    // Where the frame has no desktop chrome: a card per depot.
    QWidget *cards(const QList<Depot> &depots);
    QWidget *emptyState();
    QWidget *actionsButton(const Depot &depot);

    platform::ui::Dialogs *m_dialogs;
    platform::ui::WidgetDialogs m_ownDialogs;
    DepotEditorScreen::Options m_editorOptions;
    DepotService m_depotService;
    platform::Generation m_loads;
    bool m_loading = true;
    bool m_failed = false;
    // The groups show tables (desktop chrome) rather than cards.
    bool m_wide = true;
    QList<Depot> m_depots;
    OfficeDepotsOverviewCard *m_overview = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};
