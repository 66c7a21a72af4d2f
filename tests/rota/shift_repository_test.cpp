/*
 * Exercises the shift repository against a local backend: storing, cancelling, listing and
 * deleting shifts, and saving the note presets that go with them. The active workplace comes from
 * the signed-in session and not from the objects passed in, so a second workplace is seeded to
 * show that its id and rows have no influence. Other tests set a function's answer to check how
 * entries are filtered, or look at the sent requests to see that a refused call stays local.
 */
#include "rota/supabase_shift_repository.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "rota/shift_note_calendar_color.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace shift_repository_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::stateFailureOf;

// A workplace the signed-in user is not working in. Tests put this id into shifts and rows that
// the repository must overrule or leave alone.
const QString kOtherCompany = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");
const QString kGenericSave = QStringLiteral("Unable to save. Check the details and try again.");
const QString kOfficeOnly = QStringLiteral("Office access is required for this operation.");

class ShiftRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    // The base class has to set up the backend before a row can be seeded into it.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        seed(QStringLiteral("companies"), Json{{"id", kOtherCompany}, {"name", "Bravo Freight"}});
    }

    // Builds an eight-hour shift without an id: a start at 06:00 ends at 14:00. Tests that update
    // an existing row set the id themselves.
    Shift shiftFor(const QString &driverId, const DateTime &start)
    {
        Shift shift;
        shift.companyId = kOtherCompany; // the repository must not trust this
        shift.driverId = driverId;
        shift.driverNameSnapshot = QStringLiteral("Amy Driver");
        shift.scheduledStart = start;
        shift.scheduledEnd = start.addSeconds(8 * 3600);
        return shift;
    }

    // Answers a null Json when no row has the id. The deletion test relies on that to see that the
    // row is gone.
    Json storedRow(const QString &table, const QString &id)
    {
        for (const Json &row : backend().rows(table)) {
            if (platform::json::stringAt(row, "id") == id)
                return row;
        }
        return Json();
    }

    // Places the row directly and not through upsertShiftNotePreset, so a test can choose the key
    // and order freely and can add rows to another workplace. The colour is the same for these
    // rows, which lets later checks tell a kept colour from a cleared one.
    Json seedPreset(const char *name, const char *key, bool active, int order,
                    const QString &companyId = kCompany)
    {
        return seed(QStringLiteral("shift_note_presets"),
                    Json{{"company_id", companyId},
                         {"name", name},
                         {"note_key", key},
                         {"active", active},
                         {"display_order", order},
                         {"calendar_color", "#12AB34"}})
            .front();
    }

    const DateTime monday = DateTime::utc(2025, 3, 3, 6, 0);
    SupabaseShiftRepository repository{CompanyScope()};
};

TEST_F(ShiftRepositoryTest, CreateAndUpdateStoreTheShiftUnderTheActiveWorkplace)
{
    const Shift created = awaitTask(repository.createShift(shiftFor(amy, monday)));
    EXPECT_FALSE(created.id.isEmpty());
    EXPECT_EQ(created.companyId, kCompany);
    EXPECT_EQ(
        platform::json::stringAt(storedRow(QStringLiteral("shifts"), created.id), "company_id"),
        kCompany);

    Shift changed = created;
    // The update gets the wrong workplace again, because a caller could change the field on a
    // shift it has read. The stored value must still win.
    changed.companyId = kOtherCompany;
    changed.notes = QStringLiteral("Late Run");
    const Shift updated = awaitTask(repository.updateShift(changed));
    EXPECT_EQ(updated.id, created.id);
    EXPECT_EQ(updated.companyId, kCompany);
    EXPECT_EQ(updated.notes, QStringLiteral("Late Run"));
    EXPECT_TRUE(updated.updatedAt.has_value());
}

