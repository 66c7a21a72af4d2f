/*
 * Draws the settings card that lists the reasons drivers can give for a late clock-out and lets
 * the office add them or switch them. _reload clears the list, draws the progress bar and starts
 * read, which fills m_reasons or sets m_failed and draws again. The switches and the add button
 * send their change through _upsert, one write at a time under m_saving, and a successful write
 * reloads the whole list. Each read carries a ticket, so an answer that is no longer current is
 * dropped.
 */
#include "screens/office/settings/office_settings_late_reasons_card.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "attendance/attendance_exception.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/settings/office_settings_views.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace office_settings_late_reasons_detail {

namespace P = AppPalette;

// requiresDetails is tested first, so a reason that needs details reads as not overtime without
// countsAsOvertime being looked at.
QString lateReasonSummary(const LateClockOutReason &reason)
{
    if (reason.requiresDetails)
        return QStringLiteral("Details required · not overtime");
    return reason.countsAsOvertime ? QStringLiteral("Counts as overtime")
                                   : QStringLiteral("Not overtime");
}

// A small label over its switch.
QWidget *lateReasonLabelledSwitch(const QString &label, QCheckBox *toggle)
{
    auto *holder = new QWidget;
    auto *layout = OfficeLayouts::column(holder, 2);
    auto *text = new QLabel(label);
    OfficeFonts::apply(text, 11, AppWeight::semiBold, P::slate);
    // Adding the label and the switch to this layout makes them children of the holder, so they
    // are deleted together with it.
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addWidget(toggle, 0, Qt::AlignHCenter);
    return holder;
}

// Copies the whole editable state of a reason, so a switch handler can change one field and send
// the others back as they were.
LateClockOutReasonUpsert lateReasonUpsertOf(const LateClockOutReason &reason)
{
    LateClockOutReasonUpsert upsert;
    upsert.id = reason.id;
    upsert.name = reason.name;
    upsert.active = reason.active;
    upsert.displayOrder = reason.displayOrder;
    upsert.countsAsOvertime = reason.countsAsOvertime;
    upsert.requiresDetails = reason.requiresDetails;
    return upsert;
}

} // namespace office_settings_late_reasons_detail

namespace olrd = office_settings_late_reasons_detail;

// Only the frame is built here. _reload draws the content and starts the first read, the same way
// it does after a write.
OfficeLateClockOutReasonsCard::OfficeLateClockOutReasonsCard(AttendanceService service,
                                                             platform::ui::Dialogs &dialogs,
                                                             bool compact, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("lateClockOutReasonsCard"));
    m_content = OfficeSettingsViews::hostSectionCard(
        this, QStringLiteral("lateReasonsSection"), QStringLiteral("Late clock-out reasons"),
        QStringLiteral("Drivers pick one of these when they clock out late. Reasons marked as "
                       "overtime need office approval. Other requires details and is never "
                       "overtime (e.g. forgot to clock out)."),
        compact);
    _reload();
}

OfficeLateClockOutReasonsCard::~OfficeLateClockOutReasonsCard() = default;

// Clearing both fields before the draw is what brings up the progress bar: render takes an empty
// m_reasons without a failure as loading. Taking a new ticket for the read lets an earlier one
// find out that it has been overtaken.
void OfficeLateClockOutReasonsCard::_reload()
{
    m_reasons.reset();
    m_failed = false;
    render();
    platform::runDetached(read(m_reads.next()), QStringLiteral("late clock-out reasons"));
}

// Fetches the list and draws the outcome. The service is copied first, so the call does not depend
// on a card that may be destroyed meanwhile.
QCoro::Task<> OfficeLateClockOutReasonsCard::read(platform::Generation::Ticket ticket)
{
    QPointer<OfficeLateClockOutReasonsCard> self(this);
    AttendanceService service = m_service;
    try {
        QList<LateClockOutReason> reasons = co_await service.listLateClockOutReasons(true);
        // A destroyed card or an overtaken read ends here without drawing, because a newer read
        // will set the fields itself. The failure branch needs the same check, or a late error
        // would hide a good list.
        if (!self || !ticket.isCurrent())
            co_return;
        m_reasons = std::move(reasons);
    } catch (const std::exception &) {
        if (!self || !ticket.isCurrent())
            co_return;
        m_failed = true;
    }
    render();
}

