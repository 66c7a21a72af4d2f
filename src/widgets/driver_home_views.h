#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>

#include "fleet/driver_home_primary_action.h"
#include "fleet/vehicle_defect_state.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

class QFrame;
class QLabel;

struct BoxShadow
{
    QColor color;
    QPointF offset;
    double blur = 0;

    bool operator==(const BoxShadow &) const = default;
};

// How a driver card or action bar is painted.
struct DriverDecoration
{
    // Left to right; one colour is a flat fill.
    QList<QColor> fill;
    std::optional<QColor> border{};
    double borderWidth = 0;
    double cornerRadius = 0;
    std::optional<BoxShadow> shadow{};

    bool operator==(const DriverDecoration &) const = default;
};

// The colours of a driver segmented control.
struct DriverSegmentedControlStyle
{
    QColor unselectedForeground;
    QColor selectedForeground;
    QColor selectedBackground;

    bool operator==(const DriverSegmentedControlStyle &) const = default;
};

// The text styles and decorations every driver screen shares.
class DriverHomeVisual
{
public:
    DriverHomeVisual() = delete;

    static inline const QColor gradientStart = QColor::fromRgba(0xFF1884C4);
    static inline const QColor gradientEnd = AppPalette::actionBlue;

    // The greeting line of the home header, on the brand band.
    static void applyGreeting(QLabel *label);
    static void applyDriverName(QLabel *label);
    static void applySectionTitle(QLabel *label);
    // A label of that style, named where a name is given.
    static QLabel *sectionTitle(const QString &text, const char *name = nullptr);

    static DriverDecoration cardDecoration(const QColor &color = AppPalette::white);
    static DriverDecoration actionButtonDecoration(bool enabled = true, bool filled = true);
};

// Green, amber or red, the colours every driver page gives a vehicle's defect state.
QColor driverDefectToneColour(VehicleDefectTone tone);
// Its icon: a tick in a circle, a warning triangle or a no-entry sign.
QString driverDefectToneIcon(VehicleDefectTone tone);

// A vehicle's registration on a yellow plate with an amber border ("registrationPlate").
QLabel *driverRegistrationPlate(const QString &registration);
// The thin blue-grey line between the parts of a driver card.
QFrame *driverCardRule(Qt::Orientation orientation);
// The spaced capitals over a driver card's title, in brand blue ("ASSIGNED VEHICLE").
void applyDriverEyebrow(QLabel *label);

// onSurfaceVariant: the theme's secondary-text colour.
DriverSegmentedControlStyle driverSegmentedControlStyle(const QColor &onSurfaceVariant
                                                        = AppPalette::slate);

// The driver card: white, or pale blue when highlighted, with the corner radius asked for.
class DriverHomeSurfaceCard : public SurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeSurfaceCard)

public:
    explicit DriverHomeSurfaceCard(QWidget *child = nullptr,
                                   QMargins padding = QMargins(16, 16, 16, 16),
                                   bool highlighted = false, double cornerRadius = 20,
                                   QWidget *parent = nullptr);
    ~DriverHomeSurfaceCard() override;
};

// The back control of the hub screens: a back arrow on a pale brand-blue tile.
class DriverHubLeadingAction final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHubLeadingAction)

public:
    explicit DriverHubLeadingAction(std::function<void()> action, QWidget *parent = nullptr);
    ~DriverHubLeadingAction() override;
};

// A bar 58 high: icon, label and chevron on a driver action decoration. Clicks only while it
// is enabled.
class DriverActionBar : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverActionBar)

public:
    static constexpr int barHeight = 58;

    DriverActionBar(QString icon, QString label, DriverDecoration decoration, QColor content,
                    QWidget *parent = nullptr);
    ~DriverActionBar() override;

    QString iconName() const { return m_icon; }
    const DriverDecoration &decoration() const { return m_decoration; }
    QColor contentColor() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A spinner stands where the icon was.
    bool showsSpinner() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void setLook(DriverDecoration decoration, QColor content);
    void setSpinning(bool spinning);

private:
    QRect iconRect() const;

    QString m_icon;
    DriverDecoration m_decoration;
    QColor m_content;
    QWidget *m_spinner = nullptr;
};

// The big call to action of the driver screens. Active only when enabled, not busy and given an
// action; while busy it reads the busy label.
class DriverPremiumCtaButton : public DriverActionBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverPremiumCtaButton)

public:
    DriverPremiumCtaButton(const QString &label, std::function<void()> action, bool enabled = true,
                           bool busy = false, const QString &busyLabel = QString(),
                           std::optional<QString> icon = std::nullopt, QWidget *parent = nullptr);
    ~DriverPremiumCtaButton() override;

    bool isActive() const { return isEnabled(); }
    bool isBusy() const { return m_busy; }
    // The owner's form state, as it changes: the bar greys out unless it is active, and reads
    // the busy label while busy.
    void setState(bool enabled, bool busy);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLook();

    QString m_label;
    QString m_busyLabel;
    bool m_hasAction = false;
    bool m_busy = false;
};

// The driver home's primary action. Hidden for the kind none or without a label.
class DriverHomePrimaryActionButton final : public DriverActionBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomePrimaryActionButton)

public:
    DriverHomePrimaryActionButton(const DriverHomePrimaryAction &primary,
                                  std::function<void()> action, bool enabled = true,
                                  bool filled = true, QWidget *parent = nullptr);
    ~DriverHomePrimaryActionButton() override;

    // Nothing is shown for it.
    static bool showsNothing(const DriverHomePrimaryAction &primary);
    static QString iconFor(const DriverHomePrimaryAction &primary);
    // The surface's key, by which flows and tests find it.
    static QString testKey(DriverHomePrimaryActionKind kind, bool filled);

    // Label, "-" and the filled flag: a change of either is a different button.
    QString identityKey() const { return m_identityKey; }

    // While its action runs the button cannot be pressed again and a spinner stands in for its
    // icon.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    // A step that enables it as its form fills in sees it change look, not only stop reacting.
    void changeEvent(QEvent *event) override;

private:
    QString m_identityKey;
    bool m_filled = true;
    bool m_busy = false;
};

// One card placed as a section of a driver page.
class DriverHomeSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeSection)

public:
    explicit DriverHomeSection(QWidget *card, QWidget *parent = nullptr);
    ~DriverHomeSection() override;

    QWidget *card() const { return m_card; }

private:
    QWidget *m_card;
};
