// The texts a label held each time it was drawn.
#pragma once

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QString>
#include <vector>

namespace orvane::test {

class DrawnTexts : public QObject {
 public:
  std::vector<QString> texts;
  // Watches label from now on (one label at a time).
  void Watch(QLabel* label) {
    if (m_label == label) return;
    if (m_label != nullptr) m_label->removeEventFilter(this);
    m_label = label;
    label->installEventFilter(this);
  }
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == m_label && event->type() == QEvent::Paint) texts.push_back(m_label->text());
    return QObject::eventFilter(object, event);
  }

 private:
  QLabel* m_label = nullptr;
};

}  // namespace orvane::test
