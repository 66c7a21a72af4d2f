/*
 * Builds the small widgets of the driver-notes pages and loads the categories those pages filter
 * by. The free functions mostly fill in options for the office kit or assemble plain Qt widgets,
 * and hand back widgets that the caller still has to place in a layout. The tile and the chips
 * take their text and colours once, in their constructors, and have no way to refresh them, so a
 * changed count or status needs a new widget. Category loading runs as a detached coroutine that
 * writes into the page's own list and then calls its render callback.
 */
#include "widgets/office_notes_chrome.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "documents/driver_note_service.h"
#include "documents/office_notes_presentation.h"
#include "platform/async/detached.h"
#include "widgets/elided_label.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/surface_cards.h"

QWidget *officeNotesPageHeader(const QString &title, const QString &subtitle,
                               const QList<QWidget *> &actions, QWidget *parent)
{
    return officeSubpageHeader(title, subtitle, actions, false,
                               OfficeShellScope::useDesktopChrome(parent), parent);
}

QWidget *officeNotesSection(const QString &title, QWidget *content)
{
    OfficeSubpageSection::Options options;
    options.family = OfficeSubpageFamily::availability;
    options.title = title;
    options.child = content;
    return new OfficeSubpageSection(std::move(options));
}

QWidget *officeNotesFactRow(const QString &label, const QString &value, bool divider)
{
    OfficeFactRow::Options options;
    options.family = OfficeSubpageFamily::availability;
    options.label = label;
    options.value = value;
    options.divider = divider;
    return new OfficeFactRow(std::move(options));
}

QWidget *officeNotesDesktopColumns(QWidget *left, QWidget *right)
{
    // Each side is a list holding one widget, so the two arguments become two columns of a single
    // part.
    return OfficeRecordPage::columns({left}, {right});
}

QWidget *officeNotesTableHeader(const QList<OfficeTableColumn> &columns)
{
    return new OfficeWeightedTableHeader(columns);
}

QPushButton *officeNotesFilledButton(const QString &label, const QString &icon,
                                     const QString &objectName)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::white));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *officeNotesTextButton(const QString &label, const QString &icon,
                                   const QString &objectName)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    // A dynamic property that a style sheet selector can match. It is set before the button is
    // first shown, because a change after the style is applied needs the widget to be polished
    // again.
    button->setProperty("variant", QStringLiteral("text"));
    button->setIcon(MaterialIcons::icon(icon, 18, AppPalette::brandBlue));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *officeNotesIconTitle(const QString &icon, const QColor &iconColour, const QString &title)
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::sm);
    QLabel *glyph = MaterialIcons::label(icon, 18, iconColour);
    glyph->setObjectName(QStringLiteral("rowIconLabel"));
    // Keeps the icon's name readable on the label, next to the glyph drawn from it.
    glyph->setProperty("icon", icon);
    row->addWidget(glyph);
    auto *text = new OfficeTableTextCell(title);
    text->setObjectName(QStringLiteral("rowTitleLabel"));
    text->setCutsWithEllipsis(true);
    OfficeFonts::apply(text, AppType::body, AppWeight::semiBold, AppPalette::ink);
    // The stretch of 1 gives the title all the width the icon leaves, and the ellipsis sets in
    // only when that is too little.
    row->addWidget(text, 1);
    return cell;
}

QColor officeNotesColour(const QString &text)
{
    // Text that gives no colour falls back to 0xFF64748B, read as alpha, red, green, blue: opaque,
    // 100, 116, 139. The alpha byte has to be there, since fromRgba() keeps it and 0x0064748B
    // would be fully transparent.
    return QColor::fromRgba(OfficeNotesPresentation::colourFromHex(text).value_or(0xFF64748Bu));
}

OfficeNotesKpiTile::OfficeNotesKpiTile(const QString &label, int count, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(label)
    , m_count(count)
{
    setObjectName(QStringLiteral("notesKpiTile"));
    setAccessibleName(label);
    // The button's text is not painted, because paintEvent() draws only the tile's shape; the
    // words on screen come from the two labels below.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, AppSpacing::md, 14, AppSpacing::md);
    column->setSpacing(AppSpacing::xs);
    auto *number = new QLabel(QString::number(count));
    number->setObjectName(QStringLiteral("kpiCountLabel"));
    number->setFont(OfficeFonts::font(26, AppWeight::bold));
    number->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                              .arg(AppPalette::css(AppPalette::ink)));
    // Mouse events over the label go to the tile beneath it, so pressing on the number presses the
    // button. The caption needs the same.
    number->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(number);
    // Broken only between words: a word longer than the tile, like "Commendations" in a
    // 1280-pixel window, ends in "…" rather than running on to the next line in pieces.
    auto *caption = new ElidedLabel(label, 2);
    caption->setObjectName(QStringLiteral("kpiLabel"));
    caption->setFont(OfficeFonts::font(12));
    caption->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                               .arg(AppPalette::css(AppPalette::slate)));
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(caption);
    // Takes up spare height below the caption, so the number and caption stay together at the top.
    column->addStretch(1);
}

