/*
 * Opens the office's admin and communications pages in a frame of a given width, with or without
 * desktop chrome, and checks what is actually laid out. The open helper builds a fresh frame, puts
 * the chrome flag on it, adds the page and waits until its loading has settled; the tests then
 * search the widget tree by type and object name. The first test runs a table of pages and widths,
 * and the later ones look at the gaps under headers, the phone's device rows and what a tap on a
 * row opens. The app's palette and style sheet are replaced for each test and restored afterwards.
 */
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "app/ui/app_theme.h"
#include "backend/company_scope.h"
#include "checks/company_checklist_template_service.h"
#include "comms/announcement_service.h"
#include "company_admin_pages_fixture.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "screens/office/announcements/office_announcement_categories_screen.h"
#include "screens/office/announcements/office_announcement_create_screen.h"
#include "screens/office/announcements/office_announcement_detail_screen.h"
#include "screens/office/announcements/office_announcements_dashboard_screen.h"
#include "screens/office/checklists/office_checklist_template_editor_screen.h"
#include "screens/office/checklists/office_checklist_templates_screen.h"
#include "screens/office/comms/office_send_notification_screen.h"
#include "screens/office/compliance/office_compliance_dashboard_settings_screen.h"
#include "screens/office/devices/office_devices_screen.h"
#include "screens/office/settings/office_settings_screen.h"
#include "support/await_task.h"
#include "support/desktop_build_form.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "widgets/office_checklist_templates/office_checklist_templates_views.h"
#include "widgets/office_comms_chrome.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_tinted_row.h"

namespace office_admin_page_forms_test {

using testsupport::pumpUntil;

// Fixed ids for the two devices that SetUp seeds.
const QString kFormsYardTablet = QStringLiteral("4d000000-0000-4000-8000-0000000000f1");
const QString kFormsGatePhone = QStringLiteral("4d000000-0000-4000-8000-0000000000f2");
// What the office shell leaves a page beside its 248-wide sidebar in the narrowest desktop
// window and in the window the desktop opens with.
constexpr int kPageIn800Window = 800 - 248;
// These come to 552 and 1032. The second is also the limit below which the first test lets a
// desktop page scroll sideways.
constexpr int kPageIn1280Window = 1280 - 248;

// Each value needs a branch in makePage; one without a branch would yield a null page.
enum class AdminPage {
    templates,
    devices,
    announcements,
    categories,
    settings,
    editor,
    detail,
    broadcast,
    create,
    compliance
};

// The texts and controls shown under the frame that run past its right edge (cut off by the
// window rather than by their own room), each as "name: text".
QStringList pastTheRightEdge(QWidget *frame)
{
    QStringList found;
    for (QWidget *widget : frame->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->width() <= 0
            || !(qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)))
            continue;
        // Measured in the frame's coordinates, because a widget's own x is relative to its direct
        // parent. The point lies one past the last pixel, so a widget ending exactly at the edge
        // gives the frame's width, and one pixel more is tolerated.
        const int right = widget->mapTo(frame, QPoint(widget->width(), 0)).x();
        if (right > frame->width() + 1) {
            // A label is reported by its text, while a button is reported by its accessible name.
            const auto *label = qobject_cast<QLabel *>(widget);
            found.append(widget->objectName() + QStringLiteral(": ")
                         + (label ? label->text() : widget->accessibleName()));
        }
    }
    return found;
}

// The labels under the frame that an edge of the window or of a scrolled area hides in part, each
// as "name: text".
QStringList partlyHidden(QWidget *frame)
{
    QStringList found;
    for (QLabel *label : frame->findChildren<QLabel *>()) {
        // Qt counts a label as visible even when it is scrolled out of sight, so the part that can
        // be painted is compared with the whole rectangle. A label wholly outside the view has an
        // empty region and is listed as well.
        if (label->isVisible() && label->visibleRegion() != QRegion(label->rect())) {
            // Unnamed labels go by their class name. The first test removes these strings from the
            // list of faint headings by exact match, so the two lists have to be written in the
            // same form.
            const QString name = label->objectName().isEmpty()
                ? QString::fromLatin1(label->metaObject()->className())
                : label->objectName();
            found.append(name + QStringLiteral(": ") + label->text());
        }
    }
    return found;
}

