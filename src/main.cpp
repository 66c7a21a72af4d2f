#include "main.h"

#include <QApplication>

#include "app/ui/main_window.h"

namespace plimsorra {

int runApplication()
{
    MainWindow window;
    window.show();
    return QApplication::exec();
}

} // namespace plimsorra
