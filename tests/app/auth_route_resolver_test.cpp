/*
 * Feeds resolveAppRedirect combinations of device profile, session, requested location and
 * platform, and compares its answer with tables that expectRedirects runs row by row. An empty
 * answer means that the requested location may be shown. Each call gives a single step, so a
 * request can pass through several answers before a page settles, and one test follows such a
 * chain to its end. The last two tests cover the route after sign-out and the encoding of a
 * message in the login location.
 */
#include "app/auth_route_resolver.h"

#include <gtest/gtest.h>
#include <vector>

#include "app/app_routes.h"

namespace {

const char *const kDriverRefusalLogin = "/login?message=Driver+accounts+are+only+supported+on+"
                                        "iPhone+and+Android+devices.";
// The next two constants hold this same sentence with plus signs for spaces, so all three have to
// change together.
const QString kBlocked = QStringLiteral("This PlimSorra user is inactive.");
const char *const kBlockedLogin = "/login?message=This+PlimSorra+user+is+inactive.";
const char *const kBlockedPicker = "/shared-driver-select?message=This+PlimSorra+user+is+inactive.";

// Builds a profile that has finished loading, since the resolver moves nothing before that.
RedirectDevice device(std::optional<DeviceUsageMode> mode, bool registered = false)
{
    RedirectDevice view;
    view.initialized = true;
    view.mode = mode;
    view.sharedRegistrationComplete = registered;
    return view;
}

// Relies on the member defaults of RedirectDevice to mean not loaded. With an office user on
// /login, the unset device below leads to /office, while this one gives no redirect.
const RedirectDevice notLoaded{};
const RedirectDevice unset = device(std::nullopt);
const RedirectDevice personal = device(DeviceUsageMode::personal);
const RedirectDevice sharedNew = device(DeviceUsageMode::shared, false);
const RedirectDevice sharedReady = device(DeviceUsageMode::shared, true);

RedirectSession state(SessionAuthState authState)
{
    RedirectSession view;
    view.authState = authState;
    return view;
}

// An empty optional stands for a block without a reason, which leads to the plain /login.
RedirectSession blocked(std::optional<QString> message)
{
    RedirectSession view = state(SessionAuthState::blocked);
    view.blockedMessage = std::move(message);
    return view;
}

RedirectSession signedIn(UserRole role, bool officeAccess)
{
    RedirectSession view = state(SessionAuthState::signedIn);
    AppUser user;
    user.id = QStringLiteral("u1");
    user.role = role;
    user.officeAccess = officeAccess;
    view.currentUser = user;
    return view;
}

// Holds no user either, so it differs from noUser only by the flag. The flag changes the answer
// for /driver: /workplace here, /login for noUser.
RedirectSession selectionPending()
{
    RedirectSession view = state(SessionAuthState::signedIn);
    view.needsWorkplaceSelection = true;
    return view;
}

const RedirectSession signedOut = state(SessionAuthState::signedOut);
const RedirectSession initializing = state(SessionAuthState::initializing);
const RedirectSession noUser = state(SessionAuthState::signedIn);
const RedirectSession office = signedIn(UserRole::office, true);
const RedirectSession driver = signedIn(UserRole::driver, false);
const RedirectSession driverWithOfficeAccess = signedIn(UserRole::driver, true);

struct Case
{
    const char *name;
    RedirectDevice device;
    RedirectSession session;
    const char *location;
    const char *expected; // null: shown as requested
    TargetPlatform platform = TargetPlatform::desktop;
};

// The check is not fatal, so one wrong row does not hide the rows after it.
void expectRedirects(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + c.location + ")");
        const std::optional<QString> result
            = resolveAppRedirect(c.device, c.session, QString::fromUtf8(c.location), c.platform);
        // Both sides fall back to the same marker, which has no leading slash and so cannot pass
        // for a route. Building a std::string from a null pointer is undefined, hence the test on
        // expected.
        EXPECT_EQ(result ? result->toStdString() : std::string("<shown>"),
                  c.expected ? std::string(c.expected) : std::string("<shown>"));
    }
}

// One unready side is enough to hold everything back. With a loaded personal device, the office
// user on /login would be sent to /office.
TEST(ResolveAppRedirect, NothingMovesUntilSessionAndDeviceAreReady)
{
    expectRedirects({
        {"session initializing", personal, initializing, "/", nullptr},
        {"session initializing, any location", unset, initializing, "/office/rota", nullptr},
        {"device profile not loaded", notLoaded, signedOut, "/", nullptr},
        {"device profile not loaded, signed in", notLoaded, office, "/login", nullptr},
    });
}

// These answers are first steps and carry no message: a blocked session gets the plain /login, and
// the request for /login then adds the sentence. Likewise a driver is sent to /driver, although
// the desktop refuses that path in the next step.
TEST(ResolveAppRedirect, RootGoesToSignInHomeOrTheSelector)
{
    expectRedirects({
        {"signed out", personal, signedOut, "/", "/login"},
        {"empty path", personal, signedOut, "", "/login"},
        {"blocked", personal, blocked(kBlocked), "/", "/login"},
        {"office user", personal, office, "/", "/office"},
        {"driver user", personal, driver, "/", "/driver"},
        {"selection pending", personal, selectionPending(), "/", "/workplace"},
        {"signed in without a user", personal, noUser, "/", "/workplace"},
    });
}

