/*
 * Lists the company's devices with a search field and filter chips, and runs the actions on them.
 * load() fetches the whole list into m_devices; redraw() derives m_shown from it by query and
 * filter, and the list page builds its rows from m_shown through the callbacks set in the
 * constructor. Typing or choosing a chip only redraws what is loaded, while renaming, toggling or
 * deleting a device fetches the list again. The actions run as detached coroutines, which check
 * that the screen still exists before they use it after a wait.
 */
#include "screens/office/devices/office_devices_screen.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "devices/company_device_service.h"
#include "platform/async/detached.h"
#include "platform/ui/transient_message.h"
#include "widgets/flow_layout.h"
#include "widgets/office_admin_table.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_header.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace office_devices_screen_detail {

namespace P = AppPalette;

// Device, Mode, Status, Last seen, and the narrow actions column.
const QList<OfficeTableColumn> &devicesColumns()
{
    // The table and each of its rows are given this same list, so the five cells made in
    // _devicesTableRow() must keep this order.
    static const QList<OfficeTableColumn> columns{
        {QStringLiteral("Device"), 3},
        {QStringLiteral("Mode"), 2},
        {QStringLiteral("Status"), 2},
        {QStringLiteral("Last seen"), 2},
        {QString(), 0, 40},
    };
    return columns;
}

// Text, background and border all derive from one base colour, so a change of that colour carries
// through the whole pill.
QWidget *deviceStatusLabel(bool active)
{
    const QColor color = active ? P::green : P::red;
    auto *pill = new QLabel(OfficeDevicesPresentation::statusLabel(active));
    pill->setObjectName(QStringLiteral("deviceStatusLabel"));
    pill->setFont(OfficeFonts::font(AppType::caption, AppWeight::semiBold));
    pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                                       "border-radius: 11px; padding: 2px 10px; }")
                            .arg(P::css(color), P::css(P::statusBackground(color)),
                                 P::css(P::statusBorder(color))));
    return officeRecordCell(pill);
}

// No tint becomes an invalid QColor, which callers can test with isValid(). fromRgba() keeps the
// alpha held in the top byte; fromRgb() would make the tint opaque.
QColor deviceRowTint(const CompanyDevice &device)
{
    const std::optional<quint32> tint = OfficeDevicesPresentation::rowTint(device);
    return tint ? QColor::fromRgba(*tint) : QColor();
}

QWidget *deviceDetailRow(const QString &label, const QString &value, bool divider)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("deviceDetailRow"));
    // Spacing -1: the style's own between label and value.
    QHBoxLayout *row = OfficeAdminTable::rowLine(holder, QMargins(0, 8, 0, 8), -1,
                                                 divider ? OfficeAdminTable::divider() : nullptr);
    QLabel *name = OfficeDetailParts::text(label + QLatin1Char(':'), AppType::label,
                                           AppWeight::semiBold, P::slate);
    // Each detail row has its own layout, so only a fixed label width makes the values line up
    // below one another.
    name->setFixedWidth(110);
    row->addWidget(name);
    QLabel *text = OfficeDetailParts::text(value, AppType::body, AppWeight::regular, P::ink);
    text->setObjectName(QStringLiteral("deviceDetailValueLabel"));
    row->addWidget(text, 1);
    return holder;
}

} // namespace office_devices_screen_detail

namespace odvs = office_devices_screen_detail;
namespace odvp = OfficeDevicesPresentation;

OfficeDevicesScreen::OfficeDevicesScreen(QWidget *parent)
    : OfficeDevicesScreen(Options{}, parent)
{ }

