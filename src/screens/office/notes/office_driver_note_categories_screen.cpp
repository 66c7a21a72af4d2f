/*
 * Shows the company's note categories and note types as two pages that share one implementation
 * and differ only by a kind. The constructor gives a record-page frame three callbacks: forget the
 * entries, render them and reload them. reload() fetches the list for the kind and commits it to
 * m_entries, which render() then turns into table rows. add() asks for a name, saves it through
 * the service and reloads, so a new entry reaches the table from the service and not by a local
 * append.
 */
#include "screens/office/notes/office_driver_note_categories_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "documents/driver_note_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "widgets/office_layouts.h"
#include "widgets/office_notes_chrome.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace {

using NoteCatalogKind = OfficeDriverNoteCatalogScreen::Kind;

// What differs between the twin pages.
struct NoteCatalogTexts
{
    QString title;
    QString subtitle;
    QString addLabel;
    QString loading;
    QString firstColumn;
    QString icon;
    QString dialogTitle;
};

// Whatever is not categories gets the types texts. The braces fill NoteCatalogTexts by position,
// so a reordered or inserted field must be matched in both lists.
NoteCatalogTexts noteCatalogTexts(NoteCatalogKind kind)
{
    if (kind == NoteCatalogKind::categories)
        return {QStringLiteral("Note categories"),
                QStringLiteral("Employee record classification for driver notes"),
                QStringLiteral("Add category"),
                QStringLiteral("Loading categories…"),
                QStringLiteral("Category"),
                QStringLiteral("folder"),
                QStringLiteral("New category")};
    return {QStringLiteral("Note types"),   QStringLiteral("Built-in and custom driver note types"),
            QStringLiteral("Add type"),     QStringLiteral("Loading types…"),
            QStringLiteral("Type"),         QStringLiteral("label"),
            QStringLiteral("New note type")};
}

// A filled circle 24 across in the entry's colour with the page's icon in white.
QLabel *noteCatalogColourMark(const QString &icon, const QColor &colour)
{
    auto *mark = new QLabel;
    mark->setTextFormat(Qt::PlainText);
    mark->setObjectName(QStringLiteral("colourMark"));
    mark->setFixedSize(24, 24);
    mark->setAlignment(Qt::AlignCenter);
    mark->setFont(MaterialIcons::font(15));
    mark->setText(icon);
    mark->setProperty("colour", colour.name(QColor::HexRgb));
    // The radius of 12 is half the fixed size of 24, which turns the square label into a circle.
    // HexRgb writes "#rrggbb" without alpha, so the fill is opaque whatever the colour carried.
    mark->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: 12px; }")
            .arg(colour.name(QColor::HexRgb)));
    return mark;
}

// Three columns, in the order in which render() hands its three cells to each row; add or move one
// in both places.
const QList<OfficeTableColumn> noteCatalogColumns(NoteCatalogKind kind)
{
    return {{noteCatalogTexts(kind).firstColumn, 4},
            {QStringLiteral("Kind"), 4},
            {QStringLiteral("Status"), 2}};
}

} // namespace

