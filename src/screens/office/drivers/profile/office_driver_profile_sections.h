#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_note.h"
#include "incidents/incident.h"
#include "pages/office/office_driver_profile_presentation.h"
#include "platform/async/generation.h"

class DriverNoteService;
class IncidentService;
class QComboBox;
class QVBoxLayout;

// What the profile's sections can ask the page to do.
struct OfficeDriverProfileActions
{
    std::function<void()> editEmployment;
    std::function<void(bool)> setSkipLateNotifications;
    std::function<void(const Shift &)> adjust;
};

// The views of the profile's sections. Each but the incidents and notes is built afresh from
// the shown data whenever it changes; those two load their own lists and keep their state while
// they stay selected.
namespace OfficeDriverProfileViews {

QWidget *overview(const OfficeDriverProfileData &data, const OfficeDriverProfileActions &actions);
QWidget *hours(const OfficeDriverProfileData &data, const OfficeDriverProfileActions &actions);
QWidget *rota(const OfficeDriverProfileData &data, const OfficeDriverProfileActions &actions);
QWidget *vehicles(const OfficeDriverProfileData &data);
QWidget *walkarounds(const OfficeDriverProfileData &data);
QWidget *defects(const OfficeDriverProfileData &data);
QWidget *compliance(const QString &driverId);
QWidget *timeline(const OfficeDriverProfileData &data);

// A titled card with an optional button at the right of its title.
QWidget *panel(const QString &objectName, const QString &title, QWidget *content,
               QWidget *trailing = nullptr);

} // namespace OfficeDriverProfileViews

// The driver's incidents, filtered by status chips; archived ones never shown.
class OfficeDriverIncidentsSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverIncidentsSection)

public:
    explicit OfficeDriverIncidentsSection(QString driverId, QWidget *parent = nullptr);
    ~OfficeDriverIncidentsSection() override;

    std::optional<IncidentStatus> status() const { return m_status; }

Q_SIGNALS:
    void stateShown();

private:
    enum class State { loading, failed, loaded };

    void reload();
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    void render();

    QString m_driverId;
    std::unique_ptr<IncidentService> m_service;
    std::optional<IncidentStatus> m_status;
    platform::Generation m_loads;
    State m_state = State::loading;
    QString m_failure;
    QList<Incident> m_incidents;
    QWidget *m_chips = nullptr;
    QWidget *m_list = nullptr;
};

// The driver's notes: a category filter and the first five notes, with the timeline's link.
class OfficeDriverNotesSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverNotesSection)

public:
    explicit OfficeDriverNotesSection(QString driverId, QWidget *parent = nullptr);
    ~OfficeDriverNotesSection() override;

    const QList<DriverNote> &notes() const { return m_notes; }

Q_SIGNALS:
    void stateShown();

private:
    void reload();
    QCoro::Task<> loadCategories();
    QCoro::Task<> loadNotes(platform::Generation::Ticket ticket);
    void renderCategories();
    void renderNotes();
    DriverNoteService &service();

    QString m_driverId;
    std::unique_ptr<DriverNoteService> m_service;
    std::optional<QString> m_categoryId;
    QList<DriverNoteCategory> m_categories;
    QList<DriverNote> m_notes;
    platform::Generation m_loads;
    QVBoxLayout *m_categoryHolder = nullptr;
    QVBoxLayout *m_listHolder = nullptr;
    QWidget *m_list = nullptr;
};
