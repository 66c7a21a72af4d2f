#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

// The back control of an office page opened from another: a text button "Back" with a back
// arrow that leaves the page as the system back does (OfficeNavigation::back), so it returns to
// the page it came from. Escape and Alt+Left press it.
QPushButton *officeBackButton(QWidget *parent = nullptr);

// The headline of an office page: dark on the workspace, or white on the brand band.
class OfficeHubPremiumHeadline final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHubPremiumHeadline)

public:
    OfficeHubPremiumHeadline(const QString &title, const QString &subtitle, bool onBrand,
                             QWidget *parent = nullptr);
    ~OfficeHubPremiumHeadline() override;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowWidth() const;
    void arrange(bool inRow);

    QBoxLayout *m_layout = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    bool m_wide = false;
    bool m_inRow = true;
};

// A page header: an optional leading control, the headline and a right-aligned row of actions.
// The on-brand flag, when not given, follows the shell (white on the band in compact layouts).
class OfficePremiumPageHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficePremiumPageHeader)

public:
    struct Options
    {
        QString title;
        QString subtitle;
        QList<QWidget *> actions;
        QWidget *leading = nullptr;
        bool gapBeforeActions = false;
        std::optional<bool> onBrand;
    };

    explicit OfficePremiumPageHeader(Options options, QWidget *parent = nullptr);
    ~OfficePremiumPageHeader() override;

    bool isOnBrand() const { return m_onBrand; }

private:
    bool m_onBrand = false;
};
