#include "screens/office/notes/office_driver_note_categories_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "documents/driver_note_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_notes_chrome.h"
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
    mark->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: 12px; }")
            .arg(colour.name(QColor::HexRgb)));
    return mark;
}

QDialog *noteCatalogDialog(QWidget *parent, const QString &title, QLineEdit *&nameField)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("noteCatalogDialog"));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(380);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(OfficeFonts::wrappedLabel(title, 18, QFont::Bold, OfficePalette::ink));
    auto *label = new QLabel(QStringLiteral("Name"));
    nameField = new QLineEdit;
    nameField->setObjectName(QStringLiteral("nameEdit"));
    nameField->setAccessibleName(QStringLiteral("Name"));
    label->setBuddy(nameField);
    layout->addWidget(label);
    layout->addWidget(nameField);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    nameField->setFocus();
    return dialog;
}

const QList<OfficeTableColumn> noteCatalogColumns(NoteCatalogKind kind)
{
    return {{noteCatalogTexts(kind).firstColumn, 4},
            {QStringLiteral("Kind"), 4},
            {QStringLiteral("Status"), 2}};
}

} // namespace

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
    QWidget *header = officeNotesPageHeader(texts.title, texts.subtitle, {addButton}, this);
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    OfficeScaffold::Options scaffold;
    scaffold.children = {header, m_body};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reloadKey, &QShortcut::activated, this, &OfficeDriverNoteCatalogScreen::reload);
    reload();
}

OfficeDriverNoteCatalogScreen::~OfficeDriverNoteCatalogScreen() = default;

void OfficeDriverNoteCatalogScreen::reload()
{
    platform::runDetached(load(m_loads.next()), QStringLiteral("note catalog load"));
}

QCoro::Task<> OfficeDriverNoteCatalogScreen::load(platform::Generation::Ticket ticket)
{
    const QPointer<OfficeDriverNoteCatalogScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = m_service;
    const Kind kind = m_kind;
    m_loading = true;
    render();
    QList<OfficeDriverNoteCatalogEntry> entries;
    std::optional<QString> failure;
    try {
        if (kind == Kind::categories) {
            const QList<DriverNoteCategory> categories = co_await facade->listCategories(true);
            for (const DriverNoteCategory &category : categories)
                entries.append({category.name, category.categoryKey, category.colourHex,
                                category.isBuiltin, category.active});
        } else {
            const QList<DriverNoteType> types = co_await facade->listNoteTypes(true);
            for (const DriverNoteType &type : types)
                entries.append(
                    {type.name, type.typeKey, type.colourHex, type.isBuiltin, type.active});
        }
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_entries = std::move(entries);
    m_failure = failure;
    render();
    Q_EMIT loadSettled();
}

QCoro::Task<> OfficeDriverNoteCatalogScreen::add()
{
    const QPointer<OfficeDriverNoteCatalogScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = m_service;
    const Kind kind = m_kind;
    QLineEdit *field = nullptr;
    QPointer<QDialog> dialog = noteCatalogDialog(this, noteCatalogTexts(kind).dialogTitle, field);
    const QPointer<QLineEdit> nameField = field;
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog.data());
    QString name;
    if (dialog && nameField)
        name = nameField->text().trimmed();
    if (dialog)
        dialog->deleteLater();
    if (!self || result != QDialog::Accepted || name.isEmpty()) {
        if (self)
            Q_EMIT addSettled();
        co_return;
    }
    std::exception_ptr failure;
    try {
        if (kind == Kind::categories)
            co_await facade->upsertCategory(name);
        else
            co_await facade->upsertNoteType(name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        if (!failure)
            reload();
        Q_EMIT addSettled();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void OfficeDriverNoteCatalogScreen::render()
{
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    const NoteCatalogTexts texts = noteCatalogTexts(m_kind);
    if (m_loading) {
        layout->addWidget(
            new AsyncStateCard(QStringLiteral("hourglass_empty"), texts.loading, true));
    } else if (m_failure) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"), *m_failure);
        card->setObjectName(QStringLiteral("catalogErrorCard"));
        layout->addWidget(card);
    } else if (!m_entries.isEmpty()) {
        const QList<OfficeTableColumn> columns = noteCatalogColumns(m_kind);
        QList<OfficeWeightedTableRow *> rows;
        for (const OfficeDriverNoteCatalogEntry &entry : std::as_const(m_entries)) {
            auto *nameCell = new QWidget;
            auto *nameRow = new QHBoxLayout(nameCell);
            nameRow->setContentsMargins(0, 0, 0, 0);
            nameRow->setSpacing(10);
            nameRow->addWidget(
                noteCatalogColourMark(texts.icon, officeNotesColour(entry.colourHex)));
            auto *name = new OfficeTableTextCell(entry.name);
            OfficeFonts::apply(name, 14, QFont::Bold, OfficePalette::ink);
            nameRow->addWidget(name, 1);
            auto *kindCell = new OfficeTableTextCell(entry.isBuiltin
                                                         ? QStringLiteral("Built-in · ") + entry.key
                                                         : QStringLiteral("Custom"));
            OfficeFonts::apply(kindCell, 13, QFont::Normal, OfficePalette::slate);
            auto *chipHolder = new QWidget;
            auto *chipRow = new QHBoxLayout(chipHolder);
            chipRow->setContentsMargins(0, 0, 0, 0);
            chipRow->addWidget(new OfficeNotesBuiltinChip(
                entry.isBuiltin
                    ? QStringLiteral("Built-in")
                    : (entry.active ? QStringLiteral("Active") : QStringLiteral("Inactive"))));
            chipRow->addStretch(1);
            auto *row = new OfficeWeightedTableRow(columns, {nameCell, kindCell, chipHolder}, {});
            row->setObjectName(QStringLiteral("catalogRow"));
            row->setAccessibleName(entry.name);
            rows.append(row);
        }
        layout->addWidget(officeNotesTableCard(columns, rows, QStringLiteral("catalogTable")));
    }
    layout->addStretch(1);
}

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
