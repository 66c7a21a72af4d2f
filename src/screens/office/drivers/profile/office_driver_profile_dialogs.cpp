/*
 * Builds the three edit dialogs of a driver's profile: details, employment and attendance
 * adjustment. Each constructor fills the fields from its own copy of the data; Save runs submit,
 * which checks the input, stores m_result and only then accepts. The show functions create the
 * dialog and await profileDialogRun, which hands that result back, or an empty one if the dialog
 * was not accepted. Nothing is stored beyond the dialog here, so acting on the result is up to the
 * caller. The date and time pickers are coroutines that may outlast their dialog, so they share
 * the m_alive flag with it.
 */
#include "screens/office/drivers/profile/office_driver_profile_dialogs.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "pages/office/office_driver_profile_presentation.h"
#include "platform/async/detached.h"
#include "platform/time/date_time.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "widgets/field_message.h"
#include "widgets/office_exact_time_picker.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

namespace ProfileDialogRules = OfficeDriverProfilePresentation;

QLabel *profileDialogCaption(const QString &text)
{
    return OfficeFonts::wrappedLabel(text, AppType::label, AppWeight::semiBold, AppPalette::ink);
}

QLabel *profileDialogHint(const QString &text)
{
    return OfficeFonts::wrappedLabel(text, AppType::caption, AppWeight::regular, AppPalette::slate);
}

// Adds a caption and a line edit below it, and uses the caption as the accessible name too.
// Neither widget gets a parent here; they get one from the layout once it belongs to a widget.
QLineEdit *profileDialogField(QVBoxLayout *column, const QString &objectName, const QString &label,
                              const QString &text)
{
    column->addWidget(profileDialogCaption(label));
    auto *field = new QLineEdit(text);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    column->addWidget(field);
    return field;
}

QLabel *profileDialogTitle(const QString &title)
{
    auto *label
        = OfficeFonts::wrappedLabel(title, AppType::title, AppWeight::bold, AppPalette::ink);
    label->setObjectName(QStringLiteral("dialogTitleLabel"));
    return label;
}

// Cancel and Save along the bottom, Save the default button.
void profileDialogActions(QDialog *dialog, QVBoxLayout *outer, const std::function<void()> &save)
{
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // Rejecting leaves m_result unset, and profileDialogRun doesn't read it in that case.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    // As the default button it is also pressed by Return in a line edit.
    saveButton->setDefault(true);
    // Save doesn't close the dialog by itself. The callback has to call accept(), so input that
    // fails a check keeps the dialog open with everything typed.
    QObject::connect(saveButton, &QPushButton::clicked, dialog, save);
    actions->addWidget(cancel);
    actions->addWidget(saveButton);
    outer->addLayout(actions);
}

// Opens the dialog and hands back its result once it was accepted.
template <typename Result, typename Dialog>
QCoro::Task<Result> profileDialogRun(QPointer<Dialog> dialog)
{
    // The dialog is a child of the caller's widget and can be destroyed with it during this wait.
    // The QPointer is then null and the result stays empty.
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    Result result;
    if (dialog) {
        // An empty answer doesn't equal Accepted, so it counts as cancelled.
        if (answer == QDialog::Accepted)
            result = dialog->result();
        // The result has been copied out by now. deleteLater waits for the event loop, so any code
        // of the dialog still on the stack can finish first.
        dialog->deleteLater();
    }
    co_return result;
}

} // namespace

