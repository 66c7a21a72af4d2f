/*
 * Builds the widgets of the checklist template pages: cards, sections, table headers, fact rows,
 * switch rows, chips and a pair of columns that can stack. The builder functions keep no state and
 * return a widget owned by the parent passed in, or by the caller when there is none. Sections,
 * table headers and rows share one divider and one text helper, so a change there shows in all of
 * them. ChecklistTemplatesColumns reacts to its size: the constructor and each resize event call
 * arrange().
 */
#include "widgets/office_checklist_templates/office_checklist_templates_views.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/target_platform.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

QLabel *checklistTemplatesLabel(const QString &text, int size, QFont::Weight weight,
                                const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    // The app's style sheet overrides palette colours.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(color)));
    return label;
}

} // namespace

ChecklistTemplatesColumns::ChecklistTemplatesColumns(QWidget *details, QWidget *items,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_details(details)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(AppSpacing::md);
    // The layout makes both widgets children of this one. The details get no stretch, and the
    // items take the remaining width.
    m_layout->addWidget(details, 0, Qt::AlignTop);
    m_layout->addWidget(items, 1, Qt::AlignTop);
    // The width is provisional before the first layout; resizeEvent() corrects the choice once the
    // real one is known.
    arrange(width());
}

void ChecklistTemplatesColumns::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void ChecklistTemplatesColumns::arrange(int width)
{
    // The desktop build keeps the two side by side in a narrow window, never narrower than
    // sideBySideFrom: the page scrolls sideways to them. Elsewhere a narrow frame leaves the
    // items too little beside the fixed details column, and the two stack there.
    const bool desktopBuild = buildTargetPlatform() == TargetPlatform::desktop;
    const bool sideBySide = desktopBuild || width >= sideBySideFrom;
    setMinimumWidth(desktopBuild ? sideBySideFrom : 0);
    // A resize that does not cross the threshold ends here, so the layout is not invalidated at
    // every step. m_arranged lets the first call through, when m_sideBySide holds no real choice
    // yet. A desktop build therefore arranges once.
    if (m_arranged && sideBySide == m_sideBySide)
        return;
    m_arranged = true;
    m_sideBySide = sideBySide;
    m_layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide) {
        m_details->setFixedWidth(detailsWidth);
    } else {
        // setFixedWidth() set both limits, so both have to be released, or the stacked details
        // would stay at detailsWidth.
        m_details->setMinimumWidth(0);
        m_details->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // In the row the details keep their own height at the top; stacked, an empty alignment lets
    // them fill their cell.
    m_layout->setAlignment(m_details, sideBySide ? Qt::AlignTop : Qt::Alignment());
    updateGeometry();
}

QWidget *officeChecklistTemplatesSurface(QWidget *child, QWidget *parent)
{
    return new OfficeHubSurfaceCard(child, QMargins(), false, 20, parent);
}

QWidget *officeChecklistTemplatesDivider(QWidget *parent)
{
    // A new QFrame has no shape, so the line is just the background colour seen through a height
    // of one pixel.
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("rowDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                            .arg(AppPalette::css(AppPalette::borderBlue)));
    return line;
}

QWidget *officeChecklistTemplatesTableHeader(const QList<std::pair<int, QString>> &columns,
                                             QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("templatesTableHeader"));
    auto *column = new QVBoxLayout(header);
    // No margins here: the padding sits on the inner row, so the divider below runs the full
    // width.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
    row->setSpacing(AppSpacing::md);
    // The int is the stretch factor: with factors 3 and 1 the first column gets about three
    // quarters of the width that the margins and spacing leave. Rows meant to line up need the
    // same factors, margins and spacing.
    for (const auto &[flex, text] : columns)
        row->addWidget(
            checklistTemplatesLabel(text, AppType::caption, AppWeight::semiBold, AppPalette::slate),
            flex);
    column->addLayout(row);
    column->addWidget(officeChecklistTemplatesDivider());
    return header;
}

QWidget *officeChecklistTemplatesSection(const QString &title, const QString &subtitle,
                                         QWidget *child, QWidget *parent)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new QVBoxLayout;
    head->setContentsMargins(AppSpacing::lg, 14, AppSpacing::lg, AppSpacing::md);
    head->setSpacing(AppSpacing::xs);
    QLabel *titleLabel
        = checklistTemplatesLabel(title, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
    titleLabel->setObjectName(QStringLiteral("sectionTitleLabel"));
    head->addWidget(titleLabel);
    // Without a subtitle no label is added, since an empty one would still take up height and the
    // spacing above it.
    if (!subtitle.isEmpty()) {
        QLabel *subtitleLabel = checklistTemplatesLabel(subtitle, AppType::caption,
                                                        AppWeight::regular, AppPalette::slate);
        subtitleLabel->setObjectName(QStringLiteral("sectionSubtitleLabel"));
        head->addWidget(subtitleLabel);
    }
    column->addLayout(head);
    column->addWidget(officeChecklistTemplatesDivider());
    // A null child gives a card with just its heading and divider.
    if (child)
        column->addWidget(child);
    auto *card = new OfficeHubSurfaceCard(body, QMargins(), false, 20, parent);
    card->setObjectName(QStringLiteral("templatesSection"));
    return card;
}

