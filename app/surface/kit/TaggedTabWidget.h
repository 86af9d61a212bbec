#pragma once
// A tab widget whose tabs carry identifiers ("KEYS", "MIDI", ...). Tabs are
// selected by identifier (the first tab when none matches). A veto refuses the
// user's choice of a tab; selecting by identifier is never vetoed. Titles are
// never shortened: the widget asks for room for its whole strip, which
// scrolls only when a window is made narrower than that all the same.

#include <QString>
#include <QTabWidget>
#include <functional>

namespace vnl::surface {

class TaggedTabWidget : public QTabWidget {
  public:
    // True: the user may not choose the tab with this identifier.
    using Veto = std::function<bool(const QString& identifier)>;

    explicit TaggedTabWidget(QWidget* parent = nullptr);

    int addTaggedTab(QWidget* page, const QString& label, const QString& identifier);
    QString identifierAt(int index) const;
    int indexOfIdentifier(const QString& identifier) const;
    QString currentIdentifier() const { return identifierAt(currentIndex()); }

    void selectTabWithIdentifier(const QString& identifier);
    void setVeto(Veto veto) { veto_ = std::move(veto); }

    QSize minimumSizeHint() const override;

  private:
    void tabChanged(int index);

    QStringList identifiers_;
    Veto veto_;
    int accepted_ = -1;
    bool selecting_ = false;
};

}  // namespace vnl::surface