OfficeDevicesScreen::OfficeDevicesScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
    , m_ownDialogs(this)
{
    setObjectName(QStringLiteral("officeDevicesScreen"));
    // From here on m_dialogs is set, either to the dialogs passed in or to the screen's own, and
    // the actions use it without a check.
    if (!m_dialogs)
        m_dialogs = &m_ownDialogs;
    auto *head = new QWidget;
    auto *headRow = OfficeLayouts::row(head);
    headRow->addWidget(
        new OfficeHubPremiumHeadline(QStringLiteral("Devices"),
                                     QStringLiteral("Register and manage company devices."), false),
        1);
    QPushButton *setup = _setupCodeButton();
    setup->setObjectName(QStringLiteral("setupCodeButton"));
    headRow->addWidget(setup, 0, Qt::AlignRight | Qt::AlignVCenter);
    OfficeListPage::Options list;
    // The callbacks read m_shown at the moment they are called and index it by row. redraw() must
    // therefore assign m_shown before it tells the list how many rows there are.
    list.table = [this] { return _devicesTable(m_shown); };
    list.tableHoldsItsRows = true;
    list.row = [this](int row) { return _deviceRow(m_shown.at(row)); };
    list.tint = [this](int row) { return odvs::deviceRowTint(m_shown.at(row)); };
    list.emptyState = [this] { return _devicesEmptyState(odvp::isFiltered(m_query, m_filter)); };
    list.scrollsRows = false;
    list.loadingName = QStringLiteral("devicesLoadingCard");
    list.failureName = QStringLiteral("devicesErrorCard");
    m_list = new OfficeListPage(std::move(list));
    m_list->setObjectName(QStringLiteral("devicesListArea"));
    OfficeAdminTable::framePage(this, {head, _devicesToolbar(), m_list}, [this] { _reload(); });
    // Comes last because it redraws at once, and redraw() needs m_list.
    _reload();
}

OfficeDevicesScreen::~OfficeDevicesScreen() = default;

// Makes a new button for each place that shows one, the page head and the empty state. Each caller
// sets its own object name so that the two can be told apart.
QPushButton *OfficeDevicesScreen::_setupCodeButton()
{
    auto *button
        = new QPushButton(MaterialIcons::icon(QStringLiteral("pin"), 18, AppPalette::white),
                          QStringLiteral("Setup code"));
    button->setAccessibleName(QStringLiteral("Generate a device setup code"));
    connect(button, &QPushButton::clicked, this, [this] {
        platform::runDetached(_generateSetupCode(), QStringLiteral("device setup code"));
    });
    return button;
}

QWidget *OfficeDevicesScreen::_devicesToolbar()
{
    // Side by side, half the width each; on a phone the chips go under the field.
    const bool compact = !OfficeShellScope::useDesktopChrome(this);
    auto *bar = new QWidget;
    auto *row = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(compact ? 10 : 12);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("deviceSearchEdit"));
    m_search->setPlaceholderText(QStringLiteral("Search devices"));
    m_search->setAccessibleName(QStringLiteral("Search devices"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, AppPalette::slate),
                        QLineEdit::LeadingPosition);
    // Filters the devices already loaded, without a request. During a load the redraw only shows
    // the loading view again, and the typed query takes effect when the list is in.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        redraw();
    });
    row->addWidget(m_search, 1);
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("deviceFilterChips"));
    // The chips wrap to the width they are given: beside the field in a narrow window their
    // half of the row cannot hold all four on one line, and squeezed they lost their labels.
    auto *chipRow = new FlowLayout(chips, 8, 8, Qt::AlignLeft);
    chipRow->setContentsMargins(0, 0, 0, 0);
    using OfficeDevicesPresentation::DeviceFilter;
    const struct
    {
        const char *label;
        const char *name;
        DeviceFilter filter;
    } entries[] = {
        {"All", "allFilterChip", DeviceFilter::all},
        {"Active", "activeFilterChip", DeviceFilter::active},
        {"Disabled", "disabledFilterChip", DeviceFilter::disabled},
        {"Shared", "sharedFilterChip", DeviceFilter::shared},
    };
    for (const auto &entry : entries) {
        auto *chip = new QPushButton(QString::fromLatin1(entry.label));
        chip->setObjectName(QLatin1String(entry.name));
        chip->setCheckable(true);
        chip->setChecked(entry.filter == m_filter);
        // Lets selectFilter() match a chip to its filter without a second table beside m_chips.
        chip->setProperty("deviceFilter", int(entry.filter));
        OfficeChips::applyChoiceStyle(chip);
        connect(chip, &QPushButton::clicked, this,
                [this, filter = entry.filter] { selectFilter(filter); });
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    row->addWidget(chips, 1);
    auto *card = new OfficeDashboardSurfaceCard(bar, QMargins(14, 12, 14, 12));
    card->setObjectName(QStringLiteral("devicesToolbar"));
    return card;
}

void OfficeDevicesScreen::selectFilter(OfficeDevicesPresentation::DeviceFilter filter)
{
    m_filter = filter;
    // A checkable button flips its own state when clicked, so a click on the chosen chip has just
    // unchecked it. Setting every chip from the filter checks it again and clears the others,
    // which keeps exactly one chosen.
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("deviceFilter").toInt() == int(filter));
    redraw();
}

