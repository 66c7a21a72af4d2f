/*
 * Shows the company's policy for availability requests and saves each change as soon as it is
 * made. Edit buttons, switches and the conflict behaviour box all end in save(), each passing a
 * small function that alters one field. save() applies it to a copy of the loaded settings, writes
 * the whole copy and then loads again, so m_settings only takes values that came from the backend.
 * While m_saving is set the controls are built disabled and further changes are ignored. render()
 * rebuilds the page from m_settings, the frame's state and that flag.
 */
#include "screens/office/availability/office_driver_availability_settings_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "availability/driver_availability_service.h"
#include "availability/office_availability_presentation.h"
#include "backend/storage_gateway.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "screens/office/availability/office_availability_prompts.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/surface_cards.h"

namespace {

namespace AvailabilitySettingsRules = OfficeAvailabilityPresentation;

} // namespace

// Builds the header once and hands it to the frame, then connects the frame to this screen through
// three callbacks. The frame must be assigned before the first reload(), which uses it.
OfficeDriverAvailabilitySettingsScreen::OfficeDriverAvailabilitySettingsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeDriverAvailabilitySettings"));
    QWidget *header
        = officeSubpageHeader(QStringLiteral("Availability settings"),
                              QStringLiteral("Company policy for leave and absence requests"), {},
                              false, OfficeShellScope::useDesktopChrome(this), this);
    OfficeRecordPage::Options frame;
    frame.above = {header};
    frame.forget = [this] { m_settings.reset(); };
    frame.render = [this] { render(); };
    // A reload asked for by the frame is skipped during a save, which loads the settings itself
    // once the write has succeeded.
    frame.reload = [this] {
        if (!m_saving)
            reload();
    };
    m_frame = new OfficeRecordPage(this, std::move(frame));
    reload();
}

OfficeDriverAvailabilitySettingsScreen::~OfficeDriverAvailabilitySettingsScreen() = default;

bool OfficeDriverAvailabilitySettingsScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverAvailabilitySettingsScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("availability settings load"));
}

// One load for two callers: reload() lets it run detached, save() waits for it to finish before
// unlocking the controls. It is a plain function that returns the frame's task, so the service is
// fetched at the call. The fetched settings reach m_settings only through the returned closure.
QCoro::Task<> OfficeDriverAvailabilitySettingsScreen::load()
{
    return m_frame->loadAndWait(
        [this, facade = m_service.get()]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto settings = co_await facade->getSettings();
            co_return [this, settings = std::move(settings)] { m_settings = settings; };
        },
        [this] { Q_EMIT loadSettled(); });
}

// Writes one change and refreshes the page. The change runs before the first wait, on a copy, so a
// failed write needs no undoing. saveSettled() follows a good and a failed write alike, but not a
// call that is turned away at the start.
QCoro::Task<> OfficeDriverAvailabilitySettingsScreen::save(Change change)
{
    // A second change during a save is dropped, not queued: it would start from values that the
    // first one is about to replace. Without loaded settings there is nothing to complete the
    // record with.
    if (m_saving || !m_settings)
        co_return;
    const QPointer<OfficeDriverAvailabilitySettingsScreen> self = this;
    const std::shared_ptr<DriverAvailabilityService> facade = m_service.get();
    // Every other setting goes as loaded, an unset allowance included (the 28 shown is not
    // written).
    DriverAvailabilitySettings changed = *m_settings;
    change(changed);
    // The flag must be set before render(), because the controls read it as they are built.
    m_saving = true;
    render();
    bool saved = false;
    try {
        co_await facade->upsertSettings(changed);
        saved = true;
    } catch (const std::exception &) {
        // The loaded values stay: a switch shows its old position again.
    }
    // Each wait is followed by its own test, since the screen can go away during the write as well
    // as during the load after it.
    if (!self)
        co_return;
    if (saved) {
        co_await load();
        if (!self)
            co_return;
    }
    // Cleared only after the load, so the controls can't be used between the write and the arrival
    // of the new values. The extra render() is what enables them again, and after a failed write
    // it also puts the stored values back into the controls.
    m_saving = false;
    render();
    Q_EMIT saveSettled();
}

// Asks for a number and saves it through the given setter. No number, or a screen deleted while
// the prompt was open, ends it without a write. The setter is combined with the number into a
// change that needs nothing from this coroutine, and save() checks again whether a change is
// possible by then.
QCoro::Task<> OfficeDriverAvailabilitySettingsScreen::editNumber(
    QString label, QString initial, bool wholeNumber,
    std::function<void(DriverAvailabilitySettings &, double)> apply)
{
    const QPointer<OfficeDriverAvailabilitySettingsScreen> self = this;
    const std::optional<double> value
        = co_await OfficeAvailabilityPrompts::number(this, label, initial, wholeNumber);
    if (!self || !value)
        co_return;
    const double number = *value;
    co_await save(
        [apply, number](DriverAvailabilitySettings &settings) { apply(settings, number); });
}

