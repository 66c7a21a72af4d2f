/*
 * Lets the office write a new note about a driver and save it. The constructor puts up a loading
 * card and starts load(), which fetches types, categories and users, then replaces the card with
 * the form from buildForm() or with an error card. The form's widget pointers are null until then,
 * which save() checks before reading them. The category is typed text with suggestions, but a save
 * sends m_categoryId, so typing, picking and clearing each have to update that id along with the
 * text. A successful save navigates to the new note.
 */
#include "screens/office/notes/office_driver_note_create_screen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/driver_note_service.h"
#include "documents/office_notes_presentation.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_busy_button.h"
#include "widgets/office_layouts.h"
#include "widgets/office_notes_chrome.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/user_service.h"

namespace {

namespace NoteCreateRules = OfficeNotesPresentation;

QLabel *noteCreateLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    label->setBuddy(buddy);
    return label;
}

// The completer's list is a window of its own, and a window system may leave it, or make it
// again, the active window once it has closed: the next click on the form then only makes the
// form active again, the field under the pointer does not take the keyboard, and what is typed
// next lands in the category. A closed list never stays the active window.
class NoteCreateListCloseWatch final : public QObject
{
public:
    // The list becomes the parent, so the watch is destroyed with it and nobody has to keep a
    // pointer. Both widgets are held as QPointer because either may go before a queued call runs.
    NoteCreateListCloseWatch(QWidget *list, QWidget *form)
        : QObject(list)
        , m_list(list)
        , m_form(form)
    {
        list->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Two moments matter: the list being hidden, and an already hidden list being made the
        // active window afterwards.
        const bool closing = event->type() == QEvent::Hide;
        const bool activatedClosed
            = event->type() == QEvent::WindowActivate && m_list && !m_list->isVisible();
        if (closing || activatedClosed) {
            // The call is queued so that it looks at the windows after the current event has been
            // dealt with. With this as its context, it is dropped if the watch is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [list = m_list, form = m_form] {
                    // Everything is tested again because things may have changed since queuing:
                    // the list may have reopened, in which case taking activation away would
                    // disturb it, or the page may have been hidden.
                    if (form && form->isVisible() && list && !list->isVisible()
                        && QApplication::activeWindow() != form->window())
                        form->window()->activateWindow();
                },
                Qt::QueuedConnection);
        }
        // The base filter returns false, so the list still receives the event; the watch only
        // observes.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_form;
};

// Stacks the fields top to bottom, each under its label. An empty label adds none, for a row that
// brings its own, as the follow-up row does.
QWidget *noteCreateCard(const QList<std::pair<QString, QWidget *>> &fields,
                        const QString &objectName)
{
    auto *content = new QWidget;
    auto *column = OfficeLayouts::column(content, 6);
    for (const auto &[label, field] : fields) {
        if (!label.isEmpty())
            column->addWidget(noteCreateLabel(label, field));
        column->addWidget(field);
        column->addSpacing(6);
    }
    // The stretch takes up spare height, so the fields stay at the top when the card is made
    // taller than they need.
    column->addStretch(1);
    auto *card = new OfficeHubSurfaceCard(content, QMargins(16, 16, 16, 16), false, 20);
    card->setObjectName(objectName);
    return card;
}

} // namespace

// A route without a driver id is stored as an empty string, and the form then starts without a
// chosen driver.
OfficeDriverNoteCreateScreen::OfficeDriverNoteCreateScreen(std::optional<QString> driverId,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_initialDriverId(driverId.value_or(QString()))
{
    setObjectName(QStringLiteral("officeDriverNoteCreate"));
    m_save = new OfficeBusyButton(QStringLiteral("Save"), QStringLiteral("save"),
                                  OfficeBusyButton::Variant::filled);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAccessibleName(QStringLiteral("Save"));
    // Save stays hidden until load() has built the form, and for good if the load fails.
    m_save->hide();
    connect(m_save, &QPushButton::clicked, this,
            [this] { platform::runDetached(save(), QStringLiteral("driver note save")); });
    m_header
        = officeNotesPageHeader(QStringLiteral("Create driver note"),
                                QStringLiteral("Confidential office-only record"), {m_save}, this);
    // Only this widget's content is swapped when the load ends; the header above it stays. Its
    // column layout is what load() and buildForm() later cast back to QVBoxLayout.
    m_body = new QWidget;
    auto *bodyLayout = OfficeLayouts::column(m_body);
    bodyLayout->addWidget(
        new AsyncStateCard(QStringLiteral("hourglass_empty"), QStringLiteral("Loading…"), true));
    OfficeScaffold::Options scaffold;
    scaffold.children = {m_header, m_body};
    OfficeScaffold::fill(this, std::move(scaffold));
    // A QCoro task begins running at once, before the first wait, so this comes after every widget
    // that load() touches has been made.
    platform::runDetached(load(), QStringLiteral("driver note form load"));
}

OfficeDriverNoteCreateScreen::~OfficeDriverNoteCreateScreen() = default;

QCoro::Task<> OfficeDriverNoteCreateScreen::load()
{
    const QPointer<OfficeDriverNoteCreateScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = m_service.get();
    // Results are gathered in locals, because the page may be gone by the time they arrive;
    // members are written only after self has been checked.
    QList<DriverNoteType> types;
    QList<DriverNoteCategory> categories;
    QList<AppUser> users;
    std::optional<QString> failure;
    // The three requests run one after another, and the first to throw skips the rest. A form with
    // only some of its lists is never shown.
    try {
        types = co_await facade->listNoteTypes(false);
        categories = co_await facade->listCategories(false);
        UserService people;
        users = co_await people.getUsers();
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self)
        co_return;
    // Cleared on failure too. save() is then still held back by m_driver, which stays null without
    // a form.
    m_loading = false;
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    // takeAt() hands over the layout item, which must be deleted here, but the item does not own
    // its widget, so the loading card is retired separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    if (failure) {
        // Without its types the form cannot record a note: say why rather than load for ever.
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"), *failure);
        card->setObjectName(QStringLiteral("formErrorCard"));
        layout->addWidget(card);
        Q_EMIT loadSettled();
        co_return;
    }
    // buildForm() reads these members to fill its combo boxes and suggestions, so they must be in
    // place before the call.
    m_types = std::move(types);
    m_categories = std::move(categories);
    m_users = std::move(users);
    buildForm();
    m_save->show();
    Q_EMIT loadSettled();
}

