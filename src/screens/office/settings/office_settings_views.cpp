/*
 * Builds the cards, rows, fields and column arrangements of the company settings page from the
 * shared office widgets. The functions that return a widget take no parent, so the caller must put
 * the result in a layout or give it an owner. sectionCard is the common frame: hostSectionCard
 * wraps it around an empty content widget, and desktopColumns places two cardColumn stacks in one
 * split. The two row classes pass a toggle or a click on to a handler given at construction, and
 * keep no setting beyond what they display.
 */
#include "screens/office/settings/office_settings_views.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "widgets/office_busy_button.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace OfficeSettingsViews {

namespace P = AppPalette;

QWidget *sectionCard(const QString &objectName, const QString &title, const QString &subtitle,
                     const QList<QWidget *> &children, bool compact, std::optional<int> padding)
{
    // A padding of zero is a real choice, not a missing one: value_or falls back to 14 or 16 just
    // when no padding was passed. A compact card without padding gets inset 14 and textInset 0;
    // the same card with padding 0 gets inset 0 and textInset 16.
    const int inset = padding.value_or(compact ? 14 : 16);
    auto *body = new QWidget;
    auto *layout = OfficeLayouts::column(body, 0);
    // Rows that run edge to edge leave the title and subtitle their own insets.
    const int textInset = inset == 0 ? 16 : 0;
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("sectionTitleLabel"));
    heading->setWordWrap(true);
    OfficeFonts::apply(heading, compact ? 16 : 18, AppWeight::bold, P::ink);
    // The bottom inset stays 0 because the spacing items added below set the gap to whatever
    // follows.
    heading->setContentsMargins(textInset, textInset, textInset, 0);
    layout->addWidget(heading);
    if (!subtitle.isEmpty()) {
        layout->addSpacing(AppSpacing::xs);
        QLabel *description
            = OfficeFonts::wrappedLabel(subtitle, compact ? 14 : 15, AppWeight::regular, P::slate);
        description->setObjectName(QStringLiteral("sectionSubtitleLabel"));
        description->setContentsMargins(textInset, 0, textInset, 0);
        layout->addWidget(description);
    }
    // Rows that run edge to edge are expected to bring their own vertical margins, so the gap is
    // smaller there. Under a subtitle, a SettingsLinkRow starts its words 4 + 10 = 14 pixels
    // lower, close to the 12 of an inset card.
    layout->addSpacing(inset == 0 ? (subtitle.isEmpty() ? 8 : 4) : 12);
    // Adding a child hands it to the body, so the children are deleted with the card. List order
    // is order from top to bottom.
    for (QWidget *child : children)
        layout->addWidget(child);
    auto *card = new OfficeDashboardSurfaceCard(body, QMargins(inset, inset, inset, inset));
    card->setObjectName(objectName);
    card->setAccessibleName(title);
    return card;
}

// The indents are margins of a holder around the line, because a stylesheet background on the line
// itself would fill its whole width.
QFrame *divider(int startIndent, int endIndent)
{
    auto *holder = new QFrame;
    holder->setObjectName(QStringLiteral("settingsDivider"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(startIndent, 0, endIndent, 0);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(P::css(P::borderBlue)));
    layout->addWidget(line);
    return holder;
}

SettingsSwitchRow::SettingsSwitchRow(const QString &objectName, const QString &title,
                                     const QString &subtitle, bool value,
                                     std::function<void(bool)> onChanged, bool withDivider,
                                     QWidget *parent)
    : QWidget(parent)
    , m_toggle(new QCheckBox)
    , m_subtitle(OfficeFonts::wrappedLabel(subtitle, AppType::label, AppWeight::regular, P::slate))
{
    setObjectName(objectName);
    auto *column = OfficeLayouts::column(this, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, AppSpacing::sm, 0, AppSpacing::sm);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("switchTitleLabel"));
    heading->setWordWrap(true);
    OfficeFonts::apply(heading, AppType::bodyLarge, AppWeight::semiBold, P::ink);
    texts->addWidget(heading);
    m_subtitle->setObjectName(QStringLiteral("switchSubtitleLabel"));
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_toggle->setObjectName(QStringLiteral("switchToggle"));
    // Set before the handler is connected below, so the starting value is not reported as a
    // change.
    m_toggle->setChecked(value);
    m_toggle->setAccessibleName(title);
    // With a buddy set, QLabel reads a single ampersand in a plain-text title as a shortcut mark;
    // a title that should show one must double it.
    heading->setBuddy(m_toggle);
    // Calling an empty std::function throws, so a row built without a handler gets no connection
    // and simply toggles. The row is the connection's context, which ends the connection with it.
    if (onChanged) {
        connect(m_toggle, &QCheckBox::toggled, this,
                [onChanged = std::move(onChanged)](bool checked) { onChanged(checked); });
    }
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    if (withDivider)
        column->addWidget(divider());
}

SettingsSwitchRow::~SettingsSwitchRow() = default;

// The blocker silences the toggle until this function returns, so the handler does not run. This
// lets a page show a loaded value without setting off another edit; other listeners on toggle()
// miss the change too.
void SettingsSwitchRow::setValue(bool value)
{
    const QSignalBlocker blocker(m_toggle);
    m_toggle->setChecked(value);
}

// An empty subtitle hides its label, which takes the label and its spacing out of the layout, and
// a later non-empty one brings it back.
void SettingsSwitchRow::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString SettingsSwitchRow::subtitle() const
{
    return m_subtitle->text();
}

