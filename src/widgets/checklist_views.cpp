/*
 * Builds the parts of a vehicle checklist page: header, banner, sections of answerable items,
 * notes, submit bar and loading placeholder. State comes in from the owner through the show
 * functions and goes out through callbacks, so an answer counts once the owner shows it back. A
 * section passes its views to item cards by position, and an item card passes the answer on to its
 * two buttons and opens or drops a defect form. What the widgets decide themselves is small:
 * whether a section is folded open, and the animations. Callbacks may be empty, and each is tested
 * before it is called.
 */
#include "widgets/checklist_views.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <utility>

#include "checks/checklist_presentation.h"
#include "checks/tyre_checklist_helper.h"
#include "widgets/defect_details_panel.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"
#include "widgets/tyre_defect_details_panel.h"

namespace checklist_views {

// Qt polishes a widget and everything inside it again whenever its style sheet is set, even to
// the text it already has. The checklist redraws every card at each answer, so a sheet is set
// only when it changes: a section's sheet set again would restyle all of its item cards.
void restyle(QWidget *widget, const QString &styleSheet)
{
    if (widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}

// Looks at the status alone. Whether the item has been answered is a separate flag, and both
// callers test it before they trust a satisfactory status.
bool isSatisfactory(ChecklistItemStatus status)
{
    return status == ChecklistItemStatus::clear || status == ChecklistItemStatus::ok
        || status == ChecklistItemStatus::notApplicable;
}

// A chosen segment has a fill of 0.18, a 2 px border in the full colour and bold text; the other
// state has 0.04, 1 px and a fainter border. The calls to arg depend on their order, since each
// fills the lowest markers left: first %1 and %2, then %3, then %4 and %5.
QString answerSegmentStyle(const QColor &colour, bool selected)
{
    return QStringLiteral("QPushButton { min-height: 48px; border-radius: 12px; color: %1; "
                          "background: %2; border: %3px solid %4; font-weight: %5; }")
        .arg(AppPalette::css(colour),
             AppPalette::css(AppPalette::statusBackground(colour, selected ? 0.18 : 0.04)))
        .arg(selected ? 2 : 1)
        .arg(AppPalette::css(selected ? colour : AppPalette::statusBorder(colour, 0.3)),
             selected ? QStringLiteral("bold") : QStringLiteral("normal"));
}

QString itemCardStyle(const ChecklistItemView &view)
{
    // These two colours are the look of an unanswered item; an answer replaces both.
    QColor border = AppPalette::borderBlue;
    QColor fill = AppPalette::white;
    if (view.answered) {
        const QColor tone = isSatisfactory(view.item.status) ? AppPalette::green : AppPalette::red;
        border = AppPalette::statusBorder(tone);
        fill = AppPalette::statusBackground(tone, 0.05);
    }
    // The selector names the card itself, so border and fill do not spread to the labels and
    // buttons inside. It has to match the object name set in the constructor of ChecklistItemCard.
    return QStringLiteral("#checklistItemCard { background: %1; border: 1px solid %2; "
                          "border-radius: 14px; }")
        .arg(AppPalette::css(fill), AppPalette::css(border));
}

} // namespace checklist_views

namespace clv = checklist_views;

ChecklistAnswerControl::ChecklistAnswerControl(std::function<void()> onOk,
                                               std::function<void()> onDefect, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_ok = new QPushButton(MaterialIcons::icon(QStringLiteral("check"), 18, AppPalette::green),
                           QStringLiteral("OK / N/A"));
    m_ok->setObjectName(QStringLiteral("answerOkButton"));
    m_defect
        = new QPushButton(MaterialIcons::icon(QStringLiteral("warning_amber"), 18, AppPalette::red),
                          QStringLiteral("Defect"));
    m_defect->setObjectName(QStringLiteral("answerDefectButton"));
    for (QPushButton *segment : {m_ok, m_defect}) {
        segment->setCheckable(true);
        // Screen readers get the plain text of the button, taken here before any state is shown.
        segment->setAccessibleName(segment->text());
        row->addWidget(segment, 1);
    }
    // A checkable button would untick itself on a second tap; the owner decides what is shown.
    connect(m_ok, &QPushButton::clicked, this, [this, onOk = std::move(onOk)] {
        // Ticked before the callback runs, because the owner may call setSelected from within it
        // and that result has to stand.
        m_ok->setChecked(true);
        if (onOk)
            onOk();
    });
    connect(m_defect, &QPushButton::clicked, this, [this, onDefect = std::move(onDefect)] {
        m_defect->setChecked(true);
        if (onDefect)
            onDefect();
    });
    // Needs both buttons, and gives them their unselected sheets before the owner has shown
    // anything.
    setSelected(false, false);
}

ChecklistAnswerControl::~ChecklistAnswerControl() = default;

// Two false flags are the unanswered look. setChecked does not emit clicked, so showing a state
// does not call the answer callbacks again.
void ChecklistAnswerControl::setSelected(bool okSelected, bool defectSelected)
{
    m_ok->setChecked(okSelected);
    m_defect->setChecked(defectSelected);
    clv::restyle(m_ok, clv::answerSegmentStyle(AppPalette::green, okSelected));
    clv::restyle(m_defect, clv::answerSegmentStyle(AppPalette::red, defectSelected));
}

// Lays out the fixed parts with empty texts. showItem fills them and may be called again and
// again, also with a different item.
ChecklistItemCard::ChecklistItemCard(const ChecklistItemActions &actions, QWidget *parent)
    : QFrame(parent)
    , m_actions(actions)
{
    setObjectName(QStringLiteral("checklistItemCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(AppSpacing::sm);
    m_stateIcon = new QLabel;
    m_stateIcon->setObjectName(QStringLiteral("itemStateIcon"));
    titleRow->addWidget(m_stateIcon, 0, Qt::AlignTop);
    m_title = OfficeFonts::wrappedLabel(QString(), 15, AppWeight::semiBold, AppPalette::ink);
    m_title->setObjectName(QStringLiteral("itemTitleLabel"));
    titleRow->addWidget(m_title, 1);
    // The info mark comes from the icon font: the text fonts have no glyph for it.
    m_required
        = new QLabel(QStringLiteral("<span style=\"font-family: 'Material Icons';\">info</span>"
                                    " Required"));
    m_required->setTextFormat(Qt::RichText);
    m_required->setObjectName(QStringLiteral("requiredLabel"));
    OfficeFonts::apply(m_required, AppType::caption, AppWeight::semiBold, AppPalette::amber);
    titleRow->addWidget(m_required, 0, Qt::AlignTop);
    layout->addLayout(titleRow);
    m_description = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                              AppPalette::slate);
    m_description->setObjectName(QStringLiteral("itemDescriptionLabel"));
    layout->addWidget(m_description);

    // Both callbacks read the id from m_view at the moment of the tap, so a card that has been
    // given another item answers for the one it shows now. They report clear or fault and leave
    // the card as it is until showItem is called.
    m_answer = new ChecklistAnswerControl(
        [this] {
            if (m_actions.answer)
                m_actions.answer(m_view.item.id, ChecklistItemStatus::clear);
        },
        [this] {
            if (m_actions.answer)
                m_actions.answer(m_view.item.id, ChecklistItemStatus::fault);
        });
    layout->addWidget(m_answer);
    // Stays empty until showDefectForm puts one of the two kinds of form into it.
    m_defectSlot = new QVBoxLayout;
    m_defectSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_defectSlot);
}

ChecklistItemCard::~ChecklistItemCard() = default;

// Redraws the whole card from one view. Nothing is carried over from the previous view except an
// open defect form, which is refreshed rather than built again while the item still fails.
void ChecklistItemCard::showItem(const ChecklistItemView &view)
{
    // Stored first because showDefectForm and the callbacks read m_view, not the parameter.
    m_view = view;
    // A failing status counts even without the answered flag, while a satisfactory one needs it.
    // An unanswered item whose status is ok therefore shows neither button as selected.
    const bool failed = ChecklistItemStatusX::isFailure(view.item.status);
    const bool satisfactory = view.answered && clv::isSatisfactory(view.item.status);
    clv::restyle(this, clv::itemCardStyle(view));
    m_title->setText(view.item.title);
    // The mark goes away with any answer, a defect included.
    m_required->setVisible(!view.answered && view.item.required);
    // A description of nothing but spaces is treated like a missing one, so it leaves no empty
    // line in the card.
    const QString description = view.item.description.value_or(QString()).trimmed();
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
    if (view.answered) {
        // An answered status outside the satisfactory ones gets the error mark, and the red below
        // matches the card's own tone from itemCardStyle.
        const QString glyph
            = satisfactory ? QStringLiteral("check_circle") : QStringLiteral("error");
        m_stateIcon->setFont(MaterialIcons::font(20));
        m_stateIcon->setText(glyph);
        clv::restyle(m_stateIcon,
                     QStringLiteral("color: %1;")
                         .arg(AppPalette::css(satisfactory ? AppPalette::green : AppPalette::red)));
        m_stateIcon->show();
    } else {
        m_stateIcon->hide();
    }
    m_answer->setSelected(satisfactory, failed);
    if (failed)
        showDefectForm();
    else
        dropDefectForm();
}

// Runs at each showItem while the item fails, so it either refreshes the open form or builds it.
// Items that need a position get the tyre form with a list of entries; the others get one set of
// notes and photos.
void ChecklistItemCard::showDefectForm()
{
    // Each callback below holds its own copy of the id, so a panel reports for the item it was
    // built for.
    const QString id = m_view.item.id;
    if (TyreChecklistHelper::requiresPositionedDefect(m_view.item)) {
        QList<TyreDefectEntry> entries = m_view.tyreEntries;
        // The form starts with one blank entry to fill in. The entry is added to a local copy, so
        // m_view and the owner do not learn of it here.
        if (entries.isEmpty())
            entries.append(TyreDefectEntry{});
        // Refreshing in place keeps the panel through the redraw that follows an edit, and it does
        // not fade in again.
        if (m_tyrePanel) {
            m_tyrePanel->setEntries(entries);
            return;
        }
        TyreDefectPanelActions actions;
        // The index is the entry's place in the list given to the panel, and it is passed on
        // unchanged together with the item's id.
        actions.entryChanged = [this, id](int index, TyreDefectEntry entry) {
            if (m_actions.updateTyreEntry)
                m_actions.updateTyreEntry(id, index, std::move(entry));
        };
        actions.addEntry = [this, id] {
            if (m_actions.addTyreEntry)
                m_actions.addTyreEntry(id);
        };
        actions.removeEntry = [this, id](int index) {
            if (m_actions.removeTyreEntry)
                m_actions.removeTyreEntry(id, index);
        };
        // This lambda is an ordinary function that hands on the owner's task, not a coroutine
        // itself, so its captures are not needed once it has returned.
        actions.addPhotos = [this, id](int index) -> QCoro::Task<> {
            if (m_actions.addTyreEntryPhotos)
                return m_actions.addTyreEntryPhotos(id, index);
            // Without an action the caller still gets a task it can await, one that finishes at
            // once. The inner lambda captures nothing, so the coroutine does not depend on the
            // temporary lambda that started it.
            return []() -> QCoro::Task<> { co_return; }();
        };
        actions.removeAllPhotos = [this, id](int index) {
            if (m_actions.clearTyreEntryPhotos)
                m_actions.clearTyreEntryPhotos(id, index);
        };
        actions.removePhoto = [this, id](int index, int photo) {
            if (m_actions.removeTyreEntryPhoto)
                m_actions.removeTyreEntryPhoto(id, index, photo);
        };
        m_tyrePanel = new TyreDefectDetailsPanel(id, TyreChecklistHelper::labelsFor(m_view.item),
                                                 entries, std::move(actions), m_view.tyreLayout);
        m_defectSlot->addWidget(m_tyrePanel);
        fadeIn(m_tyrePanel);
        // The tyre form is complete here; falling through would add the plain form beneath it.
        return;
    }
    // The same pattern as for the tyre form: an existing panel takes the owner's notes and photos
    // and is not replaced.
    if (m_defectPanel) {
        m_defectPanel->setNotes(m_view.item.defectNotes);
        m_defectPanel->setPhotos(m_view.photos);
        return;
    }
    DefectDetailsPanelActions actions;
    actions.notesChanged = [this, id](QString notes) {
        if (m_actions.notesChanged)
            m_actions.notesChanged(id, std::move(notes));
    };
    actions.addPhotos = [this, id]() -> QCoro::Task<> {
        if (m_actions.addPhotos)
            return m_actions.addPhotos(id);
        // As in the tyre form, a task that finishes at once stands in for an absent action.
        return []() -> QCoro::Task<> { co_return; }();
    };
    actions.removeAllPhotos = [this, id] {
        if (m_actions.clearPhotos)
            m_actions.clearPhotos(id);
    };
    actions.removePhoto = [this, id](int photo) {
        if (m_actions.removePhoto)
            m_actions.removePhoto(id, photo);
    };
    m_defectPanel
        = new DefectDetailsPanel(id, m_view.item.defectNotes, m_view.photos, std::move(actions));
    m_defectSlot->addWidget(m_defectPanel);
    fadeIn(m_defectPanel);
}

void ChecklistItemCard::fadeIn(QWidget *panel)
{
    // Only a form the driver opens fades in; one restored with the checklist is simply there.
    if (!isVisible())
        return;
    // Starts fully transparent, so the panel does not flash up before the animation's first step.
    auto *effect = new QGraphicsOpacityEffect(panel);
    effect->setOpacity(0);
    panel->setGraphicsEffect(effect);
    // The animation and the effect both belong to the panel, so a form dropped halfway through
    // takes its fade with it.
    auto *fade = new QPropertyAnimation(effect, "opacity", panel);
    fade->setDuration(checklistPanelAnimationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect draws the panel off screen first: dropped once it is fully shown.
    connect(fade, &QPropertyAnimation::finished, panel,
            [panel] { panel->setGraphicsEffect(nullptr); });
    // The animation deletes itself at the end, which is why no member keeps a pointer to it.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Called for each view that does not fail, so it has to do nothing when no form is open.
void ChecklistItemCard::dropDefectForm()
{
    // A form opened again starts from what the owner holds then, which is empty after a pass.
    for (QWidget *panel :
         {static_cast<QWidget *>(m_defectPanel), static_cast<QWidget *>(m_tyrePanel)}) {
        if (!panel)
            continue;
        // Deletion waits for the event loop, so a call that started in one of the panel's own
        // handlers does not destroy it beneath them. Hiding takes it off the card at once.
        panel->hide();
        panel->deleteLater();
    }
    // Cleared now rather than when the panels are gone, or a quick change back to a defect would
    // refresh a panel that is about to be deleted.
    m_defectPanel = nullptr;
    m_tyrePanel = nullptr;
}

// Builds an empty, reusable frame: a header button and a body. The cards, the texts that depend on
// the answers and the open or closed state arrive with the first showItems.
ChecklistSectionCard::ChecklistSectionCard(QString title, ChecklistItemActions actions,
                                           QWidget *parent)
    : QFrame(parent)
    , m_titleText(std::move(title))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("checklistSectionCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::md, AppSpacing::md, AppSpacing::md, AppSpacing::md);
    layout->setSpacing(10);

    m_header = new QPushButton;
    m_header->setObjectName(QStringLiteral("sectionHeaderButton"));
    m_header->setFlat(true);
    // The button has no text of its own, only labels laid out on top of it, so it needs the title
    // as its name.
    m_header->setAccessibleName(m_titleText);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(AppSpacing::xs, AppSpacing::xs, AppSpacing::xs, AppSpacing::xs);
    row->setSpacing(AppSpacing::md);
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("sectionIconLabel"));
    m_icon->setFont(MaterialIcons::font(22));
    m_icon->setFixedSize(40, 40);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    m_title = OfficeFonts::wrappedLabel(m_titleText, AppType::bodyLarge, AppWeight::bold,
                                        AppPalette::ink);
    // The labels cover the button and would take the clicks meant for it. Each label in the header
    // gets this attribute, here or in the loop below.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    m_summary = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                          AppPalette::slate);
    m_summary->setObjectName(QStringLiteral("sectionSummaryLabel"));
    m_summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_summary);
    row->addLayout(texts, 1);
    m_progress = new QLabel;
    m_progress->setObjectName(QStringLiteral("sectionProgressLabel"));
    row->addWidget(m_progress);
    m_chevron = new QLabel;
    m_chevron->setFont(MaterialIcons::font(22));
    row->addWidget(m_chevron);
    for (QLabel *label : {m_icon, m_progress, m_chevron})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The application's style sheet sizes a button for one line; a section's title may wrap to
    // two on a phone, with its summary under it.
    const int titleLine = QFontMetrics(m_title->font()).lineSpacing();
    const int summaryLine = QFontMetrics(m_summary->font()).lineSpacing();
    // Room for two title lines and one summary line, but at least 64 px. Line heights of 22 and 17
    // give 8 + 44 + 2 + 17 = 71; with 18 and 15 the sum is 61, so 64 applies.
    m_header->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; border: none; padding: 0;"
                       " min-height: %1px; }")
            .arg(std::max(64, 8 + 2 * titleLine + 2 + summaryLine)));
    connect(m_header, &QPushButton::clicked, this, &ChecklistSectionCard::toggle);
    layout->addWidget(m_header);

    // The cards sit in a widget of their own so that openBody can limit its height and hide it
    // without touching the header.
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(10);
    layout->addWidget(m_body);
}

