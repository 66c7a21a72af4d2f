#include "screens/office/rota/rota_import_candidates_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "rota/shift_formatters.h"
#include "widgets/office_style.h"

namespace {

// Above and below a row's texts; two rows' texts stand twice this apart.
constexpr int kCandidateRowPadding = 8;
// Between the title and the day line, and the day line and the problems.
constexpr int kCandidateLineGap = 2;
constexpr int kCandidateBoxInset = 2;
constexpr int kCandidateTextGap = 10;
constexpr int kCandidateRightPadding = 4;
// The box takes a click a little beyond its drawn edge, as a check box's own margins do.
constexpr int kCandidateBoxSlop = 4;
// The most height the list asks for, some eight rows: with its texts and buttons, and a few
// unreadable rows listed above, the review keeps within an 800-pixel window.
constexpr int kCandidateListMostHeight = 400;

const QFont &candidateTitleFont()
{
    static const QFont font = OfficeFonts::font(14, QFont::DemiBold);
    return font;
}

const QFont &candidateSmallFont()
{
    static const QFont font = OfficeFonts::font(12, QFont::Normal);
    return font;
}

int candidateTitleHeight()
{
    static const int height = QFontMetrics(candidateTitleFont()).height();
    return height;
}

int candidateSmallHeight()
{
    static const int height = QFontMetrics(candidateSmallFont()).height();
    return height;
}

const QStyle *candidateStyle(const QWidget *view)
{
    return view != nullptr ? view->style() : QApplication::style();
}

QSize candidateBoxSize(const QWidget *view)
{
    const QStyle *style = candidateStyle(view);
    return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view),
            style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view)};
}

// The box beside the title line.
QRect candidateBoxRect(const QRect &row, QSize box)
{
    const int top = row.top() + kCandidateRowPadding + (candidateTitleHeight() - box.height()) / 2;
    return {row.left() + kCandidateBoxInset, top, box.width(), box.height()};
}

int candidateTextLeft(QSize box)
{
    return kCandidateBoxInset + box.width() + kCandidateTextGap;
}

// The texts' width from the view's own, with the scroll bar's room always kept: a row measured
// before the bar appeared is drawn the same once it has.
int candidateTextWidth(const QWidget *view, QSize box)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(view);
    if (area == nullptr)
        return 400;
    const int inner = area->width() - 2 * area->frameWidth()
        - candidateStyle(view)->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    return std::max(80, inner - candidateTextLeft(box) - kCandidateRightPadding);
}

} // namespace

RotaImportCandidatesModel::RotaImportCandidatesModel(
    CompanyClock clock, std::shared_ptr<QList<RotaSpreadsheetCandidate>> candidates,
    QObject *parent)
    : QAbstractListModel(parent)
    , m_clock(std::move(clock))
    , m_rows(candidates ? std::move(candidates)
                        : std::make_shared<QList<RotaSpreadsheetCandidate>>())
{
    for (const RotaSpreadsheetCandidate &candidate : std::as_const(*m_rows))
        m_selected += candidate.importable() ? 1 : 0;
}

RotaImportCandidatesModel::~RotaImportCandidatesModel() = default;

int RotaImportCandidatesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows->size());
}

QVariant RotaImportCandidatesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows->size())
        return {};
    const RotaSpreadsheetCandidate &candidate = m_rows->at(index.row());
    // Worked out as a row is drawn or read aloud: only the rows in sight ever are.
    const auto when = [&] {
        return m_clock.formatDayLabel(candidate.shift.scheduledStart) + QLatin1Char(' ')
            + ShiftFormatters::scheduleLabel(candidate.shift, m_clock);
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return candidate.summary();
    case Qt::CheckStateRole:
        return candidate.importable() ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleDescriptionRole:
        return candidate.issues.isEmpty() ? when()
                                          : when() + QLatin1Char(' ') + issuesText(index.row());
    case whenRole:
        return when();
    case issuesRole:
        return issuesText(index.row());
    default:
        return {};
    }
}

const QString &RotaImportCandidatesModel::issuesText(int row) const
{
    // A layout measures every blocked row by these: each is joined once.
    if (m_issueTexts.isEmpty())
        m_issueTexts.resize(m_rows->size());
    QString &text = m_issueTexts[row];
    if (text.isNull() && !m_rows->at(row).issues.isEmpty())
        text = m_rows->at(row).issues.join(QLatin1Char(' '));
    return text;
}

bool RotaImportCandidatesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows->size())
        return false;
    RotaSpreadsheetCandidate &candidate = (*m_rows)[index.row()];
    // A row with problems is never ticked, whatever is asked.
    if (!candidate.issues.isEmpty())
        return false;
    // An empty value counts as not ticked.
    const bool ticked = value.isValid() && value.toInt() == Qt::Checked;
    if (candidate.selected == ticked)
        return true;
    candidate.selected = ticked;
    m_selected += ticked ? 1 : -1;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT selectedCountChanged(m_selected);
    return true;
}

Qt::ItemFlags RotaImportCandidatesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows->size())
        return Qt::NoItemFlags;
    // A blocked row stays in the keyboard's reach, so that its problems can be read out.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (m_rows->at(index.row()).issues.isEmpty())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

RotaImportCandidateDelegate::RotaImportCandidateDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

RotaImportCandidateDelegate::~RotaImportCandidateDelegate() = default;

QRect RotaImportCandidateDelegate::checkBoxRect(const QRect &row, const QWidget *view)
{
    return candidateBoxRect(row, candidateBoxSize(view))
        .adjusted(-kCandidateBoxSlop, -kCandidateBoxSlop, kCandidateBoxSlop, kCandidateBoxSlop);
}

