#pragma once

#include <QDialog>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "maintenance/external_repair_provider.h"
#include "widgets/page_load.h"

class MaintenanceService;
class OfficeListPage;
class QBoxLayout;
class QToolButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Adds or edits one repair provider. It stays open while it saves: a refused save shows its
// sentence and keeps what was typed; it closes accepted once the provider is stored.
class MaintenanceProviderEditorDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceProviderEditorDialog)

public:
    MaintenanceProviderEditorDialog(std::shared_ptr<MaintenanceService> service,
                                    std::optional<ExternalRepairProvider> provider,
                                    QWidget *parent = nullptr);
    ~MaintenanceProviderEditorDialog() override;

    bool isSaving() const { return m_saving; }

private:
    QCoro::Task<> save();

    std::shared_ptr<MaintenanceService> m_service;
    std::optional<QString> m_id;
    bool m_saving = false;
    QLineEdit *m_company = nullptr;
    QLineEdit *m_contact = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_address = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_failure = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// "/office/maintenance/providers": the workplace's repair providers, searched on Enter, with the
// archived ones on request; added, edited, archived and restored here.
class OfficeMaintenanceProvidersScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeMaintenanceProvidersScreen)

public:
    explicit OfficeMaintenanceProvidersScreen(QWidget *parent = nullptr);
    ~OfficeMaintenanceProvidersScreen() override;

    bool isLoading() const { return m_load.isLoading(); }
    QString appliedSearch() const { return m_search; }

Q_SIGNALS:
    void loadSettled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reload();
    QCoro::Task<> load();
    QCoro::Task<> showEditor(std::optional<ExternalRepairProvider> provider);
    QCoro::Task<> setArchived(QString providerId, bool archived);
    void render();
    QWidget *buildEmptyState();
    QWidget *buildTable();
    QWidget *buildProviderRow(int row);
    QToolButton *buildActions(const ExternalRepairProvider &provider);
    void arrangeToolbar();

    std::shared_ptr<MaintenanceService> m_service;
    // A reload keeps the providers shown until it lands.
    PageLoad<QList<ExternalRepairProvider>> m_load;
    QString m_search;
    bool m_includeArchived = false;
    QLineEdit *m_searchField = nullptr;
    QBoxLayout *m_toolLine = nullptr;
    QPushButton *m_archivedChip = nullptr;
    OfficeListPage *m_list = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
