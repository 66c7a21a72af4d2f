/*
 * Signs in through the login page and checks where the user lands, which sentence shows and what
 * the device keeps afterwards. Cases about stored logins save them before the page opens, because
 * it reads them while loading. Results arrive through the event loop, so the checks pump until a
 * state appears before they compare. The account stores are made anew wherever a case needs one,
 * since what they hold lives outside the objects and is shared with the page. The shared-device
 * case builds the page alone, without starting the app.
 */
#include "screens/auth/login_screen.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "account/driver_session_keep_alive.h"
#include "account/login_preferences_store.h"
#include "account/office_saved_login_store.h"
#include "app/app_session.h"
#include "app/target_platform.h"
#include "app/ui/app_launcher.h"
#include "app_flow_fixture.h"
#include "devices/device_profile.h"
#include "platform/async/detached.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "screens/office/office_app_shell.h"
#include "support/await_task.h"
#include "support/gated_secure_store.h"

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

class LoginScreenTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        // GTEST_SKIP returns from SetUp at once, so the mode below is not stored and the test body
        // does not run. TearDown still runs, which is why the base SetUp has to come first.
        if (buildTargetPlatform() != TargetPlatform::desktop)
            GTEST_SKIP() << "driver accounts sign in on the phone build";
        setStoredDeviceMode(QStringLiteral("personal"));
    }

    // A failed ASSERT returns from this helper only, and the calling case goes on. Device mode and
    // stored logins must be in place before the call, as the page loads them here.
    void openSignIn()
    {
        startApp();
        ASSERT_EQ(location(), QStringLiteral("/login"));
        ASSERT_NE(screen(), nullptr);
        // The page's own loads (last e-mail, saved logins) have settled.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
    }

    LoginScreen *screen() const { return page<LoginScreen>(); }
    QString identifier() const { return find<QLineEdit>("login_identifier_field")->text(); }
    QString passwordText() const { return find<QLineEdit>("loginPasswordField")->text(); }

    void signIn(const QString &who, const QString &secret)
    {
        type(QStringLiteral("login_identifier_field"), who);
        type(QStringLiteral("loginPasswordField"), secret);
        click(find<QPushButton>(QStringLiteral("login_primary_button")));
    }

    // Writes to whichever secure store is installed at that moment, so a case that swaps the store
    // has to save before the swap.
    void saveOfficeLogin(const QString &email, const QString &secret)
    {
        OfficeSavedLoginStore store;
        awaitTask(store.saveLogin(email, secret));
    }

    // In place of the in-memory store: a keychain holding the saved office password, which the
    // case makes refuse calls. Failures nobody awaited show as they do in the program.
    std::shared_ptr<testsupport::GatedSecureStore> keychainHoldingTheOfficeLogin()
    {
        // This save runs against the in-memory store and puts the address on the list of saved
        // logins. The list outlives the swap below: a later case finds the address offered
        // although only the password was put into the new keychain. So the password alone has to
        // be carried over.
        saveOfficeLogin(officeEmail, password);
        auto keychain = std::make_shared<testsupport::GatedSecureStore>();
        keychain->put(OfficeSavedLoginStore::_passwordKey(officeEmail), password);
        platform::PlatformServices::setSecureStore(keychain);
        AppLauncher::installFailureHandler();
        return keychain;
    }

    void TearDown() override
    {
        // The handler is process-wide and would outlive the case that installed it. Setting an
        // empty one does no harm in cases that installed none.
        platform::setDetachedFailureHandler({});
        AppFlowFixture::TearDown();
    }

    // The transient message showing over the window, empty when none is.
    QString shownMessage() const
    {
        // A bar that exists but is hidden counts as no message, so one left over from an earlier
        // message cannot end a wait for a new one.
        auto *bar = app->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
        if (bar == nullptr || !bar->isVisible())
            return {};
        auto *label = bar->findChild<QLabel *>();
        return label != nullptr ? label->text() : QString();
    }

    // Takes plain literals. Declaring it hides the base class's find, and the using declaration
    // below brings that back for names built as QString, such as saved_office_login_ followed by
    // an address.
    template <typename T> T *find(const char *name) const
    {
        return AppFlowFixture::find<T>(QString::fromLatin1(name));
    }
    using AppFlowFixture::find;
};

