/*
 * Loads the categories a notice can be filed under, then shows a form that saves a draft and gives
 * way to the draft's own page. The constructor shows a busy bar and starts loadCategories(), which
 * ends in the form or in an error sentence; framed() puts each of these under the same header.
 * showForm() keeps pointers to the inputs in members for _saveDraft() to read, so saving works
 * only once the form is there. m_saving lets one save run at a time, and m_storedDraftId carries a
 * draft's id from a failed save to the next try.
 */
#include "screens/office/announcements/office_announcement_create_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "comms/announcement_repository.h"
#include "comms/announcement_service.h"
#include "platform/async/detached.h"
#include "widgets/office_comms_chrome.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_style.h"

namespace {

const QString kCreateNoCategories
    = QStringLiteral("No announcement categories are set up yet. Add a category first, then try "
                     "again.");

// The filled look the theme gives one-line fields, for the other inputs of the form.
QString createInputStyle(const char *type)
{
    // For a text area the last rule wins over the padding in the first, giving 6px 10px instead of
    // 0 14px, since style sheet rules of equal weight are settled by their order. Moved to the
    // front, it would lose.
    return QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: "
                          "16px; min-height: 44px; padding: 0 14px; }"
                          "%1:focus { border: 2px solid %5; }"
                          "QComboBox::drop-down { border: none; width: 32px; }"
                          "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                          "QPlainTextEdit { padding: 6px 10px; }")
        .arg(QString::fromLatin1(type), AppPalette::css(AppPalette::paleBlue),
             AppPalette::css(AppPalette::ink), AppPalette::css(AppPalette::borderBlue),
             AppPalette::css(AppPalette::brandBlue));
}

QWidget *createFormField(const QString &label, QWidget *control)
{
    auto *field = new QWidget;
    auto *column = OfficeLayouts::column(field, 6);
    auto *caption = new QLabel(label);
    caption->setBuddy(control);
    officeCommsStyleText(caption, AppType::caption, AppWeight::semiBold, AppPalette::slate);
    column->addWidget(caption);
    column->addWidget(control);
    return field;
}

QWidget *createColumn(const QList<QWidget *> &views)
{
    auto *half = new QWidget;
    auto *column = OfficeLayouts::column(half, 12);
    for (QWidget *view : views)
        column->addWidget(view);
    // Keeps the fields at the top when the other column is taller.
    column->addStretch(1);
    return half;
}

} // namespace

OfficeAnnouncementCreateScreen::OfficeAnnouncementCreateScreen(platform::Router *router,
                                                               QWidget *parent)
    : OfficeAnnouncementPage(router, parent)
{
    setObjectName(QStringLiteral("officeAnnouncementCreateScreen"));
    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("categoriesProgress"));
    // A minimum and maximum of 0 make Qt show a busy bar, as the length of the read is unknown.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    setContent(framed(progress));
    // Started after setContent(), because the task runs at once up to its first suspension and the
    // bar must not replace a form that is already up.
    platform::runDetached(loadCategories(), QStringLiteral("announcement categories"));
}

OfficeAnnouncementCreateScreen::~OfficeAnnouncementCreateScreen() = default;

QCoro::Task<> OfficeAnnouncementCreateScreen::loadCategories()
{
    QPointer<OfficeAnnouncementCreateScreen> alive(this);
    std::optional<QList<AnnouncementCategory>> categories;
    QString failure;
    try {
        // Unlike the categories screen, this passes false, which leaves inactive categories out of
        // the choice.
        categories = co_await service().listCategories(false);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!alive)
        co_return;
    // An empty list counts as success too; showForm() answers it with its own sentence.
    if (categories)
        showForm(*categories);
    else
        showCategoriesFailure(failure);
}

void OfficeAnnouncementCreateScreen::showCategoriesFailure(const QString &sentence)
{
    auto *text = new QLabel(sentence);
    text->setObjectName(QStringLiteral("categoriesErrorLabel"));
    text->setWordWrap(true);
    officeCommsStyleText(text, AppType::body, AppWeight::regular, AppPalette::red);
    setContent(framed(text));
}