ChecklistSectionCard::~ChecklistSectionCard() = default;

// Complete means answered, whatever the answers were, so faults count as well. A section without
// items is complete.
bool ChecklistSectionCard::isComplete() const
{
    for (const ChecklistItemView &view : m_items) {
        if (!view.answered)
            return false;
    }
    return true;
}

// May be called after each answer. The owner can force a section open but not closed: once shown,
// a section that becomes complete stays as it is until the header is tapped.
void ChecklistSectionCard::showItems(const QList<ChecklistItemView> &items, bool forcedOpen)
{
    // Stored first, since isComplete, the header texts and the loops below all read m_items.
    m_items = items;
    // The first showing opens or closes at once; only later changes are animated.
    const bool firstShowing = !m_shown;
    if (!m_shown) {
        m_shown = true;
        // A section that is already finished when the page opens starts folded, unless the owner
        // wants it open.
        m_expanded = forcedOpen || !isComplete();
    } else if (forcedOpen) {
        m_expanded = true;
    }
    // Cards are reused by position and only the difference is made up at the end: five cards for
    // three items lose the last two, and three cards for five items gain two. Deleting a card also
    // takes it out of the layout.
    while (m_cards.size() > m_items.size())
        delete m_cards.takeLast();
    while (m_cards.size() < m_items.size()) {
        auto *card = new ChecklistItemCard(m_actions);
        // The layout makes the card a child of m_body, which owns it from then on.
        m_bodyLayout->addWidget(card);
        m_cards.append(card);
    }
    // The loops above have made both lists equally long, so each index has its card.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_cards.at(i)->showItem(m_items.at(i));
    // Comes last because opening the body measures its height, which depends on the cards just
    // filled.
    showHeader(!firstShowing);
}