TEST_F(ShiftRepositoryTest, UpdatingAShiftOfAnotherWorkplaceFailsWithTheSaveSentence)
{
    Json row = Json{{"company_id", kOtherCompany},
                    {"driver_id", amy},
                    {"scheduled_start", "2025-03-03T06:00:00Z"},
                    {"scheduled_end", "2025-03-03T14:00:00Z"}};
    const Json foreign = seed(QStringLiteral("shifts"), row).front();
    Shift shift = shiftFor(amy, monday);
    // The id is real but belongs to a row of the other workplace. The update must treat it as not
    // found, and the check below confirms that the row was not taken over.
    shift.id = platform::json::stringAt(foreign, "id");
    EXPECT_EQ(stateFailureOf(repository.updateShift(shift)), kGenericSave);
    EXPECT_EQ(platform::json::stringAt(storedRow(QStringLiteral("shifts"), shift.id), "company_id"),
              kOtherCompany);
}

TEST_F(ShiftRepositoryTest, CancellingAgainOverwritesTheCancellationTime)
{
    const Shift created = awaitTask(repository.createShift(shiftFor(amy, monday)));
    // The cancellation time comes from this clock and not from the backend, so fixing it makes the
    // two cancellations tell apart by exactly one hour.
    platform::Clock::setFixedNow(DateTime::utc(2025, 3, 1, 10, 0));
    awaitTask(repository.cancelShift(created.id, QStringLiteral("Vehicle off road")));
    platform::Clock::setFixedNow(DateTime::utc(2025, 3, 1, 11, 0));
    // Leaving out the reason clears the earlier one; the old text is not kept beside the new time.
    awaitTask(repository.cancelShift(created.id, std::nullopt));
    // The fixed time applies to the whole process, so it is released before anything else runs.
    platform::Clock::reset();

    const std::optional<Shift> stored = awaitTask(repository.getShiftById(created.id));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->status, ShiftStatus::cancelled);
    EXPECT_EQ(stored->cancelledAt, DateTime::utc(2025, 3, 1, 11, 0));
    EXPECT_FALSE(stored->cancellationReason.has_value());
    // An id that matches nothing is not an error.
    awaitTask(repository.cancelShift(QStringLiteral("00000000-0000-4000-8000-000000000000"),
                                     std::nullopt));
}

TEST_F(ShiftRepositoryTest, RangeHoldsShiftsStartingInsideTheWindowByStart)
{
    // Starts an hour before the window and runs into it until 13:00. It must still be left out,
    // since only the start counts and not an overlap.
    const Shift before = awaitTask(repository.createShift(shiftFor(amy, monday.addSeconds(-3600))));
    // Created before the earlier shift, so the expected order can come only from sorting by start.
    const Shift late = awaitTask(repository.createShift(shiftFor(ben, monday.addDays(1))));
    const Shift early = awaitTask(repository.createShift(shiftFor(amy, monday)));
    // Starts exactly at the end of the window and is excluded, while the shift at its exact
    // beginning is included. Consecutive weeks therefore do not share a shift.
    const Shift after = awaitTask(repository.createShift(shiftFor(amy, monday.addDays(7))));
    const auto ids = [](const QList<Shift> &shifts) {
        QStringList result;
        for (const Shift &shift : shifts)
            result.append(shift.id);
        return result;
    };
    // An empty driver id means no filter by driver, so both Amy's and Ben's shifts come back.
    EXPECT_EQ(ids(awaitTask(repository.getShiftsInRange(monday, monday.addDays(7), QString()))),
              (QStringList{early.id, late.id}));
    EXPECT_EQ(ids(awaitTask(repository.getShiftsInRange(monday, monday.addDays(7), amy))),
              QStringList{early.id});
    EXPECT_FALSE(before.id.isEmpty());
    EXPECT_FALSE(after.id.isEmpty());
}

