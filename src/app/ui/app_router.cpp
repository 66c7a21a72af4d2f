/*
 * Turns a location into the screen it opens. Each page built here has a small lambda that receives
 * the matched route and the router and returns a new widget, taking what the screen needs from the
 * path (param), the query (queryText, queryValue) or the typed extra value. The lambdas are then
 * paired with their paths in one ordered list. createAppRouter puts that list behind a redirect
 * that consults the device profile and the session, and connects the change signals of both to the
 * router so that the redirect runs again. Numbers in a location are kept only when their whole
 * text parses.
 */
#include "app/ui/app_router.h"

#include <QWidget>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/auth_route_resolver.h"
#include "app/ui/driver_page_routes.h"
#include "app/ui/driver_shell_route.h"
#include "app/ui/driver_task_badge.h"
#include "app/ui/office_shell_route.h"
#include "devices/device_profile.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/shared_driver_password_screen.h"
#include "screens/auth/workplace_selector_screen.h"
#include "screens/device/device_mode_setup_screen.h"
#include "screens/device/shared_device_registration_screen.h"
#include "screens/device/shared_driver_select_screen.h"
#include "screens/driver/availability/driver_availability_date_range_page.h"
#include "screens/driver/availability/driver_work_availability_screen.h"
#include "screens/driver/information/driver_document_detail_screen.h"
#include "screens/driver/information/driver_documents_screen.h"
#include "screens/driver/profile/driver_profile_settings_screen.h"
#include "screens/driver/records/driver_history_screen.h"
#include "screens/driver/records/driver_hours_screen.h"
#include "screens/driver/records/driver_vehicle_history_screen.h"
#include "screens/driver/records/driver_vehicle_job_screen.h"
#include "screens/driver/rota/driver_shift_detail_screen.h"
#include "screens/driver/vehicle/driver_vehicle_status_screen.h"
#include "screens/driver/walkaround/check_complete_screen.h"
#include "screens/driver/walkaround/checklist_screen.h"
#include "screens/driver/walkaround/driver_check_detail_screen.h"
#include "screens/driver/walkaround/driver_readings_screens.h"
#include "screens/driver/walkaround/driver_report_defect_screen.h"
#include "screens/driver/walkaround/driver_tread_screens.h"
#include "screens/driver/walkaround/driver_vehicle_selection_screen.h"
#include "screens/driver/walkaround/mileage_screen.h"
#include "screens/driver/walkaround/walkaround_tread_screen.h"

using platform::RouteNode;

namespace {

// The completion page reads everything from its query; what is absent or unreadable is none.
ChecklistSubmissionSummaryInput checkCompleteInputOf(const platform::RouteMatch &match)
{
    // The flag from toLongLong tells a real zero from a failed parse, which also returns 0: "0"
    // gives 0, while an empty text, "12a" or a number beyond 64 bits gives none.
    const auto number = [&](const char *key) -> std::optional<qint64> {
        bool readable = false;
        const qint64 value = match.queryText(QLatin1String(key)).toLongLong(&readable);
        return readable ? std::optional<qint64>(value) : std::nullopt;
    };
    // Goes through number first, so an unreadable count stays none and is not shown as a count of
    // zero.
    const auto count = [&](const char *key) -> std::optional<int> {
        const std::optional<qint64> value = number(key);
        return value ? std::optional<int>(int(*value)) : std::nullopt;
    };
    ChecklistSubmissionSummaryInput input;
    input.registration = match.queryText(QStringLiteral("registration"));
    input.mileage = match.queryText(QStringLiteral("mileage"));
    input.status = match.queryText(QStringLiteral("status"), QStringLiteral("Pass"));
    // The finish time has to hold a value, so a time that does not parse becomes the moment the
    // page is built. A page built again from such a location therefore gets a later time.
    input.finishedAt
        = platform::DateTime::parseIso8601(match.queryText(QStringLiteral("submittedAt")))
              .value_or(platform::Clock::nowUtc());
    input.startedAt
        = platform::DateTime::parseIso8601(match.queryText(QStringLiteral("startedAt")));
    input.durationSeconds = number("durationSeconds");
    input.okCount = count("okCount");
    input.defectCount = count("defectCount");
    // Only the exact lower-case text "true" sets this flag; "1", "True" and an absent value all
    // read as false.
    input.hasGeneralDefectNotes
        = match.queryText(QStringLiteral("hasGeneralDefectNotes")) == QLatin1String("true");
    return input;
}

// What a walkaround step after the mileage step was handed in its location.
AppRoutes::WalkaroundStepArgs walkaroundStepArgsOf(const platform::RouteMatch &match)
{
    // The tread and checklist pages both read their arguments here, so a key added or renamed in
    // this function changes both steps together. The location that leads to either page has to
    // spell its query keys exactly as they are written below.
    AppRoutes::WalkaroundStepArgs args;
    args.vehicleId = match.queryText(QStringLiteral("vehicleId"));
    args.registration = match.queryText(QStringLiteral("registration"));
    args.mileage = match.queryText(QStringLiteral("mileage"));
    args.shiftId = match.queryValue(QStringLiteral("shiftId"));
    args.shiftVehicleUsageId = match.queryValue(QStringLiteral("shiftVehicleUsageId"));
    args.mileageOverrideReason = match.queryValue(QStringLiteral("mileageOverrideReason"));
    // The confirmation counts only when the text is exactly "true"; anything else leaves the
    // override unconfirmed.
    args.mileageOverrideConfirmed
        = match.queryText(QStringLiteral("mileageOverrideConfirmed")) == QLatin1String("true");
    bool readable = false;
    const double previous
        = match.queryText(QStringLiteral("previousMileageRecorded")).toDouble(&readable);
    if (readable)
        args.previousMileageRecorded = previous;
    args.fuelLevel = match.queryValue(QStringLiteral("fuelLevel"));
    args.adblueLevel = match.queryValue(QStringLiteral("adblueLevel"));
    return args;
}

} // namespace