void OfficeDriverNoteCreateScreen::buildForm()
{
    m_driver = new QComboBox;
    m_driver->setObjectName(QStringLiteral("driverCombo"));
    m_driver->setAccessibleName(QStringLiteral("Driver"));
    // This item carries no data, so its id reads as an empty string and save() refuses it.
    m_driver->addItem(QStringLiteral("Choose a driver"));
    for (const NoteCreateRules::OfficeNoteDriverChoice &choice :
         NoteCreateRules::driverChoices(m_users, m_initialDriverId))
        m_driver->addItem(choice.label, choice.id);
    // findData() gives -1 for an id that is not in the list, and max(0, -1) falls back to item 0,
    // "Choose a driver".
    m_driver->setCurrentIndex(std::max(0, m_driver->findData(m_initialDriverId.trimmed())));

    auto *categoryField = new QWidget;
    auto *categoryRow = OfficeLayouts::row(categoryField, 4);
    m_category = new QLineEdit;
    m_category->setObjectName(QStringLiteral("categoryEdit"));
    m_category->setAccessibleName(QStringLiteral("Category (optional)"));
    m_suggestions = new QStringListModel(this);
    m_completer = new QCompleter(m_suggestions, this);
    // The completer shows its model as it stands. Narrowing the list to the typed text is left to
    // refreshSuggestions(), so the two do not filter against each other.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_category->setCompleter(m_completer);
    new NoteCreateListCloseWatch(m_completer->popup(), this);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            &OfficeDriverNoteCreateScreen::pickCategory);
    // textEdited fires for the user's typing only, not for setText() or clear(). Each edit works
    // out again whether the held category still applies, and the clear button shows only while one
    // is held.
    connect(m_category, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_categoryId = NoteCreateRules::categoryAfterEdit(m_categoryId, text, m_categories);
        m_clearCategory->setVisible(m_categoryId.has_value());
        refreshSuggestions();
    });
    m_clearCategory = new QToolButton;
    m_clearCategory->setObjectName(QStringLiteral("clearCategoryButton"));
    m_clearCategory->setAccessibleName(QStringLiteral("Clear category"));
    m_clearCategory->setIcon(MaterialIcons::icon(QStringLiteral("close"), 18, AppPalette::slate));
    m_clearCategory->setAutoRaise(true);
    m_clearCategory->hide();
    // clear() does not raise textEdited, so the id, the button and the suggestions are all reset
    // by hand here. Without that, a save would still send the old category.
    connect(m_clearCategory, &QToolButton::clicked, this, [this] {
        m_category->clear();
        m_categoryId.reset();
        m_clearCategory->hide();
        refreshSuggestions();
    });
    categoryRow->addWidget(m_category, 1);
    categoryRow->addWidget(m_clearCategory);
    // Fills the list for the still empty field, so there are suggestions before the first key is
    // typed.
    refreshSuggestions();

    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("typeCombo"));
    m_type->setAccessibleName(QStringLiteral("Type"));
    // There is no placeholder, so the first type is preselected. With no types at all the current
    // data is invalid, and save() stops on that.
    for (const DriverNoteType &type : std::as_const(m_types))
        m_type->addItem(type.name, type.id);
    m_priority = new QComboBox;
    m_priority->setObjectName(QStringLiteral("priorityCombo"));
    m_priority->setAccessibleName(QStringLiteral("Priority"));
    // The enum is stored as an int, which both the preselection of normal below and the cast back
    // in save() rely on.
    for (const DriverNotePriority priority : NoteCreateRules::priorities())
        m_priority->addItem(NoteCreateRules::priorityLabel(priority), static_cast<int>(priority));
    m_priority->setCurrentIndex(m_priority->findData(static_cast<int>(DriverNotePriority::normal)));

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("titleEdit"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_bodyText = new QPlainTextEdit;
    m_bodyText->setObjectName(QStringLiteral("bodyEdit"));
    m_bodyText->setAccessibleName(QStringLiteral("Body"));
    // Tab moves on to the next field instead of putting a tab character into the note.
    m_bodyText->setTabChangesFocus(true);
    // Sizes the text box from its font, between four and eight lines plus 16 pixels. A line
    // spacing of 18 gives 88 to 160 pixels.
    const int line = m_bodyText->fontMetrics().lineSpacing();
    m_bodyText->setMinimumHeight(line * 4 + 16);
    m_bodyText->setMaximumHeight(line * 8 + 16);
    auto *followUpRow = new QWidget;
    auto *followUpLayout = OfficeLayouts::row(followUpRow);
    m_followUp = new QCheckBox;
    m_followUp->setObjectName(QStringLiteral("followUpSwitch"));
    m_followUp->setAccessibleName(QStringLiteral("Requires follow-up"));
    auto *followUpLabel = new QLabel(QStringLiteral("Requires follow-up"));
    OfficeFonts::apply(followUpLabel, AppType::body, AppWeight::regular, AppPalette::ink);
    followUpLabel->setBuddy(m_followUp);
    followUpLayout->addWidget(followUpLabel, 1);
    followUpLayout->addWidget(m_followUp);

    QWidget *left = noteCreateCard({{QStringLiteral("Driver"), m_driver},
                                    {QStringLiteral("Category (optional)"), categoryField},
                                    {QStringLiteral("Type"), m_type},
                                    {QStringLiteral("Priority"), m_priority}},
                                   QStringLiteral("noteFieldsCard"));
    QWidget *right = noteCreateCard({{QStringLiteral("Title"), m_title},
                                     {QStringLiteral("Body"), m_bodyText},
                                     {QString(), followUpRow}},
                                    QStringLiteral("noteTextCard"));
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    layout->addWidget(officeNotesDesktopColumns(left, right));
    layout->addStretch(1);
    m_driver->setFocus();
}

