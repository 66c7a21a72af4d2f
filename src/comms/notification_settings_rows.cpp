/*
 * Converts the office notification settings between one flat JSON row and a struct with three
 * nested stages. Reader and writer each spell out the stage column suffixes, so a renamed or added
 * column has to be changed in both _missedAttendanceStageFromRow and writeStage. The reader fills
 * gaps with fallbacks and the writer sends every column, so a value filled in on reading is stored
 * by the next save.
 */
#include "comms/notification_settings_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"
#include "platform/time/clock.h"

namespace SupabaseRowMappers {

namespace {

MissedAttendanceStageSettings _missedAttendanceStageFromRow(const Json &row, const QString &prefix)
{
    // Joins prefix and suffix, so "stage_2" and "_push_enabled" give "stage_2_push_enabled". The
    // returned byte array is a temporary: its constData() is valid only within the statement that
    // makes it and must not be kept in a variable.
    const auto columnOf = [&prefix](const char *suffix) { return (prefix + suffix).toUtf8(); };
    MissedAttendanceStageSettings stage;
    stage.delayMinutes
        = StrictColumns::tolerantInt32(row, columnOf("_delay_minutes").constData()).value_or(0);
    stage.pushEnabled
        = StrictColumns::tolerantBool(row, columnOf("_push_enabled").constData(), false);
    stage.emailEnabled
        = StrictColumns::tolerantBool(row, columnOf("_email_enabled").constData(), false);
    stage.smsEnabled
        = StrictColumns::tolerantBool(row, columnOf("_sms_enabled").constData(), false);
    return stage;
}

// Each element's text form, empty texts dropped. Null elements are dropped too: their text
// form "null" would otherwise become a recipient and be written back on the next save.
QStringList _stringList(const Json &value)
{
    // A missing list and a value that is not an array both read as an empty list, so after a save
    // the two can no longer be told apart.
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        if (element.is_null())
            continue;
        const QString text = platform::json::textForm(element);
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// Adds the four columns of one stage to the caller's row and leaves the other keys as they are.
// The prefix becomes a std::string because two C strings cannot be joined with +.
void writeStage(Json &row, const char *prefix, const MissedAttendanceStageSettings &stage)
{
    const std::string p(prefix);
    row[p + "_delay_minutes"] = stage.delayMinutes;
    row[p + "_push_enabled"] = stage.pushEnabled;
    row[p + "_email_enabled"] = stage.emailEnabled;
    row[p + "_sms_enabled"] = stage.smsEnabled;
}

} // namespace

OfficeNotificationSettings officeNotificationSettingsFromRow(const Json &row)
{
    OfficeNotificationSettings settings;
    settings.companyId = idText(platform::json::valueAt(row, "company_id"));
    // Checked before the other columns are read, because the writer puts this id into the row it
    // sends and settings without it would belong to no workplace.
    if (settings.companyId.isEmpty())
        throw platform::StateError(
            QStringLiteral("office_notification_settings.company_id is missing."));
    const std::optional<qint64> grace = StrictColumns::tolerantInt(row, "grace_period_minutes");
    // The test is for presence, not for the value: a stored 0 stays 0 and only a column that gives
    // no number becomes 10.
    settings.gracePeriodMinutes = grace ? static_cast<int>(*grace) : 10;
    settings.stage1 = _missedAttendanceStageFromRow(row, QStringLiteral("stage_1"));
    settings.stage2 = _missedAttendanceStageFromRow(row, QStringLiteral("stage_2"));
    settings.stage3 = _missedAttendanceStageFromRow(row, QStringLiteral("stage_3"));
    settings.officeEmail = textOrNull(row, "office_email");
    settings.officeMobile = textOrNull(row, "office_mobile");
    settings.additionalEmails = _stringList(platform::json::valueAt(row, "additional_emails"));
    settings.additionalMobiles = _stringList(platform::json::valueAt(row, "additional_mobiles"));
    return settings;
}

Json officeNotificationSettingsToRow(const OfficeNotificationSettings &settings)
{
    Json row = Json::object();
    row["company_id"] = settings.companyId;
    row["grace_period_minutes"] = settings.gracePeriodMinutes;
    writeStage(row, "stage_1", settings.stage1);
    writeStage(row, "stage_2", settings.stage2);
    writeStage(row, "stage_3", settings.stage3);
    // Only the two single contacts are trimmed here, so "  " goes out as null; the entries of the
    // additional lists are passed on without trimming.
    row["office_email"] = StrictColumns::orNull(nullableTrimmed(settings.officeEmail));
    row["office_mobile"] = StrictColumns::orNull(nullableTrimmed(settings.officeMobile));
    row["additional_emails"] = platform::json::fromStringList(settings.additionalEmails);
    row["additional_mobiles"] = platform::json::fromStringList(settings.additionalMobiles);
    row["updated_at"] = instantText(platform::Clock::nowUtc());
    return row;
}

} // namespace SupabaseRowMappers
