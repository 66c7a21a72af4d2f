/*
 * Covers the office's handling of defects: row tint, the statuses offered next, register filters,
 * summary counts, the text of a history event, and the name and media type of a downloaded photo.
 * Cases start from one defect builder and change only the fields that matter to them.
 * Time-dependent cases share a fixed present moment that is handed to the summary, so the results
 * do not depend on the real clock. Statuses and filtered defects are turned into lists of strings
 * before comparison, which makes order part of the expectation.
 */
#include "checks/office_defect_rules.h"

#include <gtest/gtest.h>

#include "checks/check_formatters.h"
#include "checks/office_defect_photo_downloader.h"

namespace office_defect_rules_test {

// The present for the summary cases; every closing, resolving or update time there is an offset
// from it.
const platform::DateTime kNow = platform::DateTime::utc(2025, 3, 14, 12);

// The update time starts at the fixed present, so a case that needs an older one must overwrite
// it. Closing and resolving times are left for the case to set.
Defect defectOf(DefectStatus status, DefectSeverity severity,
                VehicleOperationalStatus vehicle = VehicleOperationalStatus::available)
{
    Defect defect;
    defect.id = QStringLiteral("d1");
    defect.status = status;
    defect.severity = severity;
    defect.vehicleStatus = vehicle;
    defect.updatedAt = kNow;
    return defect;
}

// Comparing labels instead of enum values makes a failed expectation readable, and ties these
// cases to the formatter's wording.
QStringList labelsOf(const QList<DefectStatus> &statuses)
{
    QStringList labels;
    for (const DefectStatus status : statuses)
        labels.append(DefectFormatters::statusLabel(status));
    return labels;
}

TEST(OfficeDefectRules, TintsCriticalOpenAndOutOfServiceRedAndMajorAmberWhateverItsStatus)
{
    // Held as optionals so that they can share a table column with the rows that expect no tint.
    const std::optional<DefectTint> red = DefectTint{AppPaletteArgb::red, 0.06};
    const std::optional<DefectTint> amber = DefectTint{AppPaletteArgb::amber, 0.08};
    struct Case
    {
        const char *name;
        Defect defect;
        std::optional<DefectTint> tint;
    };
    // A vehicle out of service gives red even to a closed or minor defect. Without that, critical
    // is red only until it is closed and then gets no tint, whereas major stays amber after
    // closing. A merely restricted vehicle adds nothing.
    const Case cases[] = {
        {"critical open", defectOf(DefectStatus::acknowledged, DefectSeverity::critical), red},
        {"critical closed", defectOf(DefectStatus::closed, DefectSeverity::critical), std::nullopt},
        {"critical closed, vehicle out",
         defectOf(DefectStatus::closed, DefectSeverity::critical,
                  VehicleOperationalStatus::outOfService),
         red},
        {"minor, vehicle out",
         defectOf(DefectStatus::open, DefectSeverity::minor,
                  VehicleOperationalStatus::outOfService),
         red},
        {"major closed", defectOf(DefectStatus::closed, DefectSeverity::major), amber},
        {"minor restricted",
         defectOf(DefectStatus::open, DefectSeverity::minor, VehicleOperationalStatus::restricted),
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfficeDefectRules::surfaceTint(c.defect), c.tint);
    }
}

TEST(OfficeDefectRules, StatusOptionsAreTheLifecycleMovesOtherThanStayingPut)
{
    struct Case
    {
        DefectStatus from;
        QStringList options;
    };
    // The offered moves depend on the starting status: a closed defect can go to two others, an
    // open one to seven.
    const Case cases[] = {
        {DefectStatus::closed, {QStringLiteral("Reported"), QStringLiteral("In progress")}},
        {DefectStatus::verified, {QStringLiteral("In progress"), QStringLiteral("Closed")}},
        {DefectStatus::open,
         {QStringLiteral("Reviewed"), QStringLiteral("Assigned"), QStringLiteral("Acknowledged"),
          QStringLiteral("In progress"), QStringLiteral("Awaiting parts"),
          QStringLiteral("Rectified"), QStringLiteral("Closed")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(DefectFormatters::statusLabel(c.from).toStdString());
        EXPECT_EQ(labelsOf(OfficeDefectRules::statusOptions(c.from)), c.options);
    }
}

TEST(OfficeDefectRules, FiltersCombineAndTheSearchRunsAcrossTheJoinedFields)
{
    // The two defects differ in status, severity, vehicle and text, so each single filter can pick
    // out exactly one of them. Only this one has a reporter, which the last search case relies on.
    Defect brakes = defectOf(DefectStatus::open, DefectSeverity::major);
    brakes.id = QStringLiteral("brakes");
    brakes.vehicleId = QStringLiteral("van-1");
    brakes.vehicleRegistrationSnapshot = QStringLiteral("AB12 CDE");
    brakes.description = QStringLiteral("Brake light out");
    brakes.category = QStringLiteral("Lights");
    brakes.reportedByNameSnapshot = QStringLiteral("Amy Driver");
    Defect tyre = defectOf(DefectStatus::closed, DefectSeverity::critical);
    tyre.id = QStringLiteral("tyre");
    tyre.vehicleId = QStringLiteral("van-2");
    tyre.vehicleRegistrationSnapshot = QStringLiteral("XY34 ZZZ");
    tyre.description = QStringLiteral("Tyre cut");
    tyre.category = QStringLiteral("Tyres");
    const QList<Defect> all{brakes, tyre};
    struct Case
    {
        const char *name;
        DefectRegisterFilter filter;
        QStringList ids;
    };
    // Filters must all match: open fits one defect and van-2 the other, so together they find
    // none. The search ignores case and outer blanks. "cde brake" runs from the end of "AB12 CDE"
    // into "Brake light out", so it is found only if registration and description are joined in
    // that order with a blank between; "cut tyres" does the same for description and category.
    const Case cases[] = {
        {"no filter", {}, {QStringLiteral("brakes"), QStringLiteral("tyre")}},
        {"status", {.status = DefectStatus::closed}, {QStringLiteral("tyre")}},
        {"severity", {.severity = DefectSeverity::major}, {QStringLiteral("brakes")}},
        {"vehicle", {.vehicleId = QStringLiteral("van-2")}, {QStringLiteral("tyre")}},
        {"status and vehicle disagree",
         {.status = DefectStatus::open, .vehicleId = QStringLiteral("van-2")},
         {}},
        {"capitals with blanks",
         {.search = QStringLiteral("  BRAKE  ")},
         {QStringLiteral("brakes")}},
        {"registration end into description",
         {.search = QStringLiteral("cde brake")},
         {QStringLiteral("brakes")}},
        {"description into category",
         {.search = QStringLiteral("cut tyres")},
         {QStringLiteral("tyre")}},
        {"reporter is not searched", {.search = QStringLiteral("amy")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ids;
        for (const Defect &defect : OfficeDefectRules::applyFilters(all, c.filter))
            ids.append(defect.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(OfficeDefectRules, SummaryCountsOpenCriticalOutOfServiceAwaitingAndRecentlyResolved)
{
    struct Case
    {
        const char *name;
        Defect defect;
        DefectRegisterSummary counts;
    };
    // 7 × 86,400 + 23 × 3,600 is 687,600 seconds, just short of eight days. It counts as recent
    // while exactly eight days does not, so the limit is seven whole elapsed days, not seven times
    // 24 hours.
    Defect closedRecently = defectOf(DefectStatus::closed, DefectSeverity::critical);
    closedRecently.closedAt = kNow.addSeconds(-(7 * 86'400 + 23 * 3600));
    Defect closedLongAgo = defectOf(DefectStatus::closed, DefectSeverity::minor);
    closedLongAgo.closedAt = kNow.addDays(-8);
    // Neither a closing nor a resolving time is set here, so the update two days ago decides.
    Defect repairedByUpdate = defectOf(DefectStatus::repaired, DefectSeverity::minor);
    repairedByUpdate.updatedAt = kNow.addDays(-2);
    // The closing time has to win: by the resolving time this would be 30 days old and drop out,
    // by the closing time it is one day old and counts.
    Defect closedLateButResolvedEarly = defectOf(DefectStatus::closed, DefectSeverity::minor);
    closedLateButResolvedEarly.resolvedAt = kNow.addDays(-30);
    closedLateButResolvedEarly.closedAt = kNow.addDays(-1);
    // A time ahead of the present still counts as recent, for example when clocks disagree.
    Defect resolvedInFuture = defectOf(DefectStatus::repaired, DefectSeverity::minor);
    resolvedInFuture.resolvedAt = kNow.addDays(2);
    // Critical, out of service and updated at the present moment, yet expected in none of the
    // counts: it is the verified status that keeps it out, not its age.
    Defect verified = defectOf(DefectStatus::verified, DefectSeverity::critical,
                               VehicleOperationalStatus::outOfService);
    // One defect can raise several counts at once. Counts not named in a row keep their defaults,
    // so each row also checks that nothing else went up.
    const Case cases[] = {
        {"critical open, vehicle out",
         defectOf(DefectStatus::open, DefectSeverity::critical,
                  VehicleOperationalStatus::outOfService),
         {.open = 1, .critical = 1, .outOfService = 1}},
        {"awaiting parts",
         defectOf(DefectStatus::awaitingParts, DefectSeverity::minor),
         {.open = 1, .awaitingRepair = 1}},
        {"closed 7 days 23 hours ago", closedRecently, {.resolvedRecently = 1}},
        {"closed 8 days ago", closedLongAgo, {}},
        {"repaired, judged by its update", repairedByUpdate, {.resolvedRecently = 1}},
        {"closing time before resolving time", closedLateButResolvedEarly, {.resolvedRecently = 1}},
        {"resolved in the future", resolvedInFuture, {.resolvedRecently = 1}},
        {"verified counts nowhere", verified, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each defect is summarised alone, so a wrong count points to a single rule.
        EXPECT_EQ(OfficeDefectRules::summarize({c.defect}, kNow), c.counts);
    }
}

TEST(OfficeDefectRules, EventDetailJoinsTheActorTheChangeAndTheNotes)
{
    struct Case
    {
        const char *name;
        DefectEvent event;
        QString detail;
    };
    const auto event = [](const char *actor, std::optional<QString> before,
                          std::optional<QString> after, std::optional<QString> notes) {
        DefectEvent value;
        value.actorNameSnapshot = QString::fromUtf8(actor);
        value.previousValue = std::move(before);
        value.newValue = std::move(after);
        value.notes = std::move(notes);
        return value;
    };
    // The change appears when either value is present, with a dash for the absent one. The notes
    // bring their own separator, so a note without an actor begins with " · ".
    const Case cases[] = {
        {"previous value only", event("Olive", QStringLiteral("minor"), {}, {}),
         QStringLiteral("Olive · minor → —")},
        {"both values and notes",
         event("Olive", QStringLiteral("open"), QStringLiteral("repaired"),
               QStringLiteral("New bulb")),
         QStringLiteral("Olive · open → repaired · New bulb")},
        {"no actor, no change", event("", {}, {}, {}), QString()},
        {"no actor, a note", event("", {}, {}, QStringLiteral("Seen")), QStringLiteral(" · Seen")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfficeDefectRules::eventDetail(c.event), c.detail);
    }
}

TEST(OfficeDefectPhotoDownloader, SuggestsABareFileNameAndTheStoredMediaType)
{
    struct Case
    {
        const char *name;
        const char *fileName;
        const char *contentType;
        const char *suggested;
        const char *mediaType;
    };
    // A stored name is trimmed, cut to the part after the last slash or backslash, and stripped of
    // control characters. If that leaves nothing usable, as with " " or "..", a name is built from
    // the attachment's id and an extension chosen by media type, with jpg for an unknown one. A
    // kept name gets no extension added, so " tyre " stays "tyre" despite being a png. The media
    // type is returned with its stored capitals, though the choice of extension ignores case; an
    // empty one becomes image/jpeg.
    const Case cases[] = {
        {"nothing stored", "", "", "defect-photo-p1.jpg", "image/jpeg"},
        {"upper-case png", "", "IMAGE/PNG", "defect-photo-p1.png", "IMAGE/PNG"},
        {"webp", "", "image/webp", "defect-photo-p1.webp", "image/webp"},
        {"heic", " ", "image/heic", "defect-photo-p1.heic", "image/heic"},
        {"unknown type", "", "application/octet-stream", "defect-photo-p1.jpg",
         "application/octet-stream"},
        {"name without extension", " tyre ", "image/png", "tyre", "image/png"},
        {"folders cut off", "../../etc/photo_0.jpg", "image/jpeg", "photo_0.jpg", "image/jpeg"},
        {"backslashes cut off", "C:\\Users\\x\\wheel.png", "image/png", "wheel.png", "image/png"},
        {"only a parent step", "..", "image/gif", "defect-photo-p1.gif", "image/gif"},
        {"control characters", "a\nb\tc.jpg", "", "abc.jpg", "image/jpeg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefectAttachment attachment;
        // This id is what appears in the built names, as in "defect-photo-p1.jpg".
        attachment.id = QStringLiteral("p1");
        attachment.fileName = QString::fromUtf8(c.fileName);
        attachment.contentType = QString::fromUtf8(c.contentType);
        EXPECT_EQ(OfficeDefectPhotoDownloader::downloadFilename(attachment),
                  QString::fromUtf8(c.suggested));
        EXPECT_EQ(OfficeDefectPhotoDownloader::mimeType(attachment),
                  QString::fromUtf8(c.mediaType));
    }
}

} // namespace office_defect_rules_test
