#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/company_document.h"
#include "documents/document_file_picker.h"
#include "platform/time/date_time.h"
#include "workplace/app_user.h"

class CompanyDocumentService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class UserService;
namespace platform::ui {
class Dialogs;
}

// The recipient list of the upload form: a search over the active drivers' names, the count of
// chosen drivers with "Select all" and "Clear", and a checkbox per shown driver. It holds no
// selection of its own: every change is handed to the callback, and the form gives back the
// new selection.
class DocumentDriverSelectPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentDriverSelectPanel)

public:
    using OnChanged = std::function<void(QStringList)>;

    DocumentDriverSelectPanel(QList<AppUser> drivers, QStringList selected, OnChanged onChanged,
                              QWidget *parent = nullptr);
    ~DocumentDriverSelectPanel() override;

    void setDrivers(QList<AppUser> drivers);
    void setSelected(QStringList selected);
    // The drivers shown for the search as typed.
    QList<AppUser> _filtered() const;

private:
    void rebuild();

    QList<AppUser> m_drivers;
    QStringList m_selected;
    OnChanged m_onChanged;
    QLineEdit *m_search = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_selectAll = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};

// The modal form that uploads a company document, or a new version of a family: the details,
// the file, acknowledgement, dates and recipients, checked in order and sent as one request.
// A new version starts from the family's current title, description, category, acknowledgement
// and recipients, so saving it as it opens keeps them. It closes accepted with the saved
// document; failures stay on it as transient messages on the page behind.
class OfficeDocumentUploadDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDocumentUploadDialog)

public:
    // With the family's current version: a new version of that family; none: a new family.
    OfficeDocumentUploadDialog(std::optional<CompanyDocument> family,
                               std::shared_ptr<CompanyDocumentService> documentService,
                               platform::ui::Dialogs *dialogs, QWidget *parent);
    ~OfficeDocumentUploadDialog() override;

    const std::optional<CompanyDocument> &savedDocument() const { return m_saved; }
    bool isPicking() const { return m_picking; }
    bool isSaving() const { return m_saving; }
    // The drivers, and for a new version the family's recipients, have been read (or failed).
    bool driversLoaded() const { return m_driversLoaded; }
    platform::DateTime publishAt() const { return m_publishAt; }
    std::optional<platform::DateTime> expiresAt() const { return m_expiresAt; }

Q_SIGNALS:
    void pickSettled();
    void saveSettled();
    void driversSettled();

private:
    QCoro::Task<> _loadDrivers();
    QCoro::Task<> _pickFile();
    QCoro::Task<> _save();
    QCoro::Task<> pickPublishDate();
    QCoro::Task<> pickExpiryDate();
    void say(const QString &text);
    void refresh();

    std::optional<QString> m_replaceFamilyId;
    std::shared_ptr<CompanyDocumentService> m_documentService;
    std::unique_ptr<UserService> m_users;
    platform::ui::Dialogs *m_dialogs = nullptr;
    QPointer<QWidget> m_messageHost;
    std::optional<PickedDocumentFile> m_file;
    platform::DateTime m_publishAt;
    std::optional<platform::DateTime> m_expiresAt;
    DocumentAssignmentScope m_scope = DocumentAssignmentScope::allDrivers;
    QStringList m_selected;
    QList<AppUser> m_drivers;
    bool m_driversLoaded = false;
    bool m_picking = false;
    bool m_saving = false;
    std::optional<CompanyDocument> m_saved;

    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLineEdit *m_category = nullptr;
    QPushButton *m_fileButton = nullptr;
    QCheckBox *m_acknowledge = nullptr;
    QLabel *m_publishLabel = nullptr;
    QLabel *m_expiryLabel = nullptr;
    QRadioButton *m_allDrivers = nullptr;
    QRadioButton *m_selectedDrivers = nullptr;
    DocumentDriverSelectPanel *m_panel = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_saveButton = nullptr;
};
