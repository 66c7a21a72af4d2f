#include "screens/office/checklists/office_checklist_templates_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/company_scope.h"
#include "checks/checklist_template_editing.h"
#include "checks/company_checklist_template_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/plain_tool_tip.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/checklists/checklist_template_dialogs.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_checklist_templates/office_checklist_templates_views.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace office_checklist_templates_screen_detail {

QString templatesFailureText(const std::exception &error)
{
    const auto *known = dynamic_cast<const platform::Error *>(&error);
    return known ? known->message() : QString::fromUtf8(error.what());
}

QLabel *templatesLabel(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(OfficePalette::css(color)));
    return label;
}

// A row that opens its template when clicked anywhere but on its menu button.
class TemplateRowFrame final : public QWidget
{
public:
    explicit TemplateRowFrame(std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepted, so the release comes back here.
        event->setAccepted(event->button() == Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

const QList<std::pair<int, QString>> &templatesColumns()
{
    static const QList<std::pair<int, QString>> columns{
        {4, QStringLiteral("Template")},
        {3, QStringLiteral("Vehicle type")},
        {2, QStringLiteral("Version")},
        {3, QStringLiteral("Status")},
        {1, QString()},
    };
    return columns;
}

} // namespace office_checklist_templates_screen_detail

namespace octs = office_checklist_templates_screen_detail;

OfficeChecklistTemplatesScreen::OfficeChecklistTemplatesScreen(QWidget *parent)
    : OfficeChecklistTemplatesScreen(Options{}, parent)
{ }

OfficeChecklistTemplatesScreen::OfficeChecklistTemplatesScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
    , m_ownDialogs(this)
{
    setObjectName(QStringLiteral("officeChecklistTemplatesScreen"));
    if (!m_dialogs)
        m_dialogs = &m_ownDialogs;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *create
        = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, OfficePalette::white),
                          QStringLiteral("Create"));
    create->setObjectName(QStringLiteral("checklist_templates_create"));
    create->setAccessibleName(QStringLiteral("Create checklist template"));
    connect(create, &QPushButton::clicked, this, [this] {
        platform::runDetached(_createTemplate(), QStringLiteral("create checklist template"));
    });
    layout->addWidget(create, 0, Qt::AlignRight);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("templatesBody"));
    m_bodyLayout = new QVBoxLayout(list);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    layout->addStretch(1);
    OfficeScaffold::Options scaffold;
    scaffold.children = {body};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold), this));
    auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reloadKey, &QShortcut::activated, this, &OfficeChecklistTemplatesScreen::_reload);
    _reload();
}

OfficeChecklistTemplatesScreen::~OfficeChecklistTemplatesScreen() = default;

void OfficeChecklistTemplatesScreen::_reload()
{
    m_loading = true;
    redraw();
    platform::runDetached(_load(m_loads.next()), QStringLiteral("checklist templates"));
}

QCoro::Task<> OfficeChecklistTemplatesScreen::_load(platform::Generation::Ticket ticket)
{
    QPointer<OfficeChecklistTemplatesScreen> self(this);
    if (!m_seeded) {
        m_seeded = true;
        try {
            CompanyChecklistTemplateService seeder{CompanyScope()};
            co_await seeder.ensureDefaultsAndAssignVehicles();
        } catch (const std::exception &) {
            // A workplace that cannot be given its defaults still lists what it has.
        }
        if (!self || !ticket.isCurrent())
            co_return;
    }
    QString failure;
    QList<CompanyChecklistTemplate> templates;
    try {
        CompanyChecklistTemplateService service{CompanyScope()};
        templates = co_await service.listTemplates(true);
    } catch (const std::exception &error) {
        failure = octs::templatesFailureText(error);
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_error = failure;
    m_templates = failure.isEmpty() ? templates : QList<CompanyChecklistTemplate>();
    redraw();
}

void OfficeChecklistTemplatesScreen::redraw()
{
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    if (m_loading) {
        auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                        QStringLiteral("Loading templates…"), true);
        card->setObjectName(QStringLiteral("templatesLoadingCard"));
        m_bodyLayout->addWidget(card);
        return;
    }
    if (!m_error.isEmpty()) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"), m_error);
        card->setObjectName(QStringLiteral("templatesErrorCard"));
        m_bodyLayout->addWidget(card);
        return;
    }
    if (m_templates.isEmpty()) {
        auto *card = new AsyncStateCard(
            QStringLiteral("checklist"),
            QStringLiteral("No checklist templates yet. Create one to get started."));
        card->setObjectName(QStringLiteral("templatesEmptyCard"));
        m_bodyLayout->addWidget(card);
        return;
    }
    auto *table = new QWidget;
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(officeChecklistTemplatesTableHeader(octs::templatesColumns()));
    for (qsizetype index = 0; index < m_templates.size(); ++index)
        rows->addWidget(_templateTableRow(m_templates.at(index), index + 1 < m_templates.size()));
    QWidget *surface = officeChecklistTemplatesSurface(table);
    surface->setObjectName(QStringLiteral("templatesTable"));
    m_bodyLayout->addWidget(surface);
}

