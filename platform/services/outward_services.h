#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include "platform/errors/errors.h"

namespace platform {

// Printing and sharing of PDF documents (report PDFs).
class PdfPrinter
{
public:
    virtual ~PdfPrinter() = default;
    // Hands the document to the system for printing; false when the user or system declined.
    virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) = 0;
};

// Remembers each document it is handed and prints nothing (tests). Answers with the given
// outcome, or throws the given failure.
class RecordingPdfPrinter final : public PdfPrinter
{
public:
    struct Job
    {
        QByteArray pdf;
        QString jobName;
    };

    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override
    {
        m_jobs.append(Job{pdf, jobName});
        if (!m_failure.isEmpty())
            throw StateError(m_failure);
        co_return m_printed;
    }
    // False: as if the user closed the print dialog.
    void answer(bool printed) { m_printed = printed; }
    void failWith(const QString &message) { m_failure = message; }
    const QList<Job> &jobs() const { return m_jobs; }

private:
    QList<Job> m_jobs;
    bool m_printed = true;
    QString m_failure;
};

// Sharing text with another application or person.
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> shareText(QString text, QString subject) = 0;
};

// Putting plain text on the system clipboard.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Completes once the clipboard holds the text.
    virtual QCoro::Task<> setText(QString text) = 0;
};

// Keeps what it is given and touches no system clipboard (tests).
class RecordingClipboard final : public Clipboard
{
public:
    QCoro::Task<> setText(QString text) override
    {
        m_texts.append(text);
        co_return;
    }
    const QStringList &texts() const { return m_texts; }

private:
    QStringList m_texts;
};

// Remembers the texts it is asked to share and shares nothing (tests).
class RecordingShareSheet final : public ShareSheet
{
public:
    QCoro::Task<> shareText(QString text, QString subject) override
    {
        m_shared.append(text);
        m_subjects.append(subject);
        co_return;
    }
    const QStringList &shared() const { return m_shared; }
    const QStringList &subjects() const { return m_subjects; }

private:
    QStringList m_shared;
    QStringList m_subjects;
};

// Opening web, mail and settings links with the system.
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    virtual QCoro::Task<bool> canLaunch(QUrl url) = 0;
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};

// Remembers what it was asked and launches nothing (tests).
class RecordingUrlLauncher final : public UrlLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl url) override
    {
        co_return m_launchable.contains(url.scheme());
    }
    QCoro::Task<bool> launch(QUrl url) override
    {
        m_launched.append(url);
        co_return m_launchable.contains(url.scheme());
    }
    void allowScheme(const QString &scheme) { m_launchable.append(scheme); }
    const QList<QUrl> &launched() const { return m_launched; }

private:
    QStringList m_launchable;
    QList<QUrl> m_launched;
};

} // namespace platform
