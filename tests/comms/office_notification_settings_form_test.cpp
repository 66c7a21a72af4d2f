/*
 * Exercises the conversion between stored notification settings and the texts a form edits, in
 * both directions. textsOf() turns settings into strings, and draft() lays those strings over a
 * base, keeping the base for what the form does not show and for numbers it cannot read. A draft
 * is not yet validated, so it may hold values that saving would refuse. The last test covers the
 * separate question of whether a contact is good enough to receive a test message.
 */
#include "comms/office_notification_settings_form.h"

#include <gtest/gtest.h>

namespace office_notification_settings_form_test {

// Every value shown in the form is set, and the three stages differ in delay and in their
// switches, so a mixed-up or lost field shows in a comparison of whole settings.
OfficeNotificationSettings storedFormSettings()
{
    OfficeNotificationSettings settings = OfficeNotificationSettings::defaults("c-1");
    settings.gracePeriodMinutes = 12;
    settings.stage1 = {3, true, false, true};
    settings.stage2 = {8, false, true, false};
    settings.stage3 = {25, true, true, true};
    settings.officeEmail = QStringLiteral("desk@alpha.example");
    settings.officeMobile = QStringLiteral("07700 900123");
    settings.additionalEmails
        = {QStringLiteral("a@alpha.example"), QStringLiteral("b@alpha.example")};
    settings.additionalMobiles = {QStringLiteral("07700 900456")};
    return settings;
}

TEST(OfficeNotificationSettingsForm, TheFormShowsNumbersInDecimalAndListsOnePerLine)
{
    const OfficeNotificationSettingsFormTexts texts
        = OfficeNotificationSettingsForm::textsOf(storedFormSettings());
    EXPECT_EQ(texts,
              (OfficeNotificationSettingsFormTexts{
                  "12", "3", "8", "25", "desk@alpha.example", "07700 900123",
                  "a@alpha.example\nb@alpha.example", "07700 900456"}));
    // Read back unchanged, the form gives the settings it came from.
    EXPECT_EQ(OfficeNotificationSettingsForm::draft(storedFormSettings(), texts),
              storedFormSettings());
    // An empty list becomes an empty text, not a line break.
    EXPECT_EQ(OfficeNotificationSettingsForm::textsOf(OfficeNotificationSettings::defaults("c"))
                  .additionalEmails,
              QString());
}

TEST(OfficeNotificationSettingsForm, TheDraftReadsTheTextsOverTheBase)
{
    using Texts = OfficeNotificationSettingsFormTexts;
    const OfficeNotificationSettings base = storedFormSettings();
    // Each case starts from texts that match the base and changes a few of them, so a difference
    // in the draft can come only from those changes.
    const Texts typed = OfficeNotificationSettingsForm::textsOf(base);
    const auto with = [](Texts texts, auto change) {
        change(texts);
        return texts;
    };
    // Captures the base by reference but copies it before the change, so the cases cannot affect
    // one another.
    const auto expected = [&base](auto change) {
        OfficeNotificationSettings settings = base;
        change(settings);
        return settings;
    };
    const struct
    {
        const char *name;
        Texts texts;
        OfficeNotificationSettings draft;
    } cases[] = {
        {"letters keep the previous delay", with(typed, [](Texts &t) { t.stage2Delay = "ten"; }),
         base},
        {"nothing keeps the previous grace", with(typed, [](Texts &t) { t.grace = "  "; }), base},
        {"a fraction is not a whole number", with(typed, [](Texts &t) { t.stage3Delay = "2.5"; }),
         base},
        {"hexadecimal is not decimal", with(typed, [](Texts &t) { t.stage1Delay = "0x10"; }), base},
        {"too large for a number keeps the previous",
         with(typed, [](Texts &t) { t.grace = "99999999999"; }), base},
        {"a sign is allowed, and white space around the number",
         with(typed,
              [](Texts &t) {
                  // Signs and surrounding white space are accepted: " -5 " gives -5, "+4" gives 4
                  // and "\t30\n" gives 30. The negative grace period is kept as typed, because
                  // refusing it is the validator's task and not the draft's.
                  t.grace = " -5 ";
                  t.stage1Delay = "+4";
                  t.stage3Delay = "\t30\n";
              }),
         expected([](OfficeNotificationSettings &s) {
             s.gracePeriodMinutes = -5;
             s.stage1.delayMinutes = 4;
             s.stage3.delayMinutes = 30;
         })},
        {"emptied contacts clear",
         with(typed,
              [](Texts &t) {
                  // Blank contact texts clear the stored value, unlike blank number texts, which
                  // keep the previous one. A user can remove a contact this way, while a number
                  // always has some value.
                  t.officeEmail = "   ";
                  t.officeMobile = "";
              }),
         expected([](OfficeNotificationSettings &s) {
             // The expected contacts are absent, not empty strings; the two would compare as
             // different.
             s.officeEmail.reset();
             s.officeMobile.reset();
         })},
        {"contacts are trimmed",
         with(typed, [](Texts &t) { t.officeEmail = "  ops@alpha.example "; }),
         expected([](OfficeNotificationSettings &s) { s.officeEmail = "ops@alpha.example"; })},
        {"lines trimmed, empties dropped, order and duplicates kept",
         with(typed,
              [](Texts &t) {
                  // The text splits into five lines, two of them empty once trimmed. The three
                  // others stay in typed order, and the repeated address is not merged.
                  t.additionalEmails
                      = " z@alpha.example \r\n\r\n\n a@alpha.example\nz@alpha.example";
                  // Line breaks alone leave no entries, so the stored list is emptied and not
                  // kept.
                  t.additionalMobiles = "\n\n";
              }),
         expected([](OfficeNotificationSettings &s) {
             s.additionalEmails = {"z@alpha.example", "a@alpha.example", "z@alpha.example"};
             s.additionalMobiles.clear();
         })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Whole settings are compared, so the stage switches, which have no text in the form, must
        // come through from the base unchanged.
        EXPECT_EQ(OfficeNotificationSettingsForm::draft(base, c.texts), c.draft);
    }
}

TEST(OfficeNotificationSettingsForm, WithoutABaseTheDraftStartsFromTheDefaultsOfNoCompany)
{
    // The other texts stay empty, so just the grace period is read from the form and the delays
    // fall back to the defaults.
    OfficeNotificationSettingsFormTexts texts;
    texts.grace = QStringLiteral("15");
    OfficeNotificationSettings expected = OfficeNotificationSettings::defaults(QString());
    expected.gracePeriodMinutes = 15;
    EXPECT_EQ(OfficeNotificationSettingsForm::draft(std::nullopt, texts), expected);
}

TEST(OfficeNotificationSettingsForm, TestsGoOnlyToAValidTrimmedContact)
{
    // The contact of a case goes into both the e-mail and the mobile field, so one row shows that
    // an address does not pass as a number and a number not as an address. "desk@alpha" fails for
    // lack of a dot in its domain, and "1 2 3 4 5 6" for having too few digits.
    const struct
    {
        const char *contact;
        bool email;
        bool sms;
    } cases[] = {
        {" desk@alpha.example ", true, false},
        {"desk@alpha", false, false},
        {" 07700 900123 ", false, true},
        {"1 2 3 4 5 6", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.contact);
        OfficeNotificationSettings settings = OfficeNotificationSettings::defaults("c-1");
        settings.officeEmail = QString::fromUtf8(c.contact);
        settings.officeMobile = QString::fromUtf8(c.contact);
        EXPECT_EQ(OfficeNotificationSettingsForm::canTestEmail(settings), c.email);
        EXPECT_EQ(OfficeNotificationSettingsForm::canTestSms(settings), c.sms);
    }
    // The defaults have no usable e-mail, so there is nothing to send a test to.
    EXPECT_FALSE(
        OfficeNotificationSettingsForm::canTestEmail(OfficeNotificationSettings::defaults("c-1")));
}

} // namespace office_notification_settings_form_test
