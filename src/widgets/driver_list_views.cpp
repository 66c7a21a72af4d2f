/*
 * Builds the parts a driver's list page is put together from: filter pills, a segmented row,
 * loading, failure and empty cards, and a header that holds its height. DriverListPage joins them:
 * its constructor hands the options to the frame, addFilters puts a row of pills in the content,
 * and showState renews the body, then either adds a state card or returns the column for the
 * caller to fill. Both choice controls emit chosen on a press but leave their own selection alone;
 * it moves when setSelectedIndex is called.
 */
#include "widgets/driver_list_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <iterator>

#include "platform/errors/errors.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/office_style.h"

namespace {

// The label sizes a pill may take, largest first: on a narrow phone three or four equal pills
// leave too little room for "Acknowledged" or "This month" at the full size.
constexpr int kFilterPillTextSizes[] = {13, 12, 11, 10};
// What the pill's rounded ends and padding keep of its width.
constexpr int kFilterPillInset = 12;

// A pill that restyles itself when its width changes, so its label always fits it.
class DriverFilterPillButton final : public QPushButton
{
public:
    DriverFilterPillButton(const QString &label, std::function<void()> resized)
        : QPushButton(label)
        , m_resized(std::move(resized))
    { }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The widget already has its new geometry here, so the callback measures labels against
        // the new width.
        QPushButton::resizeEvent(event);
        m_resized();
    }

private:
    // Called without a check, so it must hold a callable. The card passes its own restyle, which
    // goes over all its pills, not just the one resized.
    std::function<void()> m_resized;
};

// The largest label size at which the text fits the pill's width.
int driverFilterPillTextSize(const QString &label, int width)
{
    // Sizes are tried in order, so the first that fits is the largest. A pill 100 wide leaves 100
    // - 12 = 88 for the text: a label measuring 90 at size 13 and 83 at size 12 gets 12.
    for (const int size : kFilterPillTextSizes) {
        QFont font = OfficeFonts::font(size, AppWeight::bold);
        if (QFontMetrics(font).horizontalAdvance(label) <= width - kFilterPillInset)
            return size;
    }
    // Nothing fitted: the smallest size is used even though the label is still too wide for it.
    return kFilterPillTextSizes[std::size(kFilterPillTextSizes) - 1];
}

} // namespace

DriverFilterPillCard::DriverFilterPillCard(const QList<QStringList> &rows, int selected,
                                           QWidget *parent)
    : QFrame(parent)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("filterPillCard"));
    // The selector names this card's object name, so the border and background stay off the pills
    // inside, which inherit the sheet.
    setStyleSheet(
        QStringLiteral("#filterPillCard { background: %1; border: 1px solid %2; "
                       "border-radius: 16px; }")
            .arg(AppPalette::css(AppPalette::white), AppPalette::css(AppPalette::borderBlue)));
    auto *rowsLayout = new QVBoxLayout(this);
    rowsLayout->setContentsMargins(6, 6, 6, 6);
    rowsLayout->setSpacing(6);
    for (const QStringList &row : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        for (const QString &label : row) {
            auto *pill = new DriverFilterPillButton(label, [this] { restyle(); });
            pill->setObjectName(pillName(label));
            pill->setAccessibleName(label);
            pill->setCheckable(true);
            pill->setCursor(Qt::PointingHandCursor);
            // Counts on across rows: with three pills in the first row, the first pill of the
            // second row has index 3. Both chosen and setSelectedIndex use this flat index.
            const int index = int(m_pills.size());
            // A checkable button has already flipped its checked state when clicked arrives, so
            // restyle first puts the look back to m_selected. Without it, pressing the selected
            // pill would leave it unchecked. Pressing that pill emits nothing.
            connect(pill, &QPushButton::clicked, this, [this, index] {
                restyle();
                if (index != m_selected)
                    emit chosen(index);
            });
            // Equal stretch and an ignored width hint: every pill of a row is as wide as the
            // others, whatever its label.
            pill->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            line->addWidget(pill, 1);
            m_pills.append(pill);
        }
        // The row and its pills were made without a parent; adding the row to the card's layout
        // gives them one.
        rowsLayout->addLayout(line);
    }
    restyle();
}

