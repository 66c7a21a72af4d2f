/*
 * Shows one overtime request and collects the answer to it. The paid finish is held as a single
 * moment in m_paidEnd; each picker replaces it when a choice comes back, and the buttons and the
 * pay line are then redrawn from it. Closing stores an answer code as the dialog's result, from
 * which decision() makes the value for the caller. The free function at the end runs the whole
 * exchange: it creates the dialog, waits, reads the decision and only then schedules the dialog's
 * deletion.
 */
#include "screens/office/reports/office_overtime_decision_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "attendance/overtime_decision.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_style.h"

// The paid finish is computed from m_row, not from row, which has been moved from by then. That
// relies on m_row being declared before m_paidEnd in the class, as members are initialised in
// declaration order.
OfficeOvertimeDecisionDialog::OfficeOvertimeDecisionDialog(
    AttendanceReportRow row, CompanyClock clock, std::shared_ptr<platform::ui::Dialogs> pickers,
    QWidget *parent)
    : QDialog(parent)
    , m_row(std::move(row))
    , m_clock(std::move(clock))
    , m_pickers(std::move(pickers))
    , m_paidEnd(OvertimePaidFinish::initial(m_row))
{
    setObjectName(QStringLiteral("overtimeDecisionDialog"));
    setWindowTitle(QStringLiteral("Review overtime"));
    // Tall enough for the whole form; the column scrolls only on a short screen.
    setMinimumSize(480, 560);
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Review overtime"));
    OfficeFonts::apply(heading, AppType::title, AppWeight::bold, AppPalette::ink);
    outer->addWidget(heading);

    auto *column = new QWidget;
    column->setFixedWidth(440);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::sm);
    auto *driver = new QLabel(m_row.driverName);
    driver->setObjectName(QStringLiteral("overtimeDriverLabel"));
    OfficeFonts::apply(driver, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
    layout->addWidget(driver);
    auto *depot = new QLabel(m_row.depotName.value_or(QStringLiteral("No depot")));
    OfficeFonts::apply(depot, AppType::body, AppWeight::regular, AppPalette::slate);
    layout->addWidget(depot);
    // Only the start carries its date. A shift from 22:00 to 06:00 shows the end as a bare time,
    // though it falls on the next day.
    layout->addWidget(new OfficeReportFact(QStringLiteral("Scheduled"),
                                           m_clock.formatDateTime(m_row.scheduledStart)
                                               + QStringLiteral(" \u2013 ")
                                               + m_clock.formatTime(m_row.scheduledEnd)));
    // The requested end is optional, so it is tested before being dereferenced.
    layout->addWidget(new OfficeReportFact(QStringLiteral("Signed out"),
                                           m_row.overtimeRequestedEnd
                                               ? m_clock.formatDateTime(*m_row.overtimeRequestedEnd)
                                               : QStringLiteral("Unknown")));
    layout->addWidget(new OfficeReportFact(QStringLiteral("Reason"),
                                           OvertimeReportPresentation::reasonText(m_row)));
    auto *caption = new QLabel(QStringLiteral("Paid finish"));
    OfficeFonts::apply(caption, AppType::label, AppWeight::semiBold, AppPalette::slate);
    layout->addWidget(caption);
    // Both buttons and the pay line stay blank here; showPaidEnd fills them at the end of the
    // constructor.
    auto *pickersRow = new QHBoxLayout;
    m_dayButton = new QPushButton;
    m_dayButton->setObjectName(QStringLiteral("paidFinishDateButton"));
    m_dayButton->setProperty("variant", QStringLiteral("outlined"));
    m_timeButton = new QPushButton;
    m_timeButton->setObjectName(QStringLiteral("paidFinishTimeButton"));
    m_timeButton->setProperty("variant", QStringLiteral("outlined"));
    pickersRow->addWidget(m_dayButton);
    pickersRow->addWidget(m_timeButton);
    pickersRow->addStretch(1);
    layout->addLayout(pickersRow);
    m_paysLabel = new QLabel;
    m_paysLabel->setObjectName(QStringLiteral("paidExtraLabel"));
    m_paysLabel->setWordWrap(true);
    layout->addWidget(m_paysLabel);
    auto *noteLabel = new QLabel(QStringLiteral("Note (optional)"));
    layout->addWidget(noteLabel);
    m_note = new QPlainTextEdit;
    m_note->setObjectName(QStringLiteral("overtimeNoteEdit"));
    m_note->setAccessibleName(QStringLiteral("Note (optional)"));
    // Tab moves on to the next control instead of typing a tab into the note.
    m_note->setTabChangesFocus(true);
    // Room for two lines plus 16 pixels: with a line spacing of 15 the field is 46 high.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 16);
    layout->addWidget(m_note);
    QLabel *hint = OfficeFonts::wrappedLabel(
        QStringLiteral("Decline keeps paid finish at the scheduled end."), AppType::label,
        AppWeight::regular, AppPalette::slate);
    layout->addWidget(hint);
    auto *scroll = new QScrollArea;
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Twenty pixels more than the fixed 440 of the column, which leaves space beside it for a
    // vertical scroll bar.
    scroll->setMinimumWidth(460);
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    // Each button closes the dialog through done() with its own code, which result() then returns
    // to decision(). A null variant leaves the property unset, so the button keeps the default
    // look.
    const auto action
        = [this, actions](const QString &text, const char *name, const char *variant, int answer) {
              auto *button = new QPushButton(text);
              button->setObjectName(QString::fromLatin1(name));
              if (variant != nullptr)
                  button->setProperty("variant", QString::fromLatin1(variant));
              connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
              actions->addWidget(button);
              return button;
          };
    // Cancelled is 0, the same value as QDialog::Rejected, so Escape and the window's close button
    // end up as a cancel too. Declined and approved are 2 and 3, which keeps them apart from
    // QDialog::Accepted, 1.
    action(QStringLiteral("Cancel"), "overtimeCancelButton", "text", cancelled);
    action(QStringLiteral("Decline"), "overtimeDeclineButton", "outlined", declined);
    QPushButton *approve
        = action(QStringLiteral("Approve"), "overtimeApproveButton", nullptr, approved);
    // Enter presses Approve unless the focused field or button takes the key itself.
    approve->setDefault(true);
    outer->addLayout(actions);

    // Shared by both handlers. A click handler cannot await, so each starts its picker as a
    // detached task.
    QPointer<OfficeOvertimeDecisionDialog> self(this);
    connect(m_dayButton, &QPushButton::clicked, this, [self] {
        if (self)
            platform::runDetached(self->pickDay(), QStringLiteral("overtime paid finish day"));
    });
    connect(m_timeButton, &QPushButton::clicked, this, [self] {
        if (self)
            platform::runDetached(self->pickTime(), QStringLiteral("overtime paid finish time"));
    });
    // Needs the buttons and the pay label, so it runs after the form is built.
    showPaidEnd();
}