// Scrolls every scroll area under the frame to its right end, as someone reaching for what a
// narrow window leaves past its edge would.
void scrollToTheRightEnd(QWidget *frame)
{
    for (QAbstractScrollArea *area : frame->findChildren<QAbstractScrollArea *>()) {
        // An area with nothing to scroll has a maximum equal to its resting position, so setting
        // it changes nothing.
        if (area->isVisibleTo(frame))
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    }
    testsupport::drainEvents();
}

// The admin and communications pages as the office frame holds them: in a host carrying the
// frame's chrome flag, at the width the case gives, with the running app's palette and style
// sheet, whose fonts decide what fits.
class OfficeAdminPageFormsTest : public testsupport::CompanyAdminPagesFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, since seeding the devices needs the backend it starts.
        CompanyAdminPagesFixture::SetUp();
        // Palette and style sheet belong to the whole application, so the old ones are kept for
        // TearDown to put back.
        previousPalette = qApp->palette();
        previousStyleSheet = qApp->styleSheet();
        qApp->setPalette(AppTheme::lightPalette());
        qApp->setStyleSheet(AppTheme::lightStyleSheet());
        // The two rows differ on purpose. The yard tablet has no "active" field and the gate phone
        // has no "last_seen_at", so the device row test also covers how a missing value reads.
        seed(QStringLiteral("company_devices"),
             Json::array({Json{{"id", kFormsYardTablet},
                               {"company_id", testsupport::kCompany},
                               {"friendly_name", "Yard tablet by the weighbridge"},
                               {"device_identifier", "yard-ident"},
                               {"device_mode", "shared"},
                               {"registered_at", "2026-12-01T08:00:00.000Z"},
                               {"last_seen_at", "2026-12-15T09:07:00.000Z"}},
                          Json{{"id", kFormsGatePhone},
                               {"company_id", testsupport::kCompany},
                               {"friendly_name", "Gate phone"},
                               {"device_identifier", "gate-ident"},
                               {"device_mode", "personal"},
                               {"active", false},
                               {"registered_at", "2026-11-01T08:00:00.000Z"}}}));
    }

    void TearDown() override
    {
        // The page is destroyed before the style sheet changes, so it is not restyled on its way
        // out, and before the base class takes the backend down.
        frame.reset();
        testsupport::drainEvents();
        qApp->setStyleSheet(previousStyleSheet);
        qApp->setPalette(previousPalette);
        CompanyAdminPagesFixture::TearDown();
    }

    // A draft announcement of the workplace's first category; its id.
    QString draftAnnouncement()
    {
        AnnouncementService service;
        const QList<AnnouncementCategory> categories
            = testsupport::awaitTask(service.listCategories(false));
        // An empty list must not reach front(), so without categories the draft is sent with an
        // empty category id.
        const QString category = categories.isEmpty() ? QString() : categories.front().id;
        return testsupport::awaitTask(
                   service.upsertDraft(QStringLiteral("Report to the office before the early run."),
                                       category, true,
                                       QStringLiteral("Depot gate closes at six on Friday")))
            .announcement.id;
    }

    // The default templates are created before the list is read, so the editor has one to open. If
    // the list still comes back empty, the id is empty too.
    QString firstTemplateId()
    {
        // The braces matter: with round brackets this line would declare a function instead of
        // creating the service.
        CompanyChecklistTemplateService service{CompanyScope()};
        testsupport::awaitTask(service.ensureDefaultsAndAssignVehicles());
        const QList<CompanyChecklistTemplate> templates
            = testsupport::awaitTask(service.listTemplates(true));
        return templates.isEmpty() ? QString() : templates.front().id;
    }

    // The parent owns the page returned. Screens whose options take dialogs get the fixture's
    // scripted ones, so a question they ask is answered by the test instead of waiting for a
    // person.
    QWidget *makePage(AdminPage kind, QWidget *parent)
    {
        switch (kind) {
        case AdminPage::templates: {
            OfficeChecklistTemplatesScreen::Options options;
            options.dialogs = &dialogs;
            return new OfficeChecklistTemplatesScreen(options, parent);
        }
        case AdminPage::devices: {
            OfficeDevicesScreen::Options options;
            options.dialogs = &dialogs;
            return new OfficeDevicesScreen(options, parent);
        }
        case AdminPage::announcements:
            // The draft is made before the screen is built, so the list has a row when it first
            // loads. The detail page below needs one for the same reason, as it opens by id.
            draftAnnouncement();
            return new OfficeAnnouncementsDashboardScreen(nullptr, parent);
        case AdminPage::categories:
            return new OfficeAnnouncementCategoriesScreen(nullptr, parent);
        case AdminPage::settings: {
            OfficeSettingsScreen::Options options;
            options.dialogs = &dialogs;
            options.desktopApplication = false;
            return new OfficeSettingsScreen(options, parent);
        }
        case AdminPage::editor: {
            OfficeChecklistTemplateEditorScreen::Options options;
            options.dialogs = &dialogs;
            return new OfficeChecklistTemplateEditorScreen(firstTemplateId(), options, parent);
        }
        case AdminPage::detail:
            return new OfficeAnnouncementDetailScreen(draftAnnouncement(), nullptr, parent);
        case AdminPage::broadcast:
            return new OfficeSendNotificationScreen(parent);
        case AdminPage::create:
            return new OfficeAnnouncementCreateScreen(nullptr, parent);
        case AdminPage::compliance:
            return new OfficeComplianceDashboardSettingsScreen(parent);
        }
        // The switch has no default, so a compiler that checks enum coverage can point out a value
        // added without a branch.
        return nullptr;
    }

    // The page in a frame of its own at the width, once everything it reads has come back.
    QWidget *open(AdminPage kind, bool desktopChrome, int width)
    {
        // Replacing the frame destroys the previous one with its page, so pointers taken from an
        // earlier call are no longer valid.
        frame = std::make_unique<QWidget>();
        // The flag is on the frame before the page is built, so the page can find it from its
        // constructor onwards.
        new OfficeShellScope(desktopChrome, frame.get());
        auto *layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *page = makePage(kind, frame.get());
        layout->addWidget(page);
        // The width is set before the frame is shown, so the first visible layout is already the
        // one under test.
        frame->resize(width, 800);
        frame->show();
        // An expectation rather than an assertion, as a function that returns a value cannot use
        // gtest's fatal checks. The page is returned even when it has not settled.
        EXPECT_TRUE(testsupport::pumpUntilAtRest());
        testsupport::drainEvents();
        return page;
    }

    // Owns the page on show. The loop in the first test resets it after each case, and TearDown
    // does so for whatever is left.
    std::unique_ptr<QWidget> frame;
    QPalette previousPalette;
    QString previousStyleSheet;
};

