#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "backend/debounced_realtime_refresher.h"
#include "backend/realtime_table.h"

// The loads of an office page that shows one record of its workplace, kept fresh from that
// workplace's changes: the first load, after which the feed of the loaded record's workplace is
// followed; explicit reloads; soft reloads from the feed (their failure goes to the refresher,
// which logs it and keeps what is shown); and a session that moves to another workplace, which
// follows that one and reloads softly. Loads may overlap: a record is shown only when no
// later-started load has shown one, so an older answer never replaces a newer one.
class OfficeLiveRecordLoads final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeLiveRecordLoads)

public:
    // One finished read: how to put it on the page, and the workplace it is of.
    struct Loaded
    {
        std::function<void()> show;
        QString companyId;
    };

    struct Options
    {
        QList<RealtimeTable> tables;
        std::chrono::milliseconds debounce{0};
        // None: RepositoryFactory::realtime.
        DebouncedRealtimeRefresher::GatewayFactory gateways;
        // Reads the record; a failure is thrown. Not called after the owner is gone.
        std::function<QCoro::Task<Loaded>()> load;
        // A first (true) or explicit (false) load failed while the owner is still there.
        std::function<void(const std::exception &error, bool first)> failed;
        // An explicit load starts before any record was shown (a retry after a failed first
        // load): the page shows its loading state again rather than the old failure.
        std::function<void()> retrying;
        // Names the background work in the log ("office dashboard", say).
        QString name;
        // Whether the record shown may have missed a change made before the feed joined; none:
        // the feed's first live moment reloads (DebouncedRealtimeRefresher::setMissedCheck).
        DebouncedRealtimeRefresher::MissedCheck missedCheck;
    };

    explicit OfficeLiveRecordLoads(Options options, QObject *parent = nullptr);
    ~OfficeLiveRecordLoads() override;

    // Starts the first load; call once the page can show what it answers.
    void start();
    // Reloads in the background; what is shown stays until the new record is in. Before any
    // record was shown, tells the page through retrying first.
    void refresh();
    DebouncedRealtimeRefresher &refresher() { return *m_refresher; }

private:
    QCoro::Task<> firstLoad();
    QCoro::Task<> explicitLoad();
    QCoro::Task<> softLoad();
    // Runs one load; shows its record unless a later-started load has shown one. Answers the
    // workplace of the record it showed, or nothing (a failure is thrown).
    QCoro::Task<std::optional<QString>> loadAndShow();
    void onSessionChanged();

    Options m_options;
    std::unique_ptr<DebouncedRealtimeRefresher> m_refresher;
    quint64 m_nextTicket = 0;
    quint64 m_shownTicket = 0;
    // The session revision last acted on: set by a successful first load or a handled session
    // change, never before.
    int m_lastRevision = -1;
};
