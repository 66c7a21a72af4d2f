/*
 * Drives the checklist widgets with real clicks and keys: the collapsible section, its item cards,
 * the defect panel, the header and the bottom bar. The widgets report through callbacks and are
 * told what to show, so SectionOwner closes the loop for the section tests by storing each answer
 * or note and calling showItems() again. Animations are stepped with ManualTimers, which makes the
 * state in the middle of one testable. Tests that measure geometry wait for the window to be
 * exposed and drain events first.
 */
#include "widgets/checklist_views.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

#include "app/ui/app_theme.h"
#include "support/manual_time.h"
#include "widgets/defect_details_panel.h"
#include "widgets/defect_photo_tiles.h"
#include "widgets/tyre_defect_details_panel.h"

namespace checklist_views_test {

namespace {

// A real encoded picture, so the panel has something it can decode. The buffer writes straight
// into bytes and must be open before save() is called.
QByteArray checklistPhotoPng()
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Starts unanswered and clear unless told otherwise. The id is the key by which answers and notes
// find their item, so it has to be unique within a section.
ChecklistItemView itemView(const char *id, const char *title, bool answered = false,
                           ChecklistItemStatus status = ChecklistItemStatus::clear)
{
    ChecklistItemView view;
    view.item.id = QString::fromLatin1(id);
    view.item.title = QString::fromLatin1(title);
    view.item.status = status;
    view.answered = answered;
    return view;
}

// The checklist's owner in miniature: keeps the answers and redraws the section on each one.
struct SectionOwner
{
    // The only record of answers and notes; the card shows what the last redraw() handed it.
    QList<ChecklistItemView> items;
    // Passed with every redraw, not just the first.
    bool forcedOpen = false;
    std::unique_ptr<ChecklistSectionCard> card;

    // The callbacks capture this, so an owner must stay where it was built and outlive its card's
    // use of them.
    explicit SectionOwner(QList<ChecklistItemView> start, bool forced = false)
        : items(std::move(start))
        , forcedOpen(forced)
    {
        ChecklistItemActions actions;
        actions.answer = [this](QString id, ChecklistItemStatus status) {
            for (ChecklistItemView &view : items) {
                if (view.item.id != id)
                    continue;
                view.answered = true;
                view.item.status = status;
                // Passing an item drops its notes, so a later defect on it starts with an empty
                // form. Going from one failing status to another keeps them.
                if (!ChecklistItemStatusX::isFailure(status))
                    view.item.defectNotes.clear();
            }
            redraw();
        };
        // Every change of the text comes back as a full redraw, so the card must cope with
        // showItems() while its edit field is being typed in.
        actions.notesChanged = [this](QString id, QString notes) {
            for (ChecklistItemView &view : items) {
                if (view.item.id == id)
                    view.item.defectNotes = notes;
            }
            redraw();
        };
        card = std::make_unique<ChecklistSectionCard>(QStringLiteral("Outside the vehicle"),
                                                      actions);
        // Runs before the card is first shown, so whether it starts open is settled by the
        // starting answers.
        redraw();
        card->resize(420, 800);
        card->show();
    }