TEST_F(ShiftRepositoryTest, EmptyIdsAnswerNothingWithoutAnyTraffic)
{
    // Without a membership or user, a call that looked at the session first could not succeed
    // quietly. The empty id has to be handled before that.
    session.membership.reset();
    session.user.reset();
    EXPECT_FALSE(awaitTask(repository.getShiftById(QString())).has_value());
    EXPECT_TRUE(awaitTask(repository.listDepotCoShifts(QString())).isEmpty());
    EXPECT_TRUE(nothingSent());
}

TEST_F(ShiftRepositoryTest, CoShiftListDropsEntriesWithoutDriverOrReadableTimes)
{
    // The second entry lacks an end, the third has an empty driver id and the fourth a start that
    // cannot be read. These three are dropped one by one without failing the list, so two of five
    // remain.
    answer(QStringLiteral("list_depot_co_shifts"),
           Json::array({
               Json{{"driver_id", "d1"},
                    {"display_name", "  Ben Driver "},
                    {"scheduled_start", "2025-03-03T06:00:00Z"},
                    {"scheduled_end", "2025-03-03T14:00:00Z"}},
               Json{{"driver_id", "d2"}, {"scheduled_start", "2025-03-03T07:00:00Z"}},
               Json{{"driver_id", ""},
                    {"scheduled_start", "2025-03-03T07:00:00Z"},
                    {"scheduled_end", "2025-03-03T15:00:00Z"}},
               Json{{"driver_id", "d4"},
                    {"scheduled_start", "soon"},
                    {"scheduled_end", "2025-03-03T15:00:00Z"}},
               Json{{"driver_id", "d5"},
                    {"display_name", nullptr},
                    {"scheduled_start", "2025-03-03T08:00:00Z"},
                    {"scheduled_end", "2025-03-03T16:00:00Z"}},
           }));
    const QList<DepotCoShift> coShifts = awaitTask(repository.listDepotCoShifts("s1"));
    // Asserted and not merely expected, because the lines below index into the list.
    ASSERT_EQ(coShifts.size(), 2);
    EXPECT_EQ(coShifts[0].displayName, QStringLiteral("Ben Driver"));
    EXPECT_EQ(coShifts[0].scheduledEnd, DateTime::utc(2025, 3, 3, 14, 0));
    // A null name is replaced by a general word, while the missing driver id above removes the
    // entry.
    EXPECT_EQ(coShifts[1].displayName, QStringLiteral("Driver"));
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_depot_co_shifts")), (Json{{"p_shift_id", "s1"}}));

    // One bad entry is tolerated, but an answer that is not a list at all fails the call.
    answer(QStringLiteral("list_depot_co_shifts"), Json::object());
    EXPECT_EQ(stateFailureOf(repository.listDepotCoShifts("s1")), kGenericSave);
}

TEST_F(ShiftRepositoryTest, DeletingACancelledShiftNeedsAnOfficeProfile)
{
    const Shift created = awaitTask(repository.createShift(shiftFor(amy, monday)));
    // Cancelled while still signed in as office, so that the role is the only thing standing in
    // the way of the first attempt below.
    awaitTask(repository.cancelShift(created.id, std::nullopt));

    signInAs(UserRole::driver, amy);
    EXPECT_EQ(stateFailureOf(repository.deleteCancelledShift(created.id)), kOfficeOnly);
    // The role is checked on this side, before a request goes out.
    EXPECT_TRUE(nothingSent());

    signInAs(UserRole::office, office);
    awaitTask(repository.deleteCancelledShift(created.id));
    // The reason is sent as an explicit null and not left out of the arguments.
    EXPECT_EQ(sentOnceTo(QStringLiteral("delete_office_cancelled_shift")),
              (Json{{"p_shift_id", created.id}, {"p_reason", nullptr}}));
    EXPECT_TRUE(storedRow(QStringLiteral("shifts"), created.id).is_null());
}

