/*
 * Asks why a clock-in or clock-out is late and turns the answer into a
 * LateClockOutReasonSelection. The constructor builds one radio button per reason, and a button's
 * group id is its index in the reason list, which m_chosen then holds. Choosing an option or
 * editing the details leads to refresh(), which works out the box's visibility and the Continue
 * button's state from needsDetails() and selection(). ask() makes the whole round trip: it opens
 * the dialog, awaits its end, reads the selection and schedules the deletion.
 */
#include "screens/driver/home/late_reason_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "pages/driver/driver_home_presentation.h"
#include "platform/ui/dialogs.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace latereasondialog {

// A choice the whole row of which answers a press, as a list tile does, not only its text.
class ReasonOptionButton final : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    // A radio button's own hit test covers just its indicator and text, so without this a press on
    // the blank right side of the row would do nothing.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace latereasondialog

// Reasons passed for a clock-in are dropped, so an empty m_reasons has a meaning only for a
// clock-out; the other methods test m_kind along with it.
LateReasonDialog::LateReasonDialog(Kind kind, int minutesLate, QList<LateClockOutReason> reasons,
                                   QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_reasons(kind == Kind::clockOut ? std::move(reasons) : QList<LateClockOutReason>())
{
    const bool clockIn = kind == Kind::clockIn;
    setObjectName(clockIn ? QStringLiteral("lateClockInDialog")
                          : QStringLiteral("lateClockOutDialog"));
    const QString title
        = clockIn ? QStringLiteral("Late clock-in") : QStringLiteral("Late clock-out");
    setWindowTitle(title);
    auto *outer = new QVBoxLayout(this);
    // The question scrolls within a short window; the buttons stay in view below it.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("lateReasonScrollArea"));
    // The column follows the viewport's width, so its labels wrap instead of running past the
    // edge, which matters with the horizontal bar switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumWidth(contentMaxWidth);
    auto *content = new QWidget;
    content->setMaximumWidth(contentMaxWidth);
    auto *layout = OfficeLayouts::column(content);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    const QMargins margins = outer->contentsMargins();
    // The outer margins come on top of the column: with 11 on each side the window may grow to 360
    // + 22 = 382.
    setMaximumWidth(contentMaxWidth + margins.left() + margins.right());
    auto *heading = OfficeFonts::wrappedLabel(title, 18, AppWeight::bold, AppPalette::ink);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    const QString minutes = DriverHomePresentation::minutesText(minutesLate);
    auto *text = OfficeFonts::wrappedLabel(
        clockIn ? QStringLiteral("You are clocking in %1 after your scheduled start. Please "
                                 "choose a reason.")
                      .arg(minutes)
                : QStringLiteral("You are clocking out %1 after your scheduled finish. Please "
                                 "choose a reason.")
                      .arg(minutes),
        AppType::body, AppWeight::regular, AppPalette::ink);
    text->setObjectName(QStringLiteral("dialogText"));
    layout->addWidget(text);
    if (!clockIn) {
        layout->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral("If you forgot to clock out, choose Other and explain in the details "
                           "box. Other is not overtime."),
            AppType::caption, AppWeight::regular, AppPalette::slate));
    }

    m_group = new QButtonGroup(this);
    // The index becomes the group id, so it must be the position in the list that needsDetails()
    // and selection() later read with m_chosen. The plain name is kept as a property and
    // accessible name because the button's text may carry the subtitle on a second line.
    const auto addOption = [&](int index, const QString &name, const QString &subtitle) {
        auto *option = new latereasondialog::ReasonOptionButton(
            subtitle.isEmpty() ? name : name + u'\n' + subtitle);
        option->setObjectName(QStringLiteral("lateReasonOption"));
        option->setProperty("reasonName", name);
        option->setAccessibleName(name);
        m_group->addButton(option, index);
        layout->addWidget(option);
    };
    if (clockIn) {
        for (int i = 0; i < int(clockInReasons.size()); ++i)
            addOption(i, clockInReasons.at(i), QString());
    } else {
        // With no reasons this adds nothing, and the details box below is the whole question.
        for (int i = 0; i < int(m_reasons.size()); ++i) {
            const LateClockOutReason &reason = m_reasons.at(i);
            addOption(i, reason.name,
                      reason.countsAsOvertime
                          ? QStringLiteral("May count as overtime (office approval)")
                          : QStringLiteral("Not overtime"));
        }
    }
    // The group is exclusive by default, so a choice can be replaced but not taken back: once set,
    // m_chosen stays set.
    connect(m_group, &QButtonGroup::idClicked, this, &LateReasonDialog::choose);

    m_detailsLabel = OfficeFonts::wrappedLabel(QStringLiteral("Details (required)"), AppType::label,
                                               AppWeight::semiBold, AppPalette::ink);
    layout->addWidget(m_detailsLabel);
    m_details = new QPlainTextEdit;
    m_details->setObjectName(QStringLiteral("lateReasonDetailsEdit"));
    m_details->setAccessibleName(QStringLiteral("Details (required)"));
    m_details->setPlaceholderText(clockIn
                                      ? QStringLiteral("e.g. delayed by roadworks on the M27")
                                      : QStringLiteral("e.g. forgot to clock out after the ferry"));
    // Tab moves on to the buttons instead of typing a tab character into the box.
    m_details->setTabChangesFocus(true);
    // Room for three lines.
    m_details->setFixedHeight(QFontMetrics(m_details->font()).lineSpacing() * 3 + 16);
    // refresh() uses m_continue, which is created further down, so the text must not be changed
    // before that.
    connect(m_details, &QPlainTextEdit::textChanged, this, &LateReasonDialog::refresh);
    layout->addWidget(m_details);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("lateReasonCancelButton"));
    // Push buttons in a dialog are auto-default, and a focused Cancel would otherwise take Enter
    // from Continue.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_continue = new QPushButton(QStringLiteral("Continue"));
    m_continue->setObjectName(QStringLiteral("lateReasonContinueButton"));
    m_continue->setDefault(true);
    // Accepting only with a selection lets ask() read one from an accepted dialog.
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (selection())
            accept();
    });
    buttons->addWidget(m_continue);
    outer->addLayout(buttons);
    // Sets the opening state: Continue is disabled, and the details box is hidden unless it is the
    // only question.
    refresh();
    if (!clockIn && m_reasons.isEmpty())
        m_details->setFocus();
}