// Edits a copy of the driver; the caller's record is untouched until it uses the result. The
// pickers are not owned, and may be null, in which case the pick button does nothing.
OfficeDriverDetailsDialog::OfficeDriverDetailsDialog(AppUser driver, QList<Depot> depots,
                                                     platform::ui::Dialogs *pickers,
                                                     QWidget *parent)
    : QDialog(parent)
    , m_driver(std::move(driver))
    , m_pickers(pickers)
{
    setObjectName(QStringLiteral("driverDetailsDialog"));
    setWindowTitle(QStringLiteral("Driver details"));
    if (m_driver.licenceExpiry)
        m_expiry = m_driver.licenceExpiry->date();
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(profileDialogTitle(QStringLiteral("Driver details")));
    auto *content = new QWidget;
    auto *column = OfficeLayouts::column(content);
    m_name = profileDialogField(column, QStringLiteral("nameField"), QStringLiteral("Name"),
                                m_driver.displayName);
    // The rule given to watch is the one submit relies on when it calls validate().
    m_nameError = new FieldMessage(QStringLiteral("nameErrorLabel"));
    m_nameError->watch(m_name, [this] { return ProfileDialogRules::nameProblem(m_name->text()); });
    column->addWidget(m_nameError);
    // A missing phone and an empty one look the same in the field, as with the other optional
    // texts; submit passes the text on as it stands.
    m_phone = profileDialogField(column, QStringLiteral("phoneField"), QStringLiteral("Phone"),
                                 m_driver.phone.value_or(QString()));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_licence = profileDialogField(column, QStringLiteral("licenceField"),
                                   QStringLiteral("Licence number"),
                                   m_driver.licenceNumber.value_or(QString()));
    m_licence->setInputMethodHints(Qt::ImhUppercaseOnly);
    // The hint above only guides on-screen keyboards, so typed text is put in capitals here.
    // textEdited fires for the user's edits and not for setText, so this doesn't call itself.
    // setText moves the cursor to the end, hence the restore: typing b between A and C gives "AbC"
    // with the cursor at 2, then "ABC" with it at 2 again.
    connect(m_licence, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_licence->cursorPosition();
        m_licence->setText(text.toUpper());
        m_licence->setCursorPosition(cursor);
    });

    auto *expiryRow = new QHBoxLayout;
    auto *expiryTexts = new QVBoxLayout;
    expiryTexts->addWidget(profileDialogCaption(QStringLiteral("Licence expiry")));
    m_expiryLabel = profileDialogHint(QString());
    m_expiryLabel->setObjectName(QStringLiteral("expiryLabel"));
    expiryTexts->addWidget(m_expiryLabel);
    expiryRow->addLayout(expiryTexts, 1);
    m_clearExpiry = new QPushButton(
        MaterialIcons::icon(QStringLiteral("clear"), 18, AppPalette::slate), QString());
    m_clearExpiry->setObjectName(QStringLiteral("clearExpiryButton"));
    m_clearExpiry->setProperty("variant", QStringLiteral("text"));
    m_clearExpiry->setFlat(true);
    m_clearExpiry->setToolTip(QStringLiteral("Clear expiry"));
    m_clearExpiry->setAccessibleName(QStringLiteral("Clear expiry"));
    // Changes only the dialog's own value; the driver's expiry is dropped only if Save follows.
    connect(m_clearExpiry, &QPushButton::clicked, this, [this] {
        m_expiry.reset();
        showExpiry();
    });
    auto *pick = new QPushButton(
        MaterialIcons::icon(QStringLiteral("event"), 18, AppPalette::brandBlue), QString());
    pick->setObjectName(QStringLiteral("pickExpiryButton"));
    pick->setProperty("variant", QStringLiteral("text"));
    pick->setFlat(true);
    pick->setToolTip(QStringLiteral("Pick expiry"));
    pick->setAccessibleName(QStringLiteral("Pick expiry"));
    const std::shared_ptr<bool> alive = m_alive;
    connect(pick, &QPushButton::clicked, this, [this, alive] {
        if (*alive)
            platform::runDetached(pickExpiry(), QStringLiteral("licence expiry"));
    });
    expiryRow->addWidget(m_clearExpiry);
    expiryRow->addWidget(pick);
    column->addLayout(expiryRow);

    m_emergencyName = profileDialogField(column, QStringLiteral("emergencyNameField"),
                                         QStringLiteral("Emergency contact"),
                                         m_driver.emergencyContactName.value_or(QString()));
    m_emergencyPhone = profileDialogField(column, QStringLiteral("emergencyPhoneField"),
                                          QStringLiteral("Emergency phone"),
                                          m_driver.emergencyContactPhone.value_or(QString()));
    m_emergencyPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    column->addWidget(profileDialogCaption(QStringLiteral("Home depot")));
    m_depot = new QComboBox;
    m_depot->setObjectName(QStringLiteral("homeDepotCombo"));
    m_depot->setAccessibleName(QStringLiteral("Home depot"));
    // None carries an empty id, which submit turns into no depot. It must stay at index 0, as the
    // selection below counts on it.
    m_depot->addItem(QStringLiteral("None"), QString());
    for (const Depot &depot : ProfileDialogRules::depotsByName(depots))
        m_depot->addItem(depot.name, depot.id);
    const int stored = m_depot->findData(m_driver.homeDepotId.value_or(QString()));
    // findData gives -1 for an id that is not in the list. With three depots at 1 to 3, a stored
    // id found at 2 selects 2, while an unlisted one falls back to 0, None.
    m_depot->setCurrentIndex(m_driver.homeDepotId && stored > 0 ? stored : 0);
    // activated fires for a choice by the user, not for setCurrentIndex above. This lets
    // savedDetails tell a None that was picked from one that is merely shown because the stored
    // depot isn't listed.
    connect(m_depot, &QComboBox::activated, this, [this] { m_depotChosen = true; });
    column->addWidget(m_depot);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    // The scroll area takes ownership of content. Title and buttons lie outside it in outer, so
    // they stay in view while the fields scroll.
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumWidth(420);
    outer->addWidget(scroll, 1);
    profileDialogActions(this, outer, [this] { submit(); });
    // Comes after the layouts have given the clear button a parent, because setVisible(true) on a
    // widget without one would open it as a separate window.
    showExpiry();
    resize(480, 620);
}

