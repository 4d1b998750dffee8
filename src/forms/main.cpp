// Orvane: checks a run's calibration against its standards.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvane");
  QMessageBox::information(nullptr, "Orvane", "Orvane is being built; the main window comes next.");
  return 0;
}
