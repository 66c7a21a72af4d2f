#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace platform {

// Printing and sharing of PDF documents (report PDFs).
class PdfPrinter
{
public:
    virtual ~PdfPrinter() = default;
    // Hands the document to the system for printing; false when the user or system declined.
    virtual QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) = 0;
};

// Sharing text with another application or person.
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> shareText(QString text, QString subject) = 0;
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
