#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <memory>

#include "platform/json/json.h"
#include "support/backend/local_backend_fixture.h"

// A reply as the wire carried it.
struct RawReply
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    Json json() const;
    QByteArray header(const QByteArray &name) const;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Sends raw HTTP requests to the fixture's backend through QNetworkAccessManager, so the tests
// see exactly what a client on the loopback port would.
class BackendHttpTest : public testsupport::LocalBackendFixture
{
protected:
    // pathAndQuery is sent as written (already percent-encoded). The apikey header is added
    // unless withApiKey is false.
    RawReply send(const QByteArray &method, const QByteArray &pathAndQuery,
                  const QByteArray &body = {}, const Headers &headers = {}, bool withApiKey = true);
    RawReply get(const QByteArray &pathAndQuery, const Headers &headers = {});
    RawReply post(const QByteArray &pathAndQuery, const Json &body, const Headers &headers = {});

    // Writes the request bytes as they stand to a plain socket and reads the reply, for
    // requests no well-behaved client would send.
    RawReply sendOverSocket(const QByteArray &requestBytes);

    // A bearer header for an access token.
    static QPair<QByteArray, QByteArray> bearer(const QString &token);

    // From now on a table request that names no Authorization of its own is sent with the
    // service role's key, as an operator's script would: for tests of the dialect, not of who
    // may see which rows. Server functions still see the caller the test names.
    void sendAsOperator() { m_asOperator = true; }
    // From now on a request that names no Authorization of its own is sent with this access
    // token, as a signed-in client would.
    void sendSignedInAs(const QString &accessToken) { m_accessToken = accessToken; }

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_asOperator = false;
    QString m_accessToken;
};

// Percent-encodes a query value completely (every reserved character).
QByteArray enc(const QString &value);
