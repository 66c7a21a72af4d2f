/*
 * The screen holds the chosen view, the chosen type and the entries last committed, and offers
 * them read-only. selectView() and selectType() are the ways to change the choice from outside,
 * and each starts a new load. Two signals report when the entries and the types have finished
 * loading.
 */
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/availability_calendar_entry.h"
#include "availability/availability_type.h"
#include "availability/office_availability_presentation.h"
#include "platform/async/made_on_use.h"

class DriverAvailabilityService;
class OfficeRecordPage;
class QComboBox;
class QPushButton;

// "/office/driver-availability/calendar": the requests of the current UTC day, week or month,
// optionally of one type; a row opens the request.
class OfficeDriverAvailabilityCalendarScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverAvailabilityCalendarScreen)

public:
    explicit OfficeDriverAvailabilityCalendarScreen(QWidget *parent = nullptr);
    ~OfficeDriverAvailabilityCalendarScreen() override;

    OfficeAvailabilityCalendarView view() const { return m_view; }
    const std::optional<QString> &selectedTypeId() const { return m_typeId; }
    bool isLoading() const;
    const QList<AvailabilityCalendarEntry> &entries() const { return m_entries; }

    void selectView(OfficeAvailabilityCalendarView view);
    void selectType(std::optional<QString> typeId);

Q_SIGNALS:
    void loadSettled();
    // Sent after a failed request as well, with no types to show.
    void typesLoaded();

private:
    QCoro::Task<> loadTypes();
    void reload();
    void renderControls();
    void renderList();

    platform::MadeOnUse<DriverAvailabilityService> m_service;
    OfficeAvailabilityCalendarView m_view = OfficeAvailabilityCalendarView::month;
    QList<AvailabilityType> m_types;
    // No value means every type.
    std::optional<QString> m_typeId;
    QList<AvailabilityCalendarEntry> m_entries;
    // Each chip is paired with its view, so renderControls() can check the one equal to m_view.
    QList<QPair<OfficeAvailabilityCalendarView, QPushButton *>> m_viewChips;
    QComboBox *m_typeBox = nullptr;
    // Holds the label and the box, so both are hidden together.
    QWidget *m_typeRow = nullptr;
    OfficeRecordPage *m_frame = nullptr;
};
