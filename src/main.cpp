#include "main.h"

#include <QApplication>
#include <QMainWindow>

#include "app/ui/main_window.h"
#include "widgets/mock_mode_banner.h"

namespace plimsorra {

int runApplication()
{
    MainWindow window;
    window.show();
    return QApplication::exec();
}

int runApplication(QMainWindow &window)
{
    // Every page shows below the demo banner (which adds nothing off the demo).
    window.setCentralWidget(new MockModeBanner(window.takeCentralWidget()));
    window.show();
    return QApplication::exec();
}

} // namespace plimsorra
