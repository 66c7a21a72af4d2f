#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_note.h"
#include "platform/async/made_on_use.h"
#include "platform/time/date_time.h"

class DriverNoteService;
class OfficeRecordPage;

// "/office/driver-notes/driver/:driverId": one driver's notes grouped by the UTC day they were
// made; "Add note" opens the form for this driver.
class OfficeDriverNoteTimelineScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverNoteTimelineScreen)

public:
    explicit OfficeDriverNoteTimelineScreen(QString driverId, QWidget *parent = nullptr);
    ~OfficeDriverNoteTimelineScreen() override;

    bool isLoading() const;
    const QList<DriverNote> &notes() const { return m_notes; }

Q_SIGNALS:
    void loadSettled();

private:
    void reload();
    void render();

    QString m_driverId;
    std::shared_ptr<DriverNoteService> m_service;
    QList<DriverNote> m_notes;
    OfficeRecordPage *m_frame = nullptr;
};

// "/office/driver-notes/calendar": follow-up, meeting and review dates from 30 days before
// the page opened to 90 days after, as overdue, today and later, by the UTC date.
class OfficeDriverNoteCalendarScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverNoteCalendarScreen)

public:
    explicit OfficeDriverNoteCalendarScreen(QWidget *parent = nullptr);
    ~OfficeDriverNoteCalendarScreen() override;

    bool isLoading() const;
    const platform::DateTime &anchor() const { return m_anchor; }
    const QList<DriverNoteFollowUpEntry> &entries() const { return m_entries; }
    void selectCategory(std::optional<QString> categoryId);

Q_SIGNALS:
    void loadSettled();

private:
    void reload();
    void render();

    platform::MadeOnUse<DriverNoteService> m_service;
    platform::DateTime m_anchor;
    QList<DriverNoteCategory> m_categories;
    std::optional<QString> m_categoryId;
    QList<DriverNoteFollowUpEntry> m_entries;
    OfficeRecordPage *m_frame = nullptr;
};
