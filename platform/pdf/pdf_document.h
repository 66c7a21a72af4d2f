#pragma once

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <functional>

#include "platform/pdf/pdf_elements.h"

namespace platform::pdf {

// Where a page stands in the whole document (all sections together).
struct PageContext
{
    int pageNumber = 1;
    int pageCount = 1;
};

using PageElementBuilder = std::function<ElementPtr(const PageContext &)>;

// A run of pages sharing one page format, header and footer; its body flows over as many pages
// as it needs. Every section starts on a new page.
struct PdfSection
{
    QSizeF pageSize{kA4Width, kA4Height};
    QMarginsF margins;
    // Drawn at the top and at the bottom of every page of the section, between the margins.
    // Their height must not depend on the page numbers they are given.
    PageElementBuilder header;
    PageElementBuilder footer;
    ElementPtr body;
};

// A multi-page PDF document. Text is written as text, so the file stays searchable.
class PdfDocument
{
public:
    void setTitle(QString title) { m_title = std::move(title); }
    void addSection(PdfSection section) { m_sections.append(std::move(section)); }

    // Lays the sections out, breaks them into pages and encodes the file. Throws StateError
    // when the document has no section or cannot be encoded.
    QByteArray toPdf() const;

private:
    QString m_title;
    QList<PdfSection> m_sections;
};

} // namespace platform::pdf