// The device rules also hold for a blocked session but give way to a signed-in one: an unset
// device with an office user goes from /login to /office, not to /device-setup. A registered
// shared device is sent to the picker even from an unknown page.
TEST(ResolveAppRedirect, DeviceRulesKeepASignedOutDeviceOnItsPages)
{
    expectRedirects({
        {"no mode: login", unset, signedOut, "/login", "/device-setup"},
        {"no mode: workplace", unset, signedOut, "/workplace", "/device-setup"},
        {"no mode: device setup shown", unset, signedOut, "/device-setup", nullptr},
        {"no mode while blocked", unset, blocked(kBlocked), "/login", "/device-setup"},
        {"no mode, signed in: not the device's business", unset, office, "/login", "/office"},
        {"personal: shared driver page", personal, signedOut, "/auth/shared-driver/d1", "/login"},
        {"personal: device setup", personal, signedOut, "/device-setup", "/login"},
        {"personal: picker", personal, signedOut, "/shared-driver-select", "/login"},
        {"personal: register", personal, signedOut, "/shared-device-register", "/login"},
        {"unregistered shared: device setup shown", sharedNew, signedOut, "/device-setup", nullptr},
        {"unregistered shared: register shown", sharedNew, signedOut, "/shared-device-register",
         nullptr},
        {"unregistered shared: login", sharedNew, signedOut, "/login", "/shared-device-register"},
        {"unregistered shared: picker", sharedNew, signedOut, "/shared-driver-select",
         "/shared-device-register"},
        {"registered shared: login", sharedReady, signedOut, "/login", "/shared-driver-select"},
        {"registered shared: app path", sharedReady, signedOut, "/driver", "/shared-driver-select"},
        {"registered shared: other page", sharedReady, signedOut, "/elsewhere",
         "/shared-driver-select"},
        {"registered shared: password page shown", sharedReady, signedOut, "/auth/shared-driver/d1",
         nullptr},
        {"registered shared: picker shown", sharedReady, signedOut, "/shared-driver-select",
         nullptr},
    });
}

// The query counts in the comparison: /login and /login?message=Other are both replaced by the
// location with the right sentence, which is then shown. If that location were answered with
// itself, the router would never settle.
TEST(ResolveAppRedirect, ABlockedSessionShowsItsMessageWhereTheDeviceSignsPeopleIn)
{
    expectRedirects({
        {"workplace", personal, blocked(kBlocked), "/workplace", kBlockedLogin},
        {"login without a query", personal, blocked(kBlocked), "/login", kBlockedLogin},
        {"login with another message", personal, blocked(kBlocked), "/login?message=Other",
         kBlockedLogin},
        {"login carrying the message", personal, blocked(kBlocked), kBlockedLogin, nullptr},
        {"no message: plain login shown", personal, blocked(std::nullopt), "/login", nullptr},
        {"no message: elsewhere", personal, blocked(std::nullopt), "/office", "/login"},
        // The device rules keep a registered shared device off the sign-in page: the picker
        // carries the message instead of bouncing between the two.
        {"registered shared: login", sharedReady, blocked(kBlocked), "/login",
         "/shared-driver-select"},
        {"registered shared: picker", sharedReady, blocked(kBlocked), "/shared-driver-select",
         kBlockedPicker},
        {"registered shared: picker carrying the message", sharedReady, blocked(kBlocked),
         kBlockedPicker, nullptr},
        {"registered shared: another driver may sign in", sharedReady, blocked(kBlocked),
         "/auth/shared-driver/d2", nullptr},
        {"unregistered shared: register shown", sharedNew, blocked(kBlocked),
         "/shared-device-register", nullptr},
        {"no mode: device setup shown", unset, blocked(kBlocked), "/device-setup", nullptr},
    });
}

// Three locations are expected: /login leads to /shared-driver-select, that leads to the picker
// with the message, and there the resolver answers nothing.
TEST(ResolveAppRedirect, ABlockedSharedDeviceSettlesOnThePickerWithoutALoop)
{
    // What the router does: follow redirects until a location is shown.
    QString location = QStringLiteral("/login");
    QStringList visited{location};
    while (const std::optional<QString> next = resolveAppRedirect(
               sharedReady, blocked(kBlocked), location, TargetPlatform::desktop)) {
        // Device, session and platform stay the same in each pass, so coming back to a location
        // would repeat the same steps for ever.
        ASSERT_FALSE(visited.contains(*next)) << visited.join(" -> ").toStdString();
        // Ends a chain that keeps yielding new locations, which the check for repeats would miss.
        // The expected run reaches a size of 2 here.
        ASSERT_LE(visited.size(), 5);
        location = *next;
        visited.append(location);
    }
    EXPECT_EQ(location.toStdString(), kBlockedPicker);
}

