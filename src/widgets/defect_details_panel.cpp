/*
 * Builds the form for one failed item and keeps it in step with its owner. Typing and clicks go
 * out through the callbacks in m_actions, and the owner answers with setNotes or setPhotos; a
 * click on add or remove changes no tile by itself. A changed photo list makes showPhotos rebuild
 * all the tiles, after which animateHeightFrom moves a visible panel from its former height to the
 * new one. A callback may be left empty, since each is tested before it is called.
 */
#include "widgets/defect_details_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <utility>

#include "platform/async/detached.h"
#include "widgets/defect_photo_tiles.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"

DefectDetailsPanel::DefectDetailsPanel(QString itemId, QString notes, QList<QByteArray> photos,
                                       DefectDetailsPanelActions actions, QWidget *parent)
    : QFrame(parent)
    , m_itemId(std::move(itemId))
    , m_photos(std::move(photos))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("defectDetailsPanel"));
    // Widgets below are made without a parent: adding them to this layout, directly or through a
    // nested one, makes the panel their owner.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(AppSpacing::md);
    auto *icon = MaterialIcons::label(QStringLiteral("warning_amber"), 22, AppPalette::red);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }")
                            .arg(AppPalette::css(AppPalette::statusBackground(AppPalette::red))));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    texts->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Defect details"), AppType::bodyLarge,
                                               AppWeight::bold, AppPalette::ink));
    texts->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Describe what needs attention"),
                                               AppType::label, AppWeight::regular,
                                               AppPalette::slate));
    header->addLayout(texts, 1);
    layout->addLayout(header);

    auto *descriptionLabel = new QLabel(QStringLiteral("Description"));
    layout->addWidget(descriptionLabel);
    m_description = new QPlainTextEdit;
    // Named for the item, so two failed items never share a field.
    m_description->setObjectName(QStringLiteral("defect-note-") + m_itemId);
    m_description->setAccessibleName(QStringLiteral("Description"));
    m_description->setPlaceholderText(QStringLiteral("What is wrong?"));
    m_description->setTabChangesFocus(true);
    // Filled before textChanged is connected, so the opening text is not reported to the owner as
    // an edit.
    m_description->setPlainText(notes);
    // The field is between two and four lines high, with 16 px to spare. At a line spacing of 18
    // that is 52 to 88 px, and longer text scrolls.
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(2 * line + 16);
    m_description->setMaximumHeight(4 * line + 16);
    descriptionLabel->setBuddy(m_description);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (m_actions.notesChanged)
            m_actions.notesChanged(m_description->toPlainText());
    });
    layout->addWidget(m_description);

    layout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Photographs"), AppType::body,
                                                AppWeight::bold, AppPalette::ink));
    // The number in this text is written out and does not follow maxPhotos, so the two must be
    // changed together.
    layout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Optional \u00b7 up to 3 photos"),
                                                AppType::caption, AppWeight::regular,
                                                AppPalette::slate));
    auto *photoArea = new QWidget;
    m_photoFlow = new FlowLayout(photoArea, 10, 10);
    layout->addWidget(photoArea);
    m_removeAll = new QPushButton(QStringLiteral("Remove all photos"));
    m_removeAll->setObjectName(QStringLiteral("removeAllPhotosButton"));
    m_removeAll->setFlat(true);
    connect(m_removeAll, &QPushButton::clicked, this, [this] {
        if (m_actions.removeAllPhotos)
            m_actions.removeAllPhotos();
    });
    layout->addWidget(m_removeAll, 0, Qt::AlignLeft);
    // Comes last because showPhotos uses both m_photoFlow and m_removeAll.
    showPhotos();
}

DefectDetailsPanel::~DefectDetailsPanel() = default;

void DefectDetailsPanel::setNotes(const QString &notes)
{
    if (m_description->toPlainText() == notes)
        return;
    // setPlainText emits textChanged, which would send the owner's own notes back to it through
    // notesChanged. The blocker lasts until the end of this method.
    const QSignalBlocker quiet(m_description);
    m_description->setPlainText(notes);
}

