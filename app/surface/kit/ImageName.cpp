/*
 * Splits picture names into a base and a finish and builds the silver or dark spelling of a base.
 */
#include "app/surface/kit/ImageName.h"

namespace vnl::surface {

namespace {

constexpr std::string_view kExtension = ".png";
constexpr std::string_view kWidgetDark = "_Slt";
constexpr std::string_view kBodyDark = "_Slate";

bool removeSuffix(std::string_view& text, std::string_view suffix) {
    // The strict size test leaves a name that is only the suffix unchanged instead of emptying it.
    if (text.size() > suffix.size() && text.ends_with(suffix)) {
        text.remove_suffix(suffix.size());
        return true;
    }
    return false;
}

}  // namespace

ImageName ImageName::parse(std::string_view name) {
    // ".png" is removed first, so "x_Slt.png" becomes "x_Slt" and then "x".
    removeSuffix(name, kExtension);
    ImageName result;
    // At most one finish suffix is removed, "_Slt" tried first: "a_Slate.png" does not end in
    // "_Slt", so "_Slate" is removed, giving "a", dark.
    if (removeSuffix(name, kWidgetDark) || removeSuffix(name, kBodyDark)) {
        result.finish = HardwareFinish::Dark;
    }
    result.base = std::string(name);
    return result;
}

std::string ImageName::widgetName(std::string_view base, HardwareFinish finish) {
    return std::string(base) + (finish == HardwareFinish::Dark ? std::string(kWidgetDark) : "");
}

std::string ImageName::bodyName(std::string_view base, HardwareFinish finish) {
    return std::string(base) + (finish == HardwareFinish::Dark ? std::string(kBodyDark) : "");
}

}  // namespace vnl::surface