using Operation = testsupport::GatedSecureStore::Operation;
const QString kKeychainSentence
    = QStringLiteral("The system keychain could not be used, so PlimSorra cannot remember "
                     "passwords or sign-ins on this computer.");

TEST_F(LoginScreenTest, OfficeSignInLandsOnTheOfficeShellAndKeepsTheLogin)
{
    createMember(officeEmail, QStringLiteral("office"));
    openSignIn();

    // The identifier is trimmed; the password is used as typed.
    signIn(QStringLiteral("  ") + officeEmail + QStringLiteral(" "), password);

    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/office"); }));
    ASSERT_TRUE(pumpUntil([&] {
        auto *shell = app->findChild<OfficeAppShell *>();
        return shell != nullptr && shell->isVisible();
    }));
    EXPECT_EQ(AppSession::instance().authState(), SessionAuthState::signedIn);
    // Storing the login may finish after the landing, hence the poll. The password and the last
    // e-mail are then read without a wait of their own, so the case relies on both being stored
    // once the address is listed.
    ASSERT_TRUE(pumpUntil([] {
        OfficeSavedLoginStore store;
        return awaitTask(store.listSavedEmails()) == QStringList{officeEmail};
    }));
    OfficeSavedLoginStore saved;
    EXPECT_EQ(awaitTask(saved.getPassword(officeEmail)), password);
    LoginPreferencesStore last;
    EXPECT_EQ(awaitTask(last.getLastEmail()), officeEmail);
    // An office sign-in leaves the driver keep-alive alone.
    DriverSessionKeepAlive keepAlive;
    EXPECT_FALSE(awaitTask(keepAlive.readDriverLogin()).has_value());
}

