/*
 * Builds an editable form of defects, one card per entry, and passes each user edit out through
 * callbacks. An edit does not change the card's own entry: it calls an action with the card's
 * index and an altered copy, and the owner is expected to answer with setEntries. That call
 * matches the number of cards to the number of entries, then showEntry refills each card by index.
 * Because the refill can run while a card's own signal is still being handled, signals are blocked
 * during it and dropped widgets are deleted later.
 */
#include "widgets/tyre_defect_details_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "platform/async/detached.h"
#include "widgets/defect_photo_tiles.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"
#include "widgets/picker_combo_box.h"

namespace {

// A complete entry gets green text and a green border, an incomplete one ink text and a blue
// border. The background is white in both cases.
QString tyreDefectChipStyle(bool complete)
{
    const QColor border = complete ? AppPalette::green : AppPalette::borderBlue;
    return QStringLiteral("QLabel { color: %1; background: %2; border: 1.5px solid %3; "
                          "border-radius: 12px; padding: 4px 10px; }")
        .arg(AppPalette::css(complete ? AppPalette::green : AppPalette::ink),
             AppPalette::css(AppPalette::white), AppPalette::css(border));
}

// Returns a widget without a parent, so the caller has to put it into a layout or give it a
// parent, which then owns it.
QWidget *tyreDefectPanelHeader(const QString &instruction)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::md);
    auto *tile = MaterialIcons::label(QStringLiteral("warning_amber"), 22, AppPalette::amber);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }")
                            .arg(AppPalette::css(AppPalette::statusBackground(AppPalette::amber))));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *title = OfficeFonts::wrappedLabel(QStringLiteral("Defect details"), AppType::bodyLarge,
                                            AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("defectDetailsTitleLabel"));
    texts->addWidget(title);
    auto *subtitle = OfficeFonts::wrappedLabel(instruction, AppType::label, AppWeight::regular,
                                               AppPalette::slate);
    subtitle->setObjectName(QStringLiteral("defectDetailsInstructionLabel"));
    texts->addWidget(subtitle);
    // The stretch of 1 gives the texts all the width left by the fixed 40 px tile, which the
    // wrapping labels need.
    row->addLayout(texts, 1);
    return header;
}

} // namespace

