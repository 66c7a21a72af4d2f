#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/work_availability_offer.h"

class QPushButton;
class QToolButton;
class DriverPageFrame;
class DriverPageLoader;
class WorkAvailabilityService;

namespace platform {
class Router;
namespace ui {
class Dialogs;
}
} // namespace platform

// What the set-availability dialog was answered with.
struct WorkAvailabilityChoice
{
    WorkAvailabilityKind kind = WorkAvailabilityKind::available;
    std::optional<QString> notes;
};

// Asking how the picked dates are to be marked; tests answer it from a script.
class WorkAvailabilityChoiceDialog
{
public:
    virtual ~WorkAvailabilityChoiceDialog() = default;
    // None when cancelled or dismissed.
    virtual QCoro::Task<std::optional<WorkAvailabilityChoice>> ask(QString rangeText) = 0;
};

// A zero-hours driver's offers of dates they can or cannot work; other drivers see only why
// the page is not for them.
class DriverWorkAvailabilityScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverWorkAvailabilityScreen)

public:
    explicit DriverWorkAvailabilityScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverWorkAvailabilityScreen() override;

    // Until the first read has ended.
    bool isLoading() const;
    bool isBusy() const { return m_busy; }
    void setDialogs(std::unique_ptr<platform::ui::Dialogs> dialogs);
    void setChoiceDialog(std::unique_ptr<WorkAvailabilityChoiceDialog> dialog);

Q_SIGNALS:
    void loaded();

private:
    void setWithdrawing(const QString &offerId, bool withdrawing);
    QCoro::Task<> refresh();
    QCoro::Task<> addOffer();
    QCoro::Task<> withdraw(QString offerId);
    void render();
    void setBusy(bool busy);
    bool forZeroHours() const;

    platform::Router &m_router;
    std::unique_ptr<WorkAvailabilityService> m_service;
    std::unique_ptr<platform::ui::Dialogs> m_dialogs;
    std::unique_ptr<WorkAvailabilityChoiceDialog> m_choice;
    // Once a read has succeeded the offers show, and stay while the next read runs.
    bool m_loaded = false;
    bool m_busy = false;
    // The offers being withdrawn, one withdrawal each at a time, from the press to the refresh
    // that takes them off the list.
    QSet<QString> m_withdrawing;
    QList<WorkAvailabilityOffer> m_offers;

    DriverPageLoader *m_loader = nullptr;
    DriverPageFrame *m_frame = nullptr;
    QToolButton *m_addButton = nullptr;
    QPushButton *m_setDatesButton = nullptr;
};