TEST_F(LoginScreenTest, FailuresShowTheirSentenceAndThePageStays)
{
    createMember(officeEmail, QStringLiteral("office"));
    createMember(driverEmail, QStringLiteral("driver"));
    openSignIn();

    // The first two cases share one sentence, so the page does not give away whether an address is
    // known. The third uses the right password and is refused for the account's role on this
    // build.
    const struct
    {
        QString who;
        QString secret;
        QString sentence;
    } cases[] = {
        {officeEmail, QStringLiteral("wrong-password"),
         QStringLiteral("Incorrect username, email or password.")},
        {QStringLiteral("nobody@harbour.example"), password,
         QStringLiteral("Incorrect username, email or password.")},
        {driverEmail, password,
         QStringLiteral("Driver accounts are only supported on iPhone and Android devices.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who.toStdString());
        signIn(c.who, c.secret);
        ASSERT_TRUE(pumpUntil([&] { return screen() && screen()->errorText() == c.sentence; }));
        // The error text can appear while the attempt is still finishing. The next round types
        // into the same page and clicks again, so the page has to be free first.
        ASSERT_TRUE(pumpUntil([&] { return !screen()->isBusy(); }));
        EXPECT_TRUE(location().startsWith(QStringLiteral("/login")));
        EXPECT_NE(AppSession::instance().authState(), SessionAuthState::signedIn);
    }
    OfficeSavedLoginStore saved;
    EXPECT_TRUE(awaitTask(saved.listSavedEmails()).isEmpty());
}

// Whatever kind the oldest membership is, an account that can use two or more workplaces here
// signs in to the choice of them, with every workplace kept for switching later.
TEST_F(LoginScreenTest, AnAccountOfSeveralWorkplacesSignsInToTheChoiceOfThoseItCanUse)
{
    struct Case
    {
        const char *name;
        QStringList roles; // oldest membership first
        bool chooses; // lands on the workplace choice, else in the office of its one office
                      // workplace
    };
    // In the second row two of the three memberships can be used here, which leads to /workplace.
    // In the third row only one of two can, so there is nothing to choose and the sign-in goes
    // straight to /office.
    const Case cases[] = {
        {"two office workplaces", {"office", "office"}, true},
        {"an oldest driver membership and two office ones", {"driver", "office", "office"}, true},
        {"an oldest driver membership and one office one", {"driver", "office"}, false},
    };
    openSignIn();
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString email = QStringLiteral("several%1@harbour.example").arg(++index);
        const QString id = createUser(email, password);
        seed(QStringLiteral("profiles"),
             Json{{"id", id}, {"email", email}, {"display_name", "Robin Marsh"}});
        QString officeCompany;
        for (qsizetype i = 0; i < c.roles.size(); ++i) {
            const QString workplace = platform::json::stringAt(
                seed(QStringLiteral("companies"),
                     Json{{"name", QStringLiteral("Depot %1").arg(i + 1)}})
                    .front(),
                "id");
            // The index sets the age: i = 0 gives 2025-01-01 and i = 1 gives 2025-02-01, so the
            // order of the roles is the order of joining. With one digit after the zero this works
            // for up to nine memberships.
            seed(QStringLiteral("company_memberships"),
                 Json{{"company_id", workplace},
                      {"user_id", id},
                      {"role", c.roles[i]},
                      {"created_at", QStringLiteral("2025-0%1-01T08:00:00Z").arg(i + 1)}});
            if (c.roles[i] == QLatin1String("office"))
                officeCompany = workplace;
        }

        signIn(email, password);

        const AppSession &session = AppSession::instance();
        const QString landing
            = c.chooses ? QStringLiteral("/workplace") : QStringLiteral("/office");
        // A blocked account ends the wait as well, before the time limit. The wait then counts as
        // successful, and the comparison of the location below is what fails the round.
        ASSERT_TRUE(pumpUntil([&] { return location() == landing || session.blockedMessage(); }))
            << session.blockedMessage().value_or(QString()).toStdString();
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        EXPECT_EQ(location(), landing);
        EXPECT_EQ(session.authState(), SessionAuthState::signedIn);
        EXPECT_EQ(session.needsWorkplaceSelection(), c.chooses);
        // Counts the driver membership too, although it cannot be used here: the third round has 2
        // available memberships and 1 usable workplace. That is also why the switch button is
        // expected there.
        EXPECT_EQ(session.availableMemberships().size(), c.roles.size());
        if (!c.chooses) {
            ASSERT_TRUE(session.currentUser().has_value());
            EXPECT_EQ(session.currentUser()->companyId, officeCompany);
            EXPECT_EQ(session.currentUser()->role, UserRole::office);
            auto *switchWorkplace
                = app->findChild<QToolButton *>(QStringLiteral("switchWorkplaceButton"));
            ASSERT_NE(switchWorkplace, nullptr);
            EXPECT_TRUE(switchWorkplace->isVisible());
        }
        // Kept as the office login it is, never as a driver's.
        OfficeSavedLoginStore saved;
        EXPECT_TRUE(awaitTask(saved.listSavedEmails()).contains(email));
        DriverSessionKeepAlive keepAlive;
        EXPECT_FALSE(awaitTask(keepAlive.readDriverLogin()).has_value());

        // The next round uses the same page. It needs the session gone, the login page back and
        // its loads finished, or a late fill of the form could overwrite what that round types.
        awaitTask(AppSession::instance().signOut());
        ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/login") && screen(); }));
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
    }
}

TEST_F(LoginScreenTest, SavedOfficeLoginsAreListedAndFillTheForm)
{
    createMember(officeEmail, QStringLiteral("office"));
    // The order of these two saves matters: the second address becomes the newer login, so it is
    // listed first and fills the form.
    saveOfficeLogin(officeEmail, password);
    saveOfficeLogin(QStringLiteral("second@harbour.example"), QStringLiteral("other-secret"));
    openSignIn();

    EXPECT_EQ(screen()->savedOfficeEmails(),
              (QStringList{QStringLiteral("second@harbour.example"), officeEmail}));
    ASSERT_NE(find<QPushButton>(QStringLiteral("saved_office_login_") + officeEmail), nullptr);
    // Without a last-used e-mail the newest saved login fills the form.
    EXPECT_EQ(identifier(), QStringLiteral("second@harbour.example"));
    EXPECT_EQ(passwordText(), QStringLiteral("other-secret"));

    auto *another = find<QPushButton>("useAnotherAccountButton");
    click(another);
    EXPECT_TRUE(identifier().isEmpty());
    EXPECT_TRUE(passwordText().isEmpty());
    EXPECT_TRUE(another->isHidden());
    EXPECT_FALSE(find<QWidget>("savedAccountsPanel")->isHidden());

    // A row whose password is stored signs in at once.
    click(find<QPushButton>(QStringLiteral("saved_office_login_") + officeEmail));
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/office"); }));
}

TEST_F(LoginScreenTest, ASavedLoginWithoutPasswordOnlyFillsTheAddress)
{
    saveOfficeLogin(officeEmail, password);
    // Removes the secret without going through the login store, so the address stays listed with
    // no password behind it.
    awaitTask(secureStore->remove(OfficeSavedLoginStore::_passwordKey(officeEmail)));
    LoginPreferencesStore last;
    awaitTask(last.saveLastEmail(QStringLiteral("last@harbour.example")));
    openSignIn();

    // The last-used e-mail wins over the saved login, with an empty password.
    EXPECT_EQ(identifier(), QStringLiteral("last@harbour.example"));
    EXPECT_TRUE(passwordText().isEmpty());

    click(find<QPushButton>(QStringLiteral("saved_office_login_") + officeEmail));
    ASSERT_TRUE(pumpUntil([&] { return identifier() == officeEmail; }));
    EXPECT_TRUE(passwordText().isEmpty());
    // An idle page at an unchanged location shows that the row started no sign-in, unlike a row
    // with a stored password.
    EXPECT_FALSE(screen()->isBusy());
    EXPECT_EQ(location(), QStringLiteral("/login"));
}

TEST_F(LoginScreenTest, WithRememberOffAnOfficeSignInForgetsThatLogin)
{
    createMember(officeEmail, QStringLiteral("office"));
    saveOfficeLogin(officeEmail, password);
    openSignIn();
    auto *remember = find<QCheckBox>("rememberOfficeLoginCheck");
    ASSERT_TRUE(remember->isChecked());
    // On the box itself: the row is wider than the box and its label.
    QTest::mouseClick(remember, Qt::LeftButton, {}, QPoint(8, remember->height() / 2));
    ASSERT_FALSE(remember->isChecked());

    // Nothing is typed: with no last e-mail stored, the saved login has already filled both
    // fields.
    click(find<QPushButton>(QStringLiteral("login_primary_button")));

    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/office"); }));
    ASSERT_TRUE(pumpUntil([] {
        OfficeSavedLoginStore store;
        return awaitTask(store.listSavedEmails()).isEmpty();
    }));
    OfficeSavedLoginStore saved;
    EXPECT_FALSE(awaitTask(saved.getPassword(officeEmail)).has_value());
    EXPECT_FALSE(awaitTask(saved.isRememberOfficeLoginEnabled()));
}

TEST_F(LoginScreenTest, ASavedLoginWhosePasswordTheKeychainCannotReadIsNotOffered)
{
    const auto keychain = keychainHoldingTheOfficeLogin();
    // Set before the page opens, so the read made while it lists its logins is the one that fails.
    // Without a readable password no row is built and the form stays empty, and neither the page
    // nor the window shows a message.
    keychain->setFailing(Operation::Read, true);
    openSignIn();

    EXPECT_TRUE(screen()->savedOfficeEmails().isEmpty());
    EXPECT_TRUE(find<QWidget>("savedAccountsPanel")->isHidden());
    EXPECT_EQ(find<QPushButton>(QStringLiteral("saved_office_login_") + officeEmail), nullptr);
    EXPECT_TRUE(identifier().isEmpty());
    EXPECT_TRUE(passwordText().isEmpty());
    EXPECT_EQ(shownMessage().toStdString(), "");
    EXPECT_EQ(screen()->errorText().toStdString(), "");
}

TEST_F(LoginScreenTest, ASavedLoginTheKeychainRefusesWhenChosenIsDroppedWithTheKeychainSentence)
{
    const auto keychain = keychainHoldingTheOfficeLogin();
    LoginPreferencesStore last;
    awaitTask(last.saveLastEmail(QStringLiteral("last@harbour.example")));
    openSignIn();
    ASSERT_EQ(screen()->savedOfficeEmails(), QStringList{officeEmail});

    // The keychain works while the page loads, which is why the row is offered, and refuses reads
    // from here on. The click therefore meets a failure that loading did not, and this time the
    // user is told, in the page's error text.
    keychain->setFailing(Operation::Read, true);
    click(find<QPushButton>(QStringLiteral("saved_office_login_") + officeEmail));

    ASSERT_TRUE(pumpUntil([&] { return !screen()->errorText().isEmpty(); }));
    EXPECT_EQ(screen()->errorText().toStdString(), kKeychainSentence.toStdString());
    EXPECT_TRUE(screen()->savedOfficeEmails().isEmpty());
    EXPECT_TRUE(find<QWidget>("savedAccountsPanel")->isHidden());
    EXPECT_EQ(shownMessage().toStdString(), "");
    EXPECT_EQ(location(), QStringLiteral("/login"));
}

TEST_F(LoginScreenTest, AnOfficeSignInWhoseLoginTheKeychainRefusesStillSignsInAndSaysWhy)
{
    createMember(officeEmail, QStringLiteral("office"));
    auto keychain = std::make_shared<testsupport::GatedSecureStore>();
    // Only writes are refused, so the page loads normally from an empty keychain and the trouble
    // starts when the sign-in tries to keep the login.
    keychain->setFailing(Operation::Write, true);
    platform::PlatformServices::setSecureStore(keychain);
    AppLauncher::installFailureHandler();
    openSignIn();

    signIn(officeEmail, password);

    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/office"); }));
    ASSERT_TRUE(pumpUntil([&] { return !shownMessage().isEmpty(); }));
    EXPECT_EQ(shownMessage().toStdString(), kKeychainSentence.toStdString());
    EXPECT_EQ(AppSession::instance().authState(), SessionAuthState::signedIn);
    // The rest of the sign-in ran: the identifier is remembered, no login is listed that
    // could not sign in.
    LoginPreferencesStore last;
    // This holds although the keychain refuses writes, so remembering the last e-mail does not
    // depend on it.
    EXPECT_EQ(awaitTask(last.getLastEmail()), officeEmail);
    OfficeSavedLoginStore saved;
    EXPECT_TRUE(awaitTask(saved.listSavedEmails()).isEmpty());
}

TEST_F(LoginScreenTest, ASharedDeviceKeepsNoOfficeLogins)
{
    saveOfficeLogin(officeEmail, password);
    LoginPreferencesStore last;
    awaitTask(last.saveLastEmail(officeEmail));
    // Replaces the personal mode from SetUp. It has to be stored before DeviceProfile initializes
    // below, which is done by hand because this case does not start the app.
    setStoredDeviceMode(QStringLiteral("shared"));
    configureClient();
    awaitTask(DeviceProfile::instance().initialize());
    platform::Router router({});
    LoginScreen login(router, QStringLiteral("Signed out on this device."));
    login.show();
    ASSERT_TRUE(testsupport::pumpUntilAtRest());

    EXPECT_TRUE(
        login.findChild<QLineEdit *>(QStringLiteral("login_identifier_field"))->text().isEmpty());
    // These widgets exist on a shared device too and are merely hidden. isHidden() looks at the
    // widget's own state, so a hidden parent alone would not satisfy the check.
    for (const char *hidden : {"savedAccountsPanel", "rememberPanel", "useAnotherAccountButton"}) {
        SCOPED_TRACE(hidden);
        EXPECT_TRUE(login.findChild<QWidget *>(QString::fromLatin1(hidden))->isHidden());
    }
    // The location's message shows while no failure has replaced it.
    EXPECT_EQ(login.errorText(), QStringLiteral("Signed out on this device."));
}

} // namespace
