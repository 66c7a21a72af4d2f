#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "scripted_http_server.h"
#include "support/await_task.h"

using testsupport::pumpUntil;
using testsupport::ScriptedHttpServer;

namespace {

// How often the program is quit: a crash at exit shows in only some runs, so measuring the mend
// takes many (PLIMSORRA_QUIT_RUNS=200); the suite's runs keep a few.
int quitRuns()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("PLIMSORRA_QUIT_RUNS", &ok);
    return ok && asked > 0 ? asked : 3;
}

} // namespace

TEST(QuitWithRequestsInFlight, TheProgramEndsCleanlyWhileItsRequestsHang)
{
    constexpr int requests = 6;
    const int runs = quitRuns();
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        ScriptedHttpServer server([](const ScriptedHttpServer::Request &) {
            ScriptedHttpServer::Reply reply;
            reply.stall = true;
            return reply;
        });
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUIT_PROBE_PATH),
                      {server.url().toString(), QString::number(requests)});
        ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
        const bool held = pumpUntil([&] {
            return server.requests().size() == requests || program.state() == QProcess::NotRunning;
        });
        ASSERT_TRUE(held && program.state() == QProcess::Running)
            << "the program did not send its requests: "
            << program.readAllStandardError().toStdString();
        // Quit with every request still waiting for an answer the server never gives.
        program.write("quit\n");
        ASSERT_TRUE(pumpUntil([&] { return program.state() == QProcess::NotRunning; }))
            << "the program did not end after quitting";
        const QByteArray errors = program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains("QThread: Destroyed while thread"));
    }
}
