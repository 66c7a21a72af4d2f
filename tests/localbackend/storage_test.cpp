#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

#include "backend_http_test.h"
#include "support/await_task.h"

namespace {

class Storage : public BackendHttpTest
{
protected:
    void SetUp() override
    {
        BackendHttpTest::SetUp();
        m_now = QDateTime::currentDateTimeUtc();
        backend().setClock([this] { return m_now; });
        // The objects lie in a workplace's folder, reached by its office: a path outside every
        // workplace's folder is the service role's alone.
        seed("companies",
             {{"id", "5a1e0000-0000-4000-8000-00000000c0de"}, {"name", "Solent Freight"}});
        const QString office = createUser("office@solent.test", QStringLiteral("password-1"));
        seed("company_memberships",
             {{"company_id", "5a1e0000-0000-4000-8000-00000000c0de"},
              {"user_id", office},
              {"role", "office"}});
        sendSignedInAs(backend().signIn(office).at("access_token").get<QString>());
    }

    RawReply upload(const QByteArray &path, const QByteArray &bytes, const Headers &extra = {},
                    const QByteArray &method = "POST")
    {
        Headers headers = {{"Content-Type", "application/pdf"}, {"Cache-Control", "max-age=3600"}};
        headers += extra;
        return send(method, "/storage/v1/object/company-documents/" + path, bytes, headers);
    }

    QByteArray signedUrl(const QByteArray &path, int expiresIn)
    {
        const RawReply reply
            = post("/storage/v1/object/sign/company-documents/" + path, {{"expiresIn", expiresIn}});
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return reply.status == 200 ? reply.json().at("signedURL").get<QString>().toUtf8()
                                   : QByteArray();
    }

    // Starts the download of a large object and gives it up once part of the answer has
    // arrived, as a client past its size bound or leaving its page does: the server still has
    // most of the answer to send when the connection goes.
    void abandonLargeDownloadMidAnswer()
    {
        backend().putObject(QStringLiteral("company-documents"),
                            QStringLiteral("5a1e0000-0000-4000-8000-00000000c0de/large.bin"),
                            QByteArray(kLargeBytes, 'x'));
        const QByteArray url = signedUrl("5a1e0000-0000-4000-8000-00000000c0de/large.bin", 60);
        ASSERT_FALSE(url.isEmpty());
        if (!m_client)
            m_client = std::make_unique<QNetworkAccessManager>();
        const std::unique_ptr<QNetworkReply> reply(m_client->get(
            QNetworkRequest(QUrl::fromEncoded(baseUrl().toEncoded() + "/storage/v1" + url))));
        // Read slowly, so the answer backs up in the server's socket as over a slow network.
        reply->setReadBufferSize(64 * 1024);
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return reply->bytesAvailable() > 0 || reply->isFinished(); }));
        ASSERT_FALSE(reply->isFinished()) << "the whole answer came before it could be left";
        // Given up outside the reply's own signals, which an abort emits at once.
        reply->abort();
        EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    }

    static constexpr qsizetype kLargeBytes = 24 * 1024 * 1024;
    QDateTime m_now;
    std::unique_ptr<QNetworkAccessManager> m_client;
};

// What a client does with a signed URL's path: encodes each segment of the part before the
// token, which the service answers as stored.
QByteArray encodedAsClientsDo(const QByteArray &signedUrl)
{
    const qsizetype query = signedUrl.lastIndexOf('?');
    QByteArrayList segments;
    for (const QByteArray &segment : signedUrl.left(query).split('/'))
        segments.append(enc(QString::fromUtf8(segment)));
    return segments.join('/') + signedUrl.mid(query);
}