// The order of the cases matters: loading wins over everything, and a failure is shown even if
// settings are still held. The two builders in the last case read m_settings without a check and
// rely on the one made here.
void OfficeDriverAvailabilitySettingsScreen::render()
{
    if (m_frame->isLoading())
        m_frame->showLoading(QStringLiteral("Loading settings…"));
    else if (m_frame->failure() || !m_settings)
        m_frame->showFailure(QStringLiteral("settingsErrorCard"));
    else
        m_frame->show({OfficeRecordPage::columns({policySection()}, {switchesCard()})});
}

// Builds the rows with numbers and their edit buttons, plus the conflict behaviour as text only;
// the box that changes it is in switchesCard(). Needs m_settings to hold a value.
QWidget *OfficeDriverAvailabilitySettingsScreen::policySection()
{
    const DriverAvailabilitySettings &settings = *m_settings;
    const auto editButton = [this](const QString &objectName, const QString &label) {
        auto *button = new QPushButton(QStringLiteral("Edit"));
        button->setObjectName(objectName);
        button->setAccessibleName(QStringLiteral("Edit ") + label);
        button->setProperty("variant", QStringLiteral("text"));
        button->setEnabled(!m_saving);
        return button;
    };
    const auto factRow
        = [](const QString &label, const QString &value, QPushButton *trailing, bool divider) {
              OfficeFactRow::Options options;
              options.family = OfficeSubpageFamily::availability;
              options.label = label;
              options.value = value;
              options.trailing = trailing;
              options.divider = divider;
              auto *row = new OfficeFactRow(std::move(options));
              return row;
          };
    QList<QWidget *> rows;
    const QString noticeLabel = QStringLiteral("Minimum notice (days)");
    QPushButton *notice = editButton(QStringLiteral("editMinimumNoticeButton"), noticeLabel);
    // The starting number is read from m_settings at the click, while the label is copied into the
    // lambda because the local one is gone by then.
    connect(notice, &QPushButton::clicked, this, [this, noticeLabel] {
        platform::runDetached(editNumber(noticeLabel,
                                         QString::number(m_settings->minimumNoticeDays), true,
                                         [](DriverAvailabilitySettings &s, double v) {
                                             // The prompt delivers a double and a bare cast would
                                             // cut it off: 13.9999 would become 13, while rounding
                                             // first gives 14. The length below is treated the
                                             // same way.
                                             s.minimumNoticeDays = static_cast<int>(std::round(v));
                                         }),
                              QStringLiteral("availability notice edit"));
    });
    rows.append(factRow(noticeLabel, QString::number(settings.minimumNoticeDays), notice, true));

    const QString lengthLabel = QStringLiteral("Maximum request length (days)");
    QPushButton *length = editButton(QStringLiteral("editMaximumLengthButton"), lengthLabel);
    connect(length, &QPushButton::clicked, this, [this, lengthLabel] {
        platform::runDetached(editNumber(lengthLabel,
                                         QString::number(m_settings->maximumRequestDays), true,
                                         [](DriverAvailabilitySettings &s, double v) {
                                             s.maximumRequestDays = static_cast<int>(std::round(v));
                                         }),
                              QStringLiteral("availability length edit"));
    });
    rows.append(factRow(lengthLabel, QString::number(settings.maximumRequestDays), length, true));

    const QString allowanceLabel = QStringLiteral("Default annual holiday (days)");
    // One text serves as the row's value and as the prompt's starting value, so the two agree.
    const QString allowance
        = AvailabilitySettingsRules::allowanceText(settings.annualHolidayAllowanceDays);
    QPushButton *holiday = editButton(QStringLiteral("editAnnualHolidayButton"), allowanceLabel);
    connect(holiday, &QPushButton::clicked, this, [this, allowanceLabel, allowance] {
        // Unlike the two above, this edit asks for no whole number and stores the value unrounded,
        // so 22.5 stays 22.5. It is the one change here that writes the allowance; the others pass
        // it on as it was loaded.
        platform::runDetached(editNumber(allowanceLabel, allowance, false,
                                         [](DriverAvailabilitySettings &s, double v) {
                                             s.annualHolidayAllowanceDays = v;
                                         }),
                              QStringLiteral("availability allowance edit"));
    });
    // No divider here, so that the hint below reads as part of this row.
    rows.append(factRow(allowanceLabel, allowance, holiday, false));
    QLabel *hint = OfficeFonts::wrappedLabel(
        QStringLiteral(
            "Used for full-time drivers without a personal holiday entitlement on their profile."),
        AppType::caption, AppWeight::regular, AppPalette::slate);
    hint->setObjectName(QStringLiteral("allowanceHintLabel"));
    hint->setContentsMargins(14, 0, 14, AppSpacing::sm);
    rows.append(hint);
    rows.append(
        factRow(QStringLiteral("Conflict behaviour"),
                AvailabilitySettingsRules::conflictBehaviourLabel(settings.conflictBehaviour),
                nullptr, false));

    OfficeSubpageSection::Options options;
    options.family = OfficeSubpageFamily::availability;
    options.title = QStringLiteral("Request policy");
    options.child = OfficeRecordPage::lines(rows);
    auto *section = new OfficeSubpageSection(std::move(options));
    section->setObjectName(QStringLiteral("requestPolicySection"));
    return section;
}

