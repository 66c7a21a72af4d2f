#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform::pdf {

// Page sizes and lengths are in PDF points (1/72 inch).
inline constexpr double kA4Width = 595.28;
inline constexpr double kA4Height = 841.89;

struct TextStyle
{
    double size = 10;
    bool bold = false;
    QColor color = QColor(0, 0, 0);
    // A multiple of the size; 0 keeps the font's own line height.
    double lineHeight = 0;
};

enum class Align { start, center, end };

struct BoxStyle
{
    QMarginsF padding;
    double borderWidth = 0;
    QColor borderColor = QColor(0, 0, 0);
    std::optional<QColor> fill;
    double radius = 0;
    // A fixed outer width; none: as wide as the content in a row or flow, the full width in a
    // column.
    std::optional<double> width;
};

struct TableSpec
{
    QStringList headers;
    QList<QStringList> rows;
    TextStyle headerStyle;
    TextStyle cellStyle;
    std::optional<QColor> headerFill;
    // Per column; missing entries align to the start.
    QList<Align> columnAlign;
    double cellPadding = 5;
    double borderWidth = 1;
    QColor borderColor = QColor(0, 0, 0);
};

class LayoutContext;
class Laid;

// A piece of document content. Elements are immutable and may be shared between documents
// and pages; layout happens when the document is encoded.
class Element
{
public:
    virtual ~Element() = default;
    // The width the content takes when nothing constrains it.
    virtual double naturalWidth(LayoutContext &context) const = 0;
    // Whether a column gives the element its whole width rather than its natural one.
    virtual bool stretches() const { return true; }
    virtual std::unique_ptr<Laid> layout(LayoutContext &context, double width) const = 0;
};

using ElementPtr = std::shared_ptr<const Element>;

// Wraps at spaces (a word longer than the width breaks between characters); "\n" breaks a line.
ElementPtr text(QString content, TextStyle style = {}, Align align = Align::start);
ElementPtr spacer(double height);
// A filled horizontal bar across the width.
ElementPtr rule(double height, QColor colour);
// Top to bottom, each child as wide as the column (or its natural width when it does not
// stretch); may continue on the next page between children.
ElementPtr column(QList<ElementPtr> children, double spacing = 0);

struct RowItem
{
    ElementPtr element;
    // Takes the width the other items leave (shared between expanding items).
    bool expand = false;
};
// Side by side, centred vertically; never split across pages.
ElementPtr row(QList<RowItem> items, double spacing = 0);
// Left to right at their natural widths, wrapping to a new line when the width runs out; may
// continue on the next page between lines.
ElementPtr flow(QList<ElementPtr> children, double spacing, double runSpacing);
// Kept on one page when it fits one; a taller box continues with its decoration on every page.
ElementPtr box(ElementPtr child, BoxStyle style);
// Columns sized to their content and stretched (or squeezed, wrapping cells) to the full width;
// the header row is repeated at the top of every page the table reaches.
ElementPtr table(TableSpec spec);

} // namespace platform::pdf
