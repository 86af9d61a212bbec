#pragma once
// The bytes of a whole file in one piece. A stored keyset model can be a few
// hundred megabytes: the file is mapped with its pages made present at once,
// so that its bytes are neither copied nor put in fresh memory (zeroing and
// copying that much cost a good part of a start-up). Where a file cannot be
// mapped it is read into memory mapped in one piece instead.
//
// A mapping shows the file as it is: the preference files are replaced whole
// (a new file renamed over the old one), which leaves a mapping of the old one
// intact; a program that truncated the file in place while it is being parsed
// would make the reader fault.

#include <cstddef>
#include <string_view>

namespace vnl::prefs {

class FileBuffer {
  public:
    FileBuffer() = default;
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // Maps the first `size` bytes of a regular file (its size when it was
    // stamped) read-only; false when it cannot be mapped.
    bool map(int fd, std::size_t size);

    // Reads the descriptor to its end into a buffer of `expected` bytes, the
    // size the file was found with. A file that has grown meanwhile is read on,
    // up to maxBytes; the end is probed through a small buffer, so the usual
    // case never moves the bytes read. False on a read error, on more than
    // maxBytes, or when no memory is left.
    bool readAll(int fd, std::size_t expected, std::size_t maxBytes);

    std::string_view view() const { return {data_, size_}; }

  private:
    bool reserve(std::size_t bytes);
    void release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // bytes mapped
};

}  // namespace vnl::prefs
