/*
 * Builds the driver's profile page from the signed-in user, the session and a set of service
 * reads. runRefresh draws the loading state, awaits loadHubData, stores the result in m_data and
 * draws again; render rebuilds the whole body each time from the session, m_data and the loading
 * flags, so the cards hold no state that must be kept in step. A width of legacyMinWidth or more
 * gets the hero layout, a smaller one the greeting and identity layout. The photo is fetched on
 * its own, outside the refresh, and triggers one more render when it arrives. Session changes
 * redraw the page but start no load.
 */
#include "screens/driver/profile/driver_profile_screen.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "attendance/attendance_service.h"
#include "attendance/hours_calculator.h"
#include "availability/driver_availability_service.h"
#include "checks/check_service.h"
#include "checks/office_defect_photo_downloader.h"
#include "documents/driver_compliance_service.h"
#include "pages/driver/driver_home_presentation.h"
#include "pages/driver/driver_rota_presentation.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/routing/router.h"
#include "rota/shift_service.h"
#include "screens/driver/profile/driver_profile_account.h"
#include "sites/depot_service.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_availability_views.h"
#include "widgets/driver_home_greeting_header.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// An empty display name becomes "Driver", so the name line and the source of the avatar's initials
// are not blank.
QString profileDisplayName(const AppUser &user)
{
    return user.displayName.isEmpty() ? QStringLiteral("Driver") : user.displayName;
}

// Times on the page follow the company's timezone, not the device's. Until the session has a
// company the clock falls back to Europe/London, so that the greeting and the membership dates can
// still be worked out.
CompanyClock profileSessionClock()
{
    const std::optional<Company> company = AppSession::instance().company();
    return CompanyClock::forTimezone(company
                                         ? std::optional<QString>(company->timezone)
                                         : std::optional<QString>(QStringLiteral("Europe/London")));
}

// Initials on a blue disc, sized by the caller. The label is returned without a parent; the layout
// it is added to places it under the page, which then deletes it.
QLabel *profileAvatar(const AppUser &user, int size)
{
    auto *avatar = new QLabel(DriverProfileFormatters::initials(profileDisplayName(user)));
    avatar->setTextFormat(Qt::PlainText);
    avatar->setObjectName(QStringLiteral("avatarLabel"));
    avatar->setFixedSize(size, size);
    avatar->setAlignment(Qt::AlignCenter);
    // The letters scale with the disc in whole numbers: a size of 64 gives 64 * 2 / 5 = 25, a size
    // of 72 gives 28. The radius below is half the size, which turns the square label into a
    // circle.
    avatar->setFont(OfficeFonts::font(size * 2 / 5, AppWeight::bold));
    avatar->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: %2px;")
                              .arg(AppPalette::css(AppPalette::brandBlue))
                              .arg(size / 2));
    return avatar;
}

// The photo cut to the avatar's circle.
QPixmap profileRoundPhoto(const QImage &image, int size)
{
    // The pixmap is made in device pixels but painted in logical ones: at a ratio of 2 a size of
    // 64 gives 128 x 128 pixels. The ratio must be set on the pixmap before the painter opens, or
    // the circle would cover only a quarter of it.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap round(QSize(size, size) * ratio);
    round.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it is cleared first; the corners outside the circle
    // then stay transparent.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    painter.setClipPath(circle);
    // Expanding makes the shorter side fill the circle and lets the longer one run over. With size
    // 64 and ratio 2, a 200 x 100 photo scales to 256 x 128, which is 128 x 64 logical, and is
    // drawn at x = (64 - 128) / 2 = -32, y = 0. The overhang is thus shared by both sides and cut
    // off by the clip.
    const QImage filled = image.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatioByExpanding,
                                       Qt::SmoothTransformation);
    const QSizeF shown = QSizeF(filled.size()) / ratio;
    painter.drawImage(QRectF((size - shown.width()) / 2, (size - shown.height()) / 2, shown.width(),
                             shown.height()),
                      filled);
    return round;
}

// One colour sets the whole badge: the text uses it directly, the fill and border are derived from
// it by the palette.
QWidget *profileBadge(const char *name, const QString &text, const QColor &color)
{
    auto *badge = new QLabel(text);
    badge->setTextFormat(Qt::PlainText);
    badge->setObjectName(QString::fromLatin1(name));
    badge->setFont(OfficeFonts::font(AppType::caption, AppWeight::bold));
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; "
                                        "border-radius: 11px; padding: 3px 10px;")
                             .arg(AppPalette::css(color),
                                  AppPalette::css(AppPalette::statusBackground(color)),
                                  AppPalette::css(AppPalette::statusBorder(color))));
    return badge;
}

