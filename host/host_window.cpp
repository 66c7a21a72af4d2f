/*
 * Builds the main window from its generated form, adapts it to a phone-sized frame when the target
 * asks for it, and carries geometry and state from one run to the next through QSettings. The
 * constructor picks the pair of settings keys once, and closeEvent writes back under the same
 * pair. Saving depends on the close event, which is why the quit action closes the window instead
 * of ending the application directly.
 */
#include "host/host_window.h"

#include <QCloseEvent>
#include <QSettings>

#include "ui_main_window.h"

namespace host {

HostWindow::HostWindow(TargetPlatform platform, QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::HostWindow>())
    , m_geometryKey(platform == TargetPlatform::phone ? phoneGeometryKey : geometryKey)
    , m_stateKey(platform == TargetPlatform::phone ? phoneStateKey : stateKey)
{
    m_ui->setupUi(this);
    if (platform == TargetPlatform::phone) {
        setMinimumSize(phoneMinimumSize);
        resize(phoneSize);
        // A phone has no menu bar; the window keeps its quit shortcut.
        addAction(m_ui->actionQuit);
        // The main window disposes of the menu bar it had. The form's pointers to it and its menu
        // are cleared so that nothing reaches them afterwards.
        setMenuBar(nullptr);
        m_ui->menuBar = nullptr;
        m_ui->menuFile = nullptr;
    }
    // Taken after the phone resize but before the saved frame is restored. On a phone build it
    // therefore holds the 412 by 880 frame, and on the desktop the form's own.
    m_designedGeometry = geometry();
    connect(m_ui->actionQuit, &QAction::triggered, this, &QWidget::close);
    QSettings settings;
    const QByteArray savedGeometry = settings.value(m_geometryKey).toByteArray();
    // Empty on a first run, when the designed frame simply stays.
    if (!savedGeometry.isEmpty())
        restoreGeometry(savedGeometry);
    const QByteArray savedState = settings.value(m_stateKey).toByteArray();
    if (!savedState.isEmpty())
        restoreState(savedState);
}

// Defined here, where the generated form class is complete, because the unique_ptr in the header
// sees only a forward declaration.
HostWindow::~HostWindow() = default;

void HostWindow::closeEvent(QCloseEvent *event)
{
    QSettings settings;
    settings.setValue(m_geometryKey, saveGeometry());
    settings.setValue(m_stateKey, saveState());
    QMainWindow::closeEvent(event);
}

} // namespace host
