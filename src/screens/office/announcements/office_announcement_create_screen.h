#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "comms/announcement.h"
#include "screens/office/announcements/office_announcement_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "/office/announcements/create": a category, a title, a message and whether drivers must
// acknowledge, saved as a draft for all active drivers; the page then gives its place to the
// new draft's detail page.
class OfficeAnnouncementCreateScreen final : public OfficeAnnouncementPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAnnouncementCreateScreen)

public:
    explicit OfficeAnnouncementCreateScreen(platform::Router *router = nullptr,
                                            QWidget *parent = nullptr);
    ~OfficeAnnouncementCreateScreen() override;

    bool isSaving() const { return m_saving; }

private:
    QCoro::Task<> loadCategories();
    void showCategoriesFailure(const QString &sentence);
    // The header and the "Announcement" section around what it holds.
    QWidget *framed(QWidget *sectionContent);
    void showForm(const QList<AnnouncementCategory> &categories);
    void setSaving(bool saving);
    void setError(const QString &text);
    void saveDraftClicked();
    QCoro::Task<> _saveDraft();

    bool m_saving = false;
    // A draft stored by an earlier save whose audience could not be set: saving again edits it.
    std::optional<QString> m_storedDraftId;
    QPointer<QComboBox> m_category;
    QPointer<QLineEdit> m_title;
    QPointer<QPlainTextEdit> m_message;
    QPointer<QCheckBox> m_acknowledgement;
    QPointer<QLabel> m_error;
    QPointer<QPushButton> m_save;
};