// A caption with an icon over up to three lines; empty lines are left out.
QWidget *profileInfoColumn(const char *name, const QString &caption, const char *icon,
                           const QString &value, const QString &second, const QString &third)
{
    auto *column = new QWidget;
    column->setObjectName(QString::fromLatin1(name));
    auto *layout = OfficeLayouts::column(column, 3);
    auto *captionRow = new QHBoxLayout;
    captionRow->setSpacing(6);
    captionRow->addWidget(MaterialIcons::label(QString::fromLatin1(icon), 16, AppPalette::slate));
    captionRow->addWidget(
        OfficeFonts::wrappedLabel(caption, 11, AppWeight::bold, AppPalette::slate), 1);
    layout->addLayout(captionRow);
    QLabel *valueLabel = OfficeFonts::wrappedLabel(value, 15, AppWeight::bold, AppPalette::ink);
    valueLabel->setObjectName(QStringLiteral("valueLabel"));
    layout->addWidget(valueLabel);
    // Counts the positions, not the labels shown, and so goes up before the empty check. With an
    // empty second text and a filled third one, the label is still named thirdLabel and can be
    // found under that name.
    int line = 0;
    for (const QString &text : {second, third}) {
        ++line;
        if (text.trimmed().isEmpty())
            continue;
        QLabel *label = OfficeFonts::wrappedLabel(text, AppType::label, AppWeight::regular,
                                                  AppPalette::slate);
        label->setObjectName(line == 1 ? QStringLiteral("secondLabel")
                                       : QStringLiteral("thirdLabel"));
        layout->addWidget(label);
    }
    // The stretch keeps the lines at the top, so two columns side by side start level even when
    // one has fewer lines.
    layout->addStretch(1);
    return column;
}

// The name goes to the text label inside, not to the cell, so a lookup by name gives the label
// with the figure.
QWidget *profileWeekStat(const char *name, const char *icon, const QString &label)
{
    auto *cell = new QWidget;
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(AppSpacing::xs, AppSpacing::sm, AppSpacing::xs, AppSpacing::sm);
    layout->setSpacing(6);
    QLabel *glyph = MaterialIcons::label(QString::fromLatin1(icon), 22, AppPalette::brandBlue);
    glyph->setAlignment(Qt::AlignHCenter);
    layout->addWidget(glyph);
    QLabel *text
        = OfficeFonts::wrappedLabel(label, AppType::label, AppWeight::bold, AppPalette::ink);
    text->setObjectName(QString::fromLatin1(name));
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
    cell->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(AppPalette::css(AppPalette::paleBlue)));
    return cell;
}

// The button comes without a click handler; the caller connects it. The fill on focus marks the
// button for keyboard users, as the style sheet sets no other focus look.
QPushButton *profileOutlinedButton(const char *name, const QString &label)
{
    auto *button = new QPushButton(label);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; "
                       "color: %1; font-weight: 700; background: transparent; }"
                       "QPushButton:focus { background: %2; }")
            .arg(AppPalette::css(AppPalette::brandBlue), AppPalette::css(AppPalette::paleBlue)));
    return button;
}

} // namespace

DriverProfileScreen::DriverProfileScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverProfileScreen"));
    m_frame = DriverPageFrame::fill(this, QStringLiteral("Profile"));
    m_frame->hideTitle();
    // The frame gets the task itself, not the detached refresh(), so it can wait for the reload to
    // end.
    m_frame->setReload([this]() -> QCoro::Task<> { return runRefresh(); });
    // Only a redraw: the session's new values show at once, next to whatever m_data holds from the
    // last load.
    connect(&AppSession::instance(), &AppSession::changed, this, &DriverProfileScreen::render);
    // The refresh draws the page in its loading state before it first waits: drawing it here
    // as well would only be thrown away at once.
    refresh();
}

DriverProfileScreen::~DriverProfileScreen() = default;

// Starts a load without waiting for it. Calls may overlap; the ticket in runRefresh decides which
// one counts.
void DriverProfileScreen::refresh()
{
    platform::runDetached(runRefresh(), QStringLiteral("driver profile"));
}