// The service is held by shared pointer so that a running load or save can keep its own reference
// and outlive the page.
OfficeDriverNoteCatalogScreen::OfficeDriverNoteCatalogScreen(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_service(std::make_shared<DriverNoteService>())
{
    const NoteCatalogTexts texts = noteCatalogTexts(kind);
    QPushButton *addButton = officeNotesFilledButton(texts.addLabel, QStringLiteral("add"),
                                                     QStringLiteral("addButton"));
    connect(addButton, &QPushButton::clicked, this,
            [this] { platform::runDetached(add(), QStringLiteral("add note catalog entry")); });
    OfficeRecordPage::Options frame;
    frame.above = {officeNotesPageHeader(texts.title, texts.subtitle, {addButton}, this)};
    frame.forget = [this] { m_entries.clear(); };
    frame.render = [this] { render(); };
    frame.reload = [this] { reload(); };
    // reload() goes through m_frame, so the frame has to be assigned before the first load starts
    // below.
    m_frame = new OfficeRecordPage(this, std::move(frame));
    reload();
}

OfficeDriverNoteCatalogScreen::~OfficeDriverNoteCatalogScreen() = default;

bool OfficeDriverNoteCatalogScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverNoteCatalogScreen::reload()
{
    // The fetch works on copies of the service pointer and the kind, and gathers into a local
    // list. The page itself is touched only by the commit that the task returns.
    m_frame->load(
        [this, facade = m_service, kind = m_kind]() -> QCoro::Task<OfficeRecordPage::Commit> {
            QList<OfficeDriverNoteCatalogEntry> entries;
            if (kind == Kind::categories) {
                const QList<DriverNoteCategory> categories = co_await facade->listCategories(true);
                // Both service types are flattened into the same entry, again by position: name,
                // key, colour, built-in, active. render() therefore needs no branch on the record
                // type.
                for (const DriverNoteCategory &category : categories)
                    entries.append({category.name, category.categoryKey, category.colourHex,
                                    category.isBuiltin, category.active});
            } else {
                const QList<DriverNoteType> types = co_await facade->listNoteTypes(true);
                for (const DriverNoteType &type : types)
                    entries.append(
                        {type.name, type.typeKey, type.colourHex, type.isBuiltin, type.active});
            }
            // The commit replaces the whole list at once, so m_entries never holds half a load.
            co_return [this, entries = std::move(entries)] { m_entries = entries; };
        },
        QStringLiteral("note catalog load"), [this] { Q_EMIT loadSettled(); });
}

// Ends in one of three ways while the page lives: cancelled, with only the signal; saved, with a
// reload and the signal; refused, with the signal and then the exception passed on to
// runDetached().
QCoro::Task<> OfficeDriverNoteCatalogScreen::add()
{
    // The page may be destroyed while the dialog or the save is awaited, so self is checked after
    // each wait, and the service and kind are copied to locals first.
    const QPointer<OfficeDriverNoteCatalogScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = m_service;
    const Kind kind = m_kind;
    const OfficeNameDialogNames names{QStringLiteral("noteCatalogDialog"),
                                      QStringLiteral("nameEdit"), QStringLiteral("cancelButton"),
                                      QStringLiteral("saveButton")};
    const QString title = noteCatalogTexts(kind).dialogTitle;
    const std::optional<QString> name = co_await officeAskName(this, title, names);
    if (!self)
        co_return;
    if (!name) {
        Q_EMIT addSettled();
        co_return;
    }
    // The exception is kept rather than left to fly, so that addSettled() still goes out before it
    // is rethrown. It is rethrown even when the page has gone.
    std::exception_ptr failure;
    try {
        if (kind == Kind::categories)
            co_await facade->upsertCategory(*name);
        else
            co_await facade->upsertNoteType(*name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // Only a successful save changes the list, so a refused one skips the fetch. The reload is
        // started here, not awaited.
        if (!failure)
            reload();
        Q_EMIT addSettled();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void OfficeDriverNoteCatalogScreen::render()
{
    const NoteCatalogTexts texts = noteCatalogTexts(m_kind);
    // While the frame shows its loading or error state there are no rows to build.
    if (m_frame->showsState(texts.loading, QStringLiteral("catalogErrorCard")))
        return;
    if (m_entries.isEmpty()) {
        m_frame->show({});
        return;
    }
    const QList<OfficeTableColumn> columns = noteCatalogColumns(m_kind);
    QList<OfficeWeightedTableRow *> rows;
    for (const OfficeDriverNoteCatalogEntry &entry : std::as_const(m_entries)) {
        auto *nameCell = new QWidget;
        auto *nameRow = OfficeLayouts::row(nameCell, 10);
        nameRow->addWidget(noteCatalogColourMark(texts.icon, officeNotesColour(entry.colourHex)));
        auto *name = new OfficeTableTextCell(entry.name);
        name->setCutsWithEllipsis(true);
        OfficeFonts::apply(name, AppType::body, AppWeight::bold, AppPalette::ink);
        nameRow->addWidget(name, 1);
        // A built-in entry with the key "general" reads "Built-in · general"; a custom one reads
        // just "Custom" and its key stays hidden.
        auto *kindCell = new OfficeTableTextCell(
            entry.isBuiltin ? QStringLiteral("Built-in · ") + entry.key : QStringLiteral("Custom"));
        OfficeFonts::apply(kindCell, AppType::label, AppWeight::regular, AppPalette::slate);
        // Built-in wins over the active flag: an inactive built-in entry still reads "Built-in",
        // while an inactive custom one reads "Inactive".
        QString status = QStringLiteral("Built-in");
        if (!entry.isBuiltin)
            status = entry.active ? QStringLiteral("Active") : QStringLiteral("Inactive");
        auto *row = new OfficeWeightedTableRow(
            columns, {nameCell, kindCell, officeRecordCell(new OfficeNotesBuiltinChip(status))},
            {});
        row->setObjectName(QStringLiteral("catalogRow"));
        row->setAccessibleName(entry.name);
        rows.append(row);
    }
    m_frame->show({officeRecordTable(columns, rows, QStringLiteral("catalogTable"))});
}

// The two final classes only fix the kind and the object name. The base constructor has already
// started the load when the name is set.
OfficeDriverNoteCategoriesScreen::OfficeDriverNoteCategoriesScreen(QWidget *parent)
    : OfficeDriverNoteCatalogScreen(Kind::categories, parent)
{
    setObjectName(QStringLiteral("officeDriverNoteCategories"));
}

OfficeDriverNoteCategoriesScreen::~OfficeDriverNoteCategoriesScreen() = default;

OfficeDriverNoteTypesScreen::OfficeDriverNoteTypesScreen(QWidget *parent)
    : OfficeDriverNoteCatalogScreen(Kind::types, parent)
{
    setObjectName(QStringLiteral("officeDriverNoteTypes"));
}

OfficeDriverNoteTypesScreen::~OfficeDriverNoteTypesScreen() = default;