// Replaces the whole suggestion list with the names that suit the current text. m_suggestions must
// exist before the first call.
void OfficeDriverNoteCreateScreen::refreshSuggestions()
{
    QStringList names;
    for (const DriverNoteCategory &category : NoteCreateRules::categorySuggestions(
             m_categories, m_category ? m_category->text() : QString()))
        names.append(category.name);
    m_suggestions->setStringList(names);
}

// Needs the exact name, case included; the first category with that name wins and an unknown name
// changes nothing. Before the load lands m_categories is empty, so the loop never reaches the
// widgets, which are still null then.
void OfficeDriverNoteCreateScreen::pickCategory(const QString &name)
{
    for (const DriverNoteCategory &category : std::as_const(m_categories)) {
        if (category.name == name) {
            m_categoryId = category.id;
            // setText() does not raise textEdited, so the id set just above is not worked out
            // again from the text.
            m_category->setText(category.name);
            m_clearCategory->show();
            return;
        }
    }
}

QCoro::Task<> OfficeDriverNoteCreateScreen::save()
{
    // Stops a save before the form exists, after a failed load, and while another save is running,
    // so a second click cannot send the note twice.
    if (m_loading || m_saving || !m_driver)
        co_return;
    const QString driverId = m_driver->currentData().toString();
    const QVariant typeId = m_type->currentData();
    // Without a driver or a type there is nothing to record; the form stays as it is.
    if (driverId.isEmpty() || !typeId.isValid())
        co_return;
    const QPointer<OfficeDriverNoteCreateScreen> self = this;
    const std::shared_ptr<DriverNoteService> facade = m_service.get();
    // All values are read before the wait, so what is typed while the save runs does not change
    // what is sent, and no widget is needed to finish the request.
    const QString body = m_bodyText->toPlainText().trimmed();
    const QString title = m_title->text().trimmed();
    // The id is sent, not the text in the field; without a held category it is empty.
    const std::optional<QString> category = m_categoryId;
    const auto priority = static_cast<DriverNotePriority>(m_priority->currentData().toInt());
    const bool followUp = m_followUp->isChecked();
    m_saving = true;
    m_save->setBusy(true);
    // Kept until the button has been released and saveSettled() has gone out, then rethrown to
    // runDetached().
    std::exception_ptr failure;
    DriverNote note;
    try {
        note = co_await facade->upsertNote(body, category, driverId, typeId.toString(), priority,
                                           followUp, title);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the page gone there is no state to restore and no navigation, but a failure is still
    // passed on.
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    // Cleared on both outcomes, so a refused note can be corrected and sent again from the same
    // form.
    m_saving = false;
    m_save->setBusy(false);
    Q_EMIT saveSettled();
    if (failure)
        std::rethrow_exception(failure);
    // Reached only after a successful save, with the id the service returned. From the signal on,
    // only locals are used.
    OfficeNavigation::go(AppRoutes::officeDriverNote(note.id));
}
