/*
 * Lists the workplace's checklist templates and runs the actions offered on each. A reload takes a
 * new ticket, draws the loading state and starts _load, which fills m_templates or m_error before
 * redraw picks what the list page shows; that page calls back for its table or rows by index. Menu
 * choices lead to coroutines that ask the user first where an answer is needed, then hand one
 * service call to act. It reports a failure, or reloads the list and opens the editor on a newly
 * made template. The page can close during an await, so a QPointer is tested before members are
 * used again.
 */
#include "screens/office/checklists/office_checklist_templates_screen.h"

#include <functional>

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "app/app_routes.h"
#include "backend/company_scope.h"
#include "checks/checklist_template_editing.h"
#include "checks/company_checklist_template_service.h"
#include "platform/async/detached.h"
#include "platform/ui/transient_message.h"
#include "screens/office/checklists/checklist_template_dialogs.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_checklist_templates/office_checklist_templates_views.h"
#include "widgets/office_list_page.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace office_checklist_templates_screen_detail {

// The table and its rows take this same list, so the five cells of a row must stay in this order.
// The last column has no title because it holds the menu button.
const QList<OfficeTableColumn> &templatesColumns()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const QList<OfficeTableColumn> columns{
        {QStringLiteral("Template"), 4},
        {QStringLiteral("Vehicle type"), 3},
        {QStringLiteral("Version"), 2},
        {QStringLiteral("Status"), 3},
        {QString(), 1},
    };
    return columns;
}

QLabel *templateStatusChip(const CompanyChecklistTemplate &checklist)
{
    // fromRgba keeps the alpha part of the status colour, which the plain QColor constructor for a
    // QRgb would drop.
    auto *status = new OfficeChecklistTemplatesChip(
        ChecklistTemplateEditing::statusLabel(checklist.status),
        QColor::fromRgba(ChecklistTemplateEditing::statusColor(checklist.status)));
    status->setObjectName(QStringLiteral("templateStatusChip"));
    return status;
}

// The id of the template a call made (a new one, a copy), for its editor to open.
QCoro::Task<QString> madeTemplateId(QCoro::Task<CompanyChecklistTemplate> making)
{
    // The task came in by value, so it lives in this coroutine's frame until its result is there.
    // An exception from the service passes through to act, which turns it into a message.
    const CompanyChecklistTemplate made = co_await std::move(making);
    co_return made.id;
}

// A call that makes no template (a rename, an archive): no editor opens after it.
QCoro::Task<QString> noTemplateId(QCoro::Task<CompanyChecklistTemplate> call)
{
    // The returned template is dropped, but the await is still needed: it holds act back until the
    // write is over and lets a failure reach its catch.
    co_await std::move(call);
    // An empty id is how act knows that there is nothing to open.
    co_return QString();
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
    // A caller's dialogs win; otherwise the page points at its own member, so m_dialogs is never
    // null after this line.
    if (!m_dialogs)
        m_dialogs = &m_ownDialogs;
    auto *create
        = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white),
                          QStringLiteral("Create"));
    create->setObjectName(QStringLiteral("checklist_templates_create"));
    create->setAccessibleName(QStringLiteral("Create checklist template"));
    connect(create, &QPushButton::clicked, this, [this] {
        platform::runDetached(_createTemplate(), QStringLiteral("create checklist template"));
    });
    // The callbacks get a row number and look it up in m_templates, so the count given to showList
    // must be the size of that list. They capture the page itself and read its state when called,
    // not as it is now.
    OfficeListPage::Options list;
    list.table = [this] { return templatesTable(); };
    list.row = [this](int row) {
        const bool compact = !OfficeShellScope::useDesktopChrome(this);
        return _templateMobileRow(m_templates.at(row), compact);
    };
    list.open = [this](int row) { openEditor(m_templates.at(row).id); };
    list.scrollsRows = false;
    list.emptyIcon = QStringLiteral("checklist");
    list.emptyText = QStringLiteral("No checklist templates yet. Create one to get started.");
    list.emptyName = QStringLiteral("templatesEmptyCard");
    list.loadingName = QStringLiteral("templatesLoadingCard");
    list.failureName = QStringLiteral("templatesErrorCard");
    m_list = new OfficeListPage(std::move(list));
    m_list->setObjectName(QStringLiteral("templatesBody"));
    // Closer under the compact layout of a phone-sized window.
    const int gap = OfficeShellScope::useDesktopChrome(parent) ? 16 : 12;
    OfficeAdminTable::framePage(
        this, {officeRecordCell(create, Qt::AlignRight), m_list}, [this] { _reload(); }, nullptr,
        gap);
    // Comes last because the reload draws into m_list at once.
    _reload();
}