// Tells a pickExpiry still waiting that its dialog is gone. The flag itself lives on as long as
// the coroutine holds its copy of the pointer.
OfficeDriverDetailsDialog::~OfficeDriverDetailsDialog()
{
    *m_alive = false;
}

// Must follow each change of m_expiry, to keep the label in step and to offer the clear button
// only when there is a date to clear.
void OfficeDriverDetailsDialog::showExpiry()
{
    m_expiryLabel->setText(ProfileDialogRules::expiryLabel(m_expiry));
    m_clearExpiry->setVisible(m_expiry.has_value());
}

// Asks for a date and keeps it in m_expiry until Save. The flag is copied into a local first, so
// that it can be read after the wait even if the dialog and its members no longer exist.
QCoro::Task<> OfficeDriverDetailsDialog::pickExpiry()
{
    const std::shared_ptr<bool> alive = m_alive;
    platform::ui::Dialogs *pickers = m_pickers;
    if (pickers == nullptr)
        co_return;
    const QDate today = QDate::currentDate();
    platform::ui::DatePickRequest request;
    request.title = QStringLiteral("Licence expiry");
    request.initial = ProfileDialogRules::expiryPickerStart(m_expiry, today);
    // The range runs from 1 January five years back to 1 January twenty years ahead: in 2030, from
    // 2025 to 2050. The early start allows a licence that has already expired.
    request.first = QDate(today.year() - 5, 1, 1);
    request.last = QDate(today.year() + 20, 1, 1);
    const std::optional<QDate> picked = co_await pickers->pickDate(std::move(request));
    // The flag is tested before any member is touched. No picked date means the picker was
    // cancelled, and the old expiry stays.
    if (!*alive || !picked)
        co_return;
    m_expiry = *picked;
    showExpiry();
}

// Gathers the raw field texts and leaves their interpretation to savedDetails, which also gets the
// original driver.
void OfficeDriverDetailsDialog::submit()
{
    OfficeDriverDetailsFields fields;
    fields.name = m_name->text();
    fields.phone = m_phone->text();
    fields.licenceNumber = m_licence->text();
    fields.licenceExpiry = m_expiry;
    fields.emergencyName = m_emergencyName->text();
    fields.emergencyPhone = m_emergencyPhone->text();
    fields.homeDepotChosen = m_depotChosen;
    const QString depot = m_depot->currentData().toString();
    // For None, homeDepotId stays unset; homeDepotChosen says whether that was the user's choice.
    if (!depot.isEmpty())
        fields.homeDepotId = depot;
    std::optional<AppUser> saved = ProfileDialogRules::savedDetails(m_driver, fields);
    // validate() stands first so that it runs, and can show its message, even when saved is empty.
    // The name is the only field here with a message of its own, so it gets the focus.
    if (!m_nameError->validate() || !saved) {
        m_name->setFocus();
        return;
    }
    m_result = std::move(saved);
    accept();
}

