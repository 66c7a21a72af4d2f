#pragma once

#include <QMainWindow>
#include <QRect>
#include <memory>

namespace Ui {
class HostWindow;
}

namespace host {

// The program's main window. Its frame, menu and title come from the interface file; the
// application library fills its content. The frame and state of the last run are restored
// when there are any, and kept when the window closes.
class HostWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostWindow)

public:
    static inline const QString geometryKey = QStringLiteral("host/windowGeometry");
    static inline const QString stateKey = QStringLiteral("host/windowState");

    explicit HostWindow(QWidget *parent = nullptr);
    ~HostWindow() override;

    // The frame the interface file defines.
    QRect designedGeometry() const { return m_designedGeometry; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::HostWindow> m_ui;
    QRect m_designedGeometry;
};

} // namespace host
