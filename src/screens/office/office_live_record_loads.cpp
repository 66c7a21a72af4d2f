/*
 * Runs an office page's record loads as coroutines through one path, loadAndShow; they differ in
 * who hears of a failure. First and explicit loads catch it and tell the page, while a soft load
 * lets it out to the refresher that called it. Each load takes a ticket when it starts and
 * compares it with the last shown one when it ends. The first load and the session handler share
 * m_lastRevision, which decides whether a session notification is acted on.
 */
#include "screens/office/office_live_record_loads.h"

#include <QPointer>
#include <optional>

#include "app/app_session.h"
#include "platform/async/detached.h"

OfficeLiveRecordLoads::OfficeLiveRecordLoads(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Held weakly, since the destructor hands the refresher to release: a callback made after that
    // finds self null and loads nothing.
    QPointer<OfficeLiveRecordLoads> self(this);
    m_refresher = std::make_unique<DebouncedRealtimeRefresher>(
        m_options.tables, m_options.debounce,
        [self]() -> QCoro::Task<> {
            if (self)
                co_await self->softLoad();
        },
        m_options.gateways);
    if (m_options.missedCheck)
        m_refresher->setMissedCheck(m_options.missedCheck);
    connect(&AppSession::instance(), &AppSession::changed, this,
            &OfficeLiveRecordLoads::onSessionChanged);
}

OfficeLiveRecordLoads::~OfficeLiveRecordLoads()
{
    // Comes before the release so that no session notification can reach onSessionChanged once
    // m_refresher has been moved away.
    disconnect(&AppSession::instance(), nullptr, this, nullptr);
    DebouncedRealtimeRefresher::release(std::move(m_refresher));
}

void OfficeLiveRecordLoads::start()
{
    // The revision is taken only once a load has shown its record: after a failed first load
    // (and a successful retry, which follows no feed) the next session notification with a
    // workplace is what follows that workplace's feed and reloads.
    platform::runDetached(firstLoad(), m_options.name + QStringLiteral(" load"));
}

void OfficeLiveRecordLoads::refresh()
{
    if (m_shownTicket == 0 && m_options.retrying)
        m_options.retrying();
    platform::runDetached(explicitLoad(), m_options.name + QStringLiteral(" refresh"));
}

QCoro::Task<std::optional<QString>> OfficeLiveRecordLoads::loadAndShow()
{
    QPointer<OfficeLiveRecordLoads> self(this);
    const quint64 ticket = ++m_nextTicket;
    // A copy: the owner may be gone by the time the read ends.
    const std::function<QCoro::Task<Loaded>()> load = m_options.load;
    Loaded loaded = co_await load();
    // If loads 1 and 2 overlap and 2 ends first, m_shownTicket is 2 and load 1 is dropped (1 < 2);
    // if 1 ends first, both are shown in turn. A failed load throws before this point and leaves
    // m_shownTicket alone.
    if (!self || ticket < m_shownTicket)
        co_return std::nullopt;
    m_shownTicket = ticket;
    if (loaded.show)
        loaded.show();
    co_return loaded.companyId;
}

QCoro::Task<> OfficeLiveRecordLoads::firstLoad()
{
    QPointer<OfficeLiveRecordLoads> self(this);
    std::optional<QString> companyId;
    try {
        companyId = co_await loadAndShow();
    } catch (const std::exception &error) {
        if (self && m_options.failed)
            m_options.failed(error, true);
        co_return;
    }
    if (!self || !companyId)
        co_return;
    m_lastRevision = AppSession::instance().sessionRevision();
    platform::runDetached(m_refresher->follow(*companyId),
                          m_options.name + QStringLiteral(" realtime"));
}

QCoro::Task<> OfficeLiveRecordLoads::explicitLoad()
{
    QPointer<OfficeLiveRecordLoads> self(this);
    try {
        co_await loadAndShow();
    } catch (const std::exception &error) {
        if (self && m_options.failed)
            m_options.failed(error, false);
    }
}

QCoro::Task<> OfficeLiveRecordLoads::softLoad()
{
    co_await loadAndShow();
}

void OfficeLiveRecordLoads::onSessionChanged()
{
    const AppSession &session = AppSession::instance();
    QString companyId;
    if (const std::optional<CompanyMembership> membership = session.activeMembership())
        companyId = membership->companyId;
    else if (const std::optional<AppUser> user = session.currentUser())
        companyId = user->companyId;
    const int revision = session.sessionRevision();
    // An empty workplace returns without recording the revision, so a later notification with the
    // same revision and a workplace is still handled.
    if (revision == m_lastRevision || companyId.isEmpty())
        return;
    m_lastRevision = revision;
    platform::runDetached(m_refresher->follow(companyId),
                          m_options.name + QStringLiteral(" realtime"));
    platform::runDetached(m_refresher->softRefresh(), m_options.name + QStringLiteral(" refresh"));
}
