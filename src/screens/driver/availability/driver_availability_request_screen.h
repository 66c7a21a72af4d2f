#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/availability_type.h"
#include "availability/driver_availability_request.h"
#include "availability/driver_holiday_allowance.h"
#include "documents/document_file_picker.h"
#include "platform/async/generation.h"
#include "platform/time/date_time.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class DriverAvailabilityService;
class DriverPageFrame;
class DriverPremiumCtaButton;
class DriverTimePicker;

namespace platform {
class Router;
}

// How the request form closed after a save.
enum class DriverAvailabilityRequestResult { submitted, draft };

// The form on which a driver asks for time off: type, whole days or a part-day period, dates,
// reason and evidence, saved as a draft or submitted. The company's notice decides the first
// date; a holiday shows what it leaves of the allowance. A save that fails after its draft was
// stored keeps that draft: trying again updates it rather than storing another.
class DriverAvailabilityRequestScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverAvailabilityRequestScreen)

public:
    explicit DriverAvailabilityRequestScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverAvailabilityRequestScreen() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    void setTimePicker(std::unique_ptr<DriverTimePicker> picker);
    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }

private:
    QCoro::Task<> loadTypes();
    QCoro::Task<> pickDates();
    QCoro::Task<> pickTime(bool start);
    QCoro::Task<> pickAttachment();
    QCoro::Task<> save(bool submit);
    void finish(DriverAvailabilityRequestResult result);

    std::optional<AvailabilityType> selectedType() const;
    platform::DateTime startAt() const;
    platform::DateTime endAt() const;
    QDate earliestSelectableDate() const;
    void snapDatesToNoticeWindow();
    void selectType(int index);
    std::optional<QString> validate() const;
    void showError(const QString &text);

    void render();
    void buildForm(QVBoxLayout *layout);
    void refreshForm();

    platform::Router &m_router;
    std::unique_ptr<DriverAvailabilityService> m_service;
    std::unique_ptr<DriverTimePicker> m_timePicker;
    platform::Generation m_alive;

    QList<AvailabilityType> m_types;
    std::optional<QString> m_selectedTypeId;
    QDate m_startDate;
    QDate m_endDate;
    QTime m_startTime{9, 0};
    QTime m_endTime{17, 0};
    bool m_allDay = true;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    int m_minimumNoticeDays = 7;
    std::optional<DriverHolidayAllowance> m_allowance;
    std::optional<PickedDocumentFile> m_attachment;
    // The draft a failed save left stored, and whether the picked file is registered on it.
    std::optional<DriverAvailabilityRequest> m_storedDraft;
    bool m_attachmentRegistered = false;

    DriverPageFrame *m_frame = nullptr;
    QWidget *m_balanceHolder = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QCheckBox *m_allDaySwitch = nullptr;
    QPushButton *m_datesButton = nullptr;
    QLabel *m_noticeHint = nullptr;
    QPushButton *m_startTimeButton = nullptr;
    QPushButton *m_endTimeButton = nullptr;
    QPlainTextEdit *m_reasonEdit = nullptr;
    QPushButton *m_attachButton = nullptr;
    DriverPremiumCtaButton *m_submitButton = nullptr;
    QPushButton *m_draftButton = nullptr;
};
