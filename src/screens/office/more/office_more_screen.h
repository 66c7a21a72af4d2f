#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/office_hub_links.h"

class QVBoxLayout;

// The office's overflow page ("/office/more"): links to every office area the compact shell's
// navigation leaves out, and, for an account that may be driver and office on this device, the
// switch to the other app.
class OfficeMoreScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeMoreScreen)

public:
    struct Group
    {
        QString title;
        QList<OfficeHubEntry> entries;
    };

    explicit OfficeMoreScreen(QWidget *parent = nullptr);
    ~OfficeMoreScreen() override;

    // The link groups, in the order shown.
    static const QList<Group> &groups();

private:
    // Shows or hides the app switch as the session now allows.
    void refreshAppSwitch();

    QVBoxLayout *m_switchHolder = nullptr;
    QWidget *m_switchSection = nullptr;
};