// Edits contract type and yearly and weekly hours on a copy of the driver. The hours stay text
// until savedEmployment reads them.
OfficeDriverEmploymentDialog::OfficeDriverEmploymentDialog(AppUser driver, QWidget *parent)
    : QDialog(parent)
    , m_driver(std::move(driver))
{
    setObjectName(QStringLiteral("employmentDialog"));
    setWindowTitle(QStringLiteral("Employment & holiday"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(profileDialogTitle(QStringLiteral("Employment & holiday")));
    outer->addWidget(profileDialogCaption(QStringLiteral("Contract type")));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("contractTypeCombo"));
    m_type->setAccessibleName(QStringLiteral("Contract type"));
    m_type->addItem(QStringLiteral("Full time"), int(EmploymentType::fullTime));
    m_type->addItem(QStringLiteral("Zero hours"), int(EmploymentType::zeroHours));
    // Anything other than zeroHours is shown as full time. The 1 here and in the activated handler
    // below is the position of "Zero hours", so the order of the two items matters.
    m_type->setCurrentIndex(m_driver.employmentType == EmploymentType::zeroHours ? 1 : 0);
    outer->addWidget(m_type);
    m_contracted = profileDialogField(outer, QStringLiteral("contractedField"),
                                      QStringLiteral("Contracted hours per week"),
                                      ProfileDialogRules::initialContracted(m_driver));
    m_contracted->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_contractedError = new FieldMessage(QStringLiteral("contractedErrorLabel"));
    m_contractedError->watch(
        m_contracted, [this] { return ProfileDialogRules::hoursProblem(m_contracted->text()); });
    outer->addWidget(m_contractedError);
    outer->addWidget(profileDialogHint(QStringLiteral("Use 0 for zero-hours contracts.")));
    m_holiday = profileDialogField(outer, QStringLiteral("holidayField"),
                                   QStringLiteral("Holiday hours per year"),
                                   ProfileDialogRules::initialHoliday(m_driver));
    m_holiday->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_holidayError = new FieldMessage(QStringLiteral("holidayErrorLabel"));
    m_holidayError->watch(m_holiday,
                          [this] { return ProfileDialogRules::hoursProblem(m_holiday->text()); });
    outer->addWidget(m_holidayError);
    outer->addWidget(profileDialogHint(
        QStringLiteral("Leave blank for full-time company default, or 0 for none.")));
    // Fills in a 0 only where nothing was entered: a blank field becomes "0", while "37.5" is
    // kept. Choosing full time again doesn't take the 0 back.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        if (index == 1 && m_contracted->text().trimmed().isEmpty())
            m_contracted->setText(QStringLiteral("0"));
    });
    outer->addStretch(1);
    profileDialogActions(this, outer, [this] { submit(); });
    resize(440, 380);
}

OfficeDriverEmploymentDialog::~OfficeDriverEmploymentDialog() = default;

void OfficeDriverEmploymentDialog::submit()
{
    const auto type = EmploymentType(m_type->currentData().toInt());
    std::optional<AppUser> saved = ProfileDialogRules::savedEmployment(
        m_driver, {type, m_contracted->text(), m_holiday->text()});
    // Both checks run into variables first, so both messages can appear at once. Joined directly
    // with ||, a bad first field would keep the second from being checked.
    const bool contractedRead = m_contractedError->validate();
    const bool holidayRead = m_holidayError->validate();
    if (!contractedRead || !holidayRead || !saved)
        return;
    m_result = std::move(saved);
    accept();
}

// Lets the office set actual start and end times for a shift, with a reason. Only times of day are
// edited; the days come from the schedule in submit.
OfficeAttendanceAdjustDialog::OfficeAttendanceAdjustDialog(CompanyClock clock, Shift shift,
                                                           std::optional<AttendanceRecord> record,
                                                           QWidget *parent)
    : QDialog(parent)
    , m_clock(std::move(clock))
    , m_shift(std::move(shift))
{
    setObjectName(QStringLiteral("adjustAttendanceDialog"));
    setWindowTitle(QStringLiteral("Adjust attendance"));
    // Reads m_shift and m_clock because the parameters of the same meaning were moved from in the
    // initialiser list.
    const CompanyDateTime start = ProfileDialogRules::adjustInitialStart(m_shift, record, m_clock);
    const CompanyDateTime end = ProfileDialogRules::adjustInitialEnd(m_shift, record, m_clock);
    // Keeps hour and minute only, so any seconds of a recorded time are dropped.
    m_start = QTime(start.hour(), start.minute());
    m_end = QTime(end.hour(), end.minute());
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(profileDialogTitle(QStringLiteral("Adjust attendance")));
    const std::shared_ptr<bool> alive = m_alive;
    // Capturing by reference is fine for this helper, which is used only inside the constructor.
    // The click handler within it outlives the constructor and therefore takes its own copies of
    // alive and isStart.
    const auto timeRow = [&](const QString &objectName, const QString &label, bool isStart) {
        auto *row = new QHBoxLayout;
        row->addWidget(profileDialogCaption(label), 1);
        auto *button = new QPushButton;
        button->setObjectName(objectName);
        button->setAccessibleName(label);
        button->setProperty("variant", QStringLiteral("outlined"));
        connect(button, &QPushButton::clicked, this, [this, alive, isStart] {
            if (*alive)
                platform::runDetached(pickTime(isStart), QStringLiteral("adjustment time"));
        });
        row->addWidget(button);
        outer->addLayout(row);
        return button;
    };
    m_startButton
        = timeRow(QStringLiteral("actualStartButton"), QStringLiteral("Actual start"), true);
    m_endButton = timeRow(QStringLiteral("actualEndButton"), QStringLiteral("Actual end"), false);
    outer->addWidget(profileDialogCaption(QStringLiteral("Reason (required)")));
    m_reason = new QPlainTextEdit;
    m_reason->setObjectName(QStringLiteral("reasonField"));
    m_reason->setAccessibleName(QStringLiteral("Reason (required)"));
    // Tab moves on to the buttons instead of typing a tab into the reason.
    m_reason->setTabChangesFocus(true);
    // Room for two lines plus 16 pixels for frame and margins: a line spacing of 17 gives a height
    // of 50.
    m_reason->setFixedHeight(QFontMetrics(m_reason->font()).lineSpacing() * 2 + 16);
    outer->addWidget(m_reason);
    outer->addStretch(1);
    profileDialogActions(this, outer, [this] { submit(); });
    showTimes();
    resize(420, 300);
}