QWidget *OfficeAnnouncementCreateScreen::framed(QWidget *sectionContent)
{
    auto *page = new QWidget;
    auto *pageColumn = OfficeLayouts::column(page, 0);
    OfficePageHeader::Options header;
    header.variant = OfficePageHeader::Variant::wideOnWorkspace;
    header.title = QStringLiteral("Create announcement");
    header.subtitle = QStringLiteral("Draft a notice for selected drivers");
    header.compact = !wideLayout();
    pageColumn->addWidget(new OfficePageHeader(std::move(header), this));
    // Closer under the compact layout of a phone-sized window.
    pageColumn->addSpacing(wideLayout() ? 16 : 12);
    pageColumn->addWidget(
        new OfficeCommsSection(QStringLiteral("Announcement"), sectionContent, {16, 16, 16, 16}));
    pageColumn->addStretch(1);
    return page;
}

void OfficeAnnouncementCreateScreen::showForm(const QList<AnnouncementCategory> &categories)
{
    // Without a category there is nothing to file the draft under, so no input or button is made
    // and the member pointers are not set.
    if (categories.isEmpty()) {
        auto *text = new QLabel(kCreateNoCategories);
        text->setObjectName(QStringLiteral("noCategoriesLabel"));
        text->setWordWrap(true);
        officeCommsStyleText(text, AppType::body, AppWeight::regular, AppPalette::ink);
        setContent(framed(text));
        return;
    }

    auto *category = new QComboBox;
    category->setObjectName(QStringLiteral("categoryCombo"));
    category->setAccessibleName(QStringLiteral("Category"));
    category->setProperty("key", QStringLiteral("office-announcement-category"));
    // The id travels as the item's data and _saveDraft() reads it back with currentData(), so two
    // categories of the same name stay distinct.
    for (const AnnouncementCategory &entry : categories)
        category->addItem(entry.name, entry.id);
    // The backend's first category until the user picks another.
    category->setCurrentIndex(0);
    category->setStyleSheet(createInputStyle("QComboBox"));
    // The theme draws no arrow of its own on a styled box: the icon font's chevron stands in.
    auto *chevron = new QHBoxLayout(category);
    chevron->setContentsMargins(0, 0, AppSpacing::md, 0);
    chevron->addStretch(1);
    QLabel *arrow = MaterialIcons::label(QStringLiteral("expand_more"), 22, AppPalette::slate);
    // Lets clicks on the icon through to the combo box beneath, which opens its list.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron->addWidget(arrow, 0, Qt::AlignVCenter);
    m_category = category;

    auto *title = new QLineEdit;
    title->setObjectName(QStringLiteral("titleEdit"));
    title->setAccessibleName(QStringLiteral("Title"));
    title->setProperty("key", QStringLiteral("office-announcement-title"));
    m_title = title;

    auto *message = new QPlainTextEdit;
    message->setObjectName(QStringLiteral("messageEdit"));
    message->setAccessibleName(QStringLiteral("Message"));
    message->setProperty("key", QStringLiteral("office-announcement-message"));
    message->setTabChangesFocus(true);
    message->setStyleSheet(createInputStyle("QPlainTextEdit"));
    const int line = message->fontMetrics().lineSpacing();
    // Room for eight lines of text. With a line spacing of 20 and a document margin of 4 that is
    // 160 + 8 + 4 = 172 pixels.
    message->setFixedHeight(8 * line + 2 * int(message->document()->documentMargin()) + 4);
    m_message = message;

    auto *acknowledgement = new QCheckBox(QStringLiteral("Requires acknowledgement"));
    acknowledgement->setObjectName(QStringLiteral("acknowledgementSwitch"));
    m_acknowledgement = acknowledgement;

    auto *form = new QWidget;
    auto *formColumn = OfficeLayouts::column(form, 12);
    QWidget *categoryField = createFormField(QStringLiteral("Category"), category);
    QWidget *titleField = createFormField(QStringLiteral("Title"), title);
    QWidget *messageField = createFormField(QStringLiteral("Message"), message);
    if (wideLayout()) {
        auto *columns = new QHBoxLayout;
        columns->setSpacing(AppSpacing::lg);
        columns->addWidget(createColumn({categoryField, titleField, acknowledgement}), 1);
        columns->addWidget(createColumn({messageField}), 1);
        formColumn->addLayout(columns);
    } else {
        // The cast gives the braced list one element type; it would not compile with a QCheckBox
        // pointer among QWidget pointers.
        for (QWidget *view :
             {categoryField, titleField, messageField, static_cast<QWidget *>(acknowledgement)})
            formColumn->addWidget(view);
    }

    auto *error = new QLabel;
    error->setObjectName(QStringLiteral("errorLabel"));
    error->setWordWrap(true);
    // A hidden widget takes no room in the layout, so the button moves down only when setError()
    // has something to say.
    error->setVisible(false);
    officeCommsStyleText(error, AppType::body, AppWeight::regular, AppPalette::red);
    m_error = error;
    formColumn->addWidget(error);

    auto *save
        = officeAnnouncementButton(QStringLiteral("Save draft"), QStringLiteral("saveDraftButton"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &OfficeAnnouncementCreateScreen::saveDraftClicked);
    connect(title, &QLineEdit::returnPressed, this,
            &OfficeAnnouncementCreateScreen::saveDraftClicked);
    m_save = save;
    formColumn->addWidget(save, 0, Qt::AlignLeft);
    setContent(framed(form));
}

// Title and message stay enabled during a save, so Enter in the title still reaches
// saveDraftClicked(); there m_saving, not the disabled button, turns it away.
void OfficeAnnouncementCreateScreen::setSaving(bool saving)
{
    m_saving = saving;
    if (m_save) {
        m_save->setEnabled(!saving);
        m_save->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save draft"));
    }
    if (m_category)
        m_category->setEnabled(!saving);
    if (m_acknowledgement)
        m_acknowledgement->setEnabled(!saving);
}

// An empty text hides the label, which is how _saveDraft() clears the last failure.
void OfficeAnnouncementCreateScreen::setError(const QString &text)
{
    if (!m_error)
        return;
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void OfficeAnnouncementCreateScreen::saveDraftClicked()
{
    if (m_saving)
        return;
    platform::runDetached(_saveDraft(), QStringLiteral("announcement draft"));
}

QCoro::Task<> OfficeAnnouncementCreateScreen::_saveDraft()
{
    if (!m_title || !m_message || !m_category || !m_acknowledgement)
        co_return;
    // Trimmed before the test, so a title of spaces alone counts as missing, and the service gets
    // the trimmed text.
    const QString title = m_title->text().trimmed();
    const QString body = m_message->toPlainText().trimmed();
    if (title.isEmpty() || body.isEmpty()) {
        setError(QStringLiteral("Title and message are required."));
        co_return;
    }
    // Nothing suspends between the m_saving test in saveDraftClicked() and here, so a second click
    // cannot start another save. The test for missing text comes first, because its early return
    // would otherwise leave the form locked.
    setSaving(true);
    setError({});
    const QString categoryId = m_category->currentData().toString();
    const bool requiresAcknowledgement = m_acknowledgement->isChecked();
    // Unset on the first try. If that try fails with an AnnouncementAudienceError carrying the id
    // "d1", the next click passes "d1" here, so the service is pointed at the draft it already
    // has.
    const std::optional<QString> storedDraftId = m_storedDraftId;
    QPointer<OfficeAnnouncementCreateScreen> alive(this);
    std::optional<AnnouncementDetail> saved;
    std::optional<QString> keptDraftId;
    QString failure;
    try {
        saved = co_await service().upsertDraft(body, categoryId, requiresAcknowledgement, title,
                                               storedDraftId);
    } catch (const AnnouncementAudienceError &error) {
        // This handler must stand before the one for std::exception: handlers are tried in order,
        // and the general one would lose the id. The id waits in a local because members may be
        // touched only after the alive test.
        keptDraftId = error.draftId();
        failure = UserFacingError::from(error);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!alive)
        co_return;
    if (saved) {
        // Saving stays on: this page gives its place to the draft's detail page.
        replace(AppRoutes::officeAnnouncement(saved->announcement.id));
        co_return;
    }
    // A failure without an id leaves an earlier one in place, so later tries still name the stored
    // draft.
    if (keptDraftId)
        m_storedDraftId = keptDraftId;
    setError(failure);
    setSaving(false);
}
