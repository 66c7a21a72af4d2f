/*
 * Builds the cards, rows, tiles and chips of the communications pages out of Qt layouts and the
 * shared palette, fonts and spacing. The section and the fact row lay themselves out once, in
 * their constructors, and put their lines in with officeCommsDivider. The counter tile goes on
 * working afterwards: it breaks its label anew on a resize and paints its own box behind the two
 * texts. Label fonts and colours go through officeCommsStyleText, while the announcement chip
 * turns a status into a style and leaves the drawing to its base class.
 */
#include "widgets/office_comms_chrome.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "comms/announcement_presentation.h"
#include "platform/ui/plain_tool_tip.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

// The line comes back without a parent and belongs to the caller until a layout takes it in.
QWidget *officeCommsDivider()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("commsDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    return line;
}

// Adding the child to the holder's layout hands it over to this widget tree; m_child is a plain
// pointer kept for child() and owns nothing.
OfficeCommsSection::OfficeCommsSection(const QString &title, QWidget *child, QMargins padding,
                                       QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_child(child)
{
    setObjectName(QStringLiteral("commsSection"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("commsSectionTitleLabel"));
    titleLabel->setWordWrap(true);
    titleLabel->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
    officeCommsStyleText(titleLabel, 15, AppWeight::bold, AppPalette::ink);
    column->addWidget(titleLabel);
    column->addWidget(officeCommsDivider());
    // A null child leaves a card with just the title and the line. Otherwise the padding sits on a
    // holder of its own, so it insets the child and not the line above it.
    if (child) {
        auto *holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(padding);
        holderLayout->addWidget(child);
        column->addWidget(holder);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The body goes in with empty margins, since the title and the holder already carry their own
    // insets and the line has to run the full width.
    layout->addWidget(new OfficeHubSurfaceCard(body, QMargins(), false, 20));
}

OfficeCommsSection::~OfficeCommsSection() = default;

OfficeCommsFactRow::OfficeCommsFactRow(const QString &label, const QString &value, bool divider,
                                       bool compact, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_value(value)
    , m_divider(divider)
{
    setObjectName(QStringLiteral("commsFactRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    // Compact rows are the taller ones, 12 above and below the texts against 10.
    const int vertical = compact ? 12 : 10;
    row->setContentsMargins(16, vertical, 16, vertical);
    row->setSpacing(AppSpacing::sm);
    auto *labelText = new QLabel(label);
    labelText->setObjectName(QStringLiteral("commsFactLabel"));
    // The fixed width makes the values of stacked rows start at the same x; a longer label wraps
    // inside its column.
    labelText->setFixedWidth(labelWidth);
    labelText->setWordWrap(true);
    officeCommsStyleText(labelText, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    auto *valueText = new QLabel(value);
    valueText->setObjectName(QStringLiteral("commsFactValueLabel"));
    valueText->setWordWrap(true);
    officeCommsStyleText(valueText, AppType::body, AppWeight::regular, AppPalette::ink);
    row->addWidget(labelText, 0, Qt::AlignTop);
    // Stretch 1 against the label's 0 gives the value the width that is left over.
    row->addWidget(valueText, 1, Qt::AlignTop);
    column->addLayout(row);
    // The line goes into the outer column, which has no margins, so it passes under the 16 wide
    // insets of the row.
    if (divider)
        column->addWidget(officeCommsDivider());
}

OfficeCommsFactRow::~OfficeCommsFactRow() = default;

// The label widget is a member because sizeHint and resizeEvent measure with its font; the count's
// widget is needed only here.
OfficeCommsKpiTile::OfficeCommsKpiTile(const QString &label, int count, bool selected,
                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_label(label)
    , m_count(count)
    , m_selected(selected)
    , m_labelText(new QLabel)
{
    setObjectName(QStringLiteral("commsKpiTile"));
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The height stays at the size hint, while the width is left to the surrounding layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::lg, 14, AppSpacing::lg, 14);
    layout->setSpacing(AppSpacing::xs);
    auto *countText = new QLabel(QString::number(count));
    countText->setObjectName(QStringLiteral("commsKpiCountLabel"));
    officeCommsStyleText(countText, 26, AppWeight::bold, AppPalette::ink);
    m_labelText->setObjectName(QStringLiteral("commsKpiLabel"));
    officeCommsStyleText(m_labelText, AppType::label, AppWeight::semiBold,
                         selected ? AppPalette::brandBlue : AppPalette::slate);
    // The tile's width is given to it; the label is cut to fit rather than widening it.
    m_labelText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    countText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Clicks land on the tile, not on its texts.
    countText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_labelText->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(countText);
    layout->addWidget(m_labelText);
    // The whole label goes in first; resizeEvent replaces it with the broken text once the width
    // is known.
    m_labelText->setText(label);
}

OfficeCommsKpiTile::~OfficeCommsKpiTile() = default;

// Room for two label lines is kept even when the label needs one, so tiles side by side stay
// equally high. With a count 34 high and label lines of 16 this gives 14 + 34 + 4 + 32 + 14 = 98.
// The 26 has to stay the count's size in the constructor.
QSize OfficeCommsKpiTile::sizeHint() const
{
    const QFontMetrics label(m_labelText->font());
    const QFontMetrics count(OfficeFonts::font(26, AppWeight::bold));
    return {120, 14 + count.height() + 4 + 2 * label.height() + 14};
}

// The text is worked out from m_label and not from what is shown, so a tile that grows again gets
// its words back. The 32 taken off the width is room for the side margins.
void OfficeCommsKpiTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Two lines at most, the second cut with an ellipsis.
    const int width = qMax(0, this->width() - 32);
    const QFontMetrics metrics(m_labelText->font());
    QString shown = m_label;
    if (metrics.horizontalAdvance(m_label) > width) {
        // Break at the last word that fits on the first line, then elide the rest.
        const QStringList words = m_label.split(QLatin1Char(' '));
        QString first;
        int used = 0;
        // When the loop ends, used is the index of the first word left for line two. If "Waiting
        // for" fits and "Waiting for approval" does not, used is 2 and the rest is "approval".
        for (; used < words.size(); ++used) {
            const QString next = first.isEmpty() ? words.at(used) : first + u' ' + words.at(used);
            if (metrics.horizontalAdvance(next) > width)
                break;
            first = next;
        }
        // A first word too wide by itself leaves the first line empty; the whole label is then
        // elided on a single line.
        const QString rest = QStringList(words.mid(used)).join(QLatin1Char(' '));
        shown = first.isEmpty() ? metrics.elidedText(m_label, Qt::ElideRight, width)
                                : first + u'\n' + metrics.elidedText(rest, Qt::ElideRight, width);
    }
    // The tile's size hint reads the label's font and not its text, so the new text does not alter
    // the size the tile asks for.
    m_labelText->setText(shown);
}

// QAbstractButton draws nothing itself, so the fill, the border and the focus mark come from here;
// the texts are child labels painted on top.
void OfficeCommsKpiTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so half a pixel of inset keeps the one-pixel border inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 16, 16);
    painter.fillPath(
        path, m_selected ? AppPalette::statusBackground(AppPalette::brandBlue) : AppPalette::white);
    QPen pen(m_selected ? AppPalette::brandBlue : AppPalette::borderBlue);
    // Keyboard focus shows as a border twice as thick.
    pen.setWidthF(hasFocus() ? 2 : 1);
    painter.setPen(pen);
    painter.drawPath(path);
}

StatusChipStyle announcementStatusChipStyle(AnnouncementPublicationStatus status)
{
    // The chip tones carry the same colours as the status table.
    StatusTone tone = StatusTone::neutral;
    // There is no default case, so a value outside the list keeps the neutral tone set above.
    switch (status) {
    case AnnouncementPublicationStatus::draft:
        tone = StatusTone::neutral;
        break;
    case AnnouncementPublicationStatus::scheduled:
        tone = StatusTone::info;
        break;
    case AnnouncementPublicationStatus::published:
        tone = StatusTone::success;
        break;
    case AnnouncementPublicationStatus::expired:
        tone = StatusTone::warning;
        break;
    case AnnouncementPublicationStatus::archived:
        tone = StatusTone::muted;
        break;
    }
    // The wording comes from the shared status look and only the tone from the switch: scheduled
    // gets its own label with the info tone.
    return {AnnouncementPresentation::statusLook(status).label, tone};
}

// The base class is built before m_status is set, so the style is made from the parameter.
AnnouncementStatusChip::AnnouncementStatusChip(AnnouncementPublicationStatus status,
                                               QWidget *parent)
    : OfficeStatusChip(announcementStatusChipStyle(status), parent)
    , m_status(status)
{
    setObjectName(QStringLiteral("announcementStatusChip"));
}

AnnouncementStatusChip::~AnnouncementStatusChip() = default;

OfficeCommsElidedLabel::OfficeCommsElidedLabel(const QString &text, QWidget *parent)
    : ElidedLabel(text, 1, parent)
{
    // The row's stretch decides the width, not the text's length.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

OfficeCommsElidedLabel::~OfficeCommsElidedLabel() = default;

void officeCommsStyleText(QLabel *label, int pixelSize, QFont::Weight weight, const QColor &color)
{
    OfficeFonts::apply(label, pixelSize, weight, color);
    // This replaces a style sheet the label already had, so further rules for the label have to be
    // set afterwards and repeat the colour.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(color)));
}
