#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/company_device.h"

class QLineEdit;
class QVBoxLayout;
namespace platform {
class Router;
}

// "/shared-driver-select": the drivers who may sign in on this registered shared device, by
// name only (their e-mail addresses are never shown), with a search that filters the list the
// page loaded when it opened.
class SharedDriverSelectScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SharedDriverSelectScreen)

public:
    static inline const QString loadFailed = QStringLiteral("Unable to load drivers.");
    static inline const QString noDrivers = QStringLiteral("No active drivers found.");

    enum class LoadState { loading, failed, loaded };

    // The message is the location's "message" query value (a refused session), if any.
    SharedDriverSelectScreen(platform::Router &router, std::optional<QString> message = {},
                             QWidget *parent = nullptr);
    ~SharedDriverSelectScreen() override;

    LoadState loadState() const { return m_state; }
    // The names of the tiles shown, in order.
    QStringList shownNames() const;

private:
    void renderList();
    QCoro::Task<> _reload();

    platform::Router &m_router;
    LoadState m_state = LoadState::loading;
    QList<SharedDeviceDriverOption> m_drivers;
    QString m_search;
    QLineEdit *m_searchField;
    QVBoxLayout *m_list;
};