OfficeChecklistTemplatesScreen::~OfficeChecklistTemplatesScreen() = default;

void OfficeChecklistTemplatesScreen::_reload()
{
    // Set before redraw, which tests it first: the loading state then hides an old list or an old
    // error, both of which stay in their members until the load ends.
    m_loading = true;
    redraw();
    // Taking the next ticket makes the earlier ones stale, so a slower, older load finds its
    // ticket no longer current and leaves the page alone.
    platform::runDetached(_load(m_loads.next()), QStringLiteral("checklist templates"));
}

// Works in two stages. The first load of a visit runs the defaults step, which may hand over the
// list through a callback; if it did, the work is done. Otherwise, and on every later load, the
// templates are simply listed.
QCoro::Task<> OfficeChecklistTemplatesScreen::_load(platform::Generation::Ticket ticket)
{
    QPointer<OfficeChecklistTemplatesScreen> self(this);
    if (!m_seeded) {
        // Set before the await, so a reload that comes while the defaults are being made goes
        // straight to listing and does not start the step a second time. It also stays set when
        // the step fails.
        m_seeded = true;
        // The list is drawn as soon as the defaults are in; the vehicles are given theirs after.
        bool shown = false;
        // Named before the await: g++ 12 destroys a temporary of a co_await operand twice.
        std::function<void(const QList<CompanyChecklistTemplate> &)> show
            = [self, ticket, &shown](const QList<CompanyChecklistTemplate> &all) {
                  // Runs while the step is still under way, when the page may be closed or a newer
                  // load begun. The reference to shown holds because that variable sits in the
                  // frame of the waiting coroutine.
                  if (!self || !ticket.isCurrent())
                      return;
                  shown = true;
                  self->m_loading = false;
                  self->m_error.clear();
                  self->m_templates = all;
                  self->redraw();
              };
        try {
            CompanyChecklistTemplateService seeder{CompanyScope()};
            co_await seeder.ensureDefaultsAndAssignVehicles(std::move(show));
        } catch (const std::exception &) {
            // A workplace that cannot be given its defaults still lists what it has.
        }
        // With shown set the list is already on screen, and a failure that came later, while
        // vehicles were being given theirs, does not take it away. Without it the code falls
        // through to the plain listing.
        if (!self || !ticket.isCurrent() || shown)
            co_return;
    }
    QString failure;
    QList<CompanyChecklistTemplate> templates;
    try {
        CompanyChecklistTemplateService service{CompanyScope()};
        templates = co_await service.listTemplates(true);
    } catch (const std::exception &error) {
        failure = OfficeAdminTable::failureText(error);
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_error = failure;
    // A failed load empties the list too, so rows from an earlier load do not linger behind the
    // error.
    m_templates = failure.isEmpty() ? templates : QList<CompanyChecklistTemplate>();
    redraw();
}

void OfficeChecklistTemplatesScreen::redraw()
{
    // The order matters: during a reload an old error may still be in m_error, and it must not
    // show over the loading state.
    if (m_loading)
        m_list->showLoading(QStringLiteral("Loading templates…"));
    else if (!m_error.isEmpty())
        m_list->showFailure(m_error);
    else
        m_list->showList(int(m_templates.size()));
}

QWidget *OfficeChecklistTemplatesScreen::templatesTable()
{
    QList<OfficeWeightedTableRow *> rows;
    for (const CompanyChecklistTemplate &checklist : std::as_const(m_templates))
        rows.append(_templateTableRow(checklist));
    return officeRecordTable(octs::templatesColumns(), rows, QStringLiteral("templatesTable"),
                             OfficeRecordTableSurface::adminHub);
}

OfficeWeightedTableRow *
OfficeChecklistTemplatesScreen::_templateTableRow(const CompanyChecklistTemplate &checklist)
{
    auto *name = new OfficeTableTextCell(checklist.name);
    name->setObjectName(QStringLiteral("templateNameLabel"));
    name->setCutsWithEllipsis(true);
    name->setFont(OfficeFonts::font(AppType::body, AppWeight::semiBold));
    auto *type = new OfficeTableTextCell(VehicleTypeX::label(checklist.vehicleType));
    type->setObjectName(QStringLiteral("templateTypeLabel"));
    auto *version = new OfficeTableTextCell(QStringLiteral("v%1").arg(checklist.version));
    version->setObjectName(QStringLiteral("templateVersionLabel"));
    OfficeWeightedTableRow::Options options;
    options.clickable = true;
    // Five cells for the five columns of templatesColumns, in the same order.
    auto *row = new OfficeWeightedTableRow(octs::templatesColumns(),
                                           {name, type, version,
                                            officeRecordCell(octs::templateStatusChip(checklist)),
                                            officeRecordCell(_menu(checklist), Qt::AlignRight)},
                                           options);
    // The narrow row's content carries the same name and property, so a template is found by its
    // id in either form.
    row->setObjectName(QStringLiteral("checklist_template_tile_") + checklist.id);
    row->setProperty("templateId", checklist.id);
    row->setAccessibleName(checklist.name);
    // The id is copied because checklist refers into m_templates, which a later load replaces.
    connect(row, &OfficeWeightedTableRow::clicked, this,
            [this, id = checklist.id] { openEditor(id); });
    return row;
}

QWidget *
OfficeChecklistTemplatesScreen::_templateMobileRow(const CompanyChecklistTemplate &checklist,
                                                   bool compact)
{
    QWidget *content = OfficeListPage::rowContent(
        QStringLiteral("checklist_template_tile_") + checklist.id, checklist.name,
        {ChecklistTemplateEditing::summaryLine(checklist)},
        {octs::templateStatusChip(checklist), _menu(checklist)});
    content->setProperty("templateId", checklist.id);
    // The row helper names its title after the content plus "Title"; here it gets the name that
    // the table's label has.
    if (auto *name = content->findChild<QLabel *>(content->objectName() + QStringLiteral("Title")))
        name->setObjectName(QStringLiteral("templateNameLabel"));
    // A phone's rows sit a little closer; the menu stays a full finger's width.
    content->layout()->setSpacing(compact ? 6 : 8);
    return content;
}

QWidget *OfficeChecklistTemplatesScreen::_menu(const CompanyChecklistTemplate &checklist)
{
    QList<OfficeAdminTable::Action> actions;
    // Each action keeps its own copy of the template, so a menu left open still acts on what it
    // was opened for after a reload. The value is kept as a bare pointer, which works because the
    // callers pass string literals.
    const auto add = [&](const char *label, const char *value) {
        actions.append({QString::fromLatin1(label), [this, value, checklist] {
                            handleMenuChoice(QString::fromLatin1(value), checklist);
                        }});
    };
    add("Open editor", "open");
    add("Preview", "preview");
    add("Duplicate", "duplicate");
    add("Rename", "rename");
    // A permanent template and one that is already archived get no Archive entry.
    if (!checklist.isPermanentChecklist()
        && checklist.status != CompanyChecklistTemplateStatus::archived)
        add("Archive", "archive");
    return OfficeAdminTable::actionsButton(
        QStringLiteral("templateMenuButton"), QStringLiteral("Template actions"),
        QStringLiteral("Actions for ") + checklist.name, QStringLiteral("templateMenu"), actions);
}

// The values must match those given in _menu; an unknown one does nothing.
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
    // The dialog is a child of the page and goes with it, hence a second guarded pointer beside
    // the one to the page.
    QPointer<CreateChecklistTemplateDialog> dialog = new CreateChecklistTemplateDialog(this);
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    if (!dialog)
        co_return;
    // The answers are read before the dialog is let go, and it is let go before the checks below,
    // so a cancelled dialog is cleaned up as well. A missing answer also differs from Accepted and
    // ends here.
    const QString name = dialog->name().trimmed();
    const VehicleType type = dialog->vehicleType();
    dialog->deleteLater();
    if (!self || answer != QDialog::Accepted)
        co_return;
    // Held in a variable for the reason given in _load; the other actions do the same.
    QCoro::Task<> run = act([name, type](CompanyChecklistTemplateService &service) {
        return octs::madeTemplateId(service.createTemplate(name, type));
    });
    co_await std::move(run);
}