DriverFilterPillCard::~DriverFilterPillCard() = default;

// Emits nothing, so a handler of chosen can call it without looping. An index that matches no
// pill, such as -1, leaves them all unselected.
void DriverFilterPillCard::setSelectedIndex(int index)
{
    m_selected = index;
    restyle();
}

// Joins the label's words in camel case: "This month" gives "thisMonthPill". Capitals inside a
// word are lowered, and signs before the first letter or digit are dropped. Labels differing only
// in case or punctuation within a word's edges can share a name, and an empty label gives just
// "Pill".
QString DriverFilterPillCard::pillName(const QString &label)
{
    QString name;
    bool upper = false;
    for (const QChar ch : label) {
        if (!ch.isLetterOrNumber()) {
            upper = !name.isEmpty();
            continue;
        }
        name += name.isEmpty() ? ch.toLower() : (upper ? ch.toUpper() : ch.toLower());
        upper = false;
    }
    return name + QStringLiteral("Pill");
}

void DriverFilterPillCard::restyle()
{
    for (int i = 0; i < m_pills.size(); ++i) {
        const bool on = i == m_selected;
        // setChecked does not emit clicked, so this cannot run the press handler again.
        m_pills[i]->setChecked(on);
        const int textSize = driverFilterPillTextSize(m_pills[i]->text(), m_pills[i]->width());
        // The first arg call fills %1 and %2 together, and the next takes the lowest marker left,
        // %3. Renumbering the markers means reordering these calls.
        const QString style
            = QStringLiteral("QPushButton { min-height: 36px; border: none; border-radius: 12px; "
                             "padding: 0px 4px; font-weight: 700; font-size: %3px; "
                             "background: %1; color: %2; }")
                  .arg(on ? AppPalette::css(AppPalette::brandBlue) : QStringLiteral("transparent"),
                       AppPalette::css(on ? AppPalette::white : AppPalette::slate))
                  .arg(textSize);
        // A resize restyles: setting the same sheet again would repolish for nothing.
        if (m_pills[i]->styleSheet() != style)
            m_pills[i]->setStyleSheet(style);
    }
}

DriverSegmentedControl::DriverSegmentedControl(const QStringList &labels, int selected,
                                               QWidget *parent)
    : QFrame(parent)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("segmentedControl"));
    setStyleSheet(
        QStringLiteral("#segmentedControl { background: %1; border: 1px solid %2; "
                       "border-radius: 18px; }")
            .arg(AppPalette::css(AppPalette::white), AppPalette::css(AppPalette::borderBlue)));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(1, 1, 1, 1);
    line->setSpacing(0);
    for (const QString &label : labels) {
        auto *segment = new QPushButton(label);
        segment->setObjectName(segmentName(label));
        segment->setAccessibleName(label);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        const int index = int(m_segments.size());
        // As with the pills, the press is undone by restyle before the choice is reported, and the
        // owner decides whether the selection moves.
        connect(segment, &QPushButton::clicked, this, [this, index] {
            restyle();
            if (index != m_selected)
                emit chosen(index);
        });
        // Equal shares of the row, whatever the label.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        line->addWidget(segment, 1);
        m_segments.append(segment);
    }
    restyle();
}

DriverSegmentedControl::~DriverSegmentedControl() = default;

void DriverSegmentedControl::setSelectedIndex(int index)
{
    m_selected = index;
    restyle();
}

QString DriverSegmentedControl::segmentName(const QString &label)
{
    QString name = DriverFilterPillCard::pillName(label);
    // Takes off the four letters of "Pill", so "thisMonthPill" becomes "thisMonthSegment". The
    // count must match the suffix that pillName adds.
    name.chop(4);
    return name + QStringLiteral("Segment");
}

