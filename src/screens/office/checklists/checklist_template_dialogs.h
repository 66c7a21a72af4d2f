#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "checks/company_checklist_template.h"
#include "fleet/vehicle_type.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "Create checklist template": a name and one of the eleven built-in vehicle types, Bus first.
class CreateChecklistTemplateDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreateChecklistTemplateDialog)

public:
    explicit CreateChecklistTemplateDialog(QWidget *parent);
    ~CreateChecklistTemplateDialog() override;

    QString name() const;
    VehicleType vehicleType() const;

private:
    QLineEdit *m_name;
    QComboBox *m_type;
};

// "Add custom item": a title, a description of up to two lines and a category, "Company extras"
// first.
class AddCustomChecklistItemDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddCustomChecklistItemDialog)

public:
    explicit AddCustomChecklistItemDialog(QWidget *parent);
    ~AddCustomChecklistItemDialog() override;

    QString itemTitle() const;
    QString description() const;
    ChecklistItemCategory category() const;

private:
    QLineEdit *m_title;
    QPlainTextEdit *m_description;
    QComboBox *m_category;
};

// The bold title a dialog shows at its top.
QLabel *checklistDialogHeading(const QString &text);

// Opens "Preview · <name>" over the parent, listing the enabled items in display order, and
// returns at once; the failure rules are listed too when asked for.
QDialog *showChecklistTemplatePreview(QWidget *parent, const CompanyChecklistTemplate &checklist,
                                      bool withFailureRules);
