// The least a Qt program does to show a picture: Qt's own reader into a label in a window.
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    QLabel label;
    label.setPixmap(QPixmap::fromImage(reader.read()));
    label.show();
    return QApplication::exec();
}