// Each page at a phone's width in the compact frame, in a narrow desktop window and in a wide
// one: no text cut short, no heading faint on its ground, nothing cut off on the right, and the
// form the frame asks for: the desktop's table and side-by-side columns at every width (a
// narrower window scrolls sideways to them), the phone's rows and stacked columns.
TEST_F(OfficeAdminPageFormsTest, EachPageTakesItsFramesFormAtEveryWidthAndCutsNothing)
{
    struct Case
    {
        const char *name;
        AdminPage page;
        // Chrome and width are separate because the form follows the chrome alone: a desktop frame
        // of 552 still has to show the table.
        bool desktopChrome;
        int width;
    };
    const Case cases[] = {
        {"templates on a phone", AdminPage::templates, false, testsupport::kPhoneWidth},
        {"templates at 800", AdminPage::templates, true, 800},
        {"templates in an 800 px window", AdminPage::templates, true, kPageIn800Window},
        {"templates at 1280", AdminPage::templates, true, 1280},
        {"templates in a 1280 px window", AdminPage::templates, true, kPageIn1280Window},
        {"devices on a phone", AdminPage::devices, false, testsupport::kPhoneWidth},
        {"devices at 800", AdminPage::devices, true, 800},
        {"devices in an 800 px window", AdminPage::devices, true, kPageIn800Window},
        {"devices at 1280", AdminPage::devices, true, 1280},
        {"devices in a 1280 px window", AdminPage::devices, true, kPageIn1280Window},
        {"announcements on a phone", AdminPage::announcements, false, testsupport::kPhoneWidth},
        {"announcements at 640", AdminPage::announcements, true, 640},
        {"announcements at 800", AdminPage::announcements, true, 800},
        {"announcements in an 800 px window", AdminPage::announcements, true, kPageIn800Window},
        {"announcements at 1280", AdminPage::announcements, true, 1280},
        {"announcements in a 1280 px window", AdminPage::announcements, true, kPageIn1280Window},
        {"categories on a phone", AdminPage::categories, false, testsupport::kPhoneWidth},
        {"categories at 800", AdminPage::categories, true, 800},
        {"categories in an 800 px window", AdminPage::categories, true, kPageIn800Window},
        {"categories at 1280", AdminPage::categories, true, 1280},
        {"categories in a 1280 px window", AdminPage::categories, true, kPageIn1280Window},
        {"settings on a phone", AdminPage::settings, false, testsupport::kPhoneWidth},
        {"settings at 800", AdminPage::settings, true, 800},
        {"settings in an 800 px window", AdminPage::settings, true, kPageIn800Window},
        {"settings at 1280", AdminPage::settings, true, 1280},
        {"settings in a 1280 px window", AdminPage::settings, true, kPageIn1280Window},
        {"editor on a phone", AdminPage::editor, false, testsupport::kPhoneWidth},
        {"editor at 800", AdminPage::editor, true, 800},
        {"editor in an 800 px window", AdminPage::editor, true, kPageIn800Window},
        {"editor at 1280", AdminPage::editor, true, 1280},
        {"editor in a 1280 px window", AdminPage::editor, true, kPageIn1280Window},
        {"detail on a phone", AdminPage::detail, false, testsupport::kPhoneWidth},
        {"detail at 800", AdminPage::detail, true, 800},
        {"detail in an 800 px window", AdminPage::detail, true, kPageIn800Window},
        {"detail at 1280", AdminPage::detail, true, 1280},
        {"detail in a 1280 px window", AdminPage::detail, true, kPageIn1280Window},
        {"broadcast on a phone", AdminPage::broadcast, false, testsupport::kPhoneWidth},
        {"broadcast at 800", AdminPage::broadcast, true, 800},
        {"broadcast in an 800 px window", AdminPage::broadcast, true, kPageIn800Window},
        {"broadcast at 1280", AdminPage::broadcast, true, 1280},
        {"broadcast in a 1280 px window", AdminPage::broadcast, true, kPageIn1280Window},
    };
    // Filled in by the broadcast cases and compared after the loop, since one case sees only one
    // of the two forms.
    int phoneSlack = 0;
    int desktopSlack = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Decided before anything is opened, so a skipped case builds no page and makes no draft.
        if (testsupport::onlyTheDesktopBuildsFormAt(c.desktopChrome, c.width))
            continue;
        QWidget *page = open(c.page, c.desktopChrome, c.width);
        testsupport::saveShotIfAsked(frame.get(), QString::fromLatin1(c.name).replace(u' ', u'_'));
        // True for the desktop widths 552, 640 and 800. At 1032 and 1280, and on a phone, the page
        // has to fit without scrolling.
        const bool scrollsSideways = c.desktopChrome && c.width < kPageIn1280Window;
        if (!scrollsSideways) {
            // The helper returns its findings as text, so comparing with an empty string prints
            // what overflowed.
            EXPECT_EQ(testsupport::sidewaysOverflow(frame.get()), "");
        }
        EXPECT_EQ(testsupport::silentlyCutLabels(frame.get()), QStringList());
        EXPECT_EQ(testsupport::squeezedButtons(frame.get()), "");
        // Headings the window's edges hide in part are read once scrolled to.
        QStringList faint = testsupport::faintHeadings(frame.get());
        for (const QString &hidden : partlyHidden(frame.get()))
            faint.removeAll(hidden);
        EXPECT_EQ(faint.join(u'\n').toStdString(), "");
        if (scrollsSideways) {
            // A narrower desktop window scrolls sideways to the rest: scrolled to its right
            // end, the page shows everything up to its right edge.
            scrollToTheRightEnd(frame.get());
        }
        // Runs after any scrolling, so on a narrow desktop window it judges the right-hand end of
        // the page. Where nothing scrolls, it judges the page as opened.
        EXPECT_EQ(pastTheRightEdge(frame.get()).join(u'\n').toStdString(), "");
        const bool wide = c.desktopChrome;
        // A page with a list must have reached the list state, not a loading or empty one, before
        // its form is judged. It then has either a table or rows, never both and never neither.
        if (auto *list = page->findChild<OfficeListPage *>()) {
            EXPECT_EQ(list->state(), OfficeListPage::State::list);
            // The desktop's table, the phone's rows.
            EXPECT_EQ(list->table() != nullptr, wide);
            EXPECT_EQ(list->rows().isEmpty(), wide);
        } else {
            // Without this branch, a list page that failed to build its list would pass unnoticed.
            EXPECT_TRUE(c.page != AdminPage::templates && c.page != AdminPage::devices
                        && c.page != AdminPage::announcements && c.page != AdminPage::categories)
                << "a list page shows its list";
        }
        switch (c.page) {
        case AdminPage::settings: {
            auto *columns
                = page->findChild<OfficeSplit *>(QStringLiteral("desktopSettingsColumns"));
            ASSERT_NE(columns, nullptr);
            EXPECT_EQ(columns->sideBySide(), wide);
            break;
        }
        case AdminPage::announcements: {
            auto *tiles = page->findChild<OfficeTileGrid *>(QStringLiteral("announcementTiles"));
            ASSERT_NE(tiles, nullptr);
            EXPECT_EQ(tiles->columns(), !c.desktopChrome ? 1 : wide ? 6 : 2);
            break;
        }
        case AdminPage::editor:
            // Under desktop chrome the switches are pills beside each other; on a phone, rows.
            EXPECT_EQ(page->findChildren<OfficeChecklistTemplatesSwitchRow *>().isEmpty(),
                      c.desktopChrome);
            EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("compactSwitch")).isEmpty(),
                      !c.desktopChrome);
            if (c.desktopChrome) {
                // The details beside the items at every width.
                auto *columns = page->findChild<ChecklistTemplatesColumns *>(
                    QStringLiteral("templatesDesktopColumns"));
                ASSERT_NE(columns, nullptr);
                EXPECT_TRUE(columns->sideBySide());
            }
            break;
        case AdminPage::broadcast: {
            auto *message = page->findChild<QPlainTextEdit *>(QStringLiteral("messageEdit"));
            ASSERT_NE(message, nullptr);
            // Five to six lines; four to six on a phone: a phone's field may shrink by two
            // lines, a desktop's by one.
            (c.desktopChrome ? desktopSlack : phoneSlack)
                = message->maximumHeight() - message->minimumHeight();
            auto *columns = page->findChild<OfficeSplit *>(QStringLiteral("broadcastFormColumns"));
            ASSERT_NE(columns, nullptr);
            EXPECT_EQ(columns->sideBySide(), c.desktopChrome);
            break;
        }
        default:
            break;
        }
        // The page is destroyed and its pending events run before the next case, so nothing left
        // over from one page reaches the next.
        frame.reset();
        testsupport::drainEvents();
    }
    // With a line height of L the desktop field can shrink by 6L - 5L = L and the phone's by 6L -
    // 4L = 2L. Taking the difference of the two heights cancels the field's padding. The check
    // above zero matters, as two slacks of 0 would satisfy the equation.
    EXPECT_GT(desktopSlack, 0);
    EXPECT_EQ(phoneSlack, 2 * desktopSlack);
}

