/*
 * Lays a small set of announcements, with their categories, versions, recipients and receipts,
 * over one workplace. The entry point walks the companies to the first with an office member and
 * at least three drivers, and stops there, whether it seeds it or finds it seeded already.
 * Announcement and version ids are derived from the company id and a short name, so rows can point
 * at one another before they are stored. Categories go in first because announcements need their
 * ids, and the receipts come last.
 */
#include "localbackend/demo_announcements_seed.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include "localbackend/column_values.h"
#include "localbackend/demo_seed_support.h"
#include "localbackend/functions/comms.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_announcements_seed_detail {

// Fixed per workplace, so a second start finds the rows and adds none.
QString announcementSeedId(const QString &companyId, const char *name)
{
    // The namespace of the name-based ids. Changing it changes each derived id, so a workplace
    // seeded before would no longer be recognised and would get a second set.
    static const QUuid kSpace = QUuid::fromString(u"3b7d9e42-8c1a-4f65-b0d3-27a94e6c1f08");
    return QUuid::createUuidV5(kSpace, companyId + QLatin1Char('/') + QString::fromLatin1(name))
        .toString(QUuid::WithoutBraces);
}

// Times are built in UTC and written as ISO text with milliseconds: 4 March 2025 with 7 and 30
// gives 2025-03-04T07:30:00.000Z.
QString announcementSeedTime(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

// Scans the category table for the workplace's row with this key. Gives an empty string when there
// is no such row, which would then be stored as the announcement's category_id.
QString categoryIdOf(const LocalBackend &backend, const QString &companyId, const char *key)
{
    for (const Json &row : backend.rows(QStringLiteral("announcement_categories"))) {
        if (platform::json::stringAt(row, "company_id") == companyId
            && platform::json::stringAt(row, "category_key") == QLatin1String(key))
            return platform::json::stringAt(row, "id");
    }
    return {};
}

struct SeededVersion
{
    // Hashed into the version's id, such as published/v2, so it must be unique within the
    // workplace and must not change.
    const char *name;
    int number;
    const char *title;
    const char *body;
    const char *severity;
    // Set on one version of each announcement; were it set on several, seedAnnouncement would
    // point the announcement at the last of them.
    bool current;
    QString createdAt;
};

struct SeededAnnouncement
{
    const char *name;
    QString categoryId;
    const char *status;
    bool acknowledge;
    std::optional<QString> publishAt;
    std::optional<QString> archivedAt;
    QString createdAt;
    // Must not be empty, as seedAnnouncement reads the last element.
    QList<SeededVersion> versions;
    QStringList onlyDrivers;
};

// Does not look for existing rows, so the caller has to make sure that the set is not there yet.
void seedAnnouncement(LocalBackend &backend, const QString &companyId, const QString &officeId,
                      const SeededAnnouncement &seeded)
{
    const QString id = announcementSeedId(companyId, seeded.name);
    // The announcement row names its current version before that version is stored. This works
    // because the id follows from the version's name; with no version marked current it would stay
    // empty.
    QString currentVersion;
    for (const SeededVersion &version : seeded.versions) {
        if (version.current)
            currentVersion = announcementSeedId(companyId, version.name);
    }
    backend.insertRows(QStringLiteral("announcements"),
                       Json{{"id", id},
                            {"company_id", companyId},
                            {"category_id", seeded.categoryId},
                            {"status", seeded.status},
                            {"publish_at", orNull(seeded.publishAt)},
                            {"requires_acknowledgement", seeded.acknowledge},
                            {"current_version_id", currentVersion},
                            {"archived_at", orNull(seeded.archivedAt)},
                            {"created_by", officeId},
                            {"published_by", seeded.publishAt ? Json(officeId) : Json()},
                            {"created_at", seeded.createdAt},
                            {"updated_at", seeded.versions.back().createdAt}});
    for (const SeededVersion &version : seeded.versions)
        backend.insertRows(QStringLiteral("announcement_versions"),
                           Json{{"id", announcementSeedId(companyId, version.name)},
                                {"company_id", companyId},
                                {"announcement_id", id},
                                {"version_number", version.number},
                                {"title", version.title},
                                {"body", version.body},
                                {"severity", version.severity},
                                {"requires_acknowledgement", seeded.acknowledge},
                                {"is_current", version.current},
                                {"created_by", officeId},
                                {"created_at", version.createdAt}});
    // The scope type and the driver list come from the same field, so they cannot contradict each
    // other: three drivers give selected_drivers with three ids, none gives all_active_drivers
    // with an empty list.
    backend.insertRows(
        QStringLiteral("announcement_recipient_scopes"),
        Json{{"announcement_id", id},
             {"company_id", companyId},
             {"scope_type",
              seeded.onlyDrivers.isEmpty() ? "all_active_drivers" : "selected_drivers"},
             {"driver_ids", platform::json::fromStringList(seeded.onlyDrivers)},
             {"depot_ids", Json::array()},
             {"shift_ids", Json::array()}});
}

void seedWorkplaceAnnouncements(LocalBackend &backend, const QDate &today, const QString &companyId,
                                const QString &officeId, const QStringList &drivers)
{
    // Has to come before the lookups of general, operations and safety, which read the category
    // table.
    functions::ensureBuiltinAnnouncementCategories(backend, companyId);
    const QString depotNotices = announcementSeedId(companyId, "category/depot-notices");
    backend.insertRows(QStringLiteral("announcement_categories"),
                       Json{{"id", depotNotices},
                            {"company_id", companyId},
                            {"category_key", "depot_notices"},
                            {"name", "Depot notices"},
                            {"description", "Changes at a depot that every driver must confirm."},
                            {"default_severity", "important"},
                            {"default_requires_acknowledgement", true},
                            {"is_builtin", false},
                            {"display_order", 10}});
    const QString general = categoryIdOf(backend, companyId, "general");
    const QString operations = categoryIdOf(backend, companyId, "operations");
    const QString safety = categoryIdOf(backend, companyId, "safety");
    const QDate yesterday = today.addDays(-1);
    // This morning's notice, or yesterday morning's while this morning's is still to come.
    const QDate noticeDay
        = demo_seed::pastOccurrence(QDateTime(today, QTime(8, 10), QTimeZone::utc()),
                                    demo_seed::storyNow(backend, today))
              .date();

    seedAnnouncement(backend, companyId, officeId,
                     {"draft",
                      general,
                      "draft",
                      false,
                      std::nullopt,
                      std::nullopt,
                      announcementSeedTime(noticeDay, 8, 10),
                      {{"draft/v1", 1, "Christmas rota requests",
                        "Send your Christmas and New Year availability to the office by Friday.",
                        "info", true, announcementSeedTime(noticeDay, 8, 10)}},
                      {}});
    // Written yesterday at 15:00 and due at 07:00 three days from today. published_by is filled
    // already, because it depends on a publish time being set and not on that time having passed.
    seedAnnouncement(
        backend, companyId, officeId,
        {"scheduled",
         operations,
         "scheduled",
         false,
         announcementSeedTime(today.addDays(3), 7),
         std::nullopt,
         announcementSeedTime(yesterday, 15),
         {{"scheduled/v1", 1, "New fuel cards from Monday",
           "Your new fuel card is in your pigeonhole. The old cards stop working on Monday.",
           "important", true, announcementSeedTime(yesterday, 15)}},
         {}});
    // The first version is written at 07:00 and published at 07:30; the second, written at 12:00,
    // is the current one. Only this announcement names its recipients.
    seedAnnouncement(
        backend, companyId, officeId,
        {"published",
         depotNotices,
         "published",
         true,
         announcementSeedTime(yesterday, 7, 30),
         std::nullopt,
         announcementSeedTime(yesterday, 7),
         {{"published/v2", 2, "North yard gate closed until Friday",
           "The north yard gate is closed for resurfacing until Friday. Use the south gate and "
           "keep to 5 mph in the yard.",
           "urgent", true, announcementSeedTime(yesterday, 12)},
          {"published/v1", 1, "North yard gate closed",
           "The north yard gate is closed for resurfacing. Use the south gate.", "urgent", false,
           announcementSeedTime(yesterday, 7)}},
         drivers.mid(0, 3)});
    seedAnnouncement(backend, companyId, officeId,
                     {"critical",
                      safety,
                      "published",
                      false,
                      announcementSeedTime(yesterday, 16, 30),
                      std::nullopt,
                      announcementSeedTime(yesterday, 16, 20),
                      {{"critical/v1", 1, "Black ice on the A27 tomorrow morning",
                        "Gritters are out overnight but expect black ice on the A27 and the yard "
                        "before 9:00. Allow extra time and report any slip on site.",
                        "critical", true, announcementSeedTime(yesterday, 16, 20)}},
                      {}});
    // The dates are offsets from today: with today at 31 March 2025 it is written on 18 February,
    // published on 19 February and archived on 1 March.
    seedAnnouncement(
        backend, companyId, officeId,
        {"archived",
         safety,
         "archived",
         false,
         announcementSeedTime(today.addDays(-40), 8),
         announcementSeedTime(today.addDays(-30), 17),
         announcementSeedTime(today.addDays(-41), 16),
         {{"archived/v1", 1, "Hi-vis jackets on site",
           "Wear your hi-vis jacket whenever you are out of the cab on a customer's site.", "info",
           true, announcementSeedTime(today.addDays(-41), 16)}},
         {}});

    // Of the three drivers the published one went to, the first has read it and the second has
    // acknowledged it.
    const QString published = announcementSeedId(companyId, "published");
    // Receipts name the second version, so the viewing times from 13:00 on lie after its creation
    // at 12:00.
    const QString current = announcementSeedId(companyId, "published/v2");
    // Builds one driver's receipt. The viewing times are always set; the acknowledgement time and
    // the wording confirmed are set together or both left null.
    const auto receipt = [&](const QString &driver, bool acknowledged) {
        return Json{{"company_id", companyId},
                    {"announcement_id", published},
                    {"announcement_version_id", current},
                    {"driver_id", driver},
                    {"first_viewed_at", announcementSeedTime(yesterday, 13)},
                    {"last_viewed_at", announcementSeedTime(yesterday, 13, 5)},
                    {"acknowledged_at",
                     acknowledged ? Json(announcementSeedTime(yesterday, 13, 6)) : Json()},
                    {"acknowledgement_wording_snapshot",
                     acknowledged ? Json("I confirm that I have read and understood this "
                                         "announcement.")
                                  : Json()}};
    };
    if (drivers.size() >= 2)
        backend.insertRows(
            QStringLiteral("announcement_receipts"),
            Json::array({receipt(drivers.at(0), false), receipt(drivers.at(1), true)}));
}

} // namespace demo_announcements_seed_detail

