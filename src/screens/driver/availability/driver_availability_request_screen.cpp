/*
 * Lets a driver fill in an absence request and sends it to the service. The constructor draws a
 * loading state and starts loadTypes, which fetches types, notice and allowance before render
 * builds the form. Input handlers change a member and call refreshForm, which brings the buttons,
 * hint and balance card in line; the reason text lives in its edit box alone. save validates,
 * stores, uploads and submits in that order, then finish closes the page. The coroutines hold a
 * QPointer to the screen, which can be destroyed during an await, and check it before touching
 * members again.
 */
#include "screens/driver/availability/driver_availability_request_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/session_state.h"
#include "availability/driver_availability_presentation.h"
#include "availability/driver_availability_service.h"
#include "backend/repository_factory.h"
#include "backend/storage_gateway.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/availability/driver_availability_date_range_page.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_availability_views.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/driver_time_picker.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/picker_combo_box.h"

namespace {

using RequestTexts = DriverAvailabilityPresentation;

// Seconds in the 730 days a request may lie ahead.
constexpr qint64 kRequestHorizonSeconds = 63'072'000;

platform::DateTime requestLocalMidnight(const QDate &date)
{
    return platform::DateTime::local(date.year(), date.month(), date.day());
}

// Converts to local time before taking the date, so the day is the driver's own: 23:30 UTC on 31
// May gives 1 June on a device one hour ahead.
QDate requestToday()
{
    return platform::Clock::nowUtc().toLocal().date();
}

QLabel *requestFieldCaption(const QString &text)
{
    return OfficeFonts::wrappedLabel(text, AppType::label, AppWeight::semiBold, AppPalette::slate);
}

// Builds a button without a parent, so the caller must add it to a layout. The accessible name
// stays fixed while refreshForm changes the visible text.
QPushButton *requestRowButton(const char *name, const char *icon, const QString &accessibleName)
{
    auto *button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    button->setIcon(MaterialIcons::icon(QString::fromLatin1(icon), 18, AppPalette::brandBlue));
    button->setStyleSheet(
        QStringLiteral("QPushButton { min-height: 40px; text-align: left; padding: 0 12px; "
                       "border: 1px solid %1; border-radius: 12px; background: white; color: %2; "
                       "font-weight: 600; } QPushButton:disabled { color: %3; }")
            .arg(AppPalette::css(AppPalette::borderBlue), AppPalette::css(AppPalette::ink),
                 AppPalette::css(AppPalette::grey)));
    return button;
}

QString requestTimeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

} // namespace

// The frame must exist before render, which renews its body. m_loading starts true, so this first
// render shows the loading state and the form follows once loadTypes has its answers.
DriverAvailabilityRequestScreen::DriverAvailabilityRequestScreen(platform::Router &router,
                                                                 QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_unique<DriverAvailabilityService>(RepositoryFactory::storage()))
    , m_timePicker(std::make_unique<DriverTimeEditPicker>(this))
{
    setObjectName(QStringLiteral("driverAvailabilityRequestScreen"));
    m_frame = DriverPageFrame::fill(this, QStringLiteral("New request"));
    m_frame->setBack(DriverPageFrame::backTo(m_router, AppRoutes::driverAvailability));
    auto *intro
        = OfficeFonts::wrappedLabel(QStringLiteral("Tell the office when you will be unavailable."),
                                    15, AppWeight::regular, AppPalette::slate);
    intro->setObjectName(QStringLiteral("introLabel"));
    m_frame->content()->addWidget(intro);
    m_startDate = m_endDate = requestToday();
    render();
    platform::runDetached(loadTypes(), QStringLiteral("availability request types"));
}

// Defaulted here because the header only forward declares the service and the picker; unique_ptr
// needs their full types to delete them.
DriverAvailabilityRequestScreen::~DriverAvailabilityRequestScreen() = default;

// Replaces the picker made in the constructor. It must not be null, since pickTime calls through
// it without a check.
void DriverAvailabilityRequestScreen::setTimePicker(std::unique_ptr<DriverTimePicker> picker)
{
    m_timePicker = std::move(picker);
}