void DefectDetailsPanel::setPhotos(QList<QByteArray> photos)
{
    if (photos == m_photos)
        return;
    // Read before the tiles change. During a running animation this is the height of the current
    // step, so a second change continues from what is on screen.
    const int from = height();
    m_photos = std::move(photos);
    showPhotos();
    if (isVisible())
        animateHeightFrom(from);
}

bool DefectDetailsPanel::isAnimatingHeight() const
{
    return m_heightAnimation != nullptr
        && m_heightAnimation->state() == QAbstractAnimation::Running;
}

int DefectDetailsPanel::fullHeight() const
{
    // The layout is asked rather than the widget, whose height may be held by an animation. Where
    // the contents wrap, the answer depends on the present width.
    QLayout *own = layout();
    if (own->hasHeightForWidth())
        return own->totalHeightForWidth(width());
    return own->totalSizeHint().height();
}

void DefectDetailsPanel::animateHeightFrom(int from)
{
    const int to = fullHeight();
    // Stopping midway does not emit finished, so the height of the last step stays held until it
    // is released or held anew below.
    if (m_heightAnimation)
        m_heightAnimation->stop();
    // The height is held at each step, both ways: a cap alone would not keep a shrinking
    // panel taller than its contents now ask.
    auto hold = [this](int height) {
        setMinimumHeight(height);
        setMaximumHeight(height);
    };
    // At the end the panel takes whatever height its contents ask from then on.
    auto release = [this] {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    };
    // Nothing to animate, but a run stopped just above may have left its hold in place, and no
    // finished signal will come to lift it.
    if (from == to) {
        release();
        return;
    }
    // Made on first use and then reused, so the signals are connected once. The lambdas capture
    // only the panel pointer, so the connected copies stay valid after this call returns.
    if (m_heightAnimation == nullptr) {
        m_heightAnimation = new QVariantAnimation(this);
        m_heightAnimation->setDuration(heightAnimationMs);
        m_heightAnimation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_heightAnimation, &QVariantAnimation::valueChanged, this,
                [hold](const QVariant &height) { hold(height.toInt()); });
        connect(m_heightAnimation, &QVariantAnimation::finished, this, release);
    }
    // Held before the start, so the panel does not jump to its new height before the first step.
    hold(from);
    m_heightAnimation->setStartValue(from);
    m_heightAnimation->setEndValue(to);
    m_heightAnimation->start();
}

void DefectDetailsPanel::showPhotos()
{
    // takeAt hands over the layout item but not the widget, which still belongs to the photo area.
    // The widget is hidden at once and deleted later, because this may run inside a click on that
    // very tile when the owner answers removePhoto with setPhotos.
    while (QLayoutItem *item = m_photoFlow->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    QList<QWidget *> tiles;
    // Each tile captures its index by value. It stays right because any change of the list
    // rebuilds every tile.
    for (int photo = 0; photo < m_photos.size(); ++photo) {
        tiles.append(new PhotoThumbnail(m_photos.at(photo), [this, photo] {
            if (m_actions.removePhoto)
                m_actions.removePhoto(photo);
        }));
    }
    // Two photos give two thumbnails and the add tile; three give thumbnails alone. A longer list
    // would still be shown whole, as the limit only governs the add tile.
    if (m_photos.size() < maxPhotos) {
        tiles.append(new AddPhotoTile(!m_photos.isEmpty(), [this] {
            // This handler is no coroutine and cannot await the task, so it hands it on. New
            // photos appear once the owner calls setPhotos.
            if (m_actions.addPhotos)
                platform::runDetached(m_actions.addPhotos(), QStringLiteral("defect photos"));
        }));
    }
    for (QWidget *tile : tiles) {
        m_photoFlow->addWidget(tile);
        // Shown now rather than on the next turn of the loop, so the height the panel grows
        // to counts them.
        if (isVisible())
            tile->show();
    }
    m_removeAll->setVisible(!m_photos.isEmpty());
}