const RotaImportCandidateDelegate::Metrics &
RotaImportCandidateDelegate::metrics(const QWidget *view) const
{
    // Asked once per row at every layout: the style's answers are kept until the view's width
    // or style changes.
    const int width = view != nullptr ? view->width() : -1;
    const QStyle *style = candidateStyle(view);
    if (view != m_metrics.view || width != m_metrics.viewWidth || style != m_metrics.style) {
        m_metrics.view = view;
        m_metrics.viewWidth = width;
        m_metrics.style = style;
        m_metrics.box = candidateBoxSize(view);
        m_metrics.textLeft = candidateTextLeft(m_metrics.box);
        m_metrics.textWidth = candidateTextWidth(view, m_metrics.box);
    }
    return m_metrics;
}

int RotaImportCandidateDelegate::issuesHeight(const QString &issues, int width) const
{
    if (width != m_issueHeightsWidth) {
        m_issueHeights.clear();
        m_issueHeightsWidth = width;
    }
    const auto found = m_issueHeights.constFind(issues);
    if (found != m_issueHeights.cend())
        return *found;
    const QFontMetrics metrics(candidateSmallFont());
    // Most problems fit on one line, which needs no wrapping to tell.
    const int height = metrics.horizontalAdvance(issues) <= width
        ? candidateSmallHeight()
        : metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, issues).height();
    m_issueHeights.insert(issues, height);
    return height;
}

QSize RotaImportCandidateDelegate::sizeHint(const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    const Metrics &sizes = metrics(option.widget);
    int height = 2 * kCandidateRowPadding + candidateTitleHeight() + kCandidateLineGap
        + candidateSmallHeight();
    // Only a blocked row has a third line; a ready row is measured without a look at its texts.
    if (!(index.flags() & Qt::ItemIsUserCheckable)) {
        const QString issues = index.data(RotaImportCandidatesModel::issuesRole).toString();
        if (!issues.isEmpty())
            height += kCandidateLineGap + issuesHeight(issues, sizes.textWidth);
    }
    return {sizes.textLeft + sizes.textWidth + kCandidateRightPadding, height};
}

void RotaImportCandidateDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QWidget *view = option.widget;
    const Metrics &sizes = metrics(view);
    const QRect row = option.rect;
    const bool ready = index.flags() & Qt::ItemIsUserCheckable;
    painter->save();
    if (option.state & QStyle::State_HasFocus) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(OfficePalette::brandBlue, 2));
        painter->setBrush(OfficePalette::withOpacity(OfficePalette::brandBlue, 0.06));
        painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 8, 8);
    }
    QStyleOptionButton box;
    box.rect = candidateBoxRect(row, sizes.box);
    box.palette = option.palette;
    box.direction = option.direction;
    box.state = (ready && (option.state & QStyle::State_Enabled) ? QStyle::State_Enabled
                                                                 : QStyle::State_None)
        | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                 : QStyle::State_Off);
    candidateStyle(view)->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, view);

    const int left = row.left() + sizes.textLeft;
    const int width = sizes.textWidth;
    int top = row.top() + kCandidateRowPadding;
    // Users' own texts, drawn as they are; a title too long for the row ends in "…", and the
    // whole of it is the row's tooltip and spoken name.
    painter->setFont(candidateTitleFont());
    painter->setPen(OfficePalette::ink);
    const QString title
        = QFontMetrics(candidateTitleFont())
              .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width);
    painter->drawText(QRect(left, top, width, candidateTitleHeight()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    top += candidateTitleHeight() + kCandidateLineGap;
    painter->setFont(candidateSmallFont());
    painter->setPen(OfficePalette::slate);
    painter->drawText(QRect(left, top, width, candidateSmallHeight()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(RotaImportCandidatesModel::whenRole).toString());
    top += candidateSmallHeight() + kCandidateLineGap;
    if (!ready) {
        const QString issues = index.data(RotaImportCandidatesModel::issuesRole).toString();
        if (!issues.isEmpty()) {
            painter->setPen(OfficePalette::red);
            painter->drawText(QRect(left, top, width, issuesHeight(issues, width)),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, issues);
        }
    }
    painter->restore();
}

bool RotaImportCandidateDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option,
                                              const QModelIndex &index)
{
    const Qt::ItemFlags flags = index.flags();
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton
            || !checkBoxRect(option.rect, option.widget).contains(mouse->position().toPoint()))
            return false;
        // The press and a double click's second press are the box's; the release ticks.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, int(ticked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
}

RotaImportCandidateList::RotaImportCandidateList(QWidget *parent)
    : QListView(parent)
{ }

RotaImportCandidateList::~RotaImportCandidateList() = default;

bool RotaImportCandidateList::event(QEvent *event)
{
    // A style change (each time the list moves to a new parent under the program's style
    // sheet) would lay every row out at once, over and over while the dialog is put together:
    // the next paint lays them out once instead.
    if (event->type() == QEvent::StyleChange) {
        scheduleDelayedItemsLayout();
        return QAbstractScrollArea::event(event);
    }
    return QListView::event(event);
}

void RotaImportCandidateList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The rows' heights follow the width their problems wrap in; a change of height alone
    // leaves them as they are.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

QSize RotaImportCandidateList::sizeHint() const
{
    QSize hint = QListView::sizeHint();
    const int rows = model() != nullptr ? model()->rowCount() : 0;
    // Only the first rows are measured: enough to fill the most height asked for.
    int height = 0;
    for (int row = 0; row < rows && height < kCandidateListMostHeight; ++row)
        height += sizeHintForRow(row);
    hint.setHeight(std::clamp(height, minimumHeight(), kCandidateListMostHeight)
                   + 2 * frameWidth());
    return hint;
}