// Fetches one thing after another and keeps the results in locals until all have answered, so no
// half-filled state is drawn. A failed type list ends the load with an error text; failed settings
// do not.
QCoro::Task<> DriverAvailabilityRequestScreen::loadTypes()
{
    QPointer<DriverAvailabilityRequestScreen> self(this);
    const platform::Generation::Ticket ticket = m_alive.ticket();
    m_startDate = m_endDate = requestToday();
    DriverAvailabilityService *service = m_service.get();
    QList<AvailabilityType> types;
    try {
        types = co_await service->listAvailabilityTypes();
    } catch (...) {
        if (!self || !ticket.isCurrent())
            co_return;
        m_loading = false;
        m_error = UserFacingError::from(std::current_exception(),
                                        QStringLiteral("Unable to load availability types."));
        render();
        co_return;
    }
    // The screen owns the service, so in this method self is checked before each further call
    // through the pointer.
    if (!self)
        co_return;
    // Seven days applies if the settings cannot be read, the same value m_minimumNoticeDays starts
    // with; the form still opens then.
    int notice = 7;
    try {
        const DriverAvailabilitySettings settings = co_await service->getSettings();
        notice = settings.minimumNoticeDays;
    } catch (...) { }
    if (!self)
        co_return;
    const std::optional<DriverHolidayAllowance> allowance
        = co_await signedInHolidayAllowance(service);
    if (!self || !ticket.isCurrent())
        co_return;
    m_types = types;
    // Prefers the type keyed holiday, then the first in the list. An empty list leaves nothing
    // selected and sets m_error below.
    m_selectedTypeId.reset();
    for (const AvailabilityType &type : m_types) {
        if (type.typeKey == QLatin1String("holiday")) {
            m_selectedTypeId = type.id;
            break;
        }
    }
    if (!m_selectedTypeId && !m_types.isEmpty())
        m_selectedTypeId = m_types.first().id;
    m_minimumNoticeDays = notice;
    m_allowance = allowance;
    m_loading = false;
    m_error = m_types.isEmpty() ? std::optional<QString>(
                  QStringLiteral("No availability types are set up. Ask your office to add them."))
                                : std::nullopt;
    // Must follow the assignments above, because the earliest date depends on the notice and the
    // selected type.
    snapDatesToNoticeWindow();
    render();
}

std::optional<AvailabilityType> DriverAvailabilityRequestScreen::selectedType() const
{
    for (const AvailabilityType &type : m_types) {
        if (m_selectedTypeId && type.id == *m_selectedTypeId)
            return type;
    }
    return std::nullopt;
}

// The start time counts only for a part-day request. It keeps its value while m_allDay is set, so
// unticking All day brings the earlier time back.
platform::DateTime DriverAvailabilityRequestScreen::startAt() const
{
    const platform::DateTime date = requestLocalMidnight(m_startDate);
    return m_allDay ? RequestTexts::allDayStart(date)
                    : RequestTexts::combineLocal(date, m_startTime.hour(), m_startTime.minute());
}

platform::DateTime DriverAvailabilityRequestScreen::endAt() const
{
    const platform::DateTime date = requestLocalMidnight(m_endDate);
    return m_allDay ? RequestTexts::allDayEnd(date)
                    : RequestTexts::combineLocal(date, m_endTime.hour(), m_endTime.minute());
}

QDate DriverAvailabilityRequestScreen::earliestSelectableDate() const
{
    return RequestTexts::earliestSelectableDate(m_minimumNoticeDays, platform::Clock::nowUtc(),
                                                selectedType())
        .date();
}

// Moves a period that starts too early to the first allowed day and keeps its length: with 8 June
// as earliest, 1 to 3 June becomes 8 to 10 June. A period that starts late enough stays put, so a
// type with shorter notice does not pull the dates back.
void DriverAvailabilityRequestScreen::snapDatesToNoticeWindow()
{
    const QDate earliest = earliestSelectableDate();
    if (m_startDate < earliest) {
        const qint64 length = m_startDate.daysTo(m_endDate);
        m_startDate = earliest;
        m_endDate = earliest.addDays(length);
    }
    if (m_endDate < m_startDate)
        m_endDate = m_startDate;
}

// The combo lists the types in the order of m_types, so its index serves directly; Qt's -1 for no
// selection is dropped. The dates are snapped before refreshForm so that it shows the moved ones.
void DriverAvailabilityRequestScreen::selectType(int index)
{
    if (index < 0 || index >= m_types.size())
        return;
    m_selectedTypeId = m_types[index].id;
    snapDatesToNoticeWindow();
    refreshForm();
}

QCoro::Task<> DriverAvailabilityRequestScreen::pickDates()
{
    QPointer<DriverAvailabilityRequestScreen> self(this);
    const QDate first = earliestSelectableDate();
    // The clock may have passed midnight since the last snap, so both ends are raised to the
    // current limit. The length is not kept here: 1 to 3 June with 8 June as first day opens on 8
    // June alone.
    const QDate initialStart = std::max(m_startDate, first);
    const QDate initialEnd = std::max(m_endDate, initialStart);
    const QDate last
        = platform::Clock::nowUtc().addSeconds(kRequestHorizonSeconds).toLocal().date();
    const DriverAvailabilityDateRange initial{initialStart, initialEnd};
    const std::optional<DriverAvailabilityDateRange> range
        = co_await DriverAvailabilityDateRangePicker::pick(m_router, first, initial, last);
    if (!self || !range)
        co_return;
    m_startDate = range->start;
    m_endDate = range->end;
    refreshForm();
}