// The tap wins over the automatic state until a later showItems asks for the section to be open.
void ChecklistSectionCard::toggle()
{
    m_expanded = !m_expanded;
    showHeader(true);
}

// Brings the body to the wanted state, where m_bodyOpen is the state it has or is moving towards.
// The slide works by limiting the maximum height, so that limit must be lifted again on every way
// out; otherwise a defect form opened later would be cut off.
void ChecklistSectionCard::openBody(bool open, bool animated)
{
    const bool running = m_bodyAnimation && m_bodyAnimation->state() == QAbstractAnimation::Running;
    // Nothing to animate when the state is already reached. While a slide is running the code goes
    // on even for the same state, so the slide is aimed at the body's present height hint.
    if (open == m_bodyOpen && !running) {
        m_body->setVisible(open);
        return;
    }
    m_bodyOpen = open;
    // A section that is not on screen changes at once, since nobody would see it slide.
    if (!animated || !isVisible()) {
        if (m_bodyAnimation)
            m_bodyAnimation->stop();
        // Stopping a slide partway does not emit finished, so the limit it left behind is lifted
        // here.
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        m_body->setVisible(open);
        return;
    }
    // Created at the first slide and then used for both directions.
    if (!m_bodyAnimation) {
        m_bodyAnimation = new QVariantAnimation(this);
        m_bodyAnimation->setDuration(checklistPanelAnimationMs);
        m_bodyAnimation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_bodyAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &height) { m_body->setMaximumHeight(height.toInt()); });
        // Reads m_bodyOpen when the slide ends, not when it was set up, so one connection serves
        // opening and closing.
        connect(m_bodyAnimation, &QVariantAnimation::finished, this, [this] {
            m_body->setVisible(m_bodyOpen);
            m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        });
    }
    // A slide that is turned round goes on from where it is. Closing a 300 px body runs from 300
    // to 0; a tap when it has reached 120 runs from 120 back to the full height.
    const int from = running ? m_body->maximumHeight() : (open ? 0 : m_body->height());
    m_bodyAnimation->stop();
    // Limited before it is shown, so an opening body does not appear at full height for a moment.
    m_body->setMaximumHeight(from);
    m_body->show();
    m_bodyAnimation->setStartValue(from);
    m_bodyAnimation->setEndValue(open ? m_body->sizeHint().height() : 0);
    m_bodyAnimation->start();
}

