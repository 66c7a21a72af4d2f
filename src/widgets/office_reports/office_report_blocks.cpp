/*
 * Builds the cards, rows, table pieces and filter controls that report pages put together. The
 * card types start with an empty surface, fill a plain content widget through a layout and hand it
 * over with setChild(). The KPI tile, data row and table row share one tap pattern: a callback in
 * m_onTap turns on the hand cursor, keyboard focus and both event handlers, while an empty one
 * leaves events to the base class. Table headers and rows stay in line because both use the same
 * margins and spacing and turn column weights into layout stretch.
 */
#include "widgets/office_reports/office_report_blocks.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/office_page_header.h"
#include "widgets/office_style.h"

namespace office_report_blocks_detail {

// Returned without a parent: the layout it is added to gives it one, and with that an owner.
QWidget *hairline()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("reportDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    return line;
}

// Qt reports the main Return key and the keypad's Enter as different keys, so both are tested.
bool isActivationKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space;
}

} // namespace office_report_blocks_detail

namespace orbd = office_report_blocks_detail;

// The callback is moved out of the options before the body runs, so the body must test m_onTap and
// not options.onTap. The caption is copied instead: options.caption still decides whether a
// caption label is made, while caption() returns an empty string when there was none.
OfficeReportKpiTile::OfficeReportKpiTile(Options options, QWidget *parent)
    : SurfaceCard(nullptr, OfficeDashboardSurfaceCard::defaultPadding, 20, parent)
    , m_label(options.label)
    , m_value(options.value)
    , m_caption(options.caption.value_or(QString()))
    , m_onTap(std::move(options.onTap))
{
    setObjectName(QStringLiteral("reportKpiTile"));
    // Label and value read as one phrase, such as "Absences: 4" for the label "Absences" and the
    // value "4".
    setAccessibleName(m_label + QStringLiteral(": ") + m_value);
    const bool prominent = options.prominent;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(AppSpacing::sm);
    if (options.icon) {
        QLabel *icon = MaterialIcons::label(*options.icon, 18, AppPalette::brandBlue);
        icon->setObjectName(QStringLiteral("kpiTileIcon"));
        icon->setFixedSize(30, 30);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                                .arg(AppPalette::css(AppPalette::paleBlue)));
        top->addWidget(icon);
    }
    auto *label = new ElidedLabel(m_label);
    label->setObjectName(QStringLiteral("kpiTileLabel"));
    OfficeFonts::apply(label, prominent ? 16 : 15, AppWeight::semiBold, AppPalette::slate);
    // The stretch gives the label the spare width, which pushes the chevron to the tile's right
    // edge.
    top->addWidget(label, 1);
    if (m_onTap) {
        QLabel *chevron
            = MaterialIcons::label(QStringLiteral("chevron_right"), 20, AppPalette::slate);
        chevron->setObjectName(QStringLiteral("kpiTileChevron"));
        top->addWidget(chevron);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    layout->addLayout(top);
    auto *value = new QLabel(m_value);
    value->setObjectName(QStringLiteral("kpiTileValue"));
    OfficeFonts::apply(value, prominent ? 26 : 22, AppWeight::bold, AppPalette::ink);
    layout->addWidget(value);
    if (options.caption) {
        // Two lines at most: the tile's height stays that of its neighbours.
        auto *caption = new ElidedLabel(m_caption, 2);
        OfficeFonts::apply(caption, prominent ? 15 : AppType::body, AppWeight::regular,
                           AppPalette::slate);
        caption->setObjectName(QStringLiteral("kpiTileCaption"));
        layout->addWidget(caption);
    }
    // Takes the spare height when the tile is taller than its content, so the texts stay together
    // at the top.
    layout->addStretch(1);
    setChild(content);
}

OfficeReportKpiTile::~OfficeReportKpiTile() = default;

// Acts on release and only inside the tile, so pressing, dragging off and letting go cancels the
// tap. The base handler still runs after the callback, so the callback must not delete the tile
// directly; deleteLater() is fine, since it waits for the event loop.
void OfficeReportKpiTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        m_onTap();
    SurfaceCard::mouseReleaseEvent(event);
}

void OfficeReportKpiTile::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && orbd::isActivationKey(event)) {
        m_onTap();
        // Leaving without the base call keeps the key event accepted, so it does not travel on to
        // the parent widget.
        return;
    }
    SurfaceCard::keyPressEvent(event);
}

OfficeReportFilterBar::OfficeReportFilterBar(const QList<QWidget *> &filters, QWidget *parent)
    : SurfaceCard(nullptr, OfficeDashboardSurfaceCard::defaultPadding, 20, parent)
{
    setObjectName(QStringLiteral("reportFilterBar"));
    auto *content = new QWidget;
    auto *flow = new FlowLayout(content, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *filter : filters)
        flow->addWidget(filter);
    setChild(content);
}