// A pending selection sends each listed path except /workplace to the selector. Without a user,
// /driver takes two steps: first to /login, and from there to /workplace, which is shown.
TEST(ResolveAppRedirect, SignedInSessionsGoToTheSelectorOrTheirHome)
{
    // The live board is matched by whole path segments: /office/live/map is caught, /office/lively
    // is not. The legacy plural paths keep their id but lose the query.
    expectRedirects({
        {"pending: login", personal, selectionPending(), "/login", "/workplace"},
        {"pending: driver", personal, selectionPending(), "/driver", "/workplace"},
        {"pending: office rota", personal, selectionPending(), "/office/rota", "/workplace"},
        {"pending: selector shown", personal, selectionPending(), "/workplace", nullptr},
        {"no user: driver", personal, noUser, "/driver", "/login"},
        {"no user: login", personal, noUser, "/login", "/workplace"},
        {"no user: device page", personal, noUser, "/device-setup", "/workplace"},
        {"no user: selector shown", personal, noUser, "/workplace", nullptr},
        {"no user: other page shown", personal, noUser, "/elsewhere", nullptr},
        {"office: device setup", personal, office, "/device-setup", "/office"},
        {"office: login", personal, office, "/login", "/office"},
        {"office: selector", personal, office, "/workplace", "/office"},
        {"office on a shared device: picker", sharedReady, office, "/shared-driver-select",
         "/office"},
        {"office: driver path", personal, office, "/driver/rota", "/office"},
        {"driver with office access: driver path", personal, driverWithOfficeAccess, "/driver",
         "/office"},
        {"driver on the desktop: driver path", personal, driver, "/driver", kDriverRefusalLogin},
        {"driver on the desktop: office path", personal, driver, "/office", kDriverRefusalLogin},
        {"office: office page shown", personal, office, "/office/rota", nullptr},
        {"office: live board", personal, office, "/office/live", "/office"},
        {"office: below the live board", personal, office, "/office/live/map", "/office"},
        {"office: not the live board", personal, office, "/office/lively", nullptr},
        {"office: legacy defect", personal, office, "/office/defects/d1", "/office/defect/d1"},
        {"office: legacy incident drops the query", personal, office,
         "/office/incidents/i1?tab=notes", "/office/incident/i1"},
        {"office: other page shown", personal, office, "/elsewhere", nullptr},
    });
}

// Read against the desktop answers: on a phone a driver with office access stays on /driver
// instead of moving to /office, and a signed-out /driver leads to the plain /login without the
// refusal.
TEST(ResolveAppRedirect, PhoneBuildsLetDriversIntoTheDriverApp)
{
    const auto phone = TargetPlatform::phone;
    expectRedirects({
        {"driver: driver path shown", personal, driver, "/driver/rota", nullptr, phone},
        {"driver: office path refused", personal, driver, "/office", kDriverRefusalLogin, phone},
        {"switched to the driver app: stays", personal, driverWithOfficeAccess, "/driver", nullptr,
         phone},
        {"office user: driver path", personal, office, "/driver", "/office", phone},
        {"signed out: driver path", personal, signedOut, "/driver", "/login", phone},
    });
}

// Nobody is signed in, so the refusal hangs on the path alone: /driver/rota gets it on the
// desktop, /office/rota does not.
TEST(ResolveAppRedirect, SignedOutDevicesGoToSignInWithThePlatformsRefusal)
{
    expectRedirects({
        {"workplace", personal, signedOut, "/workplace", "/login"},
        {"driver path", personal, signedOut, "/driver/rota", kDriverRefusalLogin},
        {"office path", personal, signedOut, "/office/rota", "/login"},
        {"login shown", personal, signedOut, "/login", nullptr},
        {"other page shown", personal, signedOut, "/elsewhere", nullptr},
    });
}

// A device without a mode gets /login here as well; the resolver then moves it on to
// /device-setup.
TEST(AuthRouteResolver, SignOutGoesToThePickerOnlyOnASharedDevice)
{
    EXPECT_EQ(AuthRouteResolver::postSignOutRoute(DeviceUsageMode::shared),
              QStringLiteral("/shared-driver-select"));
    EXPECT_EQ(AuthRouteResolver::postSignOutRoute(DeviceUsageMode::personal),
              QStringLiteral("/login"));
    EXPECT_EQ(AuthRouteResolver::postSignOutRoute(std::nullopt), QStringLiteral("/login"));
}

TEST(AuthRouteResolver, LoginMessagesTravelAsFormEncodedQueryValues)
{
    EXPECT_EQ(loginWithMessage(QString()), QStringLiteral("/login"));
    // An ampersand left as it is would end the query value early, and a bare percent sign would
    // start an escape, so both have to be encoded.
    const QString message = QStringLiteral("Can't sign in: 50% & more?");
    const QString location = loginWithMessage(message);
    EXPECT_EQ(location, QStringLiteral("/login?message=Can%27t+sign+in%3A+50%25+%26+more%3F"));
    // Reading the value back must also turn the plus signs into spaces, or the message would not
    // match.
    EXPECT_EQ(AppRoutes::Location::parse(location).queryValue(QStringLiteral("message")), message);
}

} // namespace