// Counts answers of either kind: three answered items out of eight give "3/8", even when one of
// them is a fault.
QString ChecklistSectionCard::progressText() const
{
    qsizetype answered = 0;
    for (const ChecklistItemView &view : m_items)
        answered += view.answered ? 1 : 0;
    return QStringLiteral("%1/%2").arg(answered).arg(m_items.size());
}

// The wording for a complete section depends on m_expanded, so showHeader has to run after each
// change of it.
QString ChecklistSectionCard::summaryText() const
{
    if (isComplete())
        return QStringLiteral("Complete \u2014 tap to ")
            + (m_expanded ? QStringLiteral("collapse") : QStringLiteral("review"));
    return QStringLiteral("%1 inspection items").arg(m_items.size());
}

// Derives the whole header from m_items and m_expanded, so both have to be up to date before the
// call. It also moves the body, which keeps the chevron and the body in agreement.
void ChecklistSectionCard::showHeader(bool animated)
{
    const bool complete = isComplete();
    // Green stands for fully answered, not for passed: a section with a reported fault turns green
    // as well.
    const QColor tone = complete ? AppPalette::green : AppPalette::slate;
    // The section's own symbol is looked up by its title and gives way to the tick when the
    // section is complete.
    m_icon->setText(complete
                        ? QStringLiteral("check_circle")
                        : ChecklistPresentation::iconLigature(checklistSectionIcon(m_titleText)));
    clv::restyle(
        m_icon,
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: "
                       "12px; }")
            .arg(AppPalette::css(tone), AppPalette::css(AppPalette::statusBackground(tone))));
    m_summary->setText(summaryText());
    m_progress->setText(progressText());
    clv::restyle(
        m_progress,
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: "
                       "10px; padding: 2px 8px; }")
            .arg(AppPalette::css(tone), AppPalette::css(AppPalette::statusBackground(tone))));
    m_chevron->setText(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    openBody(m_expanded, animated);
    clv::restyle(this,
                 QStringLiteral("#checklistSectionCard { background: %1; border: 1px solid %2; "
                                "border-radius: 16px; }")
                     .arg(AppPalette::css(AppPalette::white),
                          AppPalette::css(complete ? AppPalette::green : AppPalette::borderBlue)));
}