// Serves both time buttons. The two times are not compared here but in validate, so the driver can
// set them in either order.
QCoro::Task<> DriverAvailabilityRequestScreen::pickTime(bool start)
{
    QPointer<DriverAvailabilityRequestScreen> self(this);
    const QString title = start ? QStringLiteral("Start time") : QStringLiteral("End time");
    const QTime initial = start ? m_startTime : m_endTime;
    const std::optional<QTime> picked = co_await m_timePicker->pickTime(title, initial);
    if (!self || !picked)
        co_return;
    (start ? m_startTime : m_endTime) = *picked;
    refreshForm();
}

QCoro::Task<> DriverAvailabilityRequestScreen::pickAttachment()
{
    QPointer<DriverAvailabilityRequestScreen> self(this);
    try {
        const std::optional<PickedDocumentFile> file = co_await DocumentFilePicker::pickDocument();
        if (!self || !file)
            co_return;
        m_attachment = file;
        // The new file has not been sent, even if an earlier one has; with the flag still true the
        // next save would skip its upload.
        m_attachmentRegistered = false;
        refreshForm();
    } catch (...) {
        if (self)
            showError(UserFacingError::from(std::current_exception(),
                                            QStringLiteral("Could not attach that file.")));
    }
}

// Returns the first problem found, or nullopt when save may go on. The type check comes first
// because the attachment check and save both dereference the selection without testing it again.
std::optional<QString> DriverAvailabilityRequestScreen::validate() const
{
    const std::optional<AvailabilityType> type = selectedType();
    if (!type)
        return QStringLiteral("Choose an availability type.");
    // Strictly after: 09:00 to 09:00 on one day is refused, while 22:00 on 3 June to 06:00 on 4
    // June passes, because both values include their date.
    if (!endAt().isAfter(startAt()))
        return QStringLiteral("End must be after start.");
    if (m_reasonEdit->toPlainText().trimmed().isEmpty())
        return QStringLiteral("Add a short reason for this request.");
    if (type->requiresAttachment && !m_attachment)
        return QStringLiteral("This type needs an attachment.");
    return RequestTexts::noticeValidation(m_minimumNoticeDays, platform::Clock::nowUtc(), startAt(),
                                          type);
}

void DriverAvailabilityRequestScreen::showError(const QString &text)
{
    platform::ui::showTransientMessage(window(), text);
}

// Both the submit and the draft button lead here. The request is stored first because the upload
// and the submission need its id; submitting comes last, and only if submit is set.
QCoro::Task<> DriverAvailabilityRequestScreen::save(bool submit)
{
    // m_saving is set before the first await, so a second click during a running save ends here
    // and stores nothing.
    if (m_saving)
        co_return;
    if (const std::optional<QString> problem = validate()) {
        showError(*problem);
        co_return;
    }
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    if (!user || user->id.isEmpty()) {
        showError(QStringLiteral("You need to be signed in to send a request."));
        co_return;
    }
    QPointer<DriverAvailabilityRequestScreen> self(this);
    m_saving = true;
    refreshForm();
    DriverAvailabilityService *service = m_service.get();
    // The calls below work on copies taken now, so that they all describe the request as it was
    // validated.
    const QString driverId = user->id;
    const QString typeId = *m_selectedTypeId;
    const QString reason = m_reasonEdit->toPlainText().trimmed();
    const platform::DateTime start = startAt();
    const platform::DateTime end = endAt();
    const bool allDay = m_allDay;
    const std::optional<QString> draftId
        = m_storedDraft ? std::optional<QString>(m_storedDraft->id) : std::nullopt;
    const std::optional<PickedDocumentFile> file = m_attachment;
    const bool fileRegistered = m_attachmentRegistered;
    try {
        const DriverAvailabilityRequest stored = co_await service->upsertRequest(
            allDay, typeId, driverId, reason, end, start, draftId);
        // Noted before the upload and the submission, since either can fail. If draft A is stored
        // and its file sent but submitting fails, the next try passes A's id, finds
        // m_attachmentRegistered true, skips the upload and submits A.
        if (self)
            m_storedDraft = stored;
        if (file && !fileRegistered) {
            co_await service->uploadAttachment(file->bytes, stored.companyId, driverId,
                                               file->fileName, file->mimeType, stored.id);
            if (self && m_attachment && m_attachment->fileName == file->fileName)
                m_attachmentRegistered = true;
        }
        if (submit) {
            const QString id = stored.id;
            co_await service->submitRequest(id);
        }
    } catch (...) {
        if (!self)
            co_return;
        // Cleared before refreshForm, which reads it to enable the controls again. After a success
        // it stays set, so the form remains locked while the page closes.
        m_saving = false;
        refreshForm();
        showError(UserFacingError::from(std::current_exception(),
                                        submit ? QStringLiteral("Could not submit this request.")
                                               : QStringLiteral("Could not save this draft.")));
        co_return;
    }
    if (!self)
        co_return;
    finish(submit ? DriverAvailabilityRequestResult::submitted
                  : DriverAvailabilityRequestResult::draft);
}