// Rebuilding the page on each resize step would be costly, so it is done only when the width
// crosses legacyMinWidth. render sets m_legacy, which makes the next step on the same side a
// no-op.
void DriverProfileScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool legacy = event->size().width() >= legacyMinWidth;
    if (m_legacy != legacy)
        render();
}

// Returns nothing when nobody is signed in and throws when a read the page depends on failed;
// runRefresh treats both as a failed load. It uses locals only and no member of the screen,
// because it may resume after the screen is gone. Keep it that way, or add a check after each
// wait.
QCoro::Task<std::optional<DriverProfileHubData>> DriverProfileScreen::loadHubData()
{
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    if (!user)
        co_return std::nullopt;
    DriverProfileHubData data;
    // What needs no company is asked for with it; the week's reads follow the company, and the
    // attendance follows the shifts. Each read started is awaited whatever the others did, and
    // the facades live in this frame.
    CompanyService companies;
    DepotService depots;
    DriverAvailabilityService availability;
    CheckService checks;
    DriverComplianceService compliance;
    // A QCoro task starts running when it is created, not when it is awaited. Creating the five
    // tasks here before the first co_await therefore lets the reads overlap instead of running one
    // after the other.
    QCoro::Task<platform::Settled<Company>> companyRead
        = platform::settle(companies.getCurrentCompany());
    QCoro::Task<platform::Settled<QList<Depot>>> depotsRead = platform::settle(depots.getDepots());
    QCoro::Task<platform::Settled<DriverHolidayAllowance>> allowanceRead
        = platform::settle(availability.getHolidayAllowance(user->id));
    QCoro::Task<platform::Settled<QList<WalkaroundCheck>>> submittedRead
        = platform::settle(checks.getSubmittedChecks(user->id));
    QCoro::Task<platform::Settled<QList<DriverComplianceRecord>>> complianceRead
        = platform::settle(compliance.listMyRecords());
    platform::Settled<Company> company = co_await std::move(companyRead);
    // The shift service can only be built from a loaded company, hence the optional. It is
    // declared outside the block, so it outlives the reads started on it.
    std::optional<ShiftService> shiftService;
    CompanyClock clock = CompanyClock::forTimezone();
    platform::DateTime weekStart;
    platform::DateTime weekEnd;
    AttendanceService attendance;
    platform::Settled<QList<Shift>> shiftsSettled;
    platform::Settled<QList<DriverAvailabilityRequest>> requestsSettled;
    platform::Settled<QList<AttendanceRecord>> recordsSettled;
    // Begins as an empty list, because the attendance read is skipped when the company or the
    // shifts did not arrive.
    recordsSettled.value.emplace();
    if (company.value) {
        shiftService.emplace(ShiftService::forDriver(*company.value));
        clock = shiftService->clock();
        // The week is taken from the company's clock, so near midnight a device in another
        // timezone still asks for the company's current week.
        weekStart = clock.mondayOfWeek(clock.nowLocal()).instant();
        // Seven days: 7 * 86,400 = 604,800 seconds.
        weekEnd = weekStart.addSeconds(604'800);
        // Only the shifts the driver may see, as the rota and My hours count them.
        QCoro::Task<platform::Settled<QList<Shift>>> shiftsRead
            = platform::settle(shiftService->getDriverShiftsInRange(user->id, weekStart, weekEnd));
        QCoro::Task<platform::Settled<QList<DriverAvailabilityRequest>>> requestsRead
            = platform::settle(availability.listMyRequests(std::nullopt, weekStart, weekEnd));
        // The shifts are awaited first because the attendance read needs their ids. The requests
        // read is already under way and goes on meanwhile.
        shiftsSettled = co_await std::move(shiftsRead);
        if (shiftsSettled.value) {
            QStringList shiftIds;
            for (const Shift &shift : std::as_const(*shiftsSettled.value))
                shiftIds.append(shift.id);
            recordsSettled
                = co_await platform::settle(attendance.getAttendanceForShiftIds(shiftIds));
        }
        requestsSettled = co_await std::move(requestsRead);
    }
    platform::Settled<QList<Depot>> depotsSettled = co_await std::move(depotsRead);
    platform::Settled<DriverHolidayAllowance> allowance = co_await std::move(allowanceRead);
    platform::Settled<QList<WalkaroundCheck>> submittedSettled = co_await std::move(submittedRead);
    platform::Settled<QList<DriverComplianceRecord>> complianceSettled
        = co_await std::move(complianceRead);
    // Has to come before the take() calls below, which rely on the values being there. The
    // allowance is left out of the list on purpose, so its failure does not end the load.
    platform::raiseFirstFailure(company, shiftsSettled, recordsSettled, depotsSettled,
                                requestsSettled, submittedSettled, complianceSettled);
    const QList<Shift> shifts = shiftsSettled.take();
    // The attendance is keyed by shift id so that the hours total can pair each shift with its
    // record.
    HoursCalculator::RecordsByShift records;
    for (const AttendanceRecord &record : recordsSettled.take())
        records.insert(record.shiftId, record);
    for (const Depot &depot : depotsSettled.take()) {
        // With no home depot set, or one that is not among the depots read, the name stays unset
        // and the workplace column leaves out its third line.
        if (user->homeDepotId && depot.id == *user->homeDepotId)
            data.homeDepotName = depot.name;
    }
    const QList<DriverAvailabilityRequest> requests = requestsSettled.take();
    // The balance is a nicety: the profile shows without it.
    if (allowance.value)
        data.holidayAllowance = std::move(*allowance.value);
    else
        data.holidayAllowance.reset();
    // The counts are made with the same clock and week start that set the range of the reads, so
    // the figures and the data cover the same week.
    const DriverRotaWeekStats stats = DriverRotaPresentation::calendarWeekStats(
        requests, clock, user->employmentType, shifts, weekStart);
    data.weekOverview.shiftCount = stats.shiftCount;
    data.weekOverview.restDays = stats.restDays;
    const QList<WalkaroundCheck> submitted = submittedSettled.take();
    data.weekOverview.plimSorraCount
        = DriverProfilePresentation::plimSorrasThisWeek(submitted, weekEnd, weekStart);
    data.showVerifiedBadge
        = DriverProfilePresentation::showVerifiedDriverBadge(complianceSettled.take());
    data.weekOverview.workedMinutes = HoursCalculator::totalQuarterNetMinutes(records, shifts);
    co_return data;
}

// One load from start to end. The newest call wins: each call takes a ticket, and a call that
// finds its ticket outdated after the wait leaves without touching the flags, the data or the
// loaded signal. If two refreshes overlap, the first to start changes nothing, even if it finishes
// last.
QCoro::Task<> DriverProfileScreen::runRefresh()
{
    QPointer<DriverProfileScreen> self(this);
    const platform::Generation::Ticket ticket = m_loads.next();
    m_refreshing = true;
    m_loading = true;
    // Drawn after the flags are set, so the body shows the loading card. m_data is left alone
    // here, which is why the identity card can go on showing the previous depot and badge.
    render();
    std::optional<DriverProfileHubData> data;
    bool failed = false;
    try {
        data = co_await loadHubData();
    } catch (...) {
        failed = true;
    }
    // The screen may have been deleted during the wait. This check must come before the ticket and
    // everything else that belongs to the screen.
    if (!self)
        co_return;
    // A newer refresh owns the flags and the result.
    if (!ticket.isCurrent())
        co_return;
    m_refreshing = false;
    m_loading = false;
    // A load that ended without data, because nobody was signed in, counts as failed as well.
    // Either way the old data is dropped, so the week and holiday cards go away instead of showing
    // stale figures.
    m_failed = failed || !data;
    m_data = m_failed ? std::nullopt : data;
    render();
    // Sent after the render, so a listener finds the finished page.
    emit loaded();
}

// Returns a label at once in every case: the photo if it is already cached, otherwise the
// initials. A missing photo is asked for in the background, and the render that follows its
// arrival comes back here and finds it in m_photos.
QLabel *DriverProfileScreen::identityAvatar(const AppUser &user, int size)
{
    QLabel *avatar = profileAvatar(user, size);
    const QString address = user.photoUrl.value_or(QString()).trimmed();
    if (address.isEmpty())
        return avatar;
    if (const auto photo = m_photos.constFind(address); photo != m_photos.cend()) {
        avatar->setPixmap(*photo);
        // The initials' style paints a blue disc, which would show through transparent parts of a
        // photo, so it is removed.
        avatar->setStyleSheet(QString());
        avatar->setProperty("showsPhoto", true);
        return avatar;
    }
    // The address is noted before the fetch starts and stays noted if it fails. The page is
    // rebuilt often, and without this each render would send the same request again.
    if (!m_photosAsked.contains(address)) {
        m_photosAsked.insert(address);
        platform::runDetached(_fetchPhoto(address), QStringLiteral("driver profile photo"));
    }
    return avatar;
}

// The address is taken by value: the coroutine outlives the caller's local string, and a reference
// would dangle after the first wait.
QCoro::Task<> DriverProfileScreen::_fetchPhoto(QString address)
{
    QPointer<DriverProfileScreen> self(this);
    QByteArray bytes;
    try {
        bytes = co_await fetchDefectPhotoBytes(address, maxPhotoBytes);
    } catch (const std::exception &) {
        // Unreachable or refused: the initials stay.
        co_return;
    }
    // The screen is checked first, since the cache and the render below belong to it. Data above
    // the limit is dropped before any decoding.
    if (!self || bytes.size() > maxPhotoBytes)
        co_return;
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull())
        co_return;
    // Cached at 64, the avatar size identityCard asks for; change the two together. The label that
    // started the fetch is not touched, because a render may have replaced it by now.
    m_photos.insert(address, profileRoundPhoto(image, 64));
    render();
}

