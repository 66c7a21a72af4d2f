#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/async/generation.h"
#include "rota/office_rota_data.h"
#include "rota/rota_spreadsheet_import_access.h"
#include "rota/shift_template_assignment_result.h"
#include "screens/office/rota/office_rota_grid.h"
#include "screens/office/rota/rota_spreadsheet_import_dialog.h"
#include "time/company_clock.h"
#include "widgets/office_scroll_place.h"

class CompanyService;
class DepotService;
class RotaService;
class ShiftService;
class UserService;
class VehicleService;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace platform::ui {
class Dialogs;
class WidgetDialogs;
struct ConfirmRequest;
} // namespace platform::ui

// "/office/rota": one week of every active driver's shifts, Monday to Sunday in company time,
// moved between weeks, published, unpublished and updated for drivers from its toolbar; shifts
// and standbys added and edited from the grid, confirmed standbys swapped for shifts and shifts
// dragged to another driver or day; shifts cancelled, cancelled ones deleted, standbys
// confirmed; templates kept and assigned to drivers and days, and, for the addresses on the
// allow-list, a week filled from a spreadsheet after a review.
class OfficeRotaScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeRotaScreen)

public:
    struct Options
    {
        // None: real dialogs over the page.
        platform::ui::Dialogs *dialogs = nullptr;
        // The addresses offered the spreadsheet import; none: the build's allow-list.
        std::optional<QStringList> importAllowlist;
        // None: the spreadsheet decoder.
        RotaSpreadsheetDecoder decodeSpreadsheet;
    };

    explicit OfficeRotaScreen(QWidget *parent = nullptr);
    OfficeRotaScreen(Options options, QWidget *parent);
    ~OfficeRotaScreen() override;

    bool isLoading() const { return m_loading; }
    std::shared_ptr<const OfficeRotaData> shownData() const { return m_data; }
    std::optional<CompanyDateTime> weekStart() const { return m_weekStart; }
    OfficeRotaGrid *grid() const;

    void shiftWeek(int weeks);
    void goToday();
    // The day the narrow layout shows, as a company-local date.
    std::optional<QDate> selectedDay() const { return m_selectedDay; }
    void selectDay(const QDate &day);

Q_SIGNALS:
    // A load finished, well or not, and the page shows its outcome.
    void loadSettled();
    // An operation started from the page has ended, whatever its outcome.
    void operationSettled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Services;
    // The toolbar's controls, laid in a wrapping row wide and in rows of their own narrow.
    struct ToolbarButtons
    {
        QPushButton *previous = nullptr;
        QPushButton *next = nullptr;
        QPushButton *today = nullptr;
        QLabel *label = nullptr;
        QWidget *badge = nullptr;
        QPushButton *updates = nullptr; // published weeks only
        QPushButton *publish = nullptr; // "Publish", or "Unpublish" for a published week
        QPushButton *assign = nullptr;
        QPushButton *templates = nullptr;
        QPushButton *import = nullptr; // where the import is offered
    };

    void reload();
    QCoro::Task<> loadWeek(platform::Generation::Ticket ticket);
    QCoro::Task<> togglePublish();
    QCoro::Task<> publishUpdates();
    QCoro::Task<> addShift(AppUser driver, CompanyDateTime day);
    QCoro::Task<> openEditor(std::optional<QDate> initialDate,
                             std::optional<QString> initialDriverId, std::optional<Shift> shift,
                             bool standby, bool swapStandby);
    QCoro::Task<bool> confirmOverlap(QList<Shift> overlapping);
    // Asks the question: true when the user agrees while the page still shows the same week.
    QCoro::Task<bool> userAgrees(platform::ui::ConfirmRequest request);
    // Whether the candidate may be stored: a standby must not clash with another of the week,
    // and a timed shift that overlaps others of its driver is stored only when the user says so.
    QCoro::Task<bool> mayStore(Shift candidate, std::optional<QString> excludedId);
    // Awaits one write of the week: a failure is said; else the done message, when there is
    // one, is said and the week reloaded. Either way the operation has settled.
    QCoro::Task<> settleWrite(QCoro::Task<> write, std::optional<QString> done);
    QCoro::Task<> moveShift(Shift shift, AppUser driver, CompanyDateTime day);
    QCoro::Task<> cancelShift(Shift shift);
    QCoro::Task<std::optional<QString>> promptCancellationReason();
    QCoro::Task<> deleteCancelledShift(Shift shift);
    QCoro::Task<> confirmStandby(Shift shift);
    QCoro::Task<> assignFromTemplate(std::optional<QDate> initialDate,
                                     std::optional<QString> initialDriverId);
    QCoro::Task<> showAssignmentResult(ShiftTemplateAssignmentResult result);
    QCoro::Task<> manageTemplates();
    QCoro::Task<> importSpreadsheet();
    void runOperation(QCoro::Task<> task, const QString &context);
    void render();
    // Moves to the week and chooses its day for the narrow layout.
    void setWeekStart(const CompanyDateTime &weekStart);
    // Without desktop chrome the week is a day at a time; compact on a phone-sized page.
    bool isNarrow() const;
    bool isCompact() const;
    ToolbarButtons makeToolbarButtons(bool narrow, bool compact);
    QWidget *buildToolbar();
    QWidget *buildMobileToolbar(bool compact);
    void renderDayList(QVBoxLayout *layout, bool compact);
    void connectShiftActions(OfficeRotaShiftActions *actions);
    void showMessage(const QString &text);

    std::unique_ptr<platform::ui::WidgetDialogs> m_ownDialogs;
    platform::ui::Dialogs *m_dialogs;
    RotaSpreadsheetImportAccess m_importAccess;
    RotaSpreadsheetDecoder m_decodeSpreadsheet;
    std::shared_ptr<Services> m_services;
    std::optional<CompanyClock> m_clock;
    std::optional<CompanyDateTime> m_weekStart;
    std::optional<QDate> m_selectedDay;
    bool m_shownNarrow = false;
    bool m_shownCompact = false;
    std::shared_ptr<const OfficeRotaData> m_data;
    std::optional<QString> m_failure;
    bool m_loading = true;
    // One import at a time: a second click while a file is picked, read or reviewed is ignored.
    bool m_importing = false;
    platform::Generation m_loads;
    // Voided when the page goes: operations stop after their awaits.
    platform::Generation m_page;
    QWidget *m_content = nullptr;
    QPointer<OfficeRotaGrid> m_grid;
    // The keyboard's place in the grid (driver, day, shift), kept across loads.
    OfficeRotaGrid::KeyPlace m_gridPlace;
    // Where the grid and the page were scrolled, and in which week: a reload of the same week
    // (after a save, a move, a cancel) shows it from there again.
    std::optional<QPoint> m_gridScroll;
    std::optional<platform::DateTime> m_gridScrollWeek;
    std::optional<platform::DateTime> m_gridWeek;
    OfficeScrollPlace m_pageScroll;
};