// The submit button has no text until showState is called, which also decides whether it can be
// pressed.
ChecklistBottomActionBar::ChecklistBottomActionBar(std::function<void()> onSubmit,
                                                   std::function<void()> onCancel, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("checklistBottomActionBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::lg, 10, AppSpacing::lg, AppSpacing::md);
    layout->setSpacing(AppSpacing::sm);
    m_hint = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                       AppPalette::slate);
    m_hint->setObjectName(QStringLiteral("submitHintLabel"));
    layout->addWidget(m_hint);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_cancel = new QPushButton(QStringLiteral("Cancel plimsorra"));
    m_cancel->setObjectName(QStringLiteral("cancelPlimsorraButton"));
    // Outlined in red on white: the application's filled look would read as the main action.
    m_cancel->setStyleSheet(
        QStringLiteral("QPushButton { min-height: 48px; color: %1; background: %2;"
                       " border: 1.5px solid %1; border-radius: 12px; }"
                       "QPushButton:hover { background: %3; }")
            .arg(AppPalette::css(AppPalette::red), AppPalette::css(AppPalette::white),
                 AppPalette::css(QColor(0xFE, 0xF2, 0xF2))));
    connect(m_cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel)
            onCancel();
    });
    row->addWidget(m_cancel, 1);
    m_submit = new QPushButton;
    m_submit->setObjectName(QStringLiteral("submitCheckButton"));
    m_submit->setDefault(true);
    m_submit->setMinimumHeight(48);
    connect(m_submit, &QPushButton::clicked, this, [onSubmit = std::move(onSubmit)] {
        if (onSubmit)
            onSubmit();
    });
    row->addWidget(m_submit, 1);
    layout->addLayout(row);
}