// The same answer whatever the count and caption hold, so tiles in a row ask for equal sizes. The
// width may grow past 120 under the expanding policy set in the constructor.
QSize OfficeNotesKpiTile::sizeHint() const
{
    return {120, 96};
}

// Draws the background and border only; the child labels paint themselves on top afterwards.
// Pressing changes the fill and keyboard focus changes the border, so both states can show at
// once.
void OfficeNotesKpiTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = isDown() ? AppPalette::paleBlue : AppPalette::white;
    painter.setPen(QPen(hasFocus() ? AppPalette::brandBlue : AppPalette::borderBlue, 1));
    painter.setBrush(fill);
    // A 1-pixel pen is centred on its path, so the rectangle is pulled in by half a pixel to keep
    // the whole border inside the widget. A tile of 120 by 96 gets a path from 0.5 to 119.5 across
    // and 0.5 to 95.5 down.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

OfficeNotesKpiTile::~OfficeNotesKpiTile() = default;

OfficeNotesStatusChip::OfficeNotesStatusChip(DriverNoteStatus status, QWidget *parent)
    : QLabel(OfficeNotesPresentation::statusLabel(status), parent)
    , m_status(status)
{
    setObjectName(QStringLiteral("noteStatusChip"));
    // One colour drives the whole chip: the text uses it directly, and the background and border
    // are derived from it.
    const QColor colour = QColor::fromRgba(OfficeNotesPresentation::statusColour(status));
    setFont(OfficeFonts::font(AppType::caption, AppWeight::bold));
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: 11px; padding: 2px 10px; }")
                      .arg(AppPalette::css(colour),
                           AppPalette::css(AppPalette::statusBackground(colour)),
                           AppPalette::css(AppPalette::statusBorder(colour))));
    // With the maximum policy the chip does not grow past its size hint, so a wide row leaves it
    // as a pill around its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

OfficeNotesStatusChip::~OfficeNotesStatusChip() = default;

OfficeNotesBuiltinChip::OfficeNotesBuiltinChip(const QString &label, QWidget *parent)
    : QLabel(label, parent)
{
    setObjectName(QStringLiteral("notesBuiltinChip"));
    // Shows the label literally. Left to detect the format itself, a QLabel would render text such
    // as "<b>New</b>" as markup.
    setTextFormat(Qt::PlainText);
    setFont(OfficeFonts::font(11, AppWeight::bold));
    setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: white; border: 1px solid %2;"
                       " border-radius: 9px; padding: 1px 8px; }")
            .arg(AppPalette::css(AppPalette::slate), AppPalette::css(AppPalette::borderBlue)));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

OfficeNotesBuiltinChip::~OfficeNotesBuiltinChip() = default;

namespace {

// The parameters are taken by value because the coroutine outlives the call that started it. Since
// `into` is a bare pointer into the page, it may be followed only while the page is known to
// exist.
QCoro::Task<> readNoteCategories(QPointer<QWidget> page, std::shared_ptr<DriverNoteService> service,
                                 QList<DriverNoteCategory> *into, std::function<void()> render)
{
    QList<DriverNoteCategory> categories;
    try {
        categories = co_await service->listCategories(false);
    } catch (const std::exception &) {
        // An empty list: no category filter.
    }
    // The page may have been deleted during the await, taking the list behind `into` with it, so
    // this check has to come before both the write and render().
    if (!page)
        co_return;
    *into = std::move(categories);
    // Runs after a failed read too, with the list now emptied, so categories from an earlier load
    // do not stay behind.
    render();
}

} // namespace

void officeNotesLoadCategories(QWidget *page, std::shared_ptr<DriverNoteService> service,
                               QList<DriverNoteCategory> *into, std::function<void()> render,
                               const QString &what)
{
    // The page turns into a QPointer as the coroutine is created, before anything can suspend.
    // QCoro tasks start at once, so a read that finishes without suspending calls render before
    // this function returns; the page must be ready to redraw by then.
    platform::runDetached(readNoteCategories(page, std::move(service), into, std::move(render)),
                          what);
}
