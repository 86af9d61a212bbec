#pragma once
// Finds window layouts by name: the ones built into the application
// (":/layouts/<name>.plist") and any in folders added for tools and tests.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

#include "app/surface/layout/LayoutReader.h"

namespace vnl::surface {

class LayoutLibrary {
  public:
    LayoutLibrary();

    // Layouts in `folder` are found before the built-in ones.
    void addFolder(const QString& folder);

    bool contains(std::string_view name) const;
    std::vector<std::string> names() const;
    LayoutReader::Result read(std::string_view name) const;
    // Every layout that reads; the others are logged.
    std::vector<WindowLayout> readAll() const;

  private:
    QString pathOf(std::string_view name) const;

    QStringList folders_;
};

}  // namespace vnl::surface