// Creates the controls without an entry; showEntry must follow before the card means anything. The
// labels are copied, but the actions are held by reference, so the caller's struct has to outlive
// the card.
TyreDefectEntryCard::TyreDefectEntryCard(const PositionedDefectLabels &labels,
                                         const TyreDefectPanelActions &actions, QWidget *parent)
    : QFrame(parent)
    , m_labels(labels)
    , m_actions(actions)
{
    // The style sheet below selects by this name, which keeps the border and background on the
    // frame and off the child widgets. Rename both together.
    setObjectName(QStringLiteral("tyreDefectEntryCard"));
    setStyleSheet(
        QStringLiteral("#tyreDefectEntryCard { background: %1; border: 1px solid %2; "
                       "border-radius: 14px; }")
            .arg(AppPalette::css(AppPalette::white), AppPalette::css(AppPalette::borderBlue)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout;
    m_chip = new QLabel;
    m_chip->setObjectName(QStringLiteral("entryChipLabel"));
    OfficeFonts::apply(m_chip, AppType::label, AppWeight::semiBold, AppPalette::ink);
    top->addWidget(m_chip, 0, Qt::AlignLeft);
    top->addStretch(1);
    m_remove = new QToolButton;
    m_remove->setObjectName(QStringLiteral("removeEntryButton"));
    m_remove->setToolTip(m_labels.removeLabel);
    m_remove->setAccessibleName(m_labels.removeLabel);
    m_remove->setIcon(MaterialIcons::icon(QStringLiteral("close"), 20, AppPalette::slate));
    m_remove->setAutoRaise(true);
    // The index is read at the click and not captured when connecting, since a card can be given
    // another entry's index later.
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_actions.removeEntry)
            m_actions.removeEntry(m_index);
    });
    top->addWidget(m_remove);
    layout->addLayout(top);

    auto *pickerLabel = new QLabel(m_labels.pickerLabel);
    layout->addWidget(pickerLabel);
    m_position = new PickerComboBox;
    m_position->setObjectName(QStringLiteral("positionCombo"));
    m_position->setAccessibleName(m_labels.pickerLabel);
    m_position->setPlaceholderText(m_labels.pickerHint);
    pickerLabel->setBuddy(m_position);
    // QComboBox emits activated only for a choice by the user, even when the same item is picked
    // again, so refilling the list in showEntry never reports a change.
    connect(m_position, &QComboBox::activated, this, [this](int chosen) {
        TyreDefectEntry::Changes changes;
        // The item's data holds the stored position name, while its text is only the label shown.
        // An index below zero or empty data asks for the position to be cleared.
        const QString position = chosen >= 0 ? m_position->itemData(chosen).toString() : QString();
        if (position.isEmpty())
            changes.clearTyrePosition = true;
        else
            changes.tyrePosition = position;
        if (m_actions.entryChanged)
            m_actions.entryChanged(m_index, m_entry.copyWith(changes));
    });
    layout->addWidget(m_position);

    auto *descriptionLabel = new QLabel(QStringLiteral("Description"));
    layout->addWidget(descriptionLabel);
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("descriptionEdit"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    m_description->setPlaceholderText(m_labels.descriptionHint);
    // Tab moves to the next control instead of typing a tab character into the description.
    m_description->setTabChangesFocus(true);
    // The height runs from two to four text lines plus 16 px: with a line spacing of 18 that is 52
    // to 88 px. Longer text scrolls.
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(2 * line + 16);
    m_description->setMaximumHeight(4 * line + 16);
    descriptionLabel->setBuddy(m_description);
    // Fires on each keystroke. The copy starts from m_entry, which only showEntry renews, so an
    // owner that does not hand the new entry back would get the next edit built on the old one.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        TyreDefectEntry::Changes changes;
        changes.description = m_description->toPlainText();
        if (m_actions.entryChanged)
            m_actions.entryChanged(m_index, m_entry.copyWith(changes));
    });
    layout->addWidget(m_description);

    layout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Photographs"), AppType::body,
                                                AppWeight::bold, AppPalette::ink));
    auto *note = OfficeFonts::wrappedLabel(QStringLiteral("Optional · up to %1 %2")
                                               .arg(TyreDefectDetailsPanel::maxPhotos)
                                               .arg(m_labels.photoUnit),
                                           AppType::caption, AppWeight::regular, AppPalette::slate);
    note->setObjectName(QStringLiteral("photoNoteLabel"));
    layout->addWidget(note);
    // The flow layout is installed on this widget, so the tiles added in showPhotos become its
    // children.
    m_photos = new QWidget;
    m_photoFlow = new FlowLayout(m_photos, 8, 8);
    layout->addWidget(m_photos);
    m_removeAll = new QPushButton(QStringLiteral("Remove all photos"));
    m_removeAll->setObjectName(QStringLiteral("removeAllPhotosButton"));
    m_removeAll->setFlat(true);
    connect(m_removeAll, &QPushButton::clicked, this, [this] {
        if (m_actions.removeAllPhotos)
            m_actions.removeAllPhotos(m_index);
    });
    layout->addWidget(m_removeAll, 0, Qt::AlignLeft);
}

TyreDefectEntryCard::~TyreDefectEntryCard() = default;

// Called again for each update from the owner, often while the user is still typing in this card.
// It must therefore not emit edits of its own, nor rebuild more than has changed.
void TyreDefectEntryCard::showEntry(int index, const TyreDefectEntry &entry,
                                    const QStringList &positions, bool canRemove,
                                    const TyreLayout &layout)
{
    // Has to be compared before m_entry is overwritten below. The count is zero only before the
    // first showPhotos: with no photos there is still the add tile, and with three there are three
    // thumbnails. So the first call builds the tiles even for an entry without photos.
    const bool photosChanged = entry.photos != m_entry.photos || m_photoFlow->count() == 0;
    m_index = index;
    m_entry = entry;
    m_complete = TyreChecklistHelper::isEntryComplete(entry);
    // The index counts from 0 and the chip from 1, so index 0 shows the noun followed by 1, with a
    // tick in front when complete.
    m_chip->setText((m_complete ? QStringLiteral("✓ ") : QString()) + m_labels.noun
                    + QLatin1Char(' ') + QString::number(index + 1));
    m_chip->setStyleSheet(tyreDefectChipStyle(m_complete));
    m_remove->setVisible(canRemove);
    {
        // Clearing and refilling would otherwise emit currentIndexChanged several times with
        // passing values.
        const QSignalBlocker quiet(m_position);
        m_position->clear();
        for (const QString &position : positions)
            m_position->addItem(TyreTreadDepth::label(position, layout.dualRear), position);
        // Looks up the stored name, not the label. Without a match findData returns -1, which
        // leaves the picker with nothing selected.
        m_position->setCurrentIndex(m_position->findData(entry.tyrePosition.value_or(QString())));
    }
    // The field keeps its cursor while what the driver typed comes back unchanged.
    if (m_description->toPlainText() != entry.description) {
        // Without the blocker setPlainText would emit textChanged and send the owner's own text
        // back as an edit. It also puts the cursor at the start, hence the move to the end.
        const QSignalBlocker quiet(m_description);
        m_description->setPlainText(entry.description);
        m_description->moveCursor(QTextCursor::End);
    }
    if (photosChanged)
        showPhotos();
}