ChecklistBottomActionBar::~ChecklistBottomActionBar() = default;

// Submitting outranks the gate: while it is set the submit button is disabled even if gateOpen is
// true, and submitLabel is not used.
void ChecklistBottomActionBar::showState(bool submitting, bool gateOpen, const QString &submitLabel,
                                         const std::optional<QString> &hint)
{
    m_hint->setText(hint.value_or(QString()));
    // An absent hint takes its line out of the bar; an empty one would still keep it.
    m_hint->setVisible(hint.has_value());
    // Taken away during submission, so the check cannot be cancelled from here while it is being
    // sent.
    m_cancel->setVisible(!submitting);
    if (submitting) {
        m_submit->setText(QStringLiteral("Submitting\u2026"));
        m_submit->setIcon(
            MaterialIcons::icon(QStringLiteral("hourglass_top"), 18, AppPalette::white));
        m_submit->setEnabled(false);
    } else {
        m_submit->setText(submitLabel);
        m_submit->setIcon(MaterialIcons::icon(QStringLiteral("check"), 18, AppPalette::white));
        m_submit->setEnabled(gateOpen);
    }
    // Set after both branches so that the spoken name matches the text chosen in either of them.
    m_submit->setAccessibleName(m_submit->text());
}

// The symbol and colour are fixed for the banner's life; only the text changes. The colour serves
// at 0.08 for the fill, 0.35 for the border and 0.18 behind the symbol.
ChecklistBanner::ChecklistBanner(const QString &iconLigature, const QColor &colour, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("checklistBanner"));
    setStyleSheet(QStringLiteral("#checklistBanner { background: %1; border: 1px solid %2; "
                                 "border-radius: 14px; }")
                      .arg(AppPalette::css(AppPalette::statusBackground(colour, 0.08)),
                           AppPalette::css(AppPalette::statusBorder(colour, 0.35))));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::md, 10, AppSpacing::md, 10);
    row->setSpacing(AppSpacing::md);
    auto *icon = new QLabel(iconLigature);
    icon->setFont(MaterialIcons::font(20));
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; }")
                            .arg(AppPalette::css(colour),
                                 AppPalette::css(AppPalette::statusBackground(colour, 0.18))));
    row->addWidget(icon, 0, Qt::AlignTop);
    m_text
        = OfficeFonts::wrappedLabel(QString(), AppType::body, AppWeight::medium, AppPalette::ink);
    m_text->setObjectName(QStringLiteral("checklistBannerText"));
    row->addWidget(m_text, 1);
    // Hidden explicitly, so that showing the page does not bring up a banner without text.
    hide();
}