TEST_F(Storage, UploadRefusesAnExistingObjectUnlessAskedToReplaceIt)
{
    const RawReply first = upload("5a1e0000-0000-4000-8000-00000000c0de/doc.pdf", "v1");
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    EXPECT_EQ(first.json().at("Key"),
              "company-documents/5a1e0000-0000-4000-8000-00000000c0de/doc.pdf");

    const RawReply again = upload("5a1e0000-0000-4000-8000-00000000c0de/doc.pdf", "v2");
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.json(),
              Json({{"statusCode", "409"},
                    {"error", "Duplicate"},
                    {"message", "The resource already exists"}}));
    EXPECT_EQ(
        backend().object("company-documents", "5a1e0000-0000-4000-8000-00000000c0de/doc.pdf")->data,
        "v1");

    EXPECT_EQ(
        upload("5a1e0000-0000-4000-8000-00000000c0de/doc.pdf", "v2", {{"x-upsert", "true"}}).status,
        200);
    EXPECT_EQ(
        backend().object("company-documents", "5a1e0000-0000-4000-8000-00000000c0de/doc.pdf")->data,
        "v2");
    EXPECT_EQ(upload("5a1e0000-0000-4000-8000-00000000c0de/doc.pdf", "v3", {}, "PUT").status, 200);
    EXPECT_EQ(
        backend().object("company-documents", "5a1e0000-0000-4000-8000-00000000c0de/doc.pdf")->data,
        "v3");
    EXPECT_EQ(upload("5a1e0000-0000-4000-8000-00000000c0de/missing.pdf", "x", {}, "PUT").status,
              404);

    const auto stored
        = backend().object("company-documents", "5a1e0000-0000-4000-8000-00000000c0de/doc.pdf");
    EXPECT_EQ(stored->contentType, "application/pdf");
    EXPECT_EQ(stored->cacheControl, "max-age=3600");
}

TEST_F(Storage, AnObjectPastTheUploadLimitIsRefusedAndTheOneStoredStays)
{
    const QByteArray path = "5a1e0000-0000-4000-8000-00000000c0de/big.pdf";
    const qsizetype limit = 50 * 1024 * 1024;
    ASSERT_EQ(upload(path, QByteArray(limit, 'a')).status, 200);
    const RawReply over = upload(path, QByteArray(limit + 1, 'b'), {{"x-upsert", "true"}});
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.json(),
              Json({{"statusCode", "413"},
                    {"error", "Payload too large"},
                    {"message", "The object exceeded the maximum allowed size"}}));
    const auto stored = backend().object("company-documents", QString::fromLatin1(path));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data.size(), limit);
    EXPECT_TRUE(stored->data.startsWith('a'));
}

TEST_F(Storage, ASignedUrlDownloadsWithoutAKeyUntilItExpires)
{
    ASSERT_EQ(upload("5a1e0000-0000-4000-8000-00000000c0de/doc.pdf", "%PDF-1.4").status, 200);
    const QByteArray url = signedUrl("5a1e0000-0000-4000-8000-00000000c0de/doc.pdf", 60);
    ASSERT_TRUE(url.startsWith(
        "/object/sign/company-documents/5a1e0000-0000-4000-8000-00000000c0de/doc.pdf?token="));

    const RawReply download = send("GET", "/storage/v1" + url, {}, {}, false);
    ASSERT_EQ(download.status, 200);
    EXPECT_EQ(download.body, "%PDF-1.4");
    EXPECT_EQ(download.header("Content-Type"), "application/pdf");

    m_now = m_now.addSecs(61);
    const RawReply expired = send("GET", "/storage/v1" + url, {}, {}, false);
    EXPECT_EQ(expired.status, 400);
    EXPECT_EQ(expired.json().at("error"), "InvalidJWT");
    EXPECT_EQ(expired.json().at("message"), "jwt expired");
}

TEST_F(Storage, ASignedTokenOpensOnlyItsOwnObject)
{
    ASSERT_EQ(upload("5a1e0000-0000-4000-8000-00000000c0de/a.pdf", "A").status, 200);
    ASSERT_EQ(upload("5a1e0000-0000-4000-8000-00000000c0de/b.pdf", "B").status, 200);
    const QByteArray url = signedUrl("5a1e0000-0000-4000-8000-00000000c0de/a.pdf", 60);
    const QByteArray token = url.mid(url.indexOf("?token="));

    const RawReply other = send(
        "GET",
        "/storage/v1/object/sign/company-documents/5a1e0000-0000-4000-8000-00000000c0de/b.pdf"
            + token,
        {}, {}, false);
    EXPECT_EQ(other.status, 400);
    QByteArray tampered = url;
    tampered.chop(2);
    const RawReply broken = send("GET", "/storage/v1" + tampered, {}, {}, false);
    EXPECT_EQ(broken.status, 400);
    EXPECT_EQ(broken.json().at("error"), "InvalidJWT");
    EXPECT_EQ(
        send("GET",
             "/storage/v1/object/sign/company-documents/5a1e0000-0000-4000-8000-00000000c0de/a.pdf",
             {}, {}, false)
            .status,
        400);
}

