/*
 * Sends storage requests over HTTP under different tokens and checks who may upload, read, sign,
 * replace or remove an object, judged by its bucket and path. The fixture seeds two companies and
 * signs in one member of each. Tests pair a refused request with a direct look at the backend's
 * stored object, so a refusal that still changed something is caught. Refused writes are expected
 * to answer 403, refused reads, signings and single removals 404, and a refused bulk removal an
 * empty list.
 */
#include <gtest/gtest.h>

#include "backend_http_test.h"

namespace storage_access_test {

namespace {

// The letters in this id matter to the capitals test below: upper-casing an id made of digits
// alone, such as the next one, would change nothing.
const QString kCompany = QStringLiteral("5a1e0000-1111-4111-8111-11111111abcd");
const QString kOtherCompany = QStringLiteral("11111111-1111-4111-8111-222222222222");

// Gives each test two companies, a driver in the first and an office member in the second. The
// outsider is thus a signed-in user with a real membership, only in the wrong workplace.
class WorkplaceStorage : public BackendHttpTest
{
protected:
    void SetUp() override
    {
        BackendHttpTest::SetUp();
        // The companies are seeded before the members, whose membership rows refer to them by
        // company_id.
        seed("companies",
             Json::array({{{"id", kCompany}, {"name", "Solent Freight"}},
                          {{"id", kOtherCompany}, {"name", "Tamar Haulage"}}}));
        driver = member("driver@solent.test", kCompany, "driver");
        outsider = member("office@tamar.test", kOtherCompany, "office");
    }

    // Creates a user, joins them to the company and returns their access token, not their id. A
    // test that needs the id, as the availability test does for its folder, has to go through
    // these steps itself.
    QString member(const QString &email, const QString &company, const char *role)
    {
        const QString id = createUser(email, QStringLiteral("password-1"));
        seed("company_memberships", {{"company_id", company}, {"user_id", id}, {"role", role}});
        return backend().signIn(id).at("access_token").get<QString>();
    }

