#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/company_document.h"
#include "widgets/page_load.h"

class CompanyDocumentService;
class QVBoxLayout;
namespace platform::ui {
class Dialogs;
}

// "/office/documents": the newest version of every document family of the workplace, with
// uploading a document or a new version, archiving a family and its recipients' report.
class OfficeDocumentsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDocumentsScreen)

public:
    struct Options
    {
        // Questions and date pickers; the real dialogs when none.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit OfficeDocumentsScreen(QWidget *parent = nullptr);
    OfficeDocumentsScreen(Options options, QWidget *parent = nullptr);
    ~OfficeDocumentsScreen() override;

    bool isLoading() const { return m_load.isLoading(); }

Q_SIGNALS:
    void loadSettled();
    // The upload dialog has closed, with a document or without.
    void uploadSettled();
    void archiveSettled();
    // The recipient sheet is open.
    void reportShown();

private:
    void _reload();
    QCoro::Task<> load();
    // None: a new document; a family's current version: a new version of it.
    QCoro::Task<> _upload(std::optional<CompanyDocument> family);
    QCoro::Task<> _archive(CompanyDocument document);
    QCoro::Task<> _showReport(CompanyDocument document);
    platform::ui::Dialogs *dialogs();
    void render();

    Options m_options;
    // Holds the page's dialogs: the given ones, else the real ones over the page.
    PageAction m_action;
    std::shared_ptr<CompanyDocumentService> m_service;
    // A reload keeps the documents until it lands.
    PageLoad<QList<CompanyDocument>> m_load;
    QVBoxLayout *m_bodyLayout = nullptr;
};
