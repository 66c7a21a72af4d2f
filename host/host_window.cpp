#include "host/host_window.h"

#include <QCloseEvent>
#include <QSettings>

#include "ui_main_window.h"

namespace host {

HostWindow::HostWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::HostWindow>())
{
    m_ui->setupUi(this);
    m_designedGeometry = geometry();
    connect(m_ui->actionQuit, &QAction::triggered, this, &QWidget::close);
    QSettings settings;
    const QByteArray savedGeometry = settings.value(geometryKey).toByteArray();
    if (!savedGeometry.isEmpty())
        restoreGeometry(savedGeometry);
    const QByteArray savedState = settings.value(stateKey).toByteArray();
    if (!savedState.isEmpty())
        restoreState(savedState);
}

HostWindow::~HostWindow() = default;

void HostWindow::closeEvent(QCloseEvent *event)
{
    QSettings settings;
    settings.setValue(geometryKey, saveGeometry());
    settings.setValue(stateKey, saveState());
    QMainWindow::closeEvent(event);
}

} // namespace host