LateReasonDialog::~LateReasonDialog() = default;

// A clock-in goes by the chosen name, and a clock-out without reasons needs details from the
// start. Otherwise the chosen reason's flag decides, except that the key "other" needs them even
// when its flag is false. Before a choice the answer is false.
bool LateReasonDialog::needsDetails() const
{
    if (m_kind == Kind::clockIn)
        return m_chosen && LateClockInReasonDefaults::requiresDetails(clockInReasons.at(*m_chosen));
    if (m_reasons.isEmpty())
        return true;
    if (!m_chosen)
        return false;
    const LateClockOutReason &reason = m_reasons.at(*m_chosen);
    return reason.requiresDetails || reason.reasonKey == QStringLiteral("other");
}

// m_chosen is set first because needsDetails() and refresh() read it. Text is cleared when the new
// reason needs none, since selection() would otherwise send what was typed for the previous one;
// moving between two reasons that both need details keeps it.
void LateReasonDialog::choose(int index)
{
    m_chosen = index;
    if (!needsDetails())
        m_details->clear();
    refresh();
    if (needsDetails())
        m_details->setFocus();
}

void LateReasonDialog::refresh()
{
    const bool details = needsDetails();
    m_detailsLabel->setVisible(details);
    m_details->setVisible(details);
    m_continue->setEnabled(selection().has_value());
}

// Details are trimmed, so "Other" with only spaces typed gives none and Continue stays disabled.
std::optional<LateClockOutReasonSelection> LateReasonDialog::selection() const
{
    const QString details = m_details->toPlainText().trimmed();
    const bool needs = needsDetails();
    if (needs && details.isEmpty())
        return std::nullopt;
    LateClockOutReasonSelection selection;
    selection.details = details.isEmpty() ? std::nullopt : std::optional<QString>(details);
    selection.requiresDetails = needs;
    // This comes before the test of m_chosen because there is no option to choose here, and that
    // test would refuse every answer.
    if (m_kind == Kind::clockOut && m_reasons.isEmpty()) {
        selection.reasonKey = QStringLiteral("other");
        selection.label = QStringLiteral("Other");
        return selection;
    }
    if (!m_chosen)
        return std::nullopt;
    if (m_kind == Kind::clockIn) {
        const QString &name = clockInReasons.at(*m_chosen);
        selection.reasonKey = LateClockOutReasonDefaults::reasonKeyForName(name);
        selection.label = name;
        return selection;
    }
    // Only a workplace reason sets countsAsOvertime; the two cases above leave the struct's
    // default.
    const LateClockOutReason &reason = m_reasons.at(*m_chosen);
    selection.reasonKey = reason.reasonKey;
    selection.label = reason.name;
    selection.countsAsOvertime = reason.countsAsOvertime;
    return selection;
}

QCoro::Task<std::optional<LateClockOutReasonSelection>>
LateReasonDialog::ask(QPointer<QWidget> context, Kind kind, int minutesLate,
                      QList<LateClockOutReason> reasons)
{
    if (context.isNull())
        co_return std::nullopt;
    // The context is the dialog's parent and may be destroyed during the await, taking the dialog
    // with it. The QPointer is then null and the answer is none.
    QPointer<LateReasonDialog> dialog
        = new LateReasonDialog(kind, minutesLate, std::move(reasons), context.data());
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<LateClockOutReasonSelection> chosen;
    if (dialog) {
        // An empty answer compares unequal to Accepted, so it also gives none. The selection is
        // read before the deletion is scheduled, as it comes from the dialog's widgets.
        if (answer == QDialog::Accepted)
            chosen = dialog->selection();
        dialog->deleteLater();
    }
    co_return chosen;
}