// The template comes by value because a coroutine keeps its parameters in its frame, while a
// reference could outlive what it points to. No question is asked, and the editor opens on the
// copy.
QCoro::Task<> OfficeChecklistTemplatesScreen::_duplicate(CompanyChecklistTemplate checklist)
{
    QCoro::Task<> run = act([id = checklist.id](CompanyChecklistTemplateService &service) {
        return octs::madeTemplateId(service.duplicateTemplate(id));
    });
    co_await std::move(run);
}

QCoro::Task<> OfficeChecklistTemplatesScreen::_rename(CompanyChecklistTemplate checklist)
{
    QPointer<OfficeChecklistTemplatesScreen> self(this);
    platform::ui::TextPromptRequest request;
    request.title = QStringLiteral("Rename template");
    request.label = QStringLiteral("Name");
    request.text = checklist.name;
    request.confirmLabel = QStringLiteral("Save");
    // No value means the prompt was cancelled. Typed text is trimmed before it is sent, so " Van "
    // becomes "Van".
    const std::optional<QString> typed = co_await m_dialogs->promptText(std::move(request));
    if (!self || !typed)
        co_return;
    QCoro::Task<> run = act(
        [id = checklist.id, name = typed->trimmed()](CompanyChecklistTemplateService &service) {
            return octs::noTemplateId(service.renameTemplate(id, name));
        });
    co_await std::move(run);
}

