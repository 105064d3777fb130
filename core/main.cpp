// The main program vezedoru.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Declared after app, so the widget is destroyed before the application object it needs.
    QLabel window(QStringLiteral("Evidence svářečů"));
    window.setMinimumSize(640, 400);
    window.setAlignment(Qt::AlignCenter);
    window.show();
    return app.exec();
}