TEST_F(Storage, PathSegmentsAreDecodedOneByOneAndDotSegmentsRefused)
{
    const QByteArray path
        = enc("5a1e0000-0000-4000-8000-00000000c0de") + "/" + enc("Ünï file #1?.pdf");
    ASSERT_EQ(upload(path, "x").status, 200);
    EXPECT_TRUE(backend().object("company-documents",
                                 "5a1e0000-0000-4000-8000-00000000c0de/Ünï file #1?.pdf"));
    const QByteArray url = signedUrl(path, 60);
    EXPECT_EQ(send("GET", "/storage/v1" + encodedAsClientsDo(url), {}, {}, false).body, "x");

    struct Case
    {
        const char *name;
        QByteArray path;
    };
    for (const Case &c :
         {Case{"dot-dot segment", "5a1e0000-0000-4000-8000-00000000c0de/../secret.pdf"},
          Case{"encoded dot-dot segment", "5a1e0000-0000-4000-8000-00000000c0de/%2E%2E/secret.pdf"},
          Case{"encoded slash inside a segment", "co%2F..%2Fx/secret.pdf"},
          Case{"empty segment", "5a1e0000-0000-4000-8000-00000000c0de//secret.pdf"},
          Case{"invalid UTF-8", "5a1e0000-0000-4000-8000-00000000c0de/%FF.pdf"}}) {
        SCOPED_TRACE(c.name);
        const RawReply reply
            = sendOverSocket("POST /storage/v1/object/company-documents/" + c.path
                             + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + anonKey().toUtf8()
                             + "\r\nContent-Length: 1\r\n\r\nx");
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
    }
    EXPECT_EQ(backend().objectPaths("company-documents"),
              QStringList{"5a1e0000-0000-4000-8000-00000000c0de/Ünï file #1?.pdf"});
}

TEST_F(Storage, ASignedUrlNamesTheObjectAsStoredAndOpensItOnceEncoded)
{
    struct Case
    {
        const char *name;
        QString path;
    };
    for (const Case &c :
         {Case{"a space", QStringLiteral("5a1e0000-0000-4000-8000-00000000c0de/my file.pdf")},
          Case{"reserved characters",
               QStringLiteral("5a1e0000-0000-4000-8000-00000000c0de/a #1?&b=c;d.pdf")},
          Case{"a percent sign and letters beyond ASCII",
               QStringLiteral("5a1e0000-0000-4000-8000-00000000c0de/100% Überweisung.pdf")}}) {
        SCOPED_TRACE(c.name);
        const QByteArray encoded
            = enc(c.path.section('/', 0, 0)) + '/' + enc(c.path.section('/', 1));
        ASSERT_EQ(upload(encoded, "bytes").status, 200);
        const QByteArray url = signedUrl(encoded, 60);
        EXPECT_TRUE(url.startsWith("/object/sign/company-documents/" + c.path.toUtf8() + "?token="))
            << url.toStdString();

        const RawReply download
            = send("GET", "/storage/v1" + encodedAsClientsDo(url), {}, {}, false);
        EXPECT_EQ(download.status, 200) << download.body.toStdString();
        EXPECT_EQ(download.body, "bytes");

        const RawReply twice = send(
            "GET", "/storage/v1" + encodedAsClientsDo(encodedAsClientsDo(url)), {}, {}, false);
        EXPECT_EQ(twice.status, 400);
        EXPECT_EQ(twice.json().at("error"), "InvalidSignature");
    }
}

// Bytes that a careless form reader would cut short: line breaks, dashes and a NUL. The literal's
// own length counts them, NUL and all, where a hand-written count can run past its end.
const QByteArray kFormFileBytes
    = QByteArrayLiteral("\x89PNG\r\n\x1a\n--\r\n--not-the-boundary\r\n\0end");