// Needs a signed-in user: the optional is read without a check, and render returns early when
// there is none.
QWidget *DriverProfileScreen::identityCard(bool canSwitchWorkplace)
{
    const AppSession &session = AppSession::instance();
    const AppUser user = *SessionState::instance().currentUser();
    const std::optional<CompanyMembership> membership = SessionState::instance().activeMembership();
    const std::optional<Company> company = session.company();
    // A membership read without its company's name carries the company id in its place.
    QString workplace = QStringLiteral("Workplace");
    // The membership's name comes first, then the session's company, then the plain word
    // "Workplace". Comparing the name with the id keeps a raw id off the page.
    if (membership && !membership->companyName.isEmpty()
        && membership->companyName != membership->companyId)
        workplace = membership->companyName;
    else if (company && !company->name.isEmpty())
        workplace = company->name;
    const QString role
        = user.role == UserRole::office ? QStringLiteral("Office") : QStringLiteral("Driver");
    // The account's creation date is preferred, with the date of joining the company as the
    // fallback. With neither, the empty value is passed on and the label helpers deal with it.
    std::optional<platform::DateTime> since = user.createdAt;
    if (!since && membership)
        since = membership->joinedAt;
    const CompanyClock clock = profileSessionClock();
    // The last finished load's depot and badge stay while a reload runs.
    const std::optional<QString> depot = m_data ? m_data->homeDepotName : std::nullopt;
    const bool verified = m_data && m_data->showVerifiedBadge;

    auto *body = new QWidget;
    auto *layout = OfficeLayouts::column(body, 12);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(identityAvatar(user, 64), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    QLabel *name = OfficeFonts::wrappedLabel(profileDisplayName(user), AppType::title,
                                             AppWeight::bold, AppPalette::ink);
    name->setObjectName(QStringLiteral("nameLabel"));
    names->addWidget(name);
    QLabel *roleLine
        = OfficeFonts::wrappedLabel(role + QStringLiteral(" • ") + workplace, AppType::body,
                                    AppWeight::semiBold, AppPalette::brandBlue);
    roleLine->setObjectName(QStringLiteral("roleLabel"));
    names->addWidget(roleLine);
    if (!user.email.isEmpty()) {
        QLabel *email = OfficeFonts::wrappedLabel(user.email, AppType::label, AppWeight::regular,
                                                  AppPalette::slate);
        email->setObjectName(QStringLiteral("emailLabel"));
        OfficeFonts::limitToLines(email, 2);
        names->addWidget(email);
    }
    top->addLayout(names, 1);
    layout->addLayout(top);
    const std::optional<QString> driverId = DriverProfilePresentation::driverIdLabel(user);
    // The row is added only when it has a badge to show; an empty one would still take up the
    // column's spacing.
    if (verified || driverId) {
        auto *badges = new QHBoxLayout;
        badges->setSpacing(AppSpacing::sm);
        if (verified)
            badges->addWidget(profileBadge("verifiedBadge", QStringLiteral("✓ Verified Driver"),
                                           AppPalette::green));
        if (driverId)
            badges->addWidget(profileBadge(
                "driverIdBadge", QStringLiteral("Driver ID ") + *driverId, AppPalette::brandBlue));
        badges->addStretch(1);
        layout->addLayout(badges);
    }
    auto *columns = new QHBoxLayout;
    columns->setSpacing(AppSpacing::md);
    columns->addWidget(profileInfoColumn("workplaceColumn", QStringLiteral("CURRENT WORKPLACE"),
                                         "business", workplace, role, depot.value_or(QString())),
                       1);
    columns->addWidget(
        profileInfoColumn(
            "memberSinceColumn", QStringLiteral("MEMBER SINCE"), "calendar_today",
            DriverProfilePresentation::memberSinceDateLabel(clock, since),
            DriverProfilePresentation::membershipTenureLabel(clock, since).value_or(QString()),
            QString()),
        1);
    layout->addLayout(columns);
    if (canSwitchWorkplace) {
        QPushButton *switchButton
            = profileOutlinedButton("switchWorkplaceButton", QStringLiteral("Switch workplace"));
        connect(switchButton, &QPushButton::clicked, this,
                [this] { DriverProfileAccount::switchWorkplace(m_router); });
        layout->addWidget(switchButton);
    }
    auto *card = new DriverHomeSurfaceCard(body);
    card->setObjectName(QStringLiteral("identityCard"));
    return card;
}

// The top card of the wide layout. It shows the initials only and does not go through
// identityAvatar, so it starts no photo fetch. As with identityCard, a user must be signed in.
QWidget *DriverProfileScreen::heroCard()
{
    const AppUser user = *SessionState::instance().currentUser();
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setSpacing(6);
    layout->addWidget(profileAvatar(user, 72), 0, Qt::AlignHCenter);
    QLabel *name = OfficeFonts::wrappedLabel(profileDisplayName(user), AppType::title,
                                             AppWeight::bold, AppPalette::ink);
    name->setObjectName(QStringLiteral("nameLabel"));
    name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(name);
    QLabel *email = OfficeFonts::wrappedLabel(user.email, AppType::label, AppWeight::regular,
                                              AppPalette::slate);
    email->setAlignment(Qt::AlignHCenter);
    layout->addWidget(email);
    // The id can be absent or an empty string; both leave out the line, so no bare "ID: " appears.
    if (user.employeeId && !user.employeeId->isEmpty()) {
        QLabel *id
            = OfficeFonts::wrappedLabel(QStringLiteral("ID: ") + *user.employeeId, AppType::label,
                                        AppWeight::semiBold, AppPalette::slate);
        id->setObjectName(QStringLiteral("heroIdLabel"));
        id->setAlignment(Qt::AlignHCenter);
        layout->addWidget(id);
    }
    auto *card = new DriverHomeSurfaceCard(body);
    card->setObjectName(QStringLiteral("heroCard"));
    return card;
}

QWidget *DriverProfileScreen::weekOverviewCard(const DriverProfileWeekOverview &overview)
{
    auto *body = new QWidget;
    auto *layout = OfficeLayouts::column(body, 10);
    auto *titleRow = new QHBoxLayout;
    QLabel *title = DriverHomeVisual::sectionTitle(QStringLiteral("This week overview"));
    titleRow->addWidget(title, 1);
    auto *more = new QPushButton(QStringLiteral("View more >"));
    more->setObjectName(QStringLiteral("viewMoreButton"));
    // Set separately so that a screen reader does not read out the ">" sign of the label.
    more->setAccessibleName(QStringLiteral("View more"));
    more->setCursor(Qt::PointingHandCursor);
    more->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                       "color: %1; font-weight: 700; }")
                            .arg(AppPalette::css(AppPalette::brandBlue)));
    // Pushed, not replaced, so going back returns to the profile.
    connect(more, &QPushButton::clicked, this, [this] { m_router.push(AppRoutes::driverHours); });
    titleRow->addWidget(more);
    layout->addLayout(titleRow);
    auto *stats = new QHBoxLayout;
    stats->setSpacing(AppSpacing::sm);
    stats->addWidget(
        profileWeekStat("shiftCountLabel", "calendar_month", overview.shiftCountLabel()), 1);
    stats->addWidget(profileWeekStat("workedHoursLabel", "schedule", overview.workedHoursLabel()),
                     1);
    stats->addWidget(profileWeekStat("restDayLabel", "bedtime", overview.restDayLabel()), 1);
    stats->addWidget(profileWeekStat("plimSorraLabel", "checklist", overview.plimSorraLabel()), 1);
    layout->addLayout(stats);
    auto *card = new DriverHomeSurfaceCard(body);
    card->setObjectName(QStringLiteral("weekOverviewCard"));
    return card;
}