// Same signal as in the details dialog, here for a pickTime that is still waiting.
OfficeAttendanceAdjustDialog::~OfficeAttendanceAdjustDialog()
{
    *m_alive = false;
}

void OfficeAttendanceAdjustDialog::showTimes()
{
    m_startButton->setText(platform::time::clockText(m_start));
    m_endButton->setText(platform::time::clockText(m_end));
}

// Serves both buttons; start selects which of the two times is read before the wait and replaced
// after it.
QCoro::Task<> OfficeAttendanceAdjustDialog::pickTime(bool start)
{
    const std::shared_ptr<bool> alive = m_alive;
    const QTime initial = start ? m_start : m_end;
    const std::optional<QTime> picked = co_await showOfficeExactTimePicker(this, initial);
    // As in pickExpiry, the flag comes before any use of a member, and a cancelled picker changes
    // nothing.
    if (!*alive || !picked)
        co_return;
    (start ? m_start : m_end) = *picked;
    showTimes();
}

void OfficeAttendanceAdjustDialog::submit()
{
    // Trimmed first, so a reason of only spaces or line breaks counts as missing.
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty()) {
        platform::ui::showTransientMessage(this, QStringLiteral("A reason is required."));
        return;
    }
    // Each time is combined with its own scheduled moment. For a shift from 22:00 to 06:00, the
    // end is passed with a scheduledEnd that already lies on the next day.
    m_result = OfficeAttendanceAdjustment{
        ProfileDialogRules::combine(m_clock, m_start.hour(), m_start.minute(),
                                    m_shift.scheduledStart),
        ProfileDialogRules::combine(m_clock, m_end.hour(), m_end.minute(), m_shift.scheduledEnd),
        reason,
    };
    accept();
}

// Gives the edited driver, or nothing if there is no parent, the dialog was cancelled, or it was
// destroyed while open. The parent owns the dialog until profileDialogRun disposes of it.
QCoro::Task<std::optional<AppUser>> showOfficeDriverDetailsDialog(QWidget *parent, AppUser driver,
                                                                  QList<Depot> depots,
                                                                  platform::ui::Dialogs *pickers)
{
    if (parent == nullptr)
        co_return std::nullopt;
    QPointer<OfficeDriverDetailsDialog> dialog(
        new OfficeDriverDetailsDialog(std::move(driver), std::move(depots), pickers, parent));
    std::optional<AppUser> result = co_await profileDialogRun<std::optional<AppUser>>(dialog);
    co_return result;
}

QCoro::Task<std::optional<AppUser>> showOfficeDriverEmploymentDialog(QWidget *parent,
                                                                     AppUser driver)
{
    if (parent == nullptr)
        co_return std::nullopt;
    QPointer<OfficeDriverEmploymentDialog> dialog(
        new OfficeDriverEmploymentDialog(std::move(driver), parent));
    std::optional<AppUser> result = co_await profileDialogRun<std::optional<AppUser>>(dialog);
    co_return result;
}

// The record may be empty; the dialog then gets its first times from adjustInitialStart and
// adjustInitialEnd with the shift alone. An empty result means that no adjustment was made.
QCoro::Task<std::optional<OfficeAttendanceAdjustment>>
showOfficeAttendanceAdjustDialog(QWidget *parent, CompanyClock clock, Shift shift,
                                 std::optional<AttendanceRecord> record)
{
    if (parent == nullptr)
        co_return std::nullopt;
    QPointer<OfficeAttendanceAdjustDialog> dialog(new OfficeAttendanceAdjustDialog(
        std::move(clock), std::move(shift), std::move(record), parent));
    std::optional<OfficeAttendanceAdjustment> result
        = co_await profileDialogRun<std::optional<OfficeAttendanceAdjustment>>(dialog);
    co_return result;
}