// A form body of the parts, each given as its header lines and content, closed as browsers and
// standard clients close it.
QByteArray storageFormBody(const QByteArray &boundary,
                           const QList<QPair<QByteArray, QByteArray>> &parts,
                           const QByteArray &preamble = {})
{
    QByteArray body = preamble;
    for (const auto &[headers, content] : parts)
        body += "--" + boundary + "\r\n" + headers + "\r\n\r\n" + content + "\r\n";
    return body + "--" + boundary + "--\r\n";
}

TEST_F(Storage, AFormUploadStoresItsFirstFileWithItsTypeAndCacheControl)
{
    struct Case
    {
        const char *name;
        QByteArray contentType;
        QByteArray body;
        QByteArray storedType;
        QByteArray servedCacheControl;
    };
    const QByteArray boundary = "----formdata-undici-0123456789";
    const Case cases[] = {
        {"as the hosted backend's JavaScript client sends it",
         "multipart/form-data; boundary=" + boundary,
         storageFormBody(boundary,
                         {{"Content-Disposition: form-data; name=\"cacheControl\"", "3600"},
                          {"Content-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
                           "Content-Type: image/png",
                           kFormFileBytes}}),
         "image/png", "max-age=3600"},
        {"file first, a preamble, a quoted boundary and a second file ignored",
         "Multipart/Form-Data; charset=utf-8; boundary=\"" + boundary + "\"",
         storageFormBody(
             boundary,
             {{"content-disposition: form-data; name=\"file\"; filename=\"tyre.png\"\r\n"
               "content-type: image/png",
               kFormFileBytes},
              {"Content-Disposition: form-data; name=\"other\"; filename=\"b.txt\"\r\n"
               "Content-Type: text/plain",
               "second"},
              {"Content-Disposition: form-data; name=\"cacheControl\"", "no-cache"}},
             "This is the preamble.\r\n"),
         "image/png", "no-cache"},
        {"a file part without a type and no cacheControl field",
         "multipart/form-data; boundary=" + boundary,
         storageFormBody(
             boundary,
             {{"Content-Disposition: form-data; name=\"\"; filename=\"x\"", kFormFileBytes}}),
         "application/octet-stream", ""},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path
            = "5a1e0000-0000-4000-8000-00000000c0de/form-" + QByteArray::number(index++) + ".png";
        const RawReply uploaded = upload(path, c.body, {{"Content-Type", c.contentType}});
        ASSERT_EQ(uploaded.status, 200) << uploaded.body.toStdString();
        EXPECT_EQ(uploaded.json().at("Key"), "company-documents/" + path.toStdString());

        const RawReply download = send("GET", "/storage/v1" + signedUrl(path, 60), {}, {}, false);
        ASSERT_EQ(download.status, 200) << download.body.toStdString();
        EXPECT_EQ(download.body, kFormFileBytes);
        EXPECT_EQ(download.header("Content-Type"), c.storedType);
        EXPECT_EQ(download.header("Cache-Control"), c.servedCacheControl);
    }
}