void DriverSegmentedControl::restyle()
{
    const DriverSegmentedControlStyle colours = driverSegmentedControlStyle();
    const qsizetype last = m_segments.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const bool on = i == m_selected;
        // The end radius of 17 is the frame's 18 less its 1px border, so a filled end follows the
        // curve inside it. A lone segment is both first and last: rounded on both sides, with no
        // divider.
        m_segments[i]->setChecked(on);
        // Rounded only at the row's two ends, with a rule between neighbours.
        const int leftRadius = i == 0 ? 17 : 0;
        const int rightRadius = i == last ? 17 : 0;
        const QString divider = i == 0
            ? QStringLiteral("none")
            : QStringLiteral("1px solid ") + AppPalette::css(AppPalette::borderBlue);
        const QString style
            = QStringLiteral("QPushButton { min-height: 36px; border: none; border-left: %3; "
                             "border-top-left-radius: %4px; border-bottom-left-radius: %4px; "
                             "border-top-right-radius: %5px; border-bottom-right-radius: %5px; "
                             "padding: 0px 6px; font-weight: 700; font-size: 13px; "
                             "background: %1; color: %2; }")
                  .arg(on ? AppPalette::css(colours.selectedBackground)
                          : QStringLiteral("transparent"),
                       AppPalette::css(on ? colours.selectedForeground
                                          : colours.unselectedForeground),
                       divider)
                  .arg(leftRadius)
                  .arg(rightRadius);
        if (m_segments[i]->styleSheet() != style)
            m_segments[i]->setStyleSheet(style);
    }
}

// Rethrows the failure to find its type. The handlers are tried in order, so platform::Error must
// stay ahead of the general std::exception. A null pointer throws nothing and, like a thrown value
// of some other type, ends at the general sentence.
QString driverListFailureText(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const platform::Error &error) {
        return error.textForm();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) { }
    return QStringLiteral("Something went wrong.");
}

AsyncStateCard *driverListErrorCard(const QString &text)
{
    auto *card = new AsyncStateCard(QStringLiteral("error_outline"), text);
    card->setObjectName(QStringLiteral("errorCard"));
    return card;
}

// Adds at most one card and returns whether it did. Loading wins over a failure, and a failure
// with an empty text still counts as one.
bool driverStateShown(QVBoxLayout *column, bool loading, const QString &loadingText,
                      const std::optional<QString> &failure)
{
    if (loading)
        column->addWidget(new AsyncStateCard(QString(), loadingText, true));
    else if (failure)
        column->addWidget(driverListErrorCard(*failure));
    return loading || failure;
}

AsyncStateCard *driverListEmptyCard(const QString &icon, const QString &text)
{
    auto *card = new AsyncStateCard(icon, text);
    card->setObjectName(QStringLiteral("emptyCard"));
    return card;
}

DriverListHeader::DriverListHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("listHeader"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::xs, 0, AppSpacing::xs, 0);
    layout->setSpacing(AppSpacing::xs);
    m_headline = OfficeFonts::wrappedLabel(QString(), 22, AppWeight::bold, AppPalette::ink);
    m_headline->setObjectName(QStringLiteral("headlineLabel"));
    // A hidden headline keeps its place, and the minimum of one line gives that place a height
    // while the text is empty, so the subtitle does not jump when a headline arrives.
    QSizePolicy headlinePolicy = m_headline->sizePolicy();
    headlinePolicy.setRetainSizeWhenHidden(true);
    m_headline->setSizePolicy(headlinePolicy);
    m_headline->setMinimumHeight(m_headline->fontMetrics().lineSpacing());
    m_subtitle = OfficeFonts::wrappedLabel(QString(), AppType::body, AppWeight::regular,
                                           AppPalette::slate);
    m_subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    layout->addWidget(m_headline);
    layout->addWidget(m_subtitle);
}

DriverListHeader::~DriverListHeader() = default;

