#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle_document_repository.h"

class OfficeListPage;
class OfficeRecordPage;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class VehicleDocumentService;

// The type editor. It stays open while its save runs: a refused save shows its sentence and
// keeps what was typed; a saved one closes it.
class VehicleDocTypeEditor final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VehicleDocTypeEditor)

public:
    VehicleDocTypeEditor(std::optional<VehicleDocumentType> type,
                         std::shared_ptr<VehicleDocumentService> service, QWidget *parent);
    ~VehicleDocTypeEditor() override;

    // What Save sends for what is typed now.
    VehicleDocumentTypeDraft draft() const;

Q_SIGNALS:
    void saved();
    // A save ended, well or not.
    void saveSettled();

private:
    QCoro::Task<> save();

    std::optional<VehicleDocumentType> m_type;
    std::shared_ptr<VehicleDocumentService> m_service;
    QLineEdit *m_name;
    QPlainTextEdit *m_description;
    QCheckBox *m_requiresExpiry;
    QLabel *m_error;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

// "/office/vehicle-documents/types": built-in and custom document types, added and edited in
// the editor.
class OfficeVehicleDocumentTypesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleDocumentTypesScreen)

public:
    explicit OfficeVehicleDocumentTypesScreen(QWidget *parent = nullptr);
    ~OfficeVehicleDocumentTypesScreen() override;

    bool isLoading() const;
    // The editor open now, if any.
    VehicleDocTypeEditor *editor() const { return m_editor; }

Q_SIGNALS:
    void loadSettled();

private:
    void reload();
    void render();
    QWidget *buildTable();
    QWidget *buildMobileRow(int row);
    // A built-in type's chip, a custom one's edit button.
    QWidget *buildTypeEnd(const VehicleDocumentType &type);
    void showEditor(std::optional<VehicleDocumentType> type);

    std::shared_ptr<VehicleDocumentService> m_service;
    std::optional<QList<VehicleDocumentType>> m_types;
    OfficeRecordPage *m_frame = nullptr;
    OfficeListPage *m_list = nullptr;
    QPointer<VehicleDocTypeEditor> m_editor;
};