QWidget *
OfficeChecklistTemplatesScreen::_templateTableRow(const CompanyChecklistTemplate &checklist,
                                                  bool divider)
{
    auto *row = new octs::TemplateRowFrame([this, id = checklist.id] { openEditor(id); });
    row->setObjectName(QStringLiteral("checklist_template_tile_") + checklist.id);
    row->setProperty("templateId", checklist.id);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *cells = new QHBoxLayout;
    cells->setContentsMargins(16, 10, 16, 10);
    cells->setSpacing(12);
    QLabel *name = octs::templatesLabel(checklist.name, 14, QFont::DemiBold, OfficePalette::ink);
    name->setWordWrap(false);
    name->setObjectName(QStringLiteral("templateNameLabel"));
    name->setMinimumWidth(1);
    name->setToolTip(platform::ui::plainToolTip(checklist.name));
    QLabel *type = octs::templatesLabel(VehicleTypeX::label(checklist.vehicleType), 13,
                                        QFont::Normal, OfficePalette::ink);
    type->setObjectName(QStringLiteral("templateTypeLabel"));
    QLabel *version = octs::templatesLabel(QStringLiteral("v%1").arg(checklist.version), 13,
                                           QFont::Normal, OfficePalette::ink);
    version->setObjectName(QStringLiteral("templateVersionLabel"));
    auto *status = new OfficeChecklistTemplatesChip(
        ChecklistTemplateEditing::statusLabel(checklist.status),
        QColor::fromRgba(ChecklistTemplateEditing::statusColor(checklist.status)));
    status->setObjectName(QStringLiteral("templateStatusChip"));
    auto *statusCell = new QWidget;
    auto *statusLayout = new QHBoxLayout(statusCell);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(status);
    statusLayout->addStretch(1);
    const QList<std::pair<int, QString>> &columns = octs::templatesColumns();
    cells->addWidget(name, columns.at(0).first);
    cells->addWidget(type, columns.at(1).first);
    cells->addWidget(version, columns.at(2).first);
    cells->addWidget(statusCell, columns.at(3).first);
    cells->addWidget(_menu(checklist), columns.at(4).first, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(cells);
    if (divider)
        column->addWidget(officeChecklistTemplatesDivider());
    return row;
}

QWidget *
OfficeChecklistTemplatesScreen::_templateMobileRow(const CompanyChecklistTemplate &checklist,
                                                   bool divider)
{
    auto *row = new octs::TemplateRowFrame([this, id = checklist.id] { openEditor(id); });
    row->setObjectName(QStringLiteral("checklist_template_tile_") + checklist.id);
    row->setProperty("templateId", checklist.id);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *cells = new QHBoxLayout;
    cells->setContentsMargins(16, 10, 12, 10);
    cells->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = octs::templatesLabel(checklist.name, 14, QFont::DemiBold, OfficePalette::ink);
    name->setObjectName(QStringLiteral("templateNameLabel"));
    texts->addWidget(name);
    texts->addWidget(octs::templatesLabel(ChecklistTemplateEditing::summaryLine(checklist), 12,
                                          QFont::Normal, OfficePalette::slate));
    cells->addLayout(texts, 1);
    auto *status = new OfficeChecklistTemplatesChip(
        ChecklistTemplateEditing::statusLabel(checklist.status),
        QColor::fromRgba(ChecklistTemplateEditing::statusColor(checklist.status)));
    status->setObjectName(QStringLiteral("templateStatusChip"));
    cells->addWidget(status, 0, Qt::AlignVCenter);
    cells->addWidget(_menu(checklist), 0, Qt::AlignVCenter);
    column->addLayout(cells);
    if (divider)
        column->addWidget(officeChecklistTemplatesDivider());
    return row;
}

QWidget *OfficeChecklistTemplatesScreen::_menu(const CompanyChecklistTemplate &checklist)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("templateMenuButton"));
    button->setIcon(MaterialIcons::icon(QStringLiteral("more_vert"), 20, OfficePalette::slate));
    button->setToolTip(QStringLiteral("Template actions"));
    button->setAccessibleName(QStringLiteral("Actions for ") + checklist.name);
    button->setAutoRaise(true);
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("templateMenu"));
    QList<std::pair<QString, QString>> entries{
        {QStringLiteral("Open editor"), QStringLiteral("open")},
        {QStringLiteral("Preview"), QStringLiteral("preview")},
        {QStringLiteral("Duplicate"), QStringLiteral("duplicate")},
        {QStringLiteral("Rename"), QStringLiteral("rename")},
    };
    if (!checklist.isPermanentChecklist()
        && checklist.status != CompanyChecklistTemplateStatus::archived)
        entries.append({QStringLiteral("Archive"), QStringLiteral("archive")});
    for (const auto &[label, value] : entries) {
        QAction *action = menu->addAction(label);
        connect(action, &QAction::triggered, this,
                [this, value = value, checklist] { handleMenuChoice(value, checklist); });
    }
    // Shown without a nested event loop, so the page keeps running while it is open.
    connect(button, &QToolButton::clicked, menu,
            [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

void OfficeChecklistTemplatesScreen::handleMenuChoice(const QString &value,
                                                      const CompanyChecklistTemplate &checklist)
{
    if (value == QLatin1String("open"))
        openEditor(checklist.id);
    else if (value == QLatin1String("preview"))
        _showPreview(checklist);
    else if (value == QLatin1String("duplicate"))
        platform::runDetached(_duplicate(checklist), QStringLiteral("duplicate template"));
    else if (value == QLatin1String("rename"))
        platform::runDetached(_rename(checklist), QStringLiteral("rename template"));
    else if (value == QLatin1String("archive"))
        platform::runDetached(_archive(checklist), QStringLiteral("archive template"));
}

void OfficeChecklistTemplatesScreen::openEditor(const QString &templateId)
{
    OfficeNavigation::push(AppRoutes::officeChecklistTemplate(templateId));
}

void OfficeChecklistTemplatesScreen::showFailure(const QString &text)
{
    platform::ui::showTransientMessage(window(), text);
}

QCoro::Task<> OfficeChecklistTemplatesScreen::_createTemplate()
{
    QPointer<OfficeChecklistTemplatesScreen> self(this);
    QPointer<CreateChecklistTemplateDialog> dialog = new CreateChecklistTemplateDialog(this);
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    if (!dialog)
        co_return;
    const QString name = dialog->name().trimmed();
    const VehicleType type = dialog->vehicleType();
    dialog->deleteLater();
    if (!self || answer != QDialog::Accepted)
        co_return;
    QString failure;
    CompanyChecklistTemplate created;
    try {
        CompanyChecklistTemplateService service{CompanyScope()};
        created = co_await service.createTemplate(name, type);
    } catch (const std::exception &error) {
        failure = octs::templatesFailureText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showFailure(failure);
        co_return;
    }
    _reload();
    openEditor(created.id);
}

QCoro::Task<> OfficeChecklistTemplatesScreen::_duplicate(CompanyChecklistTemplate checklist)
{
    QPointer<OfficeChecklistTemplatesScreen> self(this);
    QString failure;
    CompanyChecklistTemplate copy;
    try {
        CompanyChecklistTemplateService service{CompanyScope()};
        copy = co_await service.duplicateTemplate(checklist.id);
    } catch (const std::exception &error) {
        failure = octs::templatesFailureText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showFailure(failure);
        co_return;
    }
    _reload();
    openEditor(copy.id);
}

QCoro::Task<> OfficeChecklistTemplatesScreen::_rename(CompanyChecklistTemplate checklist)
{
    QPointer<OfficeChecklistTemplatesScreen> self(this);
    platform::ui::TextPromptRequest request;
    request.title = QStringLiteral("Rename template");
    request.label = QStringLiteral("Name");
    request.text = checklist.name;
    request.confirmLabel = QStringLiteral("Save");
    const std::optional<QString> typed = co_await m_dialogs->promptText(std::move(request));
    if (!self || !typed)
        co_return;
    QString failure;
    try {
        CompanyChecklistTemplateService service{CompanyScope()};
        co_await service.renameTemplate(checklist.id, typed->trimmed());
    } catch (const std::exception &error) {
        failure = octs::templatesFailureText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showFailure(failure);
        co_return;
    }
    _reload();
}

QCoro::Task<> OfficeChecklistTemplatesScreen::_archive(CompanyChecklistTemplate checklist)
{
    QPointer<OfficeChecklistTemplatesScreen> self(this);
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Archive template?");
    request.text = ChecklistTemplateEditing::archiveQuestion(checklist);
    request.confirmLabel = QStringLiteral("Archive");
    const bool confirmed = co_await m_dialogs->confirm(std::move(request));
    if (!self || !confirmed)
        co_return;
    QString failure;
    try {
        CompanyChecklistTemplateService service{CompanyScope()};
        co_await service.archiveTemplate(checklist.id);
    } catch (const std::exception &error) {
        failure = octs::templatesFailureText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showFailure(failure);
        co_return;
    }
    _reload();
}

void OfficeChecklistTemplatesScreen::_showPreview(const CompanyChecklistTemplate &checklist)
{
    showChecklistTemplatePreview(this, checklist, false);
}
