#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "platform/json/json.h"

namespace localbackend {

// Where a backend keeps its state between runs: one data file with the whole state as it stood
// at some moment, and journals of the changes made since, one JSON line per acknowledged write.
// A write appends its line before it is answered, so a process killed at any moment leaves every
// answered write on disk; the data file is rewritten only now and then, off the event loop, from
// copies of the state, while new lines go to the next journal.
//
// Files: <path> (the data file, which names the first journal that follows it), <path>.journal-N.
// Every file is the user's alone: the state holds password hashes.
class DataFile final
{
public:
    explicit DataFile(QString path);
    // Waits for a rewrite still running.
    ~DataFile();
    DataFile(const DataFile &) = delete;
    DataFile &operator=(const DataFile &) = delete;

    struct Loaded
    {
        Json state; // as the data file holds it (an empty object when there is none)
        QList<Json> changes; // the journals' lines since, in order
    };
    // Nullopt when the data file is there but cannot be read. A journal's last line cut short by
    // a kill is left out: its write was never answered.
    std::optional<Loaded> load();

    // Appends one change; false when it could not be written.
    bool append(const Json &change);

    // Writes the whole state now and starts a fresh journal; false on failure.
    bool writeWhole(Json state);
    // Writes the state the producer makes on a worker thread: the producer must read only what it
    // owns (copies taken when it was made). Appends meanwhile go to the next journal. Nothing
    // happens while a rewrite is running.
    void rewriteInBackground(std::function<Json()> producer);
    bool rewriting() const;
    // Blocks until a running rewrite has ended; its result.
    bool waitForRewrite();

    // How much the current journal holds: the owner rewrites the data file when it has grown.
    qint64 journalBytes() const { return m_journalBytes; }
    const QString &path() const { return m_path; }

private:
    QString journalPath(qint64 generation) const;
    bool openJournal();

    QString m_path;
    qint64 m_generation = 0;
    std::unique_ptr<QFile> m_journal;
    qint64 m_journalBytes = 0;
    std::future<bool> m_rewrite;
};

} // namespace localbackend
