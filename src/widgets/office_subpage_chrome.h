#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/time/date_time.h"

class QAbstractButton;
class QCheckBox;
class OfficeSplit;

// The layout kit of the settings, compliance and availability subpages. The three families look
// alike and differ in a few settled details (label widths, section heads, trailing buttons).
enum class OfficeSubpageFamily { settings, compliance, availability };

// The page header of a subpage: the shared office page header, on the brand band only in
// compact layouts, with a gap before the actions when compact or under desktop chrome.
QWidget *officeSubpageHeader(const QString &title, const QString &subtitle,
                             const QList<QWidget *> &actions, bool compact, bool desktop,
                             QWidget *parent = nullptr);

// A titled card. Settings sections may carry a subtitle and a trailing icon button; compliance
// sections draw their title on a pale band.
class OfficeSubpageSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeSubpageSection)

public:
    struct Options
    {
        OfficeSubpageFamily family = OfficeSubpageFamily::settings;
        QString title;
        QString subtitle; // settings only
        QWidget *child = nullptr;
        QMargins childPadding;
        QAbstractButton *trailing = nullptr; // settings only
    };

    explicit OfficeSubpageSection(Options options, QWidget *parent = nullptr);
    ~OfficeSubpageSection() override;
};

// A label and its value: the label column is 150 wide (160 on availability pages).
class OfficeFactRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeFactRow)

public:
    struct Options
    {
        OfficeSubpageFamily family = OfficeSubpageFamily::settings;
        QString label;
        QString value;
        bool divider = true;
        bool roomy = false;
        std::optional<QColor> valueColor; // settings only
        QAbstractButton *trailing = nullptr; // availability only
    };

    explicit OfficeFactRow(Options options, QWidget *parent = nullptr);
    ~OfficeFactRow() override;

    static int labelWidth(OfficeSubpageFamily family);
};

// A titled switch (compliance: with an optional subtitle and always a divider).
class OfficeSwitchRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeSwitchRow)

public:
    struct Options
    {
        OfficeSubpageFamily family = OfficeSubpageFamily::compliance;
        QString title;
        QString subtitle;
        bool value = false;
        std::function<void(bool)> onChanged;
        bool divider = true;
        bool roomy = false;
    };

    explicit OfficeSwitchRow(Options options, QWidget *parent = nullptr);
    ~OfficeSwitchRow() override;

    QCheckBox *toggle() const { return m_toggle; }

private:
    QCheckBox *m_toggle;
};

// Two equal halves 12 apart, aligned at the top; each half stacks its views 12 apart. The desktop
// build always shows the two halves (a narrow window scrolls sideways to them, an OfficeSplit's
// rule); on a phone the right half goes under the left.
class OfficeDesktopColumns final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDesktopColumns)

public:
    OfficeDesktopColumns(const QList<QWidget *> &left, const QList<QWidget *> &right,
                         QWidget *parent = nullptr);
    ~OfficeDesktopColumns() override;

    bool sideBySide() const;

private:
    OfficeSplit *m_split;
};

// YYYY-MM-DD of the value in its own time base (a UTC value gives its UTC date).
QString officeComplianceDateLabel(const platform::DateTime &value);
QString officeAvailabilityDateLabel(const platform::DateTime &value);