ChecklistBanner::~ChecklistBanner() = default;

// The text doubles as the switch: no value hides the banner, and a value shows it.
void ChecklistBanner::showText(const std::optional<QString> &text)
{
    m_text->setText(text.value_or(QString()));
    setVisible(text.has_value());
}

GeneralDefectNotesCard::GeneralDefectNotesCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("generalDefectNotesCard"));
    setStyleSheet(
        QStringLiteral("#generalDefectNotesCard { background: %1; border: 1px solid %2; "
                       "border-radius: 16px; }")
            .arg(AppPalette::css(AppPalette::white), AppPalette::css(AppPalette::borderBlue)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::lg, 14, AppSpacing::lg, 14);
    layout->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(AppSpacing::md);
    auto *icon = new QLabel(QStringLiteral("notes"));
    icon->setFont(MaterialIcons::font(22));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; }")
                            .arg(AppPalette::css(AppPalette::slate),
                                 AppPalette::css(AppPalette::statusBackground(AppPalette::slate))));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    texts->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("General defect notes"),
                                               AppType::bodyLarge, AppWeight::bold,
                                               AppPalette::ink));
    texts->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Optional \u2014 anything not covered by a checklist item."), AppType::label,
        AppWeight::regular, AppPalette::slate));
    row->addLayout(texts, 1);
    auto *pill = new QLabel(QStringLiteral("Optional"));
    pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; "
                                       "padding: 2px 8px; }")
                            .arg(AppPalette::css(AppPalette::slate),
                                 AppPalette::css(AppPalette::statusBackground(AppPalette::slate))));
    row->addWidget(pill, 0, Qt::AlignTop);
    layout->addLayout(row);
    auto *label = OfficeFonts::wrappedLabel(QStringLiteral("Notes"), AppType::label,
                                            AppWeight::medium, AppPalette::slate);
    layout->addWidget(label);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("generalDefectNotesEdit"));
    m_notes->setPlaceholderText(QStringLiteral("Describe any other issues\u2026"));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    // Tab leaves the field instead of typing a tab character, so the keyboard can reach the rest
    // of the page.
    m_notes->setTabChangesFocus(true);
    const int line = m_notes->fontMetrics().lineSpacing();
    // Between three and five lines high, plus 16 px: a line spacing of 18 gives 70 to 106 px.
    // Longer notes scroll.
    m_notes->setMinimumHeight(3 * line + 16);
    m_notes->setMaximumHeight(5 * line + 16);
    // The label was made first to stand above the field, so the two can be linked only now.
    label->setBuddy(m_notes);
    layout->addWidget(m_notes);
}

GeneralDefectNotesCard::~GeneralDefectNotesCard() = default;

// Four plain blocks of fixed height hold the place of the page's content. They are static, with no
// animation and no data.
ChecklistLoadingSkeleton::ChecklistLoadingSkeleton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("checklistLoadingSkeleton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);
    for (const int height : {96, 72, 180, 220}) {
        auto *placeholder = new QFrame;
        placeholder->setObjectName(QStringLiteral("skeletonCard"));
        placeholder->setFixedHeight(height);
        placeholder->setStyleSheet(
            QStringLiteral("#skeletonCard { background: %1; border-radius: 16px; }")
                .arg(AppPalette::css(AppPalette::borderBlue)));
        layout->addWidget(placeholder);
    }
    // Takes the spare height of a tall page, so the blocks stay together at the top.
    layout->addStretch(1);
}