// Rebuilds the card in one of three forms: error text, progress bar, or the rows with the add
// button. An empty list is a loaded state of its own, which shows a hint and still offers the
// button.
void OfficeLateClockOutReasonsCard::render()
{
    // The layout item is ours to delete once taken. The widget is retired separately, since this
    // can run inside a signal that the widget is still sending.
    while (QLayoutItem *item = m_content->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    // Failure is tested first because m_reasons is empty then too, and the next test would show an
    // endless progress bar.
    if (m_failed) {
        QLabel *error
            = OfficeFonts::wrappedLabel(QStringLiteral("Unable to load late clock-out reasons."),
                                        AppType::label, AppWeight::regular, AppPalette::red);
        error->setObjectName(QStringLiteral("lateReasonsErrorLabel"));
        m_content->addWidget(error);
        return;
    }
    if (!m_reasons) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("lateReasonsProgressBar"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        m_content->addWidget(bar);
        return;
    }
    if (m_reasons->isEmpty()) {
        QLabel *empty = OfficeSettingsViews::greyText(QStringLiteral(
            "No reasons yet. Add at least one so drivers can explain a late clock-out."));
        empty->setObjectName(QStringLiteral("lateReasonsEmptyLabel"));
        m_content->addWidget(empty);
    }
    // The second argument asks for a divider and is false only for the last row; a single reason
    // gets none, as 1 < 1 is false.
    for (qsizetype index = 0; index < m_reasons->size(); ++index)
        m_content->addWidget(reasonRow(m_reasons->at(index), index + 1 < m_reasons->size()));
    m_content->addSpacing(AppSpacing::sm);
    auto *add = new OfficeBusyButton(QStringLiteral("Add reason"), QStringLiteral("add"),
                                     OfficeBusyButton::Variant::text);
    add->setObjectName(QStringLiteral("addLateReasonButton"));
    add->setAvailable(!m_saving);
    connect(add, &QPushButton::clicked, this, [this] {
        platform::runDetached(_addReason(), QStringLiteral("add late clock-out reason"));
    });
    m_content->addWidget(add, 0, Qt::AlignLeft);
}

// Builds one reason's row with its summary and switches. Each handler starts from a copy of the
// reason held in the lambda, since m_reasons is cleared on reload and a reference into it would
// dangle.
QWidget *OfficeLateClockOutReasonsCard::reasonRow(const LateClockOutReason &reason,
                                                  bool withDivider)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("lateReasonRow"));
    holder->setProperty("reasonName", reason.name);
    QHBoxLayout *row = OfficeAdminTable::rowLine(
        holder, QMargins(0, 8, 0, 8), 12, withDivider ? OfficeSettingsViews::divider() : nullptr);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *name = new QLabel(reason.name);
    name->setObjectName(QStringLiteral("lateReasonNameLabel"));
    name->setWordWrap(true);
    const QColor nameColour = reason.active ? AppPalette::ink : AppPalette::grey;
    OfficeFonts::apply(name, 15, AppWeight::semiBold, nameColour);
    // The application's style sheet would otherwise draw every label in ink.
    name->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(nameColour)));
    texts->addWidget(name);
    QLabel *summary = OfficeSettingsViews::greyText(olrd::lateReasonSummary(reason));
    summary->setObjectName(QStringLiteral("lateReasonSummaryLabel"));
    texts->addWidget(summary);
    row->addLayout(texts, 1);

    auto *active = new QCheckBox;
    active->setObjectName(QStringLiteral("lateReasonActiveSwitch"));
    active->setAccessibleName(QStringLiteral("Active: %1").arg(reason.name));
    // Set before connecting, so that drawing the row does not itself trigger a write. The overtime
    // switch below keeps the same order.
    active->setChecked(reason.active);
    active->setEnabled(!m_saving);
    connect(active, &QCheckBox::toggled, this, [this, reason](bool on) {
        LateClockOutReasonUpsert upsert = olrd::lateReasonUpsertOf(reason);
        upsert.active = on;
        platform::runDetached(_upsert(std::move(upsert)), QStringLiteral("late reason active"));
    });
    row->addWidget(olrd::lateReasonLabelledSwitch(QStringLiteral("Active"), active));
    // The catch-all reason is never overtime, so it has no overtime switch.
    if (reason.reasonKey != QLatin1String("other")) {
        auto *overtime = new QCheckBox;
        overtime->setObjectName(QStringLiteral("lateReasonOvertimeSwitch"));
        overtime->setAccessibleName(QStringLiteral("Overtime: %1").arg(reason.name));
        overtime->setChecked(reason.countsAsOvertime);
        overtime->setEnabled(!m_saving);
        connect(overtime, &QCheckBox::toggled, this, [this, reason](bool on) {
            LateClockOutReasonUpsert upsert = olrd::lateReasonUpsertOf(reason);
            upsert.countsAsOvertime = on;
            platform::runDetached(_upsert(std::move(upsert)),
                                  QStringLiteral("late reason overtime"));
        });
        row->addWidget(olrd::lateReasonLabelledSwitch(QStringLiteral("OT"), overtime));
    }
    return holder;
}

// Asks for a name and stores it as a new reason. A cancelled prompt or a name of only spaces ends
// without a message.
QCoro::Task<> OfficeLateClockOutReasonsCard::_addReason()
{
    if (m_saving)
        co_return;
    QPointer<OfficeLateClockOutReasonsCard> self(this);
    platform::ui::TextPromptRequest request;
    request.title = QStringLiteral("New late clock-out reason");
    request.label = QStringLiteral("Reason");
    const std::optional<QString> typed = co_await m_dialogs.promptText(std::move(request));
    if (!self || !typed)
        co_return;
    const QString name = typed->trimmed();
    if (name.isEmpty())
        co_return;
    // Only the name is set; the other fields keep the defaults of the request type. _upsert checks
    // m_saving again, as another write may have started while the prompt was open.
    LateClockOutReasonUpsert upsert;
    upsert.name = name;
    co_await _upsert(std::move(upsert));
}

// Sends one write, and does nothing if another is running. Success ends in a reload and failure in
// a message over the unchanged list.
QCoro::Task<> OfficeLateClockOutReasonsCard::_upsert(LateClockOutReasonUpsert reason)
{
    if (m_saving)
        co_return;
    QPointer<OfficeLateClockOutReasonsCard> self(this);
    m_saving = true;
    // The rows are redrawn disabled from m_reasons, which still has the old values, so a switch
    // shows its stored state until the reload brings the new one.
    render();
    AttendanceService service = m_service;
    std::optional<QString> failure;
    try {
        co_await service.upsertLateClockOutReason(std::move(reason));
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self)
        co_return;
    // Cleared before either way of drawing below; otherwise the new rows would come up disabled
    // and stay so.
    m_saving = false;
    if (failure) {
        // The list is left as it was, showing the old value.
        render();
        platform::ui::showTransientMessage(window(), *failure);
        co_return;
    }
    // The answer to the write is not used here; the list is read afresh, so names, order and flags
    // come from the service.
    _reload();
}
