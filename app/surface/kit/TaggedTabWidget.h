#pragma once
// A tab widget whose tabs carry identifiers ("KEYS", "MIDI", ...). Tabs are
// selected by identifier (the first tab when none matches). Titles are
// never shortened: the widget asks for room for its whole strip, which
// scrolls only when a window is made narrower than that all the same.

#include <QString>
#include <QTabWidget>

namespace vnl::surface {

class TaggedTabWidget : public QTabWidget {
  public:
    explicit TaggedTabWidget(QWidget* parent = nullptr);

    int addTaggedTab(QWidget* page, const QString& label, const QString& identifier);
    QString identifierAt(int index) const;
    int indexOfIdentifier(const QString& identifier) const;
    QString currentIdentifier() const { return identifierAt(currentIndex()); }

    void selectTabWithIdentifier(const QString& identifier);

    QSize minimumSizeHint() const override;

  private:
    QStringList identifiers_;
};

}  // namespace vnl::surface
