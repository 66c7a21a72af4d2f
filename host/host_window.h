#pragma once

#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <memory>

#include "app/target_platform.h"

namespace Ui {
class HostWindow;
}

namespace host {

// The program's main window. Its frame, menu and title come from the interface file (on a
// phone build the frame is a phone's screen instead, without a menu bar, as a phone has none;
// Ctrl+Q still quits); the application library fills its
// content. The frame and state of the last run of the same kind of build are restored when
// there are any, and kept when the window closes.
class HostWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostWindow)

public:
    static inline const QString geometryKey = QStringLiteral("host/windowGeometry");
    static inline const QString stateKey = QStringLiteral("host/windowState");
    // A phone build keeps its own frame: a desktop window's would not be phone-sized.
    static inline const QString phoneGeometryKey = QStringLiteral("host/phoneWindowGeometry");
    static inline const QString phoneStateKey = QStringLiteral("host/phoneWindowState");
    static constexpr QSize phoneSize{412, 880};
    static constexpr QSize phoneMinimumSize{360, 600};

    explicit HostWindow(TargetPlatform platform = buildTargetPlatform(), QWidget *parent = nullptr);
    ~HostWindow() override;

    // The frame the interface file defines.
    QRect designedGeometry() const { return m_designedGeometry; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::HostWindow> m_ui;
    QString m_geometryKey;
    QString m_stateKey;
    QRect m_designedGeometry;
};

} // namespace host
