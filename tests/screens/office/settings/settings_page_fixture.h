#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "screens/office/company_admin/company_admin_pages_fixture.h"
#include "screens/office/settings/office_settings_screen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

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
    template <typename W> W *find(const char *name) const
    {
        return page ? page->findChild<W *>(QLatin1String(name)) : nullptr;
    }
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
