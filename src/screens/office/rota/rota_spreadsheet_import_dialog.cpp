/*
 * Reads a picked spreadsheet under a progress note and lets the user choose which of its candidate
 * shifts to add. readRotaSpreadsheet runs the decoder on a worker and yields a grid;
 * showRotaSpreadsheetImportDialog opens the review over candidates made from such data and yields
 * the chosen shifts. The review and its model share one candidate list, so a tick made in the view
 * is what selectedShifts later reads, and the model's count signal redraws the Add button. Widgets
 * can be destroyed while a coroutine waits, so each await is followed by a check of a QPointer or
 * of the shared alive flag before the dialog is touched.
 */
#include "screens/office/rota/rota_spreadsheet_import_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "reports/report_file_exporter.h"
#include "reports/report_worker.h"
#include "screens/office/rota/rota_import_candidates_view.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

// Each issue gets a label of its own above the list, so their number is capped: of 12 issues the
// first 8 are built.
constexpr int kImportDialogShownIssues = 8;
// A file read faster than this never flashes the reading note.
constexpr int kReadingNoteDelayMs = 300;

QLabel *importDialogRed(const QString &text, const char *name)
{
    QLabel *label
        = OfficeFonts::wrappedLabel(text, AppType::caption, AppWeight::regular, AppPalette::red);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// A null candidate list becomes an empty one here, so the other methods dereference m_rows without
// a check. refresh is connected early but uses m_download and m_add unguarded: no tick may change
// before both buttons exist.
RotaSpreadsheetImportDialog::RotaSpreadsheetImportDialog(
    CompanyClock clock, std::shared_ptr<QList<RotaSpreadsheetCandidate>> candidates,
    QList<RotaSpreadsheetIssue> issues, QString fileName, QWidget *parent)
    : QDialog(parent)
    , m_clock(std::move(clock))
    , m_rows(candidates ? std::move(candidates)
                        : std::make_shared<QList<RotaSpreadsheetCandidate>>())
{
    setObjectName(QStringLiteral("rotaImportDialog"));
    m_model = new RotaImportCandidatesModel(m_clock, m_rows, this);
    connect(m_model, &RotaImportCandidatesModel::selectedCountChanged, this,
            &RotaSpreadsheetImportDialog::refresh);
    setWindowTitle(QStringLiteral("Import spreadsheet"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Import spreadsheet"));
    title->setObjectName(QStringLiteral("importTitleLabel"));
    OfficeFonts::apply(title, AppType::title, AppWeight::bold, AppPalette::ink);
    outer->addWidget(title);

    auto *column = new QWidget;
    auto *layout = OfficeLayouts::column(column, 8);
    // 640 wide where the window has the room; over a phone's window as wide as the window, its
    // rows wrapping to it rather than running off its edge.
    if (parent != nullptr && parent->window()->width() < platform::ui::kPhoneShellWidth) {
        // The width is looked at once, at construction; a window resized later keeps the choice
        // made here. Without a parent the column is fixed.
        column->setMaximumWidth(640);
        // The spacer asks for 640 but, being Preferred, may shrink, so the column can follow a
        // narrow window; a fixed width could not.
        layout->addItem(new QSpacerItem(640, 0, QSizePolicy::Preferred, QSizePolicy::Fixed));
    } else {
        column->setFixedWidth(640);
    }
    QLabel *intro = OfficeFonts::wrappedLabel(
        QStringLiteral("One shift per row from ") + fileName
            + QStringLiteral(". Tick the rows to add. Nothing is saved until you confirm."),
        AppType::body, AppWeight::regular, AppPalette::ink);
    intro->setObjectName(QStringLiteral("importIntroLabel"));
    // The file's name is the user's own: markup in it is shown as typed.
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);
    m_download = new QPushButton(QStringLiteral("Download template"));
    m_download->setObjectName(QStringLiteral("importDownloadTemplateButton"));
    m_download->setProperty("variant", QStringLiteral("text"));
    // The click handler holds its own reference to the flag, which therefore outlives the dialog.
    const std::shared_ptr<bool> alive = m_alive;
    connect(m_download, &QPushButton::clicked, this, [this, alive] {
        if (*alive)
            platform::runDetached(downloadTemplate(), QStringLiteral("rota import template"));
    });
    layout->addWidget(m_download, 0, Qt::AlignLeft);
    // The explicit type brings the int cap and the list's qsizetype together, which std::min would
    // not deduce. Three issues give three labels, twenty give eight.
    for (int i = 0; i < std::min<qsizetype>(issues.size(), kImportDialogShownIssues); ++i) {
        // The row number is filled in first: the message goes in last, so a %1 in its own text
        // stays as it is.
        const RotaSpreadsheetIssue &issue = issues.at(i);
        layout->addWidget(
            importDialogRed(QStringLiteral("Row %1: %2").arg(issue.rowNumber).arg(issue.message),
                            "importRowIssueLabel"));
    }
    // In this branch m_list stays null, and the stretch keeps the note at the top of the column.
    if (m_rows->isEmpty()) {
        QLabel *none
            = OfficeFonts::wrappedLabel(QStringLiteral("No shift rows were found in this file."),
                                        AppType::body, AppWeight::regular, AppPalette::slate);
        none->setObjectName(QStringLiteral("importNoRowsLabel"));
        layout->addWidget(none);
        layout->addStretch(1);
    } else {
        // One view over every candidate: it draws the rows in sight only, however many the
        // sheet had.
        m_list = new RotaImportCandidateList;
        m_list->setObjectName(QStringLiteral("importCandidateList"));
        m_list->setAccessibleName(QStringLiteral("Shift rows"));
        // A view does not take ownership of its delegate; the list as parent is what deletes it.
        m_list->setItemDelegate(new RotaImportCandidateDelegate(m_list));
        // Ticks live in the candidates, not in Qt's selection, so that is off. The current row
        // still exists and receives Space.
        m_list->setSelectionMode(QAbstractItemView::NoSelection);
        // No editor opens on a row; clicks and keys still reach the delegate's editorEvent, which
        // does the ticking.
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Rows with wrapped problems can be tall: scrolling by item would jump over a whole one,
        // by pixel it moves in steps of 20.
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_list->verticalScrollBar()->setSingleStep(20);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setMinimumHeight(320);
        // The model last: a setting changed after it would lay every row out again.
        m_list->setModel(m_model);
        // The first row is current, so that Space ticks it as soon as the list has the focus.
        m_list->setCurrentIndex(m_model->index(0, 0));
        layout->addWidget(m_list, 1);
    }
    outer->addWidget(column, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("importCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_add = new QPushButton;
    m_add->setObjectName(QStringLiteral("importAddButton"));
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(cancel);
    actions->addWidget(m_add);
    outer->addLayout(actions);
    // The Add button has had no text until now; this first call gives it one and sets whether it
    // can be pressed.
    refresh();
}

RotaSpreadsheetImportDialog::~RotaSpreadsheetImportDialog()
{
    *m_alive = false;
}

// This is the model's running tally, not a fresh count of the rows. Flags have to change through
// the model: one flipped directly in the shared list would not reach the button.
int RotaSpreadsheetImportDialog::selectedCount() const
{
    return m_model->selectedCount();
}

// Reads the shared candidates at the time of the call, so it gives the ticks as they stand then.
// The const view keeps the loop from detaching the list.
QList<Shift> RotaSpreadsheetImportDialog::selectedShifts() const
{
    QList<Shift> shifts;
    for (const RotaSpreadsheetCandidate &candidate : std::as_const(*m_rows)) {
        if (candidate.importable())
            shifts.append(candidate.shift);
    }
    return shifts;
}

// Sets both buttons from the current state, so it can be called after any change. A count of 0
// gives a disabled "Add shifts", 1 gives "Add 1 shift", 4 gives "Add 4 shifts".
void RotaSpreadsheetImportDialog::refresh()
{
    const int count = selectedCount();
    m_add->setEnabled(count > 0);
    m_add->setText(count == 0 ? QStringLiteral("Add shifts")
                              : QStringLiteral("Add %1 shift%2")
                                    .arg(count)
                                    .arg(count == 1 ? QString() : QStringLiteral("s")));
    m_add->setAccessibleName(m_add->text());
    m_download->setEnabled(!m_savingTemplate);
    m_download->setText(m_savingTemplate ? QStringLiteral("Saving template…")
                                         : QStringLiteral("Download template"));
}

// Runs detached from the click, so the dialog may be destroyed during the save. The local copy of
// the flag lives in the coroutine, and no member may be read after the await until it has been
// checked.
QCoro::Task<> RotaSpreadsheetImportDialog::downloadTemplate()
{
    // One save at a time: the flag is set before the first await, so a second start finds it and
    // ends at once.
    if (m_savingTemplate)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_savingTemplate = true;
    refresh();
    std::optional<QString> failure;
    try {
        const std::unique_ptr<ReportFileExporter> exporter = createReportFileExporter();
        co_await exporter->exportText(RotaSpreadsheetParser::templateCsv(),
                                      QStringLiteral("plimsorra_rota_import.csv"));
    } catch (const ReportExportCancelled &) {
        // Closing the save dialog is no failure.
    } catch (const std::exception &error) {
        // Only kept as text here; showing it needs the dialog's window, which is known to exist
        // only after the alive check below.
        failure = UserFacingError::from(error);
    }
    if (!*alive)
        co_return;
    m_savingTemplate = false;
    refresh();
    // A save that went wrong says so rather than passing in silence.
    if (failure)
        platform::ui::showTransientMessage(window(), *failure);
    // Sent last, when the button is free again. A dialog destroyed during the save has returned
    // above and sends nothing.
    Q_EMIT templateSaveSettled();
}

QCoro::Task<std::optional<QList<Shift>>> showRotaSpreadsheetImportDialog(
    QWidget *parent, std::shared_ptr<QList<RotaSpreadsheetCandidate>> candidates,
    CompanyClock clock, QString fileName, QList<RotaSpreadsheetIssue> issues)
{
    if (parent == nullptr)
        co_return std::nullopt;
    // The dialog is a child of the parent and is deleted with it, even during the await; the
    // QPointer then turns null and the result stays empty.
    QPointer<RotaSpreadsheetImportDialog> dialog(new RotaSpreadsheetImportDialog(
        std::move(clock), std::move(candidates), std::move(issues), std::move(fileName), parent));
    // The answer may be empty, which compares unequal to Accepted and so counts as a cancel.
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<QList<Shift>> result;
    if (dialog) {
        if (answer == QDialog::Accepted)
            result = dialog->selectedShifts();
        dialog->deleteLater();
    }
    co_return result;
}

RotaSpreadsheetReadingDialog::RotaSpreadsheetReadingDialog(const QString &fileName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("rotaImportReadingDialog"));
    setWindowTitle(QStringLiteral("Import spreadsheet"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Reading spreadsheet"));
    title->setObjectName(QStringLiteral("importReadingTitleLabel"));
    OfficeFonts::apply(title, AppType::title, AppWeight::bold, AppPalette::ink);
    layout->addWidget(title);
    QLabel *name
        = OfficeFonts::wrappedLabel(fileName, AppType::body, AppWeight::regular, AppPalette::slate);
    name->setObjectName(QStringLiteral("importReadingFileLabel"));
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("importReadingProgress"));
    // How far a decode has got is not known ahead: the bar runs until it ends.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setMinimumWidth(360);
    layout->addWidget(bar);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("importReadingCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // The button only rejects the dialog; readRotaSpreadsheet connects the rejected signal to the
    // stop of the decode.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    layout->addLayout(actions);
}

RotaSpreadsheetReadingDialog::~RotaSpreadsheetReadingDialog() = default;

// Three ways out: the grid, nothing when the user cancelled or the note is gone, or the decoder's
// exception. All of them pass the clean-up of the note first.
QCoro::Task<std::optional<SpreadsheetGrid>> readRotaSpreadsheet(QWidget *parent, QByteArray bytes,
                                                                QString fileName,
                                                                RotaSpreadsheetDecoder decode)
{
    if (parent == nullptr)
        co_return std::nullopt;
    const auto stop = std::make_shared<std::stop_source>();
    // Kept apart from the stop request, which the note's destruction also makes: this one records
    // the user's own Cancel, and counts even when the decode still delivered a grid.
    const auto cancelled = std::make_shared<bool>(false);
    QPointer<RotaSpreadsheetReadingDialog> note(new RotaSpreadsheetReadingDialog(fileName, parent));
    note->setWindowModality(Qt::WindowModal);
    QObject::connect(note, &QDialog::rejected, note, [stop, cancelled] {
        *cancelled = true;
        stop->request_stop();
    });
    // The note goes with its parent: a page closed meanwhile stops the read it no longer wants.
    QObject::connect(note, &QObject::destroyed, [stop] { stop->request_stop(); });
    // The note is the timer's context, so deleting it drops the timer: a read done in 120 ms
    // deletes the note before the 300 ms are up.
    QTimer::singleShot(kReadingNoteDelayMs, note, [note] {
        if (note && !note->isVisible())
            note->open();
    });
    std::optional<SpreadsheetGrid> grid;
    // Held back rather than thrown on, so that the note is closed before the caller sees the
    // error.
    std::exception_ptr refusal;
    // The work and its task are made before the await: built inside the awaited expression,
    // GCC destroyed the lambda's captures twice.
    auto work = [decode = std::move(decode), bytes = std::move(bytes), name = fileName,
                 token = stop->get_token()] { return decode(bytes, name, token); };
    // The worker uses only what the lambda owns: the bytes, the name, the decoder and a stop
    // token. Widgets stay with the thread that made them.
    QCoro::Task<SpreadsheetGrid> reading = ReportWorker::run(std::move(work));
    try {
        grid = co_await std::move(reading);
    } catch (const SpreadsheetDecodeCancelled &) {
    } catch (...) {
        refusal = std::current_exception();
    }
    // Both answers are taken before the note is torn down. Disconnecting comes first below, so
    // that hiding and deleting it cannot set off the handlers above.
    const bool gone = !note;
    const bool wasCancelled = *cancelled;
    if (note) {
        note->disconnect();
        note->hide();
        note->deleteLater();
    }
    // A Cancel that came in as the decode ended still means the user wants nothing more of it.
    if (gone || wasCancelled)
        co_return std::nullopt;
    // Reached only without a Cancel: a decode that failed after one is dropped without an error.
    if (refusal)
        std::rethrow_exception(refusal);
    co_return grid;
}
