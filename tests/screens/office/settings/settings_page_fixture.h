#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "screens/office/company_admin/company_admin_pages_fixture.h"
#include "screens/office/settings/office_settings_screen.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace testsupport {

// The company settings page as the office shell shows it, over the signed-in local backend with
// Alpha Haulage's settings row; the desktop update card is left out unless a test makes it.
class SettingsPageFixture : public CompanyAdminPagesFixture
{
protected:
    void TearDown() override;

    // Replaces the company row with one holding these columns besides its id and name.
    void setCompany(const Json &columns);
    Json companyRow();
    // Opens the page and waits for its load.
    void open();
    // The page's widgets by object name; null when the page or the widget is missing.
    QWidget *widgetNamed(const char *name) const;
    QPushButton *buttonNamed(const char *name) const;
    QComboBox *comboNamed(const char *name) const;
    QLineEdit *lineEditNamed(const char *name) const;
    QLabel *labelNamed(const char *name) const;
    // The switch of a settings row.
    QCheckBox *toggle(const char *rowName) const;
    QString rowSubtitle(const char *rowName) const;
    void chooseInCombo(const char *name, const QString &itemText);
    void type(const char *name, const QString &text);
    // Presses "Save settings" and waits for the save to end.
    void save();
    // The PATCH requests sent to the companies table.
    qsizetype companyWrites();

    QPointer<OfficeSettingsScreen> page;
};

} // namespace testsupport
