#include "screens/office/devices/office_devices_screen.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "devices/company_device_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/plain_tool_tip.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_page_header.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace office_devices_screen_detail {

namespace P = OfficePalette;

QLabel *devicesLabel(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(P::css(color)));
    return label;
}

QFrame *devicesDivider()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("rowDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(P::css(P::borderBlue)));
    return line;
}

QString devicesFailureText(const std::exception &error)
{
    const auto *known = dynamic_cast<const platform::Error *>(&error);
    return known ? known->message() : QString::fromUtf8(error.what());
}

// Device, Mode, Status, Last seen, and the narrow actions column.
constexpr int kDeviceColumnStretch[] = {3, 2, 2, 2, 0};

QWidget *devicesRowOf(const QList<QWidget *> &cells)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 12, 10);
    layout->setSpacing(12);
    for (qsizetype index = 0; index < cells.size(); ++index) {
        QWidget *cell = cells.at(index);
        if (index == 4)
            cell->setFixedWidth(40);
        layout->addWidget(cell, kDeviceColumnStretch[index],
                          index == 4 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignVCenter);
    }
    return row;
}

QWidget *deviceStatusLabel(bool active)
{
    const QColor color = active ? P::green : P::red;
    auto *pill = new QLabel(OfficeDevicesPresentation::statusLabel(active));
    pill->setObjectName(QStringLiteral("deviceStatusLabel"));
    pill->setFont(OfficeFonts::font(12, QFont::DemiBold));
    pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                                       "border-radius: 11px; padding: 2px 10px; }")
                            .arg(P::css(color), P::css(P::statusBackground(color)),
                                 P::css(P::statusBorder(color))));
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pill);
    layout->addStretch(1);
    return cell;
}

QWidget *deviceDetailRow(const QString &label, const QString &value, bool divider)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("deviceDetailRow"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 8);
    QLabel *name = devicesLabel(label + QLatin1Char(':'), 13, QFont::DemiBold, P::slate);
    name->setFixedWidth(110);
    row->addWidget(name);
    QLabel *text = devicesLabel(value, 14, QFont::Normal, P::ink);
    text->setObjectName(QStringLiteral("deviceDetailValueLabel"));
    row->addWidget(text, 1);
    column->addLayout(row);
    if (divider)
        column->addWidget(devicesDivider());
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
    if (!m_dialogs)
        m_dialogs = &m_ownDialogs;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *head = new QHBoxLayout;
    head->addWidget(
        new OfficeHubPremiumHeadline(QStringLiteral("Devices"),
                                     QStringLiteral("Register and manage company devices."), false),
        1);
    QPushButton *setup = _setupCodeButton();
    setup->setObjectName(QStringLiteral("setupCodeButton"));
    head->addWidget(setup, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(head);
    layout->addWidget(_devicesToolbar());
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("devicesListArea"));
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    layout->addStretch(1);
    OfficeScaffold::Options scaffold;
    scaffold.children = {body};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold), this));
    auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reloadKey, &QShortcut::activated, this, &OfficeDevicesScreen::_reload);
    _reload();
}

OfficeDevicesScreen::~OfficeDevicesScreen() = default;

QPushButton *OfficeDevicesScreen::_setupCodeButton()
{
    auto *button
        = new QPushButton(MaterialIcons::icon(QStringLiteral("pin"), 18, OfficePalette::white),
                          QStringLiteral("Setup code"));
    button->setAccessibleName(QStringLiteral("Generate a device setup code"));
    connect(button, &QPushButton::clicked, this, [this] {
        platform::runDetached(_generateSetupCode(), QStringLiteral("device setup code"));
    });
    return button;
}

QWidget *OfficeDevicesScreen::_devicesToolbar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("deviceSearchEdit"));
    m_search->setPlaceholderText(QStringLiteral("Search devices"));
    m_search->setAccessibleName(QStringLiteral("Search devices"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), 18, OfficePalette::slate),
                        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        redraw();
    });
    row->addWidget(m_search, 1);
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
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
        chip->setProperty("deviceFilter", int(entry.filter));
        OfficeChips::applyChoiceStyle(chip);
        connect(chip, &QPushButton::clicked, this,
                [this, filter = entry.filter] { selectFilter(filter); });
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    chipRow->addStretch(1);
    row->addWidget(chips, 1);
    auto *card = new OfficeDashboardSurfaceCard(bar, QMargins(14, 12, 14, 12));
    card->setObjectName(QStringLiteral("devicesToolbar"));
    return card;
}

