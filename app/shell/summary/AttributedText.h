#pragma once
// Text in runs, each with one of the shared text attribute sets (colour and
// style); shown in a browser row as Qt rich text.

#include <QString>
#include <vector>

#include "app/surface/kit/VNLStringAttributes.h"

namespace vnl::shell {

class AttributedText {
  public:
    struct Run {
        QString text;
        surface::VNLStringAttributes::Color color;
        surface::VNLStringAttributes::Style style;
    };

    void append(QString text, surface::VNLStringAttributes::Color color,
                surface::VNLStringAttributes::Style style);

    const std::vector<Run>& runs() const { return runs_; }
    QString plainText() const;
    // One span per run with the run's face, pixel size and colour; the text
    // escaped and kept on one line.
    QString toHtml() const;

  private:
    std::vector<Run> runs_;
};

}  // namespace vnl::shell