QWidget *officeChecklistTemplatesFactRow(const QString &label, const QString &value, bool divider,
                                         bool compact, QWidget *valueView, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("templatesFactRow"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, compact ? 8 : 10, 16, compact ? 8 : 10);
    row->setSpacing(AppSpacing::sm);
    QLabel *labelView
        = checklistTemplatesLabel(label, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    labelView->setObjectName(QStringLiteral("factLabel"));
    // A fixed width starts the values of stacked rows at the same x, whatever their labels'
    // lengths; a longer label wraps.
    labelView->setFixedWidth(140);
    row->addWidget(labelView, 0, Qt::AlignVCenter);
    // A valueView replaces the text, and value is then ignored. It keeps its natural width at the
    // left, the stretch taking the rest, while a text value gets all the remaining room to wrap
    // in.
    if (valueView) {
        row->addWidget(valueView, 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addStretch(1);
    } else {
        QLabel *text
            = checklistTemplatesLabel(value, AppType::body, AppWeight::regular, AppPalette::ink);
        text->setObjectName(QStringLiteral("factValueLabel"));
        row->addWidget(text, 1);
    }
    column->addLayout(row);
    if (divider)
        column->addWidget(officeChecklistTemplatesDivider());
    return holder;
}

OfficeChecklistTemplatesSwitchRow::OfficeChecklistTemplatesSwitchRow(
    const QString &title, bool value, std::function<void(bool)> onChanged, bool divider,
    bool compact, QWidget *parent)
    : QWidget(parent)
    , m_toggle(new QCheckBox)
{
    setObjectName(QStringLiteral("templatesSwitchRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, compact ? 4 : 6, 12, compact ? 4 : 6);
    // An empty callback makes the row read-only: grey title, disabled box and no connection, so
    // the empty function is not called.
    const bool active = bool(onChanged);
    QLabel *titleLabel = checklistTemplatesLabel(title, AppType::body, AppWeight::regular,
                                                 active ? AppPalette::ink : AppPalette::grey);
    titleLabel->setObjectName(QStringLiteral("switchTitleLabel"));
    row->addWidget(titleLabel, 1);
    m_toggle->setObjectName(QStringLiteral("switchToggle"));
    // Set before toggled is connected, so the starting value is not reported as a change. Later
    // calls of setChecked() would be, as toggled fires for changes from code too.
    m_toggle->setChecked(value);
    m_toggle->setEnabled(active);
    m_toggle->setAccessibleName(title);
    if (active)
        connect(m_toggle, &QCheckBox::toggled, this, [onChanged](bool on) { onChanged(on); });
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    if (divider)
        column->addWidget(officeChecklistTemplatesDivider());
}

OfficeChecklistTemplatesSwitchRow::~OfficeChecklistTemplatesSwitchRow() = default;

OfficeChecklistTemplatesChip::OfficeChecklistTemplatesChip(const QString &text, const QColor &color,
                                                           QWidget *parent)
    : QLabel(text, parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("templatesChip"));
    // Shows the text as it stands, so tags in it are not read as rich text.
    setTextFormat(Qt::PlainText);
    setFont(OfficeFonts::font(11, AppWeight::bold));
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                                 "border-radius: 10px; padding: 2px 8px; }")
                      .arg(AppPalette::css(color),
                           AppPalette::css(AppPalette::statusBackground(color)),
                           AppPalette::css(AppPalette::statusBorder(color))));
    // Maximum keeps the chip from growing past its text in a wide row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

OfficeChecklistTemplatesChip::~OfficeChecklistTemplatesChip() = default;

QWidget *officeChecklistTemplatesPageHeader(const QString &title, const QString &subtitle,
                                            const QList<QWidget *> &actions, bool compact,
                                            bool notDesktop, QWidget *parent)
{
    OfficePageHeader::Options options;
    options.title = title;
    options.subtitle = subtitle;
    options.actions = actions;
    // False only for a page that is neither desktop nor compact; a desktop page gets the gap
    // whether compact or not.
    options.gapBeforeActions = compact || !notDesktop;
    options.onBrand = OfficeShellScope::useOnBrandChrome(parent);
    auto *header = new OfficePageHeader(std::move(options), parent);
    return header;
}

QWidget *officeChecklistTemplatesDesktopColumns(QWidget *details, QWidget *items, QWidget *parent)
{
    auto *columns = new ChecklistTemplatesColumns(details, items, parent);
    columns->setObjectName(QStringLiteral("templatesDesktopColumns"));
    return columns;
}
