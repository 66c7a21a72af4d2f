/*
 * Lays out the sections of a document, breaks them into pages and encodes the result as PDF. Each
 * section's body is split into pieces, which are assigned to pages before anything is painted,
 * because headers and footers need the total page count. The finished plans are then painted
 * through the direct writer, or through QPainter when a font cannot be embedded. Both routes run
 * the same painting code over the same plans.
 */
#include "platform/pdf/pdf_document.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "platform/errors/errors.h"
#include "platform/pdf/pdf_layout.h"

namespace platform::pdf {

namespace {

// One piece on a page: its index in the section's piece list and the y of its top edge, measured
// from the top of the page.
struct Placed
{
    int piece = 0;
    double y = 0;
};

struct Page
{
    std::vector<Placed> placed;
};

// The pieces in the sink hold plain pointers into the tree under body, so body must live as long
// as they are used. Both sit behind unique_ptr, so moving a plan leaves those addresses unchanged.
struct SectionPlan
{
    const PdfSection *section = nullptr;
    double contentWidth = 0;
    double contentTop = 0;
    double contentBottom = 0;
    double footerTop = 0;
    std::unique_ptr<Laid> body;
    std::unique_ptr<PieceSink> sink;
    std::vector<Page> pages;
};

// Measures with the default context, page 1 of 1, because the real count is not known until the
// pages are broken. A missing builder or a null element takes no height.
double heightOf(LayoutContext &context, const PageElementBuilder &builder, double width)
{
    if (!builder)
        return 0;
    const ElementPtr element = builder(PageContext{});
    return element ? element->layout(context, width)->height : 0;
}

// Fills pages top to bottom. A piece that does not fit goes to the next page; a gap does not
// start a page; a table's header comes back above its rows on each new page and never stays
// alone at the foot of one.
std::vector<Page> paginate(const QList<Piece> &pieces, double top, double bottom)
{
    // Starts with one page, so a section without pieces still gets a page for its header and
    // footer.
    std::vector<Page> pages(1);
    double y = top;
    bool atTop = true;
    auto place = [&](int index) {
        pages.back().placed.push_back(Placed{index, y});
        y += pieces[index].height;
        atTop = false;
    };
    for (int i = 0; i < int(pieces.size()); ++i) {
        const Piece &piece = pieces[i];
        if (atTop && piece.discardAtTop)
            continue;
        double needed = piece.height;
        if (piece.keepWithNext && i + 1 < int(pieces.size()))
            needed += pieces[i + 1].height;
        // With bottom at 100 and y at 90, a piece of 20 moves on while one of 10 still fits; the
        // small tolerance absorbs rounding. At the top of a page nothing is moved, so a piece
        // taller than the page is placed there and overflows instead of opening one empty page
        // after another.
        if (!atTop && y + needed > bottom + 1e-6) {
            pages.emplace_back();
            y = top;
            atTop = true;
            if (piece.discardAtTop)
                continue;
            if (piece.repeatHeader >= 0)
                place(piece.repeatHeader);
        }
        place(i);
    }
    return pages;
}

void paintPage(PaintContext &context, const SectionPlan &plan, const Page &page, double marginLeft)
{
    const QList<Piece> &pieces = plan.sink->pieces();
    const std::vector<Decoration> &decorations = plan.sink->decorations();
    // The span each split box covers on this page, outermost first.
    std::map<int, std::pair<double, double>> spans;
    // Walks from the piece's innermost box out through its parents and widens each span. Pieces at
    // 50 to 80 and 80 to 120 give their box the span 50 to 120.
    for (const Placed &placed : page.placed) {
        const Piece &piece = pieces[placed.piece];
        for (int d = piece.decoration; d >= 0; d = decorations[std::size_t(d)].parent) {
            auto [it, added] = spans.try_emplace(d, placed.y, placed.y + piece.height);
            if (!added) {
                it->second.first = std::min(it->second.first, placed.y);
                it->second.second = std::max(it->second.second, placed.y + piece.height);
            }
        }
    }
    auto rectOf = [&](int d, const std::pair<double, double> &span) {
        const Decoration &decoration = decorations[std::size_t(d)];
        return QRectF(marginLeft + decoration.x, span.first, decoration.width,
                      span.second - span.first);
    };
    // A parent is opened before its children and so has the lower index: ascending order fills
    // outer boxes first, and the reverse loop at the end strokes them last.
    for (const auto &[d, span] : spans)
        context.fillBox(rectOf(d, span), *decorations[std::size_t(d)].style);
    for (const Placed &placed : page.placed) {
        const Piece &piece = pieces[placed.piece];
        if (piece.node)
            piece.node->paint(context, QPointF(marginLeft + piece.x, placed.y));
    }
    // A table's column rules over its rows on this page (its pieces share one offset).
    struct Shared
    {
        const Laid *owner;
        double x;
        double top;
        double bottom;
    };
    std::vector<Shared> shared;
    for (const Placed &placed : page.placed) {
        const Piece &piece = pieces[placed.piece];
        if (!piece.span)
            continue;
        const double bottom = placed.y + piece.height;
        // Comparing with the last entry is enough, because a table adds its pieces one directly
        // after another.
        if (!shared.empty() && shared.back().owner == piece.span) {
            shared.back().bottom = bottom;
            continue;
        }
        shared.push_back(Shared{piece.span, marginLeft + piece.x, placed.y, bottom});
    }
    for (const Shared &each : shared)
        each.owner->paintSpan(context, each.x, each.top, each.bottom);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        context.strokeBox(rectOf(it->first, it->second),
                          *decorations[std::size_t(it->first)].style);
}

QPageSize pageSizeOf(const PdfSection &section)
{
    return QPageSize(section.pageSize, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
}

} // namespace

QByteArray PdfDocument::toPdf() const
{
    if (m_sections.isEmpty())
        throw StateError(QStringLiteral("A PDF document needs at least one section."));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Also the device the fonts are measured on, so both output routes work from the same layout.
    QPdfWriter writer(&buffer);
    // Points as device units: the layout's lengths go to the file unscaled.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("PlimSorra"));
    writer.setTitle(m_title);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setPageSize(pageSizeOf(m_sections.first()));

    LayoutContext layout(&writer);
    std::vector<SectionPlan> plans;
    plans.reserve(std::size_t(m_sections.size()));
    int pageCount = 0;
    for (const PdfSection &section : m_sections) {
        SectionPlan plan;
        plan.section = &section;
        const QMarginsF &margins = section.margins;
        plan.contentWidth = section.pageSize.width() - margins.left() - margins.right();
        const double headerHeight = heightOf(layout, section.header, plan.contentWidth);
        const double footerHeight = heightOf(layout, section.footer, plan.contentWidth);
        plan.contentTop = margins.top() + headerHeight;
        plan.footerTop = section.pageSize.height() - margins.bottom() - footerHeight;
        plan.contentBottom = plan.footerTop;
        // The height a page offers the body; a box taller than this is split rather than moved
        // whole.
        plan.sink = std::make_unique<PieceSink>(plan.contentBottom - plan.contentTop);
        if (section.body) {
            plan.body = section.body->layout(layout, plan.contentWidth);
            plan.body->split(*plan.sink);
        }
        plan.pages = paginate(plan.sink->pieces(), plan.contentTop, plan.contentBottom);
        pageCount += int(plan.pages.size());
        plans.push_back(std::move(plan));
    }

    // Every page of every section, with its header and footer, in the context given.
    auto paintAll
        = [&](PaintContext &paint, const std::function<void(const PdfSection &)> &newPage) {
              // Counted afresh in each call, so the fallback run numbers its pages from 1 again.
              int pageNumber = 0;
              for (const SectionPlan &plan : plans) {
                  const PdfSection &section = *plan.section;
                  for (const Page &page : plan.pages) {
                      newPage(section);
                      ++pageNumber;
                      const PageContext context{pageNumber, pageCount};
                      const double left = section.margins.left();
                      paintPage(paint, plan, page, left);
                      if (section.header) {
                          // Laid out again with the real page numbers. The element stays in a
                          // variable because its layout can point into it, as a box's does to its
                          // style.
                          if (const ElementPtr header = section.header(context))
                              header->layout(layout, plan.contentWidth)
                                  ->paint(paint, QPointF(left, section.margins.top()));
                      }
                      if (section.footer) {
                          if (const ElementPtr footer = section.footer(context))
                              footer->layout(layout, plan.contentWidth)
                                  ->paint(paint, QPointF(left, plan.footerTop));
                      }
                  }
              }
          };

    // If a font turns out not to be embeddable, whatever this writer holds is dropped and the same
    // plans are painted again from the first page.
    try {
        PdfWriter direct;
        PaintContext paint(direct, layout.fonts());
        bool open = false;
        paintAll(paint, [&](const PdfSection &section) {
            if (open)
                direct.endPage();
            direct.beginPage(pageSizeOf(section).sizePoints());
            open = true;
        });
        if (open)
            direct.endPage();
        return direct.finish(m_title, QStringLiteral("PlimSorra"));
    } catch (const UnembeddableFont &) {
        // Qt's engine draws what the writer cannot embed.
    }

    QPainter painter;
    if (!painter.begin(&writer))
        throw StateError(QStringLiteral("The PDF document could not be written."));
    PaintContext paint(painter, layout.fonts());
    bool first = true;
    paintAll(paint, [&](const PdfSection &section) {
        // QPainter::begin has already opened the first page with the size set earlier; calling
        // newPage here would leave it blank. For later pages the size must be set before newPage
        // to apply to them.
        if (first) {
            first = false;
            return;
        }
        writer.setPageSize(pageSizeOf(section));
        if (!writer.newPage())
            throw StateError(QStringLiteral("The PDF document could not be written."));
    });
    // Ending the painter completes the file, so the buffer is read only after it.
    if (!painter.end())
        throw StateError(QStringLiteral("The PDF document could not be written."));
    return buffer.data();
}

} // namespace platform::pdf
