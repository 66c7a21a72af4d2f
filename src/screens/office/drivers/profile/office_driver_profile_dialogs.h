#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QTime>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "workplace/app_user.h"

class FieldMessage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform::ui {
class Dialogs;
}

// The profile's edit dialogs. None reads or writes the backend: each hands its result back to
// the profile, which saves it and reports.

// "Driver details": name, phone, licence and its expiry, emergency contact and home depot.
class OfficeDriverDetailsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverDetailsDialog)

public:
    OfficeDriverDetailsDialog(AppUser driver, QList<Depot> depots, platform::ui::Dialogs *pickers,
                              QWidget *parent = nullptr);
    ~OfficeDriverDetailsDialog() override;

    const std::optional<AppUser> &result() const { return m_result; }

private:
    QCoro::Task<> pickExpiry();
    void showExpiry();
    void submit();

    AppUser m_driver;
    platform::ui::Dialogs *m_pickers;
    std::optional<QDate> m_expiry;
    bool m_depotChosen = false;
    std::optional<AppUser> m_result;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QLineEdit *m_name = nullptr;
    FieldMessage *m_nameError = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_licence = nullptr;
    QLineEdit *m_emergencyName = nullptr;
    QLineEdit *m_emergencyPhone = nullptr;
    QLabel *m_expiryLabel = nullptr;
    QPushButton *m_clearExpiry = nullptr;
    QComboBox *m_depot = nullptr;
};

// "Employment & holiday": contract type, contracted weekly hours and yearly holiday hours.
class OfficeDriverEmploymentDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverEmploymentDialog)

public:
    explicit OfficeDriverEmploymentDialog(AppUser driver, QWidget *parent = nullptr);
    ~OfficeDriverEmploymentDialog() override;

    const std::optional<AppUser> &result() const { return m_result; }

private:
    void submit();

    AppUser m_driver;
    std::optional<AppUser> m_result;
    QComboBox *m_type = nullptr;
    QLineEdit *m_contracted = nullptr;
    QLineEdit *m_holiday = nullptr;
    FieldMessage *m_contractedError = nullptr;
    FieldMessage *m_holidayError = nullptr;
};

// What the adjustment dialog hands back: both times in the company's zone and a reason.
struct OfficeAttendanceAdjustment
{
    CompanyDateTime actualStart;
    CompanyDateTime actualEnd;
    QString reason;
};

// "Adjust attendance" for one shift: the actual start and end times and a required reason.
class OfficeAttendanceAdjustDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAttendanceAdjustDialog)

public:
    OfficeAttendanceAdjustDialog(CompanyClock clock, Shift shift,
                                 std::optional<AttendanceRecord> record, QWidget *parent = nullptr);
    ~OfficeAttendanceAdjustDialog() override;

    const std::optional<OfficeAttendanceAdjustment> &result() const { return m_result; }

private:
    QCoro::Task<> pickTime(bool start);
    void showTimes();
    void submit();

    CompanyClock m_clock;
    Shift m_shift;
    QTime m_start;
    QTime m_end;
    std::optional<OfficeAttendanceAdjustment> m_result;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QPushButton *m_startButton = nullptr;
    QPushButton *m_endButton = nullptr;
    QPlainTextEdit *m_reason = nullptr;
};

// Each opens its dialog window-modal over the parent and completes with its result, or none
// when it is cancelled, dismissed or its parent goes first.
QCoro::Task<std::optional<AppUser>> showOfficeDriverDetailsDialog(QWidget *parent, AppUser driver,
                                                                  QList<Depot> depots,
                                                                  platform::ui::Dialogs *pickers);
QCoro::Task<std::optional<AppUser>> showOfficeDriverEmploymentDialog(QWidget *parent,
                                                                     AppUser driver);
QCoro::Task<std::optional<OfficeAttendanceAdjustment>>
showOfficeAttendanceAdjustDialog(QWidget *parent, CompanyClock clock, Shift shift,
                                 std::optional<AttendanceRecord> record);