// Starts a load without waiting for it. The new ticket makes a load still under way outdated, so
// its answer will be dropped.
void OfficeDevicesScreen::_reload()
{
    m_loading = true;
    redraw();
    platform::runDetached(load(m_loads.next()), QStringLiteral("devices list"));
}

// Does the same as _reload(), but the caller can wait until the load is done. Nothing here touches
// the screen after the wait, so no check is needed.
QCoro::Task<> OfficeDevicesScreen::_refresh()
{
    m_loading = true;
    redraw();
    const platform::Generation::Ticket ticket = m_loads.next();
    co_await load(ticket);
}

QCoro::Task<> OfficeDevicesScreen::load(platform::Generation::Ticket ticket)
{
    QPointer<OfficeDevicesScreen> self(this);
    QList<CompanyDevice> devices;
    bool failed = false;
    // The error only sets a flag, so that success and failure both pass through the same check
    // below before they change the screen.
    try {
        CompanyDeviceService service;
        devices = co_await service.listOfficeDevices();
    } catch (const std::exception &) {
        failed = true;
    }
    // With two loads under way, the first one's answer stops here even if it arrives last, and
    // m_loading stays set until the second is in. The screen is checked first, because the m_loads
    // that issued the ticket is destroyed with it.
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failed = failed;
    // A failed reload also drops the devices loaded before, so no old rows are left behind the
    // failure message.
    m_devices = failed ? QList<CompanyDevice>() : devices;
    redraw();
}

void OfficeDevicesScreen::redraw()
{
    // Loading is tested before failure because m_failed keeps the last load's outcome until the
    // next one ends. In the other order, a retry after a failure would go on showing the failure.
    if (m_loading) {
        m_list->showLoading(QStringLiteral("Loading devices…"));
        return;
    }
    if (m_failed) {
        m_list->showFailure(QStringLiteral("Unable to load devices."));
        return;
    }
    m_shown = odvp::filter(m_devices, m_query, m_filter);
    m_list->showList(int(m_shown.size()));
}