// Builds the three switches and the conflict behaviour box. Needs m_settings to hold a value, like
// policySection().
QWidget *OfficeDriverAvailabilitySettingsScreen::switchesCard()
{
    const DriverAvailabilitySettings &settings = *m_settings;
    QList<QWidget *> rows;
    using Flag = bool DriverAvailabilitySettings::*;
    // Each entry pairs a title with a pointer to the bool it stands for. The same pointer reads
    // the position below and writes the change later, so a further switch needs only one more
    // entry.
    for (const auto &[title, member, name] :
         {std::tuple{QStringLiteral("Allow overlapping requests"),
                     Flag(&DriverAvailabilitySettings::allowOverlappingRequests),
                     QStringLiteral("overlappingSwitch")},
          std::tuple{QStringLiteral("Drivers can cancel approved requests"),
                     Flag(&DriverAvailabilitySettings::allowDriverCancelApproved),
                     QStringLiteral("cancelApprovedSwitch")},
          std::tuple{QStringLiteral("Require reason"),
                     Flag(&DriverAvailabilitySettings::requireReason),
                     QStringLiteral("requireReasonSwitch")}}) {
        OfficeSwitchRow::Options options;
        options.family = OfficeSubpageFamily::availability;
        options.title = title;
        options.value = settings.*member;
        options.divider = true;
        // The member pointer is copied, as the loop variable doesn't last until the toggle.
        // Turning on "Require reason" yields a change that sets requireReason to true and leaves
        // the other fields of the copy alone.
        options.onChanged = [this, field = member](bool checked) {
            platform::runDetached(
                save([field, checked](DriverAvailabilitySettings &s) { s.*field = checked; }),
                QStringLiteral("availability settings save"));
        };
        auto *row = new OfficeSwitchRow(std::move(options));
        row->toggle()->setObjectName(name);
        row->toggle()->setEnabled(!m_saving);
        rows.append(row);
    }
    auto *choice = new QWidget;
    auto *choiceRow = new QHBoxLayout(choice);
    choiceRow->setContentsMargins(14, 10, 14, 10);
    auto *label = new QLabel(QStringLiteral("Change conflict behaviour"));
    OfficeFonts::apply(label, AppType::body, AppWeight::regular, AppPalette::ink);
    auto *box = new QComboBox;
    box->setObjectName(QStringLiteral("conflictBehaviourCombo"));
    box->setAccessibleName(QStringLiteral("Change conflict behaviour"));
    label->setBuddy(box);
    // Each item carries its enum value as an int, so neither reading nor selecting depends on the
    // order of the list.
    for (const AvailabilityConflictBehaviour behaviour :
         AvailabilitySettingsRules::conflictBehaviours())
        box->addItem(AvailabilitySettingsRules::conflictBehaviourLabel(behaviour),
                     static_cast<int>(behaviour));
    // findData() turns the stored value into its position; for a value not in the list it gives
    // -1, which leaves the box without a selection.
    box->setCurrentIndex(box->findData(static_cast<int>(settings.conflictBehaviour)));
    box->setEnabled(!m_saving);
    // activated comes only from the user's choice, so selecting the current entry above starts no
    // save, as a signal for index changes could. It also comes when the same entry is picked
    // again, which then saves the unchanged value.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        const auto behaviour
            = static_cast<AvailabilityConflictBehaviour>(box->itemData(index).toInt());
        platform::runDetached(
            save([behaviour](DriverAvailabilitySettings &s) { s.conflictBehaviour = behaviour; }),
            QStringLiteral("availability settings save"));
    });
    choiceRow->addWidget(label, 1);
    choiceRow->addWidget(box);
    rows.append(choice);
    auto *card
        = new OfficeHubSurfaceCard(OfficeRecordPage::lines(rows), QMargins(0, 4, 0, 4), false, 20);
    card->setObjectName(QStringLiteral("switchesCard"));
    return card;
}
