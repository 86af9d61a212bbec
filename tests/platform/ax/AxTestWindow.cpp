// A small Qt program for the accessibility tests: two windows whose controls
// carry identifiers in their accessible descriptions (where Qt applications
// put them). Pressing "Go" writes "pressed" into the label. Writes "ready" on
// descriptor 3 once the windows are shown.

#include <unistd.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr int kReadyFd = 3;

template <class W>
W* withId(W* widget, const char* identifier) {
    widget->setAccessibleDescription(QString::fromLatin1(identifier));
    return widget;
}

void fillMainWindow(QWidget& window) {
    window.setWindowTitle("Tessel Test Window");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(withId(new QLineEdit("42abc"), "_NS:10"));
    auto* label = withId(new QLabel("idle"), "_NS:14");
    auto* button = withId(new QPushButton("Go"), "_NS:12");
    QObject::connect(button, &QPushButton::clicked, label, [label] { label->setText("pressed"); });
    layout->addWidget(button);
    layout->addWidget(label);
    auto* group = withId(new QGroupBox("Choice"), "_NS:13");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QRadioButton("First"));
    auto* second = new QRadioButton("Second");
    second->setChecked(true);
    groupLayout->addWidget(second);
    groupLayout->addWidget(new QRadioButton("Third"));
    layout->addWidget(group);
    auto* slider = withId(new QSlider(Qt::Horizontal), "_NS:15");
    slider->setValue(30);
    layout->addWidget(slider);
    window.setGeometry(50, 60, 300, 320);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget main;
    fillMainWindow(main);
    QWidget second;
    second.setWindowTitle("Second Window");
    second.setGeometry(400, 100, 200, 150);
    main.show();
    second.show();
    QTimer::singleShot(0, [] {
        static const char kReady[] = "ready\n";
        [[maybe_unused]] auto written = write(kReadyFd, kReady, sizeof kReady - 1);
    });
    return application.exec();
}
