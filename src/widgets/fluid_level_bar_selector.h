#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "fleet/level_readings.h"

class QLabel;

// A level chosen by touching or dragging along a bar of stops, with the stop labels under it.
// The owner keeps the value: a touch reports a stop index, the owner sets it back.
class FluidLevelBarSelector : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FluidLevelBarSelector)

public:
    static constexpr int barHeight = 48;

    FluidLevelBarSelector(QStringList stops, const QString &iconName, const QColor &accent,
                          const QString &placeholder, QWidget *parent = nullptr);
    ~FluidLevelBarSelector() override;

    void setSelectedIndex(std::optional<int> index);
    std::optional<int> selectedIndex() const { return m_selected; }
    // What the header shows: the selected stop's label, else the placeholder.
    QString headerText() const;
    QWidget *bar() const { return m_bar; }
    // The labels under the stops, in stop order.
    QList<QLabel *> stopLabels() const { return m_stopLabels; }

signals:
    void stopChosen(int index);

private:
    friend class FluidLevelBar;
    void touchAt(double x);
    void refresh();

    QStringList m_stops;
    QColor m_accent;
    QString m_placeholder;
    std::optional<int> m_selected;
    QLabel *m_header = nullptr;
    QWidget *m_bar = nullptr;
    QList<QLabel *> m_stopLabels;
    QWidget *m_labels = nullptr;
};

// The fuel gauge: the five fuel readings, amber, a fuel-pump icon.
class FuelLevelBarSelector final : public FluidLevelBarSelector
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FuelLevelBarSelector)

public:
    explicit FuelLevelBarSelector(QWidget *parent = nullptr);
    ~FuelLevelBarSelector() override;

    void setLevel(std::optional<FuelLevelReading> level);
    std::optional<FuelLevelReading> level() const;

signals:
    void levelChosen(FuelLevelReading level);
};

// The AdBlue gauge: the readings other than na, blue, a water-drop icon.
class AdBlueLevelBarSelector final : public FluidLevelBarSelector
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdBlueLevelBarSelector)

public:
    explicit AdBlueLevelBarSelector(QWidget *parent = nullptr);
    ~AdBlueLevelBarSelector() override;

    void setLevel(std::optional<AdBlueLevelReading> level);
    std::optional<AdBlueLevelReading> level() const;

signals:
    void levelChosen(AdBlueLevelReading level);
};
