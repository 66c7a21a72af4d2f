#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class OfficeBusyButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The small views every card of the company settings page is drawn with.
namespace OfficeSettingsViews {

// An office card with the bold title, the grey subtitle under it and the children stretched to
// its width. Padding 16 (14 when compact); a padding of zero lets the rows run edge to edge, the
// title and subtitle keeping their own 16-pixel insets.
QWidget *sectionCard(const QString &objectName, const QString &title, const QString &subtitle,
                     const QList<QWidget *> &children, bool compact,
                     std::optional<int> padding = std::nullopt);

// Fills a card that writes on its own (job types, late reasons) with its section card and returns
// the layout of the section's content, which the card redraws as its load goes.
QVBoxLayout *hostSectionCard(QWidget *host, const QString &objectName, const QString &title,
                             const QString &subtitle, bool compact);

// A thin line under a row, indented from either end.
QFrame *divider(int startIndent = 0, int endIndent = 0);

// A titled switch: title and grey subtitle on the left, the switch on the right, a divider
// under it when asked. The switch reports the new value to the handler.
class SettingsSwitchRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsSwitchRow)

public:
    SettingsSwitchRow(const QString &objectName, const QString &title, const QString &subtitle,
                      bool value, std::function<void(bool)> onChanged, bool divider,
                      QWidget *parent = nullptr);
    ~SettingsSwitchRow() override;

    QCheckBox *toggle() const { return m_toggle; }
    // Shows the value without reporting it.
    void setValue(bool value);
    void setSubtitle(const QString &subtitle);
    QString subtitle() const;

private:
    QCheckBox *m_toggle;
    QLabel *m_subtitle;
};

// A tappable row: a 40 x 40 rounded icon tile tinted with the brand colour, the title and grey
// subtitle, and a chevron.
class SettingsLinkRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsLinkRow)

public:
    SettingsLinkRow(const QString &objectName, const QString &icon, const QString &title,
                    const QString &subtitle, std::function<void()> onTap,
                    QWidget *parent = nullptr);
    ~SettingsLinkRow() override;

    QString subtitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_subtitle;
};

// "Save settings" with a save icon and a spinner while saving; on the brand band white with
// brand-coloured text.
OfficeBusyButton *saveSettingsButton(bool onBrand);

// Below this width of its own the two columns of cards would cut their rows and fields.
inline constexpr int settingsColumnsFrom = 900;
// Two equal columns 16 apart, aligned at the top, where the page is wide enough under desktop
// chrome; else one column, the left column's cards over the right's. The cards of a column are
// 12 apart.
QWidget *desktopColumns(const QList<QWidget *> &left, const QList<QWidget *> &right);
// One column of cards 12 apart.
QWidget *cardColumn(const QList<QWidget *> &cards);

// A labelled number entry with its help text under it.
QWidget *numberField(QLineEdit *field, const QString &label, const QString &help);

// A grey line of small text.
QLabel *greyText(const QString &text, int pixelSize = 13);

} // namespace OfficeSettingsViews