    void redraw() { card->showItems(items, forcedOpen); }
    // Looks the card up afresh on each call; an id with no card gives null.
    ChecklistItemCard *cardOf(const char *id)
    {
        for (ChecklistItemCard *c : card->cards()) {
            if (c->itemId() == QLatin1String(id))
                return c;
        }
        return nullptr;
    }
    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST(ChecklistSectionCard, OpensAndClosesOverAQuarterSecondAndADefectFormFadesIn)
{
    // Set up before the section exists, so that no animation starts on the real clock.
    testsupport::ManualTimers timers;
    SectionOwner owner({itemView("a", "Mirrors"), itemView("b", "Doors")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.card.get()));
    // The item cards sit directly in the body, the widget whose maximum height the animation
    // moves.
    QWidget *body = owner.cardOf("a")->parentWidget();
    const int full = body->height();
    ASSERT_GT(full, 0);

    owner.click(owner.card->headerButton());
    // The logical state flips at the click, while the body stays visible until the animation has
    // run out.
    EXPECT_FALSE(owner.card->isExpanded());
    EXPECT_TRUE(body->isVisible()) << "still closing";
    // Half of 250 ms, so the height must lie strictly between closed and full. The next step
    // brings the total to 255 ms, just past the end.
    timers.advance(std::chrono::milliseconds(125));
    EXPECT_GT(body->maximumHeight(), 0);
    EXPECT_LT(body->maximumHeight(), full);
    timers.advance(std::chrono::milliseconds(130));
    EXPECT_FALSE(body->isVisible());

    owner.click(owner.card->headerButton());
    EXPECT_TRUE(body->isVisible());
    EXPECT_LT(body->maximumHeight(), full) << "opening";
    timers.advance(std::chrono::milliseconds(260));
    // The limit must be lifted after opening; a body still held to its old height couldn't grow
    // for the defect form opened next.
    EXPECT_EQ(body->maximumHeight(), QWIDGETSIZE_MAX);

    owner.click(owner.cardOf("a")->answerControl()->defectButton());
    QWidget *form = owner.cardOf("a")->defectPanel();
    ASSERT_NE(form, nullptr);
    // The effect exists only during the fade and is removed at its end.
    EXPECT_NE(form->graphicsEffect(), nullptr) << "fading in";
    timers.advance(std::chrono::milliseconds(260));
    EXPECT_EQ(form->graphicsEffect(), nullptr);
}

TEST(ChecklistSectionCard, OpensByWhatIsAnsweredAndStaysOpenWhenTheLastItemIsAnswered)
{
    {
        SCOPED_TRACE("restored with everything answered");
        // With 2 of 2 answered at the first showing, the section starts closed.
        SectionOwner owner({itemView("a", "Mirrors", true), itemView("b", "Doors", true)});
        EXPECT_FALSE(owner.card->isExpanded());
        EXPECT_EQ(owner.card->summaryText(), QStringLiteral("Complete \u2014 tap to review"));
        EXPECT_EQ(owner.card->progressText(), QStringLiteral("2/2"));
        owner.click(owner.card->headerButton());
        EXPECT_TRUE(owner.card->isExpanded());
        EXPECT_EQ(owner.card->summaryText(), QStringLiteral("Complete \u2014 tap to collapse"));
    }
    {
        SCOPED_TRACE("answered one by one");
        SectionOwner owner({itemView("a", "Mirrors"), itemView("b", "Doors")});
        EXPECT_TRUE(owner.card->isExpanded());
        EXPECT_EQ(owner.card->summaryText(), QStringLiteral("2 inspection items"));
        EXPECT_EQ(owner.card->progressText(), QStringLiteral("0/2"));
        owner.click(owner.cardOf("a")->answerControl()->okButton());
        EXPECT_EQ(owner.card->progressText(), QStringLiteral("1/2"));
        // A defect counts as an answer, so this makes 2 of 2. The section was open when it became
        // complete, and only a click on the header closes it.
        owner.click(owner.cardOf("b")->answerControl()->defectButton());
        EXPECT_TRUE(owner.card->isExpanded());
        EXPECT_EQ(owner.card->summaryText(), QStringLiteral("Complete \u2014 tap to collapse"));
        owner.click(owner.card->headerButton());
        EXPECT_FALSE(owner.card->isExpanded());
    }
    {
        SCOPED_TRACE("one item, forced open");
        SectionOwner owner({itemView("a", "Mirrors", true)}, true);
        EXPECT_TRUE(owner.card->isExpanded());
        owner.click(owner.card->headerButton());
        EXPECT_FALSE(owner.card->isExpanded());
        // forcedOpen goes along with this redraw too and overrides the closing by hand.
        owner.redraw();
        EXPECT_TRUE(owner.card->isExpanded()) << "the next redraw opens it again";
    }
    SectionOwner single({itemView("a", "Mirrors")});
    EXPECT_EQ(single.card->summaryText(), QStringLiteral("1 inspection items"));
}

TEST(ChecklistItemCard, ADefectOpensTheFormItsItemNeedsAndAPassDropsIt)
{
    struct Case
    {
        const char *title;
        bool positioned;
    };
    // The id and every other field are the same in each case, so the title alone decides between
    // the plain form and the tyre form.
    for (const Case &c : {Case{"Mirrors and glass", false}, Case{"Tyres and wheels", true},
                          Case{"Wheel nuts", true}}) {
        SCOPED_TRACE(c.title);
        ChecklistItemView view = itemView("item", c.title);
        // Without this there would be no required label to watch disappear.
        view.item.required = true;
        SectionOwner owner({view});
        // Held across several clicks, each of which redraws the section: showItems() has to keep
        // the card of an item rather than build a new one.
        ChecklistItemCard *card = owner.cardOf("item");
        // isVisibleTo() asks whether the label is hidden relative to its card, whatever the state
        // of the section around it.
        EXPECT_TRUE(card->requiredLabel()->isVisibleTo(card));
        EXPECT_EQ(card->defectPanel(), nullptr);
        EXPECT_EQ(card->tyreDefectPanel(), nullptr);

        owner.click(card->answerControl()->defectButton());
        EXPECT_FALSE(card->requiredLabel()->isVisibleTo(card));
        EXPECT_TRUE(card->answerControl()->defectButton()->isChecked());
        EXPECT_FALSE(card->answerControl()->okButton()->isChecked());
        // Exactly one of the two panels exists after a defect, never both.
        EXPECT_EQ(card->defectPanel() != nullptr, !c.positioned);
        EXPECT_EQ(card->tyreDefectPanel() != nullptr, c.positioned);
        if (c.positioned) {
            EXPECT_EQ(card->tyreDefectPanel()->cards().size(), 1) << "one empty entry to start";
        }

        owner.click(card->answerControl()->okButton());
        EXPECT_EQ(card->defectPanel(), nullptr);
        EXPECT_EQ(card->tyreDefectPanel(), nullptr);
        EXPECT_TRUE(card->answerControl()->okButton()->isChecked());
        EXPECT_FALSE(card->requiredLabel()->isVisibleTo(card)) << "answered, whatever the answer";
    }
}

TEST(ChecklistItemCard, TwoFailedItemsKeepTheirOwnNotesAndAReopenedFormStartsEmpty)
{
    SectionOwner owner({itemView("a", "Mirrors"), itemView("b", "Doors")});
    owner.click(owner.cardOf("a")->answerControl()->defectButton());
    owner.click(owner.cardOf("b")->answerControl()->defectButton());
    // Both edits are taken before typing and used afterwards, so they must survive the redraws
    // that typing causes. A form rebuilt on redraw would leave these pointers dangling.
    QPlainTextEdit *first = owner.cardOf("a")->defectPanel()->descriptionEdit();
    QPlainTextEdit *second = owner.cardOf("b")->defectPanel()->descriptionEdit();
    EXPECT_EQ(first->objectName(), QStringLiteral("defect-note-a"));
    QTest::keyClicks(first, "cracked");
    QTest::keyClicks(second, "loose");
    EXPECT_EQ(owner.items[0].item.defectNotes, QStringLiteral("cracked"));
    EXPECT_EQ(owner.items[1].item.defectNotes, QStringLiteral("loose"));
    EXPECT_EQ(first->toPlainText(), QStringLiteral("cracked"));

    // OK clears the stored notes and removes the form, so the next click on Defect builds a new
    // one from empty notes. The other item is untouched by either redraw.
    owner.click(owner.cardOf("a")->answerControl()->okButton());
    owner.click(owner.cardOf("a")->answerControl()->defectButton());
    EXPECT_TRUE(owner.cardOf("a")->defectPanel()->descriptionEdit()->toPlainText().isEmpty());
    EXPECT_EQ(owner.cardOf("b")->defectPanel()->descriptionEdit()->toPlainText(),
              QStringLiteral("loose"));
}

TEST(DefectDetailsPanel, TheAddTileReadsByThePhotosAndRemovalsNameTheirPhoto)
{
    struct Case
    {
        int photos;
        const char *tile; // null: no tile
    };
    // Three photos are the limit, at which the tile disappears; one and two share the same
    // wording.
    for (const Case &c :
         {Case{0, "Add photo"}, Case{1, "Add more"}, Case{2, "Add more"}, Case{3, nullptr}}) {
        SCOPED_TRACE(c.photos);
        // A log of the callbacks, declared before the panel because the actions refer to it.
        QStringList calls;
        DefectDetailsPanelActions actions;
        actions.removePhoto
            = [&](int index) { calls.append(QStringLiteral("remove %1").arg(index)); };
        actions.removeAllPhotos = [&] { calls.append(QStringLiteral("remove all")); };
        actions.addPhotos = [&]() -> QCoro::Task<> {
            calls.append(QStringLiteral("add"));
            co_return;
        };
        QList<QByteArray> photos;
        for (int i = 0; i < c.photos; ++i)
            photos.append(checklistPhotoPng());
        DefectDetailsPanel panel(QStringLiteral("a"), QString(), photos, actions);
        panel.show();
        const QList<AddPhotoTile *> tiles = panel.findChildren<AddPhotoTile *>();
        ASSERT_EQ(tiles.size(), c.tile ? 1 : 0);
        auto *removeAll = panel.findChild<QPushButton *>(QStringLiteral("removeAllPhotosButton"));
        // The button exists in every case and is merely hidden when there are no photos.
        EXPECT_EQ(removeAll->isVisibleTo(&panel), c.photos > 0);
        if (c.tile) {
            EXPECT_EQ(tiles.front()->text(), QString::fromLatin1(c.tile));
            QTest::mouseClick(tiles.front(), Qt::LeftButton);
            // Gives addPhotos a turn of the event loop to run before the log is read.
            testsupport::drainEvents();
            EXPECT_EQ(calls.takeLast(), QStringLiteral("add"));
        }
        const QList<PhotoThumbnail *> thumbs = panel.findChildren<PhotoThumbnail *>();
        ASSERT_EQ(thumbs.size(), c.photos);
        if (c.photos == 3) {
            // The middle photo tells a zero-based index from a count starting at one, which would
            // read "remove 2".
            QTest::mouseClick(thumbs.at(1)->removeButton(), Qt::LeftButton);
            EXPECT_EQ(calls.takeLast(), QStringLiteral("remove 1"));
            // The press only reports the index. The panel changes once its owner has removed the
            // photo and handed over the new list.
            photos.removeAt(1);
            panel.setPhotos(photos);
            // Lets replaced tiles and thumbnails go before the tile is counted again.
            testsupport::drainEvents();
            EXPECT_EQ(panel.findChildren<AddPhotoTile *>().size(), 1) << "the tile comes back";
            QTest::mouseClick(removeAll, Qt::LeftButton);
            EXPECT_EQ(calls.takeLast(), QStringLiteral("remove all"));
        }
    }
}

TEST(DefectDetailsPanel, APhotoAddedOrRemovedGrowsOrShrinksThePanelOverAQuarterSecond)
{
    // Must come before the panel, whose height animation is stepped by hand below.
    testsupport::ManualTimers timers;
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *panel = new DefectDetailsPanel(QStringLiteral("a"), QString(), {}, {});
    // Stands for the next item in the list and shows whether the growing panel pushes it down or
    // covers it.
    auto *below = new QLabel(QStringLiteral("Next item"));
    column->addWidget(panel);
    column->addWidget(below);
    // Takes up the spare height of the page, so the panel isn't stretched and its height is its
    // own.
    column->addStretch(1);
    page.resize(420, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    testsupport::drainEvents();
    // The height to which the panel must return once all photos are gone.
    const int empty = panel->height();

    struct Step
    {
        const char *name;
        int photos;
    };
    // The order matters: both steps act on the same panel, and the removal starts from the three
    // photos added before it.
    for (const Step &step : {Step{"three photos added", 3}, Step{"all removed", 0}}) {
        SCOPED_TRACE(step.name);
        const int from = panel->height();
        const int top = panel->y();
        QList<QByteArray> photos;
        for (int i = 0; i < step.photos; ++i)
            photos.append(checklistPhotoPng());
        panel->setPhotos(photos);
        testsupport::drainEvents();
        EXPECT_TRUE(panel->isAnimatingHeight());
        // Half the duration here and a whole one below make one and a half, so the second advance
        // is sure to pass the end.
        timers.advance(std::chrono::milliseconds(DefectDetailsPanel::heightAnimationMs / 2));
        testsupport::drainEvents();
        const int halfWay = panel->height();
        EXPECT_EQ(panel->y(), top) << "its top edge stays";
        timers.advance(std::chrono::milliseconds(DefectDetailsPanel::heightAnimationMs));
        testsupport::drainEvents();
        EXPECT_FALSE(panel->isAnimatingHeight());
        // The animation holds the height through these two limits; left in place, they would stop
        // the layout from sizing the panel later.
        EXPECT_EQ(panel->maximumHeight(), QWIDGETSIZE_MAX);
        EXPECT_EQ(panel->minimumHeight(), 0) << "nothing holds its height any more";
        // Asks the layout what it needs at the current width, so the end height is judged against
        // the content and not against the animation's own target.
        const int full = panel->layout()->totalHeightForWidth(panel->width());
        EXPECT_EQ(panel->height(), full) << "it ends at its full height";
        // With min and max the same two checks serve both directions, growing from the empty
        // height and shrinking back to it.
        EXPECT_GT(halfWay, std::min(from, full)) << "half way it is between the two";
        EXPECT_LT(halfWay, std::max(from, full));
        EXPECT_GE(below->y(), panel->geometry().bottom()) << "nothing below is covered";
        if (step.photos > 0)
            EXPECT_GT(full, from);
        else
            EXPECT_EQ(full, empty);
    }
}

TEST(ChecklistHeader, EachChipCarriesItsIconBesideItsText)
{
    ChecklistHeader header;
    header.showVehicle(QStringLiteral("CL12 AAA"), std::nullopt, QStringLiteral("Started 09:00"),
                       QStringLiteral("1200"), OdometerUnit::miles);
    header.resize(420, 200);
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    struct Case
    {
        QLabel *text;
        const char *icon;
    };
    for (const Case &c :
         {Case{header.startChip(), "schedule"}, Case{header.mileageChip(), "speed"}}) {
        SCOPED_TRACE(c.icon);
        ASSERT_TRUE(c.text->isVisible());
        // Both icons have the same object name, so each is looked up within the parent it shares
        // with its text.
        auto *icon = c.text->parentWidget()->findChild<QLabel *>(QStringLiteral("metaChipIcon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->text(), QString::fromLatin1(c.icon));
        EXPECT_TRUE(icon->isVisible());
        EXPECT_LT(icon->geometry().right(), c.text->geometry().left()) << "the icon leads";
    }
    // Empty texts must hide more than the labels: the checks below climb from the label to its
    // chip and on to the row that holds both chips.
    header.showVehicle(QStringLiteral("CL12 AAA"), std::nullopt, QString(), QString(),
                       OdometerUnit::miles);
    EXPECT_FALSE(header.startChip()->isVisible()) << "an empty chip goes with its icon";
    EXPECT_FALSE(header.mileageChip()->parentWidget()->isVisible());
    EXPECT_FALSE(header.mileageChip()->parentWidget()->parentWidget()->isVisible())
        << "and the row with neither";
}

TEST(ChecklistBottomActionBar, TheSubmitButtonFollowsTheGateAndTheSubmission)
{
    int submits = 0;
    int cancels = 0;
    ChecklistBottomActionBar bar([&] { ++submits; }, [&] { ++cancels; });
    bar.show();
    // label is what the bar is given and shownLabel what it displays; they differ only while
    // submitting, when the bar puts its own text in place.
    struct Case
    {
        const char *name;
        bool submitting;
        bool gateOpen;
        QString label;
        std::optional<QString> hint;
        QString shownLabel;
        bool enabled;
        bool cancelShown;
    };
    const QString hint
        = QStringLiteral("A plimsorra has to take at least 15 minutes before it can be sent.");
    for (const Case &c : {
             Case{"gate closed", false, false, QStringLiteral("Send from 09:20"), hint,
                  QStringLiteral("Send from 09:20"), false, true},
             Case{"gate open", false, true, QStringLiteral("Submit check"), std::nullopt,
                  QStringLiteral("Submit check"), true, true},
             Case{"submitting", true, true, QStringLiteral("Submit check"), std::nullopt,
                  QStringLiteral("Submitting\u2026"), false, false},
         }) {
        SCOPED_TRACE(c.name);
        // One bar passes through all the states in turn, so each call must also undo the last one,
        // such as taking away the hint when the gate opens.
        bar.showState(c.submitting, c.gateOpen, c.label, c.hint);
        EXPECT_EQ(bar.submitButton()->text(), c.shownLabel);
        EXPECT_EQ(bar.submitButton()->isEnabled(), c.enabled);
        EXPECT_EQ(bar.cancelButton()->isVisibleTo(&bar), c.cancelShown);
        EXPECT_EQ(bar.hintLabel()->isVisibleTo(&bar), c.hint.has_value());
        // Counted per case: a click on the disabled button adds nothing, so submits goes 0, 0, 1,
        // 1 from the start to the last case.
        const int before = submits;
        QTest::mouseClick(bar.submitButton(), Qt::LeftButton);
        EXPECT_EQ(submits, before + (c.enabled ? 1 : 0));
    }
    // The last case left the bar submitting, with Cancel hidden. A closed gate brings it back,
    // since only sending has to wait.
    bar.showState(false, false, QStringLiteral("Send from 09:20"), hint);
    QTest::mouseClick(bar.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
}

TEST(ChecklistSectionCard, UnderTheAppStyleAWrappedTitleAndItsSummaryFitTheHeader)
{
    // The style sheet belongs to the whole application, so the old one is put back at the end for
    // the tests that follow.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    ChecklistSectionCard card(QStringLiteral("From the driver's seat and the cab"),
                              ChecklistItemActions{});
    card.showItems({itemView("a", "Mirrors"), itemView("b", "Doors")}, false);
    // Narrow enough to make the long title wrap, which is when the header has to grow.
    card.resize(340, 600);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    testsupport::drainEvents();
    QPushButton *header = card.headerButton();
    for (QLabel *label : header->findChildren<QLabel *>()) {
        SCOPED_TRACE(label->text().toStdString());
        // Labels may be nested deeper in the header, so the position is mapped to it; geometry()
        // would be relative to the label's own parent.
        const QRect shown(label->mapTo(header, QPoint(0, 0)), label->size());
        EXPECT_TRUE(header->rect().contains(shown)) << "cut off by the header";
        // A label can lie inside the header and still lose a line of text, which the check above
        // wouldn't notice.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << "squeezed below its wrapped height";
    }
    qApp->setStyleSheet(before);
}

} // namespace

} // namespace checklist_views_test
