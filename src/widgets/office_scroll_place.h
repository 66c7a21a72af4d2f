#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <optional>

class QScrollArea;
class QWidget;

// Where a page was scrolled to, kept across a reload that swaps its content for a loading card
// and back: the short card pulls the page to its top, and the user's place (the actions at the
// bottom of a record, say) would be lost with every save.
class OfficeScrollPlace final
{
public:
    OfficeScrollPlace() = default;
    ~OfficeScrollPlace();
    OfficeScrollPlace(const OfficeScrollPlace &) = delete;
    OfficeScrollPlace &operator=(const OfficeScrollPlace &) = delete;

    // Notes the place of the page scroll area inside the page (or around it); a page not
    // scrolled notes nothing. With an anchor (the object name of a part of the page) that is in
    // view, the place is where that part stands in the view: the rebuilt page puts its part
    // there again, however what lies above it has grown while its own loads land.
    void remember(QWidget *page, const QString &anchorName = {});
    // Gives the noted place back once the new content is tall enough for it; a plain place is
    // then forgotten, an anchored one is kept as the content goes on growing. A user who
    // scrolls meanwhile keeps where they went.
    void restore(QWidget *page);
    // Forgets the noted place (another record, another week: a new page starts at its top).
    void forget();

    // The page's own scroll area: the office page frame's, inside the page or around it.
    static QScrollArea *pageScroll(QWidget *page);

private:
    void disconnectWaits();

    std::optional<int> m_value;
    QString m_anchorName;
    int m_anchorInView = 0;
    QPointer<QScrollArea> m_area;
    QMetaObject::Connection m_range;
    QMetaObject::Connection m_moved;
};
