/*
 * Parentless Qt widgets are built here for the editor pages: tinted labels, hairlines, cards,
 * switch rows, notices, input fields, icon buttons and a scrolling column. The composite pieces
 * draw their text through editorsLabel() and their separators through editorsLine(), so one change
 * there alters them together. The caller places what it gets into a layout, and that is what gives
 * it a parent. State lives in the widgets themselves: a switch row keeps its check box, a field
 * keeps its line edit and its message label. officeDepotEditorsLocate() stands apart, as a
 * coroutine that obtains one position and builds no widget.
 */
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "widgets/office_overlay_page.h"
#include "widgets/office_page_header.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace office_depot_editors_chrome_detail {

namespace P = AppPalette;

// The colour goes both to the label factory and into the label's own style sheet, and the sheet
// wins. Code that recolours such a label later has to replace the sheet, since a new palette
// colour would have no effect.
QLabel *editorsLabel(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    // The app's style sheet overrides palette colours.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(P::css(color)));
    return label;
}

QFrame *editorsLine()
{
    // A plain frame of fixed height, painted by its background. "border: none" keeps a border rule
    // inherited from the app's sheet from eating up the single pixel.
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(P::css(P::borderBlue)));
    return line;
}

} // namespace office_depot_editors_chrome_detail

namespace odec = office_depot_editors_chrome_detail;

QColor officeDepotEditorsWorkspace()
{
    // Worked out on the first call and kept for later ones.
    static const QColor colour = [] {
        const QColor tint = AppPalette::paleBlue;
        // Blends one channel with white and rounds to the nearest integer. A channel of 200 gives
        // 200 * 0.55 + 114.75 = 224.75, so 225, while 255 stays 255. The result is an opaque
        // colour that looks the same whatever lies behind the page.
        const auto over = [](int c) { return int(std::lround(c * 0.55 + 255 * 0.45)); };
        return QColor(over(tint.red()), over(tint.green()), over(tint.blue()));
    }();
    return colour;
}

OfficeDepotEditorsSection::OfficeDepotEditorsSection(const QString &title, const QString &subtitle,
                                                     QWidget *child, QMargins childPadding,
                                                     QWidget *parent)
    : QWidget(parent)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new QVBoxLayout;
    strip->setContentsMargins(AppSpacing::lg, 14, AppSpacing::lg, AppSpacing::md);
    strip->setSpacing(3);
    QLabel *titleLabel = odec::editorsLabel(title, 15, AppWeight::bold, AppPalette::ink);
    titleLabel->setObjectName(QStringLiteral("sectionTitleLabel"));
    strip->addWidget(titleLabel);
    // Without a subtitle no label is made, so the strip has neither an empty line nor the extra
    // spacing of 3.
    if (!subtitle.isEmpty()) {
        QLabel *sub
            = odec::editorsLabel(subtitle, AppType::caption, AppWeight::regular, AppPalette::slate);
        sub->setObjectName(QStringLiteral("sectionSubtitleLabel"));
        strip->addWidget(sub);
    }
    column->addLayout(strip);
    column->addWidget(odec::editorsLine());
    // A null child is allowed and leaves a card with only the title strip and the line.
    if (child != nullptr) {
        auto *padded = new QVBoxLayout;
        // The padding applies to the child alone; the line above it is added straight to the
        // column and so runs the full width.
        padded->setContentsMargins(childPadding);
        padded->addWidget(child);
        column->addLayout(padded);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The card gets no padding of its own, because an inset here would also shorten the line under
    // the title.
    layout->addWidget(new OfficeHubSurfaceCard(inner, QMargins(), false, 20));
}

OfficeDepotEditorsSection::~OfficeDepotEditorsSection() = default;

QWidget *officeDepotEditorsSurface(QWidget *child, QMargins padding)
{
    return new OfficeHubSurfaceCard(child, padding, false, 20);
}

OfficeDepotEditorsSwitchRow::OfficeDepotEditorsSwitchRow(Options options, QWidget *parent)
    : QWidget(parent)
{
    // The presence of a handler decides three things together: the title's colour, whether the box
    // can be used, and whether a signal is connected.
    const bool enabled = static_cast<bool>(options.onChanged);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    const int vertical = options.roomy ? 12 : 8;
    row->setContentsMargins(16, vertical, 16, vertical);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    QLabel *title = odec::editorsLabel(options.title, AppType::body, AppWeight::semiBold,
                                       enabled ? AppPalette::ink : AppPalette::grey);
    title->setObjectName(QStringLiteral("switchTitleLabel"));
    texts->addWidget(title);
    if (!options.subtitle.isEmpty())
        texts->addWidget(odec::editorsLabel(options.subtitle, AppType::caption, AppWeight::regular,
                                            AppPalette::slate));
    // The stretch gives the texts all the spare width, which pushes the check box to the right
    // edge.
    row->addLayout(texts, 1);
    m_toggle = new QCheckBox;
    // The check box carries no text, as the title is a separate label, so a screen reader needs
    // the name set here.
    m_toggle->setAccessibleName(options.title);
    // Set before the connection below, so that the starting value does not reach the handler as if
    // the user had switched it.
    m_toggle->setChecked(options.value);
    m_toggle->setEnabled(enabled);
    if (enabled) {
        // The lambda holds its own copy of the handler, because the options end with this
        // constructor. Whatever the handler captures must live as long as the row.
        connect(m_toggle, &QCheckBox::toggled, this,
                [onChanged = options.onChanged](bool value) { onChanged(value); });
    }
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    if (options.divider)
        column->addWidget(odec::editorsLine());
}

