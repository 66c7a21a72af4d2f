/*
 * Keeps named buckets of objects in memory and answers the storage routes on them: listing
 * buckets, uploading, downloading, deleting and signing links. handle() picks the route, decodes
 * the bucket and path, checks access and hands over to upload(), download() or sign(); refusals
 * leave as thrown HttpFailure values built by storageFailure(). A link from sign() carries a JWT
 * that handle() later accepts in place of the caller's own rights. To save, writeObjectFiles()
 * runs first, then snapshot(), and removeUnnamedObjectFiles() once that snapshot is stored;
 * restore() rebuilds the objects from it.
 */
#include "localbackend/storage_service.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include "localbackend/column_values.h"
#include "localbackend/crypto.h"
#include "localbackend/multipart_form.h"
#include "localbackend/percent_encoding.h"

namespace localbackend {

namespace {
// Past any bucket's bound; a larger file is none of ours.
constexpr qint64 kLargestObjectFile = qint64(1) << 30;

// Where an object lives, already decoded: "photos/a/b.png" gives bucket "photos" and path
// "a/b.png". The path is empty when the route named a bucket alone.
struct ObjectAddress
{
    QString bucket;
    QString path;
};

// bucket/segments... from the encoded rest of a route, each segment decoded on its own.
ObjectAddress addressOf(const QByteArray &raw, bool pathRequired)
{
    // Too few segments and a failed decoding get the same answer, which quotes the raw text
    // because there may be no decoded form to show. With pathRequired, "photos" alone is refused;
    // without it, mid(1) of the single segment gives an empty path.
    const auto segments = decodePathSegments(raw);
    if (!segments || segments->isEmpty() || (pathRequired && segments->size() < 2))
        throw storageFailure(400, QStringLiteral("InvalidKey"),
                             QStringLiteral("Invalid key: %1").arg(QString::fromUtf8(raw)));
    return {segments->first(), segments->mid(1).join(QLatin1Char('/'))};
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A stored value as a header: what a saved state from before the refusal may hold of a line
// break is taken out, so it cannot end the header.
QByteArray headerValue(QString value)
{
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value.toUtf8();
}

// Stored values come in two shapes: a form's cacheControl field holds bare seconds, a raw upload's
// Cache-Control header holds a whole directive. So "3600" becomes "max-age=3600", while "no-cache"
// or "max-age=60" does not parse as a number and goes out as it is.
QString cacheControlHeader(const QString &stored)
{
    bool digits = false;
    stored.toLongLong(&digits);
    return digits ? QStringLiteral("max-age=") + stored : stored;
}

// Also the answer for objects the caller may not reach, so that a refusal does not tell whether
// the object exists.
HttpFailure notFound()
{
    return storageFailure(404, QStringLiteral("not_found"), QStringLiteral("Object not found"));
}

// What an upload stores: the raw body as it came, or the first file of a form, whose own
// content type is the object's and whose cacheControl field (seconds) is kept beside it.
struct UploadedContent
{
    QByteArray data;
    QString contentType;
    // Either a whole Cache-Control value or bare seconds, depending on the kind of upload;
    // cacheControlHeader() evens this out at download.
    QString cacheControl;
};

// Throws a 400 for a form that cannot be parsed, a form without a file, or a line break in a value
// that later becomes a header. The size is not checked here but in upload(), against the file's
// bytes alone rather than the form around them.
UploadedContent uploadedContentOf(const HttpRequest &request)
{
    const QByteArray contentType = request.header("Content-Type");
    UploadedContent content;
    if (!isMultipartForm(contentType)) {
        content.data = request.body;
        content.contentType = QString::fromUtf8(contentType);
        content.cacheControl = QString::fromUtf8(request.header("Cache-Control"));
    } else {
        auto parsed = parseMultipartForm(contentType, request.body);
        if (const auto *problem = std::get_if<FormProblem>(&parsed))
            throw storageFailure(400, QStringLiteral("InvalidRequest"), problem->message);
        bool found = false;
        // The parts are walked to the end even after the file is found, because cacheControl may
        // come before or after it. Further files are ignored, and of several cacheControl fields
        // the last one counts. The reference is non-const so that the body can be moved out
        // instead of copied.
        for (FormPart &part : std::get<QList<FormPart>>(parsed)) {
            if (part.isFile() && !found) {
                content.data = std::move(part.body);
                content.contentType = QString::fromUtf8(part.contentType);
                found = true;
            } else if (!part.isFile() && part.name == "cacheControl") {
                content.cacheControl = QString::fromUtf8(part.body).trimmed();
            }
        }
        if (!found)
            throw storageFailure(400, QStringLiteral("InvalidRequest"),
                                 QStringLiteral("No content provided: the form has no file part"));
    }
    // Covers both kinds of upload, so a stored object from here has a content type that download()
    // can send.
    if (content.contentType.isEmpty())
        content.contentType = QStringLiteral("application/octet-stream");
    // Both are written back as headers of every download: a line break in one would let an
    // uploader plant headers of their own (a cookie, say) on whoever fetches the file.
    if (hasLineBreak(content.cacheControl))
        throw storageFailure(400, QStringLiteral("InvalidRequest"),
                             QStringLiteral("Invalid cacheControl: it may not hold a line break"));
    if (hasLineBreak(content.contentType))
        throw storageFailure(400, QStringLiteral("InvalidRequest"),
                             QStringLiteral("Invalid content type: it may not hold a line break"));
    return content;
}
} // namespace

// The status goes out twice: as the number of the HTTP response and as text in the body, so 404
// also appears as "statusCode": "404".
HttpFailure storageFailure(int status, const QString &error, const QString &message)
{
    Json body = Json::object();
    body["statusCode"] = QString::number(status);
    body["error"] = error;
    body["message"] = message;
    return HttpFailure(status, std::move(body));
}

StorageService::StorageService(QByteArray signingSecret, QStringList buckets)
    : m_secret(std::move(signingSecret))
    , m_buckets(std::move(buckets))
{ }

// Adding a known name changes nothing, so putObject() and restore() can call this without checking
// first.
void StorageService::addBucket(const QString &name)
{
    if (!m_buckets.contains(name))
        m_buckets.append(name);
}

// True for exactly the requests that handle() serves on their token without looking at the caller.
// The two conditions must be changed together.
bool StorageService::isSignedDownload(const QByteArray &method, const QByteArray &rawRest)
{
    return (method == "GET" || method == "HEAD") && rawRest.startsWith("object/sign/");
}

void StorageService::requireBucket(const QString &bucket) const
{
    if (!m_buckets.contains(bucket))
        throw storageFailure(404, QStringLiteral("Bucket not found"),
                             QStringLiteral("Bucket not found"));
}

// Routes are tried from the most specific to the general "object/" one, and the order matters:
// "object/sign/..." and "object/authenticated/..." also start with "object/". rawRest is still
// percent-encoded, so slashes are judged before decoding. Failures are thrown, not returned.
HttpResponse StorageService::handle(const QByteArray &rawRest, const HttpRequest &request,
                                    const QList<QPair<QString, QString>> &query,
                                    const AuthIdentity &caller, qint64 nowMicros)
{
    const QByteArray &method = request.method;
    if (rawRest == "bucket" && method == "GET") {
        Json list = Json::array();
        for (const QString &bucket : m_buckets)
            list.push_back({{"id", bucket}, {"name", bucket}, {"public", false}});
        return HttpResponse::json(200, list);
    }
    if (rawRest.startsWith("object/sign/")) {
        // 12 is the length of "object/sign/"; what follows is the bucket and path.
        const ObjectAddress address = addressOf(rawRest.mid(12), true);
        if (method == "POST") {
            if (!mayReach(caller, address.bucket, address.path))
                throw notFound();
            return sign(address.bucket, address.path, request, nowMicros);
        }
        if (method == "GET" || method == "HEAD") {
            QString token;
            // No break here, so if the query names token more than once, the last value is used.
            for (const auto &[key, value] : query) {
                if (key == QLatin1String("token"))
                    token = value;
            }
            if (token.isEmpty())
                throw storageFailure(400, QStringLiteral("InvalidJWT"),
                                     QStringLiteral("Missing token"));
            // The clock is in microseconds and JWT times are in seconds, hence the division:
            // 1700000000500000 becomes 1700000000.
            const auto check = crypto::verifyJwt(token.toLatin1(), m_secret, nowMicros / 1'000'000);
            if (check.problem == crypto::JwtProblem::Expired)
                throw storageFailure(400, QStringLiteral("InvalidJWT"),
                                     QStringLiteral("jwt expired"));
            if (check.problem != crypto::JwtProblem::None)
                throw storageFailure(400, QStringLiteral("InvalidJWT"),
                                     QStringLiteral("invalid signature"));
            // Ties the token to one object: a token signed for "photos/a.png" is refused on
            // "photos/b.png". The text compared must be built just as sign() builds its url claim,
            // from decoded names joined by a slash.
            if (platform::json::stringAt(check.claims, "url")
                != address.bucket + QLatin1Char('/') + address.path)
                throw storageFailure(400, QStringLiteral("InvalidSignature"),
                                     QStringLiteral("The signature does not match this object"));
            // No mayReach() here: the right was checked when the link was signed. The token names
            // a path and not a version, so until it expires it serves whatever is stored there at
            // the time.
            HttpResponse response = download(address.bucket, address.path, query);
            // HEAD runs the full download first so that it gives the same headers and the same
            // failures as GET.
            if (method == "HEAD")
                response.body.clear();
            return response;
        }
    }
    if (rawRest.startsWith("object/authenticated/") && method == "GET") {
        const ObjectAddress address = addressOf(rawRest.mid(21), true);
        if (!mayReach(caller, address.bucket, address.path))
            throw notFound();
        return download(address.bucket, address.path, query);
    }
    // Also reached by "object/sign/..." and "object/authenticated/..." with methods the branches
    // above do not take; the word after "object/" is then read as a bucket name.
    if (rawRest.startsWith("object/")) {
        const QByteArray rest = rawRest.mid(7);
        // Without a slash the route names a bucket alone, and the paths to delete are in the body:
        // DELETE "object/photos" removes a list, DELETE "object/photos/a.png" removes one object.
        if (method == "DELETE" && !rest.contains('/')) {
            const ObjectAddress address = addressOf(rest, false);
            requireBucket(address.bucket);
            Json body;
            // A body that does not parse leaves the value null, which then fails the is_object()
            // test below, so broken JSON and a wrong shape get the same 400.
            try {
                body = Json::parse(request.body.toStdString());
            } catch (const std::exception &) { }
            if (!body.is_object() || !body.value("prefixes", Json()).is_array())
                throw storageFailure(400, QStringLiteral("InvalidRequest"),
                                     QStringLiteral("body must have a list of prefixes"));
            Json removed = Json::array();
            // operator[] adds an entry for a bucket that has none yet, so requireBucket() has to
            // come first to keep unknown names out of the map.
            auto &objects = m_objects[address.bucket];
            for (const Json &prefix : body.at("prefixes")) {
                if (!prefix.is_string())
                    continue;
                // Despite the name, each entry is matched as a whole path: "a" removes the object
                // "a" and leaves "a/b.png" alone.
                const QString path = prefix.get<QString>();
                const auto found = objects.constFind(path);
                // Missing and unreachable paths are passed over without an error, and the caller
                // learns what went from the returned list. A path given twice is listed once,
                // since the second look finds nothing.
                if (found == objects.constEnd() || !mayReach(caller, address.bucket, path))
                    continue;
                // Has to come before the erase, which makes the iterator behind found->id invalid.
                removed.push_back(
                    {{"name", path}, {"bucket_id", address.bucket}, {"id", found->id}});
                objects.erase(found);
            }
            return HttpResponse::json(200, removed);
        }
        const ObjectAddress address = addressOf(rest, true);
        // Checked before access, so an unknown bucket is reported as such whatever the caller's
        // rights are.
        requireBucket(address.bucket);
        if (!mayReach(caller, address.bucket, address.path)) {
            // As the hosted storage answers under its row-level rules: a write is refused, an
            // object the caller may not see is not there.
            if (method == "POST" || method == "PUT")
                throw storageFailure(403, QStringLiteral("Unauthorized"),
                                     QStringLiteral("new row violates row-level security policy"));
            throw notFound();
        }
        if (method == "POST")
            return upload(address.bucket, address.path, request, caller, false, nowMicros);
        if (method == "PUT")
            return upload(address.bucket, address.path, request, caller, true, nowMicros);
        if (method == "GET")
            return download(address.bucket, address.path, query);
        if (method == "DELETE") {
            requireBucket(address.bucket);
            if (!m_objects[address.bucket].remove(address.path))
                throw notFound();
            return HttpResponse::json(200, Json{{"message", "Successfully deleted"}});
        }
    }
    throw storageFailure(404, QStringLiteral("not_found"), QStringLiteral("Route not found"));
}

// POST comes with replace false and PUT with replace true. Without x-upsert, POST needs the path
// to be free (else 409) and PUT needs it taken (else 404); with "x-upsert: true" both write either
// way. These checks come before the body is parsed. Access must have been checked by the caller of
// this method.
HttpResponse StorageService::upload(const QString &bucket, const QString &path,
                                    const HttpRequest &request, const AuthIdentity &caller,
                                    bool replace, qint64 nowMicros)
{
    requireBucket(bucket);
    auto &objects = m_objects[bucket];
    const auto existing = objects.constFind(path);
    const bool upsert = request.header("x-upsert").trimmed().toLower() == "true";
    if (replace && existing == objects.constEnd() && !upsert)
        throw notFound();
    if (!replace && existing != objects.constEnd() && !upsert)
        throw storageFailure(409, QStringLiteral("Duplicate"),
                             QStringLiteral("The resource already exists"));
    UploadedContent content = uploadedContentOf(request);
    if (content.data.size() > m_fileSizeLimit)
        throw storageFailure(413, QStringLiteral("Payload too large"),
                             QStringLiteral("The object exceeded the maximum allowed size"));
    // Built afresh instead of changing the old entry, which leaves dataFile empty; that is how
    // writeObjectFiles() knows the new bytes still have to be written.
    StoredObject object;
    // A replaced object keeps its id and creation time, while its owner becomes the present
    // caller. existing is read here for the last time, before insert() overwrites the entry it
    // points to.
    object.id = existing != objects.constEnd() ? existing->id
                                               : QUuid::createUuid().toString(QUuid::WithoutBraces);
    object.createdAt = existing != objects.constEnd() ? existing->createdAt : nowMicros;
    object.updatedAt = nowMicros;
    object.data = std::move(content.data);
    object.contentType = std::move(content.contentType);
    object.cacheControl = std::move(content.cacheControl);
    object.ownerId = caller.userId;
    objects.insert(path, object);
    return HttpResponse::json(200,
                              Json{{"Id", object.id}, {"Key", bucket + QLatin1Char('/') + path}});
}

// Makes a link that works without further rights until it expires. The caller of this method must
// have checked access already.
HttpResponse StorageService::sign(const QString &bucket, const QString &path,
                                  const HttpRequest &request, qint64 nowMicros)
{
    requireBucket(bucket);
    Json body;
    try {
        body = Json::parse(request.body.toStdString());
    } catch (const std::exception &) { }
    // A missing body, broken JSON and a missing expiresIn all end as null here and fail the
    // integer test below. Fractions and numbers in quotes fail it too.
    const Json expiresIn = body.is_object() ? body.value("expiresIn", Json()) : Json();
    if (!expiresIn.is_number_integer() || expiresIn.get<qint64>() < 1)
        throw storageFailure(
            400, QStringLiteral("InvalidRequest"),
            QStringLiteral("expiresIn must be a positive whole number of seconds"));
    const qint64 now = nowMicros / 1'000'000;
    // An expiry is a time a token can carry and a clock can read: none past the year 9999.
    constexpr qint64 kLatestExpiry = 253402300799;
    // Compared by subtraction because now + expiresIn could overflow for a huge request. With now
    // at 1700000000, the largest accepted value is 251702300799.
    if (expiresIn.get<qint64>() > kLatestExpiry - now)
        throw storageFailure(400, QStringLiteral("InvalidRequest"),
                             QStringLiteral("expiresIn is too large"));
    if (!object(bucket, path))
        throw notFound();
    // iat and exp are in seconds, the unit handle() passes to verifyJwt(). An expiresIn of 60 at
    // 1700000000 gives an exp of 1700000060.
    const Json claims = {{"url", bucket + QLatin1Char('/') + path},
                         {"iat", now},
                         {"exp", now + expiresIn.get<qint64>()}};
    // The object is named as stored, not encoded: clients encode the path themselves, and an
    // encoded name here would reach the signature check encoded twice.
    const QString signedPath = QStringLiteral("/object/sign/") + bucket + QLatin1Char('/') + path
        + QStringLiteral("?token=") + QString::fromLatin1(crypto::signJwt(claims, m_secret));
    return HttpResponse::json(200, Json{{"signedURL", signedPath}});
}

// Does not check access: handle() does so first, by mayReach() or by the token.
HttpResponse StorageService::download(const QString &bucket, const QString &path,
                                      const QList<QPair<QString, QString>> &query) const
{
    requireBucket(bucket);
    const auto found = object(bucket, path);
    if (!found)
        throw notFound();
    HttpResponse response;
    response.status = 200;
    response.body = found->data;
    response.setHeader("Content-Type", headerValue(found->contentType));
    if (!found->cacheControl.isEmpty())
        response.setHeader("Cache-Control", headerValue(cacheControlHeader(found->cacheControl)));
    for (const auto &[key, value] : query) {
        if (key == QLatin1String("download")) {
            // A bare "download" takes the last part of the path as file name, so "a/b.png" is
            // saved as "b.png"; "download=x.png" gives "x.png". The name is percent-encoded
            // because the filename*= form requires it.
            const QString name = value.isEmpty() ? path.section(QLatin1Char('/'), -1) : value;
            response.setHeader("Content-Disposition",
                               "attachment; filename*=UTF-8''" + encodePathSegment(name));
        }
    }
    return response;
}

// Returns a copy, so the result stays valid when the store changes afterwards; the bytes are
// shared by QByteArray until one side is modified. Unlike operator[], constFind() adds no entry
// for an unknown bucket, which also lets this method be const.
std::optional<StoredObject> StorageService::object(const QString &bucket, const QString &path) const
{
    const auto objects = m_objects.constFind(bucket);
    if (objects == m_objects.constEnd())
        return std::nullopt;
    const auto found = objects->constFind(path);
    if (found == objects->constEnd())
        return std::nullopt;
    return *found;
}

// Stores an object directly, without the access, size and duplicate checks of upload(). The bucket
// is created if needed, an object already at the path is replaced, and an id is made only if none
// was given.
void StorageService::putObject(const QString &bucket, const QString &path, StoredObject object)
{
    addBucket(bucket);
    if (object.id.isEmpty())
        object.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_objects[bucket].insert(path, std::move(object));
}

QStringList StorageService::paths(const QString &bucket) const
{
    QStringList list = m_objects.value(bucket).keys();
    // Sorted so that the result does not depend on the order in which the container keeps its
    // keys. An unknown bucket gives an empty list.
    list.sort();
    return list;
}

// Writes the bytes of objects that have no file yet and notes the file names, so it must run
// before snapshot() for these names to be saved. Without a folder there is nothing to do, and
// snapshot() puts the bytes inline instead. One failure does not stop the rest: that object keeps
// an empty dataFile, is tried again on the next call and is saved inline until then.
bool StorageService::writeObjectFiles()
{
    if (m_objectFolder.isEmpty())
        return true;
    if (!QDir().mkpath(m_objectFolder))
        return false;
    bool written = true;
    for (auto bucket = m_objects.begin(); bucket != m_objects.end(); ++bucket) {
        for (auto it = bucket->begin(); it != bucket->end(); ++it) {
            if (!it->dataFile.isEmpty())
                continue;
            // A new name for every version: a replaced object's file stays until the state that
            // names it is gone, so a kill in between never leaves a name without its bytes.
            const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // QSaveFile writes to a temporary file and renames it on commit(), so a half-written
            // file does not appear under the final name. The permissions are narrowed to the owner
            // before the first byte is written.
            QSaveFile file(QDir(m_objectFolder).filePath(name));
            if (file.open(QIODevice::WriteOnly)
                && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                && file.write(it->data) == it->data.size() && file.commit()) {
                it->dataFile = name;
            } else {
                written = false;
            }
        }
    }
    return written;
}

// Deletes the files listed in the folder that no object in memory names. Call it only after
// restore() has filled the objects and after the newest snapshot is stored: earlier, it would
// delete files that the saved state still needs. The folder must not hold files of other origin.
void StorageService::removeUnnamedObjectFiles() const
{
    if (m_objectFolder.isEmpty())
        return;
    QSet<QString> named;
    for (const auto &objects : m_objects) {
        // Objects not yet written add an empty name, which matches no file.
        for (const StoredObject &object : objects)
            named.insert(object.dataFile);
    }
    QDir folder(m_objectFolder);
    const QStringList names = folder.entryList(QDir::Files);
    for (const QString &name : names) {
        if (!named.contains(name))
            folder.remove(name);
    }
}

Json StorageService::snapshot() const
{
    Json objects = Json::array();
    for (auto bucket = m_objects.cbegin(); bucket != m_objects.cend(); ++bucket) {
        for (auto it = bucket->cbegin(); it != bucket->cend(); ++it) {
            Json entry = {{"bucket", bucket.key()},
                          {"path", it.key()},
                          {"id", it->id},
                          {"content_type", it->contentType},
                          {"cache_control", it->cacheControl},
                          {"owner_id", it->ownerId},
                          {"created_at", it->createdAt},
                          {"updated_at", it->updatedAt}};
            // Each object is saved with either its bytes or the name of its file, and restore()
            // tells the two apart by whether data_file is empty.
            if (it->dataFile.isEmpty())
                entry["data_base64"] = QString::fromLatin1(it->data.toBase64());
            else
                entry["data_file"] = it->dataFile;
            objects.push_back(std::move(entry));
        }
    }
    return {{"buckets", platform::json::fromStringList(m_buckets)}, {"objects", objects}};
}

// Replaces the objects but only adds to the buckets, so those known before stay. The objects are
// cleared even if the snapshot turns out not to be a JSON object. The object folder has to be set
// beforehand, or entries kept in files are skipped.
void StorageService::restore(const Json &snapshot)
{
    m_objects.clear();
    if (!snapshot.is_object())
        return;
    for (const Json &bucket : snapshot.value("buckets", Json::array())) {
        if (bucket.is_string())
            addBucket(bucket.get<QString>());
    }
    for (const Json &entry : snapshot.value("objects", Json::array())) {
        if (!entry.is_object())
            continue;
        StoredObject object;
        object.id = platform::json::stringAt(entry, "id");
        object.contentType = platform::json::stringAt(entry, "content_type");
        object.cacheControl = platform::json::stringAt(entry, "cache_control");
        object.ownerId = platform::json::stringAt(entry, "owner_id");
        object.createdAt = entry.value("created_at", Json(0)).get<qint64>();
        object.updatedAt = entry.value("updated_at", Json(0)).get<qint64>();
        const QString dataFile = platform::json::stringAt(entry, "data_file");
        if (!dataFile.isEmpty()) {
            // Only a plain name within the folder, whatever the snapshot says.
            QFile file(QDir(m_objectFolder).filePath(QFileInfo(dataFile).fileName()));
            // The tests run from left to right, so the file is not opened without a folder or with
            // a slash in the name, and its size is checked before readAll() loads it. An entry
            // that fails is dropped and the others are still restored.
            if (m_objectFolder.isEmpty() || dataFile.contains(QLatin1Char('/'))
                || !file.open(QIODevice::ReadOnly) || file.size() > kLargestObjectFile)
                continue;
            object.data = file.readAll();
            // Keeping the name spares the next writeObjectFiles() from writing the same bytes
            // again. Inline objects keep it empty and so move into a file on that call, if a
            // folder is set.
            object.dataFile = dataFile;
        } else {
            object.data
                = QByteArray::fromBase64(platform::json::stringAt(entry, "data_base64").toLatin1());
        }
        putObject(platform::json::stringAt(entry, "bucket"),
                  platform::json::stringAt(entry, "path"), object);
    }
}

} // namespace localbackend