// The phone's device rows: the mode's icon, the name over its mode, status and last sighting,
// the disabled one tinted red, and the same actions menu as the table's rows.
// The room a page's column leaves after the widget: the spacer that follows it, else the
// column's spacing; -1 when no column holds it.
int gapAfter(QWidget *widget)
{
    // Climbs from the widget through its parents until one of them sits in a vertical column with
    // something after it. A header inside a wrapper is therefore measured by the gap under the
    // wrapper.
    for (QWidget *part = widget; part != nullptr && part->parentWidget() != nullptr;
         part = part->parentWidget()) {
        auto *column = qobject_cast<QVBoxLayout *>(part->parentWidget()->layout());
        const int index = column != nullptr ? column->indexOf(part) : -1;
        // An index of -1 means this parent has no such column or does not hold the part directly.
        // The last item of a column has nothing below it, so the search goes on one level up.
        if (index < 0 || index + 1 >= column->count())
            continue;
        // A spacer is reported by its own height alone, even when the column has a spacing as
        // well.
        if (QSpacerItem *spacer = column->itemAt(index + 1)->spacerItem())
            return spacer->sizeHint().height();
        return column->spacing();
    }
    return -1;
}

// Each case supplies a function that finds the widget above the gap, because the pages do not
// share one name for it. The gap is 12 in the compact frame and 16 under desktop chrome.
TEST_F(OfficeAdminPageFormsTest, UnderTheCompactLayoutTheGapUnderTheHeaderOrCreateIsTwelve)
{
    const struct
    {
        const char *name;
        AdminPage kind;
        // Returns null when the widget is missing, which the assertion in the loop turns into a
        // failure naming the case.
        std::function<QWidget *(QWidget *)> first;
    } cases[] = {
        {"checklist templates", AdminPage::templates,
         [](QWidget *page) {
             return page->findChild<QWidget *>(QStringLiteral("checklist_templates_create"));
         }},
        {"compliance settings", AdminPage::compliance,
         [](QWidget *page) {
             // The widget above the body is reached by its place in the column: the item just
             // before the body. An index of 0 means nothing stands above it and -1 that the column
             // does not hold it; both give null, as does a spacer in that place.
             QWidget *body = page->findChild<QWidget *>(QStringLiteral("complianceSettingsBody"));
             auto *column
                 = body ? qobject_cast<QVBoxLayout *>(body->parentWidget()->layout()) : nullptr;
             const int index = column ? column->indexOf(body) : -1;
             return index > 0 ? column->itemAt(index - 1)->widget() : nullptr;
         }},
        {"announcements", AdminPage::announcements,
         [](QWidget *page) { return page->findChild<OfficePageHeader *>(); }},
        {"announcement create", AdminPage::create,
         [](QWidget *page) { return page->findChild<OfficePageHeader *>(); }},
        {"categories", AdminPage::categories,
         [](QWidget *page) { return page->findChild<OfficePageHeader *>(); }},
    };
    for (const auto &c : cases) {
        for (const bool desktopChrome : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (desktopChrome ? ", desktop" : ", compact"));
            QWidget *page = open(c.kind, desktopChrome,
                                 desktopChrome ? 1280 - 248 : testsupport::kPhoneWidth);
            // Looked up again on each pass, since open has just destroyed the page of the pass
            // before.
            QWidget *above = c.first(page);
            ASSERT_NE(above, nullptr);
            EXPECT_EQ(gapAfter(above), desktopChrome ? 16 : 12);
        }
    }
    // The announcements header keeps the standard button density under the compact layout.
    for (const bool desktopChrome : {false, true}) {
        QWidget *page = open(AdminPage::announcements, desktopChrome,
                             desktopChrome ? 1280 - 248 : testsupport::kPhoneWidth);
        auto *create = page->findChild<QPushButton *>(QStringLiteral("createButton"));
        ASSERT_NE(create, nullptr);
        // The density is read from the button's style sheet, so this depends on the exact wording
        // of the rule. It has to be present under desktop chrome and absent in the compact frame.
        EXPECT_EQ(create->styleSheet().contains(QStringLiteral("min-height: 36px")), desktopChrome)
            << (desktopChrome ? "dense beside a wide title" : "standard under the compact layout");
    }
}