    // Both hold access tokens, ready to be passed to bearer().
    QString driver;
    QString outsider;
};

// Bucket first, then the object's name, whose first folder is the company id. It is built from
// kCompany, which must stay defined above it, since globals of one file are initialised in the
// order they are written.
const QByteArray kPath = "defect-evidence/" + kCompany.toUtf8() + "/defect-1/photo.jpg";

TEST_F(WorkplaceStorage, AWorkplacesFolderIsReachedOnlyByItsMembers)
{
    // Sent while the path is still empty, so the refusal comes from the folder's owner and not
    // from an object already there.
    const RawReply foreignUpload = send("POST", "/storage/v1/object/" + kPath, "stolen",
                                        {bearer(outsider), {"Content-Type", "image/jpeg"}});
    EXPECT_EQ(foreignUpload.status, 403) << foreignUpload.body.toStdString();
    // The refusal is carried twice, as the HTTP status and as the text "403" in the body.
    EXPECT_EQ(foreignUpload.json(),
              Json({{"statusCode", "403"},
                    {"error", "Unauthorized"},
                    {"message", "new row violates row-level security policy"}}));
    EXPECT_FALSE(backend().object("defect-evidence", kCompany + "/defect-1/photo.jpg"));

    // The cases below need this object to exist; otherwise their 404s would prove only that there
    // was nothing to find.
    const RawReply upload = send("POST", "/storage/v1/object/" + kPath, "jpeg bytes",
                                 {bearer(driver), {"Content-Type", "image/jpeg"}});
    ASSERT_EQ(upload.status, 200) << upload.body.toStdString();

    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };
    const Case cases[] = {
        {"download", "GET", "/storage/v1/object/" + kPath, {}},
        {"authenticated download", "GET", "/storage/v1/object/authenticated/" + kPath, {}},
        {"signing", "POST", "/storage/v1/object/sign/" + kPath, R"({"expiresIn":60})"},
        {"replacing", "PUT", "/storage/v1/object/" + kPath, "overwritten"},
        {"removal", "DELETE", "/storage/v1/object/" + kPath, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Neither token belongs to a member of the folder's company: one is a member elsewhere,
        // the other is no user's.
        for (const QString &token : {outsider, anonKey()}) {
            const RawReply reply = send(c.method, c.path, c.body,
                                        {bearer(token), {"Content-Type", "application/json"}});
            // Replacing is a write and gets 403. The others get 404, the same status as for
            // something that is not there.
            EXPECT_EQ(reply.status, c.method == "PUT" ? 403 : 404) << reply.body.toStdString();
        }
    }
    // Bulk removal names the bucket in the URL and the objects in the body, relative to that
    // bucket. An object the caller may not remove is left out of the reply instead of failing the
    // request, so the list is empty.
    const RawReply bulk
        = send("DELETE", "/storage/v1/object/defect-evidence",
               R"({"prefixes":[")" + kCompany.toUtf8() + R"(/defect-1/photo.jpg"]})",
               {bearer(outsider), {"Content-Type", "application/json"}});
    EXPECT_EQ(bulk.json(), Json::array());
    // The driver's bytes are still there, so neither the PUT nor either kind of removal took
    // effect.
    EXPECT_EQ(backend().object("defect-evidence", kCompany + "/defect-1/photo.jpg")->data,
              "jpeg bytes");

    // A signed URL is its own permission: whoever holds it reads the object.
    const RawReply signing = send("POST", "/storage/v1/object/sign/" + kPath, R"({"expiresIn":60})",
                                  {bearer(driver), {"Content-Type", "application/json"}});
    ASSERT_EQ(signing.status, 200) << signing.body.toStdString();
    const QByteArray url = signing.json().at("signedURL").get<QString>().toUtf8();
    // The signed URL is relative to the storage root, hence the prefix. No bearer token is passed,
    // so access rests on the URL itself.
    const RawReply download = send("GET", "/storage/v1" + url, {}, {}, false);
    EXPECT_EQ(download.status, 200) << download.body.toStdString();
    EXPECT_EQ(download.body, "jpeg bytes");

    const RawReply own
        = send("GET", "/storage/v1/object/authenticated/" + kPath, {}, {bearer(driver)});
    EXPECT_EQ(own.body, "jpeg bytes");
    // The service role has no membership in this company and reads the object all the same.
    const RawReply operatorRead = send("GET", "/storage/v1/object/authenticated/" + kPath, {},
                                       {bearer(backend().serviceRoleKey())});
    EXPECT_EQ(operatorRead.body, "jpeg bytes");
}

// No policy of the hosted project opens a path that names no workplace: there only the service
// role reads, writes, replaces and removes.
TEST_F(WorkplaceStorage, APathOutsideEveryWorkplaceFolderIsTheServiceRolesAlone)
{
    const QString office = member(QStringLiteral("office@solent.test"), kCompany, "office");
    // Each path misses a workplace folder in its own way: no folder at all, the company id as the
    // object's own name, a folder that is not an id, an id of no seeded company, a companies
    // folder without the driver-availability part below it, and again a file at the top of a
    // bucket.
    const QByteArray paths[] = {
        "defect-evidence/photo.jpg",
        "defect-evidence/" + kCompany.toUtf8(),
        "defect-evidence/not-a-workplace/defects/photo.jpg",
        "company-documents/cccccccc-cccc-4ccc-8ccc-cccccccccccc/documents/d/rules.pdf",
        "driver-availability-evidence/companies/" + kCompany.toUtf8() + "/note.pdf",
        "driver-compliance-evidence/licence.pdf",
    };
    const QString service = backend().serviceRoleKey();
    for (const QByteArray &path : paths) {
        SCOPED_TRACE(path.toStdString());
        // Splits at the first slash only: "defect-evidence/photo.jpg" gives the bucket
        // "defect-evidence" and the name "photo.jpg", and later slashes stay in the name.
        const QString bucket = QString::fromUtf8(path.left(path.indexOf('/')));
        const QString name = QString::fromUtf8(path.mid(path.indexOf('/') + 1));
        const QByteArray object = "/storage/v1/object/" + path;
        // The driver and the office both belong to kCompany, whose id appears in some of the
        // paths, so this shows that membership alone does not open them.
        for (const QString &token : {anonKey(), driver, office}) {
            const RawReply upload
                = send("POST", object, "planted", {bearer(token), {"Content-Type", "image/jpeg"}});
            EXPECT_EQ(upload.status, 403) << upload.body.toStdString();
        }
        EXPECT_FALSE(backend().object(bucket, name));

        // Puts a real object in place, so the refusals below are about access and not about a
        // missing object.
        ASSERT_EQ(send("POST", object, "stored", {bearer(service), {"Content-Type", "image/jpeg"}})
                      .status,
                  200);
        struct Attempt
        {
            const char *name;
            QByteArray method;
            QByteArray path;
            QByteArray body;
            Headers headers;
            // The status expected for the anon key, the driver and the office. The service role
            // sends the same requests later and must get 200 for each.
            int refused;
        };
        // The order matters for the service role's run, where every step succeeds: removal has to
        // come last because the steps before it need the object.
        const Attempt attempts[] = {
            {"read", "GET", "/storage/v1/object/authenticated/" + path, {}, {}, 404},
            {"signing",
             "POST",
             "/storage/v1/object/sign/" + path,
             R"({"expiresIn":60})",
             {{"Content-Type", "application/json"}},
             404},
            {"overwrite", "PUT", object, "overwritten", {{"Content-Type", "image/jpeg"}}, 403},
            {"upsert",
             "POST",
             object,
             "overwritten",
             {{"Content-Type", "image/jpeg"}, {"x-upsert", "true"}},
             403},
            {"removal", "DELETE", object, {}, {}, 404},
        };
        for (const QString &token : {anonKey(), driver, office}) {
            for (const Attempt &a : attempts) {
                SCOPED_TRACE(a.name);
                // Copied because the attempts are shared by all the tokens, and each request needs
                // its own bearer header added.
                Headers headers = a.headers;
                headers.append(bearer(token));
                const RawReply reply = send(a.method, a.path, a.body, headers);
                EXPECT_EQ(reply.status, a.refused) << reply.body.toStdString();
            }
            const RawReply bulk
                = send("DELETE", "/storage/v1/object/" + bucket.toUtf8(),
                       QByteArray::fromStdString(Json{{"prefixes", Json::array({name})}}.dump()),
                       {bearer(token), {"Content-Type", "application/json"}});
            EXPECT_EQ(bulk.json(), Json::array());
        }
        // Stops here if the object is gone, since the next line reads through the result.
        ASSERT_TRUE(backend().object(bucket, name));
        EXPECT_EQ(backend().object(bucket, name)->data, "stored");

        for (const Attempt &a : attempts) {
            SCOPED_TRACE(a.name);
            Headers headers = a.headers;
            headers.append(bearer(service));
            const RawReply reply = send(a.method, a.path, a.body, headers);
            EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        }
        // Empty again after the service role's removal, so that request really took the object
        // away.
        EXPECT_FALSE(backend().object(bucket, name));
    }
}

// The folder names its company by id, which compares as the hosted policies compare ids.
TEST_F(WorkplaceStorage, AWorkplaceFolderNamedInCapitalsIsTheSameWorkplaces)
{
    // Turns "5a1e" and "abcd" in the id into capitals, while the company was seeded in lower case.
    // A plain text comparison would not match the two and would refuse the driver.
    const QByteArray path
        = "defect-evidence/" + kCompany.toUpper().toUtf8() + "/defect-1/photo.jpg";
    EXPECT_EQ(send("POST", "/storage/v1/object/" + path, "jpeg bytes",
                   {bearer(driver), {"Content-Type", "image/jpeg"}})
                  .status,
              200);
    // The upsert header asks to replace what is there, so the refusal cannot be put down to the
    // object already existing. It also shows that capitals do not slip past the membership check.
    EXPECT_EQ(send("POST", "/storage/v1/object/" + path, "stolen",
                   {bearer(outsider), {"Content-Type", "image/jpeg"}, {"x-upsert", "true"}})
                  .status,
              403);
    EXPECT_EQ(
        send("GET", "/storage/v1/object/authenticated/" + path, {}, {bearer(anonKey())}).status,
        404);
}

// The form's cacheControl is written back as a header of every download: one holding a line
// break would let an uploader plant a header (a cookie) on whoever fetches the file.
TEST_F(WorkplaceStorage, AnUploadWhoseCacheControlHoldsALineBreakIsRefused)
{
    const QByteArray path = "defect-evidence/" + kCompany.toUtf8() + "/defect-1/photo.jpg";
    // In the body each delimiter is "--" followed by this text, and the last one has a further
    // "--" after it.
    const QByteArray boundary = "----plimsorra";
    // The value of cacheControl is "3600", a line break and "Set-Cookie: session=planted". A part
    // ends only at a line break followed by the delimiter, so the first break belongs to the value
    // and does not cut it short.
    const QByteArray form = "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\nSet-Cookie: "
          "session=planted\r\n--"
        + boundary
        + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"photo.jpg\"\r\n"
          "Content-Type: image/jpeg\r\n\r\njpeg bytes\r\n--"
        + boundary + "--\r\n";
    // The driver may write to this folder, so the 400 is about the form's value and not about
    // access.
    const RawReply planted
        = send("POST", "/storage/v1/object/" + path, form,
               {bearer(driver), {"Content-Type", "multipart/form-data; boundary=" + boundary}});
    EXPECT_EQ(planted.status, 400) << planted.body.toStdString();
    EXPECT_FALSE(backend().object("defect-evidence", kCompany + "/defect-1/photo.jpg"));
}

TEST_F(WorkplaceStorage, AvailabilityEvidenceIsReachedByItsDriverAndTheOfficeAlone)
{
    // Signed up by hand instead of through member(), because the folder below needs the user's id
    // as well as the token.
    const QString ownerId
        = createUser(QStringLiteral("owner@solent.test"), QStringLiteral("password-1"));
    seed("company_memberships",
         {{"company_id", kCompany}, {"user_id", ownerId}, {"role", "driver"}});
    const QString owner = backend().signIn(ownerId).at("access_token").get<QString>();
    const QString office = member(QStringLiteral("office@solent.test"), kCompany, "office");
    // In this bucket the path names both the company and the driver:
    // companies/<company>/driver-availability/<user id>/, then the request's folder.
    const QByteArray folder = "driver-availability-evidence/companies/" + kCompany.toUtf8()
        + "/driver-availability/" + ownerId.toUtf8() + "/request-1/";

    const RawReply upload = send("POST", "/storage/v1/object/" + folder + "note.pdf", "fit note",
                                 {bearer(owner), {"Content-Type", "application/pdf"}});
    ASSERT_EQ(upload.status, 200) << upload.body.toStdString();

    struct Case
    {
        const char *name;
        QString token;
        int status;
    };
    // The colleague has the same company and the same role as the owner and differs only in user
    // id, so the 404 shows that the id in the path decides between drivers.
    const Case reads[] = {
        {"the driver", owner, 200},       {"the office", office, 200},
        {"a colleague", driver, 404},     {"another workplace's office", outsider, 404},
        {"the anon key", anonKey(), 404},
    };
    for (const Case &c : reads) {
        SCOPED_TRACE(c.name);
        const RawReply read = send("GET", "/storage/v1/object/authenticated/" + folder + "note.pdf",
                                   {}, {bearer(c.token)});
        EXPECT_EQ(read.status, c.status) << read.body.toStdString();
    }
    // A new file name is used, so the colleague is refused the folder itself and not merely the
    // replacing of the owner's note.
    const RawReply colleagueUpload = send("POST", "/storage/v1/object/" + folder + "other.pdf", "x",
                                          {bearer(driver), {"Content-Type", "application/pdf"}});
    EXPECT_EQ(colleagueUpload.status, 403) << colleagueUpload.body.toStdString();

    // The workplace's folder laid out otherwise in this bucket is no one's, the office's neither.
    const QByteArray elsewhere[] = {
        "driver-availability-evidence/" + kCompany.toUtf8() + "/driver-availability/"
            + ownerId.toUtf8() + "/request-1/note.pdf",
        "driver-availability-evidence/companies/" + kCompany.toUtf8() + "/elsewhere/"
            + ownerId.toUtf8() + "/request-1/note.pdf",
    };
    // The first path lacks the "companies" folder, the second has "elsewhere" where
    // "driver-availability" should be. Both still carry the right company and driver ids, so only
    // the layout can cause the refusal.
    for (const QByteArray &path : elsewhere) {
        SCOPED_TRACE(path.toStdString());
        for (const QString &token : {owner, office}) {
            const RawReply refused = send("POST", "/storage/v1/object/" + path, "x",
                                          {bearer(token), {"Content-Type", "application/pdf"}});
            EXPECT_EQ(refused.status, 403) << refused.body.toStdString();
        }
    }
}

} // namespace

} // namespace storage_access_test