// Hands the result to the page that opened this one; the list screen's openNewRequest awaits it to
// choose a filter. With nothing to pop, it goes to the list route and no result is passed.
void DriverAvailabilityRequestScreen::finish(DriverAvailabilityRequestResult result)
{
    if (m_router.canPop())
        m_router.pop(QVariant::fromValue(result));
    else
        m_router.go(AppRoutes::driverAvailability);
}

// Renews the whole body. buildForm has to run before refreshForm, which fills in the texts and
// visibility that the build leaves open.
void DriverAvailabilityRequestScreen::render()
{
    QVBoxLayout *layout = m_frame->renewBody(14);
    if (driverStateShown(layout, m_loading, QStringLiteral("Loading request types…"), m_error))
        return;
    buildForm(layout);
    refreshForm();
}

void DriverAvailabilityRequestScreen::buildForm(QVBoxLayout *layout)
{
    m_balanceHolder = new QWidget;
    m_balanceHolder->setObjectName(QStringLiteral("balanceHolder"));
    OfficeLayouts::column(m_balanceHolder);
    layout->addWidget(m_balanceHolder);

    auto *form = new QWidget;
    auto *fields = OfficeLayouts::column(form, 8);
    fields->addWidget(requestFieldCaption(QStringLiteral("Request type")));
    m_typeCombo = new PickerComboBox;
    m_typeCombo->setObjectName(QStringLiteral("typeCombo"));
    m_typeCombo->setAccessibleName(QStringLiteral("Request type"));
    int selected = 0;
    for (int i = 0; i < m_types.size(); ++i) {
        m_typeCombo->addItem(m_types[i].name);
        if (m_selectedTypeId && m_types[i].id == *m_selectedTypeId)
            selected = i;
    }
    m_typeCombo->setCurrentIndex(selected);
    // Connected after filling and preselecting, since either can emit currentIndexChanged and
    // selectType would then reach refreshForm while m_datesButton is still null. The All day box
    // below is ticked before its connection for the same reason.
    connect(m_typeCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { selectType(index); });
    fields->addWidget(m_typeCombo);

    m_allDaySwitch = new QCheckBox(QStringLiteral("All day"));
    m_allDaySwitch->setObjectName(QStringLiteral("allDaySwitch"));
    m_allDaySwitch->setChecked(m_allDay);
    connect(m_allDaySwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_allDay = on;
        refreshForm();
    });
    fields->addWidget(m_allDaySwitch);

    fields->addWidget(requestFieldCaption(QStringLiteral("Dates")));
    m_datesButton = requestRowButton("datesButton", "edit_calendar", QStringLiteral("Dates"));
    connect(m_datesButton, &QPushButton::clicked, this,
            [this] { platform::runDetached(pickDates(), QStringLiteral("availability dates")); });
    fields->addWidget(m_datesButton);
    m_noticeHint = OfficeFonts::wrappedLabel(QString(), AppType::caption, AppWeight::regular,
                                             AppPalette::slate);
    m_noticeHint->setObjectName(QStringLiteral("noticeHintLabel"));
    fields->addWidget(m_noticeHint);

    m_startTimeButton
        = requestRowButton("startTimeButton", "schedule", QStringLiteral("Start time"));
    m_endTimeButton = requestRowButton("endTimeButton", "schedule", QStringLiteral("End time"));
    connect(m_startTimeButton, &QPushButton::clicked, this, [this] {
        platform::runDetached(pickTime(true), QStringLiteral("availability start time"));
    });
    connect(m_endTimeButton, &QPushButton::clicked, this, [this] {
        platform::runDetached(pickTime(false), QStringLiteral("availability end time"));
    });
    fields->addWidget(m_startTimeButton);
    fields->addWidget(m_endTimeButton);

    fields->addWidget(requestFieldCaption(QStringLiteral("Reason")));
    // This box is the only holder of the reason; validate and save read it, and refreshForm does
    // not rewrite it.
    m_reasonEdit = new QPlainTextEdit;
    m_reasonEdit->setObjectName(QStringLiteral("reasonEdit"));
    m_reasonEdit->setAccessibleName(QStringLiteral("Reason"));
    m_reasonEdit->setPlaceholderText(QStringLiteral("e.g. family holiday"));
    m_reasonEdit->setTabChangesFocus(true);
    // Room for three lines of text plus 18 pixels: a line spacing of 16 gives 66.
    m_reasonEdit->setFixedHeight(m_reasonEdit->fontMetrics().lineSpacing() * 3 + 18);
    fields->addWidget(m_reasonEdit);

    m_attachButton
        = requestRowButton("attachButton", "attach_file", QStringLiteral("Attach evidence"));
    connect(m_attachButton, &QPushButton::clicked, this, [this] {
        platform::runDetached(pickAttachment(), QStringLiteral("availability evidence"));
    });
    fields->addWidget(m_attachButton);

    auto *formCard = new DriverHomeSurfaceCard(form);
    formCard->setObjectName(QStringLiteral("requestFormCard"));
    layout->addWidget(formCard);

    m_submitButton = new DriverPremiumCtaButton(
        QStringLiteral("Submit request"),
        [this] { platform::runDetached(save(true), QStringLiteral("submit availability")); }, true,
        false, QStringLiteral("Sending…"), QStringLiteral("send"));
    m_submitButton->setObjectName(QStringLiteral("submitButton"));
    layout->addWidget(m_submitButton);
    m_draftButton = new QPushButton(QStringLiteral("Save as draft"));
    m_draftButton->setObjectName(QStringLiteral("draftButton"));
    m_draftButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                                "border: none; font-weight: 700; }")
                                     .arg(AppPalette::css(AppPalette::actionBlue)));
    connect(m_draftButton, &QPushButton::clicked, this, [this] {
        platform::runDetached(save(false), QStringLiteral("save availability draft"));
    });
    layout->addWidget(m_draftButton);
    layout->addStretch(1);
}

