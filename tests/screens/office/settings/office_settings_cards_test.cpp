/*
 * Drives three office settings cards (job types, late clock-out reasons and desktop updates)
 * through their widgets and checks what they show and what they store. A test seeds its rows
 * first, then opens a card, since the card loads as it opens, and after that clicks and types.
 * Work finishes asynchronously, so steps wait on a condition with pumpUntil or let pending events
 * run with drainEvents before reading results. The base fixture supplies the backend, session,
 * host window and scripted dialogs, and the helpers look up rows in the card opened last. The
 * desktop update tests add a local HTTP server for the release feed and, in one case, an installer
 * that pauses at set points.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "platform/services/device_services.h"
#include "screens/office/company_admin/company_admin_pages_fixture.h"
#include "screens/office/depots/job_clock_out_editor_screen.h"
#include "screens/office/settings/office_settings_desktop_update_card.h"
#include "screens/office/settings/office_settings_job_types_card.h"
#include "screens/office/settings/office_settings_late_reasons_card.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/shift_note_calendar_color_picker.h"

namespace office_settings_cards_test {

using testsupport::drainEvents;
using testsupport::pumpUntil;

// Keeps hold of one card at a time. The row helpers search that card afresh on each call, because
// a redraw replaces row widgets and a pointer kept from before a change may belong to a hidden
// one.
class OfficeSettingsCardsTest : public testsupport::CompanyAdminPagesFixture
{
protected:
    void TearDown() override
    {
        // The card goes before the base fixture takes down what it set up. The pointer reads null
        // if the card is gone already, and deleting null does nothing.
        delete card.data();
        CompanyAdminPagesFixture::TearDown();
    }
    // Records the card before placing it and returns it with its own type, so a test can call the
    // card's methods while the helpers work through the plain widget pointer.
    template <typename W> W *show(W *made)
    {
        card = made;
        place(made);
        return made;
    }
    OfficeJobTypesCard *openJobTypes()
    {
        auto *jobTypes = show(new OfficeJobTypesCard(ShiftService(), false));
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. The wait ends on failed loads too, which the load failure test relies
        // on.
        EXPECT_TRUE(pumpUntil([jobTypes] { return !jobTypes->isLoading(); }));
        drainEvents();
        return jobTypes;
    }
    OfficeLateClockOutReasonsCard *openReasons()
    {
        // The card asks its questions through the fixture's dialogs, so a test sets the answer
        // before the click that asks.
        auto *reasons
            = show(new OfficeLateClockOutReasonsCard(AttendanceService(), dialogs, false));
        EXPECT_TRUE(pumpUntil([reasons] { return !reasons->isLoading(); }));
        drainEvents();
        return reasons;
    }
    // Adds a job type row and returns its new id. The given columns are laid over the defaults, so
    // Json{{"active", false}} replaces the true set here, and a column not listed here, such as
    // display_order, is added. The note key comes from the name: "Harbour run" becomes
    // "harbour_run".
    QString seedJobType(const char *name, const Json &columns = Json::object())
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Json row{{"id", id},
                 {"company_id", testsupport::kCompany},
                 {"name", name},
                 {"note_key", QString::fromLatin1(name).toLower().replace(' ', '_')},
                 {"active", true}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row[it.key()] = it.value();
        seed(QStringLiteral("shift_note_presets"), row);
        return id;
    }
    // Adds an active radius zone of 150 metres and returns its id, ready to be put in a job type's
    // clock_out_zone_id.
    QString seedZone(const char *name)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        seed(QStringLiteral("job_clock_out_zones"),
             Json{{"id", id},
                  {"company_id", testsupport::kCompany},
                  {"name", name},
                  {"latitude", 53.8},
                  {"longitude", -1.55},
                  {"geofence_type", "radius"},
                  {"geofence_radius_metres", 150},
                  {"active", true}});
        return id;
    }
    // Reads the stored row from the backend and not from the card, so a test can tell a real write
    // from a change on screen. An id with no row gives a default Json.
    Json jobTypeRow(const QString &id)
    {
        for (const Json &row : backend().rows(QStringLiteral("shift_note_presets"))) {
            if (row.at("id").get<QString>() == id)
                return row;
        }
        return Json();
    }
    QList<QWidget *> rows(const char *name) const
    {
        QList<QWidget *> shown;
        if (!card)
            return shown;
        // Rows of an earlier drawing linger hidden until they are deleted.
        for (QWidget *row : card->findChildren<QWidget *>(QLatin1String(name))) {
            // Asks about visibility relative to the card, so the answer does not depend on whether
            // the windows around the card are showing.
            if (row->isVisibleTo(card))
                shown.append(row);
        }
        return shown;
    }
    // A row without the named label is left out, so the result can be shorter than the list of
    // rows.
    QStringList rowTexts(const char *rowName, const char *labelName) const
    {
        QStringList texts;
        for (QWidget *row : rows(rowName)) {
            if (auto *label = row->findChild<QLabel *>(QLatin1String(labelName)))
                texts.append(label->text());
        }
        return texts;
    }
    // Finds a row by a property set on the widget, not by its label text. It gives null when no
    // row matches, which lets a wait call it again until the row appears.
    QWidget *rowNamed(const char *rowName, const char *property, const QString &value) const
    {
        for (QWidget *row : rows(rowName)) {
            if (row->property(property).toString() == value)
                return row;
        }
        return nullptr;
    }
    // Searches from the host window, since the dialog is not looked for inside the card. The last
    // find is returned whether or not the wait succeeded, so callers check it for null.
    QDialog *colourDialog()
    {
        QDialog *found = nullptr;
        pumpUntil([&] {
            found = host()->findChild<QDialog *>(QStringLiteral("calendarColorDialog"));
            return found && found->isVisible();
        });
        return found;
    }
    // Counts requests to the table other than GET, so inserts, updates and deletes all weigh the
    // same. A count of zero shows that input was turned down before anything was sent.
    qsizetype tableWrites(const QString &table)
    {
        qsizetype writes = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.method != "GET"
                && request.path.endsWith(QStringLiteral("/rest/v1/") + table))
                ++writes;
        }
        return writes;
    }

    // Set by show() and cleared by Qt when the widget is destroyed.
    QPointer<QWidget> card;
};

TEST_F(OfficeSettingsCardsTest, ABlankJobTypeAsksForANameAndWritesNothing)
{
    OfficeJobTypesCard *jobTypes = openJobTypes();
    // Three spaces are typed rather than nothing, so the check has to trim the text before it
    // finds it empty.
    QTest::keyClicks(jobTypes->findChild<QLineEdit *>(QStringLiteral("newJobTypeEdit")), "   ");
    click(jobTypes->findChild<QWidget *>(QStringLiteral("addJobTypeButton")));
    EXPECT_EQ(shownMessage(), QStringLiteral("Enter a job type, such as Tarnwick."));
    EXPECT_EQ(tableWrites(QStringLiteral("shift_note_presets")), 0);
}

TEST_F(OfficeSettingsCardsTest, TheSameNameInOtherCapitalsReactivatesThatJobTypeInPlace)
{
    // The inactive row comes first by display order, so it is the entry at index 0 that the wait
    // below watches.
    const QString tarnwick = seedJobType("Tarnwick", Json{{"active", false}, {"display_order", 1}});
    seedJobType("Harbour run", Json{{"display_order", 2}});
    OfficeJobTypesCard *jobTypes = openJobTypes();
    auto *name = jobTypes->findChild<QLineEdit *>(QStringLiteral("newJobTypeEdit"));
    QTest::keyClicks(name, "TARNWICK");
    click(jobTypes->findChild<QWidget *>(QStringLiteral("addJobTypeButton")));
    // value(0) gives a default entry for an empty list where at(0) would abort, so the wait is
    // sound even while the list is being reloaded.
    ASSERT_TRUE(pumpUntil([jobTypes] { return jobTypes->jobTypes().value(0).active; }));
    drainEvents();
    // Still two job types, with the old id in first place: the row was reused. Its name takes the
    // capitals just typed, while its display order stays 1.
    ASSERT_EQ(jobTypes->jobTypes().size(), 2);
    EXPECT_EQ(jobTypes->jobTypes().at(0).id, tarnwick);
    EXPECT_EQ(rowTexts("jobTypeRow", "jobTypeNameLabel"),
              (QStringList{QStringLiteral("TARNWICK"), QStringLiteral("Harbour run")}));
    EXPECT_TRUE(jobTypeRow(tarnwick).at("active").get<bool>());
    EXPECT_EQ(jobTypeRow(tarnwick).at("display_order").get<int>(), 1);
    EXPECT_TRUE(name->text().isEmpty());

    // A new name goes to the end, after the highest order.
    QTest::keyClicks(name, "night trunk");
    EXPECT_EQ(name->text(), QStringLiteral("Night Trunk"));
    click(jobTypes->findChild<QWidget *>(QStringLiteral("addJobTypeButton")));
    ASSERT_TRUE(pumpUntil([jobTypes] { return jobTypes->jobTypes().size() == 3; }));
    EXPECT_EQ(jobTypes->jobTypes().last().name, QStringLiteral("Night Trunk"));
    // The highest order so far is 2, from Harbour run, so the new one gets 3.
    EXPECT_EQ(jobTypes->jobTypes().last().displayOrder, 3);
}

TEST_F(OfficeSettingsCardsTest, DepotDefaultDetachesTheZone)
{
    const QString zone = seedZone("Quay gate");
    const QString job = seedJobType("Quay run", Json{{"clock_out_zone_id", zone}});
    openJobTypes();
    EXPECT_EQ(rowTexts("jobTypeRow", "jobTypeZoneLabel"), QStringList{QStringLiteral("Quay gate")});
    QWidget *row = rowNamed("jobTypeRow", "jobTypeName", QStringLiteral("Quay run"));
    ASSERT_NE(row, nullptr);
    auto *menuButton = row->findChild<QToolButton *>(QStringLiteral("attachZoneMenuButton"));
    // The menu offers the depot default ahead of the seeded zone.
    EXPECT_EQ(menuEntries(menuButton),
              (QStringList{QStringLiteral("Depot default"), QStringLiteral("Quay gate")}));
    chooseMenuEntry(menuButton, QStringLiteral("Depot default"));
    // The stored column turns null first, then a second wait covers the card's own redraw, where
    // the prompt to set a zone takes the place of the zone's name.
    ASSERT_TRUE(pumpUntil([&] { return jobTypeRow(job).at("clock_out_zone_id").is_null(); }));
    ASSERT_TRUE(pumpUntil([this] {
        return rowTexts("jobTypeRow", "jobTypeZoneLabel")
            == QStringList{QStringLiteral("Tap to set clock-out zone")};
    }));
}

TEST_F(OfficeSettingsCardsTest, AColourChosenForAJobTypeIsWrittenAtOnce)
{
    const QString job = seedJobType("Quay run");
    OfficeJobTypesCard *jobTypes = openJobTypes();
    click(rowNamed("jobTypeRow", "jobTypeName", QStringLiteral("Quay run"))
              ->findChild<QWidget *>(QStringLiteral("jobTypeColourBox")));
    QDialog *dialog = colourDialog();
    ASSERT_NE(dialog, nullptr);
    // The index picks the fourth swatch, and the expected colour below belongs to that place, so
    // reordering the palette means changing both.
    QAbstractButton *teal
        = dialog->findChild<ShiftNoteCalendarColorPicker *>()->swatchButtons().at(3);
    // The click on the swatch is the last action here. No save button is pressed, and the colour
    // must still reach the backend.
    click(teal);
    ASSERT_TRUE(pumpUntil([jobTypes] {
        return jobTypes->jobTypes().value(0).calendarColor == std::optional<quint32>(0xFF0F766E);
    }));
    EXPECT_FALSE(jobTypeRow(job).at("calendar_color").is_null());
    ASSERT_TRUE(pumpUntil([this] {
        // The row is looked up again on each pass and may be missing for a moment during a redraw,
        // hence the null checks.
        QWidget *row = rowNamed("jobTypeRow", "jobTypeName", QStringLiteral("Quay run"));
        auto *box = row ? row->findChild<ShiftNoteCalendarColorBox *>() : nullptr;
        return box && box->color() == std::optional<quint32>(0xFF0F766E);
    }));
}

TEST_F(OfficeSettingsCardsTest, DrawingAClockOutZoneStoresItAndAttachesItToTheJob)
{
    const QString job = seedJobType("Quay run");
    OfficeJobTypesCard *jobTypes = openJobTypes();
    auto *draw = rowNamed("jobTypeRow", "jobTypeName", QStringLiteral("Quay run"))
                     ->findChild<QToolButton *>(QStringLiteral("editClockOutZoneButton"));
    EXPECT_EQ(draw->toolTip(), QStringLiteral("Draw clock-out zone"));
    click(draw);
    JobClockOutEditorScreen *editor = nullptr;
    // The editor has to exist and have finished seeding itself before its fields are read or
    // saved.
    ASSERT_TRUE(pumpUntil([&] {
        editor = host()->findChild<JobClockOutEditorScreen *>(
            QStringLiteral("jobClockOutEditorScreen"));
        return editor && !editor->isSeeding();
    }));
    drainEvents();
    // A new zone starts with the job type's name, which is why the zone label and the chip below
    // also read Quay run.
    EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("zoneNameEdit"))->text(),
              QStringLiteral("Quay run"));
    click(editor->findChild<QWidget *>(QStringLiteral("saveZoneButton")));
    // Storing the zone and attaching it to the job are both awaited, along with the end of saving,
    // because a zone in the list alone does not show that the job points to it.
    ASSERT_TRUE(pumpUntil([jobTypes] {
        return jobTypes->zones().size() == 1 && !jobTypes->isSaving()
            && jobTypes->jobTypes().value(0).clockOutZoneId.has_value();
    }));
    drainEvents();
    const QString zoneId = jobTypes->zones().first().id;
    EXPECT_EQ(jobTypeRow(job).at("clock_out_zone_id").get<QString>(), zoneId);
    EXPECT_EQ(rowTexts("jobTypeRow", "jobTypeZoneLabel"), QStringList{QStringLiteral("Quay run")});
    QStringList chips;
    for (auto *chip : jobTypes->findChildren<QPushButton *>(QStringLiteral("clockOutZoneChip")))
        chips.append(chip->text());
    EXPECT_EQ(chips, QStringList{QStringLiteral("Quay run · Circle")});
    // Looked up anew, since the row may have been redrawn after the save. The same button now
    // offers to edit, because the job has a zone.
    auto *edit = rowNamed("jobTypeRow", "jobTypeName", QStringLiteral("Quay run"))
                     ->findChild<QToolButton *>(QStringLiteral("editClockOutZoneButton"));
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Edit clock-out zone"));
}

TEST_F(OfficeSettingsCardsTest, JobTypesThatCannotBeReadShowTheLoadFailure)
{
    // With neither membership nor user in the session the load fails. Both are cleared before the
    // card opens, as it loads at once.
    session.membership.reset();
    session.user.reset();
    OfficeJobTypesCard *jobTypes = openJobTypes();
    auto *error = jobTypes->findChild<QLabel *>(QStringLiteral("jobTypesErrorLabel"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("Unable to load job types."));
    // After a failed load the add button is not built at all, so nothing can be added to a list
    // that was never read.
    EXPECT_EQ(jobTypes->findChild<QWidget *>(QStringLiteral("addJobTypeButton")), nullptr);
}

TEST_F(OfficeSettingsCardsTest, AFailedAddKeepsTheTypedNameAndColour)
{
    // Signed in as a driver, the card still loads and offers the add button, but the add itself
    // fails.
    signInAs(UserRole::driver, amy);
    OfficeJobTypesCard *jobTypes = openJobTypes();
    click(jobTypes->findChild<QWidget *>(QStringLiteral("newJobTypeColourBox")));
    QDialog *dialog = colourDialog();
    ASSERT_NE(dialog, nullptr);
    click(dialog->findChild<ShiftNoteCalendarColorPicker *>()->swatchButtons().at(6));
    auto *name = jobTypes->findChild<QLineEdit *>(QStringLiteral("newJobTypeEdit"));
    QTest::keyClicks(name, "Night trunk");
    click(jobTypes->findChild<QWidget *>(QStringLiteral("addJobTypeButton")));
    ASSERT_TRUE(pumpUntil([this] { return !shownMessage().isEmpty(); }));
    // The message can show before saving has ended, so both are awaited before the fields are
    // checked.
    ASSERT_TRUE(pumpUntil([jobTypes] { return !jobTypes->isSaving(); }));
    EXPECT_EQ(name->text(), QStringLiteral("Night Trunk"));
    // The colour picked from the seventh swatch stays in the box along with the name, so another
    // try needs no retyping.
    EXPECT_EQ(
        jobTypes->findChild<ShiftNoteCalendarColorBox *>(QStringLiteral("newJobTypeColourBox"))
            ->color(),
        std::optional<quint32>(0xFFEA580C));
    EXPECT_TRUE(jobTypes->jobTypes().isEmpty());
}

TEST_F(OfficeSettingsCardsTest, NewReasonsTakeTheirOvertimeAndDetailsFromTheirKey)
{
    // Emptied before the card opens, so that the label for an empty list is shown and the two rows
    // added later are the only ones.
    backend().clearTable(QStringLiteral("late_clock_out_reasons"));
    OfficeLateClockOutReasonsCard *reasons = openReasons();
    auto *empty = reasons->findChild<QLabel *>(QStringLiteral("lateReasonsEmptyLabel"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(),
              QStringLiteral("No reasons yet. Add at least one so drivers can explain a late "
                             "clock-out."));
    // The two cases take different paths: Other requires details and has no overtime switch, while
    // Traffic delay counts as overtime and has one.
    const struct
    {
        const char *name;
        const char *summary;
        bool overtimeSwitch;
    } cases[] = {{"Other", "Details required · not overtime", false},
                 {"Traffic delay", "Counts as overtime", true}};
    for (const auto &c : cases) {
        // Names the case in any failure message from inside the loop.
        SCOPED_TRACE(c.name);
        // The answer must be in place before the click, because the click opens the question.
        dialogs.answerText(QString::fromLatin1(c.name));
        click(reasons->findChild<QWidget *>(QStringLiteral("addLateReasonButton")));
        ASSERT_TRUE(pumpUntil([&] {
            return rowNamed("lateReasonRow", "reasonName", QString::fromLatin1(c.name)) != nullptr;
        }));
        QWidget *row = rowNamed("lateReasonRow", "reasonName", QString::fromLatin1(c.name));
        // The summaries hold a character outside ASCII, so they are read as UTF-8, while the plain
        // names can go through Latin-1.
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("lateReasonSummaryLabel"))->text(),
                  QString::fromUtf8(c.summary));
        EXPECT_EQ(row->findChild<QCheckBox *>(QStringLiteral("lateReasonOvertimeSwitch"))
                      != nullptr,
                  c.overtimeSwitch);
    }
    EXPECT_EQ(dialogs.textQuestions().value(0).title, QStringLiteral("New late clock-out reason"));
    EXPECT_EQ(dialogs.textQuestions().value(0).label, QStringLiteral("Reason"));
    EXPECT_EQ(rowTexts("lateReasonRow", "lateReasonNameLabel"),
              (QStringList{QStringLiteral("Other"), QStringLiteral("Traffic delay")}));
}

TEST_F(OfficeSettingsCardsTest, ABlankOrCancelledReasonWritesNothing)
{
    OfficeLateClockOutReasonsCard *reasons = openReasons();
    const qsizetype before = rows("lateReasonRow").size();
    dialogs.answerText(QStringLiteral("   "));
    click(reasons->findChild<QWidget *>(QStringLiteral("addLateReasonButton")));
    drainEvents();
    // An empty optional stands for a cancelled question, as opposed to the blank text given before
    // it.
    dialogs.answerText(std::nullopt);
    click(reasons->findChild<QWidget *>(QStringLiteral("addLateReasonButton")));
    drainEvents();
    // Both questions were asked, so the lack of writes comes from how the answers were handled and
    // not from clicks that missed. With no change to wait for, the events are simply drained after
    // each click.
    EXPECT_EQ(dialogs.textQuestions().size(), 2);
    EXPECT_EQ(tableWrites(QStringLiteral("late_clock_out_reasons")), 0);
    EXPECT_EQ(rows("lateReasonRow").size(), before);
}

// The release feed on a loopback port, and an installer the test lets through step by step.
class DesktopUpdateCardTest : public OfficeSettingsCardsTest
{
protected:
    void SetUp() override
    {
        OfficeSettingsCardsTest::SetUp();
        // The handler reads the manifest when a request arrives, so a test can publish after the
        // server has started.
        m_server.route(QStringLiteral("/apps/plimsorra/desktop-release.json"), [this] {
            return QHttpServerResponse(m_manifest, QHttpServerResponse::StatusCode::Ok);
        });
        // Whatever file is asked for, the reply is 4096 bytes of the letter x, which is no real
        // disk image and so cannot pass as an installer.
        m_server.route(QStringLiteral("/files/<arg>"),
                       [](const QString &) { return QHttpServerResponse(QByteArray(4096, 'x')); });
        // Port 0 lets the system choose a free port. The number is kept because both the
        // manifest's download link and the feed address are built from it.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    // Sets the release the feed reports. It needs the port, so it can run only after SetUp.
    void publish(const char *version, int build, const char *notes)
    {
        m_manifest = platform::json::dump(Json{
            {"version", version},
            {"build", build},
            {"macosUrl", QStringLiteral("http://127.0.0.1:%1/files/PlimSorra.dmg").arg(m_port)},
            {"notes", notes}});
    }
    // Installed 2.3.0 build 41 on macOS; with no installer, the real download and check.
    OfficeDesktopUpdateCard *openCard(DesktopUpdateService::Installer installer = {})
    {
        // Copied to a local so that the maker captures plain values and does not reach back into
        // the fixture when the card calls it.
        const quint16 port = m_port;
        auto maker = [port, installer](QNetworkAccessManager *client) {
            platform::PackageInfo info{QStringLiteral("PlimSorra"),
                                       QStringLiteral("uk.co.plimsorra"), QStringLiteral("2.3.0"),
                                       QStringLiteral("41")};
            return std::make_unique<DesktopUpdateService>(
                client, std::make_shared<platform::FixedPackageInfoProvider>(info),
                std::chrono::seconds(8), std::chrono::seconds(600),
                QUrl(QStringLiteral("http://127.0.0.1:%1/apps/plimsorra/desktop-release.json")
                         .arg(port)),
                [] { return PlimSorraPlatformType::macos; },
                installer ? installer
                          : DesktopUpdateService::Installer(downloadAndLaunchDesktopInstaller));
        };
        return show(new OfficeDesktopUpdateCard(false, maker));
    }
    // A missing label and an empty one both give an empty string.
    QString text(const char *name) const
    {
        auto *label = card->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    }
    // False for a widget that is hidden and for one that does not exist, so a test need not know
    // which way the card leaves it out.
    bool shows(const char *name) const
    {
        auto *widget = card->findChild<QWidget *>(QLatin1String(name));
        return widget && widget->isVisibleTo(card);
    }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QByteArray m_manifest;
};

// Shared by the test and the running installer. The test must start both promises before the
// installer awaits them, then finish them in order to let it move on.
struct DesktopInstallerScript
{
    QPromise<void> sizeKnown;
    QPromise<void> finished;
    bool called = false;
};

// A coroutine that stops at each promise, so the test can look at the card between steps. Its
// parameters are taken by value, because references could dangle while it is suspended.
QCoro::Task<QString> desktopScriptedInstaller(InstallerDownload download,
                                              std::shared_ptr<DesktopInstallerScript> script)
{
    script->called = true;
    // No value means the size is not known yet. The later 0.42 is a fraction, shown as 42%.
    download.onProgress(std::nullopt);
    co_await script->sizeKnown.future();
    download.onProgress(0.42);
    co_await script->finished.future();
    co_return QStringLiteral("/tmp/PlimSorra-45.dmg");
}

TEST_F(DesktopUpdateCardTest, ASameBuildCheckSaysItIsTheLatestVersion)
{
    // The same build number as the installed one, 41, so the feed offers nothing newer. Its notes
    // must then stay hidden, though they are not empty.
    publish("2.3.0", 41, "Nothing new.");
    OfficeDesktopUpdateCard *update = openCard();
    EXPECT_EQ(text("desktopVersionLabel"),
              QStringLiteral("Installed version will appear after you check."));
    EXPECT_FALSE(shows("updateDesktopButton"));
    click(update->findChild<QWidget *>(QStringLiteral("checkForUpdatesButton")));
    ASSERT_TRUE(pumpUntil(
        [this] { return shownMessage() == QStringLiteral("You’re on the latest version."); }));
    EXPECT_EQ(text("desktopVersionLabel"),
              QStringLiteral("Installed: 2.3.0+41 · Latest: 2.3.0+41"));
    EXPECT_FALSE(shows("updateDesktopButton"));
    EXPECT_FALSE(shows("desktopReleaseNotesLabel"));
}

TEST_F(DesktopUpdateCardTest, AnUpdateShowsItsNotesAndItsDownloadProgress)
{
    publish("2.4.0", 45, "Faster rota loading.");
    auto script = std::make_shared<DesktopInstallerScript>();
    script->sizeKnown.start();
    script->finished.start();
    // This lambda is not a coroutine itself. It passes the script on by value, so the installer
    // keeps its own share of it.
    OfficeDesktopUpdateCard *update = openCard([script](InstallerDownload download) {
        return desktopScriptedInstaller(std::move(download), script);
    });
    click(update->findChild<QWidget *>(QStringLiteral("checkForUpdatesButton")));
    ASSERT_TRUE(pumpUntil([this] { return shows("updateDesktopButton"); }));
    EXPECT_EQ(text("desktopVersionLabel"),
              QStringLiteral("Installed: 2.3.0+41 · Latest: 2.4.0+45"));
    EXPECT_EQ(text("desktopReleaseNotesLabel"), QStringLiteral("Faster rota loading."));
    EXPECT_TRUE(shownMessage().isEmpty());

    click(update->findChild<QWidget *>(QStringLiteral("updateDesktopButton")));
    // Waits until the installer has begun, then drains events so that its first progress report
    // has reached the card.
    ASSERT_TRUE(pumpUntil([script] { return script->called; }));
    drainEvents();
    auto *bar = update->findChild<QProgressBar *>(QStringLiteral("desktopUpdateProgressBar"));
    EXPECT_TRUE(shows("desktopUpdateProgressBar"));
    // A maximum of 0 puts a Qt progress bar in its busy state, with no percentage. Once the size
    // is known the range becomes 0 to 100.
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(text("desktopUpdateProgressLabel"), QStringLiteral("Downloading update…"));
    EXPECT_EQ(update->findChild<QPushButton *>(QStringLiteral("updateDesktopButton"))->text(),
              QStringLiteral("Updating…"));
    EXPECT_FALSE(
        update->findChild<QPushButton *>(QStringLiteral("checkForUpdatesButton"))->isEnabled());

    script->sizeKnown.finish();
    ASSERT_TRUE(pumpUntil([this] {
        return text("desktopUpdateProgressLabel") == QStringLiteral("Downloading update… 42%");
    }));
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 42);

    script->finished.finish();
    ASSERT_TRUE(pumpUntil([update] { return !update->isUpdating(); }));
    EXPECT_EQ(shownMessage(),
              QStringLiteral("Installer opened. Finish the prompts to update "
                             "PlimSorra, then relaunch the app."));
    EXPECT_FALSE(shows("desktopUpdateProgressBar"));
    // The update stays on offer, as opening an installer does not change the installed build.
    EXPECT_TRUE(shows("updateDesktopButton"));
}

TEST_F(DesktopUpdateCardTest, AnInstallerThatFailsVerificationIsNotOpenedAndSaysSo)
{
    publish("2.4.0", 45, "");
    // No installer is passed, so the real download and check run against the served bytes.
    OfficeDesktopUpdateCard *update = openCard();
    click(update->findChild<QWidget *>(QStringLiteral("checkForUpdatesButton")));
    ASSERT_TRUE(pumpUntil([this] { return shows("updateDesktopButton"); }));
    // Empty notes leave the label out even though an update is on offer.
    EXPECT_FALSE(shows("desktopReleaseNotesLabel"));
    click(update->findChild<QWidget *>(QStringLiteral("updateDesktopButton")));
    ASSERT_TRUE(pumpUntil([this] {
        return shownMessage()
            == QStringLiteral("Could not download or open the installer. Try again later.");
    }));
    EXPECT_FALSE(update->isUpdating());
    // The unverified download is gone, so there is nothing the system could open.
    QDirIterator left(QDir::tempPath() + QStringLiteral("/plimsorra_desktop_updates"),
                      {QStringLiteral("PlimSorra.dmg")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext());
    EXPECT_TRUE(shows("updateDesktopButton"));
}

} // namespace office_settings_cards_test
