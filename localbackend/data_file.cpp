#include "localbackend/data_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcDataFile, "plimsorra.localbackend.datafile")

namespace localbackend {

namespace {
// Far past any demo's state; a file larger than this is no data file of ours.
constexpr qint64 kLargestReadableFile = qint64(1) << 30;
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly)
        || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> readBounded(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestReadableFile)
        return std::nullopt;
    return file.readAll();
}

// The journals beside the data file, by generation.
QList<std::pair<qint64, QString>> journalsOf(const QString &dataPath)
{
    const QFileInfo info(dataPath);
    const QString prefix = info.fileName() + QStringLiteral(".journal-");
    QList<std::pair<qint64, QString>> found;
    const QStringList names
        = info.dir().entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        bool number = false;
        const qint64 generation = name.mid(prefix.size()).toLongLong(&number);
        if (number && generation >= 0)
            found.append({generation, info.dir().filePath(name)});
    }
    std::sort(found.begin(), found.end());
    return found;
}

void removeJournalsOlderThan(const QString &dataPath, qint64 generation)
{
    for (const auto &[number, path] : journalsOf(dataPath)) {
        if (number < generation)
            QFile::remove(path);
    }
}
} // namespace

DataFile::DataFile(QString path)
    : m_path(std::move(path))
{ }

DataFile::~DataFile()
{
    waitForRewrite();
}

QString DataFile::journalPath(qint64 generation) const
{
    return m_path + QStringLiteral(".journal-") + QString::number(generation);
}

std::optional<DataFile::Loaded> DataFile::load()
{
    Loaded loaded{Json::object(), {}};
    qint64 first = 0;
    if (QFile::exists(m_path)) {
        const std::optional<QByteArray> bytes = readBounded(m_path);
        if (!bytes)
            return std::nullopt;
        try {
            loaded.state = Json::parse(bytes->toStdString());
        } catch (const std::exception &) {
            return std::nullopt;
        }
        if (!loaded.state.is_object())
            return std::nullopt;
        const Json journal = loaded.state.value("journal", Json(0));
        first = journal.is_number_integer() ? journal.get<qint64>() : 0;
    }
    m_generation = first;
    for (const auto &[generation, path] : journalsOf(m_path)) {
        if (generation < first)
            continue;
        m_generation = std::max(m_generation, generation);
        const std::optional<QByteArray> bytes = readBounded(path);
        if (!bytes) {
            qCWarning(lcDataFile) << "a journal could not be read:" << path;
            continue;
        }
        for (const QByteArray &line : bytes->split('\n')) {
            if (line.isEmpty())
                continue;
            try {
                loaded.changes.append(Json::parse(line.toStdString()));
            } catch (const std::exception &) {
                // Only a write cut short by a kill ends a journal this way; what follows a damaged
                // line cannot be applied without it.
                qCWarning(lcDataFile) << "a journal ends in a line cut short:" << path;
                break;
            }
        }
    }
    return loaded;
}

bool DataFile::openJournal()
{
    if (m_journal && m_journal->isOpen())
        return true;
    m_journal = std::make_unique<QFile>(journalPath(m_generation));
    const bool existed = m_journal->exists();
    // Unbuffered: a line is the kernel's as soon as write returns, so a kill cannot lose it.
    if (!m_journal->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    if (!existed)
        m_journal->setPermissions(kOwnerOnly);
    m_journalBytes = m_journal->size();
    return true;
}

bool DataFile::append(const Json &change)
{
    if (!openJournal())
        return false;
    QByteArray line = platform::json::dump(change);
    line.append('\n');
    if (m_journal->write(line) != line.size()) {
        // A partial line would be read as the journal's end: close the file so the next write
        // starts afresh, and say so.
        m_journal->close();
        return false;
    }
    m_journalBytes += line.size();
    return true;
}

bool DataFile::writeWhole(Json state)
{
    waitForRewrite();
    const qint64 next = m_generation + 1;
    state["journal"] = next;
    if (!writeAtomically(m_path, platform::json::dump(state)))
        return false;
    m_journal.reset();
    m_generation = next;
    m_journalBytes = 0;
    removeJournalsOlderThan(m_path, next);
    return true;
}

void DataFile::rewriteInBackground(std::function<Json()> producer)
{
    if (rewriting())
        return;
    waitForRewrite();
    const qint64 next = m_generation + 1;
    m_journal.reset();
    m_generation = next;
    m_journalBytes = 0;
    // A rewrite that fails leaves the older journals in place: the next start reads the old data
    // file and every journal after it.
    m_rewrite = std::async(std::launch::async, [path = m_path, next, producer] {
        Json state = producer();
        state["journal"] = next;
        if (!writeAtomically(path, platform::json::dump(state))) {
            qCWarning(lcDataFile) << "the data file could not be rewritten:" << path;
            return false;
        }
        removeJournalsOlderThan(path, next);
        return true;
    });
}

bool DataFile::rewriting() const
{
    return m_rewrite.valid()
        && m_rewrite.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool DataFile::waitForRewrite()
{
    if (!m_rewrite.valid())
        return true;
    return m_rewrite.get();
}

} // namespace localbackend