// Handlers call this after changing a member. m_typeCombo is null until buildForm has run and
// stands for the other controls too, so the method does nothing before then.
void DriverAvailabilityRequestScreen::refreshForm()
{
    if (!m_typeCombo)
        return;
    const std::optional<AvailabilityType> type = selectedType();
    const bool enabled = !m_saving;

    QLayout *holder = m_balanceHolder->layout();
    // takeAt leaves the layout item to the caller, and deleting the item does not delete its
    // widget, hence the two steps. Otherwise each refresh would add another card below the last.
    while (QLayoutItem *item = holder->takeAt(0)) {
        if (QWidget *old = item->widget())
            platform::ui::retireWidget(old);
        delete item;
    }
    // The day count comes from the dates and times as they stand, so the card follows each change
    // before anything is saved.
    if (m_allowance && type && type->countsAgainstHolidayAllowance)
        holder->addWidget(new DriverHolidayBalanceCard(
            *m_allowance, RequestTexts::requestDayCount(m_allDay, startAt(), endAt())));

    m_datesButton->setText(RequestTexts::formatDateRange(requestLocalMidnight(m_startDate),
                                                         requestLocalMidnight(m_endDate)));
    const std::optional<QString> hint = RequestTexts::noticeHint(m_minimumNoticeDays, type);
    m_noticeHint->setText(hint.value_or(QString()));
    m_noticeHint->setVisible(hint.has_value());
    m_startTimeButton->setText(QStringLiteral("Start time  ") + requestTimeText(m_startTime));
    m_endTimeButton->setText(QStringLiteral("End time  ") + requestTimeText(m_endTime));
    m_startTimeButton->setVisible(!m_allDay);
    m_endTimeButton->setVisible(!m_allDay);
    m_attachButton->setVisible(type && type->requiresAttachment);
    m_attachButton->setText(m_attachment ? m_attachment->fileName
                                         : QStringLiteral("Attach evidence"));

    // The submit button is left out because setState below covers it: it receives true and false
    // when idle, false and true during a save.
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_typeCombo, m_allDaySwitch, m_datesButton, m_startTimeButton, m_endTimeButton,
             m_reasonEdit, m_attachButton, m_draftButton})
        control->setEnabled(enabled);
    m_submitButton->setState(enabled, m_saving);
}