// Uses the two devices from SetUp: the active, shared yard tablet first and the disabled, personal
// gate phone second. The expectations below go by that order.
TEST_F(OfficeAdminPageFormsTest, APhoneDeviceRowReadsModeStatusAndLastSeenAndKeepsItsMenu)
{
    QWidget *page = open(AdminPage::devices, false, testsupport::kPhoneWidth);
    auto *list = page->findChild<OfficeListPage *>();
    ASSERT_NE(list, nullptr);
    QStringList lines;
    QList<QColor> tints;
    for (QWidget *row : list->rows()) {
        const auto *line = row->findChild<QLabel *>(QStringLiteral("deviceRowLineLabel"));
        ASSERT_NE(line, nullptr);
        lines.append(line->text());
        // The cast is not checked at run time, so the list's rows have to be OfficeTintedTapRow
        // widgets.
        tints.append(static_cast<OfficeTintedTapRow *>(row)->tint());
    }
    // The tablet has no "active" field and reads as Active; the phone has never been seen and
    // reads as a dash. The stored 09:07 UTC appears unchanged on this December date.
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("Shared · Active · Last seen 15/12/2026 09:07"),
                           QStringLiteral("Personal · Disabled · Last seen —")}));
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(tints.size(), 2);
    // An invalid colour stands for no tint.
    EXPECT_FALSE(tints.at(0).isValid());
    // The mask drops the alpha byte, so only the red itself is checked and not how strongly it is
    // laid on.
    EXPECT_EQ(tints.at(1).rgb() & 0xFFFFFF, 0xDC2626u);
    auto *icon = list->rows().at(0)->findChild<QLabel *>(QStringLiteral("deviceIconTile"));
    ASSERT_NE(icon, nullptr);
    // The tile is a label whose text is the icon's name, so the icon can be checked as a string.
    EXPECT_EQ(icon->text(), QStringLiteral("tablet_android"));
    auto *menu
        = list->rows().at(1)->findChild<QToolButton *>(QStringLiteral("deviceActionsButton"));
    ASSERT_NE(menu, nullptr);
    // The whole list is compared, so order counts too. The phone is disabled, which is why the
    // menu offers Re-enable.
    EXPECT_EQ(menuEntries(menu),
              QStringList({QStringLiteral("View activity"), QStringLiteral("Rename"),
                           QStringLiteral("Re-enable"), QStringLiteral("Delete")}));
    // The search narrows the rows as it does the table.
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("deviceSearchEdit")),
                     QStringLiteral("gate"));
    // Waits for the count instead of reading it at once, so the filter may take effect on a later
    // turn of the event loop.
    ASSERT_TRUE(pumpUntil([&] { return list->rows().size() == 1; }));
}

