/*
 * Runs the login page as the phone build shows it and follows the two ways in for newcomers:
 * registering a company and joining a workplace by invite code. Two cases start the whole app and
 * go through to the rows the backend ends up with. The other three build a LoginScreen on a router
 * without routes, which is enough to look at its buttons or to see where it sends the user. The
 * build target has to be set before a page is made, because it decides which entries the page
 * gets.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "account/backend_auth_service.h"
#include "account/email_confirmation_required_exception.h"
#include "account/pending_auth_onboarding_store.h"
#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/target_platform.h"
#include "app/ui/app_theme.h"
#include "app_flow_fixture.h"
#include "devices/device_profile.h"
#include "platform/routing/router.h"
#include "screens/auth/join_workplace_panel.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/office_signup_step.h"
#include "support/backend/auth_test_support.h"

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

const QString kInviteCode = QStringLiteral("QV-HARBOUR7");

// The sign-in page of the phone build (through the build target's test seam), where it also
// registers companies and joins workplaces by invite code.
class LoginSignupTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        setBuildTargetPlatformForTests(TargetPlatform::phone);
        setStoredDeviceMode(QStringLiteral("personal"));
    }

    void TearDown() override
    {
        // Clears the override, which is process-wide and would otherwise make later tests run as a
        // phone build.
        setBuildTargetPlatformForTests(std::nullopt);
        AppFlowFixture::TearDown();
    }

    LoginScreen *screen() const { return page<LoginScreen>(); }

    void openSignIn()
    {
        startApp();
        ASSERT_EQ(location(), AppRoutes::login);
        ASSERT_NE(screen(), nullptr);
    }

    QLineEdit *field(const char *name) const { return find<QLineEdit>(QString::fromLatin1(name)); }

    // Looked up afresh on each call, because the panel goes away with its page. Callers get null
    // when the page has no open join panel.
    JoinWorkplacePanel *joinPanel() const
    {
        return currentPage()->findChild<JoinWorkplacePanel *>(
            QStringLiteral("login_join_workplace_panel"));
    }

    void seedInvite(const QString &email)
    {
        // The invite is for the fixture's own company, whose name the join steps show. Its e-mail
        // and display name are what the account form is filled with later.
        seed(QStringLiteral("driver_invites"),
             Json{{"company_id", company},
                  {"email", email},
                  {"display_name", "Dana Driver"},
                  {"code", kInviteCode}});
    }

    // Types the code on the join panel and continues.
    void enterInviteCode(const QString &code)
    {
        type(QStringLiteral("inviteCodeField"), code);
        click(find<QPushButton>(QStringLiteral("joinPrimaryButton")));
        // A missing panel counts as finished too, since a code that is accepted may take the user
        // off this page.
        ASSERT_TRUE(pumpUntil([&] { return joinPanel() == nullptr || !joinPanel()->isBusy(); }));
    }

    // Works only while the join panel is open, as the label is used without a null check.
    QString stepLine() const { return find<QLabel>(QStringLiteral("joinStepLabel"))->text(); }
};

TEST_F(LoginSignupTest, TheEntriesShowOnThePhoneBuildOnly)
{
    for (const TargetPlatform platform : {TargetPlatform::desktop, TargetPlatform::phone}) {
        SCOPED_TRACE(targetPlatformName(platform).toStdString());
        setBuildTargetPlatformForTests(platform);
        platform::Router router({});
        LoginScreen login(router, std::nullopt);
        const bool shown = platform == TargetPlatform::phone;
        // The page is not shown here, so visibility would say nothing. The check is for existence:
        // on the desktop the two buttons are not created at all.
        for (const char *name : {"registerCompanyEntryButton", "inviteCodeEntryButton"})
            EXPECT_EQ(login.findChild<QPushButton *>(QString::fromLatin1(name)) != nullptr, shown)
                << name;
    }
}

TEST_F(LoginSignupTest, BothEntriesShowTheirWholeLabelOnANarrowPhone)
{
    const QString before = qApp->styleSheet();
    // Font and padding from the style sheet go into a button's size hint, so the widths mean
    // something only under the app's own sheet. The sheet belongs to the whole application, and
    // the previous one is put back at the end.
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    platform::Router router({});
    LoginScreen login(router, std::nullopt);
    login.resize(360, 800);
    login.show();
    // The layout gives the buttons their final width only once the page is shown and its events
    // are handled. A width below the size hint would mean a cut label.
    QApplication::processEvents();
    for (const char *name : {"registerCompanyEntryButton", "inviteCodeEntryButton"}) {
        const auto *entry = login.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_GE(entry->width(), entry->sizeHint().width()) << name;
    }
    qApp->setStyleSheet(before);
}

TEST_F(LoginSignupTest, ARegistrationNeedingConfirmationReturnsToSignInWithTheFieldsKept)
{
    // Has to be set before the registration, so that signing up ends in a request to confirm the
    // address and not in a session.
    backend().setConfirmEmail(true);
    openSignIn();
    click(find<QPushButton>(QStringLiteral("registerCompanyEntryButton")));
    ASSERT_EQ(screen()->step(), LoginScreen::AuthStep::officeSignup);

    // The blanks tell apart what is trimmed and what is kept. The notice and the pending record
    // get owner@harbour-two.example without its leading blanks, while the fields keep both entries
    // exactly as typed. Blanks in the password are part of it and must survive.
    const QString typedEmail = QStringLiteral("  owner@harbour-two.example");
    const QString typedPassword = QStringLiteral(" Secret-with-blanks ");
    type(QStringLiteral("signupNameField"), QStringLiteral("  Robin Marsh "));
    type(QStringLiteral("signupCompanyField"), QStringLiteral(" Harbour Two  "));
    type(QStringLiteral("signupEmailField"), typedEmail);
    type(QStringLiteral("signupPasswordField"), typedPassword);
    click(find<QPushButton>(QStringLiteral("registerCompanyButton")));

    ASSERT_TRUE(pumpUntil([&] { return screen()->step() == LoginScreen::AuthStep::signIn; }));
    EXPECT_EQ(screen()->confirmationText(),
              QStringLiteral("Check your email (owner@harbour-two.example) to verify your "
                             "account. After you confirm, return here and sign in to finish "
                             "company setup."));
    EXPECT_TRUE(screen()->errorText().isEmpty());
    EXPECT_EQ(field("login_identifier_field")->text(), typedEmail);
    EXPECT_EQ(field("loginPasswordField")->text(), typedPassword);
    // The company does not get lost while the user is away confirming: its name and the owner's
    // name wait here, trimmed, until the first sign-in completes the setup.
    PendingAuthOnboardingStore pending;
    EXPECT_EQ(awaitTask(pending.loadOffice()),
              (PendingOfficeOnboarding{"owner@harbour-two.example", "Harbour Two", "Robin Marsh"}));
    // Without an address the notice names the inbox.
    EXPECT_TRUE(EmailConfirmationRequiredException(QString(), EmailConfirmationKind::officeSignup)
                    .userMessage()
                    .startsWith(QStringLiteral("Check your email (your inbox) to verify")));

    // The password was kept as typed: once confirmed, the kept fields sign in and finish setup.
    backend().confirmUser(
        testsupport::authUserIdForEmail(backend(), QStringLiteral("owner@harbour-two.example")));
    click(find<QPushButton>(QStringLiteral("login_primary_button")));
    ASSERT_TRUE(pumpUntil([&] { return location() == AppRoutes::office; }));
    QString created;
    // The company's id is made by the backend, so the row is found by its name. If setup did not
    // run, the id stays empty and the next assertion stops the case.
    for (const Json &row : backend().rows(QStringLiteral("companies"))) {
        if (platform::json::stringAt(row, "name") == QStringLiteral("Harbour Two"))
            created = platform::json::stringAt(row, "id");
    }
    ASSERT_FALSE(created.isEmpty());
    const QString owner
        = testsupport::authUserIdForEmail(backend(), QStringLiteral("owner@harbour-two.example"));
    bool member = false;
    for (const Json &row : backend().rows(QStringLiteral("company_memberships")))
        member = member
            || (platform::json::stringAt(row, "company_id") == created
                && platform::json::stringAt(row, "user_id") == owner
                && platform::json::stringAt(row, "role") == QStringLiteral("office"));
    EXPECT_TRUE(member);
    EXPECT_EQ(AppSession::instance().authState(), SessionAuthState::signedIn);
}

TEST_F(LoginSignupTest, AnInvitesEmailIsReadOnlyAndAnExistingAccountSignsInToJoin)
{
    // The invited address already has an account, in another workplace.
    const QString other = platform::json::stringAt(
        seed(QStringLiteral("companies"), Json{{"name", "Quayside Logistics"}}).front(), "id");
    const QString userId = createUser(driverEmail, password);
    seed(QStringLiteral("profiles"),
         Json{{"id", userId}, {"email", driverEmail}, {"display_name", "Dana Driver"}});
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", other}, {"user_id", userId}, {"role", "driver"}});
    seedInvite(driverEmail);
    openSignIn();
    click(find<QPushButton>(QStringLiteral("inviteCodeEntryButton")));
    ASSERT_NE(joinPanel(), nullptr);
    EXPECT_EQ(stepLine(), QStringLiteral("Enter the invite code from your office."));

    enterInviteCode(QStringLiteral("QV-NOPE"));
    EXPECT_EQ(joinPanel()->errorText(), QStringLiteral("This invite code is not valid."));
    EXPECT_EQ(joinPanel()->step(), JoinWorkplacePanel::JoinWorkplaceStep::enterCode);

    // The blanks around the code have to be dropped, or it would not match the seeded one.
    enterInviteCode(QStringLiteral(" ") + kInviteCode + QStringLiteral(" "));
    ASSERT_EQ(joinPanel()->step(), JoinWorkplacePanel::JoinWorkplaceStep::createAccount);
    EXPECT_EQ(stepLine(), QStringLiteral("Create your PlimSorra account for Harbour Freight."));
    EXPECT_EQ(field("joinEmailField")->text(), driverEmail);
    EXPECT_TRUE(field("joinEmailField")->isReadOnly());
    EXPECT_EQ(field("joinNameField")->text(), QStringLiteral("Dana Driver"));

    type(QStringLiteral("joinPasswordField"), password);
    click(find<QPushButton>(QStringLiteral("joinPrimaryButton")));
    // The account cannot be created because the address is taken, so the panel moves to signing in
    // instead. Waiting for the idle state as well matters, since the same button is clicked again
    // below.
    ASSERT_TRUE(pumpUntil([&] {
        return joinPanel()->step() == JoinWorkplacePanel::JoinWorkplaceStep::signInExisting
            && !joinPanel()->isBusy();
    }));
    EXPECT_EQ(joinPanel()->errorText(),
              QStringLiteral("You already have a PlimSorra account. Sign in to join Harbour "
                             "Freight."));
    EXPECT_EQ(stepLine(), QStringLiteral("Sign in to join Harbour Freight."));
    EXPECT_TRUE(field("joinEmailField")->isReadOnly());
    EXPECT_EQ(field("joinPasswordField")->text(), password);

    click(find<QPushButton>(QStringLiteral("joinPrimaryButton")));
    // Any location other than the login page will do, because the account now belongs to two
    // workplaces. The proof of joining is the membership row: before this, the account belonged
    // only to the other company.
    ASSERT_TRUE(
        pumpUntil([&] { return location() != AppRoutes::login; }, std::chrono::seconds(20)));
    bool joined = false;
    for (const Json &row : backend().rows(QStringLiteral("company_memberships")))
        joined = joined
            || (platform::json::stringAt(row, "user_id") == userId
                && platform::json::stringAt(row, "company_id") == company);
    EXPECT_TRUE(joined);
}

TEST_F(LoginSignupTest, ASignedInAccountRedeemsTheCodeAtOnce)
{
    createMember(officeEmail, QStringLiteral("office"));
    const QString other = platform::json::stringAt(
        seed(QStringLiteral("companies"), Json{{"name", "Quayside Logistics"}}).front(), "id");
    // This invite is for a second company and carries no e-mail, so it is not tied to the account
    // that redeems it.
    seed(QStringLiteral("driver_invites"),
         Json{{"company_id", other}, {"code", kInviteCode}, {"membership_role", "office"}});
    configureClient();
    awaitTask(DeviceProfile::instance().initialize());
    const std::unique_ptr<BackendAuthService> auth = AuthServiceFactory::create();
    // Signs in outside the page, so a session already exists when the page opens. The client and
    // the device profile are set up first, as no app start does it here.
    awaitTask(auth->signInWithEmailAndPassword(officeEmail, password));
    // Drops the calls made by that sign-in, so the log read at the end holds only what followed.
    backend().clearRequestLog();

    platform::Router router({});
    LoginScreen login(router, std::nullopt);
    login.resize(500, 900);
    login.show();
    QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("inviteCodeEntryButton")),
                      Qt::LeftButton);
    auto *panel = login.findChild<JoinWorkplacePanel *>();
    ASSERT_NE(panel, nullptr);
    auto *code = panel->findChild<QLineEdit *>(QStringLiteral("inviteCodeField"));
    QTest::keyClicks(code, kInviteCode);
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("joinPrimaryButton")),
                      Qt::LeftButton);

    // The router starts with an empty location, so any change means the page has navigated. The
    // second wait allows for a stop on the way to the office or the workplace choice.
    ASSERT_TRUE(pumpUntil([&] { return router.currentLocation() != QString(); }))
        << router.currentLocation().toStdString();
    ASSERT_TRUE(pumpUntil([&] {
        return router.currentLocation() == AppRoutes::office
            || router.currentLocation() == AppRoutes::workplace;
    })) << router.currentLocation().toStdString();
    QStringList calls;
    for (const localbackend::LoggedRequest &request : backend().requestLog())
        calls.append(request.path);
    // The code has to be redeemed directly with the existing session. A signup call would mean the
    // page had taken the user through creating an account.
    EXPECT_TRUE(calls.contains(QStringLiteral("/rest/v1/rpc/accept_driver_invite")));
    EXPECT_FALSE(calls.contains(QStringLiteral("/auth/v1/signup")));
}

} // namespace