void OfficeDevicesScreen::selectFilter(OfficeDevicesPresentation::DeviceFilter filter)
{
    m_filter = filter;
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("deviceFilter").toInt() == int(filter));
    redraw();
}

void OfficeDevicesScreen::_reload()
{
    m_loading = true;
    redraw();
    platform::runDetached(load(m_loads.next()), QStringLiteral("devices list"));
}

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
    try {
        CompanyDeviceService service;
        devices = co_await service.listOfficeDevices();
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failed = failed;
    m_devices = failed ? QList<CompanyDevice>() : devices;
    redraw();
}

void OfficeDevicesScreen::redraw()
{
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    if (m_loading) {
        auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                        QStringLiteral("Loading devices…"), true);
        card->setObjectName(QStringLiteral("devicesLoadingCard"));
        m_listLayout->addWidget(card);
        return;
    }
    if (m_failed) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"),
                                        QStringLiteral("Unable to load devices."));
        card->setObjectName(QStringLiteral("devicesErrorCard"));
        m_listLayout->addWidget(card);
        return;
    }
    const QList<CompanyDevice> shown = odvp::filter(m_devices, m_query, m_filter);
    if (shown.isEmpty()) {
        m_listLayout->addWidget(_devicesEmptyState(odvp::isFiltered(m_query, m_filter)));
        return;
    }
    m_listLayout->addWidget(_devicesTable(shown));
}

QWidget *OfficeDevicesScreen::_devicesEmptyState(bool filtered)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        MaterialIcons::label(filtered ? QStringLiteral("search_off") : QStringLiteral("devices"),
                             36, OfficePalette::brandBlue),
        0, Qt::AlignHCenter);
    QLabel *title = odvs::devicesLabel(filtered ? QStringLiteral("No matching devices")
                                                : QStringLiteral("No devices registered yet"),
                                       17, QFont::Bold, OfficePalette::ink);
    title->setObjectName(QStringLiteral("emptyTitleLabel"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel *text = odvs::devicesLabel(
        filtered ? QStringLiteral("Try a different search or filter.")
                 : QStringLiteral("Generate a setup code to register a shared tablet or phone."),
        13, QFont::Normal, OfficePalette::slate);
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
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<QWidget *> heads;
    for (const char *head : {"Device", "Mode", "Status", "Last seen", ""})
        heads.append(odvs::devicesLabel(QString::fromLatin1(head), 12, QFont::DemiBold,
                                        OfficePalette::slate));
    QWidget *header = odvs::devicesRowOf(heads);
    header->setObjectName(QStringLiteral("devicesTableHeader"));
    layout->addWidget(header);
    layout->addWidget(odvs::devicesDivider());
    for (qsizetype index = 0; index < devices.size(); ++index)
        layout->addWidget(_devicesTableRow(devices.at(index), index + 1 < devices.size()));
    auto *card = new OfficeHubSurfaceCard(holder, QMargins(), false, 20);
    card->setObjectName(QStringLiteral("devicesTable"));
    return card;
}

QWidget *OfficeDevicesScreen::_devicesTableRow(const CompanyDevice &device, bool divider)
{
    QLabel *name = odvs::devicesLabel(device.friendlyName, 14, QFont::DemiBold, OfficePalette::ink);
    name->setObjectName(QStringLiteral("deviceNameLabel"));
    name->setWordWrap(false);
    name->setMinimumWidth(1);
    name->setToolTip(platform::ui::plainToolTip(device.friendlyName));
    QLabel *mode
        = odvs::devicesLabel(odvp::modeLabel(device.mode), 13, QFont::Normal, OfficePalette::ink);
    mode->setObjectName(QStringLiteral("deviceModeLabel"));
    QLabel *seen = odvs::devicesLabel(odvp::format(device.lastSeenAt), 13, QFont::Normal,
                                      OfficePalette::ink);
    seen->setObjectName(QStringLiteral("deviceLastSeenLabel"));
    QWidget *cells = odvs::devicesRowOf(
        {name, mode, odvs::deviceStatusLabel(device.active), seen, _deviceActionsMenu(device)});
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("deviceRow"));
    row->setProperty("deviceId", device.id);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cells);
    if (divider)
        column->addWidget(odvs::devicesDivider());
    if (const std::optional<quint32> tint = odvp::rowTint(device)) {
        const QColor color = QColor::fromRgba(*tint);
        row->setProperty("tint", color);
        row->setStyleSheet(
            QStringLiteral("#deviceRow { background: %1; }").arg(OfficePalette::css(color)));
    }
    return row;
}

