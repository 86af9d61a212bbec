#pragma once
// The hardware name of a control. The layers' init tables live as long as the
// program, so a name taken from a table row refers to the row's text instead
// of holding a copy: with every control of every keyset of a large stored model
// built, the copies added up. Any other name (a test's, an archive's that reads
// differently from its row) is copied.

#include <memory>
#include <string>
#include <string_view>

class VNL_DriverControlName {
  public:
    VNL_DriverControlName() = default;
    VNL_DriverControlName(const char* text) : VNL_DriverControlName(std::string_view(text)) {}
    VNL_DriverControlName(const std::string& text)
        : VNL_DriverControlName(std::string_view(text)) {}
    VNL_DriverControlName(std::string_view text);
    // Refers to text that lives as long as the program (an init-table row).
    static VNL_DriverControlName FromTable(const char* tableText);

    VNL_DriverControlName(const VNL_DriverControlName& other);
    VNL_DriverControlName& operator=(const VNL_DriverControlName& other);
    VNL_DriverControlName(VNL_DriverControlName&&) noexcept = default;
    VNL_DriverControlName& operator=(VNL_DriverControlName&&) noexcept = default;
    ~VNL_DriverControlName() = default;

    std::string_view View() const { return text_; }
    // Whether the text is a table row's rather than a copy.
    bool IsShared() const { return !copy_; }
    // When the name reads the same as the row's text, refers to the row and
    // drops its copy.
    void ShareIfSame(const char* tableText);

  private:
    void CopyIn(std::string_view text);

    std::string_view text_;
    std::unique_ptr<char[]> copy_;  // only for copied names; text_ views it
};