void seedDemoAnnouncements(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_announcements_seed_detail;
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        QString officeId;
        QStringList drivers;
        // Row order matters here: it decides which three drivers get the published notice, which
        // two have receipts, and which office member becomes the author.
        for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
            if (platform::json::stringAt(membership, "company_id") != companyId)
                continue;
            const QString role = platform::json::stringAt(membership, "role");
            const QString user = platform::json::stringAt(membership, "user_id");
            if (role == QLatin1String("driver"))
                drivers.append(user);
            else if (role == QLatin1String("office") && officeId.isEmpty())
                officeId = user;
        }
        // The published notice goes to three named drivers and each announcement needs an author;
        // a workplace without them is passed over for the next one.
        if (officeId.isEmpty() || drivers.size() < 3)
            continue;
        // The draft is the first announcement written, so its id stands for the whole set. The id
        // holds no date, so starting on a later day adds nothing and the dates stay those of the
        // first seeding.
        const QString draftId = d::announcementSeedId(companyId, "draft");
        for (const Json &row : backend.rows(QStringLiteral("announcements"))) {
            // Ends the whole function: going on to the next company could seed a second workplace
            // on the second start.
            if (platform::json::stringAt(row, "id") == draftId)
                return;
        }
        d::seedWorkplaceAnnouncements(backend, today, companyId, officeId, drivers);
        return;
    }
}

} // namespace localbackend
