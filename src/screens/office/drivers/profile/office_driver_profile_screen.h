#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "pages/office/office_driver_profile_presentation.h"
#include "platform/async/generation.h"

struct OfficeDriverProfileServices;
class QComboBox;
class QVBoxLayout;
class UserService;

namespace platform::ui {
class Dialogs;
class WidgetDialogs;
} // namespace platform::ui

// "/office/driver/:driverId": the office's view of one driver over a day, week, month or year:
// header and details, office access, ten sections, and the edits of the driver and of a shift's
// attendance. The newest load wins, and the data shown stays on screen while a reload runs.
class OfficeDriverProfileScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverProfileScreen)

public:
    struct Options
    {
        // None: the real dialogs over this page.
        platform::ui::Dialogs *dialogs = nullptr;
        // None: the system clock.
        std::function<platform::DateTime()> now;
    };

    explicit OfficeDriverProfileScreen(QString driverId, QWidget *parent = nullptr);
    OfficeDriverProfileScreen(QString driverId, Options options, QWidget *parent);
    ~OfficeDriverProfileScreen() override;

    // Loads everything again; what is shown stays until the new data arrives.
    void reload();
    void setRange(OfficeDriverProfileRange range);
    void setSection(OfficeDriverProfileSection section);
    OfficeDriverProfileRange range() const { return m_range; }
    OfficeDriverProfileSection section() const { return m_section; }
    // The data shown; none before the first load has landed.
    const std::optional<OfficeDriverProfileData> &data() const { return m_data; }

Q_SIGNALS:
    // After each change of what the page shows.
    void stateShown();

private:
    enum class State { loading, failed, loaded };

    QCoro::Task<OfficeDriverProfileData> readAll(OfficeDriverProfileRange range);
    QCoro::Task<> load(platform::Generation::Ticket ticket, OfficeDriverProfileRange range);
    QCoro::Task<> editDetails();
    QCoro::Task<> editEmployment();
    QCoro::Task<> setSkipLateNotifications(bool value);
    QCoro::Task<> setOfficeAccess(bool value);
    QCoro::Task<> setDriverAccess(bool active);
    QCoro::Task<> adjust(Shift shift);
    void start(const char *context, QCoro::Task<> task);
    void showData(std::optional<OfficeDriverProfileData> data);
    void render();
    void renderSection();
    QWidget *buildHeader();
    QWidget *buildAccessCard();
    QWidget *buildToolbar();
    std::shared_ptr<OfficeDriverProfileServices> services();
    std::shared_ptr<UserService> userService();
    // Sends one change of the driver's account. False when it failed (the reason is shown) or the
    // page closed meanwhile.
    QCoro::Task<bool> sendUserChange(std::function<QCoro::Task<>(UserService &)> change);
    platform::ui::Dialogs *dialogs();
    platform::DateTime now() const;
    void message(const QString &text);

    QString m_driverId;
    Options m_options;
    std::unique_ptr<platform::ui::WidgetDialogs> m_ownDialogs;
    // Made on first use, then shared with each read and action in flight.
    std::shared_ptr<OfficeDriverProfileServices> m_services;
    platform::Generation m_loads;
    // Counts the loads that landed, so an action can tell whether newer data arrived meanwhile.
    quint64 m_landed = 0;
    State m_state = State::loading;
    std::optional<OfficeDriverProfileData> m_data;
    OfficeDriverProfileRange m_range = OfficeDriverProfileRange::week;
    OfficeDriverProfileSection m_section = OfficeDriverProfileSection::overview;
    QVBoxLayout *m_body = nullptr;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_sectionHolder;
    QPointer<QWidget> m_sectionView;
    std::optional<OfficeDriverProfileSection> m_sectionViewKind;
};
