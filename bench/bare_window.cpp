// The yardstick for the app's start-up under X: a bare Qt window of the app's size with one Chinese label in
// the font of the app's Chinese texts, started the same way as the app.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("欢迎来到灯光之旅"));
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(16);
    label.setFont(font);
    label.setAlignment(Qt::AlignCenter);
    label.resize(480, 860);
    label.show();
    return app.exec();
}
