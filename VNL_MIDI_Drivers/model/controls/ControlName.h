#pragma once
// The hardware name of a control. The layers' init tables live as long as the
// program, so a name taken from a table row refers to the row's text instead
// of holding a copy: with every control of every keyset of a large stored model
// built, the copies added up. Any other name (a test's, an archive's that reads
// differently from its row) is copied.

#include <memory>
#include <string>
#include <string_view>

class ControlName {
  public:
    ControlName() = default;
    ControlName(const char* text) : ControlName(std::string_view(text)) {}
    ControlName(const std::string& text) : ControlName(std::string_view(text)) {}
    ControlName(std::string_view text);
    // Refers to text that lives as long as the program (an init-table row).
    static ControlName FromTable(const char* tableText);

    ControlName(const ControlName& other);
    ControlName& operator=(const ControlName& other);
    ControlName(ControlName&&) noexcept = default;
    ControlName& operator=(ControlName&&) noexcept = default;
    ~ControlName() = default;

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