// Whether the list counts as filtered is judged from the query and the chip, not from the loaded
// devices. Only the unfiltered state offers a setup code, since a search without a match is no
// reason to register a device.
QWidget *OfficeDevicesScreen::_devicesEmptyState(bool filtered)
{
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 10);
    column->addWidget(
        MaterialIcons::label(filtered ? QStringLiteral("search_off") : QStringLiteral("devices"),
                             36, AppPalette::brandBlue),
        0, Qt::AlignHCenter);
    QLabel *title = OfficeDetailParts::text(filtered ? QStringLiteral("No matching devices")
                                                     : QStringLiteral("No devices registered yet"),
                                            17, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("emptyTitleLabel"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel *text = OfficeDetailParts::text(
        filtered ? QStringLiteral("Try a different search or filter.")
                 : QStringLiteral("Generate a setup code to register a shared tablet or phone."),
        AppType::label, AppWeight::regular, AppPalette::slate);
    text->setObjectName(QStringLiteral("emptyTextLabel"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    if (!filtered) {
        QPushButton *setup = _setupCodeButton();
        setup->setObjectName(QStringLiteral("emptySetupCodeButton"));
        column->addWidget(setup, 0, Qt::AlignHCenter);
    }
    auto *card = new OfficeHubSurfaceCard(inner, QMargins(24, 28, 24, 28), false, 20);
    card->setObjectName(QStringLiteral("devicesEmptyState"));
    return card;
}

QWidget *OfficeDevicesScreen::_devicesTable(const QList<CompanyDevice> &devices)
{
    QList<OfficeWeightedTableRow *> rows;
    for (const CompanyDevice &device : devices)
        rows.append(_devicesTableRow(device));
    return officeRecordTable(odvs::devicesColumns(), rows, QStringLiteral("devicesTable"),
                             OfficeRecordTableSurface::adminHub);
}

// Builds one row for the table layout; _deviceRow() builds the same device's row for the list
// layout. Both carry the device's id as a property and share the actions menu, so a change to one
// usually concerns the other.
OfficeWeightedTableRow *OfficeDevicesScreen::_devicesTableRow(const CompanyDevice &device)
{
    auto *name = new OfficeTableTextCell(device.friendlyName);
    name->setObjectName(QStringLiteral("deviceNameLabel"));
    name->setCutsWithEllipsis(true);
    name->setFont(OfficeFonts::font(AppType::body, AppWeight::semiBold));
    auto *mode = new OfficeTableTextCell(odvp::modeLabel(device.mode));
    mode->setObjectName(QStringLiteral("deviceModeLabel"));
    auto *seen = new OfficeTableTextCell(odvp::format(device.lastSeenAt));
    seen->setObjectName(QStringLiteral("deviceLastSeenLabel"));
    OfficeWeightedTableRow::Options options;
    options.tint = odvs::deviceRowTint(device);
    auto *row = new OfficeWeightedTableRow(
        odvs::devicesColumns(),
        {name, mode, odvs::deviceStatusLabel(device.active), seen, _deviceActionsMenu(device)},
        options);
    row->setObjectName(QStringLiteral("deviceRow"));
    row->setProperty("deviceId", device.id);
    // Rows without a tint get no such property at all, rather than one holding an invalid colour.
    if (options.tint.isValid())
        row->setProperty("tint", options.tint);
    return row;
}

QWidget *OfficeDevicesScreen::_deviceRow(const CompanyDevice &device)
{
    QWidget *content
        = OfficeListPage::rowContent(QStringLiteral("deviceRow"), device.friendlyName,
                                     {odvp::rowLine(device)}, {_deviceActionsMenu(device)});
    content->setProperty("deviceId", device.id);
    content->setProperty("tint", odvs::deviceRowTint(device));
    // rowContent() names its labels after the prefix given to it. The title is renamed to match
    // the table's name label, so the device name is found under one object name in both layouts.
    if (auto *name = content->findChild<QLabel *>(QStringLiteral("deviceRowTitle")))
        name->setObjectName(QStringLiteral("deviceNameLabel"));
    if (auto *line = content->findChild<QLabel *>(QStringLiteral("deviceRowLine")))
        line->setObjectName(QStringLiteral("deviceRowLineLabel"));
    // Only shared devices get the tablet icon; every other mode shows a phone.
    const bool shared = device.mode == DeviceUsageMode::shared;
    QLabel *tile = MaterialIcons::label(shared ? QStringLiteral("tablet_android")
                                               : QStringLiteral("smartphone"),
                                        22, AppPalette::brandBlue);
    tile->setObjectName(QStringLiteral("deviceIconTile"));
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("QLabel#deviceIconTile { background: %1; border-radius: 12px; "
                       "color: %2; }")
            .arg(AppPalette::css(AppPalette::paleBlue), AppPalette::css(AppPalette::brandBlue)));
    // Index 0 puts the icon before the text. The cast is unchecked and relies on rowContent()
    // laying its content out in a box layout.
    static_cast<QBoxLayout *>(content->layout())->insertWidget(0, tile, 0, Qt::AlignVCenter);
    return content;
}

QWidget *OfficeDevicesScreen::_deviceActionsMenu(const CompanyDevice &device)
{
    using Action = QCoro::Task<> (OfficeDevicesScreen::*)(CompanyDevice);
    // run() turns a member coroutine into a menu callback. Each callback holds its own copy of the
    // device, because a reload can replace m_devices while the menu is still there. The context
    // string goes with the detached task.
    const auto run = [this, device](Action action, const char *context) {
        return [this, device, action, context] {
            platform::runDetached((this->*action)(device), QString::fromLatin1(context));
        };
    };
    return OfficeAdminTable::actionsButton(
        QStringLiteral("deviceActionsButton"), QStringLiteral("Device actions"),
        QStringLiteral("Actions for ") + device.friendlyName, QStringLiteral("deviceActionsMenu"),
        {{QStringLiteral("View activity"),
          run(&OfficeDevicesScreen::_showActivity, "device activity")},
         {QStringLiteral("Rename"), run(&OfficeDevicesScreen::_renameDevice, "rename device")},
         {odvp::toggleLabel(device.active),
          run(&OfficeDevicesScreen::_toggleActive, "toggle device")},
         {QStringLiteral("Delete"), run(&OfficeDevicesScreen::_deleteDevice, "delete device")}});
}

// Only shows the new code and does not reload the list.
QCoro::Task<> OfficeDevicesScreen::_generateSetupCode()
{
    QPointer<OfficeDevicesScreen> self(this);
    QString failure;
    DeviceSetupCode code;
    try {
        CompanyDeviceService service;
        code = co_await service.generateSetupCode();
    } catch (const std::exception &error) {
        failure = OfficeAdminTable::failureText(error);
    }
    if (!self)
        co_return;
    // Empty text stands for success here, so the text made for a caught error must not be empty.
    if (!failure.isEmpty()) {
        platform::ui::showTransientMessage(window(), failure);
        co_return;
    }
    co_await m_dialogs->message(QStringLiteral("Device setup code"), odvp::setupCodeText(code.code),
                                QStringLiteral("Close"));
}

// Shows the device as it was when its row was built; nothing is fetched for the dialog.
QCoro::Task<> OfficeDevicesScreen::_showActivity(CompanyDevice device)
{
    QPointer<OfficeDevicesScreen> self(this);
    // The dialog is a child of the screen and is deleted with it. The QPointer then turns null,
    // which is why it is tested after the wait, before deleteLater().
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("deviceActivityDialog"));
    dialog->setWindowTitle(device.friendlyName);
    auto *layout = new QVBoxLayout(dialog);
    // Window-modal dialogs show no title bar of their own on every platform.
    QLabel *heading = OfficeFonts::wrappedLabel(device.friendlyName, AppType::title,
                                                AppWeight::bold, AppPalette::ink);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    layout->addWidget(heading);
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Mode"), odvp::modeLabel(device.mode)},
        {QStringLiteral("Status"), odvp::statusLabel(device.active)},
        {QStringLiteral("Registered"), odvp::format(device.registeredAt)},
        {QStringLiteral("Last seen"), odvp::format(device.lastSeenAt)},
        {QStringLiteral("Last driver"), device.lastDriverName.value_or(QStringLiteral("—"))},
    };
    // Every row but the last gets a divider: with five rows, indexes 0 to 3 have one and index 4
    // has none.
    for (qsizetype index = 0; index < rows.size(); ++index)
        layout->addWidget(odvs::deviceDetailRow(rows.at(index).first, rows.at(index).second,
                                                index + 1 < rows.size()));
    auto *buttons = new QDialogButtonBox;
    // The reject role makes the button box emit rejected(), which is connected to the dialog's
    // reject() below and so ends the wait.
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(buttons, &QDialogButtonBox::rejected, dialog.data(), &QDialog::reject);
    layout->addWidget(buttons);
    dialog->setMinimumWidth(360);
    co_await platform::ui::openAndAwait(dialog);
    if (dialog)
        dialog->deleteLater();
}