void DriverListHeader::setTexts(const QString &headline, const QString &subtitle)
{
    m_headline->setText(headline);
    m_headline->setVisible(!headline.isEmpty());
    m_subtitle->setText(subtitle);
    holdHeight();
}

void DriverListHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Raising the minimum height can itself resize the header; checking the width alone keeps such
    // a change from measuring again.
    if (width() != m_heldWidth)
        holdHeight();
}

// Keeps the tallest height needed so far at the current width. If the texts need 80 and later 60,
// the header stays at 80, so the list below does not move up; a new width starts again from what
// it needs.
void DriverListHeader::holdHeight()
{
    if (width() <= 0 || layout() == nullptr)
        return;
    const int needed = layout()->totalHeightForWidth(width());
    if (width() != m_heldWidth) {
        // A new width starts afresh: what wrapped at the old one may not wrap now.
        m_heldWidth = width();
        m_heldHeight = needed;
    } else {
        m_heldHeight = std::max(m_heldHeight, needed);
    }
    if (minimumHeight() != m_heldHeight)
        setMinimumHeight(m_heldHeight);
}

QString DriverListHeader::headline() const
{
    // isHidden reads the label's own flag, so the answer is right even before the page is on
    // screen, when isVisible would be false.
    return m_headline->isHidden() ? QString() : m_headline->text();
}

QString DriverListHeader::subtitle() const
{
    return m_subtitle->text();
}

// The base is initialised before m_options, so title and render are read before options is moved
// from. The body must use m_options, as the parameter is spent by then.
DriverListPage::DriverListPage(QWidget *page, Options options)
    : DriverPageLoader(page, options.title, options.render)
    , m_options(std::move(options))
{
    if (m_options.back)
        frame()->setBack(m_options.back);
    if (m_options.refresh && m_options.refreshInBar)
        frame()->addTrailing(driverRefreshButton(m_options.refresh, this));
    if (m_options.reload)
        frame()->setReload(m_options.reload);
    // Added here, the header comes before any pills that addFilters appends to the same content
    // later.
    if (m_options.header) {
        m_header = new DriverListHeader;
        frame()->content()->addWidget(m_header);
    }
}

DriverListPage::~DriverListPage() = default;

// Makes a single row, so the index passed to chosen is the position in labels. The card is
// returned so that the caller can move the selection, which a press does not do.
DriverFilterPillCard *DriverListPage::addFilters(const QStringList &labels, int selected,
                                                 std::function<void(int)> chosen)
{
    auto *pills = new DriverFilterPillCard({labels}, selected);
    connect(pills, &DriverFilterPillCard::chosen, this, std::move(chosen));
    frame()->content()->addWidget(pills);
    return pills;
}

// Checks loading, then failure, then empty. A null result means a state card fills the body and
// there are no rows to add; otherwise the caller fills the returned column. Each call renews the
// body, so take the column afresh each time.
QVBoxLayout *DriverListPage::showState(bool empty, const QString &emptyText)
{
    QVBoxLayout *column = frame()->renewBody(m_options.spacing, m_options.bottomMargin);
    if (driverStateShown(column, isLoading(), m_options.loadingText, failure())) {
        // A failure may still be set while a new load runs; the loading card is showing then, so
        // Retry is left out. The retry option both turns the button on and gives its alignment.
        if (failure() && !isLoading() && m_options.retry && m_options.refresh) {
            auto *retry = new QPushButton(
                MaterialIcons::icon(QStringLiteral("refresh"), 18, AppPalette::brandBlue),
                QStringLiteral("Retry"));
            retry->setObjectName(QStringLiteral("retryButton"));
            retry->setFlat(true);
            connect(retry, &QPushButton::clicked, this, m_options.refresh);
            column->addWidget(retry, 0, *m_options.retry);
        }
        return nullptr;
    }
    if (empty) {
        column->addWidget(driverListEmptyCard(m_options.emptyIcon, emptyText));
        return nullptr;
    }
    return column;
}