// Rebuilds all tiles from m_entry. Each thumbnail keeps a fixed photo number, so after a removal
// the numbers are only right again once the tiles are made anew.
void TyreDefectEntryCard::showPhotos()
{
    // takeAt hands over the layout item but not its widget, so the two are released separately. It
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_photoFlow->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // The rebuild may have been started by a click on this very tile, so it is hidden now
            // and deleted only when control is back in the event loop.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (int photo = 0; photo < m_entry.photos.size(); ++photo) {
        m_photoFlow->addWidget(new PhotoThumbnail(m_entry.photos.at(photo), [this, photo] {
            if (m_actions.removePhoto)
                m_actions.removePhoto(m_index, photo);
        }));
    }
    // With maxPhotos at 3, two photos still leave an add tile and the third takes it away.
    if (m_entry.photos.size() < TyreDefectDetailsPanel::maxPhotos) {
        // Adding photos is a coroutine, so it is started detached and the click returns without
        // waiting for its result.
        m_photoFlow->addWidget(new AddPhotoTile(!m_entry.photos.isEmpty(), [this] {
            if (m_actions.addPhotos)
                platform::runDetached(m_actions.addPhotos(m_index),
                                      QStringLiteral("tyre defect photos"));
        }));
    }
    m_removeAll->setVisible(!m_entry.photos.isEmpty());
}

TyreDefectDetailsPanel::TyreDefectDetailsPanel(QString itemId, PositionedDefectLabels labels,
                                               QList<TyreDefectEntry> entries,
                                               TyreDefectPanelActions actions, TyreLayout tyres,
                                               QWidget *parent)
    : QFrame(parent)
    , m_itemId(std::move(itemId))
    , m_labels(std::move(labels))
    , m_actions(std::move(actions))
    , m_layout(tyres)
{
    setObjectName(QStringLiteral("tyreDefectDetailsPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);
    layout->addWidget(tyreDefectPanelHeader(m_labels.instruction));
    // The cards have their own layout, so cards added later still land above the add button.
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(10);
    layout->addLayout(m_cardsLayout);
    m_add = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::brandBlue),
                            m_labels.addLabel);
    m_add->setObjectName(QStringLiteral("addEntryButton"));
    // %1 and %3 each occur twice in the sheet, and a single argument fills both places.
    m_add->setStyleSheet(QStringLiteral("QPushButton { border: 1.5px solid %1; border-radius: "
                                        "12px; padding: 10px; color: %1; background: %2; }"
                                        "QPushButton:disabled { border-color: %3; color: %3; }")
                             .arg(AppPalette::css(AppPalette::brandBlue),
                                  AppPalette::css(AppPalette::white),
                                  AppPalette::css(AppPalette::grey)));
    m_add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_actions.addEntry)
            m_actions.addEntry();
    });
    layout->addWidget(m_add);
    // Must come last, since setEntries uses m_cardsLayout and m_add.
    setEntries(std::move(entries));
}

TyreDefectDetailsPanel::~TyreDefectDetailsPanel() = default;

// Cards belong to places in the list, not to particular entries. Removing the first of three
// entries drops the third card, and the two left are refilled with what were the second and third
// entries.
void TyreDefectDetailsPanel::setEntries(QList<TyreDefectEntry> entries)
{
    m_entries = std::move(entries);
    // Cards are kept while the count stays, so a field being typed in keeps its focus.
    while (m_cards.size() > m_entries.size()) {
        TyreDefectEntryCard *old = m_cards.takeLast();
        // The owner may call this from within the card's own remove click, so the card is hidden
        // at once but deleted later, after its handler has returned.
        old->hide();
        old->deleteLater();
    }
    while (m_cards.size() < m_entries.size()) {
        auto *card = new TyreDefectEntryCard(m_labels, m_actions);
        // Adding the card to a layout nested in the panel's makes the panel its parent and owner.
        m_cardsLayout->addWidget(card);
        m_cards.append(card);
    }
    // The last remaining entry cannot be removed, so a form that has an entry keeps at least one.
    const bool canRemove = m_entries.size() > 1;
    // Every card is refreshed, not just the edited one, because the positions offered to each are
    // worked out from the whole list.
    for (qsizetype index = 0; index < m_entries.size(); ++index)
        m_cards.at(index)->showEntry(
            int(index), m_entries.at(index),
            TyreChecklistHelper::availablePositions(m_entries, index, m_layout), canRemove,
            m_layout);
    // With maxEntries at 7, six entries still allow another and seven disable the button.
    m_add->setEnabled(m_entries.size() < maxEntries);
}