OfficeOvertimeDecisionDialog::~OfficeOvertimeDecisionDialog() = default;

// Has to be called after every change to m_paidEnd, or the buttons would show a finish other than
// the one decision() returns.
void OfficeOvertimeDecisionDialog::showPaidEnd()
{
    m_dayButton->setText(m_clock.formatDate(m_paidEnd));
    m_timeButton->setText(m_clock.formatTime(m_paidEnd));
    // With 30 extra minutes the line is amber; with 0 it is slate.
    const bool extra = OvertimeDecision::extraMinutes(m_paidEnd, m_row.scheduledEnd) > 0;
    m_paysLabel->setText(OvertimePaidFinish::paysText(m_paidEnd, m_row.scheduledEnd));
    m_paysLabel->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(AppPalette::css(extra ? AppPalette::amber : AppPalette::slate)));
}

QCoro::Task<> OfficeOvertimeDecisionDialog::pickDay()
{
    QPointer<OfficeOvertimeDecisionDialog> self(this);
    // Own reference: the pickers outlive the wait even if the dialog and its member are destroyed
    // meanwhile.
    const std::shared_ptr<platform::ui::Dialogs> pickers = m_pickers;
    // Taken in company time, because the same moment can fall on a different date in UTC.
    const QDate day = m_clock.toLocal(m_paidEnd).date();
    platform::ui::DatePickRequest request;
    request.title = QStringLiteral("Paid finish date");
    request.initial = day;
    // The limits follow the current paid finish: a day in 2030 allows 1 January 2029 to 1 January
    // 2031.
    request.first = QDate(day.year() - 1, 1, 1);
    request.last = QDate(day.year() + 1, 1, 1);
    const std::optional<QDate> picked = co_await pickers->pickDate(std::move(request));
    // The dialog may have been destroyed during the wait, so self is tested before any member is
    // used. A dismissed picker leaves the paid finish as it was.
    if (!self || !picked)
        co_return;
    m_paidEnd = OvertimePaidFinish::withDay(m_paidEnd, *picked, m_clock);
    showPaidEnd();
}

QCoro::Task<> OfficeOvertimeDecisionDialog::pickTime()
{
    QPointer<OfficeOvertimeDecisionDialog> self(this);
    const std::shared_ptr<platform::ui::Dialogs> pickers = m_pickers;
    platform::ui::TimePickRequest request;
    request.initial = OvertimePaidFinish::pickerTime(m_paidEnd, m_clock);
    const std::optional<QTime> picked = co_await pickers->pickTime(std::move(request));
    if (!self || !picked)
        co_return;
    // Starts from m_paidEnd as it stands after the wait. Unlike a change of day, a change of time
    // also takes the row's actual start into account.
    m_paidEnd = OvertimePaidFinish::withTime(m_paidEnd, *picked, m_row.actualStart, m_clock);
    showPaidEnd();
}

std::optional<OfficeOvertimeDecisionResult> OfficeOvertimeDecisionDialog::decision() const
{
    // A dialog that is still open has result 0 as well, so it too gives no decision.
    if (result() != declined && result() != approved)
        return std::nullopt;
    // A decline passes the chosen finish and the note along as well, with approve false.
    return OvertimePaidFinish::result(result() == approved, m_paidEnd, m_note->toPlainText());
}

QCoro::Task<std::optional<OfficeOvertimeDecisionResult>>
showOfficeOvertimeDecisionDialog(QWidget *parent, AttendanceReportRow row, CompanyClock clock,
                                 std::shared_ptr<platform::ui::Dialogs> pickers)
{
    if (parent == nullptr)
        co_return std::nullopt;
    // The dialog is a child of the parent and can be destroyed with it during the wait; the
    // QPointer then turns null and the function returns no decision.
    QPointer<OfficeOvertimeDecisionDialog> dialog(new OfficeOvertimeDecisionDialog(
        std::move(row), std::move(clock), std::move(pickers), parent));
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<OfficeOvertimeDecisionResult> decision;
    if (dialog) {
        if (answer)
            decision = dialog->decision();
        // The decision is read first because the note's text lives in the dialog. Deletion waits
        // for the event loop, as this code may be resumed from the dialog's own closing signal.
        dialog->deleteLater();
    }
    co_return decision;
}