// Uses the process-wide badge. The other overload takes the badge as an argument, so a caller can
// build the same table around a different source.
QList<RouteNode> appRouteTable()
{
    return appRouteTable(DriverTaskBadge::instance());
}

// First makes one builder per page, then lists the nodes in the order they are matched. No screen
// is constructed here: the lambdas run later, with the match and router of the moment. They
// capture nothing, so all that a page knows comes from those two arguments or from process-wide
// objects. The badge is handed on only to the driver shell.
QList<RouteNode> appRouteTable(DriverTaskBadgeSource &badge)
{
    namespace R = AppRoutes;
    // A blank widget for the root path, which has no content of its own. This lambda needs no
    // written return type because it already returns a plain QWidget pointer; those below state
    // it, as they create derived screens.
    auto empty = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &) { return new QWidget; });
    auto login = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new LoginScreen(router, match.queryValue(QStringLiteral("message")));
        });
    auto deviceSetup = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DeviceModeSetupScreen(router);
        });
    auto sharedDeviceRegister = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new SharedDeviceRegistrationScreen(router);
        });
    auto sharedDriverSelect = platform::ui::widgetPage([](const platform::RouteMatch &match,
                                                          platform::Router &router) -> QWidget * {
        return new SharedDriverSelectScreen(router, match.queryValue(QStringLiteral("message")));
    });
    // The chosen driver can arrive as an object in extra, but the path always supplies the id.
    // When extra is empty or holds another type, the option stays none and the screen gets the id
    // alone, so it has to cope without the option.
    auto sharedDriverPassword = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            std::optional<SharedDeviceDriverOption> option;
            if (match.extra.canConvert<SharedDeviceDriverOption>())
                option = match.extra.value<SharedDeviceDriverOption>();
            return new SharedDriverPasswordScreen(router, match.param(QStringLiteral("driverId")),
                                                  option);
        });
    // The memberships are read as the page is built; it does not follow the session.
    auto workplace = platform::ui::widgetPage([](const platform::RouteMatch &,
                                                 platform::Router &router) -> QWidget * {
        return new WorkplaceSelectorScreen(router, AppSession::instance().availableMemberships());
    });
    // The mileage step comes before a mileage is known, so it takes its own short set of
    // parameters and not the shared walkaround arguments. C++ requires the designated initialisers
    // to follow the order in which Params declares its fields, so reordering that struct means
    // reordering them here too.
    auto mileage = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new MileageScreen(
                router,
                MileageScreen::Params{
                    .vehicleId = match.queryText(QStringLiteral("vehicleId")),
                    .registration = match.queryText(QStringLiteral("registration")),
                    .shiftId = match.queryValue(QStringLiteral("shiftId")),
                    .shiftVehicleUsageId = match.queryValue(QStringLiteral("shiftVehicleUsageId")),
                });
        });
    // The query carries three separate ids, for the shift, the usage and the usage's vehicle. They
    // are passed on as read, without a check here that they belong together.
    auto selectVehicle = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new DriverVehicleSelectionScreen(
                router,
                DriverVehicleSelectionScreen::Params{
                    .shiftId = match.queryValue(QStringLiteral("shiftId")),
                    .usageId = match.queryValue(QStringLiteral("usageId")),
                    .usageVehicleId = match.queryValue(QStringLiteral("usageVehicleId")),
                });
        });
    // This page and the checklist receive identical arguments, so what the mileage step put in the
    // location can travel on through both.
    auto walkaroundTread = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new WalkaroundTreadScreen(router, walkaroundStepArgsOf(match));
        });
    auto checklist = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new ChecklistScreen(router, walkaroundStepArgsOf(match));
        });
    auto portReadings = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DriverPortReadingsScreen(router);
        });
    // The mileage is optional here: a text that does not parse in full is passed as none and not
    // as 0, so the screen can tell "not given" from a reading of zero. The tread recording page
    // below treats it the same way.
    auto recordReadings = platform::ui::widgetPage([](const platform::RouteMatch &match,
                                                      platform::Router &router) -> QWidget * {
        bool readable = false;
        const double mileage = match.queryText(QStringLiteral("mileage")).toDouble(&readable);
        return new DriverRecordReadingsScreen(router, match.queryText(QStringLiteral("vehicleId")),
                                              match.queryText(QStringLiteral("registration")),
                                              readable ? std::optional<double>(mileage)
                                                       : std::nullopt);
    });
    auto portTread = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DriverPortTreadScreen(router);
        });
    auto recordTread = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            bool readable = false;
            const double mileage = match.queryText(QStringLiteral("mileage")).toDouble(&readable);
            return new DriverRecordTreadScreen(router, match.queryText(QStringLiteral("vehicleId")),
                                               match.queryText(QStringLiteral("registration")),
                                               readable ? std::optional<double>(mileage)
                                                        : std::nullopt);
        });
    // The summary is rebuilt entirely from the location, so the page needs no result object from
    // the checklist and opens even when parts of the query are absent.
    auto checkComplete = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new CheckCompleteScreen(router, checkCompleteInputOf(match));
        });
    // The lock flag is written as "1" in this location, whereas the walkaround flags use "true". A
    // link to this page with lockVehicle=true would open it without the lock.
    auto reportDefect = platform::ui::widgetPage([](const platform::RouteMatch &match,
                                                    platform::Router &router) -> QWidget * {
        return new DriverReportDefectScreen(router, match.queryText(QStringLiteral("vehicleId")),
                                            match.queryText(QStringLiteral("registration")),
                                            match.queryText(QStringLiteral("lockVehicle"))
                                                == QLatin1String("1"));
    });
    // The id is part of the path and not of the query, so the name given to param has to equal the
    // placeholder in the route's pattern. The same holds for the shift, document, vehicle and job
    // pages.
    auto checkDetail = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new DriverCheckDetailScreen(router, match.param(QStringLiteral("checkId")));
        });
    auto vehicleStatus = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DriverVehicleStatusScreen(router);
        });
    auto shiftDetail = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new DriverShiftDetailScreen(router, match.param(QStringLiteral("shiftId")));
        });
    // The question comes only through extra. If extra is empty or of another type, QVariant::value
    // returns a default-constructed question, so the page is still built, with nothing from the
    // caller in it.
    auto availabilityDates = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new DriverAvailabilityDateRangePage(
                router, match.extra.value<DriverAvailabilityDateRangeQuestion>());
        });
    auto workAvailability = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DriverWorkAvailabilityScreen(router);
        });
    auto documents = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DriverDocumentsScreen(router);
        });
    auto documentDetail = platform::ui::widgetPage([](const platform::RouteMatch &match,
                                                      platform::Router &router) -> QWidget * {
        return new DriverDocumentDetailScreen(router, match.param(QStringLiteral("documentId")));
    });
    auto profileSettings = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DriverProfileSettingsScreen(router);
        });
    auto hours = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DriverHoursScreen(router);
        });
    // The filter goes to the screen as raw text; it is not checked against a set of known filters
    // here.
    auto history = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new DriverHistoryScreen(router, match.queryText(QStringLiteral("filter")));
        });
    // The vehicle is identified by the path; the registration is display text from the query, with
    // "Vehicle" supplied as the text to fall back on.
    auto vehicleHistory = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new DriverVehicleHistoryScreen(
                router, match.param(QStringLiteral("vehicleId")),
                match.queryText(QStringLiteral("registration"), QStringLiteral("Vehicle")));
        });
    auto vehicleJob = platform::ui::widgetPage(
        [](const platform::RouteMatch &match, platform::Router &router) -> QWidget * {
            return new DriverVehicleJobScreen(router, match.param(QStringLiteral("jobId")));
        });
    // Order matters, because nodes are matched in the order they stand in this list. A new path
    // that an earlier pattern would also fit has to go ahead of that pattern, or the earlier page
    // opens in its place.
    QList<RouteNode> routes{
        RouteNode::page(R::root, empty),
        RouteNode::page(R::deviceSetup, deviceSetup),
        RouteNode::page(R::sharedDeviceRegister, sharedDeviceRegister),
        RouteNode::page(R::sharedDriverSelect, sharedDriverSelect),
        RouteNode::page(R::authSharedDriverPattern, sharedDriverPassword),
        RouteNode::page(R::login, login),
        RouteNode::page(R::workplace, workplace),
        DriverShellRoute::node(badge),
        RouteNode::page(R::driverProfileSettings, profileSettings),
        RouteNode::page(R::driverHours, hours),
        RouteNode::page(R::driverWorkAvailability, workAvailability),
        RouteNode::page(DriverAvailabilityDateRangePicker::routePath, availabilityDates),
        RouteNode::page(R::driverHistory, history),
        RouteNode::page(R::driverDocuments, documents),
        RouteNode::page(R::driverVehicleStatus, vehicleStatus),
        RouteNode::page(R::driverMileage, mileage),
        RouteNode::page(R::driverWalkaroundTread, walkaroundTread),
        RouteNode::page(R::driverChecklist, checklist),
        RouteNode::page(R::driverCheckComplete, checkComplete),
        RouteNode::page(R::driverShiftPattern, shiftDetail),
        RouteNode::page(R::driverSelectVehicle, selectVehicle),
        RouteNode::page(R::driverReportDefect, reportDefect),
        RouteNode::page(R::driverPortReadings, portReadings),
        RouteNode::page(R::driverRecordReadings, recordReadings),
        RouteNode::page(R::driverPortTread, portTread),
        RouteNode::page(R::driverRecordTread, recordTread),
        RouteNode::page(R::driverCheckPattern, checkDetail),
        RouteNode::page(R::driverHistoryVehiclePattern, vehicleHistory),
        RouteNode::page(R::driverDocumentPattern, documentDetail),
        RouteNode::page(R::driverJobPattern, vehicleJob),
    };
    // The remaining driver pages and the office shell go last, so the nodes listed above are tried
    // before them.
    routes.append(DriverPageRoutes::nodes());
    routes.append(OfficeShellRoute::node());
    return routes;
}

// Each call returns an independent router owned by the caller, with its own table and its own pair
// of connections.
std::unique_ptr<platform::Router> createAppRouter()
{
    // The redirect captures nothing and fetches both singletons every time it runs, so it judges a
    // location by the state at that moment and not by the state when the router was created.
    auto router = std::make_unique<platform::Router>(appRouteTable(), [](const QString &location) {
        return resolveAppRedirect(DeviceProfile::instance(), AppSession::instance(), location);
    });
    // A plain pointer serves for the connections while the unique_ptr keeps ownership. As the
    // router is the receiver, Qt drops both connections when it is destroyed, so a later change
    // signal cannot reach a dead router.
    platform::Router *raw = router.get();
    // Without these two connections a sign-in, sign-out or device change would leave the current
    // page in place until the next navigation, since nothing else here makes the redirect run
    // again.
    QObject::connect(&AppSession::instance(), &AppSession::changed, raw,
                     &platform::Router::refresh);
    QObject::connect(&DeviceProfile::instance(), &DeviceProfile::changed, raw,
                     &platform::Router::refresh);
    return router;
}
