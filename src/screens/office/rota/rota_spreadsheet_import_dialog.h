#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

#include "rota/rota_spreadsheet_matcher.h"
#include "rota/rota_spreadsheet_parser.h"
#include "rota/spreadsheet_grid.h"
#include "time/company_clock.h"

class QListView;
class QPushButton;
class RotaImportCandidatesModel;

// The review of a rota spreadsheet: every candidate shift with its problems, ticked when it can
// be added, and the rows that could not be read. It ticks and unticks the candidates it was
// given, in place, and hands back the shifts of the ticked ones; it saves nothing but the
// import template, when asked. The candidates are rows of one list view
// ("importCandidateList"), as many as the sheet had.
class RotaSpreadsheetImportDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RotaSpreadsheetImportDialog)

public:
    RotaSpreadsheetImportDialog(CompanyClock clock,
                                std::shared_ptr<QList<RotaSpreadsheetCandidate>> candidates,
                                QList<RotaSpreadsheetIssue> issues, QString fileName,
                                QWidget *parent = nullptr);
    ~RotaSpreadsheetImportDialog() override;

    int selectedCount() const;
    // The shifts of the ticked rows without problems, in sheet order.
    QList<Shift> selectedShifts() const;

Q_SIGNALS:
    // The template download ended, saved, cancelled or failed.
    void templateSaveSettled();

private:
    QCoro::Task<> downloadTemplate();
    void refresh();

    CompanyClock m_clock;
    std::shared_ptr<QList<RotaSpreadsheetCandidate>> m_rows;
    bool m_savingTemplate = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    RotaImportCandidatesModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_add = nullptr;
};

// The review window-modal over the parent: the shifts to create, or none when cancelled.
QCoro::Task<std::optional<QList<Shift>>> showRotaSpreadsheetImportDialog(
    QWidget *parent, std::shared_ptr<QList<RotaSpreadsheetCandidate>> candidates,
    CompanyClock clock, QString fileName, QList<RotaSpreadsheetIssue> issues);

// What a picked file reads to; SpreadsheetGrid::decode unless a caller has its own.
using RotaSpreadsheetDecoder
    = std::function<SpreadsheetGrid(const QByteArray &, const QString &, std::stop_token)>;

// The note shown while a picked file is read: its name, a running bar and Cancel. Cancel and
// Escape reject it.
class RotaSpreadsheetReadingDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RotaSpreadsheetReadingDialog)

public:
    explicit RotaSpreadsheetReadingDialog(const QString &fileName, QWidget *parent = nullptr);
    ~RotaSpreadsheetReadingDialog() override;
};

// Reads the file on a worker thread, so the window keeps drawing and answering while a large
// workbook is decoded. A read that takes more than a moment shows the reading note
// window-modal over the parent; its Cancel stops the decode. The grid; none when cancelled or
// when the parent went away meanwhile. The decoder's refusal is thrown as it stands.
QCoro::Task<std::optional<SpreadsheetGrid>>
readRotaSpreadsheet(QWidget *parent, QByteArray bytes, QString fileName,
                    RotaSpreadsheetDecoder decode = &SpreadsheetGrid::decode);
