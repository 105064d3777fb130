// The web updater Quillan3.
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // No update check yet: report "no check was due".
    return 0;
}