// The caller checks that there is an allowance. The button sits under the balance card, outside
// its surface, and the holder carries the name for both.
QWidget *DriverProfileScreen::holidayCard(const DriverHolidayAllowance &allowance)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("holidayCard"));
    auto *layout = OfficeLayouts::column(holder, 8);
    layout->addWidget(new DriverHolidayBalanceCard(allowance));
    QPushButton *request
        = profileOutlinedButton("requestHolidayButton", QStringLiteral("Request holiday"));
    connect(request, &QPushButton::clicked, this,
            [this] { m_router.push(AppRoutes::driverAvailabilityNew); });
    layout->addWidget(request);
    return holder;
}

// Builds the body anew from the current state and may be called at any time: by a refresh, a
// session change, a resize or an arrived photo. It starts no load of the hub data, so the call
// from runRefresh cannot loop.
void DriverProfileScreen::render()
{
    const AppSession &session = AppSession::instance();
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    const bool legacy = width() >= legacyMinWidth;
    m_legacy = legacy;
    // Cleared before the early returns, because only the narrow layout creates a header; in the
    // other cases the pointer stays null.
    m_header = nullptr;
    QVBoxLayout *layout = m_frame->renewBody(16);
    // While the session is still starting, a missing user does not yet mean signed out, so a
    // loading card is shown. The session's change signal brings the next render.
    if (!user && session.authState() == SessionAuthState::initializing) {
        layout->addWidget(new AsyncStateCard(QString(), QStringLiteral("Loading profile…"), true));
        layout->addStretch(1);
        return;
    }
    if (!user) {
        auto *card = new AsyncStateCard(QStringLiteral("person"), QStringLiteral("Not signed in."));
        card->setObjectName(QStringLiteral("notSignedInCard"));
        layout->addWidget(card);
        layout->addStretch(1);
        return;
    }
    // With a single membership there is nothing to switch to, so the switch is offered from two
    // upwards.
    const bool canSwitchWorkplace = session.availableMemberships().size() > 1;
    if (legacy) {
        layout->addWidget(heroCard());
        // The wide layout has no loading card: the balance is simply left out until a load has
        // finished with one.
        if (!m_loading && m_data && m_data->holidayAllowance)
            layout->addWidget(holidayCard(*m_data->holidayAllowance));
        layout->addWidget(new DriverProfileWorkLinks(m_router));
        layout->addWidget(new DriverProfileAccountCard(m_router, canSwitchWorkplace));
        layout->addStretch(1);
        return;
    }
    m_header = new DriverHomeGreetingHeader([this] { refresh(); });
    // The greeting goes by the company's local time. m_refreshing lets the header show that a
    // reload is running.
    m_header->setValues(DriverHomePresentation::greetingFor(profileSessionClock().nowLocal()),
                        user->displayName, m_refreshing);
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("greetingBand"));
    // The selector limits the gradient to the band. A style sheet without one would be inherited
    // by the header's widgets, and each would paint its own gradient.
    band->setStyleSheet(
        QStringLiteral("#greetingBand { border-radius: 20px; background: "
                       "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
            .arg(DriverHomeVisual::gradientStart.name(), DriverHomeVisual::gradientEnd.name()));
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(AppSpacing::xs, AppSpacing::sm, AppSpacing::xs, AppSpacing::sm);
    bandLayout->addWidget(m_header);
    layout->addWidget(band);
    layout->addWidget(identityCard(canSwitchWorkplace));
    // Three outcomes: loading shows the waiting card, data shows the week and, if known, the
    // holiday balance, and a failed load shows neither. The links and account actions below are
    // added in every case, so the driver can still move on or sign out.
    if (m_loading) {
        layout->addWidget(
            new AsyncStateCard(QString(), QStringLiteral("Loading week overview…"), true));
    } else if (m_data) {
        layout->addWidget(weekOverviewCard(m_data->weekOverview));
        if (m_data->holidayAllowance)
            layout->addWidget(holidayCard(*m_data->holidayAllowance));
    }
    layout->addWidget(new DriverProfileWorkLinks(m_router));
    layout->addWidget(new DriverProfileAccountCard(m_router, canSwitchWorkplace));
    layout->addStretch(1);
}