// The device is taken by value because the coroutine is suspended while the prompt is open, and a
// reference into the list might not outlive a reload.
QCoro::Task<> OfficeDevicesScreen::_renameDevice(CompanyDevice device)
{
    QPointer<OfficeDevicesScreen> self(this);
    platform::ui::TextPromptRequest request;
    request.title = QStringLiteral("Rename device");
    request.label = QStringLiteral("Friendly name");
    request.text = device.friendlyName;
    request.confirmLabel = QStringLiteral("Save");
    const std::optional<QString> typed = co_await m_dialogs->promptText(std::move(request));
    // No text means the prompt was cancelled, and nothing is sent. Nor is anything sent if the
    // screen was closed in the meantime.
    if (!self || !typed)
        co_return;
    CompanyDeviceService service;
    // If the service throws, the coroutine ends here and the refresh below is skipped, so the list
    // keeps showing the old name.
    co_await service.renameDevice(device.id, typed->trimmed());
    if (!self)
        co_return;
    co_await _refresh();
}

// Sends the opposite of the state held in the copied device, which is the state the menu label was
// made from: an active device is sent false. It asks no confirmation, unlike deleting.
QCoro::Task<> OfficeDevicesScreen::_toggleActive(CompanyDevice device)
{
    QPointer<OfficeDevicesScreen> self(this);
    CompanyDeviceService service;
    co_await service.setDeviceActive(device.id, !device.active);
    if (!self)
        co_return;
    co_await _refresh();
}

QCoro::Task<> OfficeDevicesScreen::_deleteDevice(CompanyDevice device)
{
    QPointer<OfficeDevicesScreen> self(this);
    platform::ui::ConfirmRequest request;
    request.title = QStringLiteral("Delete device?");
    request.text = odvp::deleteQuestion(device);
    request.confirmLabel = QStringLiteral("Delete");
    request.confirmStyle = platform::ui::DialogActionStyle::destructive;
    const bool confirmed = co_await m_dialogs->confirm(std::move(request));
    // The deletion goes ahead only on a clear yes while the screen still exists; closing the
    // screen with the question open deletes nothing.
    if (!self || !confirmed)
        co_return;
    CompanyDeviceService service;
    co_await service.deleteDevice(device.id);
    if (!self)
        co_return;
    // The row is not removed by hand. The list is fetched again, so it shows what the service now
    // holds, including changes made elsewhere.
    co_await _refresh();
}
