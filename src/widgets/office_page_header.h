#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class OfficeOverlayPage;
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

// The one header of office pages: an optional leading control, the headline and a right-aligned
// row of actions, in the look its variant gives. The on-brand flag, when not given, follows the
// variant (the shell's ground for a page: white on the band in compact layouts).
class OfficePageHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficePageHeader)

public:
    enum class Variant {
        // Dark on the workspace, or white on the band where the shell lays its pages on it.
        page,
        // Dark on the workspace in the wide form; the compact form follows the shell's ground
        // and gives the actions a row of their own (the communications pages).
        wideOnWorkspace,
        // An editor page's: always on the workspace, its own leading button first among the
        // actions ("Close" for a full-screen dialog page, "Back" otherwise), which ends the
        // page with nothing; the compact form gives the actions a row of their own.
        editor,
    };

    struct Options
    {
        QString title;
        QString subtitle;
        QList<QWidget *> actions;
        QWidget *leading = nullptr;
        bool gapBeforeActions = false;
        std::optional<bool> onBrand;
        Variant variant = Variant::page;
        // The compact form of the wide-on-workspace and editor variants.
        bool compact = false;
        // The page the editor variant's leading button ends.
        OfficeOverlayPage *editorPage = nullptr;
    };

    explicit OfficePageHeader(Options options, QWidget *parent = nullptr);
    ~OfficePageHeader() override;

    bool isOnBrand() const { return m_onBrand; }
    // The editor variant's leading button; null for the other variants.
    QPushButton *editorLeadingButton() const { return m_editorLeading; }

private:
    bool m_onBrand = false;
    QPushButton *m_editorLeading = nullptr;
};
