#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

class ProgressSpinner;

// An office action button with a Material icon that, while busy, shows a small spinner where the
// icon was and cannot be pressed. Whether it may be pressed at all is set apart from busy, so a
// caller can tell "not available" from "running".
class OfficeBusyButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeBusyButton)

public:
    enum class Variant { filled, outlined, text };

    OfficeBusyButton(const QString &label, const QString &icon, Variant variant,
                     QWidget *parent = nullptr);
    ~OfficeBusyButton() override;

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setAvailable(bool available);
    bool isAvailable() const { return m_available; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeSpinner();

    QString m_iconName;
    QColor m_iconColor;
    bool m_busy = false;
    bool m_available = true;
    ProgressSpinner *m_spinner;
};
