#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <malloc.h>
#include <memory>

#include "localbackend/demo_backend.h"
#include "localbackend/functions/functions.h"
#include "localbackend/local_backend.h"
#include "platform/errors/errors.h"

// Serves the local backend on 127.0.0.1 for manual runs, with every server function the app
// calls. The secret is made at start; the anon key is printed so that a client can be pointed at
// it, and the service-role key so that a script can seed a workplace as an operator would. With
// --demo it is the demo mode's backend: the demo workplace laid in a data folder (kept from run to
// run) and its sign-ins printed.
int main(int argc, char **argv)
{
    // Answers of a megabyte are built, sent and freed on every request. Left to the defaults,
    // glibc maps each such buffer afresh and unmaps it when freed, so every request pays for
    // faulting in new pages; kept in the heap, they are reused.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("plimsorra-local-backend"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A Supabase-compatible stand-in backend on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Port to listen on (0 picks one)."),
                                        QStringLiteral("port"), QStringLiteral("54321"));
    const QCommandLineOption snapshotOption(
        QStringList{QStringLiteral("s"), QStringLiteral("snapshot")},
        QStringLiteral("JSON file the data is loaded from and saved to."), QStringLiteral("file"));
    const QCommandLineOption confirmOption(
        QStringLiteral("confirm-email"), QStringLiteral("Sign-ups wait for e-mail confirmation."));
    const QCommandLineOption userOption(
        QStringLiteral("user"), QStringLiteral("Creates a confirmed user (e-mail:password)."),
        QStringLiteral("email:password"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Lays the demo workplace (kept in the data folder) and prints its "
                       "sign-ins."));
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("Data folder of --demo."), QStringLiteral("folder"),
        QDir::temp().filePath(QStringLiteral("plimsorra-local-backend-demo")));
    parser.addOptions(
        {portOption, snapshotOption, confirmOption, userOption, demoOption, dataOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }
    QTextStream out(stdout);
    if (parser.isSet(demoOption)) {
        std::unique_ptr<localbackend::DemoBackend> demo;
        try {
            demo = localbackend::DemoBackend::start(parser.value(dataOption), QDate::currentDate(),
                                                    quint16(port));
        } catch (const platform::Error &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            return 1;
        }
        out << "url: " << demo->backend().baseUrl().toString() << "\n"
            << "anon key: " << demo->backend().anonKey() << "\n"
            << "service role key: " << demo->backend().serviceRoleKey() << "\n"
            << "office sign-in: " << demo->signIn().email << " " << demo->signIn().password << "\n"
            << "driver sign-in: " << demo->driverSignIn().email << " "
            << demo->driverSignIn().password << "\n"
            << "data folder: " << QDir::toNativeSeparators(parser.value(dataOption)) << "\n";
        out.flush();
        return QCoreApplication::exec();
    }
    auto options = localbackend::LocalBackendOptions::generated();
    options.snapshotPath = parser.value(snapshotOption);
    options.confirmEmail = parser.isSet(confirmOption);
    localbackend::LocalBackend backend(std::move(options));
    localbackend::functions::registerAll(backend);
    for (const QString &user : parser.values(userOption)) {
        const qsizetype colon = user.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            std::fprintf(stderr, "--user takes email:password\n");
            return 2;
        }
        if (!backend.user(backend.createUser(user.left(colon), user.mid(colon + 1))))
            return 1;
    }
    if (!backend.listen(quint16(port))) {
        std::fprintf(stderr, "could not listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    out << "url: " << backend.baseUrl().toString() << "\n"
        << "anon key: " << backend.anonKey() << "\n"
        << "service role key: " << backend.serviceRoleKey() << "\n";
    out.flush();
    return QCoreApplication::exec();
}
