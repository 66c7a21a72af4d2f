// A program that quits, the way PlimSorra does, while its backend requests hang on a server that
// never answers: the test that runs it checks that it ends cleanly every time. It makes its
// application object and its backend client as the program does, sends the requests, and quits
// once a line arrives on its standard input (the test sends one when the server holds them all),
// sending as many again as it quits.
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "platform/async/detached.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/secure_store.h"
#include "platform/supabase/requests_in_flight.h"
#include "platform/ui/guarded_application.h"

namespace {

void sendRequests(int count)
{
    for (int i = 0; i < count; ++i) {
        const platform::supabase::SupabaseClient client = SupabaseClientProvider::client();
        platform::runDetached(
            [](platform::supabase::SupabaseClient held, QString function) -> QCoro::Task<> {
                co_await held.rpc(function);
            }(client, QStringLiteral("hang_%1").arg(i)),
            QStringLiteral("hanging request"));
    }
}

QCoro::Task<> sendHangingRequests(int count)
{
    co_await SupabaseConfigService::initialize();
    sendRequests(count);
}

} // namespace

int main(int argc, char **argv)
{
    platform::GuardedApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: quit_with_requests <backend url> <request count>\n", stderr);
        return 2;
    }
    platform::PlatformServices::setSecureStore(std::make_shared<platform::InMemorySecureStore>());
    platform::supabase::closeNetworkOnQuit();
    SupabaseConfigService::useInProcessBackend(args.at(1), QStringLiteral("sb_publishable_probe"));
    platform::runDetached(sendHangingRequests(args.at(2).toInt()), QStringLiteral("probe"));

    QSocketNotifier input(0, QSocketNotifier::Read);
    // More requests go out just as the user quits: they are still being connected on the
    // network thread while the program ends.
    const int count = args.at(2).toInt();
    QObject::connect(&input, &QSocketNotifier::activated, &app, [count] {
        sendRequests(count);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