OfficeReportFilterBar::~OfficeReportFilterBar() = default;

// The index passed to chosen is the position in texts; with OfficeReportFilterDropdown, 0 is the
// "All" item and 1 the first value. The callback is called without a check, so it must not be
// empty. QComboBox also emits activated when the user picks the item already shown, so chosen may
// report an unchanged index.
OfficeReportFilterField::OfficeReportFilterField(const QString &label, const QStringList &texts,
                                                 int currentIndex,
                                                 std::function<void(int index)> chosen,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_combo(new QComboBox)
{
    setObjectName(QStringLiteral("reportFilterField"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::xs);
    auto *caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("reportFilterLabel"));
    OfficeFonts::apply(caption, AppType::label, AppWeight::semiBold, AppPalette::slate);
    layout->addWidget(caption);
    // The name comes from the visible label, so changing the label's text changes it too: "Status"
    // gives "statusFilterCombo", and spaces inside a label are kept.
    m_combo->setObjectName(label.toLower() + QStringLiteral("FilterCombo"));
    m_combo->setAccessibleName(label);
    m_combo->addItems(texts);
    m_combo->setCurrentIndex(currentIndex);
    m_combo->setMinimumWidth(0);
    // Sizes the combo by its minimum contents length instead of its longest item, so one long text
    // cannot force the field wider.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout->addWidget(m_combo);
    // The maximum equals the hinted width, so the field can shrink below 220 but never grow past
    // it, and the fixed vertical policy holds it at its hinted height.
    setMaximumWidth(preferredWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Only the user's choice reports: setting the current index above does not.
    connect(m_combo, &QComboBox::activated, this,
            [chosen = std::move(chosen)](int index) { chosen(index); });
}

OfficeReportFilterField::~OfficeReportFilterField() = default;

// The width is constant whatever the texts are; only the height comes from the layout.
QSize OfficeReportFilterField::sizeHint() const
{
    return {preferredWidth, QWidget::sizeHint().height()};
}

// A divider goes in before every row but the first, so three rows get two dividers and a single
// row none. An empty list leaves a card without rows. The vertical padding is small because data
// rows bring 8 or 12 pixels of their own above and below.
OfficeReportListSurface::OfficeReportListSurface(const QList<QWidget *> &rows, QWidget *parent)
    : SurfaceCard(nullptr, QMargins(16, 4, 16, 4), 20, parent)
{
    setObjectName(QStringLiteral("reportListSurface"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (index > 0)
            layout->addWidget(orbd::hairline());
        layout->addWidget(rows.at(index));
    }
    setChild(content);
}

OfficeReportListSurface::~OfficeReportListSurface() = default;

// As in the KPI tile, the callback has already been moved when the body runs, so m_onTap is the
// one to test. The subtitle label is added even when its text is empty.
OfficeReportDataRow::OfficeReportDataRow(Options options, QWidget *parent)
    : QFrame(parent)
    , m_title(options.title)
    , m_subtitle(options.subtitle)
    , m_onTap(std::move(options.onTap))
    , m_compact(options.compact)
{
    setObjectName(QStringLiteral("reportDataRow"));
    setAccessibleName(m_title);
    auto *layout = new QHBoxLayout(this);
    const int vertical = options.compact ? 8 : 12;
    layout->setContentsMargins(0, vertical, 0, vertical);
    layout->setSpacing(AppSpacing::md);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    QLabel *title = OfficeFonts::wrappedLabel(m_title, options.compact ? 15 : AppType::bodyLarge,
                                              AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("reportRowTitle"));
    texts->addWidget(title);
    QLabel *subtitle = OfficeFonts::wrappedLabel(m_subtitle, options.compact ? 14 : 15,
                                                 AppWeight::regular, AppPalette::slate);
    subtitle->setObjectName(QStringLiteral("reportRowSubtitle"));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    // Adding the trailing widget makes it a child of this row, so the same pointer must not be
    // given to two rows.
    if (options.trailing != nullptr)
        layout->addWidget(options.trailing, 0, Qt::AlignVCenter);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

OfficeReportDataRow::~OfficeReportDataRow() = default;

// The same rule as the KPI tile: a left release inside the row counts, and the row must outlive
// its callback because the base handler follows.
void OfficeReportDataRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        m_onTap();
    QFrame::mouseReleaseEvent(event);
}

void OfficeReportDataRow::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && orbd::isActivationKey(event)) {
        m_onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Each pair's number becomes the heading's stretch. With weights 2, 1 and 1 and 400 pixels left
// after margins and gaps, the headings get 200, 100 and 100.
OfficeReportTableHeader::OfficeReportTableHeader(const QList<QPair<int, QString>> &columns,
                                                 QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("reportTableHeader"));
    // The selector keeps the tint and rounded corners on the band itself; a bare declaration would
    // also apply to the headings inside it.
    setStyleSheet(QStringLiteral("#reportTableHeader { background: %1; border-radius: 12px; }")
                      .arg(AppPalette::css(AppPalette::paleBlue)));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppSpacing::md, 10, AppSpacing::md, 10);
    layout->setSpacing(AppSpacing::sm);
    for (const auto &[weight, text] : columns) {
        auto *heading = new ElidedLabel(text);
        heading->setObjectName(QStringLiteral("reportTableHeading"));
        // 12 rather than 15 pixels, as the dashboard's table heads: in the desktop's font the
        // eight-column attendance table's headings ("Scheduled start" in two shares, "How late"
        // in one) fit their weights only at this size in a 1280-pixel window with the sidebar
        // open.
        OfficeFonts::apply(heading, AppType::caption, AppWeight::bold, AppPalette::slate);
        heading->setMinimumWidth(0);
        // Ignored takes the text's own width out of the calculation, its minimum hint included, so
        // the weights alone divide the band and long headings do not shift columns.
        heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(heading, weight);
    }
}

OfficeReportTableHeader::~OfficeReportTableHeader() = default;

OfficeReportTableCell::OfficeReportTableCell(int weight, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_weight(weight)
{
    setObjectName(QStringLiteral("reportTableCell"));
    // Ignored: every cell takes its weight of the row, whatever its content would like.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty cell still takes its share of the row, which keeps the cells after it under their
    // headings. The alignment leaves the content at its preferred size instead of stretching it
    // across the cell.
    if (content != nullptr)
        layout->addWidget(content, 1, Qt::AlignLeft | Qt::AlignVCenter);
}

OfficeReportTableCell::~OfficeReportTableCell() = default;

// Cells must come in the header's order and with its weights, or the columns drift apart. The
// cells are read for their weight here, so none may be null; the row then owns them.
OfficeReportTableRow::OfficeReportTableRow(const QList<OfficeReportTableCell *> &cells,
                                           std::function<void()> onTap, QWidget *parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("reportTableRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppSpacing::md, 10, AppSpacing::md, 10);
    layout->setSpacing(AppSpacing::sm);
    for (OfficeReportTableCell *cell : cells)
        layout->addWidget(cell, cell->weight());
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

OfficeReportTableRow::~OfficeReportTableRow() = default;

// A release outside the row does nothing, and the callback must not delete the row directly, since
// the base handler runs next.
void OfficeReportTableRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        m_onTap();
    QFrame::mouseReleaseEvent(event);
}

void OfficeReportTableRow::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && orbd::isActivationKey(event)) {
        m_onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

// The icon is held at the top so that it stays beside the first line when the text wraps over
// several.
OfficeReportDisclaimer::OfficeReportDisclaimer(const QString &text, QWidget *parent)
    : SurfaceCard(nullptr, OfficeDashboardSurfaceCard::defaultPadding, 20, parent)
{
    setObjectName(QStringLiteral("reportDisclaimer"));
    setHighlighted(true);
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(MaterialIcons::label(QStringLiteral("info"), 20, AppPalette::brandBlue), 0,
                      Qt::AlignTop);
    QLabel *label
        = OfficeFonts::wrappedLabel(text, AppType::body, AppWeight::regular, AppPalette::slate);
    label->setObjectName(QStringLiteral("reportDisclaimerText"));
    layout->addWidget(label, 1);
    setChild(content);
}

OfficeReportDisclaimer::~OfficeReportDisclaimer() = default;

OfficeReportFact::OfficeReportFact(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportFact"));
    auto *layout = new QHBoxLayout(this);
    // The space below separates facts stacked in a layout that has no spacing of its own.
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(AppSpacing::sm);
    auto *labelText = new QLabel(label);
    labelText->setObjectName(QStringLiteral("reportFactLabel"));
    // A fixed label width lets the values of stacked facts start at the same position. Both sides
    // are aligned to the top, so a wrapped value keeps its first line level with the label.
    labelText->setFixedWidth(92);
    OfficeFonts::apply(labelText, AppType::label, AppWeight::semiBold, AppPalette::slate);
    layout->addWidget(labelText, 0, Qt::AlignTop);
    QLabel *valueText = OfficeFonts::wrappedLabel(value, 15, AppWeight::regular, AppPalette::ink);
    valueText->setObjectName(QStringLiteral("reportFactValue"));
    layout->addWidget(valueText, 1, Qt::AlignTop);
}

OfficeReportFact::~OfficeReportFact() = default;
