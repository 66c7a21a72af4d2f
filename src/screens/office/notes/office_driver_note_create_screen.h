#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_note.h"
#include "platform/async/made_on_use.h"
#include "workplace/app_user.h"

class DriverNoteService;
class OfficeBusyButton;
class QCheckBox;
class QComboBox;
class QCompleter;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;
class QToolButton;

// "/office/driver-notes/create": a new confidential note about a driver (driver, type, optional
// category, title, body, priority, follow-up). The driver is chosen from the workplace's active
// drivers by name, never typed as an id. A save lands on the new note's page; a refused one
// keeps what was typed and goes to the app's failure handling, which shows its sentence.
class OfficeDriverNoteCreateScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverNoteCreateScreen)

public:
    // The driver id the route's "driverId" gave, if any.
    explicit OfficeDriverNoteCreateScreen(std::optional<QString> driverId,
                                          QWidget *parent = nullptr);
    ~OfficeDriverNoteCreateScreen() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString> &selectedCategoryId() const { return m_categoryId; }
    // Picks the category as a suggestion would.
    void pickCategory(const QString &name);

Q_SIGNALS:
    void loadSettled();
    // A save ended, well or not.
    void saveSettled();

private:
    QCoro::Task<> load();
    QCoro::Task<> save();
    void buildForm();
    void refreshSuggestions();

    platform::MadeOnUse<DriverNoteService> m_service;
    QString m_initialDriverId;
    QList<DriverNoteType> m_types;
    QList<DriverNoteCategory> m_categories;
    QList<AppUser> m_users;
    std::optional<QString> m_categoryId;
    bool m_loading = true;
    bool m_saving = false;
    QWidget *m_body = nullptr;
    OfficeBusyButton *m_save = nullptr;
    QWidget *m_header = nullptr;
    QComboBox *m_driver = nullptr;
    QLineEdit *m_category = nullptr;
    QToolButton *m_clearCategory = nullptr;
    QCompleter *m_completer = nullptr;
    QStringListModel *m_suggestions = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_priority = nullptr;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_bodyText = nullptr;
    QCheckBox *m_followUp = nullptr;
};