TEST_F(Storage, AMalformedFormIsRefusedAndNothingStored)
{
    struct Case
    {
        const char *name;
        QByteArray contentType;
        QByteArray body;
        const char *message;
    };
    const QByteArray b = "XyZ";
    const QByteArray type = "multipart/form-data; boundary=" + b;
    const QByteArray file = "Content-Disposition: form-data; name=\"\"; filename=\"blob\"";
    const QByteArray whole = storageFormBody(b, {{file, "bytes"}});
    const Case cases[] = {
        {"no boundary parameter", "multipart/form-data", whole, "no usable boundary"},
        {"an unterminated quoted boundary", "multipart/form-data; boundary=\"XyZ", whole,
         "no usable boundary"},
        {"a boundary the body never uses", "multipart/form-data; boundary=Other", whole,
         "does not contain the Content-Type's boundary"},
        {"a body cut off before the closing boundary", type, whole.left(whole.size() - 9),
         "ends before the closing boundary"},
        {"part headers without the blank line", type, "--XyZ\r\n" + file + "\r\nbytes",
         "not ended by a blank line"},
        {"a part without a Content-Disposition", type,
         storageFormBody(b, {{"Content-Type: image/png", "bytes"}}), "no Content-Disposition"},
        {"a Content-Disposition that is not form-data", type,
         storageFormBody(b, {{"Content-Disposition: attachment; filename=\"a\"", "bytes"}}),
         "not form-data"},
        {"a header line without a colon", type,
         storageFormBody(b, {{file + "\r\nnot a header", "bytes"}}), "'Name: value'"},
        {"a boundary line followed by more text", type,
         "--XyZ-and-more\r\n" + file + "\r\n\r\nx\r\n--XyZ--", "does not end where it should"},
        {"a form without a file", type,
         storageFormBody(b, {{"Content-Disposition: form-data; name=\"cacheControl\"", "3600"}}),
         "No content provided"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = upload("5a1e0000-0000-4000-8000-00000000c0de/bad.png", c.body,
                                      {{"Content-Type", c.contentType}});
        ASSERT_EQ(reply.status, 400) << reply.body.toStdString();
        EXPECT_EQ(reply.json().at("statusCode"), "400");
        EXPECT_EQ(reply.json().at("error"), "InvalidRequest");
        EXPECT_NE(reply.json().at("message").get<std::string>().find(c.message), std::string::npos)
            << reply.json().at("message");
        EXPECT_FALSE(
            backend().object("company-documents", "5a1e0000-0000-4000-8000-00000000c0de/bad.png"));
    }
}

TEST_F(Storage, UnknownBucketsAndObjectsAnswerNotFound)
{
    const RawReply bucket = send("POST", "/storage/v1/object/no-bucket/a.pdf", "x");
    EXPECT_EQ(bucket.status, 404);
    EXPECT_EQ(bucket.json().at("error"), "Bucket not found");
    const RawReply sign = post(
        "/storage/v1/object/sign/company-documents/5a1e0000-0000-4000-8000-00000000c0de/none.pdf",
        {{"expiresIn", 60}});
    EXPECT_EQ(sign.status, 404);
    EXPECT_EQ(sign.json().at("message"), "Object not found");
    const RawReply badExpiry = post(
        "/storage/v1/object/sign/company-documents/5a1e0000-0000-4000-8000-00000000c0de/none.pdf",
        {{"expiresIn", "soon"}});
    EXPECT_EQ(badExpiry.status, 400);
    // A lifetime that would carry the expiry past any clock's reading, not round it to the past.
    const RawReply endless = post(
        "/storage/v1/object/sign/company-documents/5a1e0000-0000-4000-8000-00000000c0de/none.pdf",
        {{"expiresIn", std::numeric_limits<qint64>::max()}});
    EXPECT_EQ(endless.status, 400);
    EXPECT_EQ(endless.json().at("message"), "expiresIn is too large");
}

TEST_F(Storage, RemovingObjectsByPrefixListAnswersWhatWent)
{
    ASSERT_EQ(upload("5a1e0000-0000-4000-8000-00000000c0de/a.pdf", "A").status, 200);
    const RawReply removed = send(
        "DELETE", "/storage/v1/object/company-documents",
        R"({"prefixes":["5a1e0000-0000-4000-8000-00000000c0de/a.pdf","5a1e0000-0000-4000-8000-00000000c0de/none.pdf"]})");
    ASSERT_EQ(removed.status, 200);
    EXPECT_EQ(removed.json().size(), 1u);
    EXPECT_FALSE(
        backend().object("company-documents", "5a1e0000-0000-4000-8000-00000000c0de/a.pdf"));
}

TEST_F(Storage, ADownloadGivenUpMidAnswerLeavesTheServerAnsweringWhole)
{
    abandonLargeDownloadMidAnswer();
    // Each request on a fresh connection of its own, after the abandoned one's reset.
    ASSERT_EQ(upload("5a1e0000-0000-4000-8000-00000000c0de/after.pdf", "%PDF-1.4").status, 200);
    const RawReply after = send(
        "GET", "/storage/v1" + signedUrl("5a1e0000-0000-4000-8000-00000000c0de/after.pdf", 60), {},
        {}, false);
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.body, "%PDF-1.4");
    const RawReply whole = send(
        "GET", "/storage/v1" + signedUrl("5a1e0000-0000-4000-8000-00000000c0de/large.bin", 60), {},
        {}, false);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.size(), kLargeBytes);
}

TEST_F(Storage, ADownloadGivenUpMidAnswerAsTheBackendStopsEndsCleanly)
{
    // The backend goes while its answer is still being sent to the connection just reset.
    abandonLargeDownloadMidAnswer();
}

} // namespace
