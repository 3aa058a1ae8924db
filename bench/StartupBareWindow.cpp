// The start-up benchmark's baseline: a bare toolkit window of the client's size, shown as soon as the toolkit runs.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(300, 500);
    window.show();
    return application.exec();
}