TEST_F(ShiftRepositoryTest, SavingANameOfAnExistingKeyRenamesThatPreset)
{
    // Inactive, with order 7 and a differently written name. What links it to the upsert below is
    // its key, since Late Run also yields late_run.
    const Json existing = seedPreset("Late-Run", "late_run", false, 7);
    // Has the very name being saved, but in another workplace, so it must be neither changed nor
    // listed.
    seedPreset("Late Run", "late_run_other", true, 2, kOtherCompany);

    ShiftNotePresetUpsert upsert;
    upsert.name = QStringLiteral("  Late Run  ");
    upsert.active = true;
    const ShiftNotePreset saved = awaitTask(repository.upsertShiftNotePreset(upsert));
    EXPECT_EQ(saved.id, platform::json::stringAt(existing, "id"));
    EXPECT_EQ(saved.name, QStringLiteral("Late Run"));
    EXPECT_TRUE(saved.active);
    // The upsert gives no order, so the existing 7 is kept and the preset does not move to the
    // end.
    EXPECT_EQ(saved.displayOrder, 7);
    EXPECT_EQ(saved.noteKey, QStringLiteral("late_run"));
    EXPECT_EQ(ShiftNoteCalendarColor::toHex(saved.calendarColor), QStringLiteral("#12AB34"));
    // Asking for inactive presets too and finding one shows that the save renamed the row and did
    // not add a second.
    EXPECT_EQ(awaitTask(repository.listShiftNotePresets(true)).size(), 1);
}

TEST_F(ShiftRepositoryTest, NewPresetsGoAfterTheLastOne)
{
    ShiftNotePresetUpsert first;
    first.name = QStringLiteral("Early");
    // With no presets yet, numbering begins at 1.
    EXPECT_EQ(awaitTask(repository.upsertShiftNotePreset(first)).displayOrder, 1);

    // Inactive presets count towards the highest order as well, so the next one gets 7 + 1 = 8.
    seedPreset("Nights", "nights", false, 7);
    ShiftNotePresetUpsert next;
    next.name = QStringLiteral("Airport Shuttle");
    const ShiftNotePreset saved = awaitTask(repository.upsertShiftNotePreset(next));
    EXPECT_EQ(saved.displayOrder, 8);
    EXPECT_EQ(saved.noteKey, QStringLiteral("airport_shuttle"));
    EXPECT_EQ(saved.companyId, kCompany);

    QStringList activeNames;
    // Leaves out the inactive Nights. Early comes before Airport Shuttle because the list follows
    // the display order, 1 before 8, and not the alphabet.
    for (const ShiftNotePreset &preset : awaitTask(repository.listShiftNotePresets(false)))
        activeNames.append(preset.name);
    EXPECT_EQ(activeNames,
              (QStringList{QStringLiteral("Early"), QStringLiteral("Airport Shuttle")}));
}

TEST_F(ShiftRepositoryTest, TheColourIsWrittenOnlyWhenItsFlagIsSet)
{
    const QString id = platform::json::stringAt(seedPreset("Late Run", "late_run", true, 3), "id");
    // Gives neither a colour nor the flag, as a form that does not deal with colours would. The
    // stored colour has to survive such a save.
    ShiftNotePresetUpsert keep;
    keep.id = id;
    keep.name = QStringLiteral("Late Run");
    keep.displayOrder = 3;
    EXPECT_EQ(ShiftNoteCalendarColor::toHex(
                  awaitTask(repository.upsertShiftNotePreset(keep)).calendarColor),
              QStringLiteral("#12AB34"));

    ShiftNotePresetUpsert clear = keep;
    // The flag together with an empty colour means clear it. Without the flag, an empty colour
    // could not be told apart from one that was simply not given.
    clear.updateCalendarColor = true;
    const ShiftNotePreset cleared = awaitTask(repository.upsertShiftNotePreset(clear));
    EXPECT_FALSE(cleared.calendarColor.has_value());
    EXPECT_EQ(cleared.displayOrder, 3);
}

} // namespace

} // namespace shift_repository_test
