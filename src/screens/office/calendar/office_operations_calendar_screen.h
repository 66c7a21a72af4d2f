#pragma once

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/async/generation.h"
#include "rota/operations_calendar_event.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"
#include "time/company_clock.h"

class ElidedLabel;
class OperationsCalendarFilterChips;
class OperationsCalendarService;
class OperationsCalendarToolbar;
class OperationsCalendarWeekAgendaPanel;
class QComboBox;
class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace platform {
class Router;
namespace ui {
class Dialogs;
class WidgetDialogs;
} // namespace ui
} // namespace platform

// "/office/calendar": everything the office plans around as an agenda, a day, a week or a
// month, filtered from the toolbar; an event opens its record, "New Event" the matching editor,
// and the week view can show its events beside the grid in the week agenda panel.
class OfficeOperationsCalendarScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeOperationsCalendarScreen)

public:
    struct Options
    {
        // None: real dialogs over the page.
        platform::ui::Dialogs *dialogs = nullptr;
        // None: OfficeNavigation, and pushed pages are not waited for.
        platform::Router *router = nullptr;
        // None: the calendar over the office facades.
        std::shared_ptr<OperationsCalendarService> service;
    };

    static constexpr int kAgendaInset = 368;
    static constexpr int kAgendaRemovalMs = 240;

    explicit OfficeOperationsCalendarScreen(QWidget *parent = nullptr);
    OfficeOperationsCalendarScreen(Options options, QWidget *parent);
    ~OfficeOperationsCalendarScreen() override;

    OperationsCalendarViewMode view() const { return m_view; }
    QDate focusDay() const { return m_focus; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    const QList<OperationsCalendarEvent> &events() const { return m_events; }
    bool isAgendaOpen() const { return m_agendaOpen; }
    // The panel while it is shown or sliding out; null once removed.
    OperationsCalendarWeekAgendaPanel *agendaPanel() const;
    bool isAgendaInserted() const { return m_panelInserted; }
    int bodyInset() const;
    OperationsCalendarToolbar *toolbar() const { return m_toolbar; }
    bool isWide() const { return m_wide; }

    // Loads the shown period again.
    void refresh();

Q_SIGNALS:
    // A load finished, well or not, and the page shows its outcome.
    void loadSettled();

protected:
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> reload();
    // Narrow, the event's sheet first, whose "Open detail" goes on to its record.
    QCoro::Task<> openEvent(OperationsCalendarEvent event);
    QCoro::Task<> openEventSource(OperationsCalendarEvent event);
    QCoro::Task<> showNewEventMenu();
    QCoro::Task<> pushAndReload(QString location);

    CompanyClock clockOrDefault() const;
    bool stillShown() const;
    void push(const QString &location);
    void setView(OperationsCalendarViewMode view);
    void shiftPeriod(int steps);
    void shiftFocus(int days);
    void goToday();
    void render();
    void renderToolbar();
    int toolbarRoom() const;
    QWidget *buildToolbarFilters();
    QWidget *buildBody();
    void animateInset();
    // The shown day, week or month view takes at least the canvas height of the window.
    void applyCanvasHeight();
    // Puts the keyboard back where it was on the rebuilt day, week or month view.
    void giveKeyboardToBody();

    void toggleAgenda();
    void closeAgenda();
    void syncAgendaOverlay();
    void syncAgendaVisibility();
    void removeAgendaOverlay();
    void trackRoute();

    std::unique_ptr<platform::ui::WidgetDialogs> m_ownDialogs;
    platform::ui::Dialogs *m_dialogs = nullptr;
    QPointer<platform::Router> m_router;
    quint64 m_routeSerial = 0;
    std::shared_ptr<OperationsCalendarService> m_service;
    MaintenanceDialogServices m_maintenance;

    OperationsCalendarViewMode m_view = OperationsCalendarViewMode::agenda;
    QDate m_focus;
    std::optional<OperationsCalendarCategory> m_categoryFilter;
    std::optional<QString> m_statusFilter;
    std::optional<OperationsCalendarEventKind> m_kindFilter;
    QList<OperationsCalendarEvent> m_events;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<CompanyClock> m_clock;
    bool m_focusAnchored = false;
    platform::Generation m_loads;

    bool m_agendaOpen = false;
    bool m_panelInserted = false;
    bool m_routeCurrent = true;
    QPointer<OperationsCalendarWeekAgendaPanel> m_panel;

    QVBoxLayout *m_pageLayout = nullptr;
    QWidget *m_bodyHolder = nullptr;
    // The day, week or month view shown, inside its scrolling box.
    QPointer<QWidget> m_canvasView;
    // Where the keyboard stood in the views, kept across rebuilds: the month's date, or the
    // event of the timed or all-day lanes.
    QDate m_keyDay;
    QString m_keyEvent;
    bool m_keyAllDay = false;
    OperationsCalendarToolbar *m_toolbar = nullptr;
    ElidedLabel *m_periodLabel = nullptr;
    QList<QPair<OperationsCalendarViewMode, QPushButton *>> m_viewButtons;
    QPushButton *m_agendaToggle = nullptr;
    QWidget *m_filterRow = nullptr;
    OperationsCalendarFilterChips *m_categoryChips = nullptr;
    // The desktop layout (filter row, time grids, wide month) rather than the narrow one.
    bool m_wide = true;
    QComboBox *m_categoryCombo = nullptr;
    QComboBox *m_statusCombo = nullptr;
    QComboBox *m_kindCombo = nullptr;
    QVariantAnimation *m_inset = nullptr;
};