SettingsLinkRow::SettingsLinkRow(const QString &objectName, const QString &icon,
                                 const QString &title, const QString &subtitle,
                                 std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_subtitle(OfficeFonts::wrappedLabel(subtitle, AppType::label, AppWeight::regular, P::slate))
{
    setObjectName(objectName);
    // paintEvent does not draw this text; the labels below do. It gives the button itself its
    // words, for code and tools that ask the button.
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A button keeps its unwrapped size as its least; this row wraps its words to the window
    // and takes the height they then need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(AppSpacing::md);
    auto *tile = MaterialIcons::label(icon, 22, P::brandBlue);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px;")
                            .arg(P::css(P::statusBackground(P::brandBlue)), P::css(P::brandBlue)));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("linkTitleLabel"));
    heading->setWordWrap(true);
    OfficeFonts::apply(heading, AppType::bodyLarge, AppWeight::semiBold, P::ink);
    texts->addWidget(heading);
    m_subtitle->setObjectName(QStringLiteral("linkSubtitleLabel"));
    texts->addWidget(m_subtitle);
    // The stretch gives the words all spare width, while the tile and chevron keep their own.
    // Joining the row's layout also makes the labels children of the button, which the loop below
    // depends on.
    row->addLayout(texts, 1);
    QLabel *chevron = MaterialIcons::label(QStringLiteral("chevron_right"), 22, P::grey);
    chevron->setStyleSheet(QStringLiteral("color: %1;").arg(P::css(P::grey)));
    // This has to be in place before the loop below, which reaches just the widgets that are
    // already children; a part added afterwards would still receive mouse events itself.
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // The whole row is the button: its parts let presses through to it.
    for (QWidget *part : findChildren<QWidget *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

SettingsLinkRow::~SettingsLinkRow() = default;

QString SettingsLinkRow::subtitle() const
{
    return m_subtitle->text();
}

// The size comes from the tile, words and chevron in the layout, since the button's own text is
// not drawn. The base class answers if the size is asked for before the layout exists.
QSize SettingsLinkRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

// Draws just the highlight behind the child labels, which paint themselves on top. A row at rest
// draws nothing, a hovered or focused one a 0.06 tint, and a pressed one 0.12.
void SettingsLinkRow::paintEvent(QPaintEvent *)
{
    if (!underMouse() && !hasFocus() && !isDown())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(P::withOpacity(P::brandBlue, isDown() ? 0.12 : 0.06));
    painter.drawRoundedRect(rect(), 12, 12);
}

OfficeBusyButton *saveSettingsButton(bool onBrand)
{
    auto *button = new OfficeBusyButton(QStringLiteral("Save settings"), QStringLiteral("save"),
                                        OfficeBusyButton::Variant::filled);
    button->setObjectName(QStringLiteral("saveSettingsButton"));
    if (onBrand) {
        // The second colour is used twice: the brand-blue text stays the same when disabled, and
        // the background alone fades to 70 percent white.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }"
                                             "QPushButton:disabled { background: %3; color: %2; }")
                                  .arg(P::css(P::white), P::css(P::brandBlue),
                                       P::css(P::withOpacity(P::white, 0.7))));
    }
    return button;
}

// The returned layout belongs to the inner content widget, so the caller can empty and refill it
// without touching the heading. It lives as long as the host's contents. Use this once per host,
// as a widget can have one layout.
QVBoxLayout *hostSectionCard(QWidget *host, const QString &objectName, const QString &title,
                             const QString &subtitle, bool compact)
{
    auto *content = new QWidget;
    auto *layout = OfficeLayouts::column(content, 0);
    auto *outer = OfficeLayouts::column(host);
    outer->addWidget(sectionCard(objectName, title, subtitle, {content}, compact));
    return layout;
}

QWidget *cardColumn(const QList<QWidget *> &cards)
{
    auto *holder = new QWidget;
    auto *layout = OfficeLayouts::column(holder, 12);
    for (QWidget *card : cards)
        layout->addWidget(card);
    // Takes up any spare height, so the cards stay at the top at their own heights instead of
    // being pulled apart.
    layout->addStretch(1);
    return holder;
}

QWidget *desktopColumns(const QList<QWidget *> &left, const QList<QWidget *> &right)
{
    OfficeSplit::Options options;
    // At exactly 900 pixels the columns get (900 - 16) / 2 = 442 each. When stacked, the gap of 12
    // equals the one inside cardColumn, so both columns read as one evenly spaced list.
    options.sideBySideFrom = settingsColumnsFrom;
    options.spacing = 16;
    options.stackedSpacing = 12;
    options.equalHeights = false;
    auto *split = new OfficeSplit({cardColumn(left), cardColumn(right)}, options);
    split->setObjectName(QStringLiteral("desktopSettingsColumns"));
    return split;
}

// The caller makes the field and may keep its pointer, but the returned holder becomes its parent
// and deletes it.
QWidget *numberField(QLineEdit *field, const QString &label, const QString &help)
{
    auto *holder = new QWidget;
    auto *layout = OfficeLayouts::column(holder, 4);
    auto *title = new QLabel(label);
    OfficeFonts::apply(title, AppType::label, AppWeight::semiBold, P::slate);
    title->setBuddy(field);
    layout->addWidget(title);
    field->setAccessibleName(label);
    // A hint for on-screen keyboards. No validator is set here, so the text can still be empty or
    // not a number, and whoever reads the field must parse and check it.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(field);
    if (!help.isEmpty()) {
        QLabel *helpText
            = OfficeFonts::wrappedLabel(help, AppType::caption, AppWeight::regular, P::slate);
        helpText->setObjectName(QStringLiteral("fieldHelpLabel"));
        layout->addWidget(helpText);
    }
    return holder;
}

QLabel *greyText(const QString &text, int pixelSize)
{
    return OfficeFonts::wrappedLabel(text, pixelSize, AppWeight::regular, P::slate);
}

} // namespace OfficeSettingsViews