OfficeDepotEditorsSwitchRow::~OfficeDepotEditorsSwitchRow() = default;

QWidget *officeDepotEditorsNotice(const QString &text, const QString &icon, bool highlighted)
{
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Pinned to the top, so the icon stays beside the first line when the text wraps over several.
    if (!icon.isEmpty())
        row->addWidget(MaterialIcons::label(icon, 20, AppPalette::brandBlue), 0, Qt::AlignTop);
    QLabel *label = odec::editorsLabel(text, AppType::label, AppWeight::regular, AppPalette::ink);
    label->setObjectName(QStringLiteral("noticeLabel"));
    row->addWidget(label, 1);
    auto *card = new OfficeHubSurfaceCard(inner, QMargins(16, 14, 16, 14), highlighted, 20);
    card->setObjectName(QStringLiteral("editorNotice"));
    return card;
}

OfficeDepotEditorField::OfficeDepotEditorField(const QString &label, const QString &text,
                                               const QString &helperText, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::xs);
    QLabel *caption
        = odec::editorsLabel(label, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    column->addWidget(caption);
    m_edit = new QLineEdit(text);
    // Tests and screen readers can find the field by its caption, which is a separate widget.
    m_edit->setAccessibleName(label);
    m_edit->setMinimumHeight(36);
    m_edit->setStyleSheet(
        AppTheme::sheet(QStringLiteral("QLineEdit { border: 1px solid {borderBlue}; border-radius:"
                                       " 8px; padding: 4px 10px; background: white; }")));
    caption->setBuddy(m_edit);
    column->addWidget(m_edit);
    if (!helperText.isEmpty())
        column->addWidget(
            odec::editorsLabel(helperText, 11, AppWeight::regular, AppPalette::slate));
    // A hidden widget takes no room in a Qt layout, so the field grows by this line only once
    // setError() gets a text.
    m_error = odec::editorsLabel(QString(), 11, AppWeight::regular, AppPalette::red);
    m_error->setObjectName(QStringLiteral("fieldErrorLabel"));
    m_error->hide();
    column->addWidget(m_error);
}

OfficeDepotEditorField::~OfficeDepotEditorField() = default;

void OfficeDepotEditorField::setError(const QString &message)
{
    m_error->setText(message);
    // Text and visibility change together, so an empty message both clears the old one and gives
    // its space back.
    m_error->setVisible(!message.isEmpty());
}

QString OfficeDepotEditorField::error() const
{
    // Read from the label's text rather than its visibility, since a child of a page that is not
    // shown counts as invisible even with a message set.
    return m_error->text();
}

QVBoxLayout *officeDepotEditorsScrollColumn(QWidget *page, const QString &scrollName,
                                            const QString &contentName)
{
    // The page must not have a layout yet: Qt refuses a second one on the same widget, so this may
    // run once per page.
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    // Lets the content follow the width of the viewport, so wrapped labels break to fit it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *content = new QWidget;
    content->setObjectName(contentName);
    // Limited to the content by its object name, as a bare rule would also make the widgets inside
    // it transparent. The name therefore has to be a valid style sheet identifier.
    content->setStyleSheet(QStringLiteral("#%1 { background: transparent; }").arg(contentName));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(AppSpacing::xl, 20, AppSpacing::xl, 20);
    // The content already has its layout at this point, which QScrollArea requires; sections added
    // to that layout later still show up.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    return layout;
}

QCoro::Task<LocationResult>
officeDepotEditorsLocate(std::function<std::unique_ptr<LocationService>()> serviceFactory)
{
    // Held in the coroutine's frame, so the service lives until the fix has arrived and is
    // released afterwards. A factory that is set has to return a service, as the result is used at
    // once.
    const std::shared_ptr<LocationService> service = serviceFactory
        ? std::shared_ptr<LocationService>(serviceFactory())
        : std::shared_ptr<LocationService>(createDefaultLocationService());
    LocationResult fix = co_await service->getCurrentLocation(250.0, std::chrono::seconds(8));
    co_return fix;
}

QToolButton *officeDepotEditorsIconButton(const QString &icon, const QString &name,
                                          const char *objectName, const QColor &colour, int side)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(MaterialIcons::icon(icon, 20, colour));
    button->setAccessibleName(name);
    button->setToolTip(name);
    // Draws the button flat until the pointer is over it.
    button->setAutoRaise(true);
    button->setFixedSize(side, side);
    return button;
}
