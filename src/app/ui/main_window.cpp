/*
 * Gives the main window its object name, title, minimum size and starting size.
 */
#include "app/ui/main_window.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("PlimSorra"));
    setMinimumSize(960, 640);
    resize(1280, 800);
}

MainWindow::~MainWindow() = default;