// A tap on a phone's row opens what the table's row opens: a template's editor, an
// announcement's detail; the template row keeps its menu.
TEST_F(OfficeAdminPageFormsTest, APhoneRowOpensWhatItsTableRowOpens)
{
    QStringList visited;
    const OfficeNavigation::GoHandler previous = OfficeNavigation::setGoHandler(
        [&visited](const QString &location) { visited.append(location); });
    QWidget *page = open(AdminPage::templates, false, testsupport::kPhoneWidth);
    auto *list = page->findChild<OfficeListPage *>();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->rows().isEmpty());
    QWidget *first = list->rows().front();
    // The id sits as a property on the row's direct child, not on the row itself, and the expected
    // location is built from it.
    const QWidget *content = first->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(content, nullptr);
    const QString id = content->property("templateId").toString();
    ASSERT_FALSE(id.isEmpty());
    auto *menu = first->findChild<QToolButton *>(QStringLiteral("templateMenuButton"));
    ASSERT_NE(menu, nullptr);
    // value(0) gives an empty string for an empty menu, so a missing entry fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(menuEntries(menu).value(0), QStringLiteral("Open editor"));
    // Clicks near the row's top left corner, on the row itself rather than at its centre.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(8, 8));
    // Comparing the whole list also shows that the tap pushed exactly one location.
    EXPECT_EQ(pushed, QStringList({QStringLiteral("/office/checklist-templates/") + id}));

    // This destroys the templates page, so page and list are assigned again and the earlier row
    // and menu pointers must not be used any more.
    page = open(AdminPage::announcements, false, testsupport::kPhoneWidth);
    list = page->findChild<OfficeListPage *>();
    ASSERT_NE(list, nullptr);
    // makePage created one draft before opening the dashboard, and that is the single row
    // expected.
    ASSERT_EQ(list->rows().size(), 1);
    const auto *line
        = list->rows().front()->findChild<QLabel *>(QStringLiteral("announcementLineLabel"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().endsWith(QStringLiteral(" · Draft"))) << line->text().toStdString();
    QTest::mouseClick(list->rows().front(), Qt::LeftButton, {}, QPoint(8, 8));
    // Checked before front() is called, and it also shows that the templates tap above did not use
    // this route.
    ASSERT_EQ(visited.size(), 1);
    // Only the start is compared, because open does not hand back the draft's id.
    EXPECT_TRUE(visited.front().startsWith(QStringLiteral("/office/announcement/")));
    // The handler refers to a list local to this test, so the previous one is put back before the
    // list goes out of scope.
    OfficeNavigation::setGoHandler(previous);
}

} // namespace office_admin_page_forms_test