ChecklistLoadingSkeleton::~ChecklistLoadingSkeleton() = default;

// Builds the header with empty texts; showVehicle fills them and hides what has no value.
ChecklistHeader::ChecklistHeader(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("checklistHeader"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, AppSpacing::xs);
    layout->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(AppSpacing::md);
    auto *tile = new QLabel(QStringLiteral("local_shipping"));
    tile->setFont(MaterialIcons::font(26));
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 14px; }")
            .arg(AppPalette::css(AppPalette::brandBlue), AppPalette::css(AppPalette::paleBlue)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    m_registration = OfficeFonts::wrappedLabel(QString(), 24, AppWeight::bold, AppPalette::ink);
    m_registration->setObjectName(QStringLiteral("headerRegistrationLabel"));
    names->addWidget(m_registration);
    m_nickname = OfficeFonts::wrappedLabel(QString(), AppType::body, AppWeight::regular,
                                           AppPalette::slate);
    m_nickname->setObjectName(QStringLiteral("headerNicknameLabel"));
    names->addWidget(m_nickname);
    row->addLayout(names, 1);
    layout->addLayout(row);
    // The chips wrap onto a second row rather than widen a narrow page.
    m_chipRow = new QWidget;
    auto *chips = new FlowLayout(m_chipRow, 8, 8);
    // Each chip is a pill of its icon and its text: a clock for the start, a speedometer for
    // the mileage.
    struct Chip
    {
        // These point to the header's members. The loop below writes each new pill and label
        // through them, and showVehicle relies on all four being set.
        QWidget **pill;
        QLabel **text;
        const char *icon;
        const char *name;
    };
    for (const Chip &chip : {Chip{&m_startPill, &m_start, "schedule", "startChipLabel"},
                             Chip{&m_mileagePill, &m_mileage, "speed", "mileageChipLabel"}}) {
        auto *pill = new QFrame;
        pill->setObjectName(QStringLiteral("checklistMetaChip"));
        pill->setStyleSheet(
            QStringLiteral("QFrame#checklistMetaChip { background: %1; border: 1px "
                           "solid %2; border-radius: 14px; }")
                .arg(AppPalette::css(AppPalette::white), AppPalette::css(AppPalette::borderBlue)));
        auto *row = new QHBoxLayout(pill);
        row->setContentsMargins(10, AppSpacing::xs, 10, AppSpacing::xs);
        row->setSpacing(6);
        QLabel *icon = MaterialIcons::label(QString::fromLatin1(chip.icon), 16, AppPalette::slate);
        icon->setObjectName(QStringLiteral("metaChipIcon"));
        row->addWidget(icon, 0, Qt::AlignVCenter);
        auto *text = new QLabel;
        text->setObjectName(QString::fromLatin1(chip.name));
        OfficeFonts::apply(text, AppType::label, AppWeight::medium, AppPalette::ink);
        row->addWidget(text, 0, Qt::AlignVCenter);
        chips->addWidget(pill);
        *chip.pill = pill;
        *chip.text = text;
    }
    layout->addWidget(m_chipRow);
}

ChecklistHeader::~ChecklistHeader() = default;

// Can be called again at each change, as every text and every visibility is set afresh.
void ChecklistHeader::showVehicle(const QString &registration,
                                  const std::optional<QString> &nickname, const QString &startText,
                                  const QString &mileageText, OdometerUnit unit)
{
    m_registration->setText(registration);
    // A nickname of spaces alone counts as none and leaves no gap under the registration.
    const QString trimmedNickname = nickname.value_or(QString()).trimmed();
    m_nickname->setText(trimmedNickname);
    m_nickname->setVisible(!trimmedNickname.isEmpty());
    m_start->setText(startText);
    m_start->setAccessibleName(startText);
    m_startPill->setVisible(!startText.isEmpty());
    // The trimmed input, not the formatted text, decides whether the chip is shown, so a blank
    // reading hides it whatever the formatting returns.
    const QString mileage = mileageText.trimmed();
    const QString shown = ChecklistPresentation::formatMileage(mileage, unit);
    m_mileage->setText(shown);
    m_mileage->setAccessibleName(shown);
    m_mileagePill->setVisible(!mileage.isEmpty());
    // With both chips hidden the row itself goes too, so the header keeps no empty strip at its
    // foot.
    m_chipRow->setVisible(!startText.isEmpty() || !mileage.isEmpty());
}
