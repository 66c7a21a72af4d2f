#pragma once

#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/submitted_check_kind.h"
#include "checks/walkaround_check.h"
#include "platform/async/generation.h"
#include "reports/plimsorra_check_pdf.h"
#include "widgets/office_list_page.h"
#include "widgets/office_list_table_model.h"

class CheckService;
class CompanyService;

// The rows of a checks list: one submitted check each, with its kind in the mixed list and a
// download cell when downloads are offered.
class OfficeChecksTableModel final : public OfficeListTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeChecksTableModel)

public:
    enum class Column { type, vehicle, driver, submitted, reading, status, download };
    static constexpr int badgeRole = Qt::UserRole + 1;

    // No kind: the mixed list, its kind in every row.
    OfficeChecksTableModel(std::optional<SubmittedCheckKind> kind, bool downloads,
                           QObject *parent = nullptr);
    ~OfficeChecksTableModel() override;

    void setChecks(QList<WalkaroundCheck> checks);
    const QList<WalkaroundCheck> &checks() const { return m_checks; }
    Column columnAt(int column) const { return m_columns.at(column); }
    int columnOf(Column column) const { return int(m_columns.indexOf(column)); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    qsizetype entryCount() const override { return m_checks.size(); }
    std::optional<SubmittedCheckKind> m_kind;
    QList<Column> m_columns;
    QList<WalkaroundCheck> m_checks;
};

// Draws the status cells as the check's badge and the download cells as an icon.
class OfficeCheckCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeCheckCellDelegate)

public:
    explicit OfficeCheckCellDelegate(QObject *parent = nullptr);
    ~OfficeCheckCellDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

class QTableView;

// A list of submitted checks over one load: loading, error and empty cards, else a table (rows
// where the room is narrow) whose rows open the check. A plimsorra list also downloads one check or
// a window of them.
class OfficeChecksList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeChecksList)

public:
    struct Options
    {
        std::optional<SubmittedCheckKind> kind;
        bool downloads = false;
        // None: CheckService::getSubmittedChecks.
        std::function<QCoro::Task<QList<WalkaroundCheck>>()> load;
    };

    explicit OfficeChecksList(Options options, QWidget *parent = nullptr);
    ~OfficeChecksList() override;

    void refresh();
    bool isLoaded() const { return m_loaded.has_value(); }
    // The current load's checks of the list's kind; throws while it has not loaded.
    QList<WalkaroundCheck> loadedChecks() const;
    OfficeChecksTableModel *model() const { return m_model; }
    QTableView *table() const;
    // Table wide, rows narrow and compact.
    OfficeListPage::Form form() const;
    QWidget *listPage() const;

Q_SIGNALS:
    void stateShown();
    void downloadOneRequested(const WalkaroundCheck &check);
    void downloadWindowRequested(PlimsorraDownloadWindow window);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QWidget *buildTable();
    QWidget *buildTools();
    QWidget *buildCheckRow(int row);
    void fitColumns();

    Options m_options;
    std::unique_ptr<CheckService> m_checkService;
    platform::Generation m_loads;
    std::optional<QList<WalkaroundCheck>> m_loaded;
    OfficeChecksTableModel *m_model = nullptr;
    OfficeListPage *m_list = nullptr;
    QPointer<QTableView> m_table;
};

// "/office/checks": four shortcut tiles over the newest checks of every kind.
class OfficeChecksHubScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeChecksHubScreen)

public:
    explicit OfficeChecksHubScreen(QWidget *parent = nullptr);
    ~OfficeChecksHubScreen() override;

    OfficeChecksList *list() const { return m_list; }

private:
    OfficeChecksList *m_list = nullptr;
};

// The checks of one kind; the plimsorra page also saves them as PDF.
class OfficeChecksScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeChecksScreen)

public:
    explicit OfficeChecksScreen(SubmittedCheckKind kind, QWidget *parent = nullptr);
    ~OfficeChecksScreen() override;

    SubmittedCheckKind kind() const { return m_kind; }
    bool canDownload() const { return m_kind == SubmittedCheckKind::plimsorra; }
    bool isSaving() const { return m_saving; }
    OfficeChecksList *list() const { return m_list; }
    void downloadOne(const WalkaroundCheck &check);
    void downloadWindow(PlimsorraDownloadWindow window);

Q_SIGNALS:
    // A download has ended, saved, cancelled or failed.
    void downloadFinished();

private:
    QCoro::Task<> savePdf(QList<WalkaroundCheck> checks, QString fileName,
                          std::optional<QString> periodLabel);
    QCoro::Task<> windowDownload(PlimsorraDownloadWindow span);

    SubmittedCheckKind m_kind;
    OfficeChecksList *m_list = nullptr;
    std::unique_ptr<CompanyService> m_companyService;
    bool m_saving = false;
};
