#pragma once
// The application's information dictionary (":/Info.plist", embedded at build
// time): name, identifier, version, interface text and the picture-button
// descriptions.

#include "platform/plist/Value.h"

namespace vnl::app {

class AppInfo {
  public:
    // Read once; an unreadable dictionary is logged and answers as empty.
    static const plist::Dict& dictionary();

    // Reads a dictionary from a resource or file path; empty (logged) when it
    // cannot be read or is not a dictionary.
    static plist::Dict readDictionary(const char* path);
};

}  // namespace vnl::app
