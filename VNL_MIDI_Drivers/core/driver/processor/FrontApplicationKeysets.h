#pragma once
// Which keyset serves the application that came to the front: by its
// signature, else by its bundle identifier, as the configuration application
// finds an application's keyset (VNL_DriverModelData). Bringing the video
// editor to the front also teaches the built-in procedures its version.

#include <cstdint>
#include <optional>
#include <string>

class BuiltInProcedureRecord;
class DriverContext;
class VNL_DriverModelData;

class FrontApplicationKeysets {
  public:
    FrontApplicationKeysets(DriverContext& context, BuiltInProcedureRecord& procedures)
        : context_(context), procedures_(procedures) {}

    // None for an application that gives nothing to match it by.
    std::optional<std::uint32_t> KeysetOf(const VNL_DriverModelData& model, std::uint32_t signature,
                                          const std::string& bundleIdentifier);

  private:
    void LearnFCPXVersion();

    DriverContext& context_;
    BuiltInProcedureRecord& procedures_;
};
