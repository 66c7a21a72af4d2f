/*
 * Builds the shared pieces of the vehicle-document pages from labels, frames and cards, styled
 * once when they are made. Labels come from officeVehicleDocsText, a row shares its width among
 * cells by weight, and a card stacks rows one below the other. The table header goes through the
 * same row constructor with interaction off, so its columns follow the same layout rules as the
 * rows below it. The free functions and header() give their widgets no parent, so the caller has
 * to place them in a layout or parent them. A row only reports a click or key through activated;
 * whoever connects to it decides what opens.
 */
#include "widgets/office_vehicle_docs_chrome.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/ui/app_theme.h"
#include "fleet/vehicle_document_presentation.h"
#include "widgets/surface_cards.h"

namespace {

// QColor::name() gives #rrggbb without an alpha, so the see-through shades need this form. The
// alpha is a fraction, 0.12 for 12 %.
QString officeVehicleDocsRgba(const QColor &color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

} // namespace

OfficeVehicleDocsStatusChip::OfficeVehicleDocsStatusChip(VehicleDocumentStatus status,
                                                         QWidget *parent)
    : QLabel(VehicleDocsRules::statusLabel(status), parent)
    , m_status(status)
{
    setObjectName(QStringLiteral("vehicleDocStatusChip"));
    // Text, background and border all come from this one colour, at full, 12 % and 35 % strength.
    const QColor tone = QColor::fromRgba(VehicleDocsRules::statusTone(status));
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: 11px; padding: 2px 10px; font-weight: 600; }")
                      .arg(tone.name(), officeVehicleDocsRgba(tone, 0.12),
                           officeVehicleDocsRgba(tone, 0.35)));
    // Maximum stops a layout from stretching the pill past its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

OfficeVehicleDocsStatusChip::~OfficeVehicleDocsStatusChip() = default;

OfficeVehicleDocsBuiltinChip::OfficeVehicleDocsBuiltinChip(QWidget *parent)
    : QLabel(QStringLiteral("Built-in"), parent)
{
    setObjectName(QStringLiteral("vehicleDocBuiltinChip"));
    setStyleSheet(
        AppTheme::sheet(QStringLiteral("QLabel { color: {slate}; border: 1px solid #D1D5DB;"
                                       " border-radius: 10px; padding: 1px 8px; }")));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

OfficeVehicleDocsBuiltinChip::~OfficeVehicleDocsBuiltinChip() = default;

OfficeVehicleDocsRow::OfficeVehicleDocsRow(const QList<QPair<int, QWidget *>> &cells,
                                           bool interactive, QWidget *parent)
    : QFrame(parent)
    , m_interactive(interactive)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppSpacing::lg, 10, AppSpacing::lg, 10);
    layout->setSpacing(AppSpacing::md);
    for (const auto &[weight, cell] : cells) {
        // Equal basis so that only the weights share out the width; an unweighted cell (a
        // chevron) keeps its own.
        if (weight > 0) {
            // With 300 pixels to share, cells weighted 2 and 1 get 200 and 100 whatever they show.
            // The vertical policy is kept, so only the width is taken out of the cell's hands.
            cell->setMinimumWidth(0);
            cell->setSizePolicy(QSizePolicy::Ignored, cell->sizePolicy().verticalPolicy());
        }
        layout->addWidget(cell, weight);
    }
    if (interactive) {
        // Strong focus comes by Tab as well as by a click; without it the row would get no keys
        // and keyPressEvent could not open it.
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

OfficeVehicleDocsRow::~OfficeVehicleDocsRow() = default;

OfficeVehicleDocsRow *OfficeVehicleDocsRow::header(const QList<QPair<int, QString>> &columns)
{
    QList<QPair<int, QWidget *>> cells;
    for (const auto &[weight, label] : columns)
        cells.append({weight,
                      officeVehicleDocsText(label, QStringLiteral("bodySmall"),
                                            AppTheme::sheet(QStringLiteral("{slate}")), true)});
    // Not interactive, so the header takes no focus and never emits activated.
    auto *row = new OfficeVehicleDocsRow(cells, false);
    row->setObjectName(QStringLiteral("vehicleDocsTableHeader"));
    return row;
}

void OfficeVehicleDocsRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The release has to fall inside the row, so a press dragged off it is dropped. Returning
    // without the base handler leaves the event accepted, and the parent does not see it.
    if (m_interactive && event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        Q_EMIT activated();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void OfficeVehicleDocsRow::keyPressEvent(QKeyEvent *event)
{
    // Return is the main key and Enter the keypad's. Other keys go to the base class, which lets
    // the page still act on them.
    if (m_interactive
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        Q_EMIT activated();
        return;
    }
    QFrame::keyPressEvent(event);
}

QLabel *officeVehicleDocsText(const QString &text, const QString &style, const QString &color,
                              bool bold)
{
    auto *label = new QLabel(text);
    // Plain text shows angle brackets as typed instead of reading them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setProperty("textStyle", style);
    QString sheet;
    if (!color.isEmpty())
        sheet += QStringLiteral("color: %1;").arg(color);
    if (bold)
        sheet += QStringLiteral("font-weight: 600;");
    if (!sheet.isEmpty())
        label->setStyleSheet(sheet);
    return label;
}

QWidget *officeVehicleDocsCard(const QList<QWidget *> &rows, const QString &objectName)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A rule goes before each row but the first: three rows get two rules, a single row none.
        if (i > 0) {
            auto *rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {rule};")));
            layout->addWidget(rule);
        }
        layout->addWidget(rows.at(i));
    }
    auto *card = new OfficeHubSurfaceCard(body, QMargins(0, 8, 0, 8));
    if (!objectName.isEmpty())
        card->setObjectName(objectName);
    return card;
}

QWidget *officeVehicleDocsEmptyState(const QString &icon, const QString &title, const QString &line)
{
    auto *body = new QWidget;
    // The line takes the card's whole width and centres its text there: a layout held to its
    // content's width would wrap it at its narrow hint and clip the second line.
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(AppTheme::iconLabel(icon, 36, AppPalette::grey), 0, Qt::AlignHCenter);
    auto *titleLabel = officeVehicleDocsText(title, QStringLiteral("title"), {}, true);
    titleLabel->setObjectName(QStringLiteral("vehicleDocsEmptyTitle"));
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);
    // An empty label would still take up height under the title, so none is added.
    if (!line.isEmpty()) {
        auto *lineLabel = officeVehicleDocsText(line, QStringLiteral("body"),
                                                AppTheme::sheet(QStringLiteral("{slate}")));
        lineLabel->setWordWrap(true);
        lineLabel->setAlignment(Qt::AlignHCenter);
        layout->addWidget(lineLabel);
    }
    auto *card = new OfficeHubSurfaceCard(body);
    card->setObjectName(QStringLiteral("vehicleDocsEmptyState"));
    return card;
}