QCoro::Task<> OfficeChecklistTemplatesScreen::_archive(CompanyChecklistTemplate checklist)
{
    QPointer<OfficeChecklistTemplatesScreen> self(this);
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Archive template?");
    request.text = ChecklistTemplateEditing::archiveQuestion(checklist);
    request.confirmLabel = QStringLiteral("Archive");
    const bool confirmed = co_await m_dialogs->confirm(std::move(request));
    // Only a confirmed question reaches the service; afterwards the list is read again and no
    // editor opens.
    if (!self || !confirmed)
        co_return;
    QCoro::Task<> run = act([id = checklist.id](CompanyChecklistTemplateService &service) {
        return octs::noTemplateId(service.archiveTemplate(id));
    });
    co_await std::move(run);
}

QCoro::Task<> OfficeChecklistTemplatesScreen::act(
    std::function<QCoro::Task<QString>(CompanyChecklistTemplateService &)> call)
{
    QPointer<OfficeChecklistTemplatesScreen> self(this);
    QString failure;
    QString made;
    try {
        // The service lives in this frame across the await, so the call may use the reference it
        // is given until it finishes.
        CompanyChecklistTemplateService service{CompanyScope()};
        made = co_await call(service);
    } catch (const std::exception &error) {
        failure = OfficeAdminTable::failureText(error);
    }
    if (!self)
        co_return;
    // After a failure the list stays as it was, with neither a reload nor an editor.
    if (!failure.isEmpty()) {
        showFailure(failure);
        co_return;
    }
    _reload();
    if (!made.isEmpty())
        openEditor(made);
}

void OfficeChecklistTemplatesScreen::_showPreview(const CompanyChecklistTemplate &checklist)
{
    // Drawn from the template already in the list, without a call to the service here.
    showChecklistTemplatePreview(this, checklist, false);
}