QWidget *OfficeDevicesScreen::_deviceActionsMenu(const CompanyDevice &device)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("deviceActionsButton"));
    button->setIcon(MaterialIcons::icon(QStringLiteral("more_vert"), 20, OfficePalette::slate));
    button->setToolTip(QStringLiteral("Device actions"));
    button->setAccessibleName(QStringLiteral("Actions for ") + device.friendlyName);
    button->setAutoRaise(true);
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("deviceActionsMenu"));
    using Action = QCoro::Task<> (OfficeDevicesScreen::*)(CompanyDevice);
    const struct
    {
        QString label;
        Action action;
        const char *context;
    } entries[] = {
        {QStringLiteral("View activity"), &OfficeDevicesScreen::_showActivity, "device activity"},
        {QStringLiteral("Rename"), &OfficeDevicesScreen::_renameDevice, "rename device"},
        {odvp::toggleLabel(device.active), &OfficeDevicesScreen::_toggleActive, "toggle device"},
        {QStringLiteral("Delete"), &OfficeDevicesScreen::_deleteDevice, "delete device"},
    };
    for (const auto &entry : entries) {
        QAction *action = menu->addAction(entry.label);
        connect(action, &QAction::triggered, this,
                [this, run = entry.action, context = entry.context, device] {
                    platform::runDetached((this->*run)(device), QString::fromLatin1(context));
                });
    }
    // Shown without a nested event loop, so the page keeps running while it is open.
    connect(button, &QToolButton::clicked, menu,
            [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

QCoro::Task<> OfficeDevicesScreen::_generateSetupCode()
{
    QPointer<OfficeDevicesScreen> self(this);
    QString failure;
    DeviceSetupCode code;
    try {
        CompanyDeviceService service;
        code = co_await service.generateSetupCode();
    } catch (const std::exception &error) {
        failure = odvs::devicesFailureText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        platform::ui::showTransientMessage(window(), failure);
        co_return;
    }
    co_await m_dialogs->message(QStringLiteral("Device setup code"), odvp::setupCodeText(code.code),
                                QStringLiteral("Close"));
}

QCoro::Task<> OfficeDevicesScreen::_showActivity(CompanyDevice device)
{
    QPointer<OfficeDevicesScreen> self(this);
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("deviceActivityDialog"));
    dialog->setWindowTitle(device.friendlyName);
    auto *layout = new QVBoxLayout(dialog);
    // Window-modal dialogs show no title bar of their own on every platform.
    QLabel *heading
        = OfficeFonts::wrappedLabel(device.friendlyName, 20, QFont::Bold, OfficePalette::ink);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    layout->addWidget(heading);
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Mode"), odvp::modeLabel(device.mode)},
        {QStringLiteral("Status"), odvp::statusLabel(device.active)},
        {QStringLiteral("Registered"), odvp::format(device.registeredAt)},
        {QStringLiteral("Last seen"), odvp::format(device.lastSeenAt)},
        {QStringLiteral("Last driver"), device.lastDriverName.value_or(QStringLiteral("—"))},
    };
    for (qsizetype index = 0; index < rows.size(); ++index)
        layout->addWidget(odvs::deviceDetailRow(rows.at(index).first, rows.at(index).second,
                                                index + 1 < rows.size()));
    auto *buttons = new QDialogButtonBox;
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(buttons, &QDialogButtonBox::rejected, dialog.data(), &QDialog::reject);
    layout->addWidget(buttons);
    dialog->setMinimumWidth(360);
    co_await platform::ui::openAndAwait(dialog);
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<> OfficeDevicesScreen::_renameDevice(CompanyDevice device)
{
    QPointer<OfficeDevicesScreen> self(this);
    platform::ui::TextPromptRequest request;
    request.title = QStringLiteral("Rename device");
    request.label = QStringLiteral("Friendly name");
    request.text = device.friendlyName;
    request.confirmLabel = QStringLiteral("Save");
    const std::optional<QString> typed = co_await m_dialogs->promptText(std::move(request));
    if (!self || !typed)
        co_return;
    CompanyDeviceService service;
    co_await service.renameDevice(device.id, typed->trimmed());
    if (!self)
        co_return;
    co_await _refresh();
}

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
    if (!self || !confirmed)
        co_return;
    CompanyDeviceService service;
    co_await service.deleteDevice(device.id);
    if (!self)
        co_return;
    co_await _refresh();
}
