#pragma once
// One picture showing every generic named image in a labelled grid, the silver
// finish on the left and the dark one on the right, so a person sees all the
// art at once (and tests compare it with a reference).

#include <QImage>

namespace vnl::surface {

class ImageCatalog;

class ArtSheet {
  public:
    static QImage render(const ImageCatalog& catalog);
};

}  // namespace vnl::surface
